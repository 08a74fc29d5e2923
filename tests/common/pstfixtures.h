#pragma once
// The Outlook data files kept beside the project (../shared/fixtures/pst from the
// repository root; a worktree one level deeper looks one level further up). Empty when
// absent: the tests that need them skip.

#include <QDir>
#include <QFileInfo>
#include <QString>

inline QString pstFixturesDir()
{
    for (const char *up : {"/../shared/fixtures/pst", "/../../shared/fixtures/pst"}) {
        const QString dir = QDir::cleanPath(QStringLiteral(TRX_SOURCE_DIR) + QLatin1String(up));
        if (QFileInfo(dir + QStringLiteral("/SOURCES.md")).isFile())
            return dir;
    }
    return QString();
}

#define SKIP_WITHOUT_PST_FIXTURES()                                                                              \
    do {                                                                                                         \
        if (pstFixturesDir().isEmpty())                                                                          \
            GTEST_SKIP() << "no Outlook data files at ../shared/fixtures/pst beside the repository";            \
    } while (0)
