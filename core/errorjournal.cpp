/*
 * Binds one text stream to one file object and opens the file just for the length of each write,
 * with a mutex keeping writes and name changes apart.
 */
#include "core/errorjournal.h"

#include "core/settingsfiles.h"

#include <QMutexLocker>

ErrorJournal::ErrorJournal(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path);
    m_file.setFileName(path);
    m_stream.setDevice(&m_file);
    m_stream.setCodec("UTF-8"); // whatever the locale says
}

ErrorJournal *ErrorJournal::agentInstance()
{
    // The path is worked out once, on the first call; C++ lets a single thread run this
    // initialisation.
    static ErrorJournal journal(pathAppendSeparator(dataDirPath()) + QStringLiteral("Agent errors.log"));
    return &journal;
}

ErrorJournal *ErrorJournal::programInstance()
{
    static ErrorJournal journal(pathAppendSeparator(dataDirPath()) + QStringLiteral("Zorvel errors.log"));
    return &journal;
}

void ErrorJournal::write(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    // Append keeps the earlier lines, and a missing file is created again.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    m_stream << text << '\n';
    m_stream.flush();
    m_file.close();
}

QString ErrorJournal::fileName() const
{
    // setFileName may be replacing the name on another thread.
    QMutexLocker lock(&m_mutex);
    return m_file.fileName();
}

void ErrorJournal::setFileName(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_file.setFileName(path);
    m_stream.setDevice(&m_file);
}
