/*
 * Relays outcomes of a run as signals at once, but only stores progress, under a mutex, to be
 * polled: takeChanged() tells whether lastLocation() is worth reading.
 */
#include "skin/indexsignalreceiver.h"

#include <QMutexLocker>

vfs::VFSLoc IndexSignalReceiver::lastLocation() const
{
    QMutexLocker lock(&m_lock);
    return m_location;
}

bool IndexSignalReceiver::takeChanged()
{
    QMutexLocker lock(&m_lock);
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

void IndexSignalReceiver::failed(vfs::VFSLoc loc)
{
    emit idx_message(tr("Failed at: \"%1\"").arg(loc.toString(2)));
    emit idx_done(false);
}

void IndexSignalReceiver::progress(vfs::VFSLoc loc, long, bool)
{
    QMutexLocker lock(&m_lock);
    m_location = loc;
    m_changed = true;
}

void IndexSignalReceiver::finished()
{
    // Sets the mark as well, so polling also notices that the location became empty.
    QMutexLocker lock(&m_lock);
    m_location = vfs::VFSLoc();
    m_changed = true;
}

void IndexSignalReceiver::aborted()
{
    emit idx_done(false);
}

void IndexSignalReceiver::done()
{
    emit idx_done(true);
}

void IndexSignalReceiver::rootFailNotif(vfs::VFSLoc loc, int code)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path stays
    // untouched.
    emit idx_message(tr("Root fail at: \"%1\", error code: %2").arg(loc.toString(2), QString::number(code)));
    emit idx_fileFail();
}
