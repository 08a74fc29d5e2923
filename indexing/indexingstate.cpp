/*
 * Each state change takes one path: setState swaps state and text under the mutex, emits both
 * signals, then hands the change to the shared sender, and setFinished ends in that path too.
 */
#include "indexing/indexingstate.h"

#include "ipc/endpoints.h"

#include <QMutexLocker>

IndexingStateT::IndexingStateT() = default;
IndexingStateT::~IndexingStateT() = default;

IndexState IndexingStateT::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

QString IndexingStateT::text() const
{
    QMutexLocker lock(&m_mutex);
    return m_text;
}

void IndexingStateT::setState(IndexState state, const cmnt::IndexId &index, const QString &text)
{
    // A state refused here is dropped, not queued, so thawing does not bring it back.
    if (frozen)
        return;
    IndexState previous;
    QString stored;
    {
        QMutexLocker lock(&m_mutex);
        if (state == m_state)
            return;
        previous = m_state;
        m_state = state;
        m_text = text;
        // The copy keeps the sent text that of this call, even if another thread stores a new one
        // after the unlock.
        stored = m_text;
    }
    // Announced and sent outside the lock: the send may wait for the search program.
    emit changed(state);
    emit changed2(previous, state);

    snd::SenderZorvel *sender = snd::SenderZorvel::instanceRef();
    if (isBackground())
        sender->indexingBackgroundState(state, stored);
    else
        sender->indexingState(index, state, stored);
    snd::SenderZorvel::releaseRef();
}

void IndexingStateT::setFinished(WalkFinishStatus status, const QString &text)
{
    // Cleared first, or setState would discard the final state.
    frozen = false;
    setState(indexStateOf(status), cmnt::IndexId(), isBackground() ? QString() : text);
}

IndexingStateT *foregroundIndexingState()
{
    static IndexingStateT state;
    return &state;
}

IndexingStateT *backgroundIndexingState()
{
    static BackgroundIndexingStateT state;
    return &state;
}
