#pragma once
// The agent's command-line switches. One process-wide instance is parsed from the
// program's arguments; further instances are parsed from the auto-start entry's command
// text and composed back into it.

#include <QString>
#include <QStringList>

// The agent's own program file: the installation folder followed by "trovarexagent".
// Computed once per process.
QString agentExePath();

// argc C strings of argv as 8-bit text; QCoreApplication::arguments() when argc is 0 or
// argv is null.
QStringList programArguments(int argc, char **argv);

class AgentCommandLine
{
public:
    AgentCommandLine() = default;
    explicit AgentCommandLine(const QStringList &arguments);
    explicit AgentCommandLine(const QString &text);

    // The process-wide instance: parsed from the first call's arguments; later calls
    // ignore theirs.
    static const AgentCommandLine &instance(int argc = 0, char **argv = nullptr);

    // The last "-wait" and "-priority" win; other switches count anywhere.
    void parse(const QStringList &arguments);
    // A whole command text: the agent's path (quoted or plain), double-quoted arguments
    // with blanks kept, the rest split at blanks.
    void parseText(const QString &text);

    // wait, minutes and autostartMode from the user's auto-start defaults.
    void loadRunDefaults();
    // The wait settings back into the defaults, only for an auto-start command line.
    void saveRunDefaults() const;

    QStringList toList(bool skipPath) const;
    // The list joined by blanks, the path in double quotes unless skipPath.
    QString toString(bool skipPath) const;

    static bool agentExeExists();
    static bool isValidPriority(quint32 value);

    bool wait() const { return m_wait; }
    quint32 minutes() const { return m_minutes; }
    bool startFromZorvel() const { return m_startFromZorvel; }
    bool autostartMode() const { return m_autostartMode; }
    bool noUpdateIndex() const { return m_noUpdateIndex; }
    bool prioritySet() const { return m_prioritySet; }
    int priority() const { return m_priority; }
    bool crashReport() const { return m_crashReport; }
    bool firstIsAgentPath() const { return m_firstIsAgentPath; }

    void setWait(bool wait, quint32 minutes)
    {
        m_wait = wait;
        m_minutes = minutes;
    }
    void setAutostartMode(bool on) { m_autostartMode = on; }
    void setNoUpdateIndex(bool on) { m_noUpdateIndex = on; }
    void setStartFromZorvel(bool on) { m_startFromZorvel = on; }
    void setCrashReport(bool on) { m_crashReport = on; }
    void setPriority(int priority)
    {
        m_prioritySet = priority >= 0 && isValidPriority(quint32(priority));
        m_priority = m_prioritySet ? priority : -1;
    }

private:
    bool m_wait = false;
    quint32 m_minutes = 0;
    bool m_startFromZorvel = false;
    bool m_autostartMode = false;
    bool m_noUpdateIndex = false;
    bool m_prioritySet = false;
    int m_priority = -1;
    bool m_crashReport = false;
    bool m_firstIsAgentPath = false;
};
