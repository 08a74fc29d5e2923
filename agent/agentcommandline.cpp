/*
 * Turns the agent's switches into flags and writes them out again as a list or a command text. A
 * command text is cut into arguments by parseText, then both input forms end in parse, which sets
 * every field anew. The auto-start defaults in the user settings are a second source that replaces
 * just the wait fields and the auto-start flag.
 */
#include "agent/agentcommandline.h"

#include "core/constants.h"
#include "core/settingsfiles.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Loading and saving share these keys; if one is changed, values stored under the old key are no
// longer found and the fallbacks true and 10 apply.
const char kWaitOnAutostart[] = "AGENT_DEF_PARAMS/is_wait_on_autostart";
const char kMinutesOnAutostart[] = "AGENT_DEF_PARAMS/minutes_wait_on_autostart";

// The number after the last occurrence of a switch; false when the switch is missing,
// last, or followed by something that is not an unsigned decimal number.
bool numberAfterLast(const QStringList &arguments, const QString &option, quint32 &value)
{
    // Only the last occurrence is examined: "-wait 5 -wait" gives false, and the 5 is not used.
    const int at = arguments.lastIndexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return false;
    bool ok = false;
    const QString &text = arguments.at(at + 1);
    // toUInt accepts a sign and blanks; a switch value is digits only.
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    // An empty value passes the digit loop but fails here, as does a number above 4294967295.
    value = text.toUInt(&ok, 10);
    return ok;
}

void addSplit(QStringList &out, const QString &text)
{
    out += text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool onlyBlanks(const QString &text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

QString agentExePath()
{
    // Linux paths keep "/" and have no ".exe".
    static const QString path = installDirPath() + QStringLiteral("trovarexagent");
    return path;
}

QStringList programArguments(int argc, char **argv)
{
    // QCoreApplication::arguments() is empty until an application object exists, so earlier
    // callers have to pass argc and argv.
    if (argc == 0 || !argv)
        return QCoreApplication::arguments();
    QStringList out;
    for (int i = 0; i < argc; ++i)
        out.append(QString::fromLocal8Bit(argv[i] ? argv[i] : ""));
    return out;
}

AgentCommandLine::AgentCommandLine(const QStringList &arguments)
{
    parse(arguments);
}

AgentCommandLine::AgentCommandLine(const QString &text)
{
    parseText(text);
}

const AgentCommandLine &AgentCommandLine::instance(int argc, char **argv)
{
    // The initialiser runs once, so the first call has to be the one with the program's real
    // arguments, as in runAgent.
    static const AgentCommandLine line(programArguments(argc, argv));
    return line;
}

// parse and setPriority both check against this list, so m_priority holds one of these values or
// -1, and the casts between int and quint32 lose nothing.
bool AgentCommandLine::isValidPriority(quint32 value)
{
    switch (value) {
    case 32:
    case 64:
    case 128:
    case 256:
    case 16384:
    case 32768:
        return true;
    default:
        return false;
    }
}

void AgentCommandLine::parse(const QStringList &arguments)
{
    // File names are case-sensitive here, so the path compares exactly.
    m_firstIsAgentPath = !arguments.isEmpty() && arguments.first() == agentExePath();

    quint32 number = 0;
    // Zero minutes count as no wait, so "-wait 0" parses like a missing switch.
    if (numberAfterLast(arguments, agentopt::wait, number) && number != 0) {
        m_wait = true;
        m_minutes = number;
    } else {
        m_wait = false;
        m_minutes = 0;
    }

    number = 0;
    if (numberAfterLast(arguments, agentopt::priority, number) && isValidPriority(number)) {
        m_prioritySet = true;
        m_priority = int(number);
    } else {
        m_prioritySet = false;
        m_priority = -1;
    }

    m_startFromZorvel = arguments.contains(agentopt::startFromZorvel);
    m_autostartMode = arguments.contains(agentopt::autostartMode);
    m_noUpdateIndex = arguments.contains(agentopt::noUpdateIndex);
    m_crashReport = arguments.contains(agentopt::crashReport);
}

void AgentCommandLine::parseText(const QString &text)
{
    const QString path = agentExePath();
    const QString quoted = QLatin1Char('"') + path + QStringLiteral("\" ");
    const QString plain = path + QLatin1Char(' ');
    QStringList arguments;
    QString rest = text;

    bool pathTaken = false;
    int at = rest.indexOf(quoted);
    if (at >= 0) {
        arguments.append(path);
        // The removal below drops everything up to the end of the path, so it runs only when
        // blanks alone precede it; otherwise earlier arguments would be lost.
        if (onlyBlanks(rest.left(at))) {
            rest.remove(0, at + quoted.size());
            pathTaken = true;
        }
    }
    if (!pathTaken) {
        at = rest.indexOf(plain);
        if (at >= 0) {
            arguments.append(path);
            if (onlyBlanks(rest.left(at)))
                rest.remove(0, at + plain.size());
        }
    }

    // Each pass removes at least one quote, so the loop ends. For -a "b c" d the arguments are -a,
    // b c and d; an unclosed quote is dropped and the text after it is split at blanks.
    for (;;) {
        const int open = rest.indexOf(QLatin1Char('"'));
        if (open < 0)
            break;
        addSplit(arguments, rest.left(open));
        rest.remove(0, open + 1);
        const int close = rest.indexOf(QLatin1Char('"'));
        if (close >= 0) {
            arguments.append(rest.left(close));
            rest.remove(0, close + 1);
        }
    }
    addSplit(arguments, rest);
    parse(arguments);
}

void AgentCommandLine::loadRunDefaults()
{
    SettingsPtr settings = userSettings();
    m_wait = settings->value(QLatin1String(kWaitOnAutostart), true).toBool();
    // Read as signed 64-bit so that out-of-range values can be clamped: -5 becomes 0 and
    // 5000000000 becomes 4294967295.
    const qlonglong minutes = settings->value(QLatin1String(kMinutesOnAutostart), 10).toLongLong();
    m_minutes = minutes < 0 ? 0 : minutes > 0xFFFFFFFFLL ? 0xFFFFFFFFu : quint32(minutes);
    m_autostartMode = true;
}

void AgentCommandLine::saveRunDefaults() const
{
    // Without this check, the wait of an ordinary start would overwrite the auto-start defaults.
    if (!m_autostartMode)
        return;
    SettingsPtr settings = userSettings();
    settings->setValue(QLatin1String(kWaitOnAutostart), m_wait);
    settings->setValue(QLatin1String(kMinutesOnAutostart), m_minutes);
}

QStringList AgentCommandLine::toList(bool skipPath) const
{
    QStringList out;
    if (!skipPath)
        out.append(agentExePath());
    if (m_autostartMode)
        out.append(agentopt::autostartMode);
    // The number must directly follow its switch, because numberAfterLast reads the next argument.
    if (m_wait)
        out << agentopt::wait << QString::number(m_minutes);
    if (m_startFromZorvel)
        out.append(agentopt::startFromZorvel);
    if (m_noUpdateIndex)
        out.append(agentopt::noUpdateIndex);
    if (m_prioritySet)
        out << agentopt::priority << QString::number(m_priority);
    if (m_crashReport)
        out.append(agentopt::crashReport);
    return out;
}

QString AgentCommandLine::toString(bool skipPath) const
{
    const QStringList list = toList(skipPath);
    // Happens with skipPath and no flag set; first() below needs at least one element.
    if (list.isEmpty())
        return QString();
    // The quotes keep a path with blanks in one piece when parseText reads the text back.
    QString out = skipPath ? list.first() : QLatin1Char('"') + list.first() + QLatin1Char('"');
    for (int i = 1; i < list.size(); ++i)
        out += QLatin1Char(' ') + list.at(i);
    return out;
}

bool AgentCommandLine::agentExeExists()
{
    return QFileInfo(agentExePath()).isFile();
}
