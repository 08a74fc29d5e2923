#include "tests/gui/guifixtures.h"

#include "gui/browse/browsetask.h"

#include "core/settingsfiles.h"
#include "platform/paths.h"
#include "indexing/indexdata.h"
#include "indexing/indexpool.h"
#include "tests/common/testutil.h"
#include "tests/indexing/support/workingindex.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>


namespace {

// A test may end while a browse thread still lists (the network servers of a tree, say):
// the browse task goes before the program's statics do, as the search program's own end
// takes it down.
class BrowseTaskEnd : public ::testing::Environment
{
public:
    void TearDown() override { BrowseTask::shutdown(); }
};

[[maybe_unused]] ::testing::Environment *const browseTaskEnd =
    ::testing::AddGlobalTestEnvironment(new BrowseTaskEnd);

} // namespace

void firstStartSettings()
{
    QFile::remove(dataDirPath() + "/user.ini");
    SettingsPtr user = userSettings();
    user->clear();
    user->setValue("SETTINGS/agentautostartup", false);
    // No start-up update offer: its modal dialog would hold whatever event loop the test runs.
    user->setValue("UPDATE/last_manual_update", QDateTime::currentDateTime());
    user->sync();
}

void MainWindowFixture::SetUp()
{
    firstStartSettings();
    ASSERT_TRUE(dir_.isValid());
    components_ = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir_.path());
}

void MainWindowFixture::TearDown()
{
    window_.reset();
    components_.reset();
}

QKXHomeMainWindow *MainWindowFixture::makeWindow()
{
    window_ = std::make_unique<QKXHomeMainWindow>(components_.get());
    return window_.get();
}

bool MainWindowFixture::waitForStart(int ms)
{
    QSignalSpy started(window_.get(), &QKXHomeMainWindow::started);
    return started.wait(ms);
}

QAction *MainWindowFixture::languageAction(const QString &code) const
{
    for (const auto &t : window_->translators())
        if (t->code == code)
            return t->action;
    return nullptr;
}

void HomePanelFixture::SetUp()
{
    ASSERT_TRUE(tmp_.isValid());
    BrowseTask::shutdown();
    QFile::remove(dataDirPath() + "/user.ini");
    SettingsPtr user = userSettings();
    user->clear();
    user->sync();
    IndexPool::instance()->reload();
    QKXHomeMainWindowSkinnedPart::setSkinsRoot(testutil::binDir() + "/skins");
    config_.skins = QStringList{"default"};
    config_.currentSkin = 0;
    config_.language = "en";
}

void HomePanelFixture::TearDown()
{
    if (engine_)
        engine_->stopSearch();
    panel_.reset();
    // The browse thread uses a provider set of the engine objects' registry.
    BrowseTask::shutdown();
    engine_.reset();
    components_.reset();
    cmnt::saveWorkingIndices({});
    userSettings()->clear();
    userSettings()->sync();
    IndexData::setReadOnlyModules(false);
    IndexPool::instance()->reload();
}

void HomePanelFixture::indexIntoPool(const QString &folder, int minDocuments)
{
    ASSERT_GE(walktest::indexIntoPool(path("work.dat"), folder), minDocuments);
    ASSERT_EQ(CoreComponents::workingIndexPaths().size(), 1);
}

void HomePanelFixture::makePanel(const QString &dataDir)
{
    if (!components_)
        components_ = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dataDir);
    engine_ = std::make_unique<QKXSearchEngine>(components_.get());
    panel_ = std::make_unique<QKXHomeMainWindowSkinnedPart>(&config_, engine_.get());
}

UpdateConfigLock::UpdateConfigLock()
{
    QDir().mkpath(plat::programDir() + "/config");
    const QString path = plat::programDir() + "/config/.update-tests.lock";
    // Another test process holds it for the length of its test.
    QDeadlineTimer deadline(300000);
    while (!lock_.tryLock(path) && !deadline.hasExpired())
        QThread::msleep(20);
}
