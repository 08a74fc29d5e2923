#pragma once
// The agent's two indexing-state objects, one for the foreground task and one for the
// background task: each holds the current state and its text, announces every change
// and sends it to the search program.

#include "core/commontypes.h"
#include "core/indexreport.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>

class IndexingStateT : public QObject
{
    Q_OBJECT
public:
    IndexingStateT();
    ~IndexingStateT() override;

    // While set, setState changes nothing; set and cleared by the control thread.
    std::atomic<bool> frozen{false};

    IndexState state() const;
    QString text() const;

    // Stores and announces a new state; a repeat of the current one changes nothing,
    // its text included.
    void setState(IndexState state, const cmnt::IndexId &index = cmnt::IndexId(),
                  const QString &text = QString());
    // A walk's end: thaws the object and sets the state the status maps to. The
    // background object drops the text.
    void setFinished(WalkFinishStatus status, const QString &text);

    virtual bool isBackground() const { return false; }

signals:
    void changed(IndexState state);
    void changed2(IndexState previous, IndexState state);

private:
    IndexState m_state = IndexState::None;
    QString m_text;
    mutable QRecursiveMutex m_mutex;
};

class BackgroundIndexingStateT : public IndexingStateT
{
    Q_OBJECT
public:
    bool isBackground() const override { return true; }
};

// The two process-wide objects, made on first use.
IndexingStateT *foregroundIndexingState();
IndexingStateT *backgroundIndexingState();
