#include "vfs/textsink.h" // before any QObject header

#include "formats/exe/exeplugin.h"
#include "formats/exe/versioninfoblock.h"
#include "platform/fileversion.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"
#include "vfs/sbstream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using formathelp::HostNode;

namespace {

struct ExeTest : ::testing::Test
{
    int recognise(SBStream_ *stream, std::unique_ptr<VFSNode> *node)
    {
        SBStreamHolder holder(stream);
        VFSNode *raw = nullptr;
        const int r = provider.recognise(holder, &host, &host, "x.exe", &raw);
        node->reset(raw);
        return r;
    }
    SBStream_ *file(const QString &path)
    {
        auto *s = new QFileSBStream_(path);
        EXPECT_TRUE(s->open()) << path;
        return s;
    }

    ExePlugin plugin;
    ExeProvider provider{&plugin};
    HostNode host;
};

// The text of every item, separators shown as "|".
QString allText(VFSNode *node)
{
    QString out;
    for (const auto &item : formathelp::readItems(node))
        out += QString::fromUtf8(item.text).replace(QChar(0x200B), QLatin1Char('|'));
    return out;
}

TEST_F(ExeTest, VersionsAndStringTables)
{
    const QString english = languageDisplayName(0x409);
    EXPECT_TRUE(english.startsWith(QLatin1String("English"))) << english;
    struct
    {
        const char *file;
        QString text;
    } cases[] = {
        // 65535 stays unsigned; the value's trailing spaces and zeros go; a table of
        // language 0 is neutral; the variable-information block is skipped.
        {"media/version.exe",
         "FileVersion:\t1.2.65535.4\nProductVersion:\t5.6.7.8\n|\nLanguage:\t" + english +
             "\nCompanyName:\tQuillfeather Labs\nFileDescription:\tTidewater indexer\n"
             "ProductName:\t" +
             QString::fromUtf8("Шхуна") + "\n\nLanguage neutral.\nComments:\tneutral gazetteer\n"},
        // PE32+, a fixed record and no string tables.
        {"media/fixedonly64.dll", "FileVersion:\t10.0.19041.1\nProductVersion:\t10.0.0.0\n|"},
    };
    for (const auto &c : cases) {
        std::unique_ptr<VFSNode> node;
        ASSERT_EQ(recognise(file(testutil::fixture(c.file)), &node), VFS_OK) << c.file;
        EXPECT_STREQ(node->mimeType(), "application/octet-stream");
        EXPECT_EQ(allText(node.get()), c.text) << c.file;
        const char *name = nullptr;
        EXPECT_EQ(node->nextItem(&name), VFS_ITEM_NONE);
    }
}

TEST_F(ExeTest, WhatIsNotRecognised)
{
    const QByteArray exe = testutil::readFile(testutil::fixture("media/version.exe"));
    std::unique_ptr<VFSNode> node;
    // Not a PE file, though it starts with "MZ".
    EXPECT_EQ(recognise(file(testutil::fixture("media/notpe.exe")), &node), VFS_NOT_APPLICABLE);
    // The same executable without a path, as inside an archive.
    EXPECT_EQ(recognise(new SBMemoryStream_(exe), &node), VFS_NOT_APPLICABLE);
    EXPECT_EQ(node, nullptr);

    // Every cut of the file: either no version information, or a text that ends where
    // the data ends; never a read outside what was read.
    QTemporaryDir tmp;
    const QString cut = tmp.path() + "/cut.exe";
    for (int n = 0; n < exe.size(); n += 7) {
        ASSERT_TRUE(testutil::writeFile(cut, exe.left(n)));
        if (recognise(file(cut), &node) == VFS_OK)
            allText(node.get());
    }
    EXPECT_EQ(plat::fileVersionInfoSize(testutil::fixture("media/nosuchfile.exe")), 0u);
}

TEST(VersionInfoBlock, DamagedBlocksEndTheirLevel)
{
    QByteArray block;
    ASSERT_TRUE(plat::fileVersionInfo(testutil::fixture("media/version.exe"),
                                      plat::fileVersionInfoSize(testutil::fixture("media/version.exe")),
                                      &block));
    const auto strings = [](const QByteArray &b) {
        QStringList out;
        const VersionInfoBlock root(b.constData(), b.size());
        for (VersionInfoBlock i = root.firstChild(); i.isValid(); i = i.nextSibling())
            for (VersionInfoBlock t = i.firstChild(); t.isValid(); t = t.nextSibling())
                for (VersionInfoBlock s = t.firstChild(); s.isValid(); s = s.nextSibling())
                    out << s.keyText() + "=" + s.valueText();
        return out;
    };
    EXPECT_EQ(strings(block),
              (QStringList{"CompanyName=Quillfeather Labs", "FileDescription=Tidewater indexer",
                           QString::fromUtf8("ProductName=Шхуна"), "Comments=neutral gazetteer"}));

    const int company = block.indexOf(QByteArray("C\0o\0m\0p\0a\0n\0y", 13)) - 6;
    ASSERT_GT(company, 0);
    // The last string of its table: its value may reach the table's end and no further.
    const int product = block.indexOf(QByteArray("P\0r\0o\0d\0u\0c\0t\0N", 15)) - 6;
    ASSERT_GT(product, 0);
    const int productLength = uchar(block[product]) | (uchar(block[product + 1]) << 8);
    // Header and key "ProductName" take 30 bytes, padded to 32: as many characters as
    // bytes are left would run past the block when counted as bytes.
    const int chars = productLength - 32;
    struct
    {
        const char *what;
        int at;
        QByteArray bytes;
    } damages[] = {
        {"value length past the block", company + 2, QByteArray("\x00\x7f", 2)},
        {"zero length", company, QByteArray(2, 0)},
        {"length past the parent", company, QByteArray("\xff\x7f", 2)},
    };
    for (const auto &d : damages) {
        QByteArray bad = block;
        bad.replace(d.at, d.bytes.size(), d.bytes);
        const QStringList got = strings(bad);
        EXPECT_FALSE(got.contains("CompanyName=Quillfeather Labs")) << d.what;
        EXPECT_TRUE(got.contains("Comments=neutral gazetteer")) << d.what; // the next table is still read
    }
    {
        // The value length counts characters, and is bounded in bytes.
        QByteArray bad = block;
        bad[product + 2] = char(chars);
        bad[product + 3] = 0;
        const QStringList got = strings(bad);
        EXPECT_TRUE(got.contains("FileDescription=Tidewater indexer"));
        EXPECT_FALSE(got.filter("ProductName").size()) << got.join("; ").toStdString();
    }
    // A root that ends inside the first key: no terminator within reach.
    EXPECT_FALSE(VersionInfoBlock(block.constData(), 20).isValid());
    for (int n = 0; n < block.size(); ++n)
        strings(block.left(n));
}

} // namespace
