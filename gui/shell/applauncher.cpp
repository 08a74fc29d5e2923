#include "gui/shell/applauncher.h"
#include "gui/web/webview.h"

#include "gui/browse/browsetask.h"

#include "gui/common/registrations.h"
#include "gui/shell/menuscreenshot.h"
#include "gui/shell/qkxhomemainwindow.h"
#include "gui/shell/screenshothook.h"
#include "gui/update/updatecheck.h"

#include "core/crashhandler.h"
#include "core/errorjournal.h"
#include "core/exceptions.h"
#include "core/rdstorage.h"
#include "core/testhooks.h"
#include "core/threadexcept.h"
#include "formats/registerformats.h"
#include "indexing/indexdata.h"
#include "ipc/endpoints.h"
#include "mail/registermail.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/volumewatcher.h"
#include "search/corecomponents.h"
#include "skin/skinpictures.h"
#include "vfs/locationplugins.h"

#include <QFileInfo>
#include <QPainter>
#include <QSplashScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWindow>

#include <stdexcept>

namespace trxgui {

const char kStartedMutex[] = "Local\\mutname_ZorvelStarted";

namespace {

const char kInstallMutex[] = "Global\\mutname_ZorvelInstall";
const char kExistsMutex[] = "Local\\mutname_ZorvelExists";
constexpr quint32 kAlreadyExists = 183;

} // namespace

// ---- QKXApplication

QKXApplication::QKXApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    registerDrives();
    m_watcher = new plat::VolumeWatcher(this);
    connect(
        m_watcher, &plat::VolumeWatcher::volumeArrived, this,
        [](const plat::Volume &v) { RdStorage::instance().addDrive(v.root, removableVolumeSerial(v)); },
        Qt::QueuedConnection);
    connect(
        m_watcher, &plat::VolumeWatcher::volumeRemoved, this,
        [](const plat::Volume &v) { RdStorage::instance().removeDrive(v.root); }, Qt::QueuedConnection);
    m_watcher->start();
}

QKXApplication::~QKXApplication()
{
    m_watcher->stop();
}

quint32 QKXApplication::removableVolumeSerial(const plat::Volume &volume)
{
    const bool removable =
        volume.kind == plat::VolumeKind::Removable || volume.kind == plat::VolumeKind::CdRom;
    return removable ? volume.serial : 0;
}

bool QKXApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Qt cannot carry an exception through its event loop: keep it for the body.
        if (!m_failure) {
            m_failure = std::current_exception();
            trdexcept::writeErrFile(failureText(m_failure));
        }
        QCoreApplication::exit(-1);
    }
    return false;
}

void QKXApplication::registerDrives()
{
    for (const plat::Volume &v : plat::listVolumes())
        RdStorage::instance().addDrive(v.root, removableVolumeSerial(v));
}

// ---- AppLauncher

AppLauncher::AppLauncher(QObject *parent) : QObject(parent) {}

AppLauncher::~AppLauncher()
{
    delete m_mainWindow;
    m_mainWindow = nullptr;
    // The browse thread ends here, before the engine objects and the application object.
    BrowseTask::shutdown();
    delete m_coreComponents;
    m_coreComponents = nullptr;
    m_startedMutex.close();
}

QPixmap AppLauncher::splashPixmap(const QString &version)
{
    QPixmap picture(QStringLiteral(":/Resources/splash.png"));
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    painter.setPen(QColor(QStringLiteral("#BDBEAE")));
    QFont font = painter.font();
    font.setPointSize(7);
    painter.setFont(font);
    painter.drawText(QRect(QPoint(0, 94), QPoint(240, 113)), 0xA4, QStringLiteral("Build: ") + version);
    return picture;
}

void AppLauncher::start()
{
    try {
        startSteps();
    } catch (...) {
        // Qt cannot carry an exception through its event loop: keep it for the body.
        m_failure = std::current_exception();
        trdexcept::writeErrFile(failureText(m_failure));
        QCoreApplication::exit(-1);
    }
}

void AppLauncher::startSteps()
{
    m_splash = new QSplashScreen(splashPixmap(fileVersionString()), Qt::WindowStaysOnTopHint);
    m_splash->show();
    QCoreApplication::processEvents();
    screenshot::grab(m_splash, QStringLiteral("splash"));

    m_coreComponents = new CoreComponents(CoreComponents::FullMode);
    m_mainWindow = new QKXHomeMainWindow(m_coreComponents);

    m_mainWindow->winId();
    // Not QSplashScreen::finish(): it runs the event loop until the window is exposed, and
    // with it the window's own start step (a modal update offer, the agent's start), which
    // would then hold this step and the started mutex for as long as the dialog is open.
    m_splash->close();
    m_splash->deleteLater();
    m_splash = nullptr;

    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    m_mainWindow->setFocus(Qt::OtherFocusReason);
    m_mainWindow->hide();
    m_mainWindow->setWindowState(m_mainWindow->windowState() | Qt::WindowMinimized);
    m_mainWindow->show();
    m_mainWindow->setWindowState((m_mainWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_mainWindow->raise();

    m_startedMutex.createMutex(nullptr, false, kStartedMutex);
    if (m_startedMutex.lastError() == kAlreadyExists)
        except::raiseKX(QStringLiteral("Failed create mutex:") + QLatin1String(kStartedMutex),
                        QStringLiteral("AppLauncher::start"), 0);
    screenshot::grabLaterAndQuit(m_mainWindow, QStringLiteral("main-window"));
    screenshot::grabDialogLaterAndQuit(m_mainWindow->aboutAction(), QStringLiteral("about"));
    screenshot::grabMenuLaterAndQuit(m_mainWindow, m_mainWindow->indexMenu(), QStringLiteral("index-menu"));
}

// ---- the body

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const except::BaseException &e) {
        return QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

int HandledMain(int argc, char **argv)
{
    NamedHandle installMutex;
    NamedHandle existsMutex;
    installMutex.createMutex(nullptr, false, kInstallMutex);
    existsMutex.createMutex(nullptr, false, kExistsMutex);
    if (existsMutex.lastError() == kAlreadyExists) {
        existsMutex.close();
        installMutex.close();
        return 0;
    }

    // Only the one instance: the error journal starts afresh when it is opened.
    // Before the plug-in registry and the index pool are first used:
    registerFormatPlugins();
    registerMailPlugins();
    registerLocationPlugins();
    setFormatErrorJournal(ErrorJournal::programInstance());
    setMailErrorJournal(ErrorJournal::programInstance());
    // The search program only reads indexes; the agent writes them.
    IndexData::setReadOnlyModules(true);
    initSkinPictures();

    int result = 0;
    try {
        trdexcept::ThreadExceptDispatcher *dispatcher = trdexcept::ThreadExceptDispatcher::instance();
        MsgSender::instance();
        snd::ReceiverZorvel::instanceRef();
        snd::SenderAgent::instanceRef();

        prepareWebEngine();
        auto *app = new QKXApplication(argc, argv);
        if (QStyle *style = QStyleFactory::create(QStringLiteral("cleanlooks")))
            QApplication::setStyle(style);
        QObject::connect(dispatcher, &trdexcept::ThreadExceptDispatcher::applicationQuit, app,
                         &QCoreApplication::quit);

        // The companion program runs only when it lies beside us; its result is not ours.
        const QString companion = plat::programDir() + QStringLiteral("/tembrix");
        if (QFileInfo(companion).isExecutable())
            plat::startDetached(companion, QStringList());

        auto *launcher = new AppLauncher;
        QTimer::singleShot(0, launcher, &AppLauncher::start);
        QObject::connect(app, &QGuiApplication::lastWindowClosed, app, &QCoreApplication::quit);
        if (testhooks::fails("event"))
            QTimer::singleShot(0, app,
                               [] { throw std::runtime_error("Test failure inside the event loop"); });

        result = QCoreApplication::exec();
        if (std::exception_ptr failure = launcher->failure())
            std::rethrow_exception(failure);
        if (std::exception_ptr failure = app->failure())
            std::rethrow_exception(failure);

        delete launcher;
        delete app;
        snd::SenderAgent::releaseRef();
        snd::ReceiverZorvel::releaseRef();
        // An update the user chose to install: its checked bytes, started now that the
        // windows are gone.
        update::runPendingInstaller();
    } catch (...) {
        trdexcept::writeErrFile(failureText(std::current_exception()));
        throw;
    }

    existsMutex.close();
    installMutex.close();
    return result;
}

} // namespace trxgui
