/*
 * Keeps the agent's auto-start command in a desktop entry file and converts between the command
 * text callers use and the two layers of escaping the file needs. A write splits the text into
 * arguments, composes them into an Exec value and then escapes that as a string value; a read
 * undoes the steps in the opposite order and joins the arguments again. The same parser serves the
 * read and the switching off of an entry, which has to carry the old command over. The process
 * shares one store, made on first use under a mutex.
 */
#include "agent/runvaluestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <mutex>

namespace desktopexec {

namespace {
// One such character in an argument makes composeExec quote it. '%' is not in the set because it
// is doubled with or without quotes.
bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}
} // namespace

// Works through rest from quote to quote: "/a b/x" -q gives /a b/x from the quoted part, then -q
// from the tail.
QStringList splitCommandText(const QString &text)
{
    QStringList out;
    QString rest = text;
    for (;;) {
        const int open = rest.indexOf(QLatin1Char('"'));
        if (open < 0)
            break;
        out += rest.left(open).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        rest.remove(0, open + 1);
        const int close = rest.indexOf(QLatin1Char('"'));
        // With no closing quote, the text after the opening one is split at blanks like the tail.
        if (close < 0)
            break;
        // Appended even when empty, so "" counts as an argument, while runs of blanks outside
        // quotes add none.
        out.append(rest.left(close));
        rest.remove(0, close + 1);
    }
    out += rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return out;
}

QString joinCommandText(const QStringList &arguments)
{
    QStringList parts;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // An empty argument needs the quotes too, or splitCommandText would lose it among the
        // blanks.
        const bool quote = i == 0 || a.contains(QLatin1Char(' ')) || a.isEmpty();
        parts.append(quote ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    }
    return parts.join(QLatin1Char(' '));
}

QString composeExec(const QStringList &arguments)
{
    QStringList parts;
    for (int i = 0; i < arguments.size(); ++i) {
        QString a = arguments.at(i);
        // splitExec folds "%%" back both inside and outside quotes, so the doubling does not
        // depend on the quoting below.
        a.replace(QLatin1Char('%'), QStringLiteral("%%"));
        bool quote = i == 0 || a.isEmpty();
        for (const QChar c : a)
            quote = quote || isReserved(c);
        if (quote) {
            // An argument a$b ends as "a\$b"; escapeValue later doubles that backslash, so the
            // file holds "a\\$b".
            QString q;
            for (const QChar c : a) {
                if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                    c == QLatin1Char('\\'))
                    q += QLatin1Char('\\');
                q += c;
            }
            a = QLatin1Char('"') + q + QLatin1Char('"');
        }
        parts.append(a);
    }
    return parts.join(QLatin1Char(' '));
}

// Scans once with two flags. inArg says that an argument has begun even if current is still empty,
// which is how "" yields an empty argument while a lone %u yields none. A quoted part and the
// plain characters touching it form one argument.
QStringList splitExec(const QString &exec)
{
    QStringList out;
    QString current;
    bool inArg = false;
    bool quoted = false;
    const int n = exec.size();
    auto finish = [&] {
        if (inArg)
            out.append(current);
        current.clear();
        inArg = false;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            // The next character is taken literally, so an escaped quote does not end the quoted
            // part.
            if (c == QLatin1Char('\\') && i + 1 < n) {
                current += exec.at(++i);
            } else if (c == QLatin1Char('%') && i + 1 < n && exec.at(i + 1) == QLatin1Char('%')) {
                current += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            finish();
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inArg = true;
        } else if (c == QLatin1Char('%') && i + 1 < n) {
            const QChar code = exec.at(++i);
            if (code == QLatin1Char('%')) {
                current += code;
                inArg = true;
            }
            // Field codes stand for what a launcher passes; the agent takes none.
        } else {
            current += c;
            inArg = true;
        }
    }
    // No blank follows the last argument, so it is closed here, as is one whose quote never ended.
    finish();
    return out;
}

// The backslash is doubled so that a backslash followed by the letter n comes back as those two
// characters and not as a line break.
QString escapeValue(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeValue(const QString &text)
{
    QString out;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has nothing to pair with and is kept.
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            out += c;
            continue;
        }
        const QChar e = text.at(++i);
        if (e == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (e == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (e == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (e == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += e;
    }
    return out;
}

} // namespace desktopexec

namespace {

// hasExec tells an Exec line with an empty value from a missing one.
struct Entry
{
    QString exec; // unescaped
    bool hasExec = false;
    bool hidden = false;
};

// An entry file is small; anything larger is not ours to read.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

Entry readEntry(const QString &file)
{
    Entry entry;
    QFile f(file);
    // A file that is too large or cannot be opened gives the default entry, which read() reports
    // as an empty value.
    if (f.size() > kMaxEntryBytes || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    QTextStream in(&f);
    // Set before the first read, because Qt 5 would otherwise decode with the locale's codec.
    in.setCodec("UTF-8");
    bool inMain = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            // Keys count only inside this group; another group may have an Exec of its own that
            // must not replace this one.
            inMain = t == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain || t.startsWith(QLatin1Char('#')))
            continue;
        const int eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = t.left(eq).trimmed();
        const QString value = t.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec")) {
            // When a key is repeated, the last line wins.
            entry.exec = desktopexec::unescapeValue(value);
            entry.hasExec = true;
        } else if (key == QLatin1String("Hidden")) {
            entry.hidden = value == QLatin1String("true");
        }
    }
    return entry;
}

// Guards the g_store pointer, not the calls made on the store.
std::mutex g_storeMutex;
std::unique_ptr<RunValueStore> g_store;

} // namespace

DesktopRunValueStore::DesktopRunValueStore(const QString &file)
    : m_file(file.isEmpty() ? standardFile() : file)
{
}

QString DesktopRunValueStore::standardFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/trovarexagent.desktop");
}

QString DesktopRunValueStore::read() const
{
    const Entry entry = readEntry(m_file);
    if (entry.hidden || !entry.hasExec)
        return QString();
    // Rebuilt from the arguments, so callers get the command-text form whatever quoting the file
    // used.
    return desktopexec::joinCommandText(desktopexec::splitExec(entry.exec));
}

bool DesktopRunValueStore::write(const QString &value)
{
    const QStringList arguments = desktopexec::splitCommandText(value);
    const bool hidden = arguments.isEmpty();
    QString exec;
    if (hidden) {
        // The entry stays, switched off, with whatever command it had.
        const Entry old = readEntry(m_file);
        // Unescaped but not split, so field codes and quoting in the old command survive the
        // rewrite.
        if (old.hasExec)
            exec = old.exec;
    } else {
        exec = desktopexec::composeExec(arguments);
    }

    if (!QDir().mkpath(QFileInfo(m_file).absolutePath()))
        return false;
    // The data goes to a temporary file that replaces the entry only in commit(), so an early
    // return leaves the old entry as it was.
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray text = "[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=Trovarex Agent\n"
                      "Comment=Keeps the Trovarex indexes up to date\n";
    if (!exec.isEmpty())
        text += "Exec=" + desktopexec::escapeValue(exec).toUtf8() + '\n';
    text += hidden ? "Hidden=true\n" : "Hidden=false\n";
    text += "Terminal=false\n";
    if (f.write(text) != text.size())
        return false;
    return f.commit();
}

// Ownership stays here; the pointer holds until setRunValueStore replaces the store.
RunValueStore *runValueStore()
{
    std::lock_guard<std::mutex> lock(g_storeMutex);
    if (!g_store)
        g_store.reset(new DesktopRunValueStore);
    return g_store.get();
}

// Destroys the previous store. After a null store, the next runValueStore() call creates the
// default one again.
void setRunValueStore(std::unique_ptr<RunValueStore> store)
{
    std::lock_guard<std::mutex> lock(g_storeMutex);
    g_store = std::move(store);
}
