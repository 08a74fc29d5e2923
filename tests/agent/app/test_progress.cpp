// The indexing-progress window driven by scripted states and records: the clock without
// pauses, more than a day, the state's own text, summed counters, a long settings path
// shown from its end, the filter text, background mode, Show Log, and nothing after
// stopVisualization.
#include "agent/kxindexprogress.h"
#include "core/filefiltermask.h"
#include "core/settingsfiles.h"
#include "indexing/indexingstate.h"
#include "tests/common/testutil.h"
#include "vfs/vfsregistry.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {

// What a label shows, read back as plain text.
QString shownText(const QLabel *l)
{
    // An AutoText label decides by its content whether it is rich, so the same guess is made here.
    // A tag the label would interpret is therefore missing from the result, and that is how the
    // test with odd names notices it.
    const bool rich = l->textFormat() == Qt::RichText ||
                      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    return rich ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
}

// Looks for a label, then a button, then a text field. A name not found gives a text that no check
// expects, so the comparison fails instead of a null pointer being used.
QString textOf(const KXIndexProgress &w, const char *name)
{
    if (auto *l = w.findChild<QLabel *>(QLatin1String(name)))
        return shownText(l);
    if (auto *b = w.findChild<QPushButton *>(QLatin1String(name)))
        return b->text();
    if (auto *t = w.findChild<QPlainTextEdit *>(QLatin1String(name)))
        return t->toPlainText();
    return QStringLiteral("<missing>");
}

// The state is one object shared by the whole process, and the windows follow it without being
// called by the test. It outlives each window, so tests set it back to None when they end.
void setState(IndexState s, const QString &text = QString())
{
    foregroundIndexingState()->setState(s, cmnt::IndexId(), text);
}

ProgressNodeInfoCPtr record(qint64 bytes, int objects, int skipped, const QString &path)
{
    auto *p = new ProgressNodeInfo;
    p->processedSize = bytes;
    p->processedObjects = objects;
    p->skippedObjects = skipped;
    p->currentObject.setPath(QStringLiteral("file"), path);
    return ProgressNodeInfoCPtr(p);
}

} // namespace

TEST(ProgressWindow, DurationTextCountsDaysBeforeTheTime)
{
    EXPECT_EQ(KXIndexProgress::durationText(59), "00:00:59");
    // The last second that is shown without a day part.
    EXPECT_EQ(KXIndexProgress::durationText(86399), "23:59:59");
    // These are 93784 seconds: taking off one day of 86400 leaves 7384, which is 2 h, 3 min and 4
    // s. The expected text has no space after "and".
    EXPECT_EQ(KXIndexProgress::durationText(86400 + 2 * 3600 + 3 * 60 + 4), "1 day(s) and02:03:04");
    EXPECT_EQ(KXIndexProgress::durationText(3 * 86400), "3 day(s) and00:00:00");
    // A negative span is shown as zero, not as a negative time.
    EXPECT_EQ(KXIndexProgress::durationText(-5), "00:00:00");
}

TEST(ProgressWindow, ScriptedRunShowsTimesWithoutPausesAndTheStatesOwnText)
{
    KXIndexProgress w;
    QDateTime t(QDate(2026, 12, 17), QTime(9, 30, 0));
    // The window's clock reads t by reference, so the test moves time by changing t and waits for
    // nothing. After each change updateLabelTime has to be called to refresh the duration.
    w.setClock([&] { return t; });

    setState(IndexState::Indexing);
    EXPECT_EQ(textOf(w, "lbIndexingState"), "Now indexing");
    EXPECT_EQ(textOf(w, "lbStartTime"), "Begin at:");
    EXPECT_EQ(textOf(w, "lbStartTimeText"), "09:30:00   17.12.2026");
    EXPECT_EQ(textOf(w, "btnStop"), "Stop");
    EXPECT_EQ(textOf(w, "btnPause"), "Pause");
    t = t.addSecs(100);
    w.updateLabelTime();
    EXPECT_EQ(textOf(w, "lbDurationText"), "00:01:40");

    // A pause of 60 s is left out of the duration.
    setState(IndexState::Paused);
    EXPECT_EQ(textOf(w, "lbIndexingState"), "Now paused");
    EXPECT_EQ(textOf(w, "btnPause"), "Continue");
    t = t.addSecs(60);
    w.updateLabelTime();
    EXPECT_EQ(textOf(w, "lbDurationText"), "00:01:40");
    // Time counts again from here: 100 s before the pause and 10 s after it give 1:50.
    setState(IndexState::Resumed);
    t = t.addSecs(10);
    w.updateLabelTime();
    EXPECT_EQ(textOf(w, "lbDurationText"), "00:01:50");

    // More than a day.
    t = t.addSecs(86400 + 2 * 3600 + 3 * 60 + 4 - 110);
    // 110 s were already counted, so the step of 93674 s brings the total to 93784, the value used
    // in the duration test above.
    w.updateLabelTime();
    EXPECT_EQ(textOf(w, "lbDurationText"), "1 day(s) and02:03:04");

    // The same widgets now describe a finished run: the stop button offers an update, and there is
    // nothing left to pause.
    setState(IndexState::Completed);
    EXPECT_EQ(textOf(w, "lbIndexingState"), "Indexing completed");
    EXPECT_EQ(textOf(w, "lbStartTime"), "Recent indexing date:");
    EXPECT_EQ(textOf(w, "btnStop"), "Update");
    EXPECT_FALSE(w.findChild<QPushButton *>("btnPause")->isEnabled());

    // A stop with a text of its own shows that text, whatever it says.
    setState(IndexState::Indexing);
    setState(IndexState::Stopped, "Stopped by the user");
    EXPECT_EQ(textOf(w, "lbIndexingState"), "Stopped by the user");
    // Back to Indexing first, so that the text checked next cannot be left over from the stop
    // before.
    setState(IndexState::Indexing);
    setState(IndexState::Aborted, "Indexing aborted. There is no free space on a disk");
    EXPECT_EQ(textOf(w, "lbIndexingState"), "Indexing aborted. There is no free space on a disk");

    setState(IndexState::WaitingCompletion);
    EXPECT_EQ(textOf(w, "lbIndexingState"), "Waiting completion...");
    EXPECT_FALSE(w.findChild<QPushButton *>("btnStop")->isEnabled());
    setState(IndexState::None);
}

TEST(ProgressWindow, CountersOfBothTasksAreSummedAndTheLocationShown)
{
    KXIndexProgress w;
    setState(IndexState::Indexing);
    // The last argument tells the background task's record from the foreground one. The window
    // keeps the latest of each and shows their sums.
    w.progressInfo(true, record(1048576, 10, 2, "/home/u/docs/a.txt"), false);
    w.progressInfo(true, record(2 * 1048576, 5, 1, "/home/u/other/b.txt"), true);
    // The sums are 10 + 5 objects, 2 + 1 skipped, and 1 MB + 2 MB, with 1048576 bytes to the MB.
    EXPECT_EQ(textOf(w, "lbFileProcessedText"), "15");
    EXPECT_EQ(textOf(w, "lbFileFailedText"), "3");
    EXPECT_EQ(textOf(w, "lbProcessedFilesSizeText"), "3.000 MB");
    EXPECT_TRUE(textOf(w, "txtLocation").endsWith("b.txt")) << textOf(w, "txtLocation").toStdString();
    EXPECT_EQ(textOf(w, "lbProcess"), "Now indexing:");
    // The foreground record replaces its own numbers only.
    w.progressInfo(true, record(4 * 1048576, 20, 0, "/home/u/docs/c.txt"), false);
    // 20 has taken the place of 10 while the background's 5 stays; in the same way 4 MB + 2 MB
    // make 6.
    EXPECT_EQ(textOf(w, "lbFileProcessedText"), "25");
    EXPECT_EQ(textOf(w, "lbProcessedFilesSizeText"), "6.000 MB");
    setState(IndexState::Completed);
    EXPECT_EQ(textOf(w, "lbProcess"), "Last indexed object:");

    // Frozen at the agent's quit: nothing changes any more.
    w.stopVisualization();
    // If this record were still taken, the counter would show 99 + 5 = 104.
    w.progressInfo(true, record(0, 99, 99, "/x"), false);
    setState(IndexState::Indexing);
    EXPECT_EQ(textOf(w, "lbFileProcessedText"), "25");
    EXPECT_EQ(textOf(w, "lbIndexingState"), "Indexing completed");
    setState(IndexState::None);
}

TEST(ProgressWindow, ALongSettingsPathShowsItsEndAndTheFilterItsMasks)
{
    QTemporaryDir dir;
    // Two folders of 80 letters make the path too long for its label, which then cuts it at the
    // front.
    const QString deep = dir.path() + "/" + QString(80, 'p') + "/" + QString(80, 'q');
    ASSERT_TRUE(QDir().mkpath(deep));
    IndexDataStorage entry;
    entry.path = deep + "/the-index.dat";
    entry.active = true;
    IndexDataBaseCPtr index(new IndexDataBase(entry));
    // The index data lie in a folder beside the settings file, named with .index in place of .dat.
    // Its one file of 1048576 bytes gives the 1.000 MB expected below.
    ASSERT_TRUE(testutil::writeFile(deep + "/the-index.index/segments_1", QByteArray(1048576, 'x')));

    FileFilterMask filter(FileFilterMask::Custom);
    filter.setName("Documents");
    filter.setIncludeMasks({"*.doc", "*.txt"});
    filter.setExcludeMasks({"~*"});
    // Set before the window is given its index, because nextIndexSelected is where the filter text
    // is filled in; the second filter below needs another such call.
    VFSPluginRegistry::instance()->setIndexFilter(filter, 1);

    KXIndexProgress w;
    w.nextIndexSelected(index);
    const QString shown = textOf(w, "lbIndexNameText");
    EXPECT_TRUE(shown.startsWith("...")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("the-index.dat"));
    EXPECT_TRUE(w.findChild<QLabel *>("lbIndexNameText")->toolTip().endsWith(entry.path));
    EXPECT_EQ(textOf(w, "lbFilterNameText"), filter.displayName() + " (*.doc,*.txt exclude:~*)");
    EXPECT_EQ(textOf(w, "lbIndexSizeText"), "1.000 MB");

    FileFilterMask all(FileFilterMask::Custom);
    all.setIncludeMasks({"*"});
    VFSPluginRegistry::instance()->setIndexFilter(all, 1);
    w.nextIndexSelected(index);
    // A lone * with nothing excluded is put into words instead of being listed as a mask.
    EXPECT_EQ(textOf(w, "lbFilterNameText"), "All available files");
}

TEST(ProgressWindow, BackgroundModeIsKeptAndShowLogOpensTheJournal)
{
    QStringList opened;
    // The opener is static and refers to the local list, so it has to be cleared before the test
    // returns. It also keeps the click from starting a real viewer.
    KXIndexProgress::setFileOpener([&](const QString &path) {
        opened.append(path);
        return true;
    });
    {
        // The block destroys this window before the second one is built, which can then learn the
        // mode and position only from the saved settings.
        KXIndexProgress w;
        EXPECT_FALSE(w.backgroundMode());
        EXPECT_EQ(textOf(w, "btnBackground"), "Background mode");
        w.findChild<QPushButton *>("btnBackground")->click();
        // The button names the mode a click leads to, not the one in force.
        EXPECT_EQ(textOf(w, "btnBackground"), "Foreground mode");

        const QString journal = dataDirPath() + "/Indexing journal.log";
        // Removed in case an earlier run left one: without a journal the click must not reach the
        // opener.
        QFile::remove(journal);
        w.findChild<QPushButton *>("btnShowLog")->click();
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_TRUE(testutil::writeFile(journal, "a run\n"));
        w.findChild<QPushButton *>("btnShowLog")->click();
        EXPECT_EQ(opened, QStringList{journal});

        // Closing hides the window; it stays.
        w.show();
        w.close();
        EXPECT_FALSE(w.isVisible());
        // Moved after closing, so the position restored below must be the last one, even that of a
        // hidden window.
        w.move(40, 50);
    }
    KXIndexProgress::setFileOpener(nullptr);
    EXPECT_TRUE(userSettings()->value("SIZE_POS/ag_indexprogress_background").toBool());
    KXIndexProgress again;
    EXPECT_TRUE(again.backgroundMode());
    EXPECT_EQ(textOf(again, "btnBackground"), "Foreground mode");
    EXPECT_EQ(again.pos(), QPoint(40, 50));
}

// Folder and file names, filter names and the states' texts are shown as they are: no
// markup in them is taken for rich text.
TEST(ProgressWindow, OutsideTextsAreShownAsTheyAre)
{
    const char *const names[] = {"R&D <draft>", "say \"cheese\" & <b>smile</b>", "<img src=\"/etc/hostname\">"};
    QTemporaryDir dir;
    for (const char *name : names) {
        // A slash would split the name into two folders, so it becomes an underscore here; the
        // filter name and the state's text keep it.
        const QString folder = dir.path() + "/" + QString::fromUtf8(name).replace('/', '_');
        ASSERT_TRUE(QDir().mkpath(folder)) << name;
        IndexDataStorage entry;
        entry.path = folder + "/x.dat";
        entry.active = true;
        IndexDataBaseCPtr index(new IndexDataBase(entry));
        FileFilterMask filter(FileFilterMask::Custom);
        filter.setName(QString::fromUtf8(name));
        filter.setIncludeMasks({"*.txt"});
        VFSPluginRegistry::instance()->setIndexFilter(filter, 1);

        KXIndexProgress w;
        w.resize(900, w.height());
        setState(IndexState::Indexing);
        w.nextIndexSelected(index);
        w.progressInfo(true, record(1, 1, 0, folder + "/a.txt"), false);
        // The path shown from its end, and whole in the tool tip when cut.
        const QString shownPath = textOf(w, "lbIndexNameText");
        // If the name were taken for markup, shownText would drop its tag and the ending would not
        // match.
        EXPECT_TRUE(shownPath.endsWith(QString::fromUtf8(name).replace('/', '_') + "/x.dat")) << name;
        const QString tip = w.findChild<QLabel *>("lbIndexNameText")->toolTip();
        // Whether the path is cut depends on its length, which varies with the name and the
        // temporary folder, so the tool tip is compared only when it is.
        if (shownPath.startsWith("...")) {
            EXPECT_EQ(QTextDocumentFragment::fromHtml(tip).toPlainText(), entry.path) << name;
        }
        EXPECT_EQ(textOf(w, "lbFilterNameText"), filter.displayName() + " (*.txt)") << name;
        EXPECT_TRUE(textOf(w, "txtLocation").endsWith(folder + "/a.txt")) << name;
        setState(IndexState::Stopped, QStringLiteral("Stopped at ") + QString::fromUtf8(name));
        EXPECT_EQ(textOf(w, "lbIndexingState"), QStringLiteral("Stopped at ") + QString::fromUtf8(name));
        // Resets the shared state before the next name gets its own window.
        setState(IndexState::None);
    }
}
