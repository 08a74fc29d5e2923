#pragma once
// Announces volumes that are mounted and unmounted, in place of the device-change
// messages of other systems. A thread waits for the kernel's mount-table change notice
// (POLLPRI on /proc/self/mountinfo), then compares the volume list with the last one.

#include "platform/volumes.h"

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <thread>

namespace plat {

class VolumeWatcher : public QObject
{
    Q_OBJECT
public:
    explicit VolumeWatcher(QObject *parent = nullptr);
    ~VolumeWatcher() override;

    // Takes the volumes present now as known, without announcing them, and starts
    // waiting for changes; false when the mount table cannot be watched (rescan() still
    // works).
    bool start();
    // Ends the watching thread; safe to call twice.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    // Compares the volume list with the last one and announces every difference, one
    // signal per volume: removals first, then arrivals. A volume whose device or serial
    // changed at the same mount point is announced as removed and arrived.
    void rescan();
    QList<Volume> knownVolumes() const;

signals:
    // Emitted in the thread that found the change (the watching thread, or the caller
    // of rescan()); connect queued to act elsewhere.
    void volumeArrived(const plat::Volume &volume);
    void volumeRemoved(const plat::Volume &volume);

private:
    void watch(int tableFd);

    QMutex m_scanLock;     // serialises rescans with their announcements
    mutable QMutex m_lock; // guards m_known
    QList<Volume> m_known;
    std::thread m_thread;
    int m_wakeFd = -1;
};

} // namespace plat

Q_DECLARE_METATYPE(plat::Volume)
