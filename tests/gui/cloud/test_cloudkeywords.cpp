// Words of the data cloud: the query text with a word added or taken out through the real
// query parser, the panel waiting for a running search to end before it searches again,
// and the cloud of a real search over a real index.
#include "gui/cloud/cloudkeywords.h"
#include "gui/cloud/datacloud.h"
#include "gui/cloud/wordcloudwidget.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/results/contentpages.h"

#include "search/searchengine.h"
#include "search/searchquery.h"
#include "tests/common/testutil.h"
#include "tests/gui/guifixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsTextItem>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <random>

namespace {

using cloudkeywords::addedText;

QString removed(const QString &current, const QString &keyword, bool caseSensitive = false)
{
    QString text = QStringLiteral("<untouched>");
    if (!cloudkeywords::removedText(current, keyword, caseSensitive, &text))
        return QStringLiteral("<nothing done>");
    return text;
}

TEST(CloudKeywords, AddingAppendsTheWordQuotedWhenItHasASpace)
{
    EXPECT_EQ(addedText("report", "annual plan", true), "report && \"annual plan\"");
    EXPECT_EQ(addedText("", "budget", false), "budget");
    EXPECT_EQ(addedText("", "budget", true), "&& budget");
    EXPECT_EQ(addedText(" report", "  budget ", false), " report budget") << "the word is trimmed";
    // A file mask stays inside the text; the search puts it in front once more.
    EXPECT_EQ(addedText("*.doc report", "plan", false), "*.doc report plan");
}

TEST(CloudKeywords, RemovingGoesThroughTheQueryParser)
{
    const struct
    {
        const char *query;
        const char *word;
        const char *left;
    } cases[] = {
        {"report budget", "Report", "budget"}, // terms compare without case
        {" report budget", " report ", "budget"},
        {"\"annual plan\" budget", "annual plan", "budget"},
        {"\"annual plan\" budget", "Annual  Plan", "budget"},
        {"\"annual plan\" budget", "annual", "\"annual plan\" budget"}, // a phrase goes whole or not at all
        {"\"annual plan report\" budget", "annual plan", "\"annual plan report\" budget"},
        {"budget~ report", "budget", "budget~0.5 report"}, // fuzzy terms stay
        {"budg* report", "budg", "budg* report"},
        {"report && budget", "budget", "+report"},
        {"+report -budget plan", "plan", "+report -budget"},
        {"(report budget) plan", "report", "(budget) plan"},
        {"(report) plan", "report", "plan"},
        {"budget", "budget", ""}, // the last word: an empty search text
        {"report budget", "plan", "report budget"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(removed(c.query, c.word), c.left) << c.query << " - " << c.word;
}

TEST(CloudKeywords, RemovingDoesNothingForAnEmptyOrRefusedQuery)
{
    EXPECT_EQ(removed("", "report"), "<nothing done>");
    EXPECT_EQ(removed("   ", "report"), "<nothing done>");
    EXPECT_EQ(removed("report \"annual plan", "report"), "<nothing done>");
    EXPECT_EQ(removed("report ]", "report"), "<nothing done>");
    EXPECT_EQ(removed("*.doc report", "report"), "<nothing done>") << "a leading asterisk is refused";
}

TEST(CloudKeywords, CaseSensitiveQueriesKeepTheirCaseInTheText)
{
    EXPECT_EQ(removed("Report Budget", "budget", true), "Report");
    EXPECT_EQ(removed("Report Budget", "budget", false), "report");
}

// Closes any modal box the search button may raise in a build where it searches.
class ModalCloser
{
public:
    ModalCloser()
    {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        timer_.start(50);
    }

private:
    QTimer timer_;
};

class KeywordPanelTest : public HomePanelFixture
{
protected:
    // Waits until no search runs.
    void waitForEnd()
    {
        for (int i = 0; i < 1200 && engine_->isSearching(); ++i)
            QTest::qWait(50);
        ASSERT_FALSE(engine_->isSearching());
        QTest::qWait(50);
    }
    // The search button with text in the search bar.
    void search(const QString &text)
    {
        panel_->comboSearch()->setEditText(text);
        panel_->m_buttonSearch_clicked(false, panel_->buttonSearch());
    }
    void writeDocs(const QStringList &texts)
    {
        int n = 0;
        for (const QString &t : texts)
            ASSERT_TRUE(testutil::writeFile(path(QStringLiteral("docs/doc%1.txt").arg(n++)), t.toUtf8()));
    }
    QString searchText() const { return panel_->comboSearch()->currentText(); }
};

TEST_F(KeywordPanelTest, WithoutARunningSearchTheTextChangesAndTheSearchStartsAtOnce)
{
    ModalCloser closer;
    writeDocs({"the report and the budget", "an annual plan for the budget"});
    indexIntoPool(path("docs"));
    makePanel(path("data"));
    search("report budget");
    waitForEnd();
    EXPECT_EQ(engine_->queryText(), " report budget");

    panel_->onRemoveKeywordAndStartSearch("Report");
    EXPECT_EQ(searchText(), "budget");
    EXPECT_EQ(engine_->queryText(), " budget") << "the search started again";
    waitForEnd();
    EXPECT_EQ(engine_->results(false).size(), 2);

    panel_->onAddKeywordAndStartSearch("annual plan", true);
    EXPECT_EQ(searchText(), " budget && \"annual plan\"");
    EXPECT_EQ(engine_->queryText(), "  budget && \"annual plan\"");
    waitForEnd();
    EXPECT_EQ(engine_->results(false).size(), 1);
}

TEST_F(KeywordPanelTest, RemovingFromAnEmptyQueryDoesNothing)
{
    ModalCloser closer;
    makePanel(path("data"));
    panel_->comboSearch()->setEditText("typed but not searched");
    const int history = panel_->comboSearch()->count();
    panel_->onRemoveKeywordAndStartSearch("typed");
    EXPECT_EQ(searchText(), "typed but not searched");
    EXPECT_EQ(panel_->comboSearch()->count(), history);
    EXPECT_FALSE(engine_->isSearching());
}

TEST_F(KeywordPanelTest, ARunningSearchIsStoppedAndTheNewSearchWaitsForItsEnd)
{
    ModalCloser closer;
    // 1,100 words of one prefix: the search of "zq*" waits for an answer to its clause
    // limit question, so it surely runs until it is stopped.
    QByteArray words;
    for (int i = 0; i < 1100; ++i)
        words += "zq" + QByteArray::number(1000 + i) + ' ';
    writeDocs({QString::fromLatin1(words), "budget"});
    indexIntoPool(path("docs"));
    makePanel(path("data"));

    QSignalSpy aborted(engine_.get(), &QKXSearchEngine::signal_searchaborted);
    search("zq*");
    ASSERT_TRUE(engine_->isSearching());
    QTest::qWait(200);
    ASSERT_TRUE(engine_->isSearching());

    panel_->onAddKeywordAndStartSearch("budget", true);
    EXPECT_EQ(searchText(), "zq*") << "nothing changes before the search has ended";
    ASSERT_TRUE(aborted.wait(30000));
    QTest::qWait(50);
    EXPECT_EQ(searchText(), " zq* && budget");
    EXPECT_EQ(engine_->queryText(), "  zq* && budget") << "the new search took over";
    EXPECT_TRUE(engine_->isSearching());

    // A stop by the user drops a pending word.
    panel_->onRemoveKeywordAndStartSearch("budget");
    panel_->m_buttonSearchCancel_clicked(false, panel_->buttonSearchCancel());
    QTest::qWait(300);
    EXPECT_EQ(searchText(), " zq* && budget");
    EXPECT_FALSE(engine_->isSearching());
}

class RealCloudTest : public KeywordPanelTest
{
};

TEST_F(RealCloudTest, TheCloudOfARealSearchShowsTheWordsAroundTheHits)
{
    const char *texts[] = {
        "The orchard grows apples and pears beside the river. Apples ripen slowly.",
        "Our orchard keeps apples and cherries near the river bank.",
        "An old orchard of pears along the river meadow.",
        "Engines and gears, nothing else in this manual.",
    };
    QStringList docs;
    for (const char *t : texts)
        docs << t;
    writeDocs(docs);
    ModalCloser closer;
    indexIntoPool(path("docs"));
    makePanel(path("data"));
    search("orchard");
    waitForEnd();
    const QList<QKXSearchEngineResult> results = engine_->results(false);
    ASSERT_EQ(results.size(), 3);

    // As the result page feeds it: the query's words first, then every snippet.
    DataCloud cloud(engine_.get());
    const QSet<QString> queryTexts = components_->indexQuery()->termTexts();
    EXPECT_EQ(queryTexts, QSet<QString>{"orchard"});
    cloud.select(queryTexts.values());
    for (const QKXSearchEngineResult &r : results) {
        ASSERT_FALSE(r.snippet().tokens.isEmpty()) << r.location().toEscapedText().toStdString();
        cloud.addSnippet(r.snippet().tokens, r.snippet().tokenTypes);
    }
    EXPECT_EQ(cloud.documentCount(), 3);
    std::vector<DataCloudEntry *> entries = cloud.build();

    WordCloudWidget widget;
    std::mt19937 rng(3);
    widget.setRandomSource([&] { return int(rng() & 0x7fffffff); });
    widget.resize(360, 240);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.showCloud(entries, queryTexts);
    qDeleteAll(entries);
    for (int i = 0; i < 20; ++i)
        widget.timeout();

    QMap<QString, const CloudItem *> shown;
    for (const CloudItem *item : widget.items())
        shown.insert(item->text, item);
    ASSERT_TRUE(shown.contains("orchard"));
    EXPECT_TRUE(shown.value("orchard")->queryWord);
    EXPECT_EQ(widget.items().first()->text, "orchard") << "the query word comes first";
    for (const char *word : {"apples", "pears", "river"}) {
        ASSERT_TRUE(shown.contains(word)) << word;
        EXPECT_FALSE(shown.value(word)->queryWord);
    }
    for (const char *word : {"engines", "gears", "manual", "the", "and"})
        EXPECT_FALSE(shown.contains(word)) << word;
    // Clicking a word hands it on for the query.
    QSignalSpy added(&widget, &WordCloudWidget::keywordAddedToQuery);
    const QGraphicsTextItem *river = shown.value("river")->sceneItem;
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::NoModifier,
                      widget.mapFromScene(river->mapToScene(river->boundingRect().center())));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), "river");

    // The file page's own cloud shows the same words, and its words reach the panel,
    // which turns them into the next query and searches again.
    auto *page = qobject_cast<QKXContentPageSearchEngineTableResult *>(panel_->contentPages().at(0));
    ASSERT_TRUE(page && page->cloudWidget());
    QSet<QString> pageWords;
    for (const CloudItem *item : page->cloudWidget()->items())
        pageWords << item->text;
    for (const char *word : {"orchard", "apples", "pears", "river"})
        EXPECT_TRUE(pageWords.contains(word)) << word;
    // The advanced-search page's AND choice (on at first) joins the word with "&&".
    ASSERT_TRUE(panel_->isDataCloudAndSelected());
    emit page->cloudWidget()->keywordAddedToQuery(added.at(0).at(0).toString());
    EXPECT_EQ(searchText(), " orchard && river");
    EXPECT_EQ(engine_->queryText(), "  orchard && river");
    waitForEnd();
    EXPECT_EQ(engine_->results(false).size(), 3);
    emit page->cloudWidget()->keywordRemovedFromQuery("orchard");
    EXPECT_EQ(searchText(), "+river");
    waitForEnd();
    EXPECT_EQ(engine_->results(false).size(), 3);
}

} // namespace
