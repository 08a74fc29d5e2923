#pragma once
// The agent's application object: the tray icon with its menu and animation, the
// translations, the answers to the search program's language, priority and state
// requests, the auto-start entry, starting or raising the search program, and the exit
// path. The indexing control thread does the indexing; this object sends it requests
// and mirrors the foreground state in the tray.

#include "agent/traypresenter.h"
#include "core/commontypes.h"
#include "core/indexreport.h"
#include "core/localtimer.h"
#include "core/msgsender.h"
#include "core/vfsloc.h"
#include "indexing/agentservices.h"
#include "platform/volumewatcher.h"

#include <QApplication>
#include <QMutex>
#include <QSystemTrayIcon>
#include <QTranslator>

#include <memory>
#include <vector>

// One translation file of the agent.
struct KXTranslatorAction
{
    QString language;
    int number = 0;
    QTranslator translator;
};

class QKXApplication : public QApplication
{
    Q_OBJECT
public:
    // The object name of the exit question, for whoever must find it.
    static const char kExitQuestionName[];

    QKXApplication(int &argc, char **argv);
    ~QKXApplication() override;

    // Exceptions must not cross the event loop: one that leaves a slot is kept, the
    // error file written, and the loop ended with -1.
    bool notify(QObject *receiver, QEvent *event) override;
    bool hasFailed() const { return !m_failure.isEmpty(); }
    QString failureText() const { return m_failure; }

    TrayPresenter *tray() const { return m_tray; }
    // Loads every "agent_*.qm" of folder into the translator list (nothing installed).
    void loadTranslators(const QString &folder);
    QStringList translatorLanguages() const;
    // The language whose translator is installed; empty for none.
    QString installedLanguage() const { return m_installed; }
    // Reads the auto-start entry and sets the check mark.
    void loadAutoStartState();

signals:
    void pauseIndexing();
    void resumeIndexing();
    void stopIndexing(const cmnt::IndexIdList &ids);
    void updateIndexing(const cmnt::IndexIdList &ids);
    void stopAllIndexing();
    void stopBackgroundIndexing();
    void responseIndexingTimeout(const cmnt::IndexId &id, bool skip, const vfs::VFSLocCPtr &location);
    void showIndexProgress();
    void responseState(const cmnt::IndexId &id, IndexState state);
    void languageChanged();
    void quitAgent();
    void stopAllTasks(const QString &text);
    void indexingFinished(WalkFinishStatus status);

public slots:
    void changeLanguage();
    void on_actExitProgram_triggered();
    void retranslateUi();
    void requestState(const cmnt::IndexIdList &ids);
    void changePriority(bool normal);
    void changeState(IndexState state);
    void backgroundChangeState(IndexState state);
    void on_sysTrayIcon_clicked(QSystemTrayIcon::ActivationReason reason);
    void on_actStartUp_triggered(bool checked);
    void on_actShowMainWindow_triggered(bool checked);
    void on_actShowProgress_trigged(bool checked);
    void on_actPauseIndexing_trigged(bool checked);
    void on_actStopIndexing_trigged(bool checked);
    void requestIndexingTimeout(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location);
    void winMsgSender(const WinMsgCPtr &message);
    void winMsgSender2(const WinMsgCPtr &message);
    // Every 100 ms while indexing runs: stops both tasks when a disk runs short. The
    // check runs on a worker; a tick while one is outstanding asks nothing.
    void checkDiskFreeSpace();
    // The free-space checks, for tests.
    FreeSpaceCheck *freeSpaceCheck() const { return m_freeSpace; }

private slots:
    void volumeArrived(const plat::Volume &volume);
    void volumeRemoved(const plat::Volume &volume);

private:
    void fail(const QString &text);

    void freeSpaceAnswered(bool enough);

    std::unique_ptr<LocalTimer> m_ticker;
    plat::VolumeWatcher m_volumes;
    FreeSpaceCheck *m_freeSpace;
    TrayPresenter *m_tray;
    std::vector<std::unique_ptr<KXTranslatorAction>> m_translators;
    QString m_installed;
    QMutex m_exitGuard;
    QString m_failure;
};
