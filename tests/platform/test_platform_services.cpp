/*
 * Checks the small services that stand between the program and the system: expanding environment
 * references, finding folders, the registry kept in ini files, starting programs and converting
 * 8-bit text. The tests call the plat functions directly and compare their answers with variables,
 * files and processes they set up themselves. The registry in use and the C string codec are
 * shared by the whole process, so a test that replaces one puts it back before it ends. The folder
 * tests expect XDG_DATA_HOME and XDG_CONFIG_HOME to be set beforehand.
 */
#include "platform/codec.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

TEST(Environment, ExpandsKnownReferencesOnly)
{
    // The three variables cover set, set but empty, and unset: an empty one expands to nothing,
    // while a reference to an unset one stays as written.
    qputenv("TRX_ENV_A", "alpha");
    qputenv("TRX_ENV_B", "");
    qunsetenv("TRX_ENV_UNSET");
    // In "100% of %TRX_ENV_A%" the first two percent signs enclose " of ", which is no variable.
    // That text stays, and its closing sign must still be able to open the next reference, giving
    // "100% of alpha".
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"no refs", "no refs"},
        {"%TRX_ENV_A%", "alpha"},
        {"x%TRX_ENV_A%y%TRX_ENV_A%z", "xalphayalphaz"},
        {"%TRX_ENV_B%|", "|"},
        {"%TRX_ENV_UNSET%", "%TRX_ENV_UNSET%"},
        {"100% of %TRX_ENV_A%", "100% of alpha"},
        {"50%", "50%"},
        {"%%", "%%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plat::expandEnvironment(c.in), QString(c.out)) << c.in;

    // A result that needs the whole buffer gives nothing.
    qputenv("TRX_ENV_BIG", QByteArray(plat::kExpandLimit - 1, 'x'));
    EXPECT_EQ(plat::expandEnvironment("%TRX_ENV_BIG%").size(), plat::kExpandLimit - 1);
    // The added "!" makes the result kExpandLimit characters long, one more than fits, and the
    // answer is empty rather than cut short.
    EXPECT_TRUE(plat::expandEnvironment("%TRX_ENV_BIG%!").isEmpty());
}

TEST(Paths, ProgramAndSpecialFolders)
{
    EXPECT_TRUE(plat::programPath().endsWith("/test_platform"));
    EXPECT_EQ(plat::programDir(), QFileInfo(plat::programPath()).absolutePath());

    // The tests run with a private XDG data home.
    EXPECT_EQ(plat::specialFolder(plat::LocalAppData), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
    EXPECT_EQ(plat::specialFolder(plat::AppData), QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
    EXPECT_FALSE(plat::specialFolder(plat::Desktop).isEmpty());
    EXPECT_FALSE(plat::specialFolder(plat::Personal).isEmpty());
    // There is no such folder here, so callers must be ready for an empty path.
    EXPECT_TRUE(plat::specialFolder(plat::Windows).isEmpty());
}

TEST(Registry, IniFilesPerHiveAndInjection)
{
    QTemporaryDir dir;
    const QString lm = dir.filePath("lm.ini");
    {
        // The first part of the key is the ini section and the rest is joined to the value name by
        // a backslash. The inner scope closes the file, so its text is written out before the
        // registry reads it.
        QFile f(lm);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SOFTWARE]\nTrovarex\\InstallDir=/opt/trovarex\n");
    }
    plat::IniRegistry ini(lm, dir.filePath("cu.ini"));
    EXPECT_EQ(ini.value(plat::Hive::LocalMachine, "SOFTWARE\\Trovarex", "InstallDir").toString(), "/opt/trovarex");
    EXPECT_FALSE(ini.value(plat::Hive::CurrentUser, "SOFTWARE\\Trovarex", "InstallDir").isValid());
    EXPECT_TRUE(ini.setValue(plat::Hive::CurrentUser, "Software\\Run", "trovarexagent", "x"));
    EXPECT_EQ(ini.value(plat::Hive::CurrentUser, "Software\\Run", "trovarexagent").toString(), "x");
    EXPECT_TRUE(ini.remove(plat::Hive::CurrentUser, "Software\\Run", "trovarexagent"));
    EXPECT_FALSE(ini.value(plat::Hive::CurrentUser, "Software\\Run", "trovarexagent").isValid());

    // The standard user hive lives below the (private) config home.
    EXPECT_EQ(plat::registryFile(plat::Hive::CurrentUser),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/trovarex/registry.ini");
    EXPECT_EQ(plat::registryFile(plat::Hive::LocalMachine), "/etc/trovarex/registry.ini");

    auto fake = std::make_shared<plat::MemoryRegistry>();
    fake->setValue(plat::Hive::LocalMachine, "SOFTWARE\\Trovarex", "InstallDir", "/srv/t");
    plat::setRegistry(fake);
    // Slashes name the same key as the backslashes used when the value was set.
    EXPECT_EQ(plat::registry()->value(plat::Hive::LocalMachine, "SOFTWARE/Trovarex", "InstallDir").toString(),
              "/srv/t");
    EXPECT_FALSE(plat::registry()->value(plat::Hive::CurrentUser, "SOFTWARE/Trovarex", "InstallDir").isValid());
    // Null brings the standard registry back; without it, later tests would read from the fake.
    plat::setRegistry(nullptr);
    EXPECT_NE(plat::registry(), fake);
}

TEST(Process, StartsOnlyByAbsolutePath)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("marker");
    // A bare name is never looked up in PATH, even when PATH has it.
    EXPECT_FALSE(plat::startDetached("touch", {marker}));
    EXPECT_FALSE(plat::startDetached("bin/touch", {marker}));
    EXPECT_FALSE(plat::startDetached(dir.filePath("missing"), {}));
    EXPECT_FALSE(plat::startDetached(dir.path(), {})); // a folder

    // Arguments reach the program as they are: no shell splits or expands them.
    const QString odd = dir.filePath("a b;$(echo x)");
    qint64 pid = 0;
    ASSERT_TRUE(plat::startDetached("/usr/bin/touch", {odd}, dir.path(), &pid));
    EXPECT_GT(pid, 0);
    // A detached program cannot be waited for, so its file is polled for, up to 500 times 10 ms,
    // or 5 seconds.
    for (int i = 0; i < 500 && !QFileInfo::exists(odd); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(odd));

    EXPECT_EQ(plat::siblingProgram("test_platform"), plat::programPath());
    EXPECT_TRUE(plat::siblingProgram("no-such-program").isEmpty());
    EXPECT_TRUE(plat::siblingProgram("../tests/test_platform").isEmpty());
}

TEST(Codec, LegacyEightBitText)
{
    EXPECT_EQ(plat::cStringCodecName(), "Windows-1251");
    ASSERT_TRUE(plat::hasCodec("Windows-1251"));
    const QString privet = QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82");
    EXPECT_EQ(plat::toCString(privet), QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"));
    EXPECT_EQ(plat::fromCString("\xcf\xf0\xe8\xe2\xe5\xf2"), privet);

    plat::setCStringCodecName("ISO-8859-1");
    EXPECT_EQ(plat::toCString(QString::fromUtf8("\xc3\xa9")), QByteArray("\xe9"));
    plat::setCStringCodecName("no-such-codec");
    EXPECT_EQ(plat::fromCString("abc"), "abc"); // falls back to the locale's codec
    // The codec name is process-wide, so the one expected at the start is set again.
    plat::setCStringCodecName("Windows-1251");
    EXPECT_TRUE(plat::fromCString(static_cast<const char *>(nullptr)).isEmpty());
}
