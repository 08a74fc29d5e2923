/*
 * Indexes a temporary folder holding a text document, a spreadsheet and a presentation, each in
 * two package formats, and checks by search which files contain a word. The folder is indexed once
 * and all searches share that index.
 */
#include "formats/registerformats.h"
#include "tests/common/testutil.h"
#include "tests/formats/withformatplugins.h"
#include "tests/indexing/support/walkindex.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(OfficePackagesThroughTheWalk, AllSixKindsAreFound)
{
    WithFormatPlugins plugins;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/office";
    const QStringList names = {"writer.docx", "writer.odt",   "calc.xlsx",
                               "calc.ods",    "impress.pptx", "impress.odp"};
    for (const QString &name : names) {
        const QByteArray bytes = testutil::readFile(testutil::fixture(QStringLiteral("ooxml/") + name));
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        ASSERT_TRUE(testutil::writeFile(dir + '/' + name, bytes));
    }
    walktest::FolderIndexer indexer(tmp.path() + "/t.index");
    ASSERT_GT(indexer.index({dir}), 0);

    // Expected and found locations are both sorted before they are compared, so neither the order
    // of the arguments nor the order of the hits matters. A duplicate hit still fails, because the
    // lists then differ in length.
    const auto locs = [&](std::initializer_list<const char *> files) {
        QStringList out;
        for (const char *file : files)
            out << walktest::fileLocation(dir + '/' + QLatin1String(file)).toEscapedText();
        out.sort();
        return out;
    };
    const auto found = [&](const char *word) {
        QStringList hits = indexer.search(QLatin1String(word));
        hits.sort();
        return hits;
    };
    EXPECT_EQ(found("foxtrot"), locs({"writer.docx", "writer.odt"}));
    EXPECT_EQ(found("kilo"), locs({"calc.ods", "calc.xlsx"}));
    EXPECT_EQ(found("budget"), locs({"calc.ods", "calc.xlsx"}));
    EXPECT_EQ(found("romeo"), locs({"impress.odp", "impress.pptx"}));
    // The package properties of the Office Open XML kinds.
    EXPECT_EQ(found("lindqvist"), locs({"calc.xlsx", "impress.pptx", "writer.docx"}));
}

} // namespace
