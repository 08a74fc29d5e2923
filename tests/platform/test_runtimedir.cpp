#include "platform/runtimedir.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct EnvGuard {
    QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    ~EnvGuard() { qputenv("XDG_RUNTIME_DIR", old); }
};

// Restores a variable, unset when it was.
struct VarGuard
{
    const char *name;
    bool had = qEnvironmentVariableIsSet(name);
    QByteArray old = qgetenv(name);
    ~VarGuard()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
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

// Without XDG_RUNTIME_DIR, another local user can make /tmp/trovarex-<uid> first. That
// folder is refused, and a private folder with an unguessable name takes its place; its
// name is noted in the user's cache folder, so the user's other programs find it too,
// and it stays the one used even when the other user's folder goes.
TEST(RuntimeDir, FolderMadeByAnotherUserGivesWayToAPrivateOne)
{
    VarGuard xdg{"XDG_RUNTIME_DIR"}, tmpdir{"TMPDIR"}, cache{"XDG_CACHE_HOME"};
    QTemporaryDir tmp, home;
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));

    const QString planted = tmp.path() + QStringLiteral("/trovarex-%1").arg(::getuid());
    ASSERT_TRUE(QDir().mkdir(planted));
    const QByteArray native = QFile::encodeName(planted);
    // Root can hand the folder to another user; anyone else leaves it open to all,
    // which is refused just the same.
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(native.constData(), 0777), 0);

    const QString r = plat::runtimeDir();
    ASSERT_FALSE(r.isEmpty());
    EXPECT_NE(r, planted);
    EXPECT_TRUE(r.startsWith(planted + "-")) << r.toStdString();
    EXPECT_TRUE(plat::isPrivateDir(r));
    EXPECT_EQ(plat::runtimeSubdir("pipe"), r + "/pipe");
    EXPECT_TRUE(plat::isPrivateDir(r + "/pipe"));

    // The note the user's other programs read, in a private folder of the user.
    const QString note = home.path() + "/cache/trovarex/runtime-folder";
    QFile f(note);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QFile::decodeName(f.readAll()), r);
    EXPECT_TRUE(plat::isPrivateDir(home.path() + "/cache/trovarex"));

    // The other user's folder goes away: the programs stay in the noted folder.
    ASSERT_EQ(::rmdir(native.constData()), 0);
    EXPECT_EQ(plat::runtimeDir(), r);

    // The noted folder is gone (a restart cleared the temporary files): the usual one
    // is made again.
    ASSERT_TRUE(QDir(r).removeRecursively());
    EXPECT_EQ(plat::runtimeDir(), planted);
}
