#pragma once
// Turns the notifications of an indexing run into a message text, a done flag and a
// file-failure notice that a window can show. Its slots may be called from any thread.

#include "core/vfsloc.h"

#include <QMutex>
#include <QObject>

class IndexSignalReceiver : public QObject
{
    Q_OBJECT

public:
    IndexSignalReceiver() = default;

    // The latest location reported by progress() (empty after finished()) and whether
    // one was reported since the mark was taken.
    vfs::VFSLoc lastLocation() const;
    bool takeChanged();

signals:
    void idx_message(QString text);
    void idx_done(bool success);
    void idx_fileFail();

public slots:
    void failed(vfs::VFSLoc loc);
    void progress(vfs::VFSLoc loc, long count, bool flag);
    void finished();
    void aborted();
    void done();
    void rootFailNotif(vfs::VFSLoc loc, int code);

private:
    mutable QMutex m_lock;
    vfs::VFSLoc m_location;
    bool m_changed = false;
};
