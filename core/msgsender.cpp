/*
 * Creates the message relay on first use and registers the message types.
 */
#include "core/msgsender.h"

MsgSender *MsgSender::instance()
{
    static MsgSender sender;
    return &sender;
}

bool registerWinMsgTypes()
{
    trx::registerType<WinMsg>("WinMsg");
    trx::registerType<WinMsgCPtr>("WinMsgCPtr");
    return true;
}
