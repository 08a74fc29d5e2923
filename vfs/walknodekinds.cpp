/*
 * Tests a node's kind through one atomic function pointer per kind, range-checking the kind
 * because it indexes the array.
 */
#include "vfs/walknodekinds.h"

#include <atomic>

namespace walkkinds {

namespace {
std::atomic<Test> g_tests[3] = {{nullptr}, {nullptr}, {nullptr}};
}

void install(Kind kind, Test test)
{
    if (kind >= MailItem && kind <= WholeStreamReader)
        g_tests[kind].store(test);
}

bool is(Kind kind, VFSNode *node)
{
    if (!node || kind < MailItem || kind > WholeStreamReader)
        return false;
    // Loaded once, so the null check and the call use the same pointer.
    const Test test = g_tests[kind].load();
    return test && test(node);
}

} // namespace walkkinds
