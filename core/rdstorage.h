#pragma once
// The removable drives present now, by drive and volume serial. Locations name removable
// media by serial because the place they appear at changes between insertions. On Linux
// a drive's "letter" is its mount root ("/media/u/STICK"): mount points stand where drive
// letters would be.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class RdStorage : public QObject
{
    Q_OBJECT
public:
    // The process-wide registry, created empty on first use.
    static RdStorage &instance();

    // Registers (or re-registers with a new serial) the drive at root; emits driveAdded
    // on every change and nothing when root and serial are registered already.
    void addDrive(const QString &root, quint32 serial);
    // Forgets the drive at root, emitting driveRemoved with its serial; an unknown or
    // empty root does nothing.
    void removeDrive(const QString &root);

    // Root of the first drive with that serial; a null string when none has it.
    QString letterOfSerial(quint32 serial) const;
    // Serial registered for the drive at root; 0 when it is not registered.
    quint32 serialOfLetter(const QString &root) const;

signals:
    void driveAdded(const QString &root, quint32 serial);
    void driveRemoved(const QString &root, quint32 serial);

private:
    struct Entry
    {
        QString root;
        quint32 serial;
    };
    // Changed on the main thread and read by the workers that build file paths.
    mutable QMutex m_lock;
    QList<Entry> m_entries;
};
