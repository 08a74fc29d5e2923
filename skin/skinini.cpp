/*
 * Parses INI text into sections that remember the order in which their keys first appeared. load()
 * passes a file's content, up to a size limit, to parse(), which starts afresh and silently skips
 * lines it can't use. Lookups give empty results for unknown names, so contains() is needed to
 * tell an empty value from a missing one.
 */
#include "skin/skinini.h"

#include <QFile>

bool SkinIniFile::load(const QString &path)
{
    // Cleared before opening, so a failed load leaves no old values behind.
    m_sections.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    parse(f.read(kMaxBytes));
    return true;
}

static QString trimBlanks(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    // The carriage return is trimmed at the end only, where files with Windows line ends leave it.
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.mid(b, e - b);
}

void SkinIniFile::parse(const QByteArray &text)
{
    m_sections.clear();
    QString section;
    QString all = QString::fromUtf8(text);
    if (all.startsWith(QChar(0xfeff)))
        all.remove(0, 1); // a byte-order mark written by Windows editors
    const auto lines = all.splitRef('\n');
    for (const QStringRef &raw : lines) {
        const QString line = trimBlanks(raw.toString());
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Text after the bracket is ignored; without a closing bracket the previous section
            // stays in force.
            const int close = line.indexOf(']');
            if (close > 0)
                section = line.mid(1, close - 1);
            continue;
        }
        // The first equals sign splits the line: "a=b=c" gives key "a" and value "b=c".
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QString key = trimBlanks(line.left(eq));
        if (key.isEmpty())
            continue;
        QString value = trimBlanks(line.mid(eq + 1));
        // Quotes are removed after trimming, so they protect blanks at a value's ends.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        Section &s = m_sections[section];
        // A repeated key keeps its first place but takes the last value.
        if (!s.values.contains(key))
            s.order.append(key);
        s.values.insert(key, value);
    }
}

QStringList SkinIniFile::keys(const QString &section) const
{
    const auto it = m_sections.constFind(section);
    return it == m_sections.constEnd() ? QStringList() : it->order;
}

bool SkinIniFile::contains(const QString &section, const QString &key) const
{
    const auto it = m_sections.constFind(section);
    return it != m_sections.constEnd() && it->values.contains(key);
}

QString SkinIniFile::value(const QString &section, const QString &key) const
{
    const auto it = m_sections.constFind(section);
    return it == m_sections.constEnd() ? QString() : it->values.value(key);
}

QStringList splitSkinFields(const QString &value)
{
    // Empty fields keep their position: "a,,b" gives three fields.
    return value.split(',', Qt::KeepEmptyParts);
}
