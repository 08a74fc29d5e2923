// The indexing journal: a golden two-index run (times masked), batching of repeated
// lines, totals that start afresh, the filter line, and the buffer used from other
// threads (meant to run under ThreadSanitizer too).
#include "core/settingsfiles.h"
#include "indexing/indexingstate.h"
#include "indexing/indexpool.h"
#include "indexing/logjournal.h"
#include "tests/common/testutil.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Puts a path under the "file" scheme, so the test indexes can hold locations without the files
// having to exist.
vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath("file", path);
    return loc;
}

QString maskTimes(const QString &text)
{
    // Matches a time, two spaces and a date, so "12:34:56  01.02.2024" becomes the same
    // placeholder on every run. The spacing has to match the journal's exactly.
    static const QRegularExpression time(
        QStringLiteral("\\d\\d:\\d\\d:\\d\\d  \\d\\d\\.\\d\\d\\.\\d\\d\\d\\d"));
    QString masked = text;
    return masked.replace(time, QStringLiteral("hh:mm:ss  dd.MM.yyyy"));
}

double folderMiB(const QString &folder)
{
    // Only files directly in the folder count; subfolders are not entered. A missing folder gives
    // an empty list and so 0.
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        bytes += f.size();
    // The cast comes before the division, so fractions survive: 524288 bytes give 0.5.
    return double(bytes) / 1048576.0;
}

ProgressNodeInfo progress(qint32 objects, qint64 bytes)
{
    ProgressNodeInfo info;
    info.processedObjects = objects;
    info.processedSize = bytes;
    return info;
}

FileFilterMask filter(int kind, const QString &include, const QString &exclude)
{
    FileFilterMask mask(kind);
    mask.setIncludeText(include);
    mask.setExcludeText(exclude);
    return mask;
}

// Two working indexes in the process-wide pool, with skipped heavy files.
struct TwoIndexes
{
    // The index files are saved before the working list names them, and the shared pool is
    // reloaded last so that it picks up both. The folder passed in must outlive the object's use,
    // as all paths lie in it.
    explicit TwoIndexes(const QTemporaryDir &dir)
    {
        IndexDataBase docs(IndexDataStorage{dir.filePath("docs.dat"), true, {}});
        docs.setName("Docs");
        docs.save();
        // Entries added with 2 are the ones the journal counts as skipped. This index holds three
        // entries but is expected to report 2, because c.avi is added with 1.
        docs.heavyFiles().add(fileLoc("/home/u/Docs/a.iso"), 2);
        docs.heavyFiles().add(fileLoc("/home/u/Docs/b.iso"), 2);
        docs.heavyFiles().add(fileLoc("/home/u/Docs/c.avi"), 1);
        docs.heavyFiles().saveForIndex(docs.settingsPath());
        IndexDataBase mail(IndexDataStorage{dir.filePath("mail.dat"), true, {}});
        mail.setName("/data/Mail");
        mail.save();
        mail.heavyFiles().add(fileLoc("/srv/Mail/big.mbox"), 2);
        mail.heavyFiles().saveForIndex(mail.settingsPath());
        cmnt::saveWorkingIndices({docs.storageInfo(), mail.storageInfo()});
        IndexPool::instance()->reload();
        first = docs.id();
        second = mail.id();
        firstFolder = indexDirFromDataFile(docs.settingsPath());
        secondFolder = indexDirFromDataFile(mail.settingsPath());
    }
    cmnt::IndexId first, second;
    QString firstFolder, secondFolder;
};

// The foreground state the finish block reports.
void setForeground(IndexState state, const QString &text = QString())
{
    // The state is shared by the whole process, so it is unfrozen and taken back to None first;
    // each case then starts from the same point whatever ran before.
    foregroundIndexingState()->frozen = false;
    foregroundIndexingState()->setState(IndexState::None);
    foregroundIndexingState()->setState(state, cmnt::IndexId(), text);
}

} // namespace

TEST(LogJournal, GoldenTwoIndexRun)
{
    QTemporaryDir dir;
    const TwoIndexes indexes(dir);
    // The filter is process-wide too, and the begin block prints it, so it must be set before
    // startIndexing().
    VFSPluginRegistry::instance()->setIndexFilter(filter(3, "*.doc,*.pdf", "*.tmp"), 0);
    setForeground(IndexState::Completed);

    const QString path = dir.filePath("Indexing journal.log");
    auto journal = std::make_unique<LogJournal>(path);
    // Written after the journal object exists, so it is clear() that has to remove this line;
    // otherwise it would stand at the top of the compared text.
    testutil::writeFile(path, "left from the last run\n");
    journal->clear();
    journal->startIndexing(indexes.first);
    journal->write("/home/u/Docs/a.txt");
    journal->write("/home/u/Docs/a.txt");
    journal->write("/home/u/Docs/b.txt");
    // 3.5 MiB here and 0.25 MiB for the second index add up to the 3.75 MiB passed to
    // finishIndexing(); the object counts 2 and 1 likewise give 3.
    journal->stopIndexing(progress(2, 3 * 1048576 + 524288));
    journal->startIndexing(indexes.second);
    journal->write("/srv/Mail/inbox");
    journal->stopIndexing(progress(1, 262144));
    journal->finishIndexing(progress(3, 3 * 1048576 + 786432));
    // Closing writes everything still queued.
    journal.reset();

    // The size of an index folder is measured rather than fixed in the fixture, which holds
    // placeholders for it.
    const double size1 = folderMiB(indexes.firstFolder);
    const double size2 = folderMiB(indexes.secondFolder);
    QString expected =
        QString::fromUtf8(testutil::readFile(testutil::fixture("index/journal-two-indexes.txt")));
    ASSERT_FALSE(expected.isEmpty());
    expected.replace("{SIZE1}", QString::number(size1, 'f', 3));
    expected.replace("{SIZE2}", QString::number(size2, 'f', 3));
    // The sum is rounded once, from the unrounded sizes: two folders of 0.0004 each print as
    // 0.000, but their sum prints as 0.001.
    expected.replace("{SIZESUM}", QString::number(size1 + size2, 'f', 3));
    EXPECT_EQ(maskTimes(QString::fromUtf8(testutil::readFile(path))).toStdString(), expected.toStdString());
}

TEST(LogJournal, TotalsStartAfreshAndResultTexts)
{
    QTemporaryDir dir;
    const TwoIndexes indexes(dir);
    const QString path = dir.filePath("j.log");
    struct Case
    {
        IndexState state;
        const char *text;
        // The result line as it reads once its time is cut out, which is why each ends in a colon
        // and a space. A text given with Aborted replaces the standard wording, while one given
        // with Indexing is not printed.
        const char *line;
    } cases[] = {{IndexState::Stopped, "", "Indexing stopped: "},
                 {IndexState::Aborted, "", "Indexing aborted by user: "},
                 {IndexState::Failed, "", "Indexing failed: "},
                 {IndexState::Aborted, "Indexing aborted. There is no free space on a disk",
                  "Indexing aborted. There is no free space on a disk: "},
                 {IndexState::Indexing, "ignored", ": "}};
    for (const Case &c : cases) {
        setForeground(c.state, c.text);
        auto journal = std::make_unique<LogJournal>(path);
        // All cases share one file, and blocks left from the case before would add to the lists
        // collected below.
        journal->clear();
        // Two runs: the second finish block counts only its own index.
        for (const cmnt::IndexId &id : {indexes.first, indexes.second}) {
            journal->startIndexing(id);
            journal->stopIndexing(progress(1, 0));
            journal->finishIndexing(progress(1, 0));
        }
        journal.reset();
        const QStringList lines = QString::fromUtf8(testutil::readFile(path)).split('\n');
        // Were the totals carried over, the second run's finish block would report 2 + 1 = 3
        // skipped objects instead of 1.
        QStringList skipped, results;
        for (int i = 0; i < lines.size(); ++i) {
            // A result line is recognised by the ruler of 109 dashes above it; begin blocks follow
            // such a ruler too and are left out. The test on i keeps the look back inside the
            // list.
            if (i > 0 && lines[i - 1] == QString(109, '-') && !lines[i].startsWith("Begin"))
                results << maskTimes(lines[i]).remove("hh:mm:ss  dd.MM.yyyy");
            // 17 is the length of the prefix, so only the number is kept.
            if (lines[i].startsWith("Skipped objects: "))
                skipped << lines[i].mid(17);
        }
        // Result block then finish block, per run.
        EXPECT_EQ(skipped, (QStringList{"2", "2", "1", "1"})) << c.line;
        EXPECT_EQ(results, (QStringList{c.line, c.line})) << c.line;
    }
}

TEST(LogJournal, FilterLine)
{
    QTemporaryDir dir;
    const TwoIndexes indexes(dir);
    struct Case
    {
        FileFilterMask mask;
        // A first include mask of "*" or "*.*" means all files, and an empty include text means no
        // filter. Otherwise the kind picks the name; kind 1 has none, which leaves two spaces
        // before the bracket.
        const char *line;
    } cases[] = {
        {filter(0, "*.txt", ""), "Filters: Custom Index (*.txt)"},
        {filter(0, "*,*.txt", ""), "Filters: All available files"},
        // The first include mask decides, whatever the kind.
        {filter(7, "*.*,*.doc", "*.tmp"), "Filters: All available files"},
        {filter(4, "*.png,*.jpg", "a*,b*"), "Filters: Image files (*.png,*.jpg exclude:a*,b*)"},
        {filter(5, "*.mp3", ""), "Filters: Audio Files (*.mp3)"},
        {filter(6, "", ""), "Filters: Filter is not specified"},
        {filter(1, "*.x", ""), "Filters:  (*.x)"},
    };
    for (const Case &c : cases) {
        VFSPluginRegistry::instance()->setIndexFilter(c.mask, 0);
        const QString path = dir.filePath("f.log");
        // Without this, a filter line from an earlier case could satisfy the check.
        QFile::remove(path);
        {
            // The inner scope closes the journal, which writes out its queue before the file is
            // read.
            LogJournal journal(path);
            journal.startIndexing(indexes.first);
        }
        // The list is searched for a whole line, so extra text before or after the filter would
        // fail.
        EXPECT_TRUE(QString::fromUtf8(testutil::readFile(path)).split('\n').contains(c.line)) << c.line;
    }
}

TEST(LogJournal, BatchesRepeatsAndClear)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("j.log");
    {
        LogJournal journal(path);
        journal.write("x");
        journal.write("x");
        journal.write("y");
    }
    EXPECT_EQ(testutil::readFile(path), "x\ny\n");

    // Twenty lines stay in the buffer; the twenty-first sends the batch out.
    QFile::remove(path);
    LogJournal journal(path);
    QStringList batch;
    for (int i = 0; i < 21; ++i) {
        batch << QString::number(i);
        journal.write(batch.last());
    }
    // Starts a new batch and stays in the buffer, so it must be absent from the file checked next.
    journal.write("late");
    // The batch is written some time after write() returns, so this polls for up to 1000 x 10 ms,
    // or ten seconds.
    for (int i = 0; i < 1000 && !QFileInfo::exists(path); ++i)
        QThread::msleep(10);
    EXPECT_EQ(testutil::readFile(path), (batch.join('\n') + '\n').toUtf8());

    // clear() empties the file at once; buffered and queued lines come after it.
    journal.pause();
    // While the journal is paused nothing can reach the file between clear() and the size check.
    journal.write("queued");
    journal.clear();
    EXPECT_EQ(QFileInfo(path).size(), 0);
    journal.resume();
    // writeLine() bypasses the buffer, so this line comes out ahead of "late" and "queued",
    // although both were written earlier.
    journal.writeLine("direct");
    journal.finishIndexing(progress(0, 0));
    journal.startIndexing(QUuid());
    // The begin block writes what was buffered before its header.
    for (int i = 0; i < 1000 && !testutil::readFile(path).contains("Begin"); ++i)
        QThread::msleep(10);
    const QStringList lines = QString::fromUtf8(testutil::readFile(path)).split('\n');
    ASSERT_GE(lines.size(), 4);
    // The line buffered before the clear was kept for the next flush.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"direct", "late", "queued"}));
    // The expression must match a whole line, hence the trailing ".*". If no begin line exists,
    // indexOf() gives -1 and the comparison fails as well.
    EXPECT_LT(lines.indexOf("queued"), lines.indexOf(QRegularExpression("Begin indexing.*")));
}

// Lines come from two walkers while the progress window flushes: every line reaches the
// file exactly once. Run with a -fsanitize=thread build to check the guard.
TEST(LogJournal, FlushFromAnotherThreadIsClean)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("j.log");
    QSet<QString> expected;
    {
        LogJournal journal(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            // The thread number is captured by value, because the loop changes it while the
            // threads run. The journal is captured by reference and outlives them, as they are
            // joined inside its scope.
            threads.emplace_back([&journal, t] {
                for (int i = 0; i < 300; ++i)
                    journal.write(QString("t%1-%2").arg(t).arg(i));
            });
        }
        threads.emplace_back([&journal] {
            for (int i = 0; i < 200; ++i) {
                journal.flush();
                journal.writeLine("direct");
            }
        });
        for (auto &t : threads)
            t.join();
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 300; ++i)
                expected.insert(QString("t%1-%2").arg(t).arg(i));
    }
    QStringList lines = QString::fromUtf8(testutil::readFile(path)).split('\n', Qt::SkipEmptyParts);
    // Repeats are merged only for write(); lines sent by writeLine() must all arrive, even next to
    // each other.
    EXPECT_EQ(lines.count("direct"), 200);
    lines.removeAll("direct");
    // The count is needed beside the set comparison, since a set would hide a line written twice.
    // Both sides should hold 2 x 300 = 600.
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), expected);
}

// A journal made before the indexing state it reads still finds that state when it
// closes at exit: the finish block written then names the state's text, and the
// process ends cleanly (the undefined-behaviour checker halts it otherwise).
TEST(LogJournal, ClosingAtExitStillReadsTheState)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Gives the child process its own settings and data places, so it does not touch those of the
    // user running the tests.
    for (const char *var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.insert(var, home.path() + "/" + var);
    // A leak report would turn the exit code nonzero and hide what is tested here.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TRX_JOURNALEXIT), QStringList());
    // Also false when the program could not be started; the limit is two minutes.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    // Checked along with the exit code, which means something only after a normal exit.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("runtime error")) << errors.toStdString();
    // The child prints the path of its journal on standard output; trimming removes the line end.
    const QString journal = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    const QString text = QString::fromUtf8(testutil::readFile(journal));
    // A line this far into the run shows that the queue was written out before the process ended.
    EXPECT_TRUE(text.contains("line 19999")) << journal.toStdString();
    EXPECT_TRUE(text.contains("all done: ")) << text.right(400).toStdString();
}
