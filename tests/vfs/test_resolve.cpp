/*
 * Checks how a provider set turns a location, element by element, into a chain of opened nodes,
 * and what it reports when it cannot reach the end. The fixture adds two small files to the fakes'
 * tree and resolves through one extract set, with the results going to root, leaf and failed. Each
 * HSNode holds the location so far, its node and its parent, so the tests walk from the leaf
 * upwards. The caller owns the chain and releases it from the leaf, once: a test that releases
 * early sets leaf to null, because TearDown releases it too.
 */
#include "vfsfakes.h"

#include "vfs/textplugin.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fakes;

namespace {

// Nothing is counted here: a stop is reported from the moment the test sets the flag.
class StopAfter : public TaskState
{
public:
    bool isStopped() override { return stopped; }
    bool stopped = false;
};

// Each pair is a scheme and a name. An empty scheme steps to a child of that name, while a scheme
// after the first element, such as "7zip", opens the content of the node reached so far.
vfs::VFSLoc loc(std::initializer_list<std::pair<const char *, const char *>> elements)
{
    vfs::VFSLoc l;
    for (const auto &e : elements)
        l.append(vfs::VFSLocElement(e.first, e.second));
    return l;
}

struct Resolve : ::testing::Test
{
    void SetUp() override
    {
        registerAllFakes();
        scripts().clear();
        memAddFile({"docs", "a.txt"}, "hello text\n");
        // The fake archive holds name=content entries split by semicolons: "inner.txt" with "words
        // inside the archive" and "b.bin" with "xx".
        memAddFile({"docs", "pack.arc"}, "ARC1inner.txt=words inside the archive;b.bin=xx");
        registry.reset(new VFSPluginRegistry(registeredPluginFactories()));
        set = registry->createProviders(VFS_TASK_EXTRACT, &state);
        // Cleared last, so that the list holds only nodes deleted by the test itself.
        deletedNodes().clear();
    }
    // leaf is null here after a refused location or an early release.
    void TearDown() override { VFSProviders::releaseChain(leaf); }

    // The set keeps using this object, so it is declared before the registry and is destroyed
    // after it.
    StopAfter state;
    std::unique_ptr<VFSPluginRegistry> registry;
    VFSProviders *set = nullptr;
    HSNode *root = nullptr;
    HSNode *leaf = nullptr;
    // Starts at -1, so that a reported 0 is known to have been written.
    int failed = -1;
};

} // namespace

TEST_F(Resolve, RootOnly)
{
    ASSERT_EQ(set->resolve(loc({{"file", ""}}), &root, &leaf, &failed), VFS_OK);
    ASSERT_TRUE(root);
    EXPECT_EQ(root, leaf);
    // On success this is the index of the last element reached: 0 for this single element, 5 for
    // the six elements further down.
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(root->location.count(), 1);
    EXPECT_EQ(root->parent, nullptr);
}

TEST_F(Resolve, RefusesWhatIsNotALocationRoot)
{
    // "pdf" and "text" are registered, but they are not location plug-ins and cannot start a
    // location. An empty location, a missing scheme and an unknown one are refused in the same
    // way.
    for (const vfs::VFSLoc &l : {vfs::VFSLoc(), loc({{"pdf", ""}}), loc({{"text", ""}}), loc({{"", "docs"}}),
                                 loc({{"nosuch", ""}})}) {
        EXPECT_EQ(set->resolve(l, &root, &leaf, &failed), VFS_UNSUPPORTED) << l.key().toStdString();
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(leaf, nullptr);
    }
}

TEST_F(Resolve, MissingChildKeepsTheChainSoFar)
{
    EXPECT_EQ(set->resolve(loc({{"file", ""}, {"", "docs"}, {"", "none.txt"}}), &root, &leaf, &failed),
              VFS_NOT_APPLICABLE);
    ASSERT_TRUE(leaf);
    // On failure this is the index of the element that could not be opened. "none.txt" is element
    // 2, and the chain keeps the two before it.
    EXPECT_EQ(failed, 2);
    EXPECT_STREQ(leaf->node->name(), "docs");
    EXPECT_EQ(leaf->location.count(), 2);
    EXPECT_EQ(leaf->parent, root);
}

TEST_F(Resolve, ContentHopsThroughAnArchiveEntry)
{
    const vfs::VFSLoc target = loc({{"file", ""},
                                    {"", "docs"},
                                    {"", "pack.arc"},
                                    {"7zip", ""},
                                    {"", "inner.txt"},
                                    {"text", "inner.txt"}});
    ASSERT_EQ(set->resolve(target, &root, &leaf, &failed), VFS_OK);
    EXPECT_EQ(failed, 5);
    EXPECT_EQ(leaf->location, target);
    auto *text = dynamic_cast<TextNode *>(leaf->node);
    ASSERT_TRUE(text);
    // Every node inside the file has the file's node as owner.
    VFSNode *file = leaf->parent->parent->parent->node;
    // Three steps up from the "text" leaf: "inner.txt", "7zip", "pack.arc".
    EXPECT_STREQ(file->name(), "pack.arc");
    EXPECT_EQ(text->owner, file);
    EXPECT_EQ(leaf->parent->parent->node->owner, file);
    // Parent and owner differ inside a file: the parent is the archive entry one step up, the
    // owner is the file on disk that contains it all.
    EXPECT_EQ(text->parent, leaf->parent->node);

    ASSERT_EQ(text->nextItem(nullptr), VFS_ITEM_TEXT);
    QByteArray out;
    TextAccumSink sink(&out);
    ASSERT_EQ(text->readText(&sink), VFS_OK);
    EXPECT_EQ(out, "words inside the archive");

    // Released leaf first, root last.
    VFSProviders::releaseChain(leaf);
    leaf = nullptr;
    // Four names for a chain of six, since not every node class records its deletion.
    EXPECT_EQ(deletedNodes(), (QStringList{"", "pack.arc", "docs", "root"}));
}

TEST_F(Resolve, HopFailuresReportTheElement)
{
    // The archive has no entry of that name.
    EXPECT_EQ(set->resolve(loc({{"file", ""}, {"", "docs"}, {"", "pack.arc"}, {"7zip", ""}, {"", "nope"}}),
                           &root, &leaf, &failed),
              VFS_NOT_APPLICABLE);
    EXPECT_EQ(failed, 4);
    // The next resolve() overwrites root and leaf, so the chain has to be released before it.
    VFSProviders::releaseChain(leaf);
    leaf = nullptr;

    // A named stream a file does not have.
    EXPECT_EQ(set->resolve(loc({{"file", ""}, {"", "docs"}, {"", "a.txt"}, {"text", "alt"}}), &root, &leaf,
                           &failed),
              VFS_NOT_APPLICABLE);
    // The hop into "text" is element 3. The chain ends at the file whose stream was asked for.
    EXPECT_EQ(failed, 3);
    EXPECT_STREQ(leaf->node->name(), "a.txt");
}

TEST_F(Resolve, StopEndsWithAShorterChain)
{
    state.stopped = true;
    // A stop is not an error: the result is VFS_OK with the root alone, although three elements
    // were asked for. A caller has to compare the leaf's location with the target to know whether
    // it arrived.
    ASSERT_EQ(set->resolve(loc({{"file", ""}, {"", "docs"}, {"", "a.txt"}}), &root, &leaf, &failed), VFS_OK);
    EXPECT_EQ(leaf, root);
    EXPECT_EQ(failed, 0);
}

TEST_F(Resolve, LargeForwardOnlyContentIsCachedThenStreamed)
{
    // Above 20 MiB the hop's stream is cached rather than copied; the text reader rewinds
    // it once and then reads it through, up to the sink's cap.
    QByteArray big;
    // The line added below has 34 bytes, so the loop overshoots 21 MiB by at most 33 and stays
    // within the reserve.
    big.reserve(21 * 1024 * 1024 + 64);
    while (big.size() < 21 * 1024 * 1024)
        big += "a line of plain text that repeats\n";
    memAddFile({"docs", "big.log"}, big);
    ASSERT_EQ(
        set->resolve(loc({{"file", ""}, {"", "docs"}, {"", "big.log"}, {"text", ""}}), &root, &leaf, &failed),
        VFS_OK);
    auto *text = dynamic_cast<TextNode *>(leaf->node);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->nextItem(nullptr), VFS_ITEM_TEXT);
    QByteArray out;
    out.reserve(kTextAccumCap + 8);
    TextAccumSink sink(&out);
    ASSERT_EQ(text->readText(&sink), VFS_OK);
    EXPECT_TRUE(sink.full);
    // The output runs past the cap, so the comparisons below stay under it: the first MiB, then
    // the last 100 bytes before the cap. Bytes lost or repeated by the rewind would shift one of
    // them.
    ASSERT_GT(out.size(), kTextAccumCap);
    EXPECT_EQ(out.left(1 << 20), big.left(1 << 20));
    EXPECT_EQ(out.mid(kTextAccumCap - 100, 100), big.mid(kTextAccumCap - 100, 100));
}
