// The auto-start entry: the command text as an XDG autostart entry's Exec line, hidden
// when switched off, and the Exec quoting rules.
#include "agent/agentcommandline.h"
#include "agent/runvaluestore.h"
#include "tests/common/testutil.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace desktopexec;

TEST(RunValueStore, WritesTheCommandAsExecAndHidesTheEntryWhenEmptied)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/autostart/trovarexagent.desktop";
    DesktopRunValueStore store(file);
    EXPECT_EQ(store.read(), QString());

    const QString value = QStringLiteral("\"/opt/trovarex/trovarexagent\" -autostart-mode -wait 10");
    ASSERT_TRUE(store.write(value));
    const QByteArray text = testutil::readFile(file);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/trovarex/trovarexagent\" -autostart-mode -wait 10\n"));
    EXPECT_TRUE(text.contains("\nHidden=false\n"));
    EXPECT_EQ(store.read(), value);

    // Off: the file stays, hidden, and reads as an empty value.
    ASSERT_TRUE(store.write(QString()));
    const QByteArray hidden = testutil::readFile(file);
    EXPECT_TRUE(hidden.contains("\nHidden=true\n"));
    EXPECT_TRUE(hidden.contains("\nExec=\"/opt/trovarex/trovarexagent\""));
    EXPECT_EQ(store.read(), QString());
}

TEST(RunValueStore, AnUnwritableFolderReportsFailure)
{
    QTemporaryDir dir;
    // A file where the folder should be: no permission bits needed (tests may run as root).
    ASSERT_TRUE(testutil::writeFile(dir.path() + "/autostart", "x"));
    DesktopRunValueStore store(dir.path() + "/autostart/trovarexagent.desktop");
    EXPECT_FALSE(store.write(QStringLiteral("\"/a/trovarexagent\" -autostart-mode")));
    EXPECT_FALSE(store.write(QString()));
}

TEST(RunValueStore, ExecQuotingRoundTrips)
{
    const QStringList cases[] = {
        {"/opt/t/trovarexagent", "-autostart-mode", "-wait", "10"},
        {"/home/u/My Programs/trovarexagent", "-wait", "5"},
        {"/home/u/a\"b$c`d\\e/trovarexagent", "x y"},
        {"/opt/100%/trovarexagent"},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join('|').toStdString());
        const QString exec = composeExec(args);
        EXPECT_TRUE(exec.startsWith('"'));
        EXPECT_EQ(splitExec(unescapeValue(escapeValue(exec))), args);
    }
    EXPECT_EQ(composeExec({"/a/b", "-wait", "10"}), QStringLiteral("\"/a/b\" -wait 10"));
    EXPECT_EQ(composeExec({"/a/100%"}), QStringLiteral("\"/a/100%%\""));
    // Field codes a launcher fills in are dropped; "%%" is a percent sign.
    EXPECT_EQ(splitExec(QStringLiteral("/a/b %U -x 5%%")), (QStringList{"/a/b", "-x", "5%"}));
    EXPECT_EQ(unescapeValue(QStringLiteral("a\\sb\\\\c")), QStringLiteral("a b\\c"));

    // The agent's own text form.
    EXPECT_EQ(splitCommandText(QStringLiteral("  \"/a b/c\" -wait 10 \"x y\"")),
              (QStringList{"/a b/c", "-wait", "10", "x y"}));
    EXPECT_EQ(joinCommandText({"/a b/c", "-wait", "10", "x y"}),
              QStringLiteral("\"/a b/c\" -wait 10 \"x y\""));
}

TEST(RunValueStore, AnEntryWithBlanksInThePathReadsBackAsTheAgentsCommand)
{
    QTemporaryDir dir;
    DesktopRunValueStore store(dir.path() + "/trovarexagent.desktop");
    const QString value = QStringLiteral("\"/home/u/My Programs/trovarexagent\" -autostart-mode -wait 7");
    ASSERT_TRUE(store.write(value));
    EXPECT_EQ(store.read(), value);
}
