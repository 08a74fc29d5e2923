// Starting and following a search from the home panel: the button captions over a real
// index search, the previous-query label, range refusals, the prompts around a search and
// the no-result setting; the main window's update schedule, its two search questions and
// the priority change around a direct search.
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/homepanel/qcautionwidget.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/homepanel/statusbarmanager.h"
#include "gui/results/advancedsearchpage.h"
#include "gui/results/contentpages.h"
#include "gui/results/searchdialogs.h"
#include "gui/results/searchrun.h"
#include "gui/shell/directsearchpriority.h"
#include "gui/shell/qkxhomemainwindow.h"
#include "gui/update/updateschedule.h"

#include "core/settingsfiles.h"
#include "platform/priority.h"
#include "search/corecomponents.h"
#include "search/directsearchtask.h"
#include "search/searchengine.h"
#include "search/searchquery.h"
#include "search/searchtask.h"
#include "skin/skinnedbutton.h"
#include "tests/common/testutil.h"
#include "tests/gui/guifixtures.h"
#include "tests/indexing/support/walkindex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using testutil::waitUntil;

// Runs action on the next modal dialog that opens, once; counts every modal dialog seen.
class ModalWatcher
{
public:
    // exec() on a dialog blocks the test, but the dialog's own event loop still runs timers. So
    // the watcher polls from a timer and calls the action from inside that loop. It has to be
    // built before the call that opens the dialog, and it stops watching when it goes out of
    // scope.
    explicit ModalWatcher(std::function<void(QWidget *)> action) : action_(std::move(action))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w == last_)
                return;
            // Remembering the dialog keeps later ticks from counting it, or acting on it, a second
            // time while it stays open. Calling exec() again on the same object would therefore go
            // unnoticed as long as no other dialog came between.
            last_ = w;
            ++seen;
            // Key presses need the dialog active, as a user's would be.
            w->activateWindow();
            // A dialog that never becomes active fails the key presses that follow.
            (void)QTest::qWaitForWindowActive(w, 2000);
            if (action_)
                action_(w);
        });
        timer_.start();
    }
    int seen = 0;

private:
    std::function<void(QWidget *)> action_;
    QTimer timer_;
    // A QPointer turns null when the dialog is deleted, so a new dialog that happens to get the
    // same address still counts as new.
    QPointer<QWidget> last_;
};

// Creates the parent folders first and replaces a file that is already there. The ASSERT leaves
// just this helper: the calling test is marked as failed but runs on unless it checks for that.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// ---- the rules ------------------------------------------------------------------------

TEST(SearchRunRules, PreviousQueryLabelCutsAt30AndChainsTwoQueries)
{
    // The two lengths sit on either side of the limit: 30 characters are kept whole, while the 31
    // of q31 are cut to the first 30 plus "...".
    const QString q30(30, QLatin1Char('a'));
    const QString q31 = q30 + QLatin1Char('b');
    const struct
    {
        QString previous;
        QString query;
        bool inResults;
        QString label;
        // What the next search gets as its previous query. It is the new query alone, cut if
        // needed, and not the joined label, which is why a label holds at most two queries.
        QString next;
    } cases[] = {
        {"", "report", false, "report", "report"},
        {"", "report", true, "report", "report"},
        {"budget", "report", false, "report", "report"},
        {"budget", "report", true, "budget && report", "report"},
        {"", q30, false, q30, q30},
        {"", q31, false, q30 + "...", q30 + "..."},
        {q30 + "...", q31, true, q30 + "... && " + q30 + "...", q30 + "..."},
    };
    for (const auto &c : cases) {
        // With "budget" before and "report" now, a search in results gives the label "budget &&
        // report" and hands on "report". Outside the results the earlier query is dropped from the
        // label. An empty previous query adds no "&&", even in results.
        const searchrun::PreviousQuery out = searchrun::previousQueryLabel(c.previous, c.query, c.inResults);
        EXPECT_EQ(out.label, c.label) << c.previous.toStdString() << " / " << c.query.toStdString();
        EXPECT_EQ(out.previous, c.next);
    }
    // A third search in results chains only to the one before it.
    searchrun::PreviousQuery a = searchrun::previousQueryLabel(QString(), "one", false);
    // Each call is fed the previous field of the one before: "one" goes into the second call,
    // which yields "one && two" but hands on "two", so the third yields "two && three".
    searchrun::PreviousQuery b = searchrun::previousQueryLabel(a.previous, "two", true);
    searchrun::PreviousQuery c = searchrun::previousQueryLabel(b.previous, "three", true);
    EXPECT_EQ(b.label, "one && two");
    EXPECT_EQ(c.label, "two && three");
}

TEST(SearchRunRules, RangeRefusals)
{
    // The day is passed to the check as an argument, so the cases give the same answers on
    // whatever date the test runs.
    const QDate today(2026, 12, 17);
    const struct
    {
        QDate from;
        QDate to;
        // Sizes are compared as signed numbers. Read as unsigned, -1 would be the largest value:
        // the range -1 to 0 would be refused and the range from the 64-bit maximum to -1 would
        // pass, the reverse of both expected answers.
        qint64 sizeFrom;
        qint64 sizeTo;
        bool refused;
    } cases[] = {
        {QDate(), QDate(), 0, 0, false},                               // no date choice
        {today.addDays(-7), today, 0, 0, false},                       // last week
        {today.addDays(-1), today.addDays(-3), 0, 0, true},            // from after to
        {today.addDays(-3), today.addDays(1), 0, 0, true},             // ends after today
        {today.addDays(1), today.addDays(2), 0, 0, true},              // starts after today
        {QDate(), QDate(), 10, 5, true},                               // size from above size to
        {QDate(), QDate(), 5, 10, false},
        {QDate(), QDate(), -1, 0, false},                              // signed comparison
        {QDate(), QDate(), Q_INT64_C(0x7fffffffffffffff), -1, true},
    };
    for (const auto &c : cases) {
        // A fresh struct for each case, so no range is left over from the one before. Null dates
        // stand for no date choice and are not refused.
        searchrun::SearchRanges r;
        r.dateFrom = c.from;
        r.dateTo = c.to;
        r.sizeFrom = c.sizeFrom;
        r.sizeTo = c.sizeTo;
        EXPECT_EQ(searchrun::rangeRefused(r, today), c.refused)
            << c.from.toString().toStdString() << ".." << c.to.toString().toStdString() << " " << c.sizeFrom << ".."
            << c.sizeTo;
    }
}

TEST(SearchRunRules, FileMaskGoesIntoTheSearchTextOnce)
{
    // Without a mask, queryText still puts its separating blank in front of the text, while
    // withFileMask hands the text back unchanged, as the last line of this test shows. Code that
    // compares query texts has to allow for that blank.
    EXPECT_EQ(searchrun::queryText(QString(), "report"), " report");
    EXPECT_EQ(searchrun::queryText("*.doc", "report"), "*.doc report");
    EXPECT_EQ(searchrun::withFileMask("*.doc", "report"), "*.doc report");
    // The query taken back into the search bar keeps its mask: it is not put in twice.
    EXPECT_EQ(searchrun::withFileMask("*.doc", "*.doc report"), "*.doc report");
    EXPECT_EQ(searchrun::queryText("*.doc", "*.doc report && budget"), "*.doc report && budget");
    // The text begins with the characters "*.doc", but its first word is the different mask
    // "*.docx". The check for a mask already present must therefore compare the whole word; a
    // plain prefix test would leave "*.doc" out.
    EXPECT_EQ(searchrun::withFileMask("*.doc", "*.docx report"), "*.doc *.docx report");
    EXPECT_EQ(searchrun::withFileMask(QString(), "report"), "report");
}

TEST(SearchRunRules, UpdateOfferSchedule)
{
    // A fixed present moment keeps the day arithmetic exact. With a period of 7 days, 6 days since
    // the last offer is too early and exactly 7 is due, so the limit itself counts as due.
    const QDateTime now(QDate(2026, 12, 17), QTime(10, 0));
    EXPECT_TRUE(searchrun::updateOfferDue(QDateTime(), 7, now));
    EXPECT_FALSE(searchrun::updateOfferDue(now.addDays(-6), 7, now));
    EXPECT_TRUE(searchrun::updateOfferDue(now.addDays(-7), 7, now));
    EXPECT_TRUE(searchrun::updateOfferDue(now.addDays(-30), 7, now));
    // A period of zero or less makes the offer due at once, even when the last one was made at
    // this very moment.
    EXPECT_TRUE(searchrun::updateOfferDue(now, 0, now));
    EXPECT_TRUE(searchrun::updateOfferDue(now, -2, now));
    // A missing setting means the dialog is wanted, so a new user sees it. An ini file gives its
    // values back as strings, so the text "false" has to turn it off just as the boolean does.
    EXPECT_TRUE(searchrun::noResultDialogWanted(QVariant()));
    EXPECT_TRUE(searchrun::noResultDialogWanted(QVariant(true)));
    EXPECT_FALSE(searchrun::noResultDialogWanted(QVariant(false)));
    EXPECT_FALSE(searchrun::noResultDialogWanted(QVariant(QStringLiteral("false"))));
}

// ---- the dialogs ----------------------------------------------------------------------

TEST(SearchPrompts, NotIndexedPromptEnterIgnoresEscapeCancels)
{
    const struct
    {
        std::function<void(QFoldersTreeWindow *)> act;
        // The value exec() returns, by which the caller tells the answers apart: 0 goes on without
        // the folders, 1 asks for indexing, 2 gives the search up and 3 switches to a direct
        // search. Closing the window counts as giving up.
        int result;
        const char *what;
    } cases[] = {
        {[](QFoldersTreeWindow *w) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                                                     Qt::Key_Return); },
         0, "Enter"},
        {[](QFoldersTreeWindow *w) { QTest::keyClick(w, Qt::Key_Escape); }, 2, "Escape"},
        {[](QFoldersTreeWindow *w) { w->directSearchButton()->click(); }, 3, "Direct search"},
        {[](QFoldersTreeWindow *w) { w->cancelButton()->click(); }, 2, "Cancel"},
        {[](QFoldersTreeWindow *w) { w->ignoreButton()->click(); }, 0, "Ignore"},
        {[](QFoldersTreeWindow *w) { w->close(); }, 2, "closed"},
        {[](QFoldersTreeWindow *w) { w->On_Indexing(); }, 1, "indexing slot"},
    };
    for (const auto &c : cases) {
        // A new prompt for each case, so neither a result nor a moved focus carries over to the
        // next one.
        QFoldersTreeWindow prompt;
        ModalWatcher watcher([&](QWidget *w) {
            auto *p = qobject_cast<QFoldersTreeWindow *>(w);
            ASSERT_TRUE(p);
            // The Ignore button must have the focus when the prompt opens, since that is what
            // makes a bare Enter mean "go on without these folders". Moving the default focus
            // would change the answer of the first case.
            EXPECT_EQ(QApplication::focusWidget(), p->ignoreButton()) << c.what;
            c.act(p);
        });
        // Blocks until the watcher's action ends the dialog. An action that left it open would
        // hang the test here.
        EXPECT_EQ(prompt.exec(), c.result) << c.what;
    }
    QFoldersTreeWindow prompt;
    EXPECT_EQ(prompt.windowTitle(), "Search in not indexing folders");
    EXPECT_FALSE(prompt.windowFlags() & Qt::WindowSystemMenuHint);
}

TEST(SearchPrompts, RangeDialogAndNoResultDialog)
{
    {
        QValidRangeDateSizeDlg dlg;
        // The key goes to the focused widget, as the keyboard's would, so this also checks that
        // the dialog opens with its focus where Enter accepts it. Closing the window, in the next
        // block, gives 0 instead of 1.
        ModalWatcher watcher([](QWidget *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
        EXPECT_EQ(dlg.exec(), 1);
        EXPECT_EQ(dlg.width(), 526);
        EXPECT_GE(dlg.height(), 126);
    }
    {
        QValidRangeDateSizeDlg dlg;
        ModalWatcher watcher([](QWidget *w) { w->close(); });
        EXPECT_EQ(dlg.exec(), 0);
    }
    const struct
    {
        std::function<void(QKXNoResultDialog *)> act;
        // What the dialog reports about its check box: 1 when it was left alone, 0 when it ends
        // unchecked, 2 when it was unchecked and checked again. Two clicks thus differ from none,
        // although the box looks the same in both cases.
        int flag;
    } cases[] = {
        {[](QKXNoResultDialog *d) { d->okButton()->click(); }, 1},
        {[](QKXNoResultDialog *d) { d->close(); }, 1},
        {[](QKXNoResultDialog *d) { d->showBox()->click(); d->okButton()->click(); }, 0},
        {[](QKXNoResultDialog *d) { d->showBox()->click(); d->showBox()->click(); d->okButton()->click(); }, 2},
    };
    for (const auto &c : cases) {
        // The flag depends on the clicks made during the dialog's life, so each case needs a new
        // one.
        QKXNoResultDialog dlg;
        ModalWatcher watcher([&](QWidget *w) { c.act(qobject_cast<QKXNoResultDialog *>(w)); });
        dlg.exec();
        EXPECT_EQ(dlg.showFlag(), c.flag);
    }
}

// ---- the home panel over a real index -------------------------------------------------

namespace {

class SearchRunPanelTest : public HomePanelFixture
{
protected:
    // Enough files that a search is still running when the button is clicked again.
    virtual int fileCount() const { return 400; }

    void SetUp() override
    {
        // An ASSERT in a called function leaves that function alone. The macro around the call
        // makes a failed base SetUp end this one too, before it works with folders that may not
        // exist.
        ASSERT_NO_FATAL_FAILURE(HomePanelFixture::SetUp());
        // A folder of plain-text files, every one holding the word "needle", indexed as
        // the pool's one working index.
        const QString folder = path("docs");
        // The numbers are padded to three digits, note000.txt to note399.txt for the default
        // count. The note texts differ in their number, so no two files have the same content.
        for (int i = 0; i < fileCount(); ++i)
            writeFile(QStringLiteral("%1/note%2.txt").arg(folder).arg(i, 3, 10, QLatin1Char('0')),
                      QByteArray("A needle in the haystack number ") + QByteArray::number(i) +
                          QByteArray(", with some words around it so that a snippet has something to show.\n"));
        // The extra files have to be on disk before the indexing below, and their number goes into
        // the count given to it: 400 notes and one extra file make 401.
        const int extra = writeExtraFiles(folder);
        ASSERT_NO_FATAL_FAILURE(indexIntoPool(folder, fileCount() + extra));
        // The panel is built last, when the index it is to search is complete.
        makePanel(path("data"));
        panel_->resize(1000, 700);
        panel_->show();
    }

    // Files beside the notes, for the cases that need them; answers how many.
    virtual int writeExtraFiles(const QString &) { return 0; }

    QString caption() const { return panel_->buttonSearch()->text(); }
    // Calls the button's slot directly, without a mouse event, so whatever the slot does at once
    // is done when this returns. The tests rely on that when they read the caption on the next
    // line.
    void clickFind() { panel_->m_buttonSearch_clicked(false, panel_->buttonSearch()); }
    void clickStop() { panel_->m_buttonSearchCancel_clicked(false, panel_->buttonSearchCancel()); }
    // Both conditions are needed. With an empty search text the engine is idle while the button
    // still shows "Pause", so an idle engine alone does not mean the panel has settled. The
    // caption is compared with the untranslated word, so this works only with no translator in
    // force on the button.
    bool waitForEnd() { return waitUntil([this] { return !engine_->isSearching() && caption() == "Find"; }); }
    SearchTask *indexTask() const { return components_->searchTask(); }
    DirectSearchTask *directTask() const { return components_->directSearchTask(); }
};

// For the cases that only need some hits.
class SearchRunSmallPanelTest : public SearchRunPanelTest
{
protected:
    // Every search and its snippets take less time over 20 files. Tests that must catch a search
    // while it runs use the larger base fixture instead.
    int fileCount() const override { return 20; }
};

} // namespace

TEST_F(SearchRunPanelTest, CaptionCycleOverARealIndexSearch)
{
    EXPECT_EQ(caption(), "Find");
    EXPECT_FALSE(panel_->buttonSearchCancel()->isEnabledState());
    panel_->comboSearch()->setEditText("needle");
    // No dialog is expected here. If one opens all the same, it is closed, so that the test fails
    // on the count at its end instead of hanging.
    ModalWatcher noPrompt([](QWidget *w) { w->close(); });

    clickFind();
    EXPECT_EQ(caption(), "Pause");
    EXPECT_TRUE(panel_->buttonSearchCancel()->isEnabledState());
    EXPECT_FALSE(panel_->buttonNewSearch()->isEnabledState());
    // The steps below pause and resume a live search. Had it already ended, the next click would
    // start a new one and the captions would mean something else, so the test stops here with a
    // clear message.
    ASSERT_NE(indexTask()->state(), SearchTask::Idle) << "the search ended before it could be paused";

    // The one button starts, pauses and resumes, depending on the state of the search. "New
    // search" is open to the user while the search is paused or over, and closed while it runs.
    clickFind();
    EXPECT_EQ(caption(), "Continue");
    EXPECT_EQ(indexTask()->state(), SearchTask::Paused);
    EXPECT_TRUE(panel_->buttonNewSearch()->isEnabledState());

    clickFind();
    EXPECT_EQ(caption(), "Pause");
    EXPECT_FALSE(panel_->buttonNewSearch()->isEnabledState());

    clickStop();
    EXPECT_EQ(caption(), "Find");
    EXPECT_EQ(indexTask()->state(), SearchTask::Idle);
    EXPECT_FALSE(panel_->buttonSearchCancel()->isEnabledState());
    EXPECT_TRUE(panel_->buttonSearch()->isEnabledState());
    EXPECT_TRUE(panel_->buttonNewSearch()->isEnabledState());
    // Lets the stopped search come to rest before the next click, which must start a new search
    // and not act on the old one.
    ASSERT_TRUE(waitForEnd());

    // Left alone, the search runs to its end, which sets "Find" again and shows the query.
    clickFind();
    EXPECT_EQ(caption(), "Pause");
    ASSERT_TRUE(waitForEnd());
    // Every note holds the word, so a complete search brings one hit for each file. A smaller
    // number would mean that the earlier stop had cut into this run.
    EXPECT_EQ(engine_->results(true).size(), fileCount());
    // Compared without outer blanks, because a query text built with no file mask starts with one,
    // as the queryText cases above show.
    EXPECT_EQ(panel_->previousQueryText().trimmed(), "needle");
    EXPECT_FALSE(panel_->lastSearchDirect());
    EXPECT_EQ(panel_->comboSearch()->itemText(0), "needle");
    EXPECT_EQ(noPrompt.seen, 0);
}

TEST_F(SearchRunPanelTest, CaptionCycleOverARealDirectSearch)
{
    ASSERT_TRUE(panel_->advancedPage());
    panel_->comboSearch()->setEditText("needle");
    panel_->setDirectSearchChecked(true);
    ModalWatcher noPrompt([](QWidget *w) { w->close(); });

    clickFind();
    EXPECT_EQ(caption(), "Pause");
    // The caption changes at once, but the walk over the folders may start a little later. Pausing
    // makes sense only when the task really runs, hence the wait of up to 10 seconds.
    ASSERT_TRUE(waitUntil([this] { return directTask()->isRunning(); }, 10000));
    EXPECT_EQ(noPrompt.seen, 0);

    clickFind();
    EXPECT_EQ(caption(), "Continue");
    EXPECT_TRUE(directTask()->isPaused());
    EXPECT_TRUE(panel_->isDirectSearchChecked()) << "pausing keeps the box as it was";

    clickFind();
    EXPECT_EQ(caption(), "Pause");
    EXPECT_FALSE(directTask()->isPaused());

    clickStop();
    EXPECT_EQ(caption(), "Find");
    // Stopping clears the box, yet the panel still knows that the last search was a direct one, as
    // the last line checks. The two are separate: the box is the choice for the next search,
    // lastSearchDirect() tells about the one already made.
    EXPECT_FALSE(panel_->isDirectSearchChecked());
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(panel_->lastSearchDirect());
}

namespace {

// The notes and one file with more distinct words than a query may expand to: a search
// for "zq*" then waits, running, for the answer to the too-many-terms question.
class SearchRunCaptionTest : public SearchRunPanelTest
{
protected:
    int writeExtraFiles(const QString &folder) override
    {
        QByteArray words;
        // Gives the words zq1000 to zq2099, 1100 different terms in one file, all of which match
        // "zq*". They are numbered from 1000 so that each has four digits. The notes hold none of
        // them.
        for (int i = 0; i < 1100; ++i)
            words += "zq" + QByteArray::number(1000 + i) + ' ';
        writeFile(folder + "/words.txt", words);
        return 1;
    }

    // The caption after a retranslation into each of two languages other than the source.
    QStringList retranslatedCaptions()
    {
        QStringList out;
        QTranslator ru;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
        // compile in a function that returns a list.
        EXPECT_TRUE(ru.load(testutil::binDir() + "/Lang/zorvel/zorvel_ru.qm"));
        PseudoTranslator pseudo;
        // The casts give both entries one type, without which the braced list could not be
        // deduced. The order counts as well: the callers expect the Russian caption first and the
        // pseudo one second.
        for (QTranslator *t : {static_cast<QTranslator *>(&ru), static_cast<QTranslator *>(&pseudo)}) {
            QCoreApplication::installTranslator(t);
            // Called directly, so the new caption can be read on the next line without waiting for
            // events. The translator is taken out again before the next one goes in, so each
            // caption comes from one language alone.
            panel_->retranslate();
            out << caption();
            QCoreApplication::removeTranslator(t);
        }
        return out;
    }
};

} // namespace

TEST_F(SearchRunCaptionTest, RetranslationTakesTheCaptionFromTheSearchTasks)
{
    const QStringList pause{QString::fromUtf8("Пауза"), "[Pause]"};
    const QStringList cont{QString::fromUtf8("Продолжить"), "[Continue]"};
    const QStringList find{QString::fromUtf8("Найти"), "[Find]"};
    ModalWatcher noPrompt([](QWidget *w) { w->close(); });

    EXPECT_EQ(retranslatedCaptions(), find);

    // The indexed search: running (held at its question), paused, resumed, stopped.
    QSignalSpy asked(indexTask(), &SearchTask::tooManyClauses);
    panel_->comboSearch()->setEditText("zq*");
    clickFind();
    ASSERT_TRUE(waitUntil([&] { return asked.count() > 0; }, 30000));
    ASSERT_EQ(indexTask()->state(), SearchTask::Running);
    EXPECT_EQ(retranslatedCaptions(), pause);
    // The task is paused behind the button's back, with no click. The caption can then become
    // "Continue" only if retranslation asks the task for its state; one that translated the
    // caption last shown would still say "Pause".
    indexTask()->pause();
    ASSERT_EQ(indexTask()->state(), SearchTask::Paused);
    EXPECT_EQ(retranslatedCaptions(), cont);
    indexTask()->resume();
    // Resumed is a state of its own beside Running. Both must give "Pause", so code that tests for
    // Running alone would get this step wrong.
    ASSERT_EQ(indexTask()->state(), SearchTask::Resumed);
    EXPECT_EQ(retranslatedCaptions(), pause);
    clickStop();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(retranslatedCaptions(), find);

    // The direct search: running and paused.
    panel_->comboSearch()->setEditText("needle");
    panel_->setDirectSearchChecked(true);
    clickFind();
    ASSERT_TRUE(waitUntil([this] { return directTask()->isRunning(); }, 10000));
    // The button pauses and resumes whatever of the two tasks runs, as the user would.
    clickFind();
    ASSERT_TRUE(directTask()->isPaused());
    EXPECT_EQ(retranslatedCaptions(), cont);
    clickFind();
    // After the resume the walk can run out by itself, and the caption would rightly be "Find".
    // The check tells that case from a wrong caption.
    ASSERT_TRUE(directTask()->isRunning() && !directTask()->isPaused()) << "the walk ended too soon";
    EXPECT_EQ(retranslatedCaptions(), pause);
    clickStop();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(noPrompt.seen, 0);
}

TEST_F(SearchRunSmallPanelTest, NoResultSettingIsWrittenOnce)
{
    // A word found in none of the notes, so the search ends with no result and the dialog comes
    // up.
    panel_->comboSearch()->setEditText("zzzabsentword");
    int writes = 0;
    // The user unchecks "Always show this warning".
    {
        // One click unchecks the box before OK, which is the dialog's flag 0 from the test above,
        // the one answer that is stored.
        ModalWatcher watcher([](QWidget *w) {
            auto *d = qobject_cast<QKXNoResultDialog *>(w);
            ASSERT_TRUE(d);
            d->showBox()->click();
            d->okButton()->click();
        });
        clickFind();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(watcher.seen, 1);
    }
    // Read after the search has ended, when the dialog's answer has been written. A search without
    // hits also leaves the previous query empty, so there is nothing for a later search in results
    // to build on.
    SettingsPtr user = userSettings();
    ASSERT_TRUE(user->contains("DIALOGS/no_noresult_dialog"));
    EXPECT_FALSE(user->value("DIALOGS/no_noresult_dialog").toBool());
    EXPECT_TRUE(panel_->previousQueryText().isEmpty());
    ++writes;

    // Turned off: the next empty search shows nothing and writes nothing.
    user->setValue("DIALOGS/no_noresult_dialog", QStringLiteral("false"));
    // Written out to the file at once, so that another settings object opened by the panel reads
    // the new value.
    user->sync();
    {
        ModalWatcher watcher([](QWidget *w) { w->close(); });
        clickFind();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(watcher.seen, 0);
    }
    EXPECT_EQ(userSettings()->value("DIALOGS/no_noresult_dialog").toString(), "false");

    // Unchecking and checking again, or leaving the box alone, stores nothing.
    for (int toggles : {2, 0}) {
        // The key has to go before each round: with the "false" from above still stored, the
        // dialog would not open and there would be nothing to click.
        userSettings()->remove("DIALOGS/no_noresult_dialog");
        userSettings()->sync();
        ModalWatcher watcher([toggles](QWidget *w) {
            auto *d = qobject_cast<QKXNoResultDialog *>(w);
            ASSERT_TRUE(d);
            for (int i = 0; i < toggles; ++i)
                d->showBox()->click();
            d->okButton()->click();
        });
        clickFind();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(watcher.seen, 1);
        EXPECT_FALSE(userSettings()->contains("DIALOGS/no_noresult_dialog")) << toggles;
    }
    EXPECT_EQ(writes, 1);
}

TEST_F(SearchRunSmallPanelTest, PreviousQueryLabelChainsSearchesInResults)
{
    ASSERT_TRUE(panel_->advancedPage());
    // At 36 characters the query is over the 30 a label keeps, so its label must end in "...". The
    // second word is in no note, but the OR lets the first still find them all, and the next
    // search needs results to search in.
    const QString longQuery = "needle OR haystackwordthatisnotthere";
    panel_->comboSearch()->setEditText(longQuery);
    clickFind();
    ASSERT_TRUE(waitForEnd());
    ASSERT_FALSE(engine_->results(true).isEmpty());
    // Built from the query the engine really ran and not from the typed text, since the two may
    // differ in blanks or a file mask.
    const QString shown = searchrun::shownQuery(engine_->components()->indexQuery()->text());
    EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
    EXPECT_EQ(panel_->previousQueryLabel(), shown);

    panel_->setSearchInResultsChecked(true);
    panel_->comboSearch()->setEditText("haystack");
    clickFind();
    ASSERT_TRUE(waitForEnd());
    // The first query appears in its cut form and the second in full, joined as the rule for two
    // queries says.
    EXPECT_EQ(panel_->previousQueryLabel(), shown + " && " + panel_->previousQueryText());
    EXPECT_FALSE(panel_->isSearchInResultsChecked()) << "the end of a search unchecks the box";
}

TEST_F(SearchRunSmallPanelTest, NewSearchFollowsRowsTextAndTheAdvancedPagesBoxes)
{
    AdvancedSearchPage *page = panel_->advancedPage();
    ASSERT_TRUE(page);
    auto *filePage = qobject_cast<QKXContentPageSearchEngineTableResult *>(panel_->contentPages().value(0));
    ASSERT_TRUE(filePage);
    panel_->comboSearch()->setEditText("needle");
    // A real search first, because the first half of the cases needs rows on the result page.
    clickFind();
    ASSERT_TRUE(waitForEnd());
    ASSERT_GT(filePage->resultCount(), 0);

    auto *direct = page->findChild<QCheckBox *>("chkDirectSearch");
    auto *inResults = page->findChild<QCheckBox *>("chkInResults");
    ASSERT_TRUE(direct && inResults);
    enum Box { None, Direct, InResults };
    // Rows come first, because clearing them cannot be undone without another search.
    for (bool rows : {true, false}) {
        if (!rows)
            filePage->clearResults();
        for (const QString &text : {QString(), QStringLiteral("needle")}) {
            for (Box box : {None, Direct, InResults}) {
                // Each change reaches the button the way the user's would: the edit text
                // through the search bar, the boxes through the page's state relay.
                direct->setChecked(false);
                inResults->setChecked(false);
                // Setting a text that is already there sends no change signal. Going through "#"
                // makes sure the text really changes, so the button is worked out anew in each
                // case, even when the wanted text equals the last one.
                panel_->comboSearch()->setEditText("#");
                panel_->comboSearch()->setEditText(text);
                if (box == Direct)
                    direct->setChecked(true);
                if (box == InResults)
                    inResults->setChecked(true);
                // Of the twelve combinations just one leaves the button off: no rows, no text and
                // no box checked. Any one of the three is enough to give the user something to
                // reset.
                EXPECT_EQ(panel_->buttonNewSearch()->isEnabledState(), rows || !text.isEmpty() || box != None)
                    << "rows " << rows << ", text '" << text.toStdString() << "', box " << box;
            }
        }
    }
}

TEST_F(SearchRunSmallPanelTest, WrongRangesAreRefused)
{
    AdvancedSearchPage *page = panel_->advancedPage();
    ASSERT_TRUE(page);
    panel_->comboSearch()->setEditText("needle");
    ModalWatcher watcher([](QWidget *w) {
        EXPECT_TRUE(qobject_cast<QValidRangeDateSizeDlg *>(w));
        w->close();
    });
    // From 10 to 5 is the size range that the rules test above refuses, here typed in as the user
    // would.
    page->findChild<QLineEdit *>("leSizeFrom")->setText("10");
    page->findChild<QLineEdit *>("leSizeTo")->setText("5");
    clickFind();
    // The refusal comes during the click itself, so the count can be read straight after it.
    // Nothing has started by then: the caption, the engine and the Stop button are as before.
    EXPECT_EQ(watcher.seen, 1);
    EXPECT_EQ(caption(), "Find");
    EXPECT_FALSE(engine_->isSearching());
    EXPECT_FALSE(panel_->buttonSearchCancel()->isEnabledState());
}

// ---- the main window ------------------------------------------------------------------

namespace {

// The kernel's thread id, the number getpriority() works with. Neither std::thread::id nor a
// pthread handle can be used in its place.
pid_t threadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// On Linux the nice value belongs to the single thread, so PRIO_PROCESS with a thread id reads
// that one thread and not the whole process.
int niceOf(pid_t tid)
{
    // -1 is both a valid nice value and the error return of getpriority(). With errno cleared
    // first, a value left in it afterwards means a real failure.
    errno = 0;
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
}

// A thread that only waits, so its nice value can be read.
class IdleWorker
{
public:
    IdleWorker()
    {
        // Started in the body, when the atomics the thread uses are initialised. The constructor
        // then waits until the thread has stored its id, which is not 0 for a running thread, so
        // tid() is valid as soon as the object exists.
        thread_ = std::thread([this] {
            tid_ = threadId();
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        while (tid_ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~IdleWorker()
    {
        // The flag must be set before the join, or the thread would loop for ever. The join is
        // needed too: destroying a std::thread that can still be joined ends the program.
        stop_ = true;
        thread_.join();
    }
    pid_t tid() const { return tid_; }

private:
    std::atomic<pid_t> tid_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class SearchRunWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        // An offer made just now is not due again, so tests that are not about updates get none
        // when their window starts.
        userSettings()->setValue("UPDATE/last_manual_update", QDateTime::currentDateTime());
        userSettings()->sync();
        // Stands in for the update dialog: it notes the silent flag of the call and reports what
        // offerShown says. The lambda holds a pointer to this fixture, so TearDown has to take it
        // out before the fixture is gone.
        updateschedule::setOffer([this](QWidget *, bool silent) {
            offers << silent;
            return offerShown;
        });
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // The offer, the clock and the priority class belong to the process and not to the
        // fixture. Left as they are, they would reach into the tests that run after this one.
        updateschedule::setOffer({});
        updateschedule::setClock({});
        plat::setPriorityClass(plat::NormalPriorityClass);
    }
    // Hides the fixture's function of the same name and also waits until the start is over, so
    // that an offer made during the start is already in the list. The window stays owned by
    // window_; the pointer is dead after window_.reset().
    QKXHomeMainWindow *makeWindow()
    {
        MainWindowFixture::makeWindow();
        EXPECT_TRUE(waitForStart());
        return window_.get();
    }

    // The silent flag of each offer in the order of the calls: true for the one made at the start,
    // false for the one the user asks for.
    QList<bool> offers;
    bool offerShown = false;
};

} // namespace

TEST_F(SearchRunWindowTest, UpdateScheduleWithAClock)
{
    // The case of "-1" below is written into the shared config.ini.
    UpdateConfigLock configLock;
    ASSERT_TRUE(configLock.held());
    const QDateTime now(QDate(2026, 12, 17), QTime(9, 30));
    // The clock gives a fixed moment, so the recorded time can be compared exactly and the limit
    // of 6 against 7 days does not depend on how long the test takes.
    updateschedule::setClock([now] { return now; });
    const struct
    {
        QDateTime last;
        int days; // 0: the setting is missing (7)
        // Whether the offer reports that its dialog was shown, as opposed to offered, which is
        // whether the schedule is expected to call it at all. The second and third cases differ in
        // nothing else and must record the same time.
        bool shown;
        bool offered;
    } cases[] = {
        {now.addDays(-6), 0, false, false},
        {now.addDays(-7), 0, false, true},
        {now.addDays(-7), 0, true, true},
        {QDateTime(), 0, false, true},
        {now.addDays(-2), 3, false, false},
        {now.addDays(-3), 3, false, true},
        {now, -1, false, true},
    };
    for (const auto &c : cases) {
        offers.clear();
        offerShown = c.shown;
        SettingsPtr config = configSettings();
        // 0 takes the key out, so the default of 7 days applies. -1 is stored as it is and makes
        // the offer due even though the last one was made now.
        if (c.days)
            config->setValue("UPDATE/non_auto_days", c.days);
        else
            config->remove("UPDATE/non_auto_days");
        SettingsPtr user = userSettings();
        if (c.last.isValid())
            user->setValue("UPDATE/last_manual_update", c.last);
        else
            user->remove("UPDATE/last_manual_update");
        // The settings must be on disk before the window is built, because the schedule reads them
        // during the start.
        user->sync();

        makeWindow();
        EXPECT_EQ(offers, c.offered ? QList<bool>{true} : QList<bool>{}) << c.last.toString().toStdString();
        // An offer is recorded whether the dialog showed or not.
        EXPECT_EQ(userSettings()->value("UPDATE/last_manual_update").toDateTime(), c.offered ? now : c.last);
        // The schedule runs once per window start, so the window has to go before the next case
        // builds its own.
        window_.reset();
    }
    // config.ini is shared with other tests, so the last case's -1 must not stay in it. With the
    // key gone the default of 7 days is back, and the time recorded by the last case keeps the
    // next window from making an offer.
    configSettings()->remove("UPDATE/non_auto_days");

    // The manual check records only a shown dialog.
    makeWindow();
    // One day on, so that a time recorded by the manual check can be told from the one already
    // stored.
    const QDateTime later = now.addDays(1);
    updateschedule::setClock([later] { return later; });
    offers.clear();
    offerShown = false;
    window_->checkupdate_triggered(false);
    EXPECT_EQ(offers, QList<bool>{false});
    // The check was called but reported no dialog, so the stored time stays as it was. This
    // differs from the start, where the time is recorded either way.
    EXPECT_NE(userSettings()->value("UPDATE/last_manual_update").toDateTime(), later);
    offerShown = true;
    window_->checkupdate_triggered(false);
    EXPECT_EQ(userSettings()->value("UPDATE/last_manual_update").toDateTime(), later);
}

TEST_F(SearchRunWindowTest, TooManyClausesAnswersFalseWhenClosed)
{
    makeWindow();
    QSignalSpy answers(window_.get(), &QKXHomeMainWindow::setProceed);
    QString shownText;
    {
        ModalWatcher watcher([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_TRUE(box);
            shownText = box->text();
            EXPECT_EQ(box->windowTitle(), "Warning!");
            // Closed without choosing a button. The waiting search still needs an answer, and it
            // has to be the cautious one: do not go on.
            box->close();
        });
        window_->onTooManyClauses("<b>ab</b>*");
    }
    // Exactly one answer for one question. The answer is already there when the call returns, so
    // no wait is needed.
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(answers.at(0).at(0).toBool());
    // The user's sub-query is shown as text, not as mark-up.
    EXPECT_TRUE(shownText.contains("<B>&lt;b&gt;ab&lt;/b&gt;*</B>")) << shownText.toStdString();

    const struct
    {
        QMessageBox::StandardButton button;
        bool answer;
    } cases[] = {{QMessageBox::Yes, true}, {QMessageBox::No, false}};
    for (const auto &c : cases) {
        ModalWatcher watcher([&](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(c.button)->click(); });
        window_->onTooManyClauses("ab*");
        // The spy goes on collecting from the first block, so the newest entry is the one that
        // belongs to this click.
        EXPECT_EQ(answers.last().at(0).toBool(), c.answer);
    }
}

TEST_F(SearchRunWindowTest, TwoWildcardSignalsGiveOneBox)
{
    makeWindow();
    int boxes = 0;
    ModalWatcher watcher([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(box);
        ++boxes;
        EXPECT_EQ(box->windowTitle(), "Error!");
        // The other task reports too while the box is open.
        emit components_->directSearchTask()->beginWithAsterix();
        // The box stays open for 300 ms, so the second report reaches the window while the first
        // box still stands, even if it comes through the event queue. With the box as context, the
        // timer does nothing once the box is gone.
        QTimer::singleShot(300, box, &QWidget::close);
    });
    emit components_->searchTask()->beginWithAsterix();
    ASSERT_TRUE(waitUntil([&] { return boxes == 1 && !QApplication::activeModalWidget(); }, 10000));
    // Gives a late second box time to appear before it is counted. Without the wait the test could
    // pass just because it looked too early.
    QTest::qWait(300);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(watcher.seen, 1);

    // Once closed, the next report shows the box again.
    emit components_->searchTask()->beginWithAsterix();
    ASSERT_TRUE(waitUntil([&] { return boxes == 2 && !QApplication::activeModalWidget(); }, 10000));
}

// Only the direct search's own threads slow down: a niced thread cannot come back, so a
// shared worker (the indexed search among them) keeps its pace through and after a walk.
TEST(SearchRunPriority, DirectSearchSlowsItsOwnThreadsOnce)
{
    // Plays a worker thread that other searches share. Its nice value, like that of the calling
    // thread, has to stay 0 from beginning to end.
    IdleWorker worker;
    // Declared outside the block, because the object's destructor still calls the sender, which
    // writes into this list.
    QList<bool> sent, paced;
    const pid_t window = threadId();
    ASSERT_EQ(niceOf(worker.tid()), 0);
    {
        DirectSearchPriority priority;
        // The two hooks count in opposite senses: the sender is told whether to be normal, the
        // pace whether to be slow. Lowering therefore shows up as false in the one list and true
        // in the other.
        priority.setSender([&](bool normal) {
            sent << normal;
            return true;
        });
        priority.setPace([&](bool slow) { paced << slow; });

        priority.onWork();
        // The second call finds the work already going on and must send nothing. The same holds
        // for the second onRest() below.
        priority.onWork();
        EXPECT_EQ(sent, QList<bool>{false});
        EXPECT_EQ(paced, QList<bool>{true});
        EXPECT_EQ(niceOf(worker.tid()), 0);
        EXPECT_EQ(niceOf(window), 0);
        EXPECT_EQ(plat::priorityClass(), plat::NormalPriorityClass);

        priority.onRest();
        priority.onRest();
        EXPECT_EQ(sent, (QList<bool>{false, true}));
        EXPECT_EQ(paced, (QList<bool>{true, false}));

        // Gone while lowered: the agent still hears the restore.
        priority.onWork();
    }
    EXPECT_EQ(sent, (QList<bool>{false, true, false, true}));
    EXPECT_EQ(niceOf(worker.tid()), 0);
}

// The window closed during a direct search, before the walk's end could reach it: the
// agent is still told to return to its normal priority.
TEST_F(SearchRunWindowTest, ClosingTheWindowMidSearchRestoresTheAgent)
{
    makeWindow();
    QList<bool> sent;
    window_->directSearchPriority()->setSender([&](bool normal) {
        sent << normal;
        return true;
    });
    // The signal alone is enough to put the window into its working state, so no real walk is
    // needed and no end of one can come in between.
    emit components_->directSearchTask()->directSearchStarted();
    // The state must have reached the window before it is destroyed. Otherwise nothing would have
    // been lowered and there would be nothing to restore.
    ASSERT_TRUE(waitUntil([&] { return window_->directSearchPriority()->working(); }, 5000));
    window_.reset();
    EXPECT_EQ(sent, (QList<bool>{false, true}));
}

TEST_F(SearchRunWindowTest, TwoDirectSearchStartsSendOnePriorityChange)
{
    makeWindow();
    QList<bool> sent;
    window_->directSearchPriority()->setSender([&](bool normal) {
        sent << normal;
        return true;
    });
    DirectSearchTask *task = components_->directSearchTask();
    emit task->directSearchStarted();
    emit task->directSearchStarted();
    ASSERT_TRUE(waitUntil([&] { return window_->directSearchPriority()->working(); }, 5000));
    // Time for the second start to arrive if it comes through the event queue, so that a second
    // message would be seen here.
    QTest::qWait(100);
    EXPECT_EQ(sent, QList<bool>{false});
    // A pause counts as rest just as the end does. Both come after one piece of work, so together
    // they bring a single restore.
    emit task->directSearchPaused();
    emit task->directSearchFinished(WalkFinishStatus::Completed);
    ASSERT_TRUE(waitUntil([&] { return !window_->directSearchPriority()->working(); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(sent, (QList<bool>{false, true}));
}

// ---- end to end -------------------------------------------------------------------------

namespace {

// Runs a program to its end; its standard output, or a null string when it failed.
QString run(const QString &program, const QStringList &args, const QProcessEnvironment &env, int ms = 60000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // A timeout, a crash and an exit code other than 0 are treated alike. The process is then
    // killed and waited for, since a QProcess should not be destroyed while its program still
    // runs.
    if (!p.waitForFinished(ms) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        return QString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

// The real program over a real index under its own X server: a word typed into the search
// bar and Enter bring the index's hits.
TEST(SearchEndToEnd, TypedWordAndEnterBringTheHitsOfARealIndex)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString home = tmp.path();
    // Twelve letters hold the word and the five minutes below do not, so exactly 12 hits shows
    // both that the letters are found and that the other files are left out.
    for (int i = 1; i <= 12; ++i)
        writeFile(QStringLiteral("%1/docs/letter-%2.txt").arg(home).arg(i),
                  QByteArray("Batch ") + QByteArray::number(i) + " of the marmalade was boiled and sealed.\n");
    for (int i = 1; i <= 5; ++i)
        writeFile(QStringLiteral("%1/docs/minutes-%2.txt").arg(home).arg(i), "The roof and the budget.\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Under the address sanitizer a leak found at exit gives an exit code other than 0, and run()
    // would take that for a failed program. The setting replaces one inherited from the
    // environment.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    ASSERT_FALSE(run(testutil::binDir() + "/trovarex-bench", {"index", home + "/docs", home + "/idx"}, env).isNull());
    const QString data = home + "/idx/state/data";
    {
        // Appended, so what the indexing run has written to the file stays. The fixed size and
        // position matter for the click further down, which aims at a point in the window, and the
        // fresh update time keeps an update offer from getting in the way.
        QFile ini(data + "/Trovarex/user.ini");
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\n[SIZE_POS]\nwidth=1300\nheight=820\nX=20\nY=20\nmaximized=false\n"
                  "[SETTINGS]\nagentautostartup=false\n[UPDATE]\nlast_manual_update=" +
                  QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n");
    }

    QProcess server;
    // With -displayfd 1 the server picks a free display number itself and writes it to its
    // standard output, so parallel runs do not fight over a fixed one.
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1400x900x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted(10000));
    QString display;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The number can arrive in pieces, so the output is collected until the newline that
            // ends it. An output of "99" and a newline then becomes the display ":99".
            display += QString::fromLatin1(server.readAllStandardOutput());
            return display.contains('\n');
        },
        20000));
    display = QLatin1Char(':') + display.trimmed();
    // Stops the server on every way out of the test, including a failed ASSERT. The program is
    // declared later and so is destroyed earlier, which means it does not outlive its display.
    struct Stop
    {
        QProcess &p;
        ~Stop()
        {
            p.terminate();
            p.waitForFinished(5000);
        }
    } stopServer{server};

    QDir().mkpath(home + "/run");
    // The runtime folder has to belong to the user alone, with no rights for others; Qt complains
    // about one that is more open.
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("HOME", home);
    // The data folder must be the one the indexing run filled, or the program would start without
    // the index. The other folders keep it away from the real user's files.
    env.insert("XDG_DATA_HOME", data);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("TROVAREX_SCREENSHOT_DIR", home + "/shots");
    // The window is described after this delay, so finding the window, typing and searching have
    // to fit into it. Slower steps below may need a larger value.
    env.insert("TROVAREX_SCREENSHOT_DELAY", "9000");
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(testutil::binDir() + "/trovarex", QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));

    // A search that meets the splash's windows as they close ends with an X error: ask again.
    QString window;
    QElapsedTimer shown;
    shown.start();
    // Tries again for up to a minute. Of several matching windows the first line of the output is
    // taken, and a failed run gives a null string, which keeps the loop going.
    while (window.isEmpty() && shown.elapsed() < 60000) {
        window = run(xdotool, {"search", "--sync", "--onlyvisible", "--name", "Kexora Home"}, env, 60000)
                     .section('\n', 0, 0);
        if (window.isEmpty())
            QThread::msleep(200);
    }
    ASSERT_FALSE(window.isEmpty());
    QThread::msleep(500);
    run(xdotool, {"windowfocus", "--sync", window}, env);
    // The point is relative to the window and lies in the search bar for the size set in user.ini
    // above. A change to the panel's layout or to that size means adjusting it.
    run(xdotool, {"mousemove", "--window", window, "400", "112", "click", "1"}, env);
    QThread::msleep(300);
    run(xdotool, {"type", "--delay", "40", "marmalade"}, env);
    run(xdotool, {"key", "Return"}, env);

    // Nobody closes the program from here. It ends by itself once it has written the picture and
    // the description, so the files are complete when they are read.
    ASSERT_TRUE(program.waitForFinished(60000));
    QFile description(home + "/shots/main-window.txt");
    ASSERT_TRUE(description.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(description.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("combo comboSearch marmalade")) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lines.contains("results 12")) << lines.join(" | ").toStdString();
    // The hits are listed on the file result page.
    EXPECT_TRUE(lines.contains("view fileResultView 12")) << lines.join(" | ").toStdString();
    EXPECT_TRUE(QFileInfo(home + "/shots/main-window.png").size() > 0);
}

TEST(SearchRunStatus, FailureTextIsShownAsText)
{
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    StatusBarManager bar(&panel, layout);
    bar.searchStarted({});
    // The place of the failure is free text put into a rich-text line, so its "<", ">" and "&"
    // have to be escaped. Unescaped, "<i>disk</i>" would show as the word disk in italics and the
    // marks would be lost.
    bar.searchFinished(true, 5, "<i>disk</i> & more");
    EXPECT_EQ(bar.text(), "&#160;<b>Search</b> failed with 5 at &lt;i&gt;disk&lt;/i&gt; &amp; more.");
}

TEST_F(SearchRunSmallPanelTest, NotIndexedPromptOnlyWhenItShould)
{
    // Lies outside the indexed docs folder, so checking it in the folder tree is what makes the
    // question necessary.
    const QString plain = tmp_.path() + "/plain";
    for (int i = 0; i < 3; ++i)
        writeFile(QStringLiteral("%1/loose%2.txt").arg(plain).arg(i), "A needle outside every index.\n");
    VFSBrowseModel *model = panel_->contentPages().isEmpty() ? nullptr
                                                              : qobject_cast<QKXContentPageSearchEngineTableResult *>(
                                                                    panel_->contentPages().at(0))
                                                                    ->folderModel();
    ASSERT_TRUE(model);
    ASSERT_TRUE(panel_->advancedPage());
    panel_->comboSearch()->setEditText("needle");

    // Only indexed folders checked: no question.
    {
        ModalWatcher watcher([](QWidget *w) { w->close(); });
        clickFind();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(watcher.seen, 0);
    }

    // The folder stays checked for all the cases below. What differs between them is the page, the
    // direct search box and the answer given.
    model->folderAddedToIndex_setItemChecked(walktest::fileLocation(plain), 2);
    const struct
    {
        const char *what;
        bool directChecked;
        int page;
        std::function<void(QWidget *)> answer;
        // 0 where no question may come: a direct search needs no index, and on the web page the
        // checked folders do not matter. The answer in those rows just closes a dialog that should
        // not be there.
        int prompts;
        bool searched;
        bool direct;
    } cases[] = {
        {"Escape cancels", false, 0, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }, 1, false, false},
        {"Enter ignores", false, 0, [](QWidget *w) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return); }, 1, true, false},
        {"Direct search", false, 0,
         [](QWidget *w) { qobject_cast<QFoldersTreeWindow *>(w)->directSearchButton()->click(); }, 1, true, true},
        {"direct already checked", true, 0, [](QWidget *w) { w->close(); }, 0, true, true},
        {"web page", false, 2, [](QWidget *w) { w->close(); }, 0, true, false},
    };
    for (const auto &c : cases) {
        panel_->setCurrentPage(c.page);
        // Set anew for each case, because a search can change the box.
        panel_->setDirectSearchChecked(c.directChecked);
        ModalWatcher watcher([&](QWidget *w) {
            EXPECT_TRUE(qobject_cast<QFoldersTreeWindow *>(w)) << c.what;
            c.answer(w);
        });
        // This signal shows that a search was really begun. Looking at isSearching() after the
        // click would not do, since a search over 20 files may already be over.
        QSignalSpy started(engine_.get(), &QKXSearchEngine::signal_allresultsetchanged);
        clickFind();
        EXPECT_EQ(watcher.seen, c.prompts) << c.what;
        EXPECT_EQ(started.size() > 0, c.searched) << c.what;
        if (c.searched) {
            EXPECT_EQ(engine_->isDirectSearch(), c.direct) << c.what;
            // The next case has to find an idle engine; otherwise its click would pause this
            // search instead of starting one.
            ASSERT_TRUE(waitForEnd()) << c.what;
        } else {
            EXPECT_EQ(caption(), "Find") << c.what;
            EXPECT_FALSE(engine_->isSearching()) << c.what;
        }
        panel_->setCurrentPage(0);
    }
}

TEST_F(SearchRunSmallPanelTest, FileMaskCautionEmptyTextAndResultsOfADirectSearch)
{
    AdvancedSearchPage *page = panel_->advancedPage();
    ASSERT_TRUE(page);
    // An empty search text clears the engine; the button shows "Pause" until Stop.
    panel_->comboSearch()->setEditText(QString());
    clickFind();
    EXPECT_EQ(caption(), "Pause");
    EXPECT_FALSE(engine_->isSearching());
    // The engine never started, so no end of a search will come to set the caption back. Stop is
    // what does it.
    clickStop();
    EXPECT_EQ(caption(), "Find");

    // The mask goes into the search bar once and the query holds it once.
    page->ui.chkUseFileMask->setChecked(true);
    page->ui.leFileMask->setText("*.txt");
    panel_->comboSearch()->setEditText("needle");
    // The second round starts from the text the first one left in the bar, "*.txt needle", with
    // the mask still switched on. A mask put in without looking would give "*.txt *.txt needle".
    for (int round = 0; round < 2; ++round) {
        clickFind();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(panel_->comboSearch()->currentText(), "*.txt needle") << round;
        EXPECT_EQ(engine_->results(true).size(), fileCount()) << round;
    }
    page->ui.chkUseFileMask->setChecked(false);
    // The mask is now part of the text in the bar, so unchecking the box does not remove it. The
    // text has to be set again.
    panel_->comboSearch()->setEditText("needle");
    EXPECT_FALSE(panel_->cautionWidget()->isStripShown());

    // A date range warns that the results may be fewer.
    page->ui.rbtLastWeek->setChecked(true);
    panel_->comboSearch()->setEditText("needle");
    clickFind();
    // The strip is up as soon as the search starts, so it can be read before the end. The search
    // without a date choice below takes it away again at its own start.
    EXPECT_TRUE(panel_->cautionWidget()->isStripShown());
    ASSERT_TRUE(waitForEnd());
    page->ui.rbtUnknown->setChecked(true);
    clickFind();
    EXPECT_FALSE(panel_->cautionWidget()->isStripShown());
    ASSERT_TRUE(waitForEnd());

    // A search in the results of a direct search is again direct.
    panel_->setDirectSearchChecked(true);
    clickFind();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(panel_->lastSearchDirect());
    ASSERT_FALSE(engine_->results(true).isEmpty());
    // The box is cleared on purpose: the search must turn out direct because of the results it
    // works on and not because of the user's choice. The query and the boxes are otherwise the
    // same as for an indexed search in results.
    panel_->setDirectSearchChecked(false);
    panel_->setSearchInResultsChecked(true);
    clickFind();
    EXPECT_TRUE(engine_->isDirectSearch());
    EXPECT_TRUE(engine_->isInResults());
    EXPECT_TRUE(panel_->cautionWidget()->isStripShown()) << "a search in results may find fewer";
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(panel_->lastSearchDirect());
}
