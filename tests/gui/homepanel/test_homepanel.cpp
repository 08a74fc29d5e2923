// The home panel: its left panel and saved layout, the search history, the filter groups
// and their result sets, page switching, the toolbar, skins and translated texts.
#include "gui/cloud/datacloud.h"
#include "gui/cloud/wordcloudwidget.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/homepanel/statusbarmanager.h"
#include "gui/results/contentpages.h"
#include "gui/web/infochannel.h"

#include "core/settingsfiles.h"
#include "search/corecomponents.h"
#include "search/searchengine.h"
#include "skin/sidetabs.h"
#include "skin/skinnedbutton.h"
#include "tests/common/testutil.h"
#include "tests/gui/guifixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// The base fixture resets user.ini and the folders, and this one adds the components, the engine
// and a list of three skins, of which index 2 is "testflat". The panel itself is left to each
// test, because it reads its settings while it is built: a test first writes what the panel should
// find, then calls make(). closePanel() ends the round trip by destroying the panel and handing
// out the settings it wrote.
class HomePanelTest : public HomePanelFixture
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base only returns from the base's own SetUp(). This wrapper stops
        // here too, so that no components are built over an invalid temporary folder.
        ASSERT_NO_FATAL_FAILURE(HomePanelFixture::SetUp());
        components_ = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), tmp_.path());
        engine_ = std::make_unique<QKXSearchEngine>(components_.get());
        config_.skins = QStringList{"default", "contrast", "testflat"};
    }
    QKXHomeMainWindowSkinnedPart *make()
    {
        // The new panel is built before the assignment destroys the old one, so with a panel still
        // open the old one would write its settings after the new one had read them. Tests that
        // need a second start therefore close the first panel before. The pointer returned stays
        // owned by panel_.
        panel_ = std::make_unique<QKXHomeMainWindowSkinnedPart>(&config_, engine_.get());
        return panel_.get();
    }
    // Destroys the panel (which writes its settings) and answers the settings.
    SettingsPtr closePanel()
    {
        panel_.reset();
        return userSettings();
    }
};

// The splitter widths stored in user.ini.
QList<int> savedSplitterSizes(QSettings &user)
{
    // The result is the stored length, 0 when the array is missing, so missing sizes come back as
    // an empty list and fail the comparison with the expected widths.
    const int n = user.beginReadArray("SIZE_POS/central_splitter");
    QList<int> sizes;
    for (int i = 0; i < n; ++i) {
        user.setArrayIndex(i);
        sizes << user.value("width").toInt();
    }
    // Leaves the array's group; without this, later keys read through the same settings object
    // would be looked up below it.
    user.endArray();
    return sizes;
}

QStringList items(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

TEST_F(HomePanelTest, AFreshStartShowsTheCollapsedLeftPanelAndTheFilePage)
{
    QKXHomeMainWindowSkinnedPart *p = make();
    EXPECT_EQ(p->savedSplitterSizes(), QList<int>({200, 600}));
    EXPECT_FALSE(p->leftPanelExpanded());
    // Equal minimum and maximum widths pin the collapsed panel at 43, so the splitter handle
    // cannot give it another size.
    EXPECT_EQ(p->leftPanel()->minimumWidth(), 43);
    EXPECT_EQ(p->leftPanel()->maximumWidth(), 43);
    EXPECT_EQ(p->leftPanelButton()->text(), ">>>");
    EXPECT_TRUE(p->leftPanelLabel()->isHidden());
    EXPECT_EQ(p->currentPage(), 0);
    ASSERT_GE(p->toolItems().size(), 2);
    EXPECT_TRUE(p->toolItems().at(0)->button()->isChecked());
    EXPECT_FALSE(p->toolItems().at(1)->button()->isChecked());
    EXPECT_EQ(p->toolItems().at(0)->button()->text(), "Files on PC");
    EXPECT_EQ(p->toolItems().at(1)->button()->text(), "E-mails");
    EXPECT_EQ(p->minimumSize(), QSize(750, 450));

    SettingsPtr user = closePanel();
    // A start that ends without a click on a tool button stores -1, not the 0 of the page that was
    // shown.
    EXPECT_EQ(user->value("PAGES/lastpage").toInt(), -1);
    EXPECT_FALSE(user->value("SIZE_POS/central_splitter_expanded").toBool());
    // The remembered widths are stored, although the collapsed panel was only 43 wide.
    EXPECT_EQ(savedSplitterSizes(*user), QList<int>({200, 600}));
}

TEST_F(HomePanelTest, CollapseAndExpandRestoreTheSizesAndADragCollapses)
{
    QKXHomeMainWindowSkinnedPart *p = make();
    p->resize(1000, 700);
    p->show();
    // The splitter has its real sizes only after the window has been shown and laid out, so events
    // are handled before each reading of them.
    QApplication::processEvents();
    p->buttonLeftPanelPressed(); // expand
    QApplication::processEvents();
    EXPECT_TRUE(p->leftPanelExpanded());
    EXPECT_EQ(p->leftPanelButton()->text(), "<<<");
    EXPECT_EQ(p->leftPanel()->minimumWidth(), 209);
    EXPECT_EQ(p->leftPanel()->maximumWidth(), 4105);
    p->splitter()->setSizes({320, 600});
    QApplication::processEvents();
    // The sizes are read back instead of being taken as 320 and 600: the splitter spreads the
    // width it really has over its parts, and those two numbers need not add up to it.
    const QList<int> before = p->splitter()->sizes();
    p->buttonLeftPanelPressed(); // collapse
    QApplication::processEvents();
    EXPECT_FALSE(p->leftPanelExpanded());
    EXPECT_EQ(p->splitter()->sizes().at(0), 43);
    p->buttonLeftPanelPressed(); // expand again
    QApplication::processEvents();
    EXPECT_EQ(p->splitter()->sizes(), before);

    // A drag of the handle as far left as it goes (the panel's minimum width) collapses;
    // any move while collapsed expands.
    p->splitter()->setSizes({0, 5000}); // the handle dragged to the far left
    QApplication::processEvents();
    // setSizes() does not emit splitterMoved(), so the slot is called by hand with a position and
    // a handle index, as the signal would pass them.
    p->onSplitterMoved(150, 1);
    EXPECT_FALSE(p->leftPanelExpanded());
    // The position is further left than in the call before, yet the panel expands: while it is
    // collapsed, the move itself counts and not where it ends.
    p->onSplitterMoved(60, 1);
    EXPECT_TRUE(p->leftPanelExpanded());

    // Ending collapsed stores the remembered sizes, not the collapsed ones.
    p->splitter()->setSizes({300, 600});
    QApplication::processEvents();
    const QList<int> remembered = p->splitter()->sizes();
    p->buttonLeftPanelPressed();
    SettingsPtr user = closePanel();
    EXPECT_FALSE(user->value("SIZE_POS/central_splitter_expanded").toBool());
    EXPECT_EQ(savedSplitterSizes(*user), remembered);
}

TEST_F(HomePanelTest, SearchHistoryKeepsTenCaseSensitiveEntriesNewestFirst)
{
    SettingsPtr user = userSettings();
    // Written before make(), as the panel fills its search box from these keys while it is built.
    user->setValue("RES_HISTORY/0", "X");
    user->setValue("RES_HISTORY/1", "T");
    user->setValue("RES_HISTORY/2", "Y");
    QKXHomeMainWindowSkinnedPart *p = make();
    EXPECT_EQ(items(p->comboSearch()), QStringList({"X", "T", "Y"}));
    // The stored entries are only offered in the list; the newest one must not appear as a query
    // already typed.
    EXPECT_TRUE(p->comboSearch()->currentText().isEmpty());

    // Each step works on the list the step before left. "T" is known and moves to the front, "t"
    // differs in case and is added as a new entry, and the empty query changes nothing.
    const struct
    {
        const char *query;
        QStringList expected;
    } steps[] = {{"T", {"T", "X", "Y"}}, {"t", {"t", "T", "X", "Y"}}, {"", {"t", "T", "X", "Y"}}};
    for (const auto &s : steps) {
        p->insertHistory(s.query);
        EXPECT_EQ(items(p->comboSearch()), s.expected) << s.query;
    }
    // Twelve new queries on top of the four entries make sixteen, of which the newest ten stay:
    // q11 down to q2. The four old entries, q0 and q1 drop out.
    for (int i = 0; i < 12; ++i)
        p->insertHistory(QString("q%1").arg(i));
    EXPECT_EQ(p->comboSearch()->count(), 10);
    EXPECT_EQ(p->comboSearch()->itemText(0), "q11");
    EXPECT_EQ(p->comboSearch()->itemText(9), "q2");
}

TEST_F(HomePanelTest, AShorterHistoryNeverBringsStaleEntriesBack)
{
    SettingsPtr user = userSettings();
    // The empty value stands in the first slot, so the reader has to step over it and not take it
    // for the end of the history.
    user->setValue("RES_HISTORY/0", "");
    user->setValue("RES_HISTORY/1", "only");
    for (int i = 2; i < 10; ++i)
        user->setValue(QString("RES_HISTORY/%1").arg(i), QString("old%1").arg(i));
    QKXHomeMainWindowSkinnedPart *p = make();
    // Ten slots less the empty one.
    EXPECT_EQ(p->comboSearch()->count(), 9);
    while (p->comboSearch()->count() > 1)
        p->comboSearch()->removeItem(1);
    user = closePanel();
    EXPECT_EQ(user->value("RES_HISTORY/0").toString(), "only");
    // With one entry left, slots 1 to 9 must lose their old values, or the next start would offer
    // them again. The check accepts both a removed key and an empty value.
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(user->value(QString("RES_HISTORY/%1").arg(i)).toString().isEmpty()) << i;
    // The next start shows the one entry.
    QKXHomeMainWindowSkinnedPart *again = make();
    EXPECT_EQ(items(again->comboSearch()), QStringList({"only"}));
}

TEST_F(HomePanelTest, TheFilterGroupsRegisterElevenResultSetsWithLowerCaseMimeStrings)
{
    // The engine may hold sets before the panel adds its own, so all indices below count from
    // here.
    const int before = engine_->resultSetCount();
    QKXHomeMainWindowSkinnedPart *p = make();
    ASSERT_EQ(engine_->resultSetCount(), before + 11);
    // There are thirteen group names but only eleven new result sets, so a position in this list
    // is not the index of a set.
    EXPECT_EQ(p->filterGroupNames(),
              QStringList({"msword", "msexcel", "msppoint", "office", "txt", "pix", "sound", "video", "files_plain",
                           "mail_attach", "archive", "file_name", "all"}));
    const struct
    {
        int set;
        QStringList mimes;
    } expected[] = {{1, {"application/msword", "text/rtf"}},
                    {2, {"application/vnd.ms-excel"}},
                    {3, {"application/vnd.ms-powerpoint"}},
                    {4, {}},
                    {6, {"image/jpeg", "image/png", "image/gif", "image/tiff", "image/x-jng", "image/x-ms-bmp"}},
                    {7, {"audio"}},
                    {8, {"video"}},
                    {10, {}},
                    {11, {}}};
    // The numbers in the table start at 1 while the engine's indices start at 0, hence the -1.
    // Number 1 is the set at index before, and number 11 is the last one added, at before + 10.
    for (const auto &e : expected)
        EXPECT_EQ(engine_->resultSet(before - 1 + e.set)->mimeStrings, e.mimes) << e.set;
    // The fifth set, which the table leaves out because only its size and one member are checked;
    // the ninth follows in the same way at before + 8.
    const QStringList txt = engine_->resultSet(before + 4)->mimeStrings;
    EXPECT_EQ(txt.size(), 8);
    EXPECT_TRUE(txt.contains("application/vnd.oasis.opendocument.presentation"));
    const QStringList plain = engine_->resultSet(before + 8)->mimeStrings;
    EXPECT_EQ(plain.size(), 47);
    EXPECT_TRUE(plain.contains("windowsmail/message"));
    // The mixed-case spelling must be gone, not just joined by a lower-case copy.
    EXPECT_FALSE(plain.contains("WindowsMail/message"));
    EXPECT_EQ(plain.last(), "windowsmail/attachment");

    // Thirteen checked buttons; their counters start as "00" and the file page, shown at
    // once, writes its counts (none yet); three dividers shown.
    ASSERT_EQ(p->filterButtons().size(), 13);
    for (QSkinnedButton *b : p->filterButtons()) {
        EXPECT_TRUE(b->isChecked());
        // A filter button reaches its counter only through its associated object, so a missing
        // link is a fatal failure here, before the pointer is used.
        auto *counter = qobject_cast<QSkinnedButton *>(b->associatedObject());
        ASSERT_TRUE(counter);
        EXPECT_EQ(counter->text(), "0");
    }
    const QList<QSkinnedButton *> dividers = p->filterDividers();
    EXPECT_FALSE(dividers[0]->isHidden());
    EXPECT_TRUE(dividers[1]->isHidden());
    EXPECT_FALSE(dividers[2]->isHidden());
    EXPECT_FALSE(dividers[3]->isHidden());
}

TEST_F(HomePanelTest, AFilterClickTogglesBeforeThePagesAndACountOfZeroDisablesOpenAndPrint)
{
    QKXHomeMainWindowSkinnedPart *p = make();
    QSkinnedButton *word = p->filterButtons().at(0);
    // The pages' filter slots run after the panel's toggle.
    bool seenChecked = true;
    QObject::connect(p->contentPages().at(0), &QObject::destroyed, [] {});
    // Slots run in the order they were connected. This one is connected after the panel was built,
    // so it sees what the panel's own slot left. The flag starts as true, so a slot that never ran
    // would fail the check as well.
    QObject::connect(word, &QSkinnedButton::click, [&](bool, QObject *b) {
        seenChecked = qobject_cast<QSkinnedButton *>(b)->isChecked();
    });
    QSignalSpy filtered(static_cast<QKXContentPageSearchEngineTableResult *>(p->contentPages().at(0)),
                        &QKXContentPageSearchEngineTableResult::resultsfiltered);
    // The signal is emitted directly, without a mouse event; its second argument tells the slots
    // which button was clicked.
    emit word->click(true, word);
    EXPECT_FALSE(word->isChecked());
    EXPECT_FALSE(seenChecked);
    // One click must filter the file page once; a second connection to the same button would show
    // up here as a count of 2.
    EXPECT_EQ(filtered.count(), 1);
    emit word->click(true, word);
    EXPECT_TRUE(word->isChecked());

    p->resultsfiltered(5);
    EXPECT_TRUE(p->buttonPreview()->isEnabledState());
    EXPECT_TRUE(p->buttonPrint()->isEnabledState());
    p->resultsfiltered(0);
    EXPECT_FALSE(p->buttonPreview()->isEnabledState());
    EXPECT_FALSE(p->buttonPrint()->isEnabledState());
    // The count of 2 enables both buttons while the file page is shown. After the switch to page
    // 1, a count of 0 must leave them as they were.
    p->resultsfiltered(2);
    p->setCurrentPage(1);
    p->resultsfiltered(0);
    EXPECT_TRUE(p->buttonPreview()->isEnabledState());
    EXPECT_TRUE(p->buttonPrint()->isEnabledState());
}

TEST_F(HomePanelTest, PagesShowTheirBarsAndRewireThePrintButton)
{
    QKXHomeMainWindowSkinnedPart *p = make();
    // Counts the clicks that the print button passes on to the web print button, which is how
    // printing reaches the web page.
    QSignalSpy webPrint(p->buttonWebPrint(), &QSkinnedButton::click);
    const struct
    {
        int page;
        bool filterBar, preview, print, printEnabled;
        // The order of the rows matters. The panel starts on page 0, so each row is a real change
        // of page, and the return from page 2 to page 0 checks that the forwarding to the web
        // print button is taken back.
        int webPrints; // after a click on the print button
    } rows[] = {{1, true, false, false, false, 0}, {2, false, false, true, true, 1}, {0, true, true, true, false, 0}};
    for (const auto &r : rows) {
        // Cleared for each row, so that webPrints counts the clicks of that page alone.
        webPrint.clear();
        p->setCurrentPage(r.page);
        EXPECT_EQ(p->currentPage(), r.page);
        EXPECT_EQ(!p->panelFilterBar()->isHidden(), r.filterBar) << r.page;
        EXPECT_TRUE(p->panelWebBar()->isHidden()) << r.page;
        if (r.page != 2) {
            EXPECT_EQ(!p->buttonPreview()->isHidden(), r.preview) << r.page;
        }
        EXPECT_EQ(!p->buttonPrint()->isHidden(), r.print) << r.page;
        if (r.print) {
            EXPECT_EQ(p->buttonPrint()->isEnabledState(), r.printEnabled) << r.page;
            // Emitting the signal passes by the button's enabled state. The 0 expected on page 0,
            // where the button is disabled, therefore speaks for the connection and not for a
            // click that was blocked.
            emit p->buttonPrint()->click(true, p->buttonPrint());
            EXPECT_EQ(webPrint.count(), r.webPrints) << r.page;
        }
    }
    // Showing the current page again changes nothing.
    QWidget *widget = p->currentPageWidget();
    // Used as a marker: the switch to page 0 in the last row left the button disabled, so a second
    // full run of that switch would disable it again.
    p->buttonPrint()->setEnabledState(true);
    p->setCurrentPage(0);
    EXPECT_EQ(p->currentPageWidget(), widget);
    EXPECT_TRUE(p->buttonPrint()->isEnabledState());
}

TEST_F(HomePanelTest, TheDataCloudTabShowsTheCloudOfTheCurrentPage)
{
    QKXHomeMainWindowSkinnedPart *p = make();
    auto *filePage = qobject_cast<QKXContentPageSearchEngineTableResult *>(p->contentPages().value(0));
    auto *mailPage = qobject_cast<QKXContentPageSearchEngineTableResult *>(p->contentPages().value(1));
    ASSERT_TRUE(filePage && mailPage && filePage->sideTabs());
    // What each page's search left in its cloud.
    DataCloudEntry fileWord{"spreadsheet", 1.0, {}};
    DataCloudEntry mailWord{"invitation", 1.0, {}};
    // The cloud is given pointers to the local entries, which live until the test's end.
    filePage->cloudWidget()->showCloud({&fileWord}, {});
    mailPage->cloudWidget()->showCloud({&mailWord}, {});
    // Only the file page's side tabs are looked at, even for the mail page: the second tab holds
    // one stack, and a change of page is expected to bring that page's cloud to its front.
    auto *stack = qobject_cast<QStackedWidget *>(filePage->sideTabs()->widget(1));
    ASSERT_TRUE(stack);
    // When the stack shows something other than a word cloud the list stays empty, so a wrong
    // widget fails the comparison instead of crashing the test.
    auto shownWords = [stack] {
        QStringList words;
        if (auto *cloud = qobject_cast<WordCloudWidget *>(stack->currentWidget()))
            for (const CloudItem *item : cloud->items())
                words << item->text;
        return words;
    };
    // Goes back and forth between the two clouds, then over the web page, whose tab content is not
    // compared, to see the file page's cloud come back after it.
    for (int page : {1, 0, 1, 2, 0}) {
        p->setCurrentPage(page);
        if (page == 2)
            continue;
        EXPECT_EQ(shownWords(), QStringList(page == 0 ? "spreadsheet" : "invitation")) << page;
    }
}

TEST_F(HomePanelTest, WebSearchAddressesEncodeTheQuery)
{
    // An empty query leaves the placeholder %Q in the address, where its percent sign is encoded
    // as %25. Blanks at the ends are dropped and a run of blanks between words becomes one "+".
    // "&" and "#" become %26 and %23, so that they stay part of the query.
    const struct
    {
        const char *query;
        const char *address;
    } cases[] = {{"", "http://s.example/find?q=%25Q"},
                 {"cats", "http://s.example/find?q=cats"},
                 {"  black   cats ", "http://s.example/find?q=black+cats"},
                 {"a&b #c", "http://s.example/find?q=a%26b+%23c"}};
    // The three values are the address, the placeholder in it that the query replaces, and the
    // text put between words.
    GLData entry{"http://s.example/find?q=%Q", "%Q", "+"};
    for (const auto &c : cases) {
        const QUrl url = QKXHomeMainWindowSkinnedPart::webSearchUrl(entry, c.query);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString(c.address)) << c.query;
        // A "#" left as it is would cut the address there and turn the rest into the fragment.
        EXPECT_EQ(url.fragment(), QString()) << c.query;
    }

    // A channel of content.xml in the placeholder mode encodes the same way.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral("<ITEM id='w' name='Web' icon='web' url='http://s.example/' "
                                              "searchurl='http://s.example/s?q=QQ' searchparam='QQ' "
                                              "searchparamconcat='!4'/>")));
    QKXHomeMainWindowSkinnedPartConfig config;
    config.language = "en";
    QKXInfoChannelCategory channel(&config);
    channel.readFromXml(doc.documentElement());
    EXPECT_EQ(channel.name(), "Web");
    // Unlike webSearchUrl(), a channel answers an empty query with its plain address and not with
    // the search address.
    EXPECT_EQ(channel.searchUrl("").toString(), "http://s.example/");
    EXPECT_EQ(channel.searchUrl("x&y#z").toString(QUrl::FullyEncoded), "http://s.example/s?q=x%26y%23z");
}

TEST_F(HomePanelTest, TheLastPageIsRestoredAndAnUnknownOneFallsBackToFiles)
{
    // The stored number, the page shown and the tool button checked. The numbers 7 and -3 name no
    // page and lead to page 0.
    const struct
    {
        int stored;
        int page;
        int checked;
    } cases[] = {{1, 1, 1}, {0, 0, 0}, {7, 0, 0}, {-3, 0, 0}};
    for (const auto &c : cases) {
        userSettings()->setValue("PAGES/lastpage", c.stored);
        QKXHomeMainWindowSkinnedPart *p = make();
        EXPECT_EQ(p->currentPage(), c.page) << c.stored;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(p->toolItems().at(i)->button()->isChecked(), i == c.checked) << c.stored;
        // The panel writes its own last page when it goes, so it goes before the next case stores
        // its number and before the next make() builds another panel.
        panel_.reset();
    }
    // A click on the mail tool button is stored as the last page.
    QKXHomeMainWindowSkinnedPart *p = make();
    p->m_listToolButtons_clicked(true, p->toolItems().at(1)->button());
    EXPECT_EQ(p->currentPage(), 1);
    EXPECT_EQ(closePanel()->value("PAGES/lastpage").toInt(), 1);
}

TEST_F(HomePanelTest, ClosingWithOpenDialogsDeletesEachOnce)
{
    QKXHomeMainWindowSkinnedPart *p = make();
    // A QPointer turns null when its object is deleted, which lets the test see after close()
    // whether the panel deleted the object.
    QPointer<QObject> a = new QObject;
    QPointer<QObject> b = new QObject;
    p->addDialog(a);
    p->addDialog(b);
    // Nobody calls removeDlg() for this one, so the panel has to notice the deletion by itself;
    // otherwise close() would delete the object a second time.
    delete b.data(); // closed by the user first
    EXPECT_EQ(p->openDialogCount(), 1);
    // No object lies at this address, so the panel may only compare the pointer with its list;
    // reading through it would crash.
    p->removeDlg(reinterpret_cast<QObject *>(0x1)); // not listed: nothing changes
    EXPECT_EQ(p->openDialogCount(), 1);
    p->close();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(p->openDialogCount(), 0);
}

namespace {

// Every widget the skin table names, with the element of its current state.
QList<QPair<QWidget *, QString>> probes(QKXHomeMainWindowSkinnedPart *p)
{
    // The element names fit the state in which the test takes its picture: no search was made, so
    // new search, preview and print are disabled, and the filter buttons are still checked. A
    // change of those starting states needs other names here.
    QList<QPair<QWidget *, QString>> out = {
        {p->panelToolbarLogo(), "toolbar_logo"},
        {p->dividerSearch(), "search_divider"},
        {p->buttonHelp(), "help_button"},
        {p->buttonNewSearch(), "new_search_button_disabled"},
        {p->buttonPreview(), "preview_button_disabled"},
        {p->buttonPrint(), "print_button_disabled"},
    };
    // A hidden divider paints nothing, so the picture would show what lies behind it.
    for (QSkinnedButton *d : p->filterDividers())
        if (!d->isHidden())
            out.append({d, "filter_divider"});
    for (QSkinnedButton *b : p->filterButtons())
        out.append({b, "filter_button_checked"});
    return out;
}

QRgb elementCentre(QSkinLoader &skin, const QString &name)
{
    QSkinnedPanel panel;
    // The element is painted alone at 60 by 50, whatever the size of the real widget, and read in
    // the middle at (30, 25). The comparison therefore needs elements whose centre has the same
    // colour at any size.
    panel.resize(60, 50);
    panel.setNormalSkin(skin.skinElement(name));
    QImage img(panel.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; with this fill an element that paints nothing gives a
    // fixed result.
    img.fill(Qt::transparent);
    QPainter painter(&img);
    panel.paintZones(&painter);
    painter.end();
    return img.pixel(30, 25);
}

} // namespace

TEST_F(HomePanelTest, ReapplyingTheSkinKeepsGeometryAndTestflatPaintsEveryElement)
{
    QKXHomeMainWindowSkinnedPart *p = make();
    p->resize(1000, 700);
    p->show();
    QApplication::processEvents();
    // The first application after construction settles the status bar's height; from
    // then on an application of the same skin must not move anything.
    p->applySkin(&config_);
    QTest::qWait(100);
    p->applySkin(&config_);
    QTest::qWait(100);
    QMap<QWidget *, QRect> before;
    // The map keeps plain pointers across applySkin(). Widgets inside the toolbar are replaced by
    // it, so their pointers would dangle when the geometries are compared.
    for (QWidget *w : p->findChildren<QWidget *>())
        if (!p->panelToolbar()->isAncestorOf(w)) // the tool buttons are built anew
            before[w] = w->geometry();
    p->applySkin(&config_);
    QTest::qWait(100);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(it.key()->geometry(), it.value())
            << it.key()->metaObject()->className() << " " << it.key()->parentWidget()->metaObject()->className()
            << " " << qPrintable(it.key()->parentWidget()->objectName()) << " "
            << qPrintable(qobject_cast<QLabel *>(it.key()) ? qobject_cast<QLabel *>(it.key())->text() : QString());

    // Index 2 of the fixture's skin list is "testflat"; the steps above used index 0.
    config_.currentSkin = 2;
    p->applySkin(&config_);
    QApplication::processEvents();
    const QImage shot = p->grab().toImage();
    // Counts the pixels of pure magenta; the mask drops the alpha byte, so that only the colour is
    // compared.
    int magenta = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xffffff) == 0xff00ff)
                ++magenta;
    EXPECT_EQ(magenta, 0);
    for (const auto &probe : probes(p)) {
        QWidget *w = probe.first;
        // The picture is of the whole panel, so the widget's centre is turned into panel
        // coordinates. These equal pixel positions only at a device pixel ratio of 1, since grab()
        // makes a larger picture at a higher one.
        const QPoint centre = w->mapTo(p, w->rect().center());
        EXPECT_EQ(shot.pixel(centre) & 0xffffff, elementCentre(p->skin(), probe.second) & 0xffffff)
            << probe.second.toStdString();
    }
    // The tool buttons follow the skin too: the checked one shows "tool_button_checked".
    QSkinnedButton *files = p->toolItems().at(0)->button();
    // The toolbar was left out of the geometry check, so its buttons get their own check here, on
    // the buttons fetched after the change of skin.
    EXPECT_EQ(files->currentSkin(), p->skin().skinElement("tool_button_checked"));
    EXPECT_EQ(p->buttonSearchCancel()->stateSkin(3), p->buttonSearch()->stateSkin(3));
}


TEST_F(HomePanelTest, APseudoTranslationChangesEveryCaptionAndTooltip)
{
    QKXHomeMainWindowSkinnedPart *p = make();
    EXPECT_EQ(p->buttonSearchCancel()->toolTip(), "Stop search");
    // The tooltip set while the panel is built differs from the one retranslate() sets, so this
    // first call, still without a translator, gives the plain texts that the bracketed ones are
    // compared with.
    p->retranslate();
    EXPECT_EQ(p->buttonSearchCancel()->toolTip(), "Stop");
    EXPECT_EQ(p->filterButtons().at(0)->toolTip(), "MS Word documents");

    PseudoTranslator pseudo;
    QCoreApplication::installTranslator(&pseudo);
    p->retranslate();
    // The texts were fetched during retranslate() and stay in the widgets, so the translator can
    // go at once and does not reach later tests if a check fails.
    QCoreApplication::removeTranslator(&pseudo);

    auto bracketed = [](const QString &s) { return s.startsWith('[') && s.endsWith(']'); };
    EXPECT_TRUE(bracketed(p->labelSearchFor()->text()));
    EXPECT_EQ(p->buttonSearch()->text(), "[Find]");
    EXPECT_EQ(p->buttonSearchCancel()->text(), "[Stop]");
    EXPECT_EQ(p->buttonSearchCancel()->toolTip(), "[Stop]");
    for (QSkinnedButton *b : {p->buttonSearch(), p->buttonNewSearch(), p->buttonPreview(), p->buttonPrint(),
                              p->buttonHelp(), p->buttonWebPrint()})
        EXPECT_TRUE(bracketed(b->toolTip())) << b->toolTip().toStdString();
    for (QSkinnedButton *b : p->filterButtons())
        EXPECT_TRUE(bracketed(b->toolTip())) << b->name().toStdString();
    EXPECT_EQ(p->toolItems().at(0)->button()->text(), "[Files on PC]");
    EXPECT_EQ(p->toolItems().at(1)->button()->text(), "[E-mails]");
    // Giving the tool buttons new captions must not lose which one is checked.
    EXPECT_TRUE(p->toolItems().at(0)->button()->isChecked());
}

TEST_F(HomePanelTest, TheRussianTranslationReachesThePanel)
{
    QKXHomeMainWindowSkinnedPart *p = make();
    QTranslator ru;
    // A fatal check, because a translator that loaded nothing would leave the source texts and
    // make every comparison below fail without showing the cause.
    ASSERT_TRUE(ru.load(testutil::binDir() + "/Lang/zorvel/zorvel_ru.qm"));
    QCoreApplication::installTranslator(&ru);
    // Both the installed translator and the language in the panel's configuration are changed
    // before retranslate() runs.
    p->config().language = "ru";
    p->retranslate();
    QCoreApplication::removeTranslator(&ru);
    EXPECT_EQ(p->buttonSearchCancel()->toolTip(), QString::fromUtf8("Стоп"));
    EXPECT_EQ(p->buttonSearch()->text(), QString::fromUtf8("Найти"));
    EXPECT_EQ(p->toolItems().at(0)->button()->text(), QString::fromUtf8("Файлы на ПК"));
}

TEST_F(HomePanelTest, TheToolbarReadsContentXmlAndOpensAChannelOnTheWebPage)
{
    // The fallback "content/content.xml" of the working folder, with lower-case outer
    // tags (accepted) and a lower-case item tag (ignored).
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(QDir(work.path()).mkpath("content"));
    QFile xml(work.path() + "/content/content.xml");
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<content><toolbar>"
              "<ITEM id='web' name='Web' icon='website' url='http://s.example/' "
              "searchurl='http://s.example/s?q=QQ' searchparam='QQ' searchparamconcat='!4'/>"
              "<item id='ignored' name='Ignored'/>"
              "</toolbar></content>");
    // Closing writes out the buffered text, so that the panel finds the complete file.
    xml.close();
    const QString previous = QDir::currentPath();
    // The panel looks for the file relative to the current folder while it is built. That folder
    // belongs to the whole process, so it is set back right after make(), before a fatal check
    // could leave the test early.
    QDir::setCurrent(work.path());
    QKXHomeMainWindowSkinnedPart *p = make();
    QDir::setCurrent(previous);

    // Files and mail come first in any case, and the upper-case ITEM adds the third; the
    // lower-case one would have made it four.
    ASSERT_EQ(p->toolItems().size(), 3);
    EXPECT_EQ(p->toolItems().at(2)->button()->text(), "Web");
    // The file page is shown and no channel is current, so there is no web page to load for the
    // query and the answer is false.
    EXPECT_FALSE(p->checkReloadWebPage("x"));

    p->m_listToolButtons_clicked(true, p->toolItems().at(2)->button());
    EXPECT_EQ(p->currentPage(), 2);
    EXPECT_EQ(p->currentToolItem(), 2);
    EXPECT_TRUE(p->toolItems().at(2)->button()->isChecked());
    EXPECT_FALSE(p->toolItems().at(0)->button()->isChecked());
    auto *web = qobject_cast<QKXContentPageWeb *>(p->contentPages().at(2));
    ASSERT_TRUE(web);
    EXPECT_EQ(web->address().toString(), "http://s.example/");
    EXPECT_TRUE(p->panelFilterBar()->isHidden());

    // With the channel current, the query goes into its search address and the web page loads it;
    // "&" arrives as %26, so it does not begin a new parameter.
    EXPECT_TRUE(p->checkReloadWebPage("a&b"));
    EXPECT_EQ(web->address().toString(QUrl::FullyEncoded), "http://s.example/s?q=a%26b");

    // A channel opened without its tool button does not count as the current channel.
    p->channelClicked(p->toolItems().at(2));
    EXPECT_FALSE(p->toolItems().at(2)->button()->isChecked());
}

TEST_F(HomePanelTest, WithoutContentFilesTheToolbarHoldsFilesAndMail)
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // An empty folder becomes the current one, so that the fallback finds no content.xml, whatever
    // lies in the folder the tests were started from.
    QDir::setCurrent(work.path());
    QKXHomeMainWindowSkinnedPart *p = make();
    QDir::setCurrent(previous);
    ASSERT_EQ(p->toolItems().size(), 2);
    EXPECT_TRUE(p->toolItems().at(0)->button()->isChecked());
    EXPECT_EQ(p->toolItems().at(0)->id(), "files_on_pc");
    EXPECT_EQ(p->toolItems().at(1)->id(), "email");
    // Without channels there is nothing to reload, so a query typed on the file page must be
    // answered with false.
    EXPECT_FALSE(p->checkReloadWebPage("x"));
}
