/*
 * Links the tray menu, the messages from the main program, the volume watcher and the indexing
 * states, and passes the user's requests on as signals. The constructor wires these in a fixed
 * order, and the destructor stops the watcher and the ticker before it takes the rest apart. While
 * a run is on, each tick asks for the free disk space, and a negative answer goes out as
 * stopAllTasks. An exception from an event handler ends up in notify, where fail records it and
 * ends the event loop with -1.
 */
#include "agent/qkxapplication.h"

#include "agent/agentcommandline.h"
#include "agent/agentdialogs.h"
#include "agent/drives.h"
#include "agent/runvaluestore.h"
#include "core/crashhandler.h"
#include "core/exceptions.h"
#include "core/localtimer.h"
#include "core/namedhandle.h"
#include "core/rdstorage.h"
#include "core/settingsfiles.h"
#include "core/testhooks.h"
#include "indexing/agentservices.h"
#include "indexing/applauncher.h"
#include "indexing/idleobserver.h"
#include "indexing/indexingstate.h"
#include "indexing/indexpool.h"
#include "ipc/endpoints.h"
#include "ipc/startagent.h"
#include "platform/process.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

namespace {

// Only opened here, never created: its presence is taken to mean that the main program is running.
const char kZorvelExistsMutex[] = "Local\\mutname_ZorvelExists";
// MUTEX_ALL_ACCESS: the shape of the call; the lock files know no access rights.
constexpr quint32 kMutexAllAccess = 0x1F0001;

} // namespace

// The exit question carries this as its object name, by which it can be found among the open
// windows.
const char QKXApplication::kExitQuestionName[] = "exitQuestion";

QKXApplication::QKXApplication(int &argc, char **argv)
    : QApplication(argc, argv), m_ticker(new LocalTimer), m_freeSpace(new FreeSpaceCheck(this)),
      m_tray(new TrayPresenter(this))
{
    // Ticks every 100 ms. Nothing listens until the connection further down, so earlier ticks have
    // no effect.
    m_ticker->start(100);
    Q_INIT_RESOURCE(agent_resources);
    if (testhooks::fails("application"))
        throw std::runtime_error("Test failure while building the application object");

    // The companion program only from beside the agent, by absolute path.
    const QString companion = plat::siblingProgram(QStringLiteral("tembrix"));
    if (!companion.isEmpty())
        plat::startDetached(companion, QStringList());

    // The volumes already mounted are registered first, and the watcher is connected before it
    // starts, so an arrival right after the start finds its handler.
    registerDrives(plat::listVolumes());
    connect(&m_volumes, &plat::VolumeWatcher::volumeArrived, this, &QKXApplication::volumeArrived,
            Qt::QueuedConnection);
    connect(&m_volumes, &plat::VolumeWatcher::volumeRemoved, this, &QKXApplication::volumeRemoved,
            Qt::QueuedConnection);
    m_volumes.start();

    connect(foregroundIndexingState(), &IndexingStateT::changed, this, &QKXApplication::changeState);
    connect(backgroundIndexingState(), &IndexingStateT::changed, this,
            &QKXApplication::backgroundChangeState);
    // Queued, because the ticker has its own thread and the check must run in this object's.
    connect(m_ticker.get(), &LocalTimer::timeout, this, &QKXApplication::checkDiskFreeSpace,
            Qt::QueuedConnection);
    connect(m_freeSpace, &FreeSpaceCheck::answered, this, &QKXApplication::freeSpaceAnswered);

    m_tray->show();
    connect(m_tray->icon(), &QSystemTrayIcon::activated, this, &QKXApplication::on_sysTrayIcon_clicked);
    connect(m_tray->actStartUp(), &QAction::triggered, this, &QKXApplication::on_actStartUp_triggered);
    connect(m_tray->actShowMainWindow(), &QAction::triggered, this,
            &QKXApplication::on_actShowMainWindow_triggered);
    connect(m_tray->actShowProgress(), &QAction::triggered, this,
            &QKXApplication::on_actShowProgress_trigged);
    connect(m_tray->actPauseIndexing(), &QAction::triggered, this,
            &QKXApplication::on_actPauseIndexing_trigged);
    connect(m_tray->actStopIndexing(), &QAction::triggered, this,
            &QKXApplication::on_actStopIndexing_trigged);
    connect(m_tray->actExitProgram(), &QAction::triggered, this,
            &QKXApplication::on_actExitProgram_triggered);

    // Loads the translations but installs none; changeLanguage picks one later, so they must be
    // here before the receiver is connected.
    loadTranslators(applicationDirPath() + QStringLiteral("/Lang/agent"));

    // Each instanceRef is matched by a releaseRef; the reference is held only while connecting,
    // and no pointer is kept.
    snd::ReceiverAgent *receiver = snd::ReceiverAgent::instanceRef();
    connect(receiver, &snd::ReceiverAgent::changeLanguage, this, &QKXApplication::changeLanguage);
    connect(receiver, &snd::ReceiverAgent::changePriority, this, &QKXApplication::changePriority);
    connect(receiver, &snd::ReceiverAgent::requestState, this, &QKXApplication::requestState);
    snd::ReceiverAgent::releaseRef();
    snd::SenderZorvel *sender = snd::SenderZorvel::instanceRef();
    connect(this, &QKXApplication::responseState, sender, &snd::SenderZorvel::responseState);
    snd::SenderZorvel::releaseRef();

    loadAutoStartState();

    // Thrown during event delivery, so it takes the path through notify and fail.
    if (testhooks::fails("event"))
        QTimer::singleShot(0, this, [] { throw std::runtime_error("Test failure inside the event loop"); });
}

// The watcher and the ticker stop first, so that neither reports to an object being taken apart.
// The translators leave the application before they are destroyed. The tray is deleted by hand: as
// a mere child it would go only after the QApplication part it depends on.
QKXApplication::~QKXApplication()
{
    m_volumes.stop();
    m_ticker.reset(); // stops and waits for its thread
    for (const auto &t : m_translators)
        removeTranslator(&t->translator);
    m_translators.clear();
    delete m_tray;
    m_tray = nullptr;
}

// Qt does not support exceptions passing through its event loop, so they are caught here, on the
// way of each event to its receiver. The event then counts as not handled.
bool QKXApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const except::BaseException &e) {
        fail(QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    } catch (...) {
        fail(QStringLiteral("Unknown error"));
    }
    return false;
}

// The first failure is kept, and a later one writes that same text again. exit only asks the loop
// to end: the code after this call still runs, and the loop then returns -1.
void QKXApplication::fail(const QString &text)
{
    if (m_failure.isEmpty())
        m_failure = text.isEmpty() ? QStringLiteral("Unknown error") : text;
    trdexcept::writeErrFile(m_failure);
    exit(-1);
}

void QKXApplication::loadTranslators(const QString &folder)
{
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("agent_*.qm")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // The language stands between the first underscore and the last dot: in "agent_pt_BR.qm"
        // these are at 5 and 11, which gives the 5 characters "pt_BR".
        const int first = file.indexOf(QLatin1Char('_'));
        const int last = file.lastIndexOf(QLatin1Char('.'));
        // On the heap, so the address installTranslator hands to Qt stays valid when the vector
        // grows.
        auto entry = std::make_unique<KXTranslatorAction>();
        entry->language = file.mid(first + 1, last - first - 1);
        if (!entry->translator.load(file, folder))
            continue;
        m_translators.push_back(std::move(entry));
    }
}

QStringList QKXApplication::translatorLanguages() const
{
    QStringList out;
    for (const auto &t : m_translators)
        out.append(t->language);
    return out;
}

// The mark is set only if the agent's program exists and firstIsAgentPath accepts the stored start
// line. setChecked does not emit triggered, so this does not run on_actStartUp_triggered and write
// the line again.
void QKXApplication::loadAutoStartState()
{
    const AgentCommandLine line(runValueStore()->read());
    m_tray->actStartUp()->setChecked(AgentCommandLine::agentExeExists() && line.firstIsAgentPath());
}

void QKXApplication::changeLanguage()
{
    SettingsPtr settings = userSettings();
    // Picks up a language that another process has just saved.
    settings->sync();
    const QString language =
        settings->value(QStringLiteral("LANGUAGE/lang"), QStringLiteral("en")).toString();
    // Stays empty when no loaded file matches, for example "en" without an agent_en.qm; the source
    // texts are shown then.
    m_installed.clear();
    for (const auto &t : m_translators) {
        if (t->language == language) {
            installTranslator(&t->translator);
            m_installed = language;
        } else {
            removeTranslator(&t->translator);
        }
    }
    retranslateUi();
    emit languageChanged();
}

void QKXApplication::retranslateUi()
{
    m_tray->retranslate();
    changeState(foregroundIndexingState()->state());
}

void QKXApplication::changeState(IndexState state)
{
    m_tray->apply(state, foregroundIndexingState()->text());
}

// The argument goes unused: the animation is chosen by the foreground state.
void QKXApplication::backgroundChangeState(IndexState)
{
    m_tray->setTrayAnimation(foregroundIndexingState()->state());
}

void QKXApplication::on_sysTrayIcon_clicked(QSystemTrayIcon::ActivationReason reason)
{
    // Trigger is the plain click; a double click or the context menu comes with another reason and
    // opens nothing.
    if (reason == QSystemTrayIcon::Trigger)
        emit showIndexProgress();
}

void QKXApplication::on_actShowProgress_trigged(bool)
{
    emit showIndexProgress();
}

void QKXApplication::on_actPauseIndexing_trigged(bool)
{
    if (foregroundIndexingState()->state() == IndexState::Paused)
        emit resumeIndexing();
    else
        emit pauseIndexing();
}

// One menu entry serves two requests: stop during a run, update at rest. In other states it does
// nothing.
void QKXApplication::on_actStopIndexing_trigged(bool)
{
    const IndexState s = foregroundIndexingState()->state();
    if (isRunState(s)) {
        emit stopIndexing(cmnt::IndexIdList());
    } else if (s == IndexState::None || s == IndexState::Stopped || s == IndexState::Aborted ||
               s == IndexState::Completed || s == IndexState::Failed) {
        emit updateIndexing(cmnt::IndexIdList());
    }
}

// The ids are not looked at: the answer is the foreground state with a default-built id.
void QKXApplication::requestState(const cmnt::IndexIdList &)
{
    emit responseState(cmnt::IndexId(), foregroundIndexingState()->state());
}

void QKXApplication::changePriority(bool normal)
{
    idleSetForced(!normal);
}

void QKXApplication::on_actShowMainWindow_triggered(bool)
{
    NamedHandle exists;
    exists.openMutex(kMutexAllAccess, false, kZorvelExistsMutex);
    // Only a missing handle with error 2 leads to a start. Any other outcome, another failure
    // included, is taken as a running program, which is sent a message instead of being started
    // twice.
    if (!exists.handle() && exists.lastError() == 2) {
        const QString dir = applicationDirPath();
        const QString program = dir + QStringLiteral("/trovarex");
        if (QFileInfo(program).isFile()) {
            idleDeactivate();
            plat::startDetached(program, QStringList(), snd::agentWorkingDir(dir));
            idleActivate();
        }
    } else {
        snd::SenderZorvel *sender = snd::SenderZorvel::instanceRef();
        sender->showMainWindow();
        snd::SenderZorvel::releaseRef();
    }
    exists.close();
}

// Clearing the mark empties the stored line but keeps its options as defaults, and setting it
// loads them again, so they survive being switched off. When a write fails, the mark goes back to
// what it was.
void QKXApplication::on_actStartUp_triggered(bool checked)
{
    RunValueStore *store = runValueStore();
    QAction *action = m_tray->actStartUp();
    if (!checked) {
        // Read before the write, which would leave nothing to save the defaults from.
        const AgentCommandLine old(store->read());
        if (!store->write(QString()))
            action->setChecked(true);
        else
            old.saveRunDefaults();
        return;
    }
    if (!AgentCommandLine::agentExeExists()) {
        // Nothing was written, so the mark must not claim otherwise.
        action->setChecked(false);
        return;
    }
    AgentCommandLine line;
    line.loadRunDefaults();
    if (!store->write(line.toString(false)))
        action->setChecked(false);
}

// tryLock and not lock: box.exec runs a nested event loop in this thread, so the menu can lead
// here again while the question is open, and waiting would never end. Each path that took the lock
// gives it back before quitAgent goes out.
void QKXApplication::on_actExitProgram_triggered()
{
    // A question already open takes this request too.
    if (!m_exitGuard.tryLock())
        return;
    const IndexState fg = foregroundIndexingState()->state();
    const IndexState bg = backgroundIndexingState()->state();
    if (!isRunState(fg) && !isRunState(bg)) {
        m_exitGuard.unlock();
        emit quitAgent();
        return;
    }

    const QString text = QStringLiteral("<b>") + tr("Please note!") + QStringLiteral("</b><br>") +
                         tr("In case you cancel indexing process till its completion you won't be able to "
                            "search files and emails within the specified disk range.") +
                         QStringLiteral("<br>") + tr("Are you sure you want to cancel indexing process? ") +
                         QStringLiteral("<br>") +
                         tr("Click \"Exit\" to stop indexing, click \"Cancel\" to continue indexing.") +
                         QStringLiteral(" <br>") +
                         tr("You may continue indexing process later (Index-> Update Index). ");
    QMessageBox box(QMessageBox::Warning, tr("Closing of the indexing progress"), text,
                    QMessageBox::NoButton);
    box.setObjectName(QLatin1String(kExitQuestionName));
    box.setTextFormat(Qt::RichText);
    QPushButton *exitButton = box.addButton(tr("Exit"), QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The program tests end the agent while it may still be walking a change they made.
    if (testhooks::answers("exit"))
        QTimer::singleShot(0, exitButton, &QPushButton::click);
    // Escape or closing the box counts as Cancel, the only button with the reject role.
    box.exec();
    const bool exit = box.clickedButton() == exitButton;
    m_exitGuard.unlock();
    if (exit)
        emit quitAgent();
}

namespace {

// The location's state in the index's heavy-file list, listed or not before.
void recordHeavyFile(HeavyFiles &files, const vfs::VFSLoc &location, int state)
{
    // When add refuses a location as already listed, its old entry is removed and a new one added.
    // The lock spans all steps, so nobody else who takes it finds the list without the location.
    std::lock_guard<std::recursive_mutex> lock(files.mutex());
    if (files.add(location, state))
        return;
    for (int i = 0; i < files.count(); ++i) {
        if (files.at(i).location == location) {
            files.removeAt(i);
            break;
        }
    }
    files.add(location, state);
}

} // namespace

// Each path sends exactly one responseIndexingTimeout, so the request does not stay unanswered. A
// call that does not come from an AppLauncher, has no location or names an unknown index is
// answered with skip = true and no question.
void QKXApplication::requestIndexingTimeout(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location)
{
    const IndexDataCPtr index =
        qobject_cast<AppLauncher *>(sender()) && location ? IndexPool::instance()->find(id) : IndexDataCPtr();
    if (!index) {
        emit responseIndexingTimeout(id, true, location);
        return;
    }
    HeavyFiles &files = index->heavyFiles();
    const int remembered = files.defaultState();
    LargeFileIndexingQuery query;
    query.setTimeLimit(files.timeLimit());
    query.setLocationText(location->toString(2));
    query.setDefaultAnswer(remembered == HeavyFiles::IndexAnyway);
    bool skip;
    // An answer sets this file's state and, if applied to all, also the default, with further
    // questions switched off. A dismissed question falls back on the remembered default: if that
    // is Skip, the file is recorded as Skip and skip becomes true.
    if (query.ask() == 1) {
        const int answer =
            query.answer() == LargeFileIndexingQuery::IndexFile ? HeavyFiles::IndexAnyway : HeavyFiles::Skip;
        if (query.applyToAll()) {
            files.setDefaultState(answer);
            files.setAskUser(false);
        }
        recordHeavyFile(files, *location, answer);
        skip = answer == HeavyFiles::Skip;
    } else {
        recordHeavyFile(files, *location, remembered);
        skip = remembered == HeavyFiles::Skip;
    }
    // Saved before the answer goes out, so the decision is already stored when the indexing goes
    // on.
    files.saveForIndex(index->settingsPath());
    emit responseIndexingTimeout(id, skip, location);
}

// Modal: the slot returns only after the box has been closed, unlike winMsgSender2.
void QKXApplication::winMsgSender(const WinMsgCPtr &message)
{
    if (!message)
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Trovarex Agent"), message->text, QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

void QKXApplication::winMsgSender2(const WinMsgCPtr &message)
{
    if (!message)
        return;
    // On the heap, because the popup must outlive this call, which returns at once.
    auto *popup = new QUserMessage(message->text, QStringLiteral("Trovarex Agent"), informationIconPixmap());
    popup->show();
}

// Does nothing while neither task runs. The result comes later through freeSpaceAnswered.
void QKXApplication::checkDiskFreeSpace()
{
    if (!isRunState(foregroundIndexingState()->state()) && !isRunState(backgroundIndexingState()->state()))
        return;
    // The watcher's volume list: ten checks a second read no mount table.
    QList<plat::Volume> volumes = m_volumes.knownVolumes();
    // With no volumes known to the watcher the list is read directly, so the request still gets
    // the mounted ones.
    if (volumes.isEmpty())
        volumes = plat::listVolumes();
    m_freeSpace->request(0, IndexPool::instance()->storagePaths(), volumes);
}

void QKXApplication::freeSpaceAnswered(bool enough)
{
    // The indexing may have ended while the check ran.
    if (enough ||
        (!isRunState(foregroundIndexingState()->state()) && !isRunState(backgroundIndexingState()->state())))
        return;
    // Looked up in the context "QObject" and not this class's, so the translation files must hold
    // the text there.
    emit stopAllTasks(QCoreApplication::translate("QObject", "Indexing aborted. There is no free space on a disk"));
}

// Follows the same serial rule as registerDrives, so a volume mounted later gets the entry it
// would have had at start.
void QKXApplication::volumeArrived(const plat::Volume &volume)
{
    RdStorage::instance().addDrive(volume.root, removableVolumeSerial(volume));
}

void QKXApplication::volumeRemoved(const plat::Volume &volume)
{
    RdStorage::instance().removeDrive(volume.root);
}
