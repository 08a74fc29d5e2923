/*
 * Turns a failed Notes call into a message box or an exception, and swaps the session flag for the
 * length of a scope. A caught failure first passes through the base's failed flag, which decides
 * whether its text goes on to the message relay.
 */
#include "mail/lotus/lotuserror.h"

#include "core/msgsender.h"
#include "mail/lotus/lotusbase.h"

#include <QCoreApplication>

namespace lotus {

QString errorMessageText(const QString &description)
{
    return QCoreApplication::translate(
               "QObject", "An error happened in LotusNotes plugin. <br>System info:<br> %1 "
                          "<br><br>Possibly restarting of application will help to decide a problem.")
        .arg(description.toHtmlEscaped());
}

void showErrorMessage(const QString &description)
{
    auto *m = new WinMsg;
    m->kind = -1;
    m->text = errorMessageText(description);
    emit MsgSender::instance()->onSend(WinMsgCPtr(m));
}

void handleComError(LotusNotesBase *base, const nx::ComError &error)
{
    // The flag is exchanged atomically, so when two threads fail together just one of them reads
    // false and reaches the message.
    if (base && base->setFailed())
        return;
    showErrorMessage(error.description());
}

except::LotusNotesExcept exceptFromComError(const nx::ComError &error, const QString &function)
{
    except::LotusNotesExcept e;
    const QString message =
        QString::fromLatin1((error.source() + QLatin1Char('\n') + error.description()).toLatin1());
    e.set(message, function, error.code());
    return e;
}

except::LotusNotesExcept exceptFromText(const QString &message, const QString &function, int code)
{
    except::LotusNotesExcept e;
    e.set(message, function, code);
    return e;
}

SessionFlagGuard::SessionFlagGuard(const nx::NRef<nx::Session> &session, nx::VBool value) : session_(session)
{
    // The old flag must be read first; after the write below, the new value would be kept and
    // later written back.
    kept_ = session_->getSessionFlag();
    session_->setSessionFlag(value);
}

SessionFlagGuard::~SessionFlagGuard()
{
    try {
        restore();
    } catch (...) {
        // A destructor must not throw; the flag stays as it is.
    }
}

void SessionFlagGuard::restore()
{
    if (restored_)
        return;
    // Marked before the call: if that throws, the destructor does not try the write again.
    restored_ = true;
    session_->setSessionFlag(kept_);
}

} // namespace lotus
