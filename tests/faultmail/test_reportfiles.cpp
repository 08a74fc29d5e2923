/*
 * Checks where crash report files are looked for and which ones are accepted: the expansion of
 * percent references in the folder setting, the choice of a default folder, the filter on file
 * names, the lookup of a file and the path of the settings file. Tests that change environment
 * variables first create an EnvGuard for each, so that later tests in the same process find the
 * environment as it was. The folder tests use real directories, modes, links and a FIFO under
 * temporary folders, because the answers depend on what the file system reports.
 */
#include "faultmail/reportfiles.h"
#include "tests/common/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Restores one environment variable when it goes out of scope. wasSet is kept apart from the value
// because qgetenv gives an empty array both for an unset variable and for one set to nothing;
// without it an unset variable would come back as an empty one.
struct EnvGuard
{
    QByteArray name;
    QByteArray old;
    bool wasSet;
    explicit EnvGuard(const char *n) : name(n), old(qgetenv(n)), wasSet(qEnvironmentVariableIsSet(n)) {}
    ~EnvGuard()
    {
        if (wasSet)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};

const QString kGuid = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");

} // namespace

TEST(ReportFiles, ExpandsPercentReferencesLikeWindows)
{
    // The guards have to exist before the first qputenv, or they would save the test's values as
    // the old ones.
    EnvGuard a("FM_TEST_A"), empty("FM_TEST_EMPTY"), unset("FM_TEST_UNSET");
    qputenv("FM_TEST_A", "alpha");
    qputenv("FM_TEST_EMPTY", "");
    qunsetenv("FM_TEST_UNSET");
    // In the second case the four percent signs pair up as two references, giving x, alpha, alpha,
    // y. A single percent sign or a pair with no name between stays literal, and a variable that
    // is set but empty expands to nothing, unlike an unset one.
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"%FM_TEST_A%/crash", "alpha/crash"},
        {"x%FM_TEST_A%%FM_TEST_A%y", "xalphaalphay"},
        {"%FM_TEST_UNSET%/x", "%FM_TEST_UNSET%/x"}, // unset names stay as written
        {"%FM_TEST_EMPTY%x", "x"},
        {"100%", "100%"},
        {"a%%b", "a%%b"},
        {"/plain/folder", "/plain/folder"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        // The stale text shows that the output is overwritten, even when the input is empty.
        QString out = "stale";
        EXPECT_TRUE(fm::expandEnvironment(QString::fromUtf8(c.in), &out));
        EXPECT_EQ(out, QString::fromUtf8(c.out));
    }
}

TEST(ReportFiles, ExpansionFailsAtTheBufferSize)
{
    EnvGuard a("FM_TEST_LONG");
    QString out;
    // 32,766 characters and the terminating zero fill the 32,767-character buffer: still too long.
    qputenv("FM_TEST_LONG", QByteArray(32765, 'x'));
    // 32,765 characters and the terminating zero make 32,766, one below the buffer size, so this
    // is the longest result that passes.
    EXPECT_TRUE(fm::expandEnvironment("%FM_TEST_LONG%", &out));
    EXPECT_EQ(out.size(), 32765);
    qputenv("FM_TEST_LONG", QByteArray(32766, 'x'));
    EXPECT_FALSE(fm::expandEnvironment("%FM_TEST_LONG%", &out));
    // The output still held the 32,765 characters of the first call; a failure has to clear it.
    EXPECT_TRUE(out.isEmpty());
    // A failed expansion leaves the private default, as an empty setting does.
    EXPECT_EQ(fm::crashDir("%FM_TEST_LONG%"), fm::defaultCrashDir());
    EXPECT_EQ(fm::crashDir(""), fm::defaultCrashDir());
    EXPECT_EQ(fm::crashDir("%TMPDIR%/crash"), QDir::tempPath() + "/crash");
}

TEST(ReportFiles, DefaultCrashDirIsThePrivateRuntimeFolder)
{
    EnvGuard guard("XDG_RUNTIME_DIR");
    QTemporaryDir tmp;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp.path()));
    const QString fallback = QDir::tempPath() + QStringLiteral("/trovarex-%1/crash").arg(::getuid());

    // Not there yet, then private, then readable by others.
    EXPECT_EQ(fm::defaultCrashDir(), fallback);
    const QByteArray r = QFile::encodeName(tmp.path() + "/trovarex");
    ASSERT_EQ(::mkdir(r.constData(), 0700), 0);
    // Only the parent folder exists, so the returned path may name a crash folder that has yet to
    // be created.
    EXPECT_EQ(fm::defaultCrashDir(), tmp.path() + "/trovarex/crash");
    // chmod sets exactly these bits, whereas the mode given to mkdir is first reduced by the
    // umask.
    ASSERT_EQ(::chmod(r.constData(), 0755), 0);
    EXPECT_EQ(fm::defaultCrashDir(), fallback);

    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(fm::defaultCrashDir(), fallback);
}

// Another user made /tmp/trovarex-<uid> first: the crash files are in the folder the
// programs noted in the user's cache folder, never in the other user's.
TEST(ReportFiles, FolderOfAnotherUserIsNeverTheCrashFolder)
{
    EnvGuard xdg("XDG_RUNTIME_DIR"), tmpdir("TMPDIR"), cache("XDG_CACHE_HOME");
    QTemporaryDir tmp, home;
    qunsetenv("XDG_RUNTIME_DIR");
    // Both temporary folders were created before this change and so lie in the usual place. From
    // here on QDir::tempPath() gives tmp, which puts the planted folder exactly where the fallback
    // is looked for.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    const QString planted = tmp.path() + QStringLiteral("/trovarex-%1").arg(::getuid());
    ASSERT_EQ(::mkdir(QFile::encodeName(planted).constData(), 0777), 0);
    // The folder belongs to the user running the test, so its open mode is what rules it out. The
    // umask may have cut the mode of the mkdir, for example from 0777 to 0755, and chmod puts the
    // bits back.
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0777), 0);
    EXPECT_TRUE(fm::defaultCrashDir().isEmpty());

    const QString made = tmp.path() + QStringLiteral("/trovarex-%1-Ab12Cd").arg(::getuid());
    ASSERT_EQ(::mkdir(QFile::encodeName(made).constData(), 0700), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(home.path() + "/trovarex").constData(), 0700), 0);
    ASSERT_TRUE(testutil::writeFile(home.path() + "/trovarex/runtime-folder", QFile::encodeName(made)));
    EXPECT_EQ(fm::defaultCrashDir(), made + "/crash");
    // A note that names a folder not ours is not followed.
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0755), 0);
    // The note still names the same folder and only the mode has changed since the last call, so
    // the folder is checked at each lookup and not just when it is noted.
    EXPECT_TRUE(fm::defaultCrashDir().isEmpty());
}

TEST(ReportFiles, AcceptsOnlyBareCrashFileNames)
{
    // Braces are optional but must come as a pair, and hex digits may have either case while the
    // extension must be lower case. The name ending in a newline matters because a dollar sign in
    // a regular expression also matches just before a final newline.
    const struct
    {
        QString name;
        bool ok;
    } cases[] = {
        {kGuid + ".dmp", true},
        {kGuid + ".err", true},
        {"{0a1b2c3d-0000-4000-8000-00000000abcd}.err", true},
        {"0A1B2C3D-0000-4000-8000-00000000ABCD.dmp", true},
        {kGuid + ".txt", false},
        {kGuid + ".DMP", false},
        {kGuid + ".dmp.txt", false},
        {kGuid + ".dmp ", false},
        {kGuid + ".dmp\n", false},
        {"{0A1B2C3D-0000-4000-8000-00000000ABCD.dmp", false},
        {"{0A1B2C3D-0000-4000-8000-00000000ABCG}.dmp", false},
        {".dmp", false},
        {"", false},
        {"..", false},
        {"../" + kGuid + ".dmp", false},
        {"/etc/passwd", false},
        {"../../.ssh/id_ed25519", false},
        {kGuid + "/../" + kGuid + ".dmp", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(fm::isCrashFileName(c.name), c.ok);
    }
}

TEST(ReportFiles, FindsOnlyRegularFilesInsideTheCrashFolder)
{
    QTemporaryDir root;
    const QString dir = root.filePath("crash");
    const QString outside = root.filePath("secret.dmp");
    ASSERT_TRUE(testutil::writeFile(outside, "secret"));
    const QString dmp = kGuid + ".dmp";
    // Nothing else creates the crash folder, so writeFile must make missing parents; the link, the
    // subfolder and the FIFO below need it to exist.
    ASSERT_TRUE(testutil::writeFile(dir + "/" + dmp, "dump"));
    const QString linked = "{11111111-2222-3333-4444-555555555555}.dmp";
    ASSERT_TRUE(QFile::link(outside, dir + "/" + linked));
    const QString folder = "{11111111-2222-3333-4444-555555555555}.err";
    ASSERT_TRUE(QDir(dir).mkdir(folder));
    const QString fifo = "{22222222-2222-3333-4444-555555555555}.err";
    // A plain open of a FIFO for reading waits for a writer, so a lookup that tried one before
    // checking the type would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/" + fifo).constData(), 0600), 0);

    EXPECT_EQ(fm::reportFilePath(dir, dmp), dir + "/" + dmp);
    EXPECT_EQ(fm::reportFilePath(dir + "/", dmp), dir + "/" + dmp);
    // The first name is valid but absent, and the next three are valid names of entries that are
    // not regular files. The last two lead to a file that does exist, so they must be refused for
    // their path and not because nothing is there.
    for (const QString &name : {kGuid + ".err", linked, folder, fifo, QString("../secret.dmp"), outside}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(fm::reportFilePath(dir, name).isEmpty());
    }
}

TEST(ReportFiles, SettingsFileSitsBesideTheProgram)
{
    // A last folder called release or Debug is skipped, but only as a whole name: releases stays.
    // With /release/faultmail the parent is the root, and the result must still have a single
    // slash.
    const struct
    {
        const char *program;
        const char *ini;
    } cases[] = {
        {"/opt/trovarex/faultmail", "/opt/trovarex/faultmail.ini"},
        {"/opt/trovarex/faultmail.exe", "/opt/trovarex/faultmail.ini"},
        {"/opt/trovarex/release/faultmail", "/opt/trovarex/faultmail.ini"},
        {"/opt/trovarex/Debug/faultmail", "/opt/trovarex/faultmail.ini"},
        {"/opt/releases/faultmail", "/opt/releases/faultmail.ini"},
        {"/release/faultmail", "/faultmail.ini"},
        {"/faultmail", "/faultmail.ini"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(fm::settingsPathFor(c.program), c.ini);
    }
}
