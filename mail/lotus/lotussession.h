#pragma once
// The one Notes session of a Lotus Notes reader. Creating and initialising it runs
// under the named mutex "Local\mutname_LotusInputPassword", shared by both programs, so
// that two sessions never ask for the Notes password at the same time.

#include "mail/lotus/nxobjects.h"

#include <QRecursiveMutex>
#include <QString>

namespace lotus {

class LotusSession
{
public:
    // Leaves a session (null when it could not be created) or throws
    // except::LotusNotesExcept when initialising it failed.
    LotusSession();
    ~LotusSession();
    LotusSession(const LotusSession &) = delete;
    LotusSession &operator=(const LotusSession &) = delete;

    // Throws nx::ComError(kPointer) when there is no session.
    nx::NRef<nx::Session> session() const;
    bool isNull() const { return session_.isNull(); }
    // Drops the session; throws nx::ComError(kPointer) when there is none.
    void release();

    // The common name of the user ("Ann Lee" of "CN=Ann Lee/O=Acme"); empty, with the
    // error message shown, when the read fails.
    QString userName();

    // How long a new session waits for another process's creation to finish; after
    // that it goes on without the lock (default 120,000 ms).
    static int lockWaitMs();
    static void setLockWaitMs(int ms);

private:
    nx::NRef<nx::Session> session_;
    mutable QRecursiveMutex mutex_;
    qint32 apartment_ = nx::kFail;
};

// The common name of a hierarchical name: the text after its first 3 characters, up to
// the first "/".
QString commonNameOf(const QString &hierarchicalName);

} // namespace lotus
