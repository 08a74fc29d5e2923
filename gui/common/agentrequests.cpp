/*
 * Turns index requests into calls on the shared sender agent. The request functions pass a lambda
 * to withSender, which takes the reference, runs the lambda and hands back its result. A false
 * result is only returned: the caller decides whether to show it with reportUnsent.
 */
#include "gui/common/agentrequests.h"

#include "ipc/endpoints.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <functional>

namespace agentreq {

namespace {

bool withSender(const std::function<bool(snd::SenderAgent *)> &send)
{
    snd::SenderAgent *sender = snd::SenderAgent::instanceRef();
    // The result waits in a local because the reference must be released after the call; the
    // sender pointer is not to be used beyond that.
    const bool sent = send(sender);
    snd::SenderAgent::releaseRef();
    return sent;
}

} // namespace

bool isAgentStarted()
{
    return snd::SenderAgent::isPeerStarted();
}

bool startIndexing(const cmnt::IndexIdList &ids)
{
    return withSender([&](snd::SenderAgent *s) { return s->startIndexing(ids); });
}

bool stopIndexing(const cmnt::IndexIdList &ids)
{
    return withSender([&](snd::SenderAgent *s) { return s->stopIndexing(ids); });
}

bool releaseIndex(const cmnt::IndexIdList &ids)
{
    return withSender([&](snd::SenderAgent *s) { return s->releaseIndex(ids); });
}

bool changeIndex(const cmnt::IndexIdList &ids)
{
    return withSender([&](snd::SenderAgent *s) { return s->changeIndex(ids); });
}

bool indexCleared(const cmnt::IndexIdList &ids)
{
    return withSender([&](snd::SenderAgent *s) { return s->indexCleared(ids); });
}

bool heavyFilesChanged(const cmnt::IndexId &id, const QByteArray &payload)
{
    return withSender([&](snd::SenderAgent *s) { return s->heavyFilesChanged(id, payload); });
}

// The consequence is appended as it is after one space, so the caller passes a full sentence,
// already translated. The box is modal and blocks until it is closed.
void reportUnsent(QWidget *parent, const QString &consequence)
{
    const QString text =
        QCoreApplication::translate("AgentRequests", "The indexing agent could not be reached.") +
        QLatin1Char(' ') + consequence;
    QMessageBox::warning(parent, QCoreApplication::translate("AgentRequests", "Warning"), text,
                         QMessageBox::Ok);
}

} // namespace agentreq
