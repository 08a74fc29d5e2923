#pragma once
// The search program's application object and its start-up step. The launcher runs as
// the first event of the loop: splash, engine objects, main window, then the started
// mutex that lets the agent's messages in. No failure leaves the event loop as an
// exception: the launcher keeps its own, the application object those of every other
// event, and either quits the loop with -1; the program's main body rethrows the kept
// failure outside, onto the crash path.

#include "core/msgsender.h"
#include "core/namedhandle.h"

#include <QApplication>
#include <QObject>
#include <QPixmap>

#include <exception>

class CoreComponents;
class QKXHomeMainWindow;
class QSplashScreen;

namespace plat {
class VolumeWatcher;
struct Volume;
} // namespace plat

namespace trxgui {

// The started mutex of the search program.
extern const char kStartedMutex[];

class QKXApplication : public QApplication
{
    Q_OBJECT
public:
    // Registers the mounted volumes and follows them as they come and go.
    QKXApplication(int &argc, char **argv);
    ~QKXApplication() override;

    // Every volume goes into the drive registry; removable media and CDs with their serial.
    static void registerDrives();
    static quint32 removableVolumeSerial(const plat::Volume &volume);

    // Catches what an event's handler throws: the failure is written to the error file,
    // kept, and the event loop asked to end with -1.
    bool notify(QObject *receiver, QEvent *event) override;
    // The first failure caught by notify(), if any.
    std::exception_ptr failure() const { return m_failure; }

private:
    plat::VolumeWatcher *m_watcher = nullptr;
    std::exception_ptr m_failure;
};

class AppLauncher : public QObject
{
    Q_OBJECT
public:
    explicit AppLauncher(QObject *parent = nullptr);
    // Deletes the main window, then the engine objects, then closes the started mutex.
    ~AppLauncher() override;

    // The splash picture with the build text drawn on it.
    static QPixmap splashPixmap(const QString &version);

    QKXHomeMainWindow *mainWindow() const { return m_mainWindow; }
    CoreComponents *coreComponents() const { return m_coreComponents; }
    // The failure of start(), if any; the caller rethrows it outside the event loop.
    std::exception_ptr failure() const { return m_failure; }

public slots:
    // Catches everything: the failure is written to the error file, kept, and the
    // event loop asked to end with -1.
    void start();

private:
    void startSteps();

    QKXHomeMainWindow *m_mainWindow = nullptr;
    QSplashScreen *m_splash = nullptr;
    CoreComponents *m_coreComponents = nullptr;
    NamedHandle m_startedMutex;
    std::exception_ptr m_failure;
};

// The program's guarded body: 0 for a second instance, else the event loop's result.
// Failures are written to the error file and rethrown.
int HandledMain(int argc, char **argv);

// The text of the failure in flight, for the error file.
QString failureText(std::exception_ptr failure);

} // namespace trxgui
