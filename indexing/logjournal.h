#pragma once
// The indexing journals: "Indexing journal.log" for runs the user or the log-on starts
// and "Indexing journal (bgr).log" for updates after changes, both in the data folder.
// Each is a thread with its own queue that appends lines and blocks to its file, so the
// indexing thread never waits for the disk. Lines are buffered and written in batches;
// a repeated line within a batch is written once.

#include "core/commontypes.h"
#include "core/indexreport.h"
#include "core/threadexcept.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <mutex>

enum LogJournalEvent : int {
    StartIndexingEvent = 0,
    AddFileEvent = 1,
    FinishResultEvent = 2,
    FinishIndexingEvent = 3,
    // Internal: the last event of a journal that closes, after everything queued.
    CloseJournalEvent = 4,
};

using LogJournalEvents = trd::BaseEvents<LogJournalEvent>;

class LogJournalStartIndexing : public LogJournalEvents
{
public:
    LogJournalStartIndexing(const cmnt::IndexId &id, const QString &filter)
        : LogJournalEvents(StartIndexingEvent), id(id), filter(filter)
    {
    }
    cmnt::IndexId id;
    QString filter; // the filter line, taken when the run starts
};

class LogJournalAddFile : public LogJournalEvents
{
public:
    explicit LogJournalAddFile(const QString &text) : LogJournalEvents(AddFileEvent), text(text) {}
    QString text;
};

class LogJournalFinishResult : public LogJournalEvents
{
public:
    explicit LogJournalFinishResult(const ProgressNodeInfo &info)
        : LogJournalEvents(FinishResultEvent), info(info)
    {
    }
    ProgressNodeInfo info;
};

class LogJournalFinishIndexing : public LogJournalEvents
{
public:
    explicit LogJournalFinishIndexing(const ProgressNodeInfo &info)
        : LogJournalEvents(FinishIndexingEvent), info(info)
    {
    }
    ProgressNodeInfo info;
};

class LogJournal : public trdexcept::ThreadEventLoop<LogJournalEvents>
{
    Q_OBJECT
public:
    // Starts the journal's thread at once.
    explicit LogJournal(const QString &path);
    // Writes everything queued and buffered before it closes.
    ~LogJournal() override;

    // "Indexing journal.log" and "Indexing journal (bgr).log" in the data folder,
    // created on first use. The indexing states and the index pool, which the journals
    // read until they close, are made before them, so they are destroyed after them.
    static LogJournal *instance();
    static LogJournal *backgroundInstance();

    QString fileName() const { return fileName_; }

    // One line at once on the caller's thread, past the queue and the buffer.
    void writeLine(const QString &text);
    // The buffered lines at once on the caller's thread.
    void flush();

    // The text of a time: "14:03:09  17.05.2008" in local time.
    static QString timeText(const QDateTime &time);
    // Bytes as MiB with three decimals and " MB".
    static QString sizeText(double mebibytes);

public slots:
    // These only queue an event, so any thread may call them.
    void write(const QString &text);
    void startIndexing(const QUuid &id);
    void stopIndexing(const ProgressNodeInfo &info);
    void finishIndexing(const ProgressNodeInfo &info);
    // Empties the file at once; queued events and buffered lines stay.
    void clear();

protected:
    void tryRun() override;
    void handle(LogJournalEvents *event) override;
    void threadStop(trdexcept::ThreadExcept *failed) override;

private:
    void beginBlock(const cmnt::IndexId &id, const QString &filter);
    void resultBlock(const ProgressNodeInfo &info);
    void finishBlock(const ProgressNodeInfo &info);
    void addLine(const QString &text);
    // Both with fileMutex_ held.
    void flushLocked();
    void appendLocked(const QStringList &lines);
    static QString filterText();

    const QString fileName_;
    // The buffer and the file are used by the journal's thread and, through flush(),
    // clear() and writeLine(), by any other thread.
    std::mutex fileMutex_;
    QStringList buffer_;

    // Used by the journal's thread only.
    QDateTime startTime_;
    QString indexName_;
    QString indexSettingsPath_;
    cmnt::IndexId indexId_;
    double indexSizeSum_ = 0;
    qint32 indexSkipped_ = 0;
    qint32 skippedSum_ = 0;
    bool finished_ = false;
};
