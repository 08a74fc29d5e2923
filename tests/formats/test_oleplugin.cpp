// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/oleplugin.h"
#include "formats/registerformats.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"
#include "tests/indexing/support/walkindex.h"
#include "vfs/vfsregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using formathelp::HostNode;
using formathelp::Item;

namespace {

// Outcome of one recognition: the provider's return code and the node it made. The node is owned
// here, so a test that leaves early through a failed ASSERT still frees it.
struct Recognised
{
    int result = -1;
    std::unique_ptr<VFSNode> node;
};

// The returned node outlives this call, so the plugin, provider and host it was made with are
// static and stay valid until the program ends. The provider is built after the plugin it points
// to and is therefore destroyed before it.
Recognised recognise(const QString &relative)
{
    static OlePlugin plugin;
    static OleProvider provider(&plugin);
    static HostNode host;
    Recognised out;
    const QByteArray bytes = testutil::readFile(testutil::fixture(relative));
    // An empty read is recorded as a failure but does not stop the helper, so a missing fixture is
    // named in the output before the caller's own checks fail.
    EXPECT_FALSE(bytes.isEmpty()) << relative;
    SBStreamHolder stream(new SBMemoryStream_(bytes));
    VFSNode *raw = nullptr;
    out.result = provider.recognise(stream, &host, &host, "doc", &raw);
    // raw starts as null, so if the provider hands out no node, the owner simply stays empty and
    // callers can compare it with nullptr.
    out.node.reset(raw);
    return out;
}

QStringList names(const QList<Item> &items)
{
    QStringList out;
    for (const Item &item : items)
        out.append(QString::fromUtf8(item.name));
    return out;
}

// Returns the text of the first item with this name. An absent item also gives an empty string, so
// callers check the number of items first where the difference matters.
QString textOf(const QList<Item> &items, const char *name)
{
    for (const Item &item : items)
        if (item.name == name)
            return QString::fromUtf8(item.text);
    return QString();
}

// A compound file whose tables are broken, from the manifest of the reader's fixtures.
QString brokenCompoundFile()
{
    QFile manifest(testutil::fixture("ole/cfb/manifest.txt"));
    if (!manifest.open(QIODevice::ReadOnly))
        return QString();
    while (!manifest.atEnd()) {
        // A line counts if it has exactly three fields divided by single blanks, with "1" second
        // and "0" third. For example "x.bin 1 0" would give "ole/cfb/x.bin". The first match wins.
        const QList<QByteArray> f = manifest.readLine().trimmed().split(' ');
        if (f.size() == 3 && f[1] == "1" && f[2] == "0")
            return "ole/cfb/" + QString::fromUtf8(f[0]);
    }
    // Empty means that no line matched; the caller asserts on this so that it never tests the bare
    // directory path.
    return QString();
}

} // namespace

TEST(OlePlugin, NodeChosenByTheStreamsItHolds)
{
    struct Case
    {
        const char *file;
        int result;
        const char *mime;
        QStringList items;
    };
    // The expected lists name the items in order. "" is the document text, which has no name of
    // its own.
    const QString summary = QStringLiteral("Summary Information");
    const Case cases[] = {
        {"ole/office/crafted/crafted8.xls", 0, "application/vnd.ms-excel", {"", summary}},
        // "WordDocument" wins over "Workbook"; no summary stream, no summary item.
        {"ole/office/crafted/word-and-workbook.doc", 0, "application/msword", {""}},
        {"ole/office/crafted/biff5.xls", 0, "application/vnd.ms-excel", {""}}, // read from "Book"
        {"ole/office/crafted/crafted.ppt", 0, "application/vnd.ms-powerpoint", {"", summary}},
        {"ole/office/crafted/summary-only.msi", 0, "application/vnd.ms-installer", {""}},
        {"ole/office/crafted/nothing-known.cfb", 5, nullptr, {}},
        {"ole/office/calc.fods", 1, nullptr, {}},
        {"ole/office/summary.doc", 0, "application/msword", {"", summary}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Recognised r = recognise(c.file);
        EXPECT_EQ(r.result, c.result);
        // A row without a mime type expects a refusal, so there is no node to question and the
        // next row follows.
        if (!c.mime) {
            EXPECT_EQ(r.node, nullptr);
            continue;
        }
        ASSERT_NE(r.node, nullptr);
        EXPECT_STREQ(r.node->mimeType(), c.mime);
        // Comparing whole lists checks names, order and number at once, so an unexpected extra
        // item fails too.
        EXPECT_EQ(names(formathelp::readItems(r.node.get())), c.items);
    }
    const QString broken = brokenCompoundFile();
    ASSERT_FALSE(broken.isEmpty());
    EXPECT_EQ(recognise(broken).result, VFS_NOTHING_TO_EXTRACT);
}

TEST(OlePlugin, ItemsHoldTheTextAndTheSummaryLines)
{
    Recognised msi = recognise("ole/office/crafted/summary-only.msi");
    ASSERT_NE(msi.node, nullptr);
    // This file has a single unnamed item, as the table in the test above shows, so its property
    // lines are looked up under "" and not under "Summary Information".
    const QString properties = textOf(formathelp::readItems(msi.node.get()), "");
    EXPECT_TRUE(properties.startsWith(QString::fromUtf8("Title: Report été\n"))) << properties;

    struct Case
    {
        const char *file;
        const char *text;
        const char *title;
        const char *author;
    };
    const Case cases[] = {
        {"ole/office/summary.doc", "Swarming season begins", "Beekeeping notes", "Cleo Marsh"},
        {"ole/office/biff8.xls", "marmalade", "Quarterly ledger", "Ann Weaver"},
        {"ole/office/slides.ppt", "Grafting walnuts", "Orchard plans", "Ben Carter"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Recognised r = recognise(c.file);
        ASSERT_NE(r.node, nullptr);
        const QList<Item> items = formathelp::readItems(r.node.get());
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].result, 0);
        EXPECT_TRUE(textOf(items, "").contains(QLatin1String(c.text))) << textOf(items, "");
        const QString lines = textOf(items, "Summary Information");
        // The line break in the pattern pins the end of the value: a title that went on after
        // "Beekeeping notes" would not match.
        EXPECT_TRUE(lines.contains(QStringLiteral("Title: %1\n").arg(c.title))) << lines;
        EXPECT_TRUE(lines.contains(QStringLiteral("Author: %1\n").arg(c.author))) << lines;
    }
}

TEST(OlePlugin, PluginAnswers)
{
    OlePlugin plugin;
    EXPECT_STREQ(plugin.identifier(), "msole");
    EXPECT_STREQ(plugin.displayName(), "MS OLE2 Container");
    EXPECT_EQ(plugin.priority(), 210);
    EXPECT_FALSE(plugin.isLocationPlugin());
    EXPECT_EQ(plugin.mainExtensions(), "doc docx ppt pptx xls xlsx pps ppsx");
    EXPECT_EQ(plugin.imageExtensions(), QString());
    std::unique_ptr<VFSProvider> provider(plugin.createProvider());
    ASSERT_NE(provider, nullptr);
    // The pointer starts as a non-null dummy so that the null check at the end proves that
    // recognise() clears it even when it refuses an empty stream. The dummy is never dereferenced
    // here.
    VFSNode *node = reinterpret_cast<VFSNode *>(1);
    SBStreamHolder none;
    EXPECT_EQ(provider->recognise(none, nullptr, nullptr, "x", &node), VFS_NOT_APPLICABLE);
    EXPECT_EQ(node, nullptr);
}

TEST(OlePlugin, OfficeFilesIndexedByTheWalkAreFound)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/office";
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const char *name : {"summary.doc", "biff8.xls", "slides.ppt"})
        ASSERT_TRUE(QFile::copy(testutil::fixture(QStringLiteral("ole/office/") + name), dir + "/" + name));

    // The factory is registered first and the existing registry instance dropped after it, so that
    // the indexing below does not run with an instance made before the factory was known.
    registerPluginFactory("msole", &createOlePlugin);
    VFSPluginRegistry::destroyInstance();
    {
        // The block around the indexer ends its life before the registry instance is destroyed
        // below.
        walktest::FolderIndexer indexer(tmp.path() + "/t.index");
        ASSERT_GE(indexer.index({dir}), 3);
        struct Case
        {
            const char *word;
            const char *field;
            const char *file;
        };
        // The field is the plugin id, a colon and the item name, so document text is searched
        // under "msole:" with nothing after it. The words are in lower case while the titles start
        // with a capital.
        const Case cases[] = {
            {"lindens", "msole:", "summary.doc"},
            {"marmalade", "msole:", "biff8.xls"},
            {"walnuts", "msole:", "slides.ppt"},
            {"beekeeping", "msole:Summary Information", "summary.doc"},
            {"ledger", "msole:Summary Information", "biff8.xls"},
            {"orchard", "msole:Summary Information", "slides.ppt"},
        };
        for (const Case &c : cases) {
            const QStringList hits = indexer.search(c.word, c.field);
            ASSERT_EQ(hits.size(), 1) << c.word << " " << hits.join(", ");
            EXPECT_TRUE(hits[0].contains(QLatin1String(c.file))) << hits[0];
        }
    }
    // Registrations are shared by the whole process, so the factory is taken out again and the
    // instance that knew it is dropped, for the tests that run later.
    registerPluginFactory("msole", nullptr);
    VFSPluginRegistry::destroyInstance();
}

TEST(OlePlugin, JoinsTheFixedOrder)
{
    registerFormatPlugins();
    const QVector<VFSPluginFactory> factories = registeredPluginFactories();
    VFSPluginRegistry registry(factories);
    VFSPlugin *plugin = registry.pluginById("msole");
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->loaded);
    for (const char *id : {"rtf", "msole", "pdf"})
        registerPluginFactory(id, nullptr);
}

namespace {

// Reports a stop from the first question on, so work that asks it ends at its first check.
class StopNow : public TaskState
{
public:
    bool isStopped() override { return true; }
};

} // namespace

TEST(OlePlugin, StopRequestEndsTheDocumentText)
{
    VFSPluginRegistry registry(QVector<VFSPluginFactory>{&createOlePlugin});
    StopNow stop;
    // The stop state is given when the providers are created, not with each document, so it holds
    // for all three files below.
    VFSProviders *set = registry.createProviders(VFS_TASK_BACKGROUND, &stop);
    HostNode host;
    for (const char *file : {"ole/office/biff8.xls", "ole/office/slides.ppt", "ole/office/summary.doc"}) {
        SCOPED_TRACE(file);
        SBStreamHolder h(new SBMemoryStream_(testutil::readFile(testutil::fixture(file))));
        VFSNode *raw = nullptr;
        // Recognition must still succeed: a stop cuts the text short but does not change which
        // node is chosen.
        ASSERT_EQ(set->recognise(h, &host, &host, "doc", &raw), VFS_OK);
        std::unique_ptr<VFSNode> node(raw);
        const QList<Item> items = formathelp::readItems(node.get());
        ASSERT_EQ(items.size(), 2);
        // Nothing but separators.
        EXPECT_EQ(items[0].result, 0);
        EXPECT_EQ(QString::fromUtf8(items[0].text).remove(QChar(0x200B)), QString());
        // The summary is still delivered under the same stop request.
        EXPECT_TRUE(textOf(items, "Summary Information").startsWith("Title: "));
    }
}
