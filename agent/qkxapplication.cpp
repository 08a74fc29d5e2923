#include "agent/qkxapplication.h"

#include "agent/agentcommandline.h"
#include "agent/runvaluestore.h"
#include "core/crashhandler.h"
#include "core/exceptions.h"
#include "core/namedhandle.h"
#include "core/settingsfiles.h"
#include "indexing/idleobserver.h"
#include "indexing/indexingstate.h"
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

const char kZorvelExistsMutex[] = "Local\\mutname_ZorvelExists";
// MUTEX_ALL_ACCESS: the shape of the call; the lock files know no access rights.
constexpr quint32 kMutexAllAccess = 0x1F0001;

bool isRunning(IndexState s)
{
    return s == IndexState::Active || s == IndexState::Indexing || s == IndexState::Resumed ||
           s == IndexState::Paused || s == IndexState::Packing;
}

// Test hooks, honoured only with TROVAREX_TEST_HOOKS=1.
bool testFailure(const char *where)
{
    return qEnvironmentVariableIntValue("TROVAREX_TEST_HOOKS") == 1 && qgetenv("TROVAREX_TEST_FAIL") == where;
}

} // namespace

const char QKXApplication::kExitQuestionName[] = "exitQuestion";

QKXApplication::QKXApplication(int &argc, char **argv)
    : QApplication(argc, argv), m_tray(new TrayPresenter(this))
{
    Q_INIT_RESOURCE(agent_resources);
    if (testFailure("application"))
        throw std::runtime_error("Test failure while building the application object");

    // The companion program only from beside the agent, by absolute path.
    const QString companion = plat::siblingProgram(QStringLiteral("tembrix"));
    if (!companion.isEmpty())
        plat::startDetached(companion, QStringList());

    connect(foregroundIndexingState(), &IndexingStateT::changed, this, &QKXApplication::changeState);
    connect(backgroundIndexingState(), &IndexingStateT::changed, this,
            &QKXApplication::backgroundChangeState);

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

    loadTranslators(applicationDirPath() + QStringLiteral("/Lang/agent"));

    snd::ReceiverAgent *receiver = snd::ReceiverAgent::instanceRef();
    connect(receiver, &snd::ReceiverAgent::changeLanguage, this, &QKXApplication::changeLanguage);
    connect(receiver, &snd::ReceiverAgent::changePriority, this, &QKXApplication::changePriority);
    connect(receiver, &snd::ReceiverAgent::requestState, this, &QKXApplication::requestState);
    snd::ReceiverAgent::releaseRef();
    snd::SenderZorvel *sender = snd::SenderZorvel::instanceRef();
    connect(this, &QKXApplication::responseState, sender, &snd::SenderZorvel::responseState);
    snd::SenderZorvel::releaseRef();

    loadAutoStartState();

    if (testFailure("event"))
        QTimer::singleShot(0, this, [] { throw std::runtime_error("Test failure inside the event loop"); });
}

QKXApplication::~QKXApplication()
{
    for (const auto &t : m_translators)
        removeTranslator(&t->translator);
    m_translators.clear();
    delete m_tray;
    m_tray = nullptr;
}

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
        const int first = file.indexOf(QLatin1Char('_'));
        const int last = file.lastIndexOf(QLatin1Char('.'));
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

void QKXApplication::loadAutoStartState()
{
    const AgentCommandLine line(runValueStore()->read());
    m_tray->actStartUp()->setChecked(AgentCommandLine::agentExeExists() && line.firstIsAgentPath());
}

void QKXApplication::changeLanguage()
{
    SettingsPtr settings = userSettings();
    settings->sync();
    const QString language =
        settings->value(QStringLiteral("LANGUAGE/lang"), QStringLiteral("en")).toString();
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

void QKXApplication::backgroundChangeState(IndexState)
{
    m_tray->setTrayAnimation(foregroundIndexingState()->state());
}

void QKXApplication::on_sysTrayIcon_clicked(QSystemTrayIcon::ActivationReason reason)
{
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

void QKXApplication::on_actStopIndexing_trigged(bool)
{
    const IndexState s = foregroundIndexingState()->state();
    if (isRunning(s)) {
        emit stopIndexing(cmnt::IndexIdList());
    } else if (s == IndexState::None || s == IndexState::Stopped || s == IndexState::Aborted ||
               s == IndexState::Completed || s == IndexState::Failed) {
        emit updateIndexing(cmnt::IndexIdList());
    }
}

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

void QKXApplication::on_actStartUp_triggered(bool checked)
{
    RunValueStore *store = runValueStore();
    QAction *action = m_tray->actStartUp();
    if (!checked) {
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

void QKXApplication::on_actExitProgram_triggered()
{
    // A question already open takes this request too.
    if (!m_exitGuard.tryLock())
        return;
    const IndexState fg = foregroundIndexingState()->state();
    const IndexState bg = backgroundIndexingState()->state();
    if (!isRunning(fg) && !isRunning(bg)) {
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
    box.exec();
    const bool exit = box.clickedButton() == exitButton;
    m_exitGuard.unlock();
    if (exit)
        emit quitAgent();
}

void QKXApplication::requestIndexingTimeout(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location)
{
    // Until the large-file question exists the walk goes on with the file.
    emit responseIndexingTimeout(id, false, location);
}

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
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Trovarex Agent"), message->text,
                                QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
