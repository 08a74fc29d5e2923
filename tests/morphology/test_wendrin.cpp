// The morphology plug-in through a real search: the forms of English, German and
// Russian words, regular and irregular, found in an index; and the word alone without
// the plug-in.

#include "morphology/wordforms.h"
#include "search/kxalternate.h"
#include "search/morphadapter.h"
#include "search/searchquery.h"
#include "tests/search/searchtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// A program folder holding the real plug-in and the packed word forms the build made.
class ProgramFolder
{
public:
    explicit ProgramFolder(bool withPlugin)
    {
        if (!withPlugin)
            return;
        const QString plugin = dir_.filePath(QString::fromLatin1(MorphLoader::pluginFileName()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(TRX_WENDRIN), plugin));
        QFile::setPermissions(plugin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("morphology")));
        for (const char *code : {"eng", "ger", "rus"}) {
            const QString name = QStringLiteral("%1.forms").arg(QLatin1String(code));
            EXPECT_TRUE(QFile::copy(QDir(QStringLiteral(TRX_WORD_FORMS)).filePath(name),
                                    dir_.filePath(QStringLiteral("morphology/") + name)))
                << code << ": the build packs each language from its installed dictionary";
        }
    }
    std::unique_ptr<MorphAdapter> adapter() const
    {
        return std::unique_ptr<MorphAdapter>(MorphAdapter::create(QFile::encodeName(dir_.path())));
    }

private:
    QTemporaryDir dir_;
};

struct Pair
{
    const char *query, *document;
};

// Each document holds one word; the paths of the documents a query finds.
class WordIndex
{
public:
    explicit WordIndex(const std::vector<Pair> &pairs)
    {
        for (const Pair &p : pairs) {
            const QString word = QString::fromUtf8(p.document);
            index_.add({{"c:text", word}, {"path", word}});
        }
    }
    QStringList find(KXAlternate *morphology, const QString &text)
    {
        KXAlternateCharacterAliases aliases;
        SearchQuery query(morphology, &aliases);
        query.setText(text);
        query.prepare({"c:text"}, {}, index_.reader(), false, 0.5, false);
        return index_.search(query.rewrittenQuery(), L"path");
    }

private:
    searchtest::MemoryIndex index_;
};

// Query words and a form each must find, regular ones from the spelling dictionaries
// and irregular ones from the lists beside them.
const std::vector<Pair> &pairs()
{
    static const std::vector<Pair> table = {
        // English
        {"milestones", "milestone"},
        {"milestone", "milestones"},
        {"houses", "housing"},
        {"walked", "walks"},
        {"happier", "happy"},
        {"went", "go"},
        {"go", "gone"},
        {"children", "child"},
        {"mice", "mouse"},
        {"better", "good"},
        // German
        {"gehst", "gehen"},
        {"machte", "machen"},
        {"häuser", "hauses"},
        {"kindern", "kind"},
        {"ging", "gehen"},
        {"gehen", "gingen"},
        {"gegangen", "geht"},
        {"sprach", "sprechen"},
        {"warst", "gewesen"},
        {"hattest", "gehabt"},
        // Russian
        {"письмами", "письмо"},
        {"письмо", "письмами"},
        {"домами", "дом"},
        {"читала", "читать"},
        {"людьми", "человек"},
        {"человек", "людьми"},
        {"детей", "ребенок"},
        {"шли", "идти"},
    };
    return table;
}

} // namespace

TEST(MorphologyPlugin, SearchFindsRegularAndIrregularForms)
{
    ProgramFolder folder(true);
    auto morph = folder.adapter();
    ASSERT_NE(morph->handle(), 0u);
    WordIndex index(pairs());
    for (const Pair &p : pairs()) {
        const QStringList found = index.find(morph.get(), QString::fromUtf8(p.query));
        EXPECT_TRUE(found.contains(QString::fromUtf8(p.document)))
            << p.query << " finds " << found.join(QLatin1Char(' ')).toStdString();
    }
    // Words of no dictionary stay as typed.
    EXPECT_TRUE(morph->alternatives(QStringLiteral("qzxv")).isEmpty());
}

TEST(MorphologyPlugin, BaseFormsComeFirst)
{
    ProgramFolder folder(true);
    auto morph = folder.adapter();
    const struct
    {
        const char *word, *base;
    } cases[] = {
        {"milestones", "milestone"}, {"went", "go"},         {"children", "child"}, {"ging", "gehen"},
        {"häuser", "haus"},          {"письмами", "письмо"}, {"людьми", "человек"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(morph->normalForm(QString::fromUtf8(c.word)).toLower(), QString::fromUtf8(c.base))
            << c.word;
    const QSet<QString> set = morph->alternatives(QStringLiteral("milestones"), 2);
    EXPECT_EQ(set.size(), 2);
    EXPECT_TRUE(set.contains(QStringLiteral("milestone")));
    EXPECT_TRUE(morph->alternatives(QStringLiteral("milestones"), 0).isEmpty());
}

// The plug-in keeps its answers up to a bound, then starts again: the same word gets the
// same forms before, while and after.
TEST(MorphologyPlugin, KeptAnswersStayTheSame)
{
    ProgramFolder folder(true);
    auto morph = folder.adapter();
    const QSet<QString> before = morph->alternatives(QStringLiteral("went"));
    EXPECT_TRUE(before.contains(QStringLiteral("go")));
    EXPECT_EQ(morph->alternatives(QStringLiteral("went")), before);
    for (int i = 0; i < 9000; ++i)
        morph->alternatives(QStringLiteral("w%1x").arg(i));
    EXPECT_EQ(morph->alternatives(QStringLiteral("went")), before);
    EXPECT_EQ(morph->normalForm(QString::fromUtf8("людьми")), QString::fromUtf8("человек"));
}

TEST(MorphologyPlugin, WithoutThePluginWordsAreSearchedAsTyped)
{
    ProgramFolder folder(false);
    auto morph = folder.adapter();
    EXPECT_EQ(morph->handle(), 0u);
    WordIndex index({{"milestones", "milestone"}, {"milestones", "milestones"}});
    EXPECT_EQ(index.find(morph.get(), QStringLiteral("milestones")), QStringList{"milestones"});
    EXPECT_EQ(index.find(nullptr, QStringLiteral("milestone")), QStringList{"milestone"});
}
