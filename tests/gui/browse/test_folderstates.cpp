// The folder tree follows indexing states: a folder found partly indexed under an indexed
// one makes that one and every folder above it partly indexed.
#include "tests/gui/fakebrowseplugin.h"

#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using fakebrowse::child;
using fakebrowse::loc;

} // namespace

// Loads top/mid/leaf level by level, then reports one folder's state at a time to the view and
// compares its parents with a table row.
TEST(FolderStates, PartlyIndexedUnderAnIndexedFolderPropagatesUp)
{
    fakebrowse::Scope scope;
    fakebrowse::Tree::instance().add("top/mid/leaf");
    fakebrowse::Tree::instance().add("other");
    VFSBrowseModel model(nullptr, {}, fakebrowse::root());
    QKXTreeView view;
    view.setBrowseModel(&model);
    ASSERT_TRUE(QTest::qWaitFor([&] { return child(model.rootItem(), "top"); }, 5000));
    VFSBrowseItem *top = child(model.rootItem(), "top");
    model.treeViewExpanded(model.indexOf(top));
    // The child may come from an earlier probe while the full listing is still out, so the wait
    // also asks that loading has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child(top, "mid") && !top->isLoading(); }, 5000));
    VFSBrowseItem *mid = child(top, "mid");
    model.treeViewExpanded(model.indexOf(mid));
    ASSERT_TRUE(QTest::qWaitFor([&] { return child(mid, "leaf") && !mid->isLoading(); }, 5000));
    VFSBrowseItem *leaf = child(mid, "leaf");
    VFSBrowseItem *other = child(model.rootItem(), "other");
    ASSERT_TRUE(leaf && other);

    const struct
    {
        // Printed when a row fails. The state given is the one reported for the changed path, and
        // the After fields are what the folders must then show.
        const char *what;
        int topState, midState;
        const char *changed;
        int state;
        int topAfter, midAfter, otherAfter;
    } cases[] = {
        {"state 1 under indexed folders", 2, 2, "top/mid/leaf", 1, 1, 1, 3},
        {"state 0 likewise", 2, 2, "top/mid/leaf", 0, 1, 1, 3},
        {"state 2 changes no parent", 2, 2, "top/mid/leaf", 2, 2, 2, 3},
        {"a parent not indexed stays as it is", 0, 0, "top/mid/leaf", 1, 0, 0, 3},
        {"only the parent's own line", 2, 2, "top/mid", 1, 1, 1, 3},
    };
    // Each row sets all four folders first, so no row depends on the one before.
    for (const auto &c : cases) {
        other->setIndexingState(3);
        top->setIndexingState(c.topState);
        mid->setIndexingState(c.midState);
        leaf->setIndexingState(3);
        // In the first row leaf is reported as 1 while mid and top are 2, and both fall to 1. In
        // the fourth they start at 0 and the same report leaves them there.
        view.getIndexingState(loc(c.changed), c.state);
        EXPECT_EQ(top->indexingState(), c.topAfter) << c.what;
        EXPECT_EQ(mid->indexingState(), c.midAfter) << c.what;
        EXPECT_EQ(other->indexingState(), c.otherAfter) << c.what;
    }
    EXPECT_EQ(model.rootItem()->indexingState(), 3) << "the root is never marked";
}
