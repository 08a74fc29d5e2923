/*
 * Checks which plug-ins a registry keeps, the order in which a provider set asks them to recognise
 * a stream, and how their answers change that order. The fixture registers the fakes, empties the
 * shared script and counter tables, then builds a registry and one foreground set from it. Tests
 * steer the fakes through scripts() and read the effect back from askCount() and
 * recognitionOrder(). Two tests do without the fixture: one builds a registry from its own factory
 * list, with nulls, a repeat and a failing plug-in, the other uses the process-wide instance.
 */
#include "vfsfakes.h"

#include "vfs/textplugin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <unicode/putil.h>

#include <memory>

using namespace fakes;

namespace {

// Reads by index, so one comparison covers both which plug-ins were kept and the place of each.
QList<QByteArray> pluginOrder(const VFSPluginRegistry &r)
{
    QList<QByteArray> ids;
    for (int i = 0; i < r.pluginCount(); ++i)
        ids.append(r.pluginAt(i)->identifier());
    return ids;
}

SBStreamHolder memory(const QByteArray &bytes)
{
    return SBStreamHolder(new SBMemoryStream_(bytes));
}

struct Fixture : ::testing::Test
{
    void SetUp() override
    {
        registerAllFakes();
        // These tables are shared between tests, so an answer scripted by an earlier test would
        // still steer recognition here.
        scripts().clear();
        askCount().clear();
        registry.reset(new VFSPluginRegistry(registeredPluginFactories()));
        set = registry->createProviders(VFS_TASK_FOREGROUND, nullptr);
        parent.reset(new TracedNode(nullptr, nullptr, nullptr, "parent"));
    }
    std::unique_ptr<VFSPluginRegistry> registry;
    // Belongs to the registry, which deletes it when a set with the same key is created again, so
    // the fixture must not delete it.
    VFSProviders *set = nullptr;
    std::unique_ptr<VFSNode> parent;
};

using Registry = Fixture;

} // namespace

TEST_F(Registry, FixedOrderSortedByIdentifier)
{
    EXPECT_EQ(pluginRegistrationOrder(),
              (QList<QByteArray>{"file", "unc", "unca", "wa", "blacklist", "text", "7zip", "rtf", "msole",
                                 "mp3", "exe", "pdf", "AVInfo", "Picinfo", "outlook", "outlookExpress",
                                 "WindowsMail", "lotusNotes", "Thunderbird"}));
    // Sorted by byte value: digits come before capitals and capitals before small letters, so
    // "7zip" leads and "WindowsMail" stands before "blacklist".
    EXPECT_EQ(pluginOrder(*registry),
              (QList<QByteArray>{"7zip", "AVInfo", "Picinfo", "Thunderbird", "WindowsMail", "blacklist",
                                 "exe", "file", "lotusNotes", "mp3", "msole", "outlook", "outlookExpress",
                                 "pdf", "rtf", "text", "unc", "unca", "wa"}));
    // Ten of the nineteen providers take part in recognition. Location plug-ins such as "file" and
    // "unc" still have a provider but are not asked about content.
    EXPECT_EQ(set->recognitionOrder(), (QList<QByteArray>{"7zip", "AVInfo", "Picinfo", "blacklist", "exe",
                                                          "mp3", "msole", "pdf", "rtf", "text"}));
    EXPECT_EQ(set->providerCount(), 19);

    // The lookup is case-sensitive, and a null identifier finds nothing instead of failing.
    ASSERT_TRUE(registry->pluginById("Thunderbird"));
    EXPECT_FALSE(registry->pluginById("thunderbird"));
    EXPECT_FALSE(registry->pluginById(nullptr));
    EXPECT_STREQ(registry->pluginById("text")->displayName(), "Text Parser");
    EXPECT_STREQ(set->providerForScheme("file")->plugin()->identifier(), "file");

    // A foreign identifier cannot slip into the order.
    EXPECT_FALSE(registerPluginFactory("gzip", &createTextPlugin));
}

TEST(RegistryBuild, DuplicatesNullsAndFailedInit)
{
    // The counter is shared, so it is reset before the registry under test creates and deletes
    // plug-ins.
    pluginsDeleted() = 0;
    const QVector<VFSPluginFactory> factories = {
        nullptr,
        [] { return static_cast<VFSPlugin *>(new ScriptedPlugin("pdf")); },
        [] { return static_cast<VFSPlugin *>(nullptr); },
        [] { return static_cast<VFSPlugin *>(new ScriptedPlugin(nullptr)); },     // no identifier
        [] { return static_cast<VFSPlugin *>(new ScriptedPlugin("pdf", true)); }, // repeated: dropped
        [] {
            auto *p = new ScriptedPlugin("rtf");
            p->failInit = true;
            return static_cast<VFSPlugin *>(p);
        },
    };
    {
        VFSPluginRegistry r(factories);
        // Two plug-ins are gone once the constructor returns: the one without an identifier and
        // the second "pdf". The null factory and the factory that returns null produced nothing to
        // delete.
        EXPECT_EQ(pluginsDeleted(), 2);
        EXPECT_EQ(pluginOrder(r), (QList<QByteArray>{"pdf", "rtf"}));
        EXPECT_FALSE(r.pluginById("pdf")->isLocationPlugin()); // the first one stayed
        // A plug-in that fails to initialise stays in the list, but no set gets a provider for it.
        // That is why "rtf" is absent from the recognition order and unknown as a scheme below.
        EXPECT_FALSE(r.pluginById("rtf")->loaded);

        VFSProviders *s = r.createProviders(1, nullptr);
        EXPECT_EQ(s->recognitionOrder(), QList<QByteArray>{"pdf"});
        vfs::VFSLocElement rtf("rtf", "");
        EXPECT_EQ(s->providerForScheme(rtf), nullptr);

        // Creating the set of a key again replaces (and deletes) the first one.
        providersDeleted() = 0;
        // This call deletes the set behind s, which must not be used from here on.
        VFSProviders *again = r.createProviders(1, nullptr);
        EXPECT_EQ(providersDeleted(), 1);
        EXPECT_EQ(again->key(), 1);
        // A different key adds a second set and leaves the one for key 1 alone, so the counter
        // stays at 1.
        r.createProviders(2, nullptr);
        EXPECT_EQ(providersDeleted(), 1);
    }
    // The registry ended with the block above and deleted "pdf" and "rtf" as well: 2 + 2 = 4.
    EXPECT_EQ(pluginsDeleted(), 4);
}

TEST_F(Registry, TextFoundLateMovesToTheFront)
{
    VFSNode *node = nullptr;
    SBStreamHolder text = memory("plain words of a text file\n");
    ASSERT_EQ(set->recognise(text, parent.get(), parent.get(), "a.txt", &node), VFS_OK);
    // The caller owns the recognised node. This pointer keeps the first one, since node is
    // overwritten by the second recognition below.
    std::unique_ptr<VFSNode> owned(node);
    ASSERT_TRUE(dynamic_cast<TextNode *>(node));
    EXPECT_EQ(askCount().value("pdf"), 1);
    // "text" goes from the last place to the first, and the other nine keep their order among
    // themselves.
    EXPECT_EQ(set->recognitionOrder(), (QList<QByteArray>{"text", "7zip", "AVInfo", "Picinfo", "blacklist",
                                                          "exe", "mp3", "msole", "pdf", "rtf"}));
    // Every earlier provider read from the stream; the text node still starts at byte 0.
    QByteArray out;
    TextAccumSink sink(&out);
    // An item has to be current before readText() can give its text. The name is not wanted here,
    // so null is passed for it.
    ASSERT_EQ(node->nextItem(nullptr), VFS_ITEM_TEXT);
    ASSERT_EQ(node->readText(&sink), VFS_OK);
    EXPECT_EQ(out, "plain words of a text file\n");

    // The next recognition asks "text" first.
    askCount().clear();
    SBStreamHolder again = memory("more text here, and more\n");
    ASSERT_EQ(set->recognise(again, parent.get(), parent.get(), "b.txt", &node), VFS_OK);
    delete node;
    EXPECT_EQ(askCount().value("pdf"), 0);
    EXPECT_EQ(askCount().value("7zip"), 0);
}

TEST_F(Registry, AnswersOtherThanNotMineEndRecognition)
{
    // Place 3 answers 5: the recognition ends there and the order stays.
    scripts()["Picinfo"] = [](SBStreamHolder &) { return VFS_NOTHING_TO_EXTRACT; };
    // Starts as a non-null value, so the check for null below proves that recognise() clears it
    // even when no node is made.
    VFSNode *node = reinterpret_cast<VFSNode *>(1);
    SBStreamHolder s = memory("whatever bytes");
    EXPECT_EQ(set->recognise(s, parent.get(), parent.get(), "x", &node), VFS_NOTHING_TO_EXTRACT);
    EXPECT_EQ(node, nullptr);
    // The stream is handed back at its start, whatever the providers read from it.
    EXPECT_EQ(s->pos(), 0);
    // "blacklist" comes right after "Picinfo", so a count of 0 shows that the walk stopped there.
    EXPECT_EQ(askCount().value("blacklist"), 0);
    EXPECT_EQ(set->recognitionOrder().first(), "7zip");

    // A read error at place 8 ends it too, and moves that provider to the front.
    scripts().clear();
    scripts()["pdf"] = [](SBStreamHolder &) { return VFS_READ_ERROR; };
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end.
    SBStreamHolder binary = memory(QByteArray("\x00\x01\x02\x03\x04\x05", 6));
    EXPECT_EQ(set->recognise(binary, parent.get(), parent.get(), "y", &node), VFS_READ_ERROR);
    EXPECT_EQ(set->recognitionOrder().mid(0, 3), (QList<QByteArray>{"pdf", "7zip", "AVInfo"}));

    // Nobody claims it: 1.
    scripts().clear();
    SBStreamHolder zeros = memory(QByteArray(64, '\0'));
    EXPECT_EQ(set->recognise(zeros, parent.get(), parent.get(), "z", &node), VFS_NOT_APPLICABLE);
    EXPECT_EQ(node, nullptr);
}

TEST_F(Registry, OpenLocationGoesToTheNamedPlugin)
{
    // Empty and unknown locations reach no plug-in; a "file" location reaches the "file" one.
    openedLocations().clear();
    registry->openLocation(vfs::VFSLoc());
    registry->openLocation(vfs::VFSLoc(QStringLiteral("nosuch"), QString()));
    EXPECT_TRUE(openedLocations().isEmpty());
    const vfs::VFSLoc file(QStringLiteral("file"), QString());
    registry->openLocation(file);
    EXPECT_EQ(openedLocations(), QStringList{file.toEscapedText()});
}

TEST(RegistryInstance, LeavesIcuDataDirectoryAlone)
{
    // Copied at once, because the function returns a pointer to text that ICU owns.
    const QByteArray before = u_getDataDirectory();
    QTemporaryDir work;
    const QString old = QDir::currentPath();
    // The instance is created while the temporary directory is current, so a data directory taken
    // from the current path would show in the comparisons below.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    VFSPluginRegistry *r = VFSPluginRegistry::instance();
    // Restored before the assertions, so that a failing one cannot leave later tests in a
    // directory that is about to be removed.
    QDir::setCurrent(old);
    ASSERT_TRUE(r);
    EXPECT_EQ(VFSPluginRegistry::instance(), r);
    EXPECT_EQ(QByteArray(u_getDataDirectory()), before);
    EXPECT_NE(QByteArray(u_getDataDirectory()), QFile::encodeName(work.path()));
    EXPECT_TRUE(r->pluginById("text"));
    EXPECT_TRUE(r->pluginById("blacklist"));
    // Ends the shared instance with this test. r is dangling afterwards.
    VFSPluginRegistry::destroyInstance();
}
