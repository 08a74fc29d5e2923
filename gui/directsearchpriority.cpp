/*
 * Lowers and restores the priority of this process and the agent together, with m_working
 * remembering which state holds.
 */
#include "gui/directsearchpriority.h"

#include "ipc/endpoints.h"
#include "platform/priority.h"

DirectSearchPriority::DirectSearchPriority(QObject *parent) : QObject(parent) {}

void DirectSearchPriority::setSender(Sender sender)
{
    m_sender = std::move(sender);
}

bool DirectSearchPriority::send(bool normal)
{
    // A replaced sender takes the whole request, and the shared agent is not touched.
    if (m_sender)
        return m_sender(normal);
    snd::SenderAgent *sender = snd::SenderAgent::instanceRef();
    const bool ok = sender->changePriority(normal);
    snd::SenderAgent::releaseRef();
    return ok;
}

void DirectSearchPriority::onWork()
{
    if (m_working)
        return;
    plat::setPriorityClassExceptThisThread(plat::IdlePriorityClass);
    send(false);
    // Set whatever send returned, so an absent agent does not stop onRest from restoring the local
    // priority.
    m_working = true;
}

void DirectSearchPriority::onRest()
{
    if (!m_working)
        return;
    plat::setPriorityClass(plat::NormalPriorityClass);
    send(true);
    m_working = false;
}
