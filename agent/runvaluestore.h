#pragma once
// The agent's auto-start value. The command text the agent composes (its path in
// double quotes and its switches) is kept as the Exec line of an XDG autostart entry,
// "$XDG_CONFIG_HOME/autostart/trovarexagent.desktop". Writing an empty value keeps the
// file with "Hidden=true", so a disabled entry stays a disabled entry.

#include <QString>
#include <QStringList>

#include <memory>

class RunValueStore
{
public:
    virtual ~RunValueStore() = default;
    // The command text; empty when there is no entry or it is hidden.
    virtual QString read() const = 0;
    // False when the value could not be written.
    virtual bool write(const QString &value) = 0;
};

class DesktopRunValueStore : public RunValueStore
{
public:
    // Empty: the standard entry file.
    explicit DesktopRunValueStore(const QString &file = QString());
    static QString standardFile();

    QString read() const override;
    bool write(const QString &value) override;
    QString file() const { return m_file; }

private:
    QString m_file;
};

// The process-wide store; tests may replace it.
RunValueStore *runValueStore();
void setRunValueStore(std::unique_ptr<RunValueStore> store);

namespace desktopexec {
// The arguments of a command text in the agent's own form: double-quoted parts are one
// argument each (blanks kept), the rest is split at blanks.
QStringList splitCommandText(const QString &text);
// A command text from arguments: the first in double quotes, the others quoted only
// when they hold a blank.
QString joinCommandText(const QStringList &arguments);
// An Exec value under the desktop-entry rules: arguments with reserved characters in
// double quotes with '"', '`', '$' and '\' escaped, '%' doubled.
QString composeExec(const QStringList &arguments);
// The arguments of an Exec value; field codes such as "%u" are dropped.
QStringList splitExec(const QString &exec);
// The string-level escapes of desktop-entry values ("\\", "\n", "\t", "\r", "\s").
QString escapeValue(const QString &text);
QString unescapeValue(const QString &text);
} // namespace desktopexec
