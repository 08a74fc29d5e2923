#pragma once
// How the Lotus Notes reader turns a failed Notes call into its failed state: one
// message to the user for the first failure of a reader, silence afterwards. Also the
// reader's exception built from a failed call, and the guard of the session flag.

#include "core/exceptions.h"
#include "mail/lotus/nxobjects.h"

#include <QString>

namespace lotus {

class LotusNotesBase;

// The message shown for a failed call; the description is escaped, since the message
// is rich text.
QString errorMessageText(const QString &description);
// Hands that message to the message relay as a box of kind -1.
void showErrorMessage(const QString &description);

// The reader's rule for a caught failure: sets the base's failed flag and shows the
// message only when the flag was not set before. A null base shows it every time.
void handleComError(LotusNotesBase *base, const nx::ComError &error);

// The exception built from a failed call: type name, "source\ndescription" narrowed to
// Latin-1, the error code and the given function name.
except::LotusNotesExcept exceptFromComError(const nx::ComError &error, const QString &function);
except::LotusNotesExcept exceptFromText(const QString &message, const QString &function, int code);

// Keeps the session flag, sets a new value, and writes the kept value back exactly
// once: on restore() or when the guard goes out of scope.
class SessionFlagGuard
{
public:
    SessionFlagGuard(const nx::NRef<nx::Session> &session, nx::VBool value);
    ~SessionFlagGuard();
    SessionFlagGuard(const SessionFlagGuard &) = delete;
    SessionFlagGuard &operator=(const SessionFlagGuard &) = delete;
    void restore();

private:
    nx::NRef<nx::Session> session_;
    nx::VBool kept_ = nx::kVFalse;
    bool restored_ = false;
};

} // namespace lotus
