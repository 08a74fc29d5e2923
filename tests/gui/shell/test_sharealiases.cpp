// The user's network locations: share aliases in the file page's folder tree, added and
// deleted through the File menu, with the user's claim and the indexes' claims on one item.
#include "gui/browse/browsetask.h"
#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/results/contentpages.h"
#include "gui/shell/qkxhomemainwindow.h"

#include "core/settingsfiles.h"
#include "indexing/indexdata.h"
#include "search/corecomponents.h"
#include "tests/gui/guifixtures.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const cmnt::IndexId kUser;

vfs::VFSLoc alias(const QString &share)
{
    vfs::VFSLoc loc(QStringLiteral("unca"), QString());
    loc.appendElement(QString(), share);
    return loc;
}

vfs::VFSLocQList storedAliases()
{
    vfs::VFSLocQList out;
    IndexDataBase::loadLocations(1, *userSettings(), QStringLiteral("network/share/alias"), out);
    return out;
}

// The main window at a first start whose user.ini holds the given aliases, with the
// location plug-ins of the program, so that the folder tree shows them.
class ShareAliasWindowTest : public ::testing::Test
{
protected:
    void start(const vfs::VFSLocQList &userAliases)
    {
        firstStartSettings();
        SettingsPtr user = userSettings();
        IndexDataBase::saveLocations(1, *user, QStringLiteral("network/share/alias"), userAliases);
        user->sync();
        registerLocationPlugins();
        VFSPluginRegistry::destroyInstance();
        BrowseTask::shutdown();
        ASSERT_TRUE(dir_.isValid());
        components_ = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir_.path());
        window_ = std::make_unique<QKXHomeMainWindow>(components_.get());
        tree_ = window_->folderTree();
        ASSERT_TRUE(tree_ && tree_->browseModel() && tree_->filter());
    }
    void TearDown() override
    {
        window_.reset();
        components_.reset();
        BrowseTask::shutdown();
    }

    VFSBrowseModel *model() const { return tree_->browseModel(); }
    VFSBrowseItem *itemOf(const vfs::VFSLoc &location) const
    {
        for (VFSBrowseItem *c : model()->rootItem()->children())
            if (c->location() == location)
                return c;
        return nullptr;
    }
    // Makes the row current the way a click would: through the tree's selection model.
    void select(VFSBrowseItem *item)
    {
        tree_->setCurrentIndex(tree_->filter()->mapFromSource(model()->indexOf(item)));
    }

    QTemporaryDir dir_;
    std::unique_ptr<CoreComponents> components_;
    std::unique_ptr<QKXHomeMainWindow> window_;
    QKXTreeView *tree_ = nullptr;
};

} // namespace

TEST_F(ShareAliasWindowTest, DeleteNetLocationFollowsTheTreesCurrentRowAndRemovesTheRow)
{
    ASSERT_NO_FATAL_FAILURE(start({alias("nas\\a"), alias("nas\\b")}));
    QAction *del = window_->deleteNetLocationAction();
    EXPECT_FALSE(del->isEnabled());
    const cmnt::IndexId index(QUuid::createUuid());
    model()->addShareAliasLocations({alias("nas\\b")}, index);
    VFSBrowseItem *a = itemOf(alias("nas\\a"));
    VFSBrowseItem *b = itemOf(alias("nas\\b"));
    ASSERT_TRUE(a && b);

    // A row that is no alias: the network root.
    VFSBrowseItem *network = itemOf(vfs::VFSLoc(QStringLiteral("unc"), QString()));
    ASSERT_TRUE(network);
    select(a);
    ASSERT_TRUE(del->isEnabled());
    select(network);
    EXPECT_FALSE(del->isEnabled());

    // The user's own alias: the row goes, and the setting no longer holds it.
    select(a);
    ASSERT_TRUE(del->isEnabled());
    del->trigger();
    EXPECT_EQ(itemOf(alias("nas\\a")), nullptr);
    EXPECT_EQ(storedAliases(), vfs::VFSLocQList{alias("nas\\b")});

    // Shared with an index: only the user's claim goes; the row stays, not deletable.
    b = itemOf(alias("nas\\b"));
    ASSERT_TRUE(b);
    select(b);
    ASSERT_TRUE(del->isEnabled());
    del->trigger();
    b = itemOf(alias("nas\\b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->indexIds(), QList<cmnt::IndexId>({index}));
    EXPECT_FALSE(del->isEnabled());
    EXPECT_TRUE(storedAliases().isEmpty());
    select(network);
    select(b);
    EXPECT_FALSE(del->isEnabled());
}

TEST_F(ShareAliasWindowTest, AddedAndDeletedThroughTheSameList)
{
    ASSERT_NO_FATAL_FAILURE(start({}));
    auto *mailPage =
        qobject_cast<QKXContentPageSearchEngineTableResult *>(window_->homePanel()->contentPages().value(1));
    ASSERT_TRUE(mailPage);
    EXPECT_TRUE(model()->shareAliasLocations(kUser).isEmpty());

    // The form of the net location: one share typed as an address.
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        QWidget *dlg = QApplication::activeModalWidget();
        if (!dlg || !dlg->findChild<QLineEdit *>("leAddres"))
            return;
        timer->stop();
        timer->deleteLater();
        dlg->findChild<QLineEdit *>("leAddres")->setText("\\\\nas\\music");
        dlg->findChild<QPushButton *>("btnOK")->click();
    });
    timer->start();
    window_->on_addNetworkAliases_triggered();

    // Shown in the tree the file and mail pages share, without a refresh, and kept.
    const vfs::VFSLocQList shown = model()->shareAliasLocations(kUser);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).scheme, "unca");
    EXPECT_EQ(shown.at(0).at(1).id, "nas\\music");
    EXPECT_EQ(mailPage->folderModel(), model());
    EXPECT_EQ(storedAliases(), shown);

    // The row just added is the one the menu deletes.
    VFSBrowseItem *added = itemOf(shown.at(0));
    ASSERT_TRUE(added);
    select(added);
    ASSERT_TRUE(window_->deleteNetLocationAction()->isEnabled());
    window_->deleteNetLocationAction()->trigger();
    EXPECT_EQ(itemOf(shown.at(0)), nullptr);
    EXPECT_TRUE(storedAliases().isEmpty());
}

TEST_F(ShareAliasWindowTest, ARebuiltFolderTreeIsFollowedToo)
{
    ASSERT_NO_FATAL_FAILURE(start({alias("nas\\a")}));
    auto *filePage =
        qobject_cast<QKXContentPageSearchEngineTableResult *>(window_->homePanel()->contentPages().value(0));
    ASSERT_TRUE(filePage);
    // After an index change the page builds a new model, and the tree a new selection model.
    filePage->buildFolderTree();
    ASSERT_EQ(window_->folderTree(), tree_);
    VFSBrowseItem *a = itemOf(alias("nas\\a"));
    ASSERT_TRUE(a);
    select(a);
    EXPECT_TRUE(window_->deleteNetLocationAction()->isEnabled());
}
