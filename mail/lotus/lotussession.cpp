/*
 * Opens the Notes session and closes it again, and reads the user's name from it. The constructor
 * initialises the apartment, then creates and initialises the session under a named mutex shared
 * with other programs. The session reference must be dropped before the apartment is closed, both
 * in the destructor and when the constructor fails. If the session object cannot be created, the
 * constructor ends normally with a null session, which callers have to test for.
 */
#include "mail/lotus/lotussession.h"

#include "core/errorjournal.h"
#include "core/namedhandle.h"
#include "mail/lotus/lotuserror.h"
#include "mail/lotus/nxdxl.h"

#include <atomic>

namespace lotus {

namespace {

// In milliseconds: 120000 is a wait of two minutes.
std::atomic<int> g_lockWaitMs{120000};

// On Windows the Local prefix limits the name to the logon session, so programs of other logged-on
// users do not wait for this one.
const char kPasswordMutex[] = "Local\\mutname_LotusInputPassword";

// Holds the named mutex for its lifetime; every way out releases and closes it.
class PasswordLock
{
public:
    PasswordLock()
    {
        if (!handle_.createMutex(nullptr, false, kPasswordMutex))
            return; // no exclusion, as when the mutex cannot be made
        owned_ = handle_.waitMutex(LotusSession::lockWaitMs());
        if (!owned_ && nx::dxl::journal())
            nx::dxl::journal()->write(QStringLiteral("Lotus Notes: another program kept the session lock too "
                                                     "long; the session is made without it"));
    }
    ~PasswordLock()
    {
        // A mutex that was not obtained in time belongs to another holder and must not be released
        // here.
        if (owned_)
            handle_.releaseMutex();
        handle_.close();
    }
    PasswordLock(const PasswordLock &) = delete;
    PasswordLock &operator=(const PasswordLock &) = delete;

private:
    NamedHandle handle_;
    bool owned_ = false;
};

} // namespace

int LotusSession::lockWaitMs()
{
    return g_lockWaitMs.load();
}

void LotusSession::setLockWaitMs(int ms)
{
    g_lockWaitMs.store(ms);
}

LotusSession::LotusSession()
{
    apartment_ = nx::coInitialize();
    // Both accepted results count as success and need a matching coUninitialize(); after another
    // result there is no session and nothing to undo.
    if ((apartment_ != nx::kOk && apartment_ != nx::kFalse) || session_)
        return;
    try {
        PasswordLock lock;
        nx::NRef<nx::Session> created;
        if (nx::createSessionObject(created) == nx::kOk && created) {
            session_ = created;
            session_->initialise(QString());
        }
    } catch (const nx::ComError &e) {
        // The destructor does not run for an object whose constructor throws, so the session and
        // the apartment are given back here, in that order.
        session_.reset();
        nx::coUninitialize();
        apartment_ = nx::kFail;
        throw exceptFromComError(e, QStringLiteral("lotus::LotusSession::LotusSession"));
    } catch (...) {
        session_.reset();
        nx::coUninitialize();
        apartment_ = nx::kFail;
        throw;
    }
}

LotusSession::~LotusSession()
{
    try {
        session_.reset();
        if (apartment_ == nx::kOk || apartment_ == nx::kFalse)
            nx::coUninitialize();
    } catch (...) {
    }
}

nx::NRef<nx::Session> LotusSession::session() const
{
    if (!session_)
        throw nx::ComError(nx::kPointer);
    return session_;
}

void LotusSession::release()
{
    if (!session_)
        throw nx::ComError(nx::kPointer);
    // The apartment stays open until the destructor. From here on session() throws and userName()
    // gives an empty text.
    session_.reset();
}

QString commonNameOf(const QString &hierarchicalName)
{
    // Drops three characters unchecked, so the name must begin with a prefix such as "CN=".
    // "CN=Some User/Sales/Org" becomes "Some User/Sales/Org", and the cut at the first slash
    // leaves "Some User".
    QString name = hierarchicalName.mid(3);
    const int slash = name.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        name = name.left(slash);
    return name;
}

QString LotusSession::userName()
{
    QMutexLocker lock(&mutex_);
    try {
        if (session_)
            return commonNameOf(session_->getUserName());
    } catch (const nx::ComError &e) {
        // The session has no failed flag: every failure is shown.
        showErrorMessage(e.description());
    }
    return QString();
}

} // namespace lotus
