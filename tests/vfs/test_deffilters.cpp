/*
 * Checks how default file filters are built from the extensions that plug-ins declare, kept in a
 * settings file and read back, and how a filter is chosen for an index or a set of providers. The
 * fixture gives its tests a known plug-in and starting point: the file, the remembered set and the
 * shared registry are reset before each of them. The first tests go from plug-in to file and back;
 * a later one reads the chosen filter of an index and falls back on the same default set. The last
 * test builds its own registry and needs no fixture.
 */
#include "vfs/deffilters.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// A format plug-in that only declares extensions.
class ExtensionsPlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "pdf"; }
    const char *displayName() const override { return "ext"; }
    int interfaceVersion() const override { return 1; }
    VFSProvider *createProvider() override { return nullptr; }
    // Upper case, a double space and extensions repeated within and across lists give the
    // normalising code something to do: this text has to become *.doc, *.pdf, *.txt.
    QString mainExtensions() const override { return QStringLiteral("PDF  txt doc"); }
    QString imageExtensions() const override { return QStringLiteral("png JPG jpg"); }
    QString audioExtensions() const override { return QStringLiteral("mp3"); }
    QString officeExtensions() const override { return QStringLiteral("xls doc"); }
    // This extension belongs to none of the five default filters; it shows up in the full
    // extension list alone.
    QString extraExtensions() const override { return QStringLiteral("zz"); }
};

VFSPlugin *makeExtensions()
{
    return new ExtensionsPlugin;
}

struct DefFilters : ::testing::Test
{
    void SetUp() override
    {
        // The old registry goes first, so that the next one is built with the factory registered
        // here. The file is removed last, through the path its settings object reports.
        VFSPluginRegistry::destroyInstance();
        registerPluginFactory("pdf", &makeExtensions);
        DefaultFilters::forget();
        path = defFiltersSettings()->fileName();
        QFile::remove(path);
    }
    void TearDown() override
    {
        registerPluginFactory("pdf", nullptr);
        VFSPluginRegistry::destroyInstance();
        DefaultFilters::forget();
    }
    QString path;
};

} // namespace

TEST_F(DefFilters, BuiltWhenMissingAndReadBack)
{
    const QList<FileFilterMask> set = DefaultFilters::defaultList();
    ASSERT_EQ(set.size(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(set[k].kind(), 3 + k);
    // "text" brings "txt" as well; sorted, without duplicates, "*." prefixed.
    EXPECT_EQ(set[0].includeList(), (QStringList{"*.doc", "*.pdf", "*.txt"}));
    EXPECT_EQ(set[1].includeList(), (QStringList{"*.jpg", "*.png"}));
    EXPECT_EQ(set[2].includeList(), QStringList{"*.mp3"});
    EXPECT_EQ(set[3].includeList(), QStringList());
    EXPECT_EQ(set[4].includeList(), (QStringList{"*.doc", "*.xls"}));
    EXPECT_FALSE(set[0].allFiles());
    const QStringList all = DefaultFilters::allExtensions();
    EXPECT_TRUE(all.contains("*.zz"));
    EXPECT_TRUE(all.contains("*.html"));
    // Both the main and the office list name doc; merged, it appears once.
    EXPECT_EQ(all.count("*.doc"), 1);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));

    ASSERT_TRUE(QFile::exists(path));
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_EQ(raw.value("EXTS/extensions").toString(), all.join(','));
    // QSettings numbers array entries from 1, so filter/1 is set[0] with kind 3 and filter/2 is
    // set[1].
    EXPECT_EQ(raw.value("FILTERS/filter/1/id").toString(), "3");
    EXPECT_EQ(raw.value("FILTERS/filter/2/include").toString(), "*.jpg,*.png");
    EXPECT_FALSE(raw.contains("FILTERS/current_filter"));

    // The next process reads the file instead of asking the plug-ins: a hand edit shows.
    raw.setValue("EXTS/extensions", "*.ABC,,*.def");
    // The order matters: raw writes the edit to disk, the other settings object then picks it up,
    // and forget() drops the set held in memory so that the next call has to go back to the file.
    raw.sync();
    defFiltersSettings()->sync();
    registerPluginFactory("pdf", nullptr);
    VFSPluginRegistry::destroyInstance();
    DefaultFilters::forget();
    // The empty entry between the commas is dropped and upper case is lowered.
    EXPECT_EQ(DefaultFilters::allExtensions(), (QStringList{"*.abc", "*.def"}));
    const QList<FileFilterMask> again = DefaultFilters::defaultList();
    ASSERT_EQ(again.size(), 5);
    EXPECT_EQ(again[1].includeList(), (QStringList{"*.jpg", "*.png"}));
}

// A dialog the user may still cancel asks for the set without writing it; the set is
// written once the dialog's work is confirmed, and only once.
TEST_F(DefFilters, ASetAskedForLaterIsWrittenOnlyWhenStored)
{
    const QStringList all = DefaultFilters::allExtensions(DefaultFilters::Store::Later);
    EXPECT_EQ(DefaultFilters::defaultList(DefaultFilters::Store::Later).size(), 5);
    EXPECT_TRUE(all.contains("*.zz"));
    EXPECT_FALSE(QFile::exists(path));

    DefaultFilters::storeDefaults();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("EXTS/extensions").toString(), all.join(','));

    // Stored once: a second call writes nothing.
    QFile::remove(path);
    DefaultFilters::storeDefaults();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DefFilters, CurrentFilterOfAnIndex)
{
    QTemporaryDir dir;
    QSettings index(dir.filePath("x.dat"), QSettings::IniFormat);
    index.beginGroup("FILTERS");
    index.beginWriteArray("filter");
    index.setArrayIndex(0);
    index.setValue("id", "1Pictures");
    index.setValue("include", "*.png");
    index.setArrayIndex(1);
    index.setValue("id", "0");
    index.setValue("include", "*");
    index.endArray();
    index.endGroup();

    struct Case
    {
        const char *current; // null: not set
        bool found;
        int kind;
        QStringList include;
    } cases[] = {
        {nullptr, true, 3, {"*.doc", "*.pdf", "*.txt"}}, // defaults to "Maximum speed"
        {"4", true, 4, {"*.jpg", "*.png"}},
        {"1Pictures", true, 1, {"*.png"}},
        {"0", true, 0, {"*"}},
        {"2Nothing", false, 8, {}},
        {"1Missing", false, 8, {}},
    };
    for (const Case &c : cases) {
        if (c.current)
            index.setValue("FILTERS/current_filter", c.current);
        else
            index.remove("FILTERS/current_filter");
        QList<FileFilterMask> filters;
        QString current;
        ASSERT_TRUE(DefaultFilters::readFilterSet(index, filters, current));
        EXPECT_EQ(filters.size(), 2);
        FileFilterMask f;
        // The index stores two filters. The id "4" is not among them and is still found, from the
        // default set, while an unknown named id fails and leaves kind 8 with no masks.
        EXPECT_EQ(DefaultFilters::readCurrentFilter(index, f), c.found) << current.toStdString();
        EXPECT_EQ(f.kind(), c.kind) << current.toStdString();
        EXPECT_EQ(f.includeList(), c.include) << current.toStdString();
    }
}

TEST(ProviderFilter, SetsFilterTheirTask)
{
    VFSPluginRegistry registry(QVector<VFSPluginFactory>{&makeExtensions});
    VFSProviders *fore = registry.createProviders(VFS_TASK_FOREGROUND, nullptr);
    VFSProviders *back = registry.createProviders(VFS_TASK_BACKGROUND, nullptr);
    EXPECT_TRUE(fore->indexFilter().allFiles());
    EXPECT_TRUE(fore->indexFilter().matches("anything.bin"));

    FileFilterMask docs(FileFilterMask::Custom);
    docs.setIncludeText("*.doc");
    // The new filter reaches a set created before it, and the background set still accepts what it
    // did. Matching ignores case, so "A.DOC" passes "*.doc".
    registry.setIndexFilter(docs, VFS_TASK_FOREGROUND);
    EXPECT_TRUE(fore->indexFilter().matches("A.DOC"));
    EXPECT_FALSE(fore->indexFilter().matches("a.txt"));
    EXPECT_TRUE(back->indexFilter().matches("a.txt"));
    EXPECT_EQ(registry.defaultFilter().includeText(), "*.doc");

    // A provider reaches the filter through its set; without a set it fails loudly.
    ExtensionsPlugin plugin;
    VFSProvider loose(&plugin);
    // EXPECT_THROW would check the type alone; the handler also reads function and message, and
    // FAIL() covers the case that nothing is thrown.
    try {
        loose.indexFilters();
        FAIL() << "no exception";
    } catch (const except::BaseException &e) {
        EXPECT_EQ(e.function(), "VFSProvider::indexFilters");
        EXPECT_EQ(e.message(), "No defined providers list");
    }
    loose.setProviders(fore);
    EXPECT_TRUE(loose.indexFilterAccepts("x.doc"));
    EXPECT_FALSE(loose.indexFilterAccepts("x.pdf"));
}
