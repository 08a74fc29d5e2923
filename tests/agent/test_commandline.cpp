// The agent's command line: switches parsed from argument lists and from the auto-start
// command text, composed back, and the delay of the first update.
#include "agent/agentcommandline.h"
#include "agent/agentmain.h"
#include "core/settingsfiles.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char *name;
    QStringList args;
    bool wait;
    quint32 minutes;
    bool prioritySet;
    int priority;
};

} // namespace

TEST(AgentCommandLine, SwitchValuesFollowTheLastOccurrenceAndAreChecked)
{
    const ParseCase cases[] = {
        {"wait", {"-wait", "10"}, true, 10, false, -1},
        {"wait zero", {"-wait", "0"}, false, 0, false, -1},
        {"wait word", {"-wait", "ten"}, false, 0, false, -1},
        {"wait signed", {"-wait", "+5"}, false, 0, false, -1},
        {"wait last", {"-autostart-mode", "-wait"}, false, 0, false, -1},
        {"wait last wins", {"-wait", "5", "-wait", "7"}, true, 7, false, -1},
        {"later bad wait wins", {"-wait", "5", "-wait", "x"}, false, 0, false, -1},
        {"wait largest", {"-wait", "4294967295"}, true, 4294967295u, false, -1},
        {"wait too large", {"-wait", "4294967296"}, false, 0, false, -1},
        {"priority idle", {"-priority", "64"}, false, 0, true, 64},
        {"priority all valid", {"-priority", "32768"}, false, 0, true, 32768},
        {"priority invalid", {"-priority", "100"}, false, 0, false, -1},
        {"priority last wins", {"-priority", "64", "-priority", "32"}, false, 0, true, 32},
        {"later invalid priority wins", {"-priority", "64", "-priority", "100"}, false, 0, false, -1},
        {"priority last arg", {"-priority"}, false, 0, false, -1},
        {"case matters", {"-WAIT", "5", "-Priority", "64"}, false, 0, false, -1},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const AgentCommandLine line(c.args);
        EXPECT_EQ(line.wait(), c.wait);
        EXPECT_EQ(line.minutes(), c.minutes);
        EXPECT_EQ(line.prioritySet(), c.prioritySet);
        EXPECT_EQ(line.priority(), c.priority);
    }
}

TEST(AgentCommandLine, FlagsCountAnywhereAndTheFirstArgumentMayBeTheAgent)
{
    const AgentCommandLine line(QStringList{agentExePath(), "x", "-crash-report", "-no-update-index",
                                            "-start-from-zorvel", "-autostart-mode"});
    EXPECT_TRUE(line.firstIsAgentPath());
    EXPECT_TRUE(line.crashReport());
    EXPECT_TRUE(line.noUpdateIndex());
    EXPECT_TRUE(line.startFromZorvel());
    EXPECT_TRUE(line.autostartMode());

    const AgentCommandLine other(QStringList{"/elsewhere/trovarexagent", "-wait", "3"});
    EXPECT_FALSE(other.firstIsAgentPath());
    EXPECT_FALSE(other.noUpdateIndex());
    EXPECT_TRUE(other.wait());
    // Linux file names are case-sensitive: another case is another program.
    EXPECT_FALSE(AgentCommandLine(QStringList{agentExePath().toUpper()}).firstIsAgentPath());
}

TEST(AgentCommandLine, ParseTextTakesTheQuotedPathAndKeepsQuotedBlanks)
{
    const QString path = agentExePath();
    {
        const AgentCommandLine line(QStringLiteral("  \"%1\" -autostart-mode -wait 10").arg(path));
        EXPECT_TRUE(line.firstIsAgentPath());
        EXPECT_TRUE(line.autostartMode());
        EXPECT_TRUE(line.wait());
        EXPECT_EQ(line.minutes(), 10u);
    }
    {
        // The plain form of the path counts too.
        const AgentCommandLine line(QStringLiteral("%1 -priority 64").arg(path));
        EXPECT_TRUE(line.firstIsAgentPath());
        EXPECT_EQ(line.priority(), 64);
    }
    {
        // Something else stands before the path: it is still seen, but the text before
        // it is read as arguments too.
        const AgentCommandLine line(QStringLiteral("env \"%1\" -no-update-index").arg(path));
        EXPECT_TRUE(line.firstIsAgentPath());
        EXPECT_TRUE(line.noUpdateIndex());
    }
    {
        // A quoted argument with blanks is one argument: "-wait 5" is no switch.
        const AgentCommandLine line(QStringLiteral("\"%1\" \"-wait 5\" -crash-report \"a b\"").arg(path));
        EXPECT_TRUE(line.firstIsAgentPath());
        EXPECT_FALSE(line.wait());
        EXPECT_TRUE(line.crashReport());
    }
    {
        const AgentCommandLine line(QStringLiteral("\"/other/trovarexagent\" -wait 5"));
        EXPECT_FALSE(line.firstIsAgentPath());
        EXPECT_TRUE(line.wait());
    }
    {
        // An unclosed quote leaves the rest as plain words; an empty text is no command.
        const AgentCommandLine open(QStringLiteral("\"%1 -wait 4").arg(path));
        EXPECT_TRUE(open.firstIsAgentPath());
        EXPECT_EQ(open.minutes(), 4u);
        EXPECT_FALSE(AgentCommandLine(QString()).firstIsAgentPath());
    }
}

TEST(AgentCommandLine, ComposedTextParsesBackToTheSameSwitches)
{
    AgentCommandLine line;
    line.setAutostartMode(true);
    line.setWait(true, 25);
    line.setStartFromZorvel(true);
    line.setNoUpdateIndex(true);
    line.setPriority(16384);
    line.setCrashReport(true);
    const QString text = line.toString(false);
    EXPECT_EQ(text, QStringLiteral("\"%1\" -autostart-mode -wait 25 -start-from-zorvel -no-update-index "
                                   "-priority 16384 -crash-report")
                        .arg(agentExePath()));
    const AgentCommandLine back(text);
    EXPECT_TRUE(back.firstIsAgentPath());
    EXPECT_EQ(back.toString(false), text);
    EXPECT_EQ(line.toString(true),
              QStringLiteral("-autostart-mode -wait 25 -start-from-zorvel -no-update-index "
                             "-priority 16384 -crash-report"));
    EXPECT_EQ(AgentCommandLine().toString(true), QString());
}

TEST(AgentCommandLine, RunDefaultsComeFromAndGoToTheUserSettings)
{
    SettingsPtr settings = userSettings();
    settings->remove(QStringLiteral("AGENT_DEF_PARAMS"));
    AgentCommandLine line;
    line.loadRunDefaults();
    EXPECT_EQ(line.toString(false), QStringLiteral("\"%1\" -autostart-mode -wait 10").arg(agentExePath()));

    settings->setValue(QStringLiteral("AGENT_DEF_PARAMS/is_wait_on_autostart"), false);
    line.loadRunDefaults();
    EXPECT_EQ(line.toString(false), QStringLiteral("\"%1\" -autostart-mode").arg(agentExePath()));

    // Only an auto-start command line writes its wait back.
    AgentCommandLine manual(QStringList{"-wait", "3"});
    manual.saveRunDefaults();
    EXPECT_FALSE(settings->value(QStringLiteral("AGENT_DEF_PARAMS/is_wait_on_autostart")).toBool());
    AgentCommandLine run(QStringLiteral("\"%1\" -autostart-mode -wait 3").arg(agentExePath()));
    run.saveRunDefaults();
    EXPECT_TRUE(settings->value(QStringLiteral("AGENT_DEF_PARAMS/is_wait_on_autostart")).toBool());
    EXPECT_EQ(settings->value(QStringLiteral("AGENT_DEF_PARAMS/minutes_wait_on_autostart")).toUInt(), 3u);
    settings->remove(QStringLiteral("AGENT_DEF_PARAMS"));
}

TEST(AgentStart, FirstUpdateWaitsUntilTheSystemHasRunTheGivenMinutes)
{
    const quint64 minute = 60000;
    const AgentCommandLine wait10(QStringList{"-wait", "10"});
    // Three minutes after the system started: about seven minutes later.
    EXPECT_EQ(firstUpdateDelayMs(wait10, 3 * minute), qint64(7 * minute));
    EXPECT_EQ(firstUpdateDelayMs(wait10, 15 * minute), 0);
    EXPECT_EQ(firstUpdateDelayMs(wait10, 10 * minute), 0);
    EXPECT_EQ(firstUpdateDelayMs(AgentCommandLine(QStringList{}), 3 * minute), 0);
    EXPECT_EQ(firstUpdateDelayMs(AgentCommandLine(QStringList{"-no-update-index", "-wait", "10"}), 0), -1);
    EXPECT_EQ(firstUpdateDelayMs(AgentCommandLine(QStringList{"-no-update-index"}), 0), -1);

    // Past 71,582 minutes 32-bit arithmetic would wrap; the delay is clamped instead.
    const AgentCommandLine huge(QStringList{"-wait", "4294967295"});
    EXPECT_EQ(firstUpdateDelayMs(huge, 0), qint64(INT_MAX));
    const AgentCommandLine big(QStringList{"-wait", "71583"});
    EXPECT_EQ(firstUpdateDelayMs(big, 71583 * minute - 5000), 5000);
    // An uptime past 49.7 days (a 32-bit tick would have wrapped) is simply later.
    EXPECT_EQ(firstUpdateDelayMs(wait10, (quint64(1) << 32) + 1), 0);
    EXPECT_GT(systemUptimeMs(), 0u);
}
