// Words of the data cloud: the query text with a word added or taken out through the real
// query parser, the panel waiting for a running search to end before it searches again,
// and the cloud of a real search over a real index.
#include "gui/cloudkeywords.h"
#include "gui/datacloud.h"
#include "gui/qkxhomemainwindowskinnedpart.h"
#include "gui/wordcloudwidget.h"

#include "core/settingsfiles.h"
#include "indexing/indexdata.h"
#include "indexing/indexpool.h"
#include "search/corecomponents.h"
#include "search/searchengine.h"
#include "search/searchquery.h"
#include "tests/common/testutil.h"
#include "tests/indexing/support/walkindex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsTextItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <random>

namespace {

using cloudkeywords::addedText;

// Folds the success flag and the output text into one string, so that a single comparison covers
// both. "<nothing done>" stands for a false return, and "<untouched>" would show up if the call
// reported success without writing the text.
QString removed(const QString &current, const QString &keyword, bool caseSensitive = false)
{
    QString text = QStringLiteral("<untouched>");
    if (!cloudkeywords::removedText(current, keyword, caseSensitive, &text))
        return QStringLiteral("<nothing done>");
    return text;
}

TEST(CloudKeywords, AddingAppendsTheWordQuotedWhenItHasASpace)
{
    // The last argument picks the joint: true puts && between the old text and the word, false
    // only a space.
    EXPECT_EQ(addedText("report", "annual plan", true), "report && \"annual plan\"");
    EXPECT_EQ(addedText("", "budget", false), "budget");
    // The operator is written even when there is nothing in front of it.
    EXPECT_EQ(addedText("", "budget", true), "&& budget");
    // Only the added word loses its outer spaces; the leading space of the current text is kept.
    EXPECT_EQ(addedText(" report", "  budget ", false), " report budget") << "the word is trimmed";
    // A file mask stays inside the text; the search puts it in front once more.
    EXPECT_EQ(addedText("*.doc report", "plan", false), "*.doc report plan");
}

TEST(CloudKeywords, RemovingGoesThroughTheQueryParser)
{
    // The text left over is written anew from the parsed query, so its form can change where no
    // word goes: "budget~" comes back as "budget~0.5", and "report && budget" without budget
    // becomes "+report". A word that is not in the query still counts as success, as the last row
    // shows: it gets the query back, not "<nothing done>".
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
    // The quote is never closed here, and the next query has a bracket without a partner. Neither
    // parses, so the helper must see a false return rather than a partly edited text.
    EXPECT_EQ(removed("report \"annual plan", "report"), "<nothing done>");
    EXPECT_EQ(removed("report ]", "report"), "<nothing done>");
    EXPECT_EQ(removed("*.doc report", "report"), "<nothing done>") << "a leading asterisk is refused";
}

TEST(CloudKeywords, CaseSensitiveQueriesKeepTheirCaseInTheText)
{
    // The flag governs the case of the words that stay, not the match: "budget" takes out "Budget"
    // both times, while the remaining word is "Report" with the flag and "report" without it.
    EXPECT_EQ(removed("Report Budget", "budget", true), "Report");
    EXPECT_EQ(removed("Report Budget", "budget", false), "report");
}

// Closes any modal box the search button may raise in a build where it searches.
class ModalCloser
{
public:
    ModalCloser()
    {
        // A modal box runs its own event loop inside the call that opened it, and this timer still
        // fires there. Without it the test would hang in that call.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                // The text is read before the close below. Other modal widgets are closed too, but
                // leave no text.
                if (auto *box = qobject_cast<QMessageBox *>(w))
                    texts_ << box->text();
                w->close();
            }
        });
        timer_.start(50);
    }
    // The texts of the message boxes closed so far.
    QStringList texts() const { return texts_; }

private:
    QTimer timer_;
    QStringList texts_;
};

// The engine is built on components_ and the panel on engine_, both through plain pointers, so
// they are made in that order and released in reverse. All three are null until makePanel().
// Settings, skins root and index pool are shared by the whole process, so they are reset around
// each test.
class KeywordPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        QFile::remove(dataDirPath() + "/user.ini");
        SettingsPtr user = userSettings();
        user->clear();
        user->sync();
        // The pool is reloaded after the settings are cleared, so that it does not keep indexes
        // from an earlier test.
        IndexPool::instance()->reload();
        QKXHomeMainWindowSkinnedPart::setSkinsRoot(testutil::binDir() + "/skins");
        config_.skins = QStringList{"default"};
        config_.currentSkin = 0;
        config_.language = "en";
    }
    void TearDown() override
    {
        // Released by hand, because the objects must be gone before the pool is emptied and
        // reloaded below, and member destructors would run only after that.
        panel_.reset();
        engine_.reset();
        components_.reset();
        // The data file of the working index lies in tmp_, which goes away with the fixture; the
        // list must not name it any longer.
        cmnt::saveWorkingIndices({});
        userSettings()->clear();
        userSettings()->sync();
        IndexPool::instance()->reload();
    }
    QString path(const QString &rel) const { return tmp_.path() + "/" + rel; }

    // The pool's one working index, walked from folder.
    void indexIntoPool(const QString &folder)
    {
        const QString dat = path("work.dat");
        IndexDataBase data(IndexDataStorage{dat, true, cmnt::IndexId()});
        data.setLocations({walktest::fileLocation(folder)});
        cmnt::saveWorkingIndices({data.storageInfo()});
        {
            // The inner block destroys the indexer before the modules are switched to read-only
            // and the pool is reloaded.
            walktest::FolderIndexer indexer(indexDirFromDataFile(dat));
            ASSERT_GT(indexer.index({folder}), 0);
        }
        IndexData::setReadOnlyModules(true);
        IndexPool::instance()->reload();
        ASSERT_EQ(CoreComponents::workingIndexPaths().size(), 1);
    }
    // Tests that search real files call indexIntoPool() first, so that the components are created
    // over a filled pool.
    void makePanel()
    {
        components_ = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), path("data"));
        engine_ = std::make_unique<QKXSearchEngine>(components_.get());
        panel_ = std::make_unique<QKXHomeMainWindowSkinnedPart>(&config_, engine_.get());
    }
    // A search of text that has ended.
    void searchAndWait(const QString &text)
    {
        QSignalSpy done(engine_.get(), &QKXSearchEngine::signal_searchdone);
        QSignalSpy aborted(engine_.get(), &QKXSearchEngine::signal_searchaborted);
        engine_->startSearch(false, false, {}, text, false, false, 0.0, false);
        // Waits at most 600 times 50 ms, about 30 seconds. qWait keeps the event loop running
        // meanwhile.
        for (int i = 0; i < 600 && engine_->isSearching(); ++i)
            QTest::qWait(50);
        ASSERT_FALSE(engine_->isSearching());
        // One more turn of the event loop for whatever is still queued when the search ends.
        QTest::qWait(50);
    }
    // The text in the box, which can differ from the text the engine last searched for. The tests
    // rely on that difference.
    QString searchText() const { return panel_->comboSearch()->currentText(); }

    QTemporaryDir tmp_;
    QKXHomeMainWindowSkinnedPartConfig config_;
    std::unique_ptr<CoreComponents> components_;
    std::unique_ptr<QKXSearchEngine> engine_;
    std::unique_ptr<QKXHomeMainWindowSkinnedPart> panel_;
};

TEST_F(KeywordPanelTest, WithoutARunningSearchTheTextChangesAtOnce)
{
    ModalCloser closer;
    // The search button searches the checked folders: the tree checks the working index's.
    ASSERT_TRUE(testutil::writeFile(path("docs/words.txt"), "report budget\n"));
    indexIntoPool(path("docs"));
    makePanel();
    // The search goes straight to the engine, past the search box.
    searchAndWait(" report budget");
    panel_->onRemoveKeywordAndStartSearch("Report");
    EXPECT_EQ(searchText(), "budget");
    // No location is checked in this panel: the search button answers with its warning.
    EXPECT_TRUE(closer.texts().contains("Define a search area")) << "the search button slot ran";

    searchAndWait(" report");
    panel_->onAddKeywordAndStartSearch("annual plan", true);
    // Adding keeps the searched text as it was, leading space included, whereas the removal above
    // returned text rewritten by the parser.
    EXPECT_EQ(searchText(), " report && \"annual plan\"");
}

TEST_F(KeywordPanelTest, RemovingFromAnEmptyQueryDoesNothing)
{
    ModalCloser closer;
    makePanel();
    panel_->comboSearch()->setEditText("typed but not searched");
    const int history = panel_->comboSearch()->count();
    // The word stands in the box, but no search has run, so the query it would be taken from is
    // empty.
    panel_->onRemoveKeywordAndStartSearch("typed");
    EXPECT_EQ(searchText(), "typed but not searched");
    EXPECT_EQ(panel_->comboSearch()->count(), history);
}

TEST_F(KeywordPanelTest, ARunningSearchIsStoppedAndTheNewTextWaitsForItsEnd)
{
    ModalCloser closer;
    // 1,100 words of one prefix: the search of "zq*" waits for an answer to its clause
    // limit question, so it surely runs until it is stopped.
    QDir().mkpath(path("docs"));
    // The words run from zq1000 to zq2099, so all are different and all match the prefix.
    QByteArray words;
    for (int i = 0; i < 1100; ++i)
        words += "zq" + QByteArray::number(1000 + i) + ' ';
    ASSERT_TRUE(testutil::writeFile(path("docs/words.txt"), words));
    indexIntoPool(path("docs"));
    makePanel();

    // The spy exists before the search starts, so the signal cannot be missed.
    QSignalSpy aborted(engine_.get(), &QKXSearchEngine::signal_searchaborted);
    engine_->startSearch(false, false, {}, " zq*", false, false, 0.0, false);
    ASSERT_TRUE(engine_->isSearching());
    // Typed without the leading space of the searched text. The space in the final " zq* &&
    // budget" thus shows that the word was added to the engine's query and not to the box.
    panel_->comboSearch()->setEditText("zq*");

    panel_->onAddKeywordAndStartSearch("budget", true);
    EXPECT_EQ(searchText(), "zq*") << "nothing changes before the search has ended";
    ASSERT_TRUE(aborted.wait(30000));
    // The signal ends the wait above; the short pause gives the panel time to act on it.
    QTest::qWait(20);
    EXPECT_EQ(searchText(), " zq* && budget");

    // A stop by the user drops a pending word.
    searchAndWait(" plan");
    engine_->startSearch(false, false, {}, " zq*", false, false, 0.0, false);
    ASSERT_TRUE(engine_->isSearching());
    panel_->comboSearch()->setEditText("as typed");
    panel_->onRemoveKeywordAndStartSearch("zq");
    // The cancel slot is called directly, while the removal is still waiting for the search to
    // end.
    panel_->m_buttonSearchCancel_clicked(false, panel_->buttonSearchCancel());
    // Long enough for a word that was still pending to be applied, which would replace "as typed".
    QTest::qWait(300);
    EXPECT_EQ(searchText(), "as typed");
}

class RealCloudTest : public KeywordPanelTest
{
};

TEST_F(RealCloudTest, TheCloudOfARealSearchShowsTheWordsAroundTheHits)
{
    // Three texts contain "orchard". The fourth does not, so its words must stay out of the cloud.
    const char *texts[] = {
        "The orchard grows apples and pears beside the river. Apples ripen slowly.",
        "Our orchard keeps apples and cherries near the river bank.",
        "An old orchard of pears along the river meadow.",
        "Engines and gears, nothing else in this manual.",
    };
    int n = 0;
    for (const char *t : texts)
        ASSERT_TRUE(testutil::writeFile(path(QStringLiteral("docs/doc%1.txt").arg(n++)), t));
    ModalCloser closer;
    indexIntoPool(path("docs"));
    makePanel();
    searchAndWait(" orchard");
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
    // The entries belong to the caller. They are deleted right after showCloud(), and the checks
    // below read only the widget's own items.
    std::vector<DataCloudEntry *> entries = cloud.build();

    WordCloudWidget widget;
    // A fixed seed gives the same random numbers on every run.
    std::mt19937 rng(3);
    // The mask clears the top bit, so the int is never negative: 0xffffffff becomes 2147483647.
    widget.setRandomSource([&] { return int(rng() & 0x7fffffff); });
    widget.resize(360, 240);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.showCloud(entries, queryTexts);
    qDeleteAll(entries);
    // Runs the timer slot by hand instead of waiting for the clock.
    for (int i = 0; i < 20; ++i)
        widget.timeout();

    QMap<QString, const CloudItem *> shown;
    for (const CloudItem *item : widget.items())
        shown.insert(item->text, item);
    ASSERT_TRUE(shown.contains("orchard"));
    EXPECT_TRUE(shown.value("orchard")->queryWord);
    EXPECT_EQ(widget.items().first()->text, "orchard") << "the query word comes first";
    // Each of these words occurs in at least two of the three hits.
    for (const char *word : {"apples", "pears", "river"}) {
        ASSERT_TRUE(shown.contains(word)) << word;
        EXPECT_FALSE(shown.value(word)->queryWord);
    }
    // The first three occur only in the text that was not found; "the" and "and" do occur in the
    // hits and must be left out all the same.
    for (const char *word : {"engines", "gears", "manual", "the", "and"})
        EXPECT_FALSE(shown.contains(word)) << word;
    // Clicking a word hands it on for the query.
    QSignalSpy added(&widget, &WordCloudWidget::keywordAddedToQuery);
    const QGraphicsTextItem *river = shown.value("river")->sceneItem;
    // A graphics view receives its mouse events through the viewport, so the centre of the word is
    // mapped from item to scene to viewport coordinates.
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::NoModifier,
                      widget.mapFromScene(river->mapToScene(river->boundingRect().center())));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), "river");

    // The panel turns it into the next query.
    panel_->onAddKeywordAndStartSearch(added.at(0).at(0).toString(), false);
    EXPECT_EQ(searchText(), " orchard river");
}

} // namespace
