/*
 * Runs documents through the whole chain: files in a folder are walked, recognised by the format
 * plug-ins, indexed, and then found again by their words. Results are compared by location text,
 * which serves as the key for both searches and stored fields.
 */
#include "formats/registerformats.h"
#include "tests/common/testutil.h"
#include "tests/formats/withformatplugins.h"
#include "tests/indexing/support/walkindex.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QString locOf(const QString &path)
{
    return walktest::fileLocation(path).toEscapedText();
}

TEST(FormatsThroughTheWalk, WordsOfPdfAndRtfDocumentsAreFound)
{
    // Declared first and so destroyed last: the plug-ins stay registered for as long as the
    // indexer exists.
    WithFormatPlugins plugins;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/docs";
    const QString pdf = dir + "/harvest.pdf", rtf = dir + "/letter.rtf", locked = dir + "/locked.pdf";
    ASSERT_TRUE(testutil::writeFile(pdf, testutil::readFile(testutil::fixture("pdf/lo_pages.pdf"))));
    ASSERT_TRUE(testutil::writeFile(rtf, testutil::readFile(testutil::fixture("rtf/lo_cyr.rtf"))));
    ASSERT_TRUE(
        testutil::writeFile(locked, testutil::readFile(testutil::fixture("pdf/enc_user_password.pdf"))));

    walktest::FolderIndexer indexer(tmp.path() + "/t.index");
    // Stops here if fewer than the three documents were indexed, as the searches below would then
    // fail without telling why.
    ASSERT_GE(indexer.index({dir}), 3);

    struct
    {
        const char *word;
        const char *field;
        QString path;
    } cases[] = {
        {"marmalade", "", pdf},    {"ignatius", "pdf:", pdf}, // second page
        {"брусника", "pdf:", pdf}, {"zephyr", "rtf:", rtf},   {"булок", "", rtf}, {"щука", "rtf:", rtf},
    };
    // Compares the complete result list, so a hit in a second document fails as much as a missing
    // one.
    for (const auto &c : cases)
        EXPECT_EQ(indexer.search(QString::fromUtf8(c.word), QLatin1String(c.field)),
                  QStringList{locOf(c.path)})
            << c.word;

    // Markup of the RTF file is not text.
    EXPECT_TRUE(indexer.search(QStringLiteral("fonttbl")).isEmpty());
    EXPECT_TRUE(indexer.search(QStringLiteral("3f")).isEmpty());
    EXPECT_EQ(indexer.storedField(locOf(pdf), QStringLiteral("mimetype")), QStringLiteral("application/pdf"));
    EXPECT_EQ(indexer.storedField(locOf(rtf), QStringLiteral("mimetype")), QStringLiteral("text/rtf"));
    // A PDF that needs a password is still a document, only without text.
    EXPECT_EQ(indexer.storedField(locOf(locked), QStringLiteral("mimetype")),
              QStringLiteral("application/pdf"));
    // Null, not merely empty: no text field was stored for the locked file.
    EXPECT_TRUE(indexer.storedField(locOf(locked), QStringLiteral("pdf:")).isNull());
}

} // namespace
