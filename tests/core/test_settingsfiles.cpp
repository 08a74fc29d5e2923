/*
 * Checks the path helpers, the standard folders and the settings objects built on them. Expected
 * folders come from the XDG environment variables and the program folder, and the install folder
 * is read through a replaceable registry. The last two tests cover lifetime: shared settings are
 * one object for all threads, and an index file is stamped with a version only when it is created.
 */
#include "core/settingsfiles.h"

#include "platform/paths.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

TEST(SettingsFiles, PathHelpers)
{
    struct Case
    {
        const char *in;
        const char *out;
    } dirs[] = {{"a.DAT", "a.index"},
                {"a.dat.bak", "a.dat.bak.index"},
                {"/x/Mail.dat", "/x/Mail.index"},
                {"noext", "noext.index"},
                {".dat", ".index"}};
    // Only a final ".dat", in either case, is replaced. "a.dat.bak" merely contains it, so the new
    // ending is appended.
    for (const auto &c : dirs)
        EXPECT_EQ(indexDirFromDataFile(c.in), c.out) << c.in;

    EXPECT_EQ(pathAppendSeparator("", '/'), "");
    // A separator of either kind at the end is enough, so the backslash stays although '/' was
    // asked for. The empty path above stays empty, as a lone '/' would mean the root.
    EXPECT_EQ(pathAppendSeparator("C:\\", '/'), "C:\\");
    EXPECT_EQ(pathAppendSeparator("C:/x", '/'), "C:/x/");
    EXPECT_EQ(pathAppendSeparator("/x/", '\\'), "/x/");
}

TEST(SettingsFiles, FoldersFollowTheXdgFolders)
{
    const QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    EXPECT_EQ(dataDirPath(), dataHome + "/Trovarex");
    EXPECT_EQ(localAppDataPath(), dataHome + "/");
    EXPECT_EQ(localAppDataPath(false), dataHome);
    QString out = "x";
    EXPECT_TRUE(appDataPath(out, false));
    EXPECT_EQ(out, QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
    EXPECT_TRUE(desktopPath(out));
    EXPECT_TRUE(out.endsWith('/'));
    EXPECT_TRUE(personalPath(out));
    // The call fails and also empties the output, which still held the personal folder from the
    // call before.
    EXPECT_FALSE(windowsPath(out));
    EXPECT_TRUE(out.isEmpty());

    EXPECT_EQ(userSettings()->fileName(), dataHome + "/Trovarex/user.ini");
    EXPECT_EQ(defFiltersSettings()->fileName(), dataHome + "/Trovarex/DefFilters.ini");
    EXPECT_EQ(configSettings()->fileName(), plat::programDir() + "/config/config.ini");
}

TEST(SettingsFiles, InstallDirFromTheRegistry)
{
    auto fake = std::make_shared<plat::MemoryRegistry>();
    plat::setRegistry(fake);
    EXPECT_EQ(installDirPath(), plat::programDir() + "/");
    fake->setValue(plat::Hive::LocalMachine, "SOFTWARE\\Trovarex", "InstallDir", "/opt/trovarex");
    EXPECT_EQ(installDirPath(), "/opt/trovarex/");
    fake->setValue(plat::Hive::LocalMachine, "SOFTWARE\\Trovarex", "InstallDir", "/opt/t/");
    EXPECT_EQ(installDirPath(), "/opt/t/");
    // Without this, installDirPath would go on reading the fake's "/opt/t/" in later tests.
    plat::setRegistry(nullptr);
}

TEST(SettingsFiles, SharedObjectsAreOneAcrossThreads)
{
    SettingsPtr first, second;
    QThread *a = QThread::create([&] { first = userSettings(); });
    QThread *b = QThread::create([&] { second = userSettings(); });
    a->start();
    b->start();
    a->wait();
    b->wait();
    delete a;
    delete b;
    // Two null pointers would pass the comparison below, so this comes first. Both variables are
    // written in the threads and may be read only after the waits.
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first.get(), userSettings().get());
    EXPECT_NE(first.get(), defFiltersSettings().get());
}

TEST(SettingsFiles, IndexFileGetsItsVersionOnlyWhenNew)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/New.dat");
    {
        SettingsPtr s = indexSettingsFile(path);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    {
        QSettings check(path, QSettings::IniFormat);
        EXPECT_EQ(check.value("INDEX_VERSION/version").toInt(), 1);
        // Any value other than 1 would do: if the second opening stamped the file again, the 3
        // would be lost.
        check.setValue("INDEX_VERSION/version", 3);
    }
    {
        SettingsPtr s = indexSettingsFile(path);
        EXPECT_EQ(s->value("INDEX_VERSION/version").toInt(), 3);
    }
}
