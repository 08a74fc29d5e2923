#pragma once
// Tells the rest of a program that a drive of the "file" plug-in appeared or went away.
// FileAgent turns the removable-drive registry's notices into "file" locations (and can
// rescan every drive for differences); Agent_ is the process-wide relay that queues
// those locations from any thread and re-emits them from its own.

#include "core/threadexcept.h"
#include "core/vfsloc.h"

#include <QList>
#include <QString>

class FileAgent : public trdexcept::ThreadExcept
{
    Q_OBJECT
public:
    explicit FileAgent(QObject *parent = nullptr);
    ~FileAgent() override;

    // The drive elements the last rescan announced. Read and replaced by the rescan only.
    QList<vfs::VFSLocElement> knownDrives() const { return m_knownDrives; }

signals:
    void addLocation(vfs::VFSLoc location);
    void deleteLocation(vfs::VFSLoc location);

public slots:
    // A drive arrived (root as the registry names it); announces it as it is now.
    void addDrive(const QString &root, quint32 serial);
    // A drive went away; announced from the arguments alone.
    void removeDrive(const QString &root, quint32 serial);
    // Starts a rescan at the lowest priority unless one runs.
    void updateFiles();

protected:
    // The rescan: announces drives that appeared or vanished since the last one.
    void tryRun() override;

private:
    QList<vfs::VFSLocElement> m_knownDrives;
};

enum AgentEvent { AgentAddLocation = 0, AgentDeleteLocation = 1 };

class AgentEvents : public trd::BaseEvents<AgentEvent>
{
public:
    AgentEvents(AgentEvent kind, const vfs::VFSLoc &location) : BaseEvents(kind), location(location) {}
    vfs::VFSLoc location;
};

class Agent_ : public trdexcept::ThreadEventLoop<AgentEvents>
{
    Q_OBJECT
public:
    // The process-wide relay, created and started on first use.
    static Agent_ *instance();
    ~Agent_() override;

signals:
    void addLocationSignal(vfs::VFSLoc location);
    void deleteLocationSignal(vfs::VFSLoc location);

public slots:
    // Queue the location; every notice is kept, in order, however many arrive at once.
    void addLocationSlot(vfs::VFSLoc location);
    void deleteLocationSlot(vfs::VFSLoc location);

protected:
    void tryRun() override;
    void threadStop(trdexcept::ThreadExcept *failed) override;
    void handle(AgentEvents *event) override;

private:
    Agent_();
};
