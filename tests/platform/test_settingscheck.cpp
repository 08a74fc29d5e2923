// The check in front of QSettings: every form in which Qt decodes a variant is seen,
// the payloads Qt writes itself pass, and the ones that would make Qt allocate without
// bound (the fuzzer's string list of 2^31 entries first) are refused.
#include "platform/settingscheck.h"

#include <gtest/gtest.h>

#include <QBitArray>
#include <QDateTime>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Uses the same file name on each call and truncates, so a later call with the same folder
// replaces the earlier text. The file object closes at the return, so the bytes are on disk before
// the caller opens the path.
QString writeIni(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath("settings.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return path;
}

} // namespace

// A bit array passes Qt's reader but not ours: each form below must be seen as a variant.
TEST(SettingsCheck, EveryFormQtDecodesIsSeen)
{
    // The doubled backslashes leave INI escapes in the file. Decoded, they are a big-endian type
    // number 0,0,0,13 (\r), a bit count 0,0,0,8 (\b) and one byte 0xff holding those eight bits.
    const QByteArray bits = "\\0\\0\\0\\r\\0\\0\\0\\b\\xff";
    const struct
    {
        const char *name;
        QByteArray line;
        // Set where the value splits at the comma, so that the variant is the second of two list
        // elements and not the value itself.
        bool list;
    } cases[] = {
        {"plain", "k=@Variant(" + bits + ")", false},
        {"escaped at sign", "k=\\x40Variant(" + bits + ")", false},
        {"long hex escape", "k=\\x0040Variant(" + bits + ")", false},
        {"octal", "k=@Variant(\\0\\0\\0\\15\\0\\0\\0\\10\\377)", false},
        {"raw byte", "k=@Variant(\\0\\0\\0\\r\\0\\0\\0\\b\xff)", false},
        {"quoted", "k=\"@Variant(" + bits + ")\"", false},
        {"blanks around", "k =   @Variant(" + bits + ")  ", false},
        {"comment after", "k=@Variant(" + bits + ") ; note", false},
        {"continued line", "k=@Var\\\niant(" + bits + ")", false},
        {"list element", "k=a, @Variant(" + bits + ")", true},
        {"after a section", "[OTHER]\nx=1\n[G]\nk=@Variant(" + bits + ")", false},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The last case leaves [G] for [OTHER] and enters it again, so the key is G/k in every
        // case.
        const QByteArray text = "[G]\n" + c.line + "\n";
        QVariant seen;
        {
            QSettings qt(writeIni(dir, text), QSettings::IniFormat);
            seen = qt.value("G/k");
        }
        if (c.list) {
            ASSERT_EQ(seen.toList().size(), 2);
            seen = seen.toList().at(1);
        }
        // Qt's own reading is the control: if Qt took the form for plain text, a refusal below
        // would prove nothing. For the same reason a failure here ends the whole test and not just
        // this case.
        ASSERT_EQ(seen.userType(), int(QMetaType::QBitArray)) << "Qt no longer decodes this form";
        QString why;
        EXPECT_FALSE(plat::iniVariantsSafe(text, plat::IniCodec::Latin1, &why));
        // The number is the one encoded by \r above, so the check must have undone the escapes,
        // quotes or line continuation before it judged the type.
        EXPECT_EQ(why, "variant of type 13");
    }
}

TEST(SettingsCheck, WhatQtWritesPasses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("written.ini");
    {
        // The inner scope matters: QSettings writes its pending values when it is destroyed, and
        // the file is read back just after.
        QSettings qt(path, QSettings::IniFormat);
        qt.setValue("a/uuid", QUuid::createUuid());
        qt.setValue("a/time", QDateTime::currentDateTime());
        qt.setValue("a/rect", QRect(1, 2, 3, 4));
        // The length is given because the text starts with a zero byte, where a C string would
        // end. Ten covers the nine characters and the closing zero.
        qt.setValue("a/bytes", QByteArray("\0\1\2 , = ;", 10));
        qt.setValue("a/words", QStringList{"one", "two, three", QString()});
        qt.setValue("a/mixed", QVariantList{1, 2.5, QStringLiteral("x"), QDateTime::currentDateTime(),
                                            QVariantList{QSize(1, 2), QPointF(0.5, 1)}});
        qt.setValue("a/map", QVariantMap{{"k", QVariantList{1u, qlonglong(-3)}}, {"l", QUuid::createUuid()}});
        qt.setValue("a/text", QStringLiteral("plain \"quoted\" ; text"));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Without at least one encoded variant in the file, the two checks below would pass on plain
    // text alone.
    ASSERT_TRUE(text.contains("@Variant(")) << text.toStdString();
    QString why;
    EXPECT_TRUE(plat::iniVariantsSafe(text, plat::IniCodec::Latin1, &why)) << why.toStdString();
    EXPECT_TRUE(plat::iniVariantsSafe(text, plat::IniCodec::Utf8, &why)) << why.toStdString();
}

TEST(SettingsCheck, UnboundedPayloadsAreRefused)
{
    const struct
    {
        const char *name;
        // Each count or length is far larger than the bytes that follow it. In the first, \v is
        // type 11 and the next four bytes claim 0x7fffffff entries, yet the value ends there. The
        // form by name gives a name length of 12 (\f), which is the eleven letters of QStringList
        // and a zero. These values are not handed to QSettings, since decoding them is what must
        // not happen.
        QByteArray value;
    } cases[] = {
        // What fuzzing the index settings found: a string list of 0x7fffffff entries.
        {"string list", "@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)"},
        {"string list by name", "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\fQStringList\\0\\x7f\\xff\\xff\\xff)"},
        {"variant list", "@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)"},
        {"map", "@Variant(\\0\\0\\0\\b\\0\\x10\\0\\0)"},
        {"inside a variant list", "@Variant(\\0\\0\\0\\t\\0\\0\\0\\x1\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)"},
        {"string past the end", "@Variant(\\0\\0\\0\\n\\x7f\\xff\\xff\\xff)"},
        {"picture", "@Variant(\\0\\0\\0\\x45\\0\\0\\0\\0)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(plat::iniVariantsSafe("[INDEX]\nid=" + c.value + "\n"));
    }
    EXPECT_TRUE(plat::iniVariantsSafe("[INDEX]\nid=\"@@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\"\n"))
        << "@@ is an escaped @: plain text";
}

TEST(SettingsCheck, ADamagedFileIsMovedAsideAndTheDefaultsRead)
{
    QTemporaryDir dir;
    const QByteArray damaged = "[INDEX]\nid=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\nname=kept aside\n";
    const QString path = writeIni(dir, damaged);
    // The caller gets back the path it asked for even though the file has just been moved, so it
    // can open its settings there as usual.
    EXPECT_EQ(plat::checkedSettingsPath(path), path);
    EXPECT_FALSE(QFile::exists(path));
    QFile aside(path + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    QSettings qt(path, QSettings::IniFormat);
    // The name line was readable in the damaged file, but nothing is salvaged from it: the whole
    // file goes aside and the default comes back.
    EXPECT_EQ(qt.value("INDEX/name", "default").toString(), "default");

    const QString sound = writeIni(dir, "[INDEX]\nname=mine\n");
    EXPECT_EQ(plat::checkedSettingsPath(sound), sound);
    EXPECT_TRUE(QFile::exists(sound));
    EXPECT_EQ(plat::checkedSettingsPath(dir.filePath("missing.ini")), dir.filePath("missing.ini"));
}
