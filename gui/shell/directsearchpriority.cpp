/*
 * Turns the walk's work and rest reports into paired calls: first the pace function for the
 * search's own threads, then send() to the agent. One flag keeps the pairs balanced.
 */
#include "gui/shell/directsearchpriority.h"

#include "ipc/endpoints.h"

DirectSearchPriority::DirectSearchPriority(QObject *parent) : QObject(parent) {}

DirectSearchPriority::~DirectSearchPriority()
{
    // Runs before the members go, so both functions can still be called here.
    onRest();
}

void DirectSearchPriority::setPace(Pace pace)
{
    m_pace = std::move(pace);
}

void DirectSearchPriority::setSender(Sender sender)
{
    m_sender = std::move(sender);
}

bool DirectSearchPriority::send(bool normal)
{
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
    if (m_pace)
        m_pace(true);
    send(false);
    m_working = true;
}

void DirectSearchPriority::onRest()
{
    if (!m_working)
        return;
    if (m_pace)
        m_pace(false);
    send(true);
    m_working = false;
}
