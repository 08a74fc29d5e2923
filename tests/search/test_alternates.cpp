#include "search/kxalternate.h"
#include "search/morphadapter.h"
#include "search/morphologyquery.h"
#include "search/searchquery.h"
#include "tests/search/searchtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using lucene::index::Term;
using lucene::search::BooleanClause;
using lucene::search::BooleanQuery;
using lucene::search::Query;

namespace {

QSet<QString> set(std::initializer_list<const char *> words)
{
    QSet<QString> s;
    for (const char *w : words)
        s.insert(QString::fromUtf8(w));
    return s;
}

// A program folder holding the stand-in plug-in, plus optional marker files.
class ProgramFolder
{
public:
    explicit ProgramFolder(bool withPlugin = true, const char *marker = nullptr)
    {
        if (withPlugin) {
            const QString target = plugin();
            EXPECT_TRUE(QFile::copy(QStringLiteral(TRX_FAKE_MORPH), target));
            // Sets the rights outright instead of keeping those of the built file: the adapter
            // refuses a plug-in that the group or others may write, and a loose umask at build
            // time would otherwise fail every test here.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::ExeOther);
        }
        if (marker) {
            QFile f(dir_.filePath(QString::fromLatin1(marker)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    QString path() const { return dir_.path(); }
    QString plugin() const { return dir_.filePath(QString::fromLatin1(MorphLoader::pluginFileName())); }
    std::unique_ptr<MorphAdapter> adapter() const
    {
        return std::unique_ptr<MorphAdapter>(MorphAdapter::create(QFile::encodeName(path())));
    }

private:
    QTemporaryDir dir_;
};

struct Clause
{
    QString text;
    // As the expected lists below show, 0 is the word itself, 1 a form from the morphology and 2
    // an alias.
    int role;
    float boost;
    // Comparing floats exactly is fine here, as the boosts are 1 or the very constant the query
    // uses.
    bool operator==(const Clause &o) const { return text == o.text && role == o.role && boost == o.boost; }
};

// Lets a failed comparison print readable clauses, such as "tm/0/1".
std::ostream &operator<<(std::ostream &os, const Clause &c)
{
    return os << c.text.toStdString() << "/" << c.role << "/" << c.boost;
}

// The clauses of a rewritten morphology query, all optional role terms on field "f".
std::vector<Clause> rewriteClauses(const char *word, KXAlternate *morphology, KXAlternate *aliases)
{
    const std::wstring text = QString::fromUtf8(word).toStdWString();
    Term *term = _CLNEW Term(L"f", text.c_str());
    MorphologyQuery query(term, morphology, aliases);
    // Terms are reference counted and the query holds its own reference, so ours is given back at
    // once.
    _CLDECDELETE(term);
    std::unique_ptr<Query> rewritten(query.rewrite(nullptr));
    auto *boolean = dynamic_cast<BooleanQuery *>(rewritten.get());
    std::vector<Clause> clauses;
    if (!boolean) {
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and an empty list goes back.
        ADD_FAILURE() << "not a boolean query";
        return clauses;
    }
    std::vector<BooleanClause *> raw(boolean->getClauseCount());
    // Fills the array with pointers to clauses that still belong to the boolean query. The loop
    // copies text, role and boost out before that query is destroyed.
    boolean->getClauses(raw.data());
    for (BooleanClause *c : raw) {
        auto *role = dynamic_cast<RoleTermQuery *>(c->getQuery());
        EXPECT_TRUE(role);
        EXPECT_FALSE(c->isRequired());
        EXPECT_FALSE(c->isProhibited());
        EXPECT_STREQ(role->getTerm(false)->field(), L"f");
        clauses.push_back(
            {QString::fromWCharArray(role->getTerm(false)->text()), role->role(), role->getBoost()});
    }
    return clauses;
}

} // namespace

// Asking for one member of a group gives the whole group, the word itself included. Being in an
// answer does not make a word a key: "tm" yields "trade", but "trade" alone yields nothing.
TEST(CharacterAliases, GroupTable)
{
    KXAlternateCharacterAliases aliases;
    const struct
    {
        const char *word;
        QSet<QString> expected;
    } cases[] = {
        {"№", set({"номер", "number", "№", "no.", "#"})},
        {"#", set({"номер", "number", "№", "no.", "#"})},
        {"§", set({"paragraph", "section", "§", "параграф"})},
        {"(c)", set({"copyright", "(c)", "©"})},
        {"®", set({"registered", "(r)", "®"})},
        {"trade mark", set({"trade mark", "tm", "™", "trade", "mark"})},
        {"tm", set({"trade mark", "tm", "™", "trade", "mark"})},
        {"$", set({"usd", "$"})},
        {"€", set({"euro", "eur", "€"})},
        {"Euro", {}}, // case counts
        {"trade", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(aliases.alternatives(QString::fromUtf8(c.word)), c.expected) << c.word;
    // The table has neither word sets of a given size nor normal forms, so both calls answer empty
    // even for a word it knows.
    EXPECT_TRUE(aliases.alternatives("tm", 5).isEmpty());
    EXPECT_TRUE(aliases.normalForm("tm").isEmpty());
}

TEST(MorphAdapter, LanguagesByScript)
{
    ProgramFolder folder;
    auto morph = folder.adapter();
    ASSERT_NE(morph->handle(), 0u);

    const struct
    {
        const char *word;
        QSet<QString> forms;
    } cases[] = {
        {"дом", set({"дом", "РУС"})}, // Cyrillic: "rus" in Windows-1251
        {"Ёлка", set({"Ёлка", "РУС"})},
        {"grüße", set({"ger", "grüße"})},        // umlaut: "ger" only
        {"house", set({"ger", "eng", "house"})}, // ASCII: "ger" and "eng"
        {"домa", {}},                            // Cyrillic with a Latin "a"
        {"дöм", {}},                             // Cyrillic with an umlaut
        {"café", {}},                            // a letter of neither table
        {"a\xef\xb7\x90", {}},                   // U+FDD0 is no character
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(morph->alternatives(QString::fromUtf8(c.word)), c.forms) << c.word;

    // The limit on word length lies between these two: 126 letters are still looked up, 127 are
    // not.
    EXPECT_FALSE(morph->alternatives(QString(126, QLatin1Char('a'))).isEmpty());
    EXPECT_TRUE(morph->alternatives(QString(127, QLatin1Char('a'))).isEmpty());

    // The normal form is the answer's first word, "eng" before "ger".
    EXPECT_EQ(morph->normalForm("house"), "eng");
    EXPECT_EQ(morph->normalForm(QString::fromUtf8("grüße")), "ger");
    EXPECT_EQ(morph->normalForm(QString::fromUtf8("дом")), QString::fromUtf8("дом"));
    EXPECT_EQ(morph->alternatives("house", 3), set({"house3"}));
}

TEST(MorphAdapter, FailedWarmUpOnlyStopsWordSets)
{
    ProgramFolder folder(true, "warmup-fails");
    auto morph = folder.adapter();
    ASSERT_NE(morph->handle(), 0u);
    morph->waitForLoader();
    const QSet<QString> words = morph->alternatives("house", 2);
    EXPECT_TRUE(words.isEmpty());
    // Forms do not depend on the warm-up, so they must still arrive through the same handle.
    EXPECT_EQ(morph->alternatives("house"), set({"ger", "eng", "house"}));
}

TEST(MorphAdapter, NoPluginAnswersNothing)
{
    struct Case
    {
        const char *what;
        bool plugin;
        const char *marker;
        // Added to the rights the plug-in already has. The other cases leave this empty, and the
        // absent plug-in has no file whose rights could be changed.
        QFile::Permissions extra;
    };
    const Case cases[] = {
        {"absent", false, nullptr, {}},
        {"initialisation fails", true, "init-fails", {}},
        {"plug-in writable by others", true, nullptr, QFile::WriteOther},
        {"plug-in writable by the group", true, nullptr, QFile::WriteGroup},
    };
    for (const Case &c : cases) {
        ProgramFolder folder(c.plugin, c.marker);
        if (c.extra)
            QFile::setPermissions(folder.plugin(), QFile::permissions(folder.plugin()) | c.extra);
        // The adapter is created after the rights are changed, because it judges the file when it
        // loads it. Every refusal looks the same from outside: handle 0 and empty answers.
        auto morph = folder.adapter();
        EXPECT_EQ(morph->handle(), 0u) << c.what;
        EXPECT_TRUE(morph->alternatives("house").isEmpty()) << c.what;
        EXPECT_TRUE(morph->alternatives("house", 2).isEmpty()) << c.what;
        EXPECT_TRUE(morph->normalForm("house").isEmpty()) << c.what;
    }
}

TEST(MorphAdapter, RelativeFolderIsRefused)
{
    // The folder holds a working plug-in and becomes the current one, so "." does lead to it. Only
    // the relative form of the path can be the reason for handle 0.
    ProgramFolder folder;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    {
        std::unique_ptr<MorphAdapter> morph(MorphAdapter::create("."));
        EXPECT_EQ(morph->handle(), 0u);
    }
    // The current folder belongs to the whole process. It is put back before the temporary folder
    // is deleted, so that later tests do not run in a folder that is gone.
    QDir::setCurrent(old);
}

TEST(MorphologyQuery, RewriteWithoutPluginKeepsWordAndAliases)
{
    KXAlternateCharacterAliases aliases;
    ProgramFolder empty(false);
    auto morph = empty.adapter();
    const float a = MorphologyQuery::alternativeBoost;
    // The word comes first with full weight, then the aliases in sorted order with the lower
    // boost. The group contains the word too, so "tm" appears a second time as an alias.
    const std::vector<Clause> expected = {
        {"tm", 0, 1.0f}, {"mark", 2, a},       {"tm", 2, a},
        {"trade", 2, a}, {"trade mark", 2, a}, {QString::fromUtf8("™"), 2, a},
    };
    EXPECT_EQ(rewriteClauses("tm", morph.get(), &aliases), expected);
    // No providers at all: the word alone.
    EXPECT_EQ(rewriteClauses("tm", nullptr, nullptr), (std::vector<Clause>{{"tm", 0, 1.0f}}));
}

TEST(MorphologyQuery, FormsAreLowerCasedWithRoleOne)
{
    KXAlternateCharacterAliases aliases;
    ProgramFolder folder;
    auto morph = folder.adapter();
    const float a = MorphologyQuery::alternativeBoost;
    // The plug-in answers "дом  РУС": both forms in sorted order, then lower-cased.
    const std::vector<Clause> expected = {
        {QString::fromUtf8("дом"), 0, 1.0f},
        {QString::fromUtf8("рус"), 1, a},
        {QString::fromUtf8("дом"), 1, a},
    };
    // The order proves that sorting comes before lower-casing: the capital "Р" sorts ahead of "д",
    // while "рус" in small letters would come after "дом". The alias table knows no group for this
    // word, so no clause has role 2.
    EXPECT_EQ(rewriteClauses("дом", morph.get(), &aliases), expected);
}

TEST(MorphologyQuery, CopiesAndEquality)
{
    KXAlternateCharacterAliases aliases;
    Term *term = _CLNEW Term(L"f", L"word");
    MorphologyQuery query(term, nullptr, &aliases);
    RoleTermQuery role(term, RoleTermQuery::Alias);
    lucene::search::TermQuery plain(term);
    // All three queries have taken their own reference to the term by now, so the test can drop
    // its own.
    _CLDECDELETE(term);
    query.setBoost(2.0f);

    std::unique_ptr<Query> copy(query.clone());
    auto *morphCopy = dynamic_cast<MorphologyQuery *>(copy.get());
    ASSERT_TRUE(morphCopy);
    // A copy points to the same alias provider and does not clone it, so the provider must outlive
    // the query and its copies.
    EXPECT_EQ(morphCopy->aliases(), &aliases);
    EXPECT_EQ(morphCopy->getBoost(), 2.0f);
    EXPECT_TRUE(query.equals(copy.get()));
    EXPECT_EQ(query.hashCode(), copy->hashCode());
    EXPECT_STREQ(query.getObjectName(), "MorphologyQuery");
    EXPECT_FALSE(query.equals(&plain));

    std::unique_ptr<Query> roleCopy(role.clone());
    // The clone has to stay a role term; a plain term query would lose the role, and this cast
    // would give null.
    EXPECT_EQ(dynamic_cast<RoleTermQuery *>(roleCopy.get())->role(), RoleTermQuery::Alias);
    // CLucene's own code takes a role term for a term query.
    EXPECT_TRUE(role.instanceOf(lucene::search::TermQuery::getClassName()));
    // Compared from the plain side the role makes no difference, whereas the morphology query
    // above is not equal to the plain term it was built from.
    EXPECT_TRUE(plain.equals(&role));
}

TEST(MorphologyQuery, SearchFindsFormsAndAliasesUnlessCaseSensitive)
{
    KXAlternateCharacterAliases aliases;
    ProgramFolder folder;
    auto morph = folder.adapter();
    searchtest::MemoryIndex index;
    // The stand-in plug-in gives "рус" as a form of "дом".
    index.add(
        {{"c:text", QString::fromUtf8("рус")}, {"c:text_csf", QString::fromUtf8("рус")}, {"path", "/form"}});
    // Neither document contains "дом" or "€", so each can be found only through an alternative:
    // the first by a form, the second by an alias.
    index.add({{"c:text", "euro"}, {"c:text_csf", "euro"}, {"path", "/alias"}});

    SearchQuery query(morph.get(), &aliases);
    query.setText(QString::fromUtf8("дом €"));
    // Asking the index for its reader closes the writer, so both documents must have been added by
    // now.
    query.prepare({"c:text"}, {}, index.reader(), false, 0.5, false);
    QStringList found = index.search(query.rewrittenQuery(), L"path");
    // Hits come in order of score, which is not what this test is about.
    found.sort();
    EXPECT_EQ(found, (QStringList{"/alias", "/form"}));

    // Case-sensitive: the word and its aliases, no forms.
    query.prepare({"c:text_csf"}, {}, index.reader(), false, 0.5, true);
    // The same SearchQuery is prepared again for the other field. "рус" is in that field as well,
    // so its absence is due to the forms being left out and not to missing text.
    EXPECT_EQ(index.search(query.rewrittenQuery(), L"path"), QStringList{"/alias"});
}
