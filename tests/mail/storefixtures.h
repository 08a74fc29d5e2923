#pragma once
// Runs the committed fixture scripts of the mail stores into a folder of the test.

#include "tests/common/testutil.h"

#include <QProcess>
#include <QString>

inline bool runFixtureScript(const QString &script, const QString &out)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {testutil::fixture(script), out});
    if (!p.waitForFinished(120000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
