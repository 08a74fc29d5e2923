#include "tests/common/isolate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // No display in CI: Qt draws off screen unless the caller chose otherwise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testutil::isolateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

// Qt 5.15's offscreen platform never frees the screen it creates with the application, so
// the leak checker is told about that allocation chain. Full stacks are recorded at each
// allocation so that the chain is told apart from leaks of our own. A GUI test program
// that needs suppressions of its own extends this list rather than defining another.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:libqoffscreen.so\n"
           // CLucene 2.3 leaks the query it is rewriting when a prefix expansion passes
           // the clause limit (the search program's tests meet it on purpose).
           "leak:lucene::search::PrefixQuery::rewrite\n"
           // Its highlighter's term extractor drops a term it holds already (the same
           // word over several fields) without freeing it.
           "leak:lucene::search::highlight::QueryTermExtractor::getTerms\n";
}
