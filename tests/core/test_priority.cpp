#include <QProcess>
#include <gtest/gtest.h>

// An unprivileged process that slowed itself down cannot speed up again: the raise
// gives false, the request is remembered, nothing crashes.
TEST(Priority, UnprivilegedRaiseFailsCleanly)
{
    QProcess p;
    p.start(QStringLiteral(TRX_CRASHKIT_DIR "/mutexkit"), {"priority"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    if (p.exitCode() == 77)
        GTEST_SKIP() << "cannot run as an unprivileged user here: " << out.toStdString();
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(out, "lowered 1 raised 0 class 32 nice 19");
}
