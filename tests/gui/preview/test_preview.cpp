// The preview: the document record, the callback's kinds, the dialog over real documents
// (hits, entities, find box, failures, printing) and its geometry.
#include "gui/browse/browsetask.h"
#include "gui/preview/kxpreviewdialog.h"

#include "core/settingsfiles.h"
#include "formats/registerformats.h"
#include "indexing/lucenemodule.h"
#include "mail/registermail.h"
#include "mail/thunderbird/thunderbirdstore.h"
#include "search/corecomponents.h"
#include "search/searchengine.h"
#include "search/searchquery.h"
#include "skin/netreeview.h"
#include "skin/skinpictures.h"
#include "skin/textview.h"
#include "tests/common/testutil.h"
#include "tests/indexing/support/walkindex.h"
#include "tests/mail/storefixtures.h"
#include "vfs/vfsregistry.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using testutil::fixture;

namespace {

// Two aligned arrays as the extractor hands them over.
struct Fields
{
    // Each pair goes into both arrays in the same step, so names and values keep equal lengths and
    // one index finds both halves. The strings are copied with strdup, which matches the std::free
    // given to create; memory from new[] would not. strdup stops at the first zero byte, so a
    // value cannot carry one.
    explicit Fields(const std::vector<std::pair<QByteArray, QByteArray>> &pairs)
    {
        names = GrowPtrArray::create(8, 8, &std::free);
        values = GrowPtrArray::create(8, 8, &std::free);
        for (const auto &p : pairs) {
            GrowPtrArray::append(&names, strdup(p.first.constData()));
            GrowPtrArray::append(&values, strdup(p.second.constData()));
        }
    }
    ~Fields()
    {
        GrowPtrArray::destroy(names);
        GrowPtrArray::destroy(values);
    }
    GrowPtrArray *names;
    GrowPtrArray *values;
};

// The UTF-8 bytes of the zero-width space, kept as an array of their own. Written inside a longer
// literal, the last escape would swallow a following "b" or "d" as another hex digit.
const QByteArray zwsp("\xe2\x80\x8b");

vfs::VFSLoc fileLocation(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), path);
    return loc;
}

} // namespace

TEST(PreviewRecord, FieldsBecomeHeaderAndBody)
{
    const QByteArray ten("0123456789");
    // The two lengths sit on either side of the limit: a value of 79 bytes stays on the line of
    // its label after four spaces, one of 80 moves to a line of its own.
    const QByteArray eighty(80, 'x');
    const QByteArray seventyNine(79, 'y');
    // The name fields feed "File" and the subject feeds "Subject"; neither shows up in the body.
    // Other fields become body lines: label, gap, value, line feed. The gap is four spaces
    // whatever the label's length, as "Body" and "Author" both show. A line feed or carriage
    // return inside a value also sends it below its label, and an empty value leaves the label
    // alone on its line.
    const struct
    {
        std::vector<std::pair<QByteArray, QByteArray>> fields;
        QString file, subject;
        QByteArray body;
    } cases[] = {
        {{{"Name", "a.txt"}, {"", "plain text"}}, "a.txt", "", "plain text\n"},
        {{{"Author", ten}}, "", "", "Author    " + ten + "\n"},
        {{{"Author", eighty}}, "", "", "Author\n" + eighty + "\n"},
        {{{"Author", seventyNine}}, "", "", "Author    " + seventyNine + "\n"},
        {{{"Author", "two\nlines"}}, "", "", "Author\ntwo\nlines\n"},
        {{{"Author", "cr\rhere"}}, "", "", "Author\ncr\rhere\n"},
        {{{"Empty", ""}}, "", "", "Empty\n"},
        {{{"", ""}}, "", "", "\n"},
        // U+200B goes from the header fields, stays in the body.
        {{{"File", "a" + zwsp + "b"}, {"Subject", "s" + zwsp + "t"}, {"Body", "c" + zwsp + "d"}},
         "ab",
         "st",
         "Body    c" + zwsp + "d\n"},
        // A later name field replaces an earlier one.
        {{{"Name", "first"}, {"Folder", "second"}, {"filename", "third"}}, "third", "", ""},
    };
    for (const auto &c : cases) {
        Fields f(c.fields);
        // The record is declared after the arrays, so it is destroyed before they are freed.
        KXPreview record(f.names, f.values);
        EXPECT_EQ(record.field("File"), c.file);
        EXPECT_EQ(record.field("Subject"), c.subject);
        EXPECT_EQ(record.body(), c.body);
        EXPECT_EQ(record.field("Missing"), QString());
    }

    // Arrays of different lengths, or a missing one, give an empty record.
    Fields f({{"Name", "x"}, {"Body", "y"}});
    // Three names now stand against two values. The first two pairs still match, yet "File" must
    // come back empty: the whole record is dropped, not just the unmatched tail.
    GrowPtrArray::append(&f.names, strdup("extra"));
    KXPreview uneven(f.names, f.values);
    EXPECT_TRUE(uneven.body().isEmpty());
    EXPECT_TRUE(uneven.field("File").isEmpty());
    KXPreview missing(nullptr, f.values);
    EXPECT_TRUE(missing.body().isEmpty());
}

TEST(PreviewCallback, KindsAndTheirSignals)
{
    // Kind 0 is a file, 1 a mail message and 2 a mail attachment. A "#mailattachment:" part in the
    // location gives 2 whether the type is a mail type or a plain one such as PDF. Kind 0 takes
    // the file name as its title, while 1 and 2 take the subject.
    const struct
    {
        const char *mime;
        const char *location;
        int kind;
        QString caption, title, attach;
        int titles;
    } cases[] = {
        {"text/plain", "file:///tmp/a.txt", 0, "file:", "a.txt", "", 1},
        {"application/x-outlook-message", "outlook://s/m", 1, "Subject:", "Hello", "", 1},
        {"message/x-thunderbird", "thunderbird://p/m", 1, "Subject:", "Hello", "", 1},
        {"application/x-Outlook", "x://m", 0, "file:", "a.txt", "", 1}, // letter case matters
        {"application/x-outlook", "outlook://s/m#mailattachment:1", 2, "Subject:", "Hello", "a.txt", 1},
        {"application/pdf", "thunderbird://p/m#mailattachment:2", 2, "Subject:", "Hello", "a.txt", 1},
    };
    for (const auto &c : cases) {
        PreviewTextCallback cb(nullptr);
        // The spies have to be connected before documentFields runs: its signals go out during the
        // call, and the counts are read right after it without any event processing.
        QSignalSpy caption(&cb, &PreviewTextCallback::filename), title(&cb, &PreviewTextCallback::title),
            kind(&cb, &PreviewTextCallback::preview_type), attach(&cb, &PreviewTextCallback::attach),
            from(&cb, &PreviewTextCallback::from), to(&cb, &PreviewTextCallback::to),
            date(&cb, &PreviewTextCallback::date), text(&cb, &PreviewTextCallback::preview_text);
        // Every row gets the same five fields, so a difference between rows can come from nothing
        // but the type and the location.
        Fields f({{"Name", "a.txt"},
                  {"Subject", "Hello"},
                  {"From", "ann@example.org"},
                  {"Date", "0"},
                  {"", "body"}});
        cb.documentFields(f.names, f.values, c.mime, c.location);
        SCOPED_TRACE(c.location);
        // Counts that guard an index are asserted, since reading the first entry of an empty spy
        // would go out of range.
        ASSERT_EQ(kind.size(), 1);
        EXPECT_EQ(kind[0][0].toInt(), c.kind);
        ASSERT_EQ(caption.size(), 1);
        EXPECT_EQ(caption[0][0].toString(), c.caption);
        ASSERT_EQ(title.size(), c.titles);
        EXPECT_EQ(title[0][0].toString(), c.title);
        EXPECT_EQ(attach.size(), c.attach.isEmpty() ? 0 : 1);
        // An attachment counts as mail here: kinds 1 and 2 both report sender and date.
        const bool mail = c.kind != 0;
        EXPECT_EQ(from.size(), mail ? 1 : 0);
        EXPECT_EQ(date.size(), mail ? 1 : 0);
        EXPECT_EQ(to.size(), 0); // no "To" field: nothing emitted
        ASSERT_EQ(text.size(), 1);
        // The body is the same for all six rows: subject, sender and date stay out of it even for
        // a plain file, where no sender or date signal is emitted.
        EXPECT_EQ(text[0][0].toString(), "body\n");
    }

    // A mail item without a subject still gets its (empty) title; without any text the
    // preview says it failed.
    PreviewTextCallback cb(nullptr);
    QSignalSpy title(&cb, &PreviewTextCallback::title), text(&cb, &PreviewTextCallback::preview_text);
    // Spelling out the vector type leaves one reading of a list that holds a single pair.
    Fields f(std::vector<std::pair<QByteArray, QByteArray>>{{"To", "bob@example.org"}});
    cb.documentFields(f.names, f.values, "lotusnotes/mail", "lotus://db/1");
    ASSERT_EQ(title.size(), 1);
    EXPECT_TRUE(title[0][0].toString().isEmpty());
    ASSERT_EQ(text.size(), 1);
    // The failure message travels through the same signal as a real text, which is why the dialog
    // tests further down look for it in the text view.
    EXPECT_EQ(text[0][0].toString(), "Failed to generate preview");
}

namespace {

// Runs each test on its own temporary folder, core components and search engine, while the plug-in
// registry and the pictures are set up once for the suite. A test first calls query() to set the
// words to mark, then opens a dialog on a written file or a fixture.
class PreviewDialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerFormatPlugins();
        // A registry made by an earlier test of this program lacks the format plug-ins
        // registered just now: the next one is made with them.
        BrowseTask::shutdown();
        VFSPluginRegistry::destroyInstance();
        initSkinPictures();
    }
    // The registry goes before the program's statics do, as the program's own main does
    // (the media plug-in's library cannot be closed after its statics are gone).
    static void TearDownTestSuite() { VFSPluginRegistry::destroyInstance(); }
    void SetUp() override
    {
        SettingsPtr user = userSettings();
        // A dialog saves its geometry when it closes, so the group is removed before each test;
        // otherwise the default position and size could not be checked after a test that closed a
        // window.
        user->remove("PREVIEW");
        user->sync();
        // A fatal failure here skips the test body but not TearDown, which copes with the two
        // pointers still being empty.
        ASSERT_TRUE(dir_.isValid());
        components_ =
            std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir_.path() + "/data");
        engine_ = std::make_unique<QKXSearchEngine>(components_.get());
    }
    // The engine was built on a raw pointer to the components, so it goes first. Dialogs held by a
    // test body are already gone by now, as its locals end before TearDown.
    void TearDown() override
    {
        engine_.reset();
        components_.reset();
    }
    // Sets the query on the shared components, so call it before a dialog is made. The assertion
    // inside returns from this helper alone; the test that called it carries on with the failure
    // recorded.
    void query(const QString &text)
    {
        SearchQuery *q = components_->indexQuery();
        ASSERT_TRUE(q);
        q->setText(text);
        q->prepare({"c:text"}, {}, nullptr, false, 0.5, false);
    }
    // A dialog whose text has arrived and been read; the queued reports delivered.
    std::unique_ptr<KXPreviewDialog> open(const QString &path)
    {
        // The function returns a value, so it cannot use ASSERT: after a timeout the failure is
        // recorded and the dialog is still returned.
        auto dlg = std::make_unique<KXPreviewDialog>(engine_.get(), fileLocation(path));
        EXPECT_TRUE(dlg->waitForWholeText(20000));
        // Several rounds, because handling one queued report may post another.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return dlg;
    }
    // The file object closes at the return, which flushes the bytes, so a dialog opened on the
    // returned path finds the complete file. The file disappears with the temporary folder.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Declared first and therefore destroyed last: the components keep their data below this
    // folder.
    QTemporaryDir dir_;
    std::unique_ptr<CoreComponents> components_;
    std::unique_ptr<QKXSearchEngine> engine_;
};

} // namespace

// Opens one document per format and follows the match counter from "no hit chosen yet" to the
// single hit, checking which step button is enabled at each stage.
TEST_F(PreviewDialogTest, PdfAndDocxShowTheirTextWithHitsMarked)
{
    // Both words occur once in their document. The last check of the loop relies on that: after
    // one step there is no further hit, so the forward button turns off. A row with more hits
    // would need another expectation there.
    const struct
    {
        const char *fixture, *word, *expect;
        int hits;
    } cases[] = {{"pdf/lo_pages.pdf", "lighthouse", "lighthouse keeper Ignatius", 1},
                 {"ooxml/writer.docx", "juliet", "juliet", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        query(c.word);
        auto dlg = open(fixture(c.fixture));
        EXPECT_EQ(dlg->previewType(), 0);
        EXPECT_EQ(dlg->windowTitle(), QFileInfo(fixture(c.fixture)).fileName());
        EXPECT_TRUE(dlg->textView()->text().contains(c.expect)) << dlg->textView()->text().toStdString();
        // Opening counts the hits but selects none, so the position is 0; for the same reason
        // there is nothing to step back to.
        EXPECT_EQ(dlg->counterText(), QString("Match 0 of %1").arg(c.hits));
        auto *next = dlg->findChild<QPushButton *>("btNextEntry");
        // The object name is looked up exactly as it is spelled in the dialog; findChild returns
        // null for any other spelling.
        auto *prev = dlg->findChild<QPushButton *>("btPrevousEntry");
        EXPECT_TRUE(next->isEnabled());
        EXPECT_FALSE(prev->isEnabled());
        // Stepping to the hit selects it in the text.
        QTest::mouseClick(next, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg->textView()->hitNumber(), 1);
        EXPECT_EQ(dlg->counterText(), QString("Match 1 of %1").arg(c.hits));
        EXPECT_GE(dlg->textView()->currentColumn(), 0);
        EXPECT_FALSE(next->isEnabled());
    }
}

TEST_F(PreviewDialogTest, UnicodeReachesTheViewUnchangedAndEntitiesAreListed)
{
    const QString text =
        QString::fromUtf8("Привет мир — 東京 ✓ naïve\nmail ann@example.org or see www.example.com\n");
    const QString path = write("unicode.txt", text.toUtf8());
    query(QString::fromUtf8("мир"));
    auto dlg = open(path);
    EXPECT_TRUE(dlg->textView()->text().contains(QString::fromUtf8("Привет мир — 東京 ✓ naïve")));
    EXPECT_EQ(dlg->counterText().toStdString(), "Match 0 of 1");
    // The tree has two levels, groups at the top and the entities found below them. All entries
    // are gathered whatever their group, so the check does not depend on the order of the groups.
    TreeModel *model = dlg->entityTree()->entityModel();
    QStringList entities;
    for (int g = 0; g < model->rowCount(); ++g)
        for (int r = 0; r < model->rowCount(model->index(g, 0)); ++r)
            entities << model->index(r, 0, model->index(g, 0)).data().toString();
    EXPECT_TRUE(entities.join('|').contains("ann@example.org")) << entities.join('|').toStdString();
}

TEST_F(PreviewDialogTest, FindBoxAndCounter)
{
    // A word absent from the text gives the starting point: no hits and both buttons off. Whatever
    // turns on later comes from the find box.
    query("nothingmatches");
    auto dlg = open(write("plain.txt", "alpha beta\ngamma alpha\n"));
    auto *next = dlg->findChild<QPushButton *>("btNextEntry");
    auto *prev = dlg->findChild<QPushButton *>("btPrevousEntry");
    EXPECT_EQ(dlg->counterText(), "Match 0 of 0");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(prev->isEnabled());

    auto *edit = dlg->findChild<QLineEdit *>("edKeyWord");
    // The find box works apart from the query. "alpha" occurs twice: the first occurrence becomes
    // current at once, the counter shows a position without a total, and the forward button turns
    // on because another one follows.
    edit->setText("alpha");
    QCoreApplication::processEvents();
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(dlg->counterText().toStdString(), "Match 1");

    edit->clear();
    QCoreApplication::processEvents();
    // Emptying the box brings back the counter of the query, recognisable by its total.
    EXPECT_TRUE(dlg->counterText().contains(" of 0")) << dlg->counterText().toStdString();
}

TEST_F(PreviewDialogTest, ABrokenOrMissingDocumentReportsItsFailure)
{
    query("x");
    // Two different ways to fail: a path with no file behind it, and a file that exists but yields
    // no text.
    for (const QString &path : QStringList{dir_.path() + "/no-such-file.txt", fixture("pdf/broken.pdf")}) {
        SCOPED_TRACE(path.toStdString());
        auto dlg = open(path);
        // A failed extraction still completes the wait inside open() and counts as received text,
        // so nothing that waits for the text hangs on a broken document.
        EXPECT_TRUE(dlg->textReceived());
        EXPECT_TRUE(dlg->textView()->text().contains("Failed to generate preview"))
            << dlg->textView()->text().toStdString();
    }
}

TEST_F(PreviewDialogTest, PrintRightAfterOpeningWaitsForTheWholeTextWithoutHoldingTheWindow)
{
    // Long enough to fill more than five pages, with a distinct last line, so a print made from a
    // partly read text would differ in both content and page count.
    QByteArray big;
    for (int i = 0; i < 1000; ++i)
        big += "line number " + QByteArray::number(i) + " of the long document\n";
    big += "the very last line\n";
    const QString path = write("long.txt", big);
    query("last");
    const QString pdf = dir_.path() + "/out.pdf";

    // The window's event loop keeps turning while the text is extracted and read.
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(50);

    int asked = 0;
    // Both -1 values mean that the printer has not been asked for yet.
    int ticksWhenAsked = -1;
    qint64 waitedMs = -1;
    QElapsedTimer clock;
    bool wholeWhenAsked = false;
    // Stands in for the choice of a printer and notes what was true at that moment. It captures
    // the test's locals by reference, so it must be removed before they go. The cast holds because
    // the dialog passes itself as the window.
    KXPreviewDialog::setPrinterChoice([&](QPrinter *printer, QWidget *window) {
        ++asked;
        ticksWhenAsked = ticks;
        waitedMs = clock.elapsed();
        wholeWhenAsked = static_cast<KXPreviewDialog *>(window)->hasWholeText();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    // The choice is static and would stay in force for later dialogs. This object clears it on
    // every way out, a failed assertion included. Locals end in reverse order, so the dialog goes
    // first, then the choice, and after that the variables it captured.
    struct Restore
    {
        ~Restore() { KXPreviewDialog::setPrinterChoice({}); }
    } restore;

    auto dlg = std::make_unique<KXPreviewDialog>(engine_.get(), fileLocation(path));
    QSignalSpy done(dlg.get(), &KXPreviewDialog::printDone);
    // No event delivered yet: the text cannot be there, and Print returns at once.
    ASSERT_FALSE(dlg->hasWholeText());
    // Started before the first click because the printer choice reads it; the elapsed time of a
    // timer that was never started is undefined.
    clock.start();
    dlg->OnPrintClick();
    dlg->OnPrintClick(); // a second click while waiting adds no second print
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(done.isEmpty());

    ASSERT_TRUE(testutil::waitUntil([&] { return !done.isEmpty(); }, 60000));
    // Leaves time for an unwanted second print to show up before the two counts are compared.
    QTest::qWait(100);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(done.size(), 1);
    EXPECT_TRUE(wholeWhenAsked);
    // A wait of two beats or more saw the timer fire (a fast machine may not wait that long).
    if (waitedMs >= 100) {
        EXPECT_GT(ticksWhenAsked, 0) << "the timer fired while the print waited " << waitedMs << " ms";
    }
    // The body line of the text field ends with its own line feed.
    EXPECT_TRUE(dlg->printText() == QString::fromUtf8(big + "\n")) << dlg->printText().size();
    // On paper: as many pages as the whole text printed the same way takes.
    auto pages = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count("/Type /Page\n") : -1;
    };
    const QString whole = dir_.path() + "/whole.pdf";
    QPrinter reference(QPrinter::ScreenResolution);
    reference.setOutputFormat(QPrinter::PdfFormat);
    reference.setOutputFileName(whole);
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8(big + "\n"));
    doc.print(&reference);
    // Besides proving that the text is long, this rules out that the next comparison holds merely
    // because both files gave -1.
    EXPECT_GT(pages(whole), 5);
    EXPECT_EQ(pages(pdf), pages(whole));
}

// Prints twice: once with the window kept open, to see its event loop turn during the print, and
// once with the window destroyed right after the click.
TEST_F(PreviewDialogTest, APrintIsWrittenOffTheWindowsThreadAndOutlivesTheWindow)
{
    QByteArray big;
    for (int i = 0; i < 400; ++i)
        big += "ledger line " + QByteArray::number(i) + " with cargo, tonnage and the tide\n";
    const QString path = write("ledger.txt", big);
    query("cargo");
    // Used for polling while the file is being written, so a missing, short or half-written file
    // just gives false. A finished PDF ends with the %%EOF mark, possibly followed by a line
    // break, which trimmed() removes.
    auto complete = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.size() > 1000 && f.readAll().trimmed().endsWith("%%EOF");
    };

    // Receiver of the queued call below. It lives in the test's thread, so the call runs there at
    // the next turn of the event loop.
    QObject loop;
    QString pdf;
    bool turned = false;
    bool printingWhenTurned = false;
    // A pointer, because the printer choice captures it before there is a dialog to spy on, and
    // because the spy is replaced for the second print.
    std::unique_ptr<QSignalSpy> done;
    KXPreviewDialog::setPrinterChoice([&](QPrinter *printer, QWidget *) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        // The path is captured by reference: each print goes to the name that was set just before
        // its click.
        printer->setOutputFileName(pdf);
        // The window's next turn comes before the end of a print that runs elsewhere.
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                turned = true;
                // The call is queued before the print starts. Had the print run to its end on this
                // thread, its end would have been reported before this line ran and the spy would
                // not be empty. In the second print the spy may be gone by now, hence the null
                // test.
                printingWhenTurned = done && done->isEmpty();
            },
            Qt::QueuedConnection);
        return true;
    });
    struct Restore
    {
        ~Restore() { KXPreviewDialog::setPrinterChoice({}); }
    } restore;

    // Printed while the window goes on; then it can print again.
    auto dlg = std::make_unique<KXPreviewDialog>(engine_.get(), fileLocation(path));
    // With the text already there, the click starts the print itself and not a wait for the text.
    ASSERT_TRUE(dlg->waitForWholeText(20000));
    auto *button = dlg->findChild<QPushButton *>(QStringLiteral("btnPrint"));
    ASSERT_NE(button, nullptr);
    done = std::make_unique<QSignalSpy>(dlg.get(), &KXPreviewDialog::printDone);
    pdf = dir_.path() + "/first.pdf";
    dlg->OnPrintClick();
    ASSERT_TRUE(testutil::waitUntil([&] { return !done->isEmpty(); }, 60000));
    EXPECT_TRUE(turned);
    EXPECT_TRUE(printingWhenTurned) << "the print held the window's thread to its end";
    EXPECT_TRUE(complete(pdf));
    EXPECT_TRUE(button->isEnabled());

    // The window closed while its print runs: the file is still written whole.
    done = std::make_unique<QSignalSpy>(dlg.get(), &KXPreviewDialog::printDone);
    pdf = dir_.path() + "/second.pdf";
    dlg->OnPrintClick();
    // The button stays off while a print runs and comes back once it is done, as seen after the
    // first print.
    EXPECT_FALSE(button->isEnabled());
    done.reset();
    dlg.reset();
    // With the dialog gone no signal can tell the end of the print, so the file itself is watched.
    EXPECT_TRUE(testutil::waitUntil([&] { return complete(pdf); }, 60000));
    // Events run a little longer, so anything the finished print still delivers arrives within
    // this test, while the window is already gone.
    QTest::qWait(200);
}

TEST_F(PreviewDialogTest, FieldsArriveQueuedAndClosingMidwayIsSafe)
{
    query("x");
    const QString path = write("q.txt", "queued\n");
    // The constructor does not wait for the extraction: nothing has arrived yet.
    auto *dlg = new KXPreviewDialog(engine_.get(), fileLocation(path));
    EXPECT_FALSE(dlg->textReceived());
    // A fixed title stands in until the file name arrives with the document's fields.
    EXPECT_EQ(dlg->windowTitle(), "Preview");
    EXPECT_TRUE(dlg->waitForWholeText(20000));
    EXPECT_EQ(dlg->windowTitle(), "q.txt");
    delete dlg;

    // Closed at once: the extraction is stopped, the dialog goes after the close, and
    // nothing reaches it afterwards.
    for (int i = 0; i < 5; ++i) {
        QPointer<KXPreviewDialog> closing =
            new KXPreviewDialog(engine_.get(), fileLocation(fixture("pdf/lo_pages.pdf")));
        closing->show();
        closing->close();
        // The dialog deletes itself after closing and the QPointer then turns null, which ends the
        // loop. The deferred deletion is sent explicitly because processEvents alone does not
        // deliver it here; the 50 rounds bound the wait.
        for (int k = 0; k < 50 && closing; ++k) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(closing.isNull());
    }
    // The detached workers end and go by themselves.
    for (int k = 0; k < 100; ++k) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

// Relies on SetUp having removed the saved geometry. The dialog is never shown, so no window
// manager can move or resize it before the check.
TEST_F(PreviewDialogTest, FirstOpeningUsesTheDefaultGeometry)
{
    query("x");
    auto dlg = open(write("g.txt", "g\n"));
    EXPECT_EQ(dlg->pos(), QPoint(251, 239));
    EXPECT_EQ(dlg->size(), QSize(700, 570));
    EXPECT_FALSE(dlg->isMaximized());
    EXPECT_EQ(dlg->windowTitle(), "g.txt");
}

TEST_F(PreviewDialogTest, MailHeaderRowsAndDateAndPrintText)
{
    query("x");
    auto dlg = open(write("m.txt", "body\n"));
    // The mail fields are set by hand on a dialog over a plain file, so this test needs no mail
    // store.
    dlg->setPreviewType(1);
    dlg->setTitle("Greetings");
    dlg->setFromField("ann@example.org");
    dlg->setDateField("0");
    dlg->setToField("bob@example.org");
    dlg->setAttachField("a.pdf");
    // The rows follow the order in which the fields were set: sender, date, recipient. The
    // attachment name gets no row; it is read separately below.
    const auto rows = dlg->headerRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].first, "From: ");
    EXPECT_EQ(rows[1].first, "Date: ");
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0).toLocalTime();
    // The row shows local time. West of Greenwich the epoch still falls on 31 December 1969, so
    // the expected day is taken from the local date. The time of day after the three spaces is
    // left out of the comparison.
    EXPECT_TRUE(
        rows[1].second.startsWith(epoch.date().day() == 1 ? "Thu, 1 Jan 1970   " : "Wed, 31 Dec 1969   "))
        << rows[1].second.toStdString();
    EXPECT_EQ(rows[2].first, "To: ");
    EXPECT_EQ(dlg->attachmentText(), "a.pdf");
    EXPECT_TRUE(dlg->printText().contains("From: ann@example.org\n"));
    // An attachment prints its text alone.
    dlg->setPreviewType(2);
    EXPECT_EQ(dlg->printText(), dlg->textView()->text());
}

namespace {

// The Thunderbird plug-in over the fixture's data folder instead of the home folder.
struct ThunderbirdOverTestRoot
{
    // The data folder is set before the plug-ins are registered, and the old registry is dropped
    // last, so the next one is built with the Thunderbird plug-in over this folder.
    explicit ThunderbirdOverTestRoot(const QString &root)
    {
        setThunderbirdDataRoot(root);
        registerMailPlugins();
        VFSPluginRegistry::destroyInstance();
    }
    // Undoes the constructor in reverse: the registry goes before the factory and the folder it
    // was built from are changed.
    ~ThunderbirdOverTestRoot()
    {
        VFSPluginRegistry::destroyInstance();
        registerPluginFactory("Thunderbird", nullptr);
        setThunderbirdDataRoot(QString());
    }
};

} // namespace

TEST_F(PreviewDialogTest, MailMessageAndItsAttachmentFromARealIndex)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(runFixtureScript(QStringLiteral("mail/thunderbird/make_thunderbird.py"), tmp.path() + "/tb"));
    // Declared after the temporary folder, so the plug-in is taken down before the folder is
    // removed, also when an assertion ends the test early.
    ThunderbirdOverTestRoot root(tmp.path() + "/tb/dataroot");

    walktest::FolderIndexer indexer(tmp.path() + "/mail.index");
    // The location has an empty path; the message and the attachment looked up below both come
    // from this one run.
    ASSERT_GE(indexer.indexLocations({vfs::VFSLoc(QStringLiteral("Thunderbird"), QString())}), 0);

    // The message: subject as title, header rows, the body word marked.
    const QStringList bodies = indexer.search(QStringLiteral("zeppelin"));
    ASSERT_EQ(bodies.size(), 1);
    vfs::VFSLoc message;
    message.setText(bodies[0]);
    // The indexer's search only yields the location. The words to mark come from the query on the
    // fixture's components, so the same word has to be set there too.
    query("zeppelin");
    {
        auto dlg = std::make_unique<KXPreviewDialog>(engine_.get(), message);
        ASSERT_TRUE(dlg->waitForWholeText(20000));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(dlg->previewType(), 1);
        EXPECT_EQ(dlg->windowTitle(), "Quarterly figures");
        const auto rows = dlg->headerRows();
        ASSERT_GE(rows.size(), 2);
        EXPECT_EQ(rows[0], qMakePair(QString("From: "), QString("Alice Example <alice@example.org>")));
        // From, To and Date in the order the fields came; the date in local time.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[1].first, "To: ");
        EXPECT_EQ(rows[2].first, "Date: ");
        // Only month and year are compared, as the day and the hour depend on the local time zone.
        EXPECT_TRUE(rows[2].second.contains(" Sep 2001   ")) << rows[2].second.toStdString();
        EXPECT_TRUE(dlg->textView()->text().contains("zeppelin"));
        EXPECT_EQ(dlg->counterText().toStdString(), "Match 0 of 1");
        // The subject line is its caption directly followed by the title, without a space; the
        // header rows bring the space in their own labels.
        EXPECT_TRUE(dlg->printText().startsWith("Subject:Quarterly figures\nFrom: Alice Example"))
            << dlg->printText().toStdString();
    }

    // The attachment: its own text, the file name in the header, the hit marked.
    QString attachment;
    // The word may be found in more than one item, so the attachment is picked by its stored file
    // name.
    for (const QString &loc : indexer.search(QStringLiteral("marmalade")))
        if (indexer.storedField(loc, "Name") == "figures.txt")
            attachment = loc;
    ASSERT_FALSE(attachment.isEmpty());
    vfs::VFSLoc attached;
    attached.setText(attachment);
    query("marmalade");
    auto dlg = std::make_unique<KXPreviewDialog>(engine_.get(), attached);
    ASSERT_TRUE(dlg->waitForWholeText(20000));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(dlg->previewType(), 2);
    EXPECT_EQ(dlg->attachmentText(), "figures.txt");
    EXPECT_TRUE(dlg->textView()->text().contains("marmalade"));
    EXPECT_EQ(dlg->counterText().toStdString(), "Match 0 of 1");
    EXPECT_EQ(dlg->printText(), dlg->textView()->text());
}

TEST_F(PreviewDialogTest, TextsComeFromTheTranslations)
{
    QTranslator ru;
    ASSERT_TRUE(ru.load(QCoreApplication::applicationDirPath() + "/Lang/zorvel/zorvel_ru.qm"));
    // Installed before the dialog is made, since the dialog takes its texts while it is being set
    // up. It is removed before the checks, which read the texts already set; the tests that follow
    // expect English again.
    QCoreApplication::installTranslator(&ru);
    query("x");
    auto dlg = open(write("t.txt", "t\n"));
    QCoreApplication::removeTranslator(&ru);
    EXPECT_EQ(dlg->counterText(), QString::fromUtf8("Совпадение 0 из 0"));
    EXPECT_EQ(dlg->findChild<QLabel *>("label")->text(), QString::fromUtf8("файл:"));
    EXPECT_EQ(dlg->findChild<QPushButton *>("btnPrint")->text(), QString::fromUtf8("Печать"));
}

TEST_F(PreviewDialogTest, ResizingWritesNothingUntilTheWindowCloses)
{
    query("x");
    QPointer<KXPreviewDialog> dlg = new KXPreviewDialog(engine_.get(), fileLocation(write("r.txt", "r\n")));
    dlg->show();
    QCoreApplication::processEvents();
    SettingsPtr user = userSettings();
    // Puts pending changes on disk first, so a later difference in the file can only come from the
    // resizing or the closing.
    user->sync();
    const QString file = user->fileName();
    // Reads the raw file instead of asking the settings object, whose values may be ahead of the
    // disk.
    auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    // A drag: many sizes one after the other.
    for (int w = 600; w <= 760; w += 20) {
        dlg->resize(w, 500);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(bytes(), before);
    dlg->close();
    for (int k = 0; k < 50 && dlg; ++k) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(dlg.isNull());
    user->sync();
    // The last size of the drag is the one that is kept.
    EXPECT_EQ(user->value("PREVIEW/width").toInt(), 760);
    EXPECT_EQ(user->value("PREVIEW/height").toInt(), 500);
    EXPECT_NE(bytes(), before);
}

TEST_F(PreviewDialogTest, ClosingAMaximizedWindowKeepsThePlacedGeometry)
{
    SettingsPtr user = userSettings();
    // Stored before the dialog is made, which reads its geometry while being constructed.
    user->setValue("PREVIEW/x", 40);
    user->setValue("PREVIEW/y", 50);
    user->setValue("PREVIEW/width", 640);
    user->setValue("PREVIEW/height", 480);
    user->sync();
    query("x");
    QPointer<KXPreviewDialog> dlg = new KXPreviewDialog(engine_.get(), fileLocation(write("m.txt", "m\n")));
    EXPECT_EQ(dlg->size(), QSize(640, 480));
    dlg->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dlg->isMaximized());
    dlg->close();
    for (int k = 0; k < 50 && dlg; ++k) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(dlg.isNull());
    EXPECT_TRUE(user->value("PREVIEW/maximized").toBool());
    EXPECT_EQ(user->value("PREVIEW/x").toInt(), 40);
    // The placed size from before the maximizing is kept, not the size of the screen, so the
    // window can return to it later.
    EXPECT_EQ(user->value("PREVIEW/width").toInt(), 640);
    EXPECT_EQ(user->value("PREVIEW/height").toInt(), 480);

    // The next window opens maximized.
    auto again = open(write("n.txt", "n\n"));
    // This dialog is never shown, so the state comes from the saved flag alone.
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
}
