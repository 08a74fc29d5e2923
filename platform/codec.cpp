/*
 * Converts between Unicode and 8-bit legacy text through one process-wide codec name, guarded by a
 * mutex; each conversion looks the codec up afresh, so a changed name counts from the next call.
 */
#include "platform/codec.h"

#include <QMutex>
#include <QTextCodec>

namespace plat {

namespace {

QMutex g_mutex;
QString g_name = QStringLiteral("Windows-1251");

QTextCodec *currentCodec()
{
    QString name;
    {
        // The lock covers just the copy of the name; the codec lookup runs after it is released.
        QMutexLocker lock(&g_mutex);
        name = g_name;
    }
    if (QTextCodec *codec = QTextCodec::codecForName(name.toLatin1()))
        return codec;
    return QTextCodec::codecForLocale();
}

} // namespace

QString cStringCodecName()
{
    QMutexLocker lock(&g_mutex);
    return g_name;
}

void setCStringCodecName(const QString &name)
{
    QMutexLocker lock(&g_mutex);
    g_name = name;
}

bool hasCodec(const QString &name)
{
    return QTextCodec::codecForName(name.toLatin1()) != nullptr;
}

QString fromCString(const QByteArray &bytes)
{
    return currentCodec()->toUnicode(bytes);
}

QString fromCString(const char *text)
{
    return text ? fromCString(QByteArray(text)) : QString();
}

QByteArray toCString(const QString &text)
{
    return currentCodec()->fromUnicode(text);
}

} // namespace plat
