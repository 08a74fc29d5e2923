#pragma once
// The error journal: texts appended, one per line, to "Agent errors.log" or
// "Zorvel errors.log" in the data folder. The file starts afresh each time a process
// creates its journal.

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTextStream>

class ErrorJournal : public QObject
{
    Q_OBJECT
public:
    // Deletes an existing file of that path; the file is opened only to write.
    explicit ErrorJournal(const QString &path);

    // The agent's journal and the search program's, created on first use.
    static ErrorJournal *agentInstance();
    static ErrorJournal *programInstance();

public slots:
    // Appends text and a line end; a file that cannot be opened loses the text.
    void write(const QString &text);
    QString fileName() const;
    // Writes go to path from now on; that file is neither deleted nor opened here.
    void setFileName(const QString &path);

private:
    QFile m_file;
    QTextStream m_stream;
    // Any thread may hold the process-wide journal; one write at a time.
    mutable QMutex m_mutex;
};
