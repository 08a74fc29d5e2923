#include "platform/runtimedir.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct EnvGuard {
    QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    ~EnvGuard() { qputenv("XDG_RUNTIME_DIR", old); }
};

} // namespace

TEST(RuntimeDir, CreatedPrivateBelowXdgRuntimeDir)
{
    EnvGuard guard;
    QTemporaryDir tmp;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp.path()));
    const QString r = plat::runtimeDir();
    EXPECT_EQ(r, tmp.path() + "/trovarex");
    EXPECT_TRUE(plat::isPrivateDir(r));
    const QString sub = plat::runtimeSubdir("pipe");
    EXPECT_EQ(sub, r + "/pipe");
    EXPECT_TRUE(plat::isPrivateDir(sub));
}

TEST(RuntimeDir, RefusesLinkAndOpenFolderAndBadNames)
{
    EnvGuard guard;
    QTemporaryDir tmp;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp.path()));
    QDir(tmp.path()).mkdir("elsewhere");
    ASSERT_TRUE(QFile::link(tmp.path() + "/elsewhere", tmp.path() + "/trovarex"));
    // A planted link must not be taken: the fallback in /tmp is used instead.
    EXPECT_NE(plat::runtimeDir(), tmp.path() + "/trovarex");

    QFile::remove(tmp.path() + "/trovarex");
    QDir(tmp.path()).mkdir("trovarex");
    ::chmod(QFile::encodeName(tmp.path() + "/trovarex").constData(), 0755);
    EXPECT_FALSE(plat::isPrivateDir(tmp.path() + "/trovarex"));

    EXPECT_TRUE(plat::runtimeSubdir("../x").isEmpty());
    EXPECT_TRUE(plat::runtimeSubdir("..").isEmpty());
    EXPECT_TRUE(plat::runtimeSubdir("").isEmpty());
}
