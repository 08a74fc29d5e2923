#include "vfs/fileagent.h"

#include "core/rdstorage.h"
#include "vfs/fileplugin.h"

namespace {

vfs::VFSLoc driveLocation(const vfs::VFSLocElement &drive)
{
    vfs::VFSLoc loc;
    loc.append(vfs::VFSLocElement(QByteArray("file"), QByteArray(), QByteArray()));
    loc.append(drive);
    return loc;
}

} // namespace

// ---- FileAgent ----

FileAgent::FileAgent(QObject *parent) : ThreadExcept(parent)
{
    Agent_ *relay = Agent_::instance();
    // The relay's slots only queue, so they run in whichever thread emits.
    connect(this, &FileAgent::addLocation, relay, &Agent_::addLocationSlot, Qt::DirectConnection);
    connect(this, &FileAgent::deleteLocation, relay, &Agent_::deleteLocationSlot, Qt::DirectConnection);
    connect(&RdStorage::instance(), &RdStorage::driveAdded, this, &FileAgent::addDrive, Qt::QueuedConnection);
    connect(&RdStorage::instance(), &RdStorage::driveRemoved, this, &FileAgent::removeDrive,
            Qt::QueuedConnection);
}

FileAgent::~FileAgent()
{
    // A rescan in progress finishes first: it reads and replaces the known drives.
    wait();
}

void FileAgent::addDrive(const QString &root, quint32)
{
    const filefs::DriveElement d = filefs::driveElement(root);
    // A drive that is not (or no longer) there has no element to announce.
    if (!d.isNull())
        emit addLocation(driveLocation(d.element));
}

void FileAgent::removeDrive(const QString &root, quint32 serial)
{
    const QString name = filefs::driveNameOfRoot(root);
    if (serial != 0)
        emit deleteLocation(
            driveLocation(vfs::VFSLocElement(QByteArray(), QByteArray::number(serial), name.toUtf8())));
    else
        emit deleteLocation(driveLocation(vfs::VFSLocElement(QByteArray(), name.toUtf8(), QByteArray())));
}

void FileAgent::updateFiles()
{
    if (!isBodyRunning() && !isRunning())
        start(QThread::LowestPriority);
}

void FileAgent::tryRun()
{
    QList<vfs::VFSLocElement> remaining = m_knownDrives;
    QList<vfs::VFSLocElement> kept, added;
    for (const QString &name : filefs::driveNames()) {
        const filefs::DriveElement d = filefs::driveElement(name);
        if (d.isNull())
            continue;
        int found = -1;
        for (int i = 0; i < remaining.size() && found < 0; ++i)
            if (remaining.at(i).compare(d.element) == 0)
                found = i;
        if (found >= 0) {
            // The medium may be elsewhere now; its element stays the one announced.
            kept.append(remaining.takeAt(found));
        } else {
            emit addLocation(driveLocation(d.element));
            added.append(d.element);
        }
    }
    for (const vfs::VFSLocElement &gone : remaining)
        emit deleteLocation(driveLocation(gone));
    m_knownDrives = kept + added;
}

// ---- Agent_ ----

Agent_ *Agent_::instance()
{
    static Agent_ relay;
    return &relay;
}

Agent_::Agent_()
{
    start(QThread::InheritPriority);
}

Agent_::~Agent_()
{
    stop(true);
    if (isRunning() && !wait(10000)) {
        terminate();
        wait();
    }
    // Destroyed at the process's end: the thread is gone before the leak check and the
    // libraries' own ends.
    waitExited(kProcessEndWaitMs);
}

void Agent_::addLocationSlot(vfs::VFSLoc location)
{
    // Not unique by kind: a second drive arriving while the first is queued must be
    // heard too.
    post(new AgentEvents(AgentAddLocation, location));
}

void Agent_::deleteLocationSlot(vfs::VFSLoc location)
{
    post(new AgentEvents(AgentDeleteLocation, location));
}

void Agent_::tryRun()
{
    loop(false);
}

void Agent_::threadStop(trdexcept::ThreadExcept *failed)
{
    if (failed != this)
        stop(false);
}

void Agent_::handle(AgentEvents *event)
{
    switch (event->kind()) {
    case AgentAddLocation:
        emit addLocationSignal(event->location);
        break;
    case AgentDeleteLocation:
        emit deleteLocationSignal(event->location);
        break;
    }
}
