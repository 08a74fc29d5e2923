// The result pages inside a real home panel: hits counted per file-type group and shown
// or hidden by the filter buttons and their group rules, date and size limits, the hit of
// a deleted file, the context menu, the "No results" note, the side tabs, the column
// layouts, the preview pane's worker, and a real search over a real index.
#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/cloud/wordcloudwidget.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/results/advancedsearchpage.h"
#include "gui/results/contentpages.h"
#include "gui/results/pathexistence.h"
#include "gui/results/querybuilderpage.h"

#include "core/settingsfiles.h"
#include "search/resultmodels.h"
#include "search/resultviews.h"
#include "search/searchengine.h"
#include "search/searchtask.h"
#include "skin/sidetabs.h"
#include "skin/skinnedbutton.h"
#include "skin/textview.h"
#include "tests/common/testutil.h"
#include "tests/gui/guifixtures.h"
#include "tests/indexing/support/walkindex.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QMutexLocker>
#include <QDeadlineTimer>
#include <QWaitCondition>
#include <QMutex>
#include <QSplitter>
#include <QTest>
#include <QTranslator>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

using Page = QKXContentPageSearchEngineTableResult;

// The last name of a hit's location, also of one inside a container.
QString lastName(const QKXSearchEngineResult &r)
{
    const vfs::VFSLoc loc = r.location();
    if (loc.isEmpty())
        return QString();
    // Location elements run from the outermost file inward, so the last one names the hit itself.
    // For a PDF inside a zip this gives "inner.pdf", not the name of the zip.
    const QString id = QString::fromUtf8(loc.at(loc.count() - 1).id);
    // The later of the two separator kinds wins, so ids with either kind work. Without a separator
    // both searches give -1, and mid(0) returns the whole id.
    return id.mid(std::max(id.lastIndexOf('/'), id.lastIndexOf('\\')) + 1);
}

// The ASSERT here ends just this helper: on a failed open it marks the test failed, but the caller
// runs on. The bytes are flushed when f goes out of scope, so the file is complete on return.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening for writing does not create missing folders, and tests pass nested paths such as
    // "docs/sub/beta.txt".
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Tests call make() once their files or index are ready, feed hits straight into the engine with
// search_item(), then read the pages through the helpers below. The throttle test needs no panel
// and skips make().
class ResultPageTest : public HomePanelFixture
{
protected:
    // Page 0 is the file page and page 1 the mail page, the same numbers setCurrentPage() takes.
    // Calling this again after panel_.reset() builds a new panel and points both members at its
    // pages.
    void make()
    {
        makePanel(tmp_.path());
        filePage_ = qobject_cast<Page *>(panel_->contentPages().at(0));
        mailPage_ = qobject_cast<Page *>(panel_->contentPages().at(1));
        ASSERT_TRUE(filePage_ && mailPage_);
        ASSERT_TRUE(filePage_->isActive());
    }

    // A hit of an existing file (made here) unless exists is false.
    QKXSearchEngineResult fileHit(const QString &rel, const QString &mime, bool pathOnly = false, bool exists = true)
    {
        // The file page checks whether a hit's file exists, so a hit that should stay needs a real
        // file. This overwrites what is already there with "x"; a test that needs real content
        // must write it after making the hit.
        if (exists)
            writeFile(path(rel), "x");
        // pathOnly marks a hit found by its path alone, the kind the "file_name" button counts and
        // hides.
        return QKXSearchEngineResult(walktest::fileLocation(path(rel)), mime, 1000, 0, 50, pathOnly,
                                     SearchSnippet("a <B>hit</B>", {"a", "hit"}, {"<WORD>", "<WORD>"}), true);
    }
    // A hit inside a container file: "#scheme:" marks the hop in the location.
    QKXSearchEngineResult innerHit(const QString &container, const QByteArray &scheme, const QString &mime)
    {
        // The existence of an inner hit depends on its container, so it is the container that has
        // to be on disk.
        writeFile(path(container), "x");
        vfs::VFSLoc loc = walktest::fileLocation(path(container));
        // The scheme of the added hop decides the button: "7zip" counts under "archive",
        // "mailattachment" under "mail_attach". The id is fixed, so lastName() gives "inner.pdf"
        // whatever the container or MIME type.
        loc.append(vfs::VFSLocElement(scheme, "inner.pdf"));
        return QKXSearchEngineResult(loc, mime, 10, 0, 40, false, SearchSnippet(), true);
    }
    // The store name becomes the scheme of the first element, which is what sends the hit to the
    // mail page instead of the file page. Nothing is written to disk for it.
    QKXSearchEngineResult mailHit(const QByteArray &store, const QString &mime)
    {
        vfs::VFSLoc loc(QString::fromLatin1(store), QStringLiteral("box"));
        loc.append(vfs::VFSLocElement(QByteArray(), "m1"));
        return QKXSearchEngineResult(loc, mime, 10, 0, 40, false, "Subject", "a@x", "b@x", "", SearchSnippet(),
                                     true);
    }

    QSkinnedButton *button(const QString &key) const
    {
        for (QSkinnedButton *b : panel_->filterButtons())
            if (b->name() == key)
                return b;
        return nullptr;
    }
    // Returns -1 when the page has no counter for the key, so that a missing counter fails a
    // comparison with 0 instead of passing as an empty group.
    int count(Page *page, const QString &key) const
    {
        for (FilterCounter *c : page->filterCounters())
            if (c->button && c->button->name() == key)
                return c->count;
        return -1;
    }
    // A click as the bar makes it: the panel toggles, then the pages apply their rules.
    void click(const QString &key)
    {
        QSkinnedButton *b = button(key);
        ASSERT_TRUE(b);
        // The signal carries the state before the toggle. The pages have refilled by the time emit
        // returns, so tests may compare rows and counts right after a click.
        emit b->click(b->isChecked(), b);
    }
    // Names come in the order of the bar; callers sort them before comparing.
    QStringList unchecked() const
    {
        QStringList out;
        for (QSkinnedButton *b : panel_->filterButtons())
            if (!b->isChecked())
                out << b->name();
        return out;
    }
    PathExistence *existence() const
    {
        // The existence checker belongs to the file page's own class, not to Page. The static cast
        // relies on page 0 being of that class.
        return static_cast<QKXContentPageSearchEngineTableResultFile *>(filePage_)->existence();
    }
    // Lets the file page's existence answers arrive and the refill they cause run.
    void settle()
    {
        // Queued refills ask first; then their answers come back from the worker.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Waiting for zero pending checks is needed before testing that a hit was dropped: until
        // its answer comes, a hit with no file is still shown.
        ASSERT_TRUE(testutil::waitUntil([&] { return existence()->pendingCount() == 0; }, 30000));
        // The last answers may have queued another refill; these rounds let it run, so that rows
        // and counters agree when the test reads them.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Reads through the proxy, so filtered rows are left out. Sorting makes the result independent
    // of the view's order, and equal names stay in the list as often as they are shown.
    QStringList shownNames(Page *page) const
    {
        QStringList out;
        for (int r = 0; r < page->resultCount(); ++r)
            out << lastName(page->proxy()->index(r, 0).data(search::ResultRecordRole).value<QKXSearchEngineResult>());
        out.sort();
        return out;
    }

    // Both pages belong to the panel and die with it; after panel_.reset() these pointers must not
    // be used until make() has run again.
    Page *filePage_ = nullptr;
    Page *mailPage_ = nullptr;
};

} // namespace

TEST_F(ResultPageTest, HitsAreCountedOnTheirGroupsAndTheFixedButtons)
{
    make();
    engine_->search_item(fileHit("a.doc", "application/msword"));
    engine_->search_item(fileHit("b.txt", "text/plain"));
    engine_->search_item(innerHit("c.zip", "7zip", "application/pdf"));
    engine_->search_item(fileHit("d.txt", "text/plain", true));
    engine_->search_item(innerHit("e.eml", "mailattachment", "application/pdf"));
    engine_->search_item(fileHit("gone.txt", "text/plain", false, false));
    engine_->search_item(mailHit("Thunderbird", "thunderbird/message"));
    // This file exists, so its absence from the rows below is due to its MIME type, not to the
    // existence check.
    engine_->search_item(fileHit("f.xyz", "application/x-unknown")); // in no group's set
    settle();

    EXPECT_EQ(shownNames(filePage_), QStringList({"a.doc", "b.txt", "d.txt", "inner.pdf", "inner.pdf"}));
    // One hit can count on several buttons. "txt" gets 4 from b.txt, d.txt and the two inner PDFs;
    // a.doc counts on "msword" and on "office". "all" is the 5 shown rows: of the eight hits,
    // gone.txt has no file, the mail hit belongs to the other page and f.xyz has no group.
    const struct
    {
        const char *key;
        int count;
    } expected[] = {{"msword", 1},    {"msexcel", 0},     {"office", 1},  {"txt", 4},     {"files_plain", 0},
                    {"all", 5},       {"archive", 1},     {"file_name", 1}, {"mail_attach", 1}};
    for (const auto &e : expected)
        EXPECT_EQ(count(filePage_, e.key), e.count) << e.key;
    // Shown counts reach the counter buttons of the active page.
    auto *allCounter = qobject_cast<QSkinnedButton *>(button("all")->associatedObject());
    // The number is shown by a second button tied to the filter button as its associated object,
    // so this checks the display and not just the page's own counter.
    EXPECT_EQ(allCounter->text(), "5");
    EXPECT_TRUE(allCounter->isNonZero());

    // The mail page takes only the mail stores' hits.
    panel_->setCurrentPage(1);
    // The mail hit arrived while the file page was current, so a page that is not in front still
    // collects its hits.
    EXPECT_EQ(mailPage_->resultCount(), 1);
    EXPECT_EQ(count(mailPage_, "files_plain"), 1);
    EXPECT_EQ(count(mailPage_, "all"), 1);
    EXPECT_EQ(count(mailPage_, "txt"), 0);
}

TEST_F(ResultPageTest, UncheckedGroupsHideAndStopCountingTheirHits)
{
    make();
    engine_->search_item(fileHit("a.doc", "application/msword"));
    engine_->search_item(fileHit("b.txt", "text/plain"));
    engine_->search_item(innerHit("c.zip", "7zip", "application/pdf"));
    engine_->search_item(fileHit("d.txt", "text/plain", true));
    // No settle() is needed here: new hits are shown before their existence is known, and these
    // files are all on disk, so a late answer changes nothing.
    ASSERT_EQ(filePage_->resultCount(), 4);

    QSignalSpy filtered(filePage_, &Page::resultsfiltered);
    // A hit is hidden as soon as one button that applies to it is off. Without "txt" the zipped
    // PDF goes too and just a.doc is left. Without "archive" the PDF goes, leaving b.txt and d.txt
    // as the 2 "txt" hits. Without "file_name" d.txt goes, being a path-only hit, which again
    // leaves 2.
    const struct
    {
        const char *key;
        QStringList shown;
        int txtCount;
    } cases[] = {
        {"txt", {"a.doc"}, 0},
        {"archive", {"a.doc", "b.txt", "d.txt"}, 2},
        {"file_name", {"a.doc", "b.txt", "inner.pdf"}, 2},
        {"msword", {"b.txt", "d.txt", "inner.pdf"}, 3},
    };
    for (const auto &c : cases) {
        click(c.key);
        EXPECT_EQ(shownNames(filePage_), c.shown) << c.key;
        EXPECT_EQ(count(filePage_, "txt"), c.txtCount) << c.key;
        EXPECT_EQ(count(filePage_, c.key), 0) << "an unchecked button counts nothing: " << c.key;
        // The signal's argument is the number of rows left after the filter, so it must match the
        // list and not the 4 hits received.
        EXPECT_EQ(filtered.last().at(0).toInt(), c.shown.size()) << c.key;
        click(c.key); // checking it again refills and counts it again
        EXPECT_EQ(filePage_->resultCount(), 4) << c.key;
    }
    // A new hit of an unchecked group waits for its button.
    click("pix");
    // The hit is held back, not discarded: checking "pix" again brings it in as the fifth row
    // without a new search.
    engine_->search_item(fileHit("p.png", "image/png"));
    EXPECT_EQ(filePage_->resultCount(), 4);
    EXPECT_EQ(count(filePage_, "pix"), 0);
    click("pix");
    EXPECT_EQ(filePage_->resultCount(), 5);
    EXPECT_EQ(count(filePage_, "pix"), 1);
}

TEST_F(ResultPageTest, GroupButtonRules)
{
    make();
    // "office" stands for the three parts before it: it is checked exactly when they are, and
    // clicking it sets them together.
    const QStringList office{"msword", "msexcel", "msppoint", "office"};
    QStringList everything, withoutOffice;
    // The expected lists are built from the bar itself, so they stay right when a filter button is
    // added. withoutOffice still contains "all", which must stay off while other groups are off.
    for (QSkinnedButton *b : panel_->filterButtons()) {
        everything << b->name();
        if (!office.contains(b->name()))
            withoutOffice << b->name();
    }
    // Clicks run left to right from a fully checked bar. In "txt", "msword", "msword" the first
    // turns "txt" and "all" off, the second "msword" and "office" off, and the third brings those
    // two back; "all" stays off because "txt" still is.
    const struct
    {
        const char *what;
        QStringList clicks;
        QStringList unchecked;
    } cases[] = {
        {"all unchecks every button", {"all"}, everything},
        {"all again checks every button", {"all", "all"}, {}},
        {"one office part unchecks office and all", {"msexcel"}, {"msexcel", "office", "all"}},
        {"the last office part checks office and all", {"msexcel", "msexcel"}, {}},
        {"office takes its parts along", {"office"}, {"msword", "msexcel", "msppoint", "office", "all"}},
        {"office back checks all", {"office", "office"}, {}},
        {"another group unchecks all only", {"txt"}, {"txt", "all"}},
        {"office part back while another group is off", {"txt", "msword", "msword"}, {"txt", "all"}},
        {"the last other group checks all", {"txt", "txt"}, {}},
        {"from nothing, office alone", {"all", "office"}, withoutOffice},
    };
    for (const auto &c : cases) {
        // Every case starts from a fully checked bar. The state is set directly, not through
        // click(), so the rules under test do not run during the reset.
        for (QSkinnedButton *b : panel_->filterButtons())
            b->setChecked(true);
        for (const QString &k : c.clicks)
            click(k);
        QStringList expected = c.unchecked;
        QStringList got = unchecked();
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected) << c.what;
    }
}

TEST_F(ResultPageTest, DateAndSizeLimitsOfTheOptions)
{
    make();
    ASSERT_TRUE(filePage_->searchOptions());
    // This is a reference to the page's own record, so writing to it changes the limits in place.
    // Rows already shown stay as they are until the next refill.
    searchOptionsRecord &options = *filePage_->searchOptions();
    const qint64 day = QDateTime(QDate(2024, 3, 10), QTime(12, 0)).toMSecsSinceEpoch();
    // fileHit() gives fixed values, so size (in bytes) and time are replaced here. A time of 0
    // stands for a hit without a known time.
    auto hit = [&](const QString &name, qint64 size, qint64 ms) {
        QKXSearchEngineResult r = fileHit(name, "text/plain");
        r.setSize(size);
        r.setModifiedMs(ms);
        return r;
    };
    engine_->search_item(hit("early.txt", 100, day));
    engine_->search_item(hit("late.txt", 5000, QDateTime(QDate(2024, 3, 20), QTime(1, 0)).toMSecsSinceEpoch()));
    engine_->search_item(hit("notime.txt", 2048, 0));

    // The last day counts in full: late.txt at 01:00 on March 20 passes a "to" of March 20. In KB,
    // 2 to 5 means 2048 to 5120 bytes, so notime.txt with exactly 2048 passes, late.txt with 5000
    // passes and early.txt with 100 does not. The huge limit times its unit exceeds 64 bits, and
    // still must let everything through.
    const struct
    {
        const char *what;
        bool valid, dateFilter;
        QDate from, to;
        bool sizeFilter;
        qint64 sizeFrom, sizeTo, unit;
        QStringList shown;
    } cases[] = {
        {"not in force", false, true, QDate(2030, 1, 1), QDate(2030, 1, 2), false, 0, 0, 0,
         {"early.txt", "late.txt", "notime.txt"}},
        {"dates, both ends included", true, true, QDate(2024, 3, 10), QDate(2024, 3, 20), false, 0, 0, 0,
         {"early.txt", "late.txt"}},
        {"no time passes a first day of 0", true, true, QDate::fromJulianDay(0), QDate(2024, 3, 12), false, 0, 0,
         0, {"early.txt", "notime.txt"}},
        {"sizes in KB, both ends included", true, false, QDate(), QDate(), true, 2, 5, 1024,
         {"late.txt", "notime.txt"}},
        {"a huge limit does not overflow", true, false, QDate(), QDate(), true, 0, Q_INT64_C(9000000000000000000),
         1073741824, {"early.txt", "late.txt", "notime.txt"}},
    };
    for (const auto &c : cases) {
        // Each case writes all the fields, so nothing of the previous case stays in force. With
        // valid off, the 2030 dates would hide every row if they were applied, yet all three stay.
        options.valid = c.valid;
        options.dateFilter = c.dateFilter;
        options.dateFrom = c.from;
        options.dateTo = c.to;
        options.sizeFilter = c.sizeFilter;
        options.sizeFrom = c.sizeFrom;
        options.sizeTo = c.sizeTo;
        options.sizeUnit = c.unit;
        // Clicking twice leaves the button checked as before; the second click runs the refill
        // that applies the new limits.
        click("txt");
        click("txt"); // refill
        EXPECT_EQ(shownNames(filePage_), c.shown) << c.what;
    }
}

TEST_F(ResultPageTest, TheHitOfADeletedFileIsDropped)
{
    make();
    engine_->search_item(fileHit("keep.txt", "text/plain"));
    engine_->search_item(fileHit("never.txt", "text/plain", false, false));
    engine_->search_item(fileHit("soon.txt", "text/plain"));
    // The MIME type is text/plain in spite of the fixed inner name, so this hit counts under "txt"
    // as well.
    engine_->search_item(innerHit("gone.zip", "7zip", "text/plain"));
    settle();
    EXPECT_EQ(shownNames(filePage_), QStringList({"inner.pdf", "keep.txt", "soon.txt"}));
    EXPECT_EQ(count(filePage_, "all"), 3);
    // Deleted since: the next refill neither shows nor counts it, nor what it held.
    ASSERT_TRUE(QFile::remove(path("soon.txt")));
    // Removing the container is what makes the inner hit disappear; the inner name has no file of
    // its own to check.
    ASSERT_TRUE(QFile::remove(path("gone.zip")));
    // The page does not notice a deletion by itself. The refill asks about the files again, and
    // settle() then waits for the new answers.
    click("txt");
    click("txt");
    settle();
    EXPECT_EQ(shownNames(filePage_), QStringList({"keep.txt"}));
    EXPECT_EQ(count(filePage_, "all"), 1);
    EXPECT_EQ(count(filePage_, "txt"), 1);
}

// A stat that hangs (a dead network mount) holds neither the page nor the other hits: its
// hit stays shown on the last answer, filter clicks answer at once, and the other files'
// answers still come.
TEST_F(ResultPageTest, AHangingStatHoldsNeitherThePageNorTheOtherHits)
{
    make();
    // The probe runs on a worker thread. The mutex guards go, and the two atomics let the test see
    // when the probe has been entered and when it is about to return.
    QMutex lock;
    QWaitCondition released;
    bool go = false;
    QAtomicInt asked = 0;
    QAtomicInt returned = 0;
    const QString dead = path("dead.txt");
    // The probe replaces the file check for PathExistence as a whole. Other paths still get a real
    // answer; only dead.txt blocks, and it counts itself first so that the test knows the worker
    // is stuck.
    PathExistence::setProbe([&](const QString &p) {
        if (p != dead)
            return QFileInfo::exists(p);
        asked.fetchAndAddOrdered(1);
        QMutexLocker l(&lock);
        // The limit frees the worker after a minute even if the test leaves early and never sets
        // go.
        QDeadlineTimer limit(60000);
        // A wait can end without a wake-up, so go is tested again each time. The deadline is a
        // fixed point in time, so repeated waits do not extend it.
        while (!go && released.wait(&lock, limit))
            ;
        returned.fetchAndAddOrdered(1);
        return true;
    });
    // The probe refers to locals of this test, so it has to be taken out on every way out,
    // including a failed ASSERT. Being declared after them, this object is destroyed first.
    struct Restore
    {
        ~Restore() { PathExistence::setProbe({}); }
    } restore;

    engine_->search_item(fileHit("dead.txt", "text/plain"));
    // The other hits are added once the worker is certainly stuck; otherwise their checks could
    // slip through before it and prove nothing.
    ASSERT_TRUE(testutil::waitUntil([&] { return asked.loadAcquire() == 1; }, 30000));
    engine_->search_item(fileHit("keep.txt", "text/plain"));
    engine_->search_item(fileHit("never.txt", "text/plain", false, false));
    // never.txt is shown until its answer comes, so the list can reach these two names only if
    // answers arrive while dead.txt still hangs.
    EXPECT_TRUE(testutil::waitUntil(
        [&] { return shownNames(filePage_) == QStringList({"dead.txt", "keep.txt"}); }, 30000))
        << shownNames(filePage_).join(' ').toStdString();
    // There is no wait between these clicks and the check below: the refill must work from what is
    // known and not wait for the stuck check.
    click("txt");
    click("txt");
    EXPECT_EQ(shownNames(filePage_), QStringList({"dead.txt", "keep.txt"}));
    EXPECT_EQ(asked.loadAcquire(), 1) << "a path whose check is out is not asked again";
    EXPECT_GE(existence()->leftWorkers(), 1);

    {
        QMutexLocker l(&lock);
        // go is set under the mutex, so the worker cannot test it as false and then start waiting
        // after the wake-up has passed.
        go = true;
        released.wakeAll();
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return returned.loadAcquire() == 1; }, 30000));
    // After counting itself the probe still has to unlock the mutex and return. The pause gives it
    // time to do so before the mutex and the other locals are destroyed.
    QTest::qWait(100);
}

TEST_F(ResultPageTest, ContextMenuAndDoubleClick)
{
    make();
    // The page's signal is under test here; what the panel does with it has its own tests
    // (opening a file would show the desktop's refusal in a modal box).
    QObject::disconnect(filePage_, &Page::action, panel_.get(), nullptr);
    QSignalSpy actions(filePage_, &Page::action);
    const QKXSearchEngineResult file = fileHit("a.txt", "text/plain");

    // The caller owns the returned menu. It is never opened on screen: triggering its actions is
    // enough to send the page's signal.
    std::unique_ptr<QMenu> menu(filePage_->contextMenu(file, nullptr));
    const QList<QAction *> entries = menu->actions();
    ASSERT_EQ(entries.size(), 3);
    // The label depends on whether the desktop names a program for this file type, so either form
    // is accepted.
    EXPECT_TRUE(entries[0]->text() == "Open" || entries[0]->text().startsWith("Open with "));
    EXPECT_EQ(entries[1]->text(), "Preview as text");
    EXPECT_EQ(entries[2]->text(), "Open Containing folder");
    // The default entry is the preview, the same action the double click below sends.
    EXPECT_EQ(menu->defaultAction(), entries[1]);
    EXPECT_TRUE(entries[0]->isEnabled());
    EXPECT_TRUE(entries[2]->isEnabled());
    const char *names[] = {"open", "previewastext", "openfolder"};
    for (int i = 0; i < 3; ++i) {
        entries[i]->trigger();
        ASSERT_EQ(actions.count(), i + 1);
        EXPECT_EQ(actions.last().at(0).toString(), names[i]);
        EXPECT_EQ(actions.last().at(1).value<QKXSearchEngineResult>().location(), file.location());
    }

    // What can be opened depends on the store: a lotusNotes message can be opened but has no
    // folder to show, and a Thunderbird message offers neither. An empty openText means the label
    // is not compared.
    const struct
    {
        QByteArray store;
        bool open, folder;
        QString openText;
    } stores[] = {{"lotusNotes", true, false, "Open"}, {"Thunderbird", false, false, QString()}};
    for (const auto &s : stores) {
        std::unique_ptr<QMenu> m(filePage_->contextMenu(mailHit(s.store, "thunderbird/message"), nullptr));
        EXPECT_EQ(m->actions()[0]->isEnabled(), s.open) << s.store.constData();
        EXPECT_EQ(m->actions()[2]->isEnabled(), s.folder) << s.store.constData();
        if (!s.openText.isEmpty()) {
            EXPECT_EQ(m->actions()[0]->text(), s.openText);
        }
    }

    // A double click (button 1) previews without a menu.
    engine_->search_item(file);
    ASSERT_EQ(filePage_->resultCount(), 1);
    // currentResult() at the end reads the view's current row, which nothing else in this test
    // sets.
    filePage_->resultView()->setCurrentIndex(filePage_->proxy()->index(0, 0));
    actions.clear();
    // The index is in column 1, not 0, so this also checks that the hit is found from another
    // column of its row.
    filePage_->itemPressedRMB(filePage_->proxy()->index(0, 1), QPoint(), Qt::LeftButton);
    ASSERT_EQ(actions.count(), 1);
    EXPECT_EQ(actions.at(0).at(0).toString(), "previewastext");
    filePage_->itemPressedRMB(QModelIndex(), QPoint(), Qt::LeftButton);
    EXPECT_EQ(actions.count(), 1) << "no row, no action";
    EXPECT_EQ(filePage_->currentResult().location(), file.location());
}

TEST_F(ResultPageTest, NoResultsNoteAndSearchFailed)
{
    make();
    QLabel *note = filePage_->noResultsLabel();
    // The page's slots are called directly, without a search, so the note depends just on the call
    // and on the rows present.
    filePage_->searchdone(false, QString(), 0);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), "No results");
    // The same label carries both messages, so a failure must replace the text left by the earlier
    // empty result.
    filePage_->searchaborted();
    EXPECT_EQ(note->text(), "Search failed.");
    engine_->search_item(fileHit("a.txt", "text/plain"));
    EXPECT_TRUE(note->isHidden()) << "a row hides it";
    filePage_->searchdone(false, QString(), 0);
    EXPECT_TRUE(note->isHidden()) << "rows: no note";
}

TEST_F(ResultPageTest, SideTabsAndTheirPages)
{
    make();
    ExpandableTabWidget *tabs = filePage_->sideTabs();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::West);
    EXPECT_EQ(tabs->widget(2), filePage_->advancedSearchPage());
    EXPECT_EQ(tabs->widget(3), filePage_->queryBuilderPage());
    EXPECT_TRUE(filePage_->folderTree());
    EXPECT_EQ(filePage_->folderTree()->browseModel(), filePage_->folderModel());
    EXPECT_EQ(filePage_->folderModel()->headerData(0, Qt::Horizontal).toString(), "Path");
    EXPECT_EQ(filePage_->folderModel()->headerData(1, Qt::Horizontal).toString(), "Results");

    // The root's listing joins the shortcuts that were added before it came.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The listing arrives after the page is built, so the children are polled for up to 10
            // seconds instead of being read once.
            for (VFSBrowseItem *c : filePage_->folderModel()->rootItem()->children())
                if (c->displayText() == "/")
                    return true;
            return false;
        },
        10000));

    // The mail page shares the folder model but has no tabs of its own.
    EXPECT_EQ(mailPage_->advancedSearchPage(), nullptr);
    EXPECT_EQ(mailPage_->folderModel(), filePage_->folderModel());
    // The refused page is not taken over, as -1 shows; giving the widget tabs as parent makes sure
    // it is still deleted.
    EXPECT_EQ(mailPage_->addSidePage(new QWidget(tabs)), -1);
    // Both cloud widgets sit on the data-cloud tab.
    EXPECT_TRUE(tabs->widget(1)->isAncestorOf(filePage_->cloudWidget()));
    // The mail page has no tabs, so its cloud widget is placed inside the file page's tab.
    EXPECT_TRUE(tabs->widget(1)->isAncestorOf(mailPage_->cloudWidget()));

    // Only the current tab shows its name.
    tabs->setCurrentIndex(2);
    // The tab texts are written again here. Tabs that are not current get a single space instead
    // of an empty text.
    filePage_->retranslate();
    EXPECT_EQ(tabs->tabText(2), "Advanced Search");
    EXPECT_EQ(tabs->tabText(0), " ");
    EXPECT_FALSE(filePage_->isQueryBuilderTabCurrent());
    tabs->setCurrentIndex(3);
    EXPECT_TRUE(filePage_->isQueryBuilderTabCurrent());

    // The query builder's query and the advanced page's state are passed on (here not
    // to the panel, which would start the search).
    QObject::disconnect(filePage_, nullptr, panel_.get(), nullptr);
    // The spies are connected after the disconnect above, which removes only the links from the
    // page to the panel.
    QSignalSpy query(filePage_, &Page::searchStartRequested);
    QSignalSpy state(filePage_, &Page::advancedSearchPageStateChanged);
    filePage_->queryBuilderPage()->ui.lineEdit_IncludeAll->setText("tax report");
    // The home panel starts that search; with nothing checked it warns, and the box is closed.
    QTimer closer;
    // A modal box would block buildQuery() in its own event loop. The timer still fires inside
    // that loop, so it has to be started before the call.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    closer.start(20);
    filePage_->queryBuilderPage()->buildQuery();
    closer.stop();
    ASSERT_EQ(query.count(), 1);
    // Words typed into the field are joined with AND, so "tax report" becomes a query that needs
    // both.
    EXPECT_EQ(query.at(0).at(0).toString(), "tax AND report");
    filePage_->advancedSearchPage()->setDirectSearch(true);
    ASSERT_EQ(state.count(), 1);
    EXPECT_TRUE(state.at(0).at(0).toBool());

    // The options come from the advanced page.
    filePage_->advancedSearchPage()->ui.chkMetadata->setChecked(true);
    searchOptionsRecord r;
    // The record is filled from the page's controls at the time of the call. Similarity was not
    // touched here, so 0.5 is the default.
    filePage_->fillSearchOptions(r);
    EXPECT_TRUE(r.metadata);
    EXPECT_DOUBLE_EQ(r.similarity, 0.5);
}

TEST_F(ResultPageTest, ColumnLayoutsDefaultAndPersist)
{
    make();
    const QList<int> fileWidths{80, 396, 36, 252, 69, 110};
    const QList<int> mailWidths{80, 133, 133, 374, 69, 116};
    for (int i = 0; i < fileWidths.size(); ++i)
        EXPECT_EQ(filePage_->resultView()->header()->sectionSize(i), fileWidths[i]) << i;
    // This is an ASSERT because the loop below indexes the header by these positions; with fewer
    // columns its comparisons would mean nothing.
    ASSERT_EQ(mailPage_->model()->columnCount(), mailWidths.size());
    for (int i = 0; i < mailWidths.size(); ++i)
        EXPECT_EQ(mailPage_->resultView()->header()->sectionSize(i), mailWidths[i]) << i;

    // Both new widths differ from the defaults, 300 against 252 here and 200 against 133 on the
    // mail page, so finding them later proves that they were loaded.
    filePage_->resultView()->header()->resizeSection(3, 300);
    panel_->setCurrentPage(1); // leaving the file page saves its columns
    EXPECT_TRUE(userSettings()->contains("COLUMNS/file/header_state"));
    mailPage_->resultView()->header()->resizeSection(2, 200);
    panel_.reset(); // closing saves the mail page's columns
    make();
    // The second panel reads the same user settings. The two pages were saved in different ways,
    // one on leaving it and one on closing, so both are checked.
    EXPECT_EQ(filePage_->resultView()->header()->sectionSize(3), 300);
    EXPECT_EQ(mailPage_->resultView()->header()->sectionSize(2), 200);
}

TEST_F(ResultPageTest, PreviewIsExtractedOnAWorkerAndChangingRowsStopsIt)
{
    make();
    for (const char *name : {"one.txt", "two.txt"})
        engine_->search_item(fileHit(name, "text/plain"));
    // The real text must be written after the hits are made, because fileHit() puts "x" into each
    // file.
    writeFile(path("one.txt"), "the first document says alpha\n");
    writeFile(path("two.txt"), "the second document says beta\n");
    ASSERT_EQ(filePage_->resultCount(), 2);
    QTreeViewRMBNotify *view = filePage_->resultView();
    MyTextView *pane = filePage_->previewPane();

    view->setCurrentIndex(filePage_->proxy()->index(0, 0));
    const QModelIndex first = view->currentIndex();
    ASSERT_TRUE(first.isValid());
    filePage_->showCurrentPreview();
    // The text is not there when the call returns: it comes queued from the worker.
    EXPECT_TRUE(pane->text().isEmpty());
    // Which file is in row 0 depends on the sorting, so the expected words are derived from the
    // row and not assumed.
    const QString firstName = lastName(first.data(search::ResultRecordRole).value<QKXSearchEngineResult>());
    const QString otherName = firstName == "one.txt" ? "two.txt" : "one.txt";
    const QString otherWord = firstName == "one.txt" ? "beta" : "alpha";
    const QString firstWord = firstName == "one.txt" ? "alpha" : "beta";

    // Another row before the first text arrived: that extraction is stopped and its
    // text, if it was queued already, is never shown.
    view->setCurrentIndex(filePage_->proxy()->index(1, 0));
    // Changing the row stops the running extraction at once; the one for the new row has not
    // started yet when this line runs.
    EXPECT_FALSE(filePage_->isPreviewRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->text().contains(otherWord); }, 20000)) << otherName.toStdString();
    // By now the second text has arrived, so a late text of the first row would have had its
    // chance to show up.
    EXPECT_FALSE(pane->text().contains(firstWord));

    // Turning the pane off stops and hides it.
    filePage_->setShowPreview(false);
    EXPECT_TRUE(pane->isHidden());
    EXPECT_FALSE(filePage_->isPreviewRunning());
}

// This needs no panel: the time comes from a variable, so the intervals of 10 seconds pass without
// waiting.
TEST_F(ResultPageTest, UpdateThrottleThresholdsStepAndInterval)
{
    qint64 now = 0;
    // The thresholds are given out of order on purpose of the check: the steps below expect them
    // to work as 10, 20, 50.
    UpdateThrottle t({50, 10, 20}, 100, 10000, false);
    t.setElapsedSource([&] { return now; });
    // The clock source is set before the reset, so that elapsed time starts from the test's 0.
    t.reset();
    // The steps share one throttle and depend on their order. A count must exceed a threshold: 10
    // is refused, 11 accepted. At 100 ms, 21 exceeds 20 but comes too soon, and passes at 10000.
    // That uses up 20, so 22 and 30 wait for 50, and 51 passes. Beyond the last threshold the step
    // of 100 applies: 120 is too few, 151 is enough.
    const struct
    {
        qint64 at;
        int count;
        bool yes;
    } steps[] = {{0, 5, false},   {0, 10, false},   {0, 11, true},    {100, 21, false}, {10000, 21, true},
                 {10000, 22, false}, {20000, 30, false}, {20000, 51, true}, {30000, 120, false},
                 {30000, 151, true}};
    for (const auto &s : steps) {
        now = s.at;
        EXPECT_EQ(t.shouldUpdate(s.count), s.yes) << s.at << " " << s.count;
    }
}

TEST_F(ResultPageTest, ARealSearchOverARealIndexFillsThePage)
{
    writeFile(path("docs/alpha.txt"), "The needle of the first report lies here.\n");
    writeFile(path("docs/sub/beta.txt"), "Another needle, in a folder below.\n");
    writeFile(path("docs/gamma.txt"), "Nothing to find in this one.\n");
    // The index has to be in place before make(). The wrapper is needed because an ASSERT that
    // fails inside the helper would otherwise end just the helper and let the test run on.
    ASSERT_NO_FATAL_FAILURE(indexIntoPool(path("docs")));
    make();
    // The spy is connected before the search starts, so the signal cannot be missed however
    // quickly the search ends.
    QSignalSpy done(engine_.get(), &QKXSearchEngine::signal_searchdone);
    filePage_->setShowSnippets(true);
    filePage_->clearResults();
    engine_->startSearch(false, false, {walktest::fileLocation(path("docs"))}, QStringLiteral(" needle"), false,
                         false, 0.0, false);
    ASSERT_TRUE(done.wait(120000));
    // Leaves time for page updates that are still queued when the end of the search is signalled.
    QTest::qWait(50);
    EXPECT_FALSE(done.at(0).at(0).toBool());
    EXPECT_EQ(shownNames(filePage_), QStringList({"alpha.txt", "beta.txt"}));
    EXPECT_EQ(count(filePage_, "txt"), 2);
    EXPECT_EQ(count(filePage_, "all"), 2);
    for (int r = 0; r < 2; ++r) {
        const QString snippet = filePage_->proxy()->index(r, 0).data(search::SnippetRole).toString();
        // The match is compared without regard to case, since the snippet keeps the spelling of
        // the document.
        EXPECT_TRUE(snippet.contains("<B>needle</B>", Qt::CaseInsensitive)) << snippet.toStdString();
        EXPECT_GT(filePage_->proxy()->index(r, 0).data(search::SortKeyRole).toList().size(), 0);
    }
    EXPECT_TRUE(filePage_->noResultsLabel()->isHidden());
    // The folder tree counts the hits under the searched folder.
    EXPECT_EQ(filePage_->folderModel()->resultCount(walktest::fileLocation(path("docs"))), 2);
}

TEST_F(ResultPageTest, PagesAndSidePagesSpeakTheChosenLanguage)
{
    make();
    QTranslator ru;
    // The test needs the translation file in the Lang folder beside the binaries. A failed load
    // ends the test here, before the translator is installed.
    ASSERT_TRUE(ru.load(testutil::binDir() + "/Lang/zorvel/zorvel_ru.qm"));
    QCoreApplication::installTranslator(&ru);
    filePage_->sideTabs()->setCurrentIndex(0);
    // Texts are stored while the translator is installed. It is removed before the checks, so a
    // failing check cannot leave other tests in Russian, and the checks read what was stored.
    panel_->retranslate();
    QCoreApplication::removeTranslator(&ru);
    // Tab 0 was made current first because a tab that is not current would hold a space instead of
    // its name.
    EXPECT_EQ(filePage_->sideTabs()->tabText(0), QString::fromUtf8("Дерево папок"));
    EXPECT_EQ(filePage_->folderModel()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Путь"));
    EXPECT_EQ(filePage_->advancedSearchPage()->ui.chkFuzzy->text(), QString::fromUtf8("Нечёткий"));
    EXPECT_EQ(filePage_->advancedSearchPage()->ui.cmbSizeItem->itemText(1), QString::fromUtf8("Мб"));
    EXPECT_EQ(filePage_->queryBuilderPage()->ui.pushButton_SearchStart->text(), QString::fromUtf8("Искать"));
}
