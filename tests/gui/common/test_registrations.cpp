// The shared types under both names, the case-sensitivity setting and the version text.
#include "gui/common/registrations.h"

#include "core/commontypes.h"
#include "core/heavyfiles.h"
#include "core/settingsfiles.h"
#include "core/vfsloc.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaType>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

TEST(Registrations, EveryTypeIsKnownUnderBothNames)
{
    for (const QString &name : registerSearchProgramTypes()) {
        const QByteArray n = name.toLatin1();
        const int id = QMetaType::type(n);
        EXPECT_NE(id, QMetaType::UnknownType) << n.constData();
        const int at = n.indexOf("::");
        if (at >= 0) {
            // For "cmnt::IndexIdList", at is 6 and mid(8) leaves "IndexIdList"; both names must
            // lead to the same id.
            EXPECT_EQ(QMetaType::type(n.mid(at + 2)), id) << n.constData();
        }
    }
    // Compares with the id of the C++ type itself, which a name bound to some other type would
    // fail.
    EXPECT_EQ(QMetaType::type("IndexIdList"), qMetaTypeId<cmnt::IndexIdList>());
    EXPECT_EQ(QMetaType::type("cmnt::IndexIdList"), qMetaTypeId<cmnt::IndexIdList>());
}

TEST(Registrations, StreamedTypesTravelThroughSettings)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.ini";
    vfs::VFSLoc loc;
    loc.setPath("file", "/home/u/a.txt");
    const cmnt::IndexId id(QUuid::createUuid());
    {
        // The inner scope matters: the destructor writes pending changes to the file before the
        // second QSettings opens it. Both values are stored through their types' stream operators.
        QSettings s(path, QSettings::IniFormat);
        s.setValue("a/loc", QVariant::fromValue(loc));
        s.setValue("a/id", QVariant::fromValue(id));
    }
    QSettings s(path, QSettings::IniFormat);
    EXPECT_EQ(s.value("a/loc").value<vfs::VFSLoc>().toString(2), loc.toString(2));
    EXPECT_EQ(s.value("a/id").value<cmnt::IndexId>(), id);
}

TEST(Registrations, CaseSensitiveSearchIsOnOnlyForOneAndReadOnce)
{
    SettingsPtr user = userSettings();
    const struct
    {
        QVariant value;
        bool on;
    } cases[] = {{2, false}, {1, true}, {0, false}, {"1", true}, {"yes", false}};
    // The text "1" counts like the number 1, while 2 and "yes" leave the setting off: being
    // non-zero or non-empty is not enough.
    for (const auto &c : cases) {
        user->setValue("PLUGINS/CaseSensitiveSearchEnabled", c.value);
        user->sync();
        // The answer is kept after the first read, so without this reset each later row would get
        // the first row's result.
        resetCaseSensitiveSearchCache();
        EXPECT_EQ(isCaseSensitiveSearchEnabled(), c.on) << c.value.toString().toStdString();
    }
    // Later changes are not seen until the next start.
    user->setValue("PLUGINS/CaseSensitiveSearchEnabled", 1);
    resetCaseSensitiveSearchCache();
    ASSERT_TRUE(isCaseSensitiveSearchEnabled());
    user->setValue("PLUGINS/CaseSensitiveSearchEnabled", 0);
    EXPECT_TRUE(isCaseSensitiveSearchEnabled());
    // A missing key means off. Removing it also keeps the value from reaching other tests that use
    // the same user settings.
    user->remove("PLUGINS/CaseSensitiveSearchEnabled");
    resetCaseSensitiveSearchCache();
    EXPECT_FALSE(isCaseSensitiveSearchEnabled());
}

TEST(Registrations, TheVersionComesFromTheBuild)
{
    const QRegularExpression form("^\\d+\\.\\d+\\.\\d+\\.\\d+$");
    const QString own = fileVersionString();
    EXPECT_TRUE(form.match(own).hasMatch()) << own.toStdString();
    // The program file carries the same version.
    EXPECT_EQ(versionStringOfFile(QString(TRX_BINARY_DIR) + "/bin/trovarex"), own);

    QTemporaryDir dir;
    // A file that is no ELF, an ELF cut short, and a missing file: no version.
    QFile text(dir.path() + "/text");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    EXPECT_EQ(versionStringOfFile(text.fileName()), QString());
    QFile self(QString(TRX_BINARY_DIR) + "/bin/trovarex");
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    QFile cut(dir.path() + "/cut");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first 4096 bytes keep the ELF header, so the file still looks like a program, but what
    // the header refers to further on is gone.
    cut.write(self.read(4096));
    // Closing flushes the buffered bytes, so the reader below sees the whole piece.
    cut.close();
    EXPECT_EQ(versionStringOfFile(cut.fileName()), QString());
    EXPECT_EQ(versionStringOfFile(dir.path() + "/missing"), QString());
    // A system program has no version of ours.
    EXPECT_EQ(versionStringOfFile("/bin/sh"), QString());
}

} // namespace
