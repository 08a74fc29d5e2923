#pragma once
// Message-box requests from threads without windows: a worker emits onSend on the
// process-wide relay; the application object, connected on the main thread, shows it.

#include "core/cptr.h"
#include "core/metatypes.h"

#include <QObject>
#include <QString>

struct WinMsg
{
    qint32 kind = 0; // which box to show; the receiving slot interprets it
    QString text;
};

using WinMsgCPtr = CPtr<WinMsg>;

class MsgSender : public QObject
{
    Q_OBJECT
public:
    // The process-wide relay, created on first use.
    static MsgSender *instance();

signals:
    void onSend(const WinMsgCPtr &message);

private:
    MsgSender() = default;
};

Q_DECLARE_METATYPE(WinMsg)
Q_DECLARE_METATYPE(WinMsgCPtr)

// Registers "WinMsg" and "WinMsgCPtr".
bool registerWinMsgTypes();

namespace {
[[maybe_unused]] const bool kWinMsgTypesRegistered = registerWinMsgTypes();
}
