/*
 * Finds the display name of the desktop's default application for a MIME type and makes a menu
 * label from it. The label code maps a file name's suffix to a MIME type, then walks the
 * configuration and data folders in order of precedence. A lookup goes from list file to desktop
 * id to desktop entry to name, and an empty string at one stage passes through the next ones as
 * "not found". Nothing is cached, so each lookup reads the files again.
 */
#include "gui/results/defaultapp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

namespace trxgui {

namespace {

// Desktop files are small; a longer one is not read past this.
constexpr qint64 kMaxEntryBytes = 256 * 1024;

QStringList configDirs()
{
    QStringList out;
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    out << home;
    // The variable holds a colon-separated list, highest precedence first. Skipping empty parts
    // turns "/a::/b" into /a and /b, with no empty folder between them.
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    out << dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return out;
}

QStringList dataDirs()
{
    QStringList out;
    out << qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    out << dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return out;
}

// The lines of one group of an INI-like file; the value of key.
QString groupValue(const QString &path, const QString &group, const QString &key)
{
    QFile f(path);
    // A file above 262144 bytes is not opened at all; it gives the same null string as a missing
    // one.
    if (f.size() > kMaxEntryBytes || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    in.setCodec("UTF-8");
    bool inGroup = false;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each header switches the state, so a key of the same name in another group is not
            // taken.
            inGroup = line == header;
            continue;
        }
        if (!inGroup)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // The whole key must match: "Name[de]=..." is passed over when "Name" is asked for. The
        // split is at the first '=', so the value may contain more of them.
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

QString entryName(const QString &desktopId)
{
    // The id becomes part of a path, so ids with ".." or a leading slash are refused.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1String("..")) || desktopId.startsWith(QLatin1Char('/')))
        return QString();
    for (const QString &dir : dataDirs()) {
        const QString path = dir + QStringLiteral("/applications/") + desktopId;
        // The first folder that has the entry decides, even if its name turns out empty.
        if (QFileInfo(path).isFile())
            return groupValue(path, QStringLiteral("Desktop Entry"), QStringLiteral("Name"));
    }
    return QString();
}

// Gives the first id that is not blank: "a.desktop;b.desktop;" yields "a.desktop".
QString firstId(const QString &list)
{
    for (const QString &id : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            return id.trimmed();
    return QString();
}

} // namespace

QString defaultApplicationName(const QString &mimeType)
{
    if (mimeType.isEmpty())
        return QString();
    QStringList lists;
    for (const QString &dir : configDirs())
        lists << dir + QStringLiteral("/mimeapps.list");
    for (const QString &dir : dataDirs())
        lists << dir + QStringLiteral("/applications/mimeapps.list");
    for (const QString &list : lists) {
        const QString name = entryName(firstId(groupValue(list, QStringLiteral("Default Applications"), mimeType)));
        if (!name.isEmpty())
            return name;
    }
    // The caches are consulted after all the lists, so a default set in a list wins over them.
    for (const QString &dir : dataDirs()) {
        const QString cache = dir + QStringLiteral("/applications/mimeinfo.cache");
        const QString name = entryName(firstId(groupValue(cache, QStringLiteral("MIME Cache"), mimeType)));
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

QString openWithLabel(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty())
        return QString();
    static QMimeDatabase db;
    // Matching a made-up name by extension leaves the real file untouched, so it need not exist.
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QString();
    const QString name = defaultApplicationName(type.name());
    if (name.isEmpty())
        return QString();
    return QCoreApplication::translate("QKXContentPageSearchEngineTableResult", "Open with %1").arg(name);
}

} // namespace trxgui
