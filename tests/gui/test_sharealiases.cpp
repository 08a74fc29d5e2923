// The network shortcuts: the user's claim and the indexes' claims on one item.
#include "gui/browsetask.h"
#include "gui/contentpages.h"
#include "gui/qkxhomemainwindow.h"
#include "gui/qkxhomemainwindowskinnedpart.h"
#include "gui/sharealiases.h"
#include "gui/vfsbrowsemodel.h"

#include "core/settingsfiles.h"
#include "search/corecomponents.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Equal paths give equal locations, which is what lets a user's claim and an index's claim meet on
// one item.
vfs::VFSLoc share(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath("file", path);
    return loc;
}

// A default-constructed id stands for the user; the indexes in these tests get theirs from a fresh
// UUID.
const cmnt::IndexId kUser;

TEST(ShareAliases, DeletingTheUsersClaimKeepsAnItemAnIndexShares)
{
    const cmnt::IndexId index(QUuid::createUuid());
    ShareAliases aliases;
    // The user's call makes rows 0 and 1. The index's "/mnt/b" joins row 1 instead of adding a
    // row, and claiming it a second time adds nothing: two rows, two ids on row 1.
    aliases.addShareAliasLocations({share("/mnt/a"), share("/mnt/b")}, kUser);
    aliases.addShareAliasLocations({share("/mnt/b")}, index);
    aliases.addShareAliasLocations({share("/mnt/b")}, index);
    ASSERT_EQ(aliases.count(), 2);
    EXPECT_EQ(aliases.at(1).ids.size(), 2);

    // Shared: only the user's claim goes, the index keeps its item.
    EXPECT_FALSE(aliases.removeShareAlias(1, kUser));
    ASSERT_EQ(aliases.count(), 2);
    EXPECT_EQ(aliases.at(1).ids, QList<cmnt::IndexId>({index}));
    EXPECT_FALSE(aliases.isUserAlias(1));
    EXPECT_EQ(aliases.shareAliasLocations(index).size(), 1);
    // The user's own: the item goes.
    EXPECT_TRUE(aliases.removeShareAlias(0, kUser));
    // With row 0 gone, "/mnt/b" moves up from row 1 to row 0. The user's claim on it was dropped
    // before, so the next removal at row 0 finds none.
    EXPECT_EQ(aliases.count(), 1);
    EXPECT_TRUE(aliases.shareAliasLocations(kUser).isEmpty());
    // A claim that is not there and a row out of range change nothing.
    EXPECT_FALSE(aliases.removeShareAlias(0, kUser));
    EXPECT_FALSE(aliases.removeShareAlias(5, index));
    EXPECT_EQ(aliases.count(), 1);
}

TEST(ShareAliases, TheUsersShortcutsAreKeptInTheSettings)
{
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/user.ini", QSettings::IniFormat);
    ShareAliases aliases;
    aliases.addShareAliasLocations({share("/mnt/a")}, kUser);
    // Claimed by an index alone, so it must be missing after the reload: one of the two items
    // comes back.
    aliases.addShareAliasLocations({share("/mnt/x")}, cmnt::IndexId(QUuid::createUuid()));
    aliases.saveUserAliases(settings);
    EXPECT_TRUE(settings.contains("NETWORK_SHARE_ALIAS/locs1"));

    ShareAliases loaded;
    loaded.loadUserAliases(settings);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.at(0).location, share("/mnt/a"));
    EXPECT_TRUE(loaded.isUserAlias(0));
}

TEST(ShareAliases, TheWindowsDeleteEntryFollowsTheCurrentShortcut)
{
    // Deleting the file does not empty values that a QSettings object already holds in memory, so
    // the settings are cleared as well.
    QFile::remove(dataDirPath() + "/user.ini");
    SettingsPtr user = userSettings();
    user->clear();
    user->setValue("SETTINGS/agentautostartup", false);
    QTemporaryDir dir;
    CoreComponents components(CoreComponents::FullMode, QByteArray(), dir.path());
    QKXHomeMainWindow window(&components);
    QAction *del = window.deleteNetLocationAction();
    EXPECT_FALSE(del->isEnabled());

    const cmnt::IndexId index(QUuid::createUuid());
    window.shareAliases().addShareAliasLocations({share("/mnt/a"), share("/mnt/b")}, kUser);
    // The rows are now a at 0 (user), b at 1 (user and index) and c at 2 (index). Delete follows
    // the user's claim: off for row 2, on for row 1 although an index shares it.
    window.shareAliases().addShareAliasLocations({share("/mnt/b"), share("/mnt/c")}, index);
    window.setCurrentShareAlias(2);
    EXPECT_FALSE(del->isEnabled());
    window.setCurrentShareAlias(1);
    ASSERT_TRUE(del->isEnabled());

    // One trigger drops the claim, updates the action and writes the settings; no separate save is
    // called here.
    del->trigger();
    // The shared item stays for its index, and the user may no longer delete it.
    ASSERT_EQ(window.shareAliases().count(), 3);
    EXPECT_FALSE(del->isEnabled());
    EXPECT_EQ(user->value("NETWORK_SHARE_ALIAS/locs1").value<vfs::VFSLocQList>(),
              vfs::VFSLocQList{share("/mnt/a")});

    // Row 0 belongs to the user alone, so this time the item itself goes: three rows become two,
    // and the stored list ends up empty.
    window.setCurrentShareAlias(0);
    del->trigger();
    EXPECT_EQ(window.shareAliases().count(), 2);
    EXPECT_FALSE(del->isEnabled());
    EXPECT_TRUE(user->value("NETWORK_SHARE_ALIAS/locs1").value<vfs::VFSLocQList>().isEmpty());
}

TEST(ShareAliases, AddNetLocationShowsTheShortcutInTheFilePagesFolderTree)
{
    QFile::remove(dataDirPath() + "/user.ini");
    SettingsPtr user = userSettings();
    user->clear();
    user->setValue("SETTINGS/agentautostartup", false);
    // The network shortcuts need their plug-ins, as in the program.
    registerLocationPlugins();
    VFSPluginRegistry::destroyInstance();
    BrowseTask::shutdown();
    QTemporaryDir dir;
    CoreComponents components(CoreComponents::FullMode, QByteArray(), dir.path());
    QKXHomeMainWindow window(&components);
    ASSERT_TRUE(window.homePanel());
    const auto &pages = window.homePanel()->contentPages();
    auto *filePage = qobject_cast<QKXContentPageSearchEngineTableResult *>(pages.value(0));
    auto *mailPage = qobject_cast<QKXContentPageSearchEngineTableResult *>(pages.value(1));
    ASSERT_TRUE(filePage && filePage->folderModel());
    VFSBrowseModel *tree = filePage->folderModel();
    // Empty at the start, so the one location found later can only come from the form.
    EXPECT_TRUE(tree->shareAliasLocations(kUser).isEmpty());

    // The form of the net location: one share typed as an address.
    auto *timer = new QTimer(qApp);
    // The slot called below blocks while the form is open, so the form has to be filled in from a
    // timer started beforehand. It polls every 20 ms until the form is up.
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        QWidget *dlg = QApplication::activeModalWidget();
        // The field's name tells the wanted form from another modal window; until it shows, the
        // timer keeps trying.
        if (!dlg || !dlg->findChild<QLineEdit *>("leAddres"))
            return;
        // Stopped before the click, so that a later tick cannot fill in the form again.
        timer->stop();
        timer->deleteLater();
        dlg->findChild<QLineEdit *>("leAddres")->setText("\\\\nas\\music");
        dlg->findChild<QPushButton *>("btnOK")->click();
    });
    timer->start();
    window.on_addNetworkAliases_triggered();

    // Shown in the tree the file and mail pages share, without a refresh, and kept.
    const vfs::VFSLocQList shown = tree->shareAliasLocations(kUser);
    ASSERT_EQ(shown.size(), 1);
    // The typed text is \\nas\music. It becomes a location of at least two parts: the first
    // carries the scheme, the second the server and share without the leading backslashes.
    EXPECT_EQ(shown.at(0).at(0).scheme, "unca");
    EXPECT_EQ(shown.at(0).at(1).id, "nas\\music");
    // Both pages hold the same model object, so one added shortcut appears in both trees.
    EXPECT_EQ(mailPage->folderModel(), tree);
    EXPECT_EQ(user->value("NETWORK_SHARE_ALIAS/locs1").value<vfs::VFSLocQList>(), shown);
}

} // namespace
