#include "tests/common/testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testutil {

QString fixturesDir()
{
    const QByteArray env = qgetenv("TRX_FIXTURES");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(TRX_SOURCE_DIR "/tests/fixtures");
}

QString fixture(const QString &relative)
{
    return fixturesDir() + QLatin1Char('/') + relative;
}

QString binDir()
{
    const QByteArray env = qgetenv("TRX_BIN");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(TRX_BINARY_DIR "/bin");
}

QByteArray fromHex(const char *hex)
{
    QByteArray clean;
    for (const char *p = hex; *p; ++p)
        if (!QChar::isSpace(static_cast<uchar>(*p)))
            clean.append(*p);
    return QByteArray::fromHex(clean);
}

QString toHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

} // namespace testutil
