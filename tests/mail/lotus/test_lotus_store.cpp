// The Lotus Notes store: the folder tree of the user's databases, folder items, the
// mail model, attachments, the client, the plug-in and change watching, over a data
// folder of DXL exports copied for each test.

#include "core/filefiltermask.h"
#include "formats/registerformats.h"
#include "indexing/lucenemodule.h"
#include "mail/attachmentfile.h"
#include "mail/lotus/lnattachment.h"
#include "mail/lotus/lnitem.h"
#include "mail/lotus/lotusbase.h"
#include "mail/lotus/lotusmodel.h"
#include "mail/lotus/lotusplugin.h"
#include "mail/lotus/nxdxl.h"
#include "mail/registermail.h"
#include "tests/indexing/support/walkindex.h"
#include "tests/mail/lotus/lotustestutil.h"
#include "tests/mail/storewalk.h"
#include "vfs/fileplugin.h"
#include "vfs/vfsregistry.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace lotus;
using namespace lotus::test;

namespace {

// Runs the whole store over a private copy of a data folder, from the folder tree up to the index.
// Most tests make a base, load its structure and then either walk folders, items and attachments
// or rewrite the mail export and run the change check by hand. The check interval is 0 for that,
// so no timer gets in between; two tests set a short one before they make their base. Whatever a
// walk hands out has to be released, since the check stays away while an item is held. Tests with
// an index use the process-wide plug-in registry and drop it afterwards.
QString storeFixture(const QString &rel)
{
    return testutil::fixture(QStringLiteral("dxl/data/") + rel);
}

// Replaces a file so that the back end reads it again (new size or new time).
void replaceFile(const QString &from, const QString &to)
{
    // QFile::copy refuses to overwrite, so the old file has to go first.
    QFile::remove(to);
    // A fatal failure leaves this helper but not the test that called it, so the test goes on with
    // whatever is at the target.
    ASSERT_TRUE(QFile::copy(from, to));
    QFile f(to);
    f.open(QIODevice::ReadWrite);
    // A minute in the future makes the file differ from the copy it replaces even if both have the
    // same size and were written within one tick of the file system's clock. The file is opened
    // above because the time is set through an open file.
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
}

// A database record (those are not in the folder index), or null.
LNFolder *databaseRecord(LotusNotesBase &base, const QString &viewName)
{
    // Databases sit directly below the user's root, so the search looks at that one level. The
    // pointer belongs to the tree and is good as long as the base keeps it.
    for (LNFolder *root : base.rootFolders())
        for (const auto &db : root->subFolders)
            if (db->viewName == viewName)
                return db.get();
    return nullptr;
}

QString unidOf(int n)
{
    // The fixture script's unid(): a fixed base plus n, 32 hex digits.
    const QString base = QStringLiteral("8FD8E55C12D1A9764F03FE20DF2");
    // Twenty-seven fixed digits and five for the number: unidOf(200) ends in 000C8.
    return base + QStringLiteral("%1").arg(0x00000 + n, 5, 16, QLatin1Char('0')).toUpper();
}

// Turns a date as the exports write it into the value that the last-check time takes. A text that
// does not parse marks the test as failed, but a value is still returned.
nx::NVariant dxlDate(const char *text)
{
    double days = 0;
    EXPECT_TRUE(nx::dxl::parseDxlDateTime(QLatin1String(text), days)) << text;
    return nx::NVariant::fromDate(days);
}

// A copy of the store's data folder, used as the sessions' folder while it lives.
class LotusStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before a test makes its base, because a base takes over the interval when it
        // is constructed.
        LotusNotesBase::setCheckIntervalMs(0);
        dir = tmp.path() + QStringLiteral("/data");
        // Creates the data folder and its mail folder in one go; the copies below need both.
        QDir().mkpath(dir + QStringLiteral("/mail"));
        for (const char *f : {"notes.ini", "mail/ann.dxl", "names.dxl", "journal.dxl"})
            ASSERT_TRUE(QFile::copy(storeFixture(QStringLiteral("store/") + QLatin1String(f)),
                                    dir + QLatin1Char('/') + QLatin1String(f)));
        // Made last, when the folder is complete: sessions opened from here on read the copy and
        // not the shared fixture, so a test may rewrite files freely.
        sessions = std::make_unique<FixtureSessions>(dir);
    }
    void TearDown() override
    {
        sessions.reset();
        // The interval is static and would otherwise stay at 0 for the tests that follow in this
        // process.
        LotusNotesBase::setCheckIntervalMs(10000);
    }

    QStringList tree(LotusNotesBase &base)
    {
        // The tree is collected through the model that walks and providers use, and not from the
        // records, so the comparison covers what a reader gets to see.
        QStringList out;
        LotusNotesFolder root(&base, {});
        collectFolders(&root, QString(), out);
        return out;
    }

    // Declared first and so destroyed last: the folder on disk outlives the string and the
    // sessions that refer to it.
    QTemporaryDir tmp;
    QString dir;
    std::unique_ptr<FixtureSessions> sessions;
};

} // namespace

TEST_F(LotusStore, TreeOfOutlinesViewsAndUserFolders)
{
    LotusNotesBase base;
    base.loadStructure();
    ASSERT_TRUE(base.structureLoaded());
    const QString u = QStringLiteral("($UserName)/");
    // A sub-folder keeps the whole backslash path as its view name. C therefore hangs below A and
    // A\B under the name A\B\C, and a folder X\Y without an X has no parent to hang from.
    const QString f = u + QStringLiteral("($Mail)/($Folders)/");
    // Left out: ($All), Threads, ($Trash), JunkMail, ($Follow-Up), a view entry, the
    // calendar's ($Meetings), to-do and contacts entries but "Tasks" and "People", the
    // journal's but ($All), X\Y without X, and "(Hidden)".
    EXPECT_EQ(tree(base), (QStringList{
                              QStringLiteral("($UserName)"),
                              u + QStringLiteral("($Mail)"),
                              u + QStringLiteral("($Mail)/($Inbox)"),
                              u + QStringLiteral("($Mail)/($Sent)"),
                              u + QStringLiteral("($Mail)/($Folders)"),
                              f + QStringLiteral("A"),
                              f + QStringLiteral("A/A\\B"),
                              f + QStringLiteral("A/A\\B/A\\B\\C"),
                              f + QStringLiteral("Проекты"),
                              u + QStringLiteral("($Contacts)"),
                              u + QStringLiteral("($Contacts)/People"),
                              u + QStringLiteral("($Calendar)"),
                              u + QStringLiteral("($Calendar)/Calendar"),
                              u + QStringLiteral("($ToDo)"),
                              u + QStringLiteral("($ToDo)/Tasks"),
                              u + QStringLiteral("($JournalOutline)"),
                              u + QStringLiteral("($JournalOutline)/($All)"),
                          }));
    // Labels: the user without "CN=" and the organisation; the entry's own label.
    EXPECT_EQ(base.rootFolders().at(0)->label, "Ann Lee");
    // A folder that is not there gives "(none)", which shows up as a plain mismatch and not as a
    // crash on a null record.
    const auto label = [&base](const QString &view) {
        LNFolder *f = base.folderByViewName(view);
        return f ? f->label : QStringLiteral("(none)");
    };
    EXPECT_EQ(label(QStringLiteral("($Sent)")), "Sent");
    EXPECT_EQ(label(QStringLiteral("Tasks")), "To Do");
    // The label is the last part of the path, while the lookup needs the full one.
    EXPECT_EQ(label(QStringLiteral("A\\B\\C")), "C");
    ASSERT_NE(databaseRecord(base, QStringLiteral("($JournalOutline)")), nullptr);
    // The journal has to be found through the database records, because folderByViewName does not
    // know them.
    EXPECT_EQ(databaseRecord(base, QStringLiteral("($JournalOutline)"))->label, "Personal Journal");
    ASSERT_NE(base.folderByViewName(QStringLiteral("People")), nullptr);
    EXPECT_EQ(base.folderByViewName(QStringLiteral("People"))->formula, "SELECT Form = \"Person\"");

    // The root model object: no name, no path, no items.
    LotusNotesFolder root(&base, {});
    EXPECT_EQ(root.identifier(), nullptr);
    EXPECT_EQ(root.displayName(), nullptr);
    EXPECT_EQ(root.nextItem(true), nullptr);
}

TEST_F(LotusStore, JournalFallsBackToTheNotebook)
{
    // With the journal gone, the base opens the notebook and files it under the same view name.
    // The label is what tells the two apart.
    ASSERT_TRUE(QFile::rename(dir + QStringLiteral("/journal.dxl"), dir + QStringLiteral("/notebook.dxl")));
    {
        LotusNotesBase base;
        base.loadStructure();
        LNFolder *journal = databaseRecord(base, QStringLiteral("($JournalOutline)"));
        ASSERT_NE(journal, nullptr);
        EXPECT_EQ(journal->label, "Notebook");
    }
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("/notebook.dxl")));
    // A second base is needed because the tree of the first was built while a notebook still
    // existed. A missing journal is no error: its record is left out and the other databases load
    // as usual.
    LotusNotesBase base;
    base.loadStructure();
    EXPECT_EQ(databaseRecord(base, QStringLiteral("($JournalOutline)")), nullptr);
    EXPECT_NE(base.folderByViewName(QStringLiteral("People")), nullptr) << "the other kinds still load";
}

TEST_F(LotusStore, AStoppedLoadIsRepeatedAndItemsStayInTheFirstFolder)
{
    LotusNotesBase base;
    base.loadStructure();
    LNFolder *inbox = base.folderByViewName(QStringLiteral("($Inbox)"));
    ASSERT_NE(inbox, nullptr);
    int asked = 0;
    // The callback asks to stop at its first call, so asked ends at 1. The folder must stay marked
    // as not loaded, or the next demand would take a partial list for the whole.
    base.loadItems(inbox, [&asked] { return ++asked >= 1; });
    EXPECT_FALSE(inbox->itemsLoaded);
    EXPECT_EQ(asked, 1);
    // Without a callback the load runs to its end and starts from the beginning, so the memo is
    // listed once although an earlier load was broken off.
    base.loadItems(inbox);
    EXPECT_TRUE(inbox->itemsLoaded);
    ASSERT_EQ(inbox->items.count(), 1);
    EXPECT_EQ(inbox->items.at(0)->identifier(), unidOf(200));

    // The appointment is listed by the calendar view.
    LNFolder *calendar = base.folderByViewName(QStringLiteral("Calendar"));
    base.loadItems(calendar);
    EXPECT_EQ(calendar->items.count(), 1);

    // Forgetting: every folder unloaded, every item without folder; the next demand
    // loads again.
    base.clearAllItems({});
    EXPECT_FALSE(inbox->itemsLoaded);
    EXPECT_EQ(inbox->items.count(), 0);
    // Clearing keeps the item record and cuts its tie to the folder. The item can still be found
    // by identifier, and code that follows folder has to expect null.
    EXPECT_EQ(base.findItem(unidOf(200))->folder, nullptr);
    base.loadItems(inbox);
    EXPECT_EQ(inbox->items.count(), 1);
}

TEST_F(LotusStore, MailModelPropertiesAndAttachments)
{
    LotusNotesBase base;
    base.loadStructure();
    // The model object is a thin reader over the record: it has a cursor of its own, while the
    // record stays with the base.
    LotusNotesFolder inbox(base.folderByViewName(QStringLiteral("($Inbox)")), {});
    EXPECT_EQ(QString::fromUtf8(inbox.identifier()), "($Inbox)");
    EXPECT_EQ(QString::fromUtf8(inbox.displayName()), "Inbox");
    MailItemInterface *memo = inbox.nextItem(true);
    ASSERT_NE(memo, nullptr);
    // The folder holds one memo, so the cursor is at its end. The memo handed out before stays
    // usable, as its life ends with release() and not with the cursor's next step.
    EXPECT_EQ(inbox.nextItem(false), nullptr);
    MailItemInterface *again = inbox.nextItem(true);
    ASSERT_NE(again, nullptr) << "first restarts the cursor";
    // This is a second hold on the same memo. It is given back separately and leaves the first
    // untouched.
    again->release();

    EXPECT_STREQ(memo->kind(), "MailItem");
    EXPECT_EQ(QString::fromUtf8(memo->identifier()), unidOf(200));
    const auto props = properties(memo);
    QStringList names;
    for (const auto &p : props)
        names << p.first;
    // The body comes last, as a property with an empty name.
    EXPECT_EQ(names, (QStringList{"From", "To", "Subject", "Date", ""}));
    EXPECT_EQ(property(memo, "Subject"), "Budget review");
    EXPECT_TRUE(property(memo, "").contains("aardvark"));

    // Attachments: Name, From, To, Subject, Date as a decimal number; the content in
    // the private folder under a new UUID name each time, removed on release.
    MailAttachmentInterface *a = memo->nextAttachment(true);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name(), "notes.txt");
    const auto ap = properties(a);
    ASSERT_EQ(ap.size(), 5);
    EXPECT_EQ(ap[0], qMakePair(QString("Name"), QString("notes.txt")));
    EXPECT_EQ(ap[3].second, "Budget review");
    // The date is passed on as digits, with a minus sign allowed for times before the starting
    // point, and not as formatted text.
    EXPECT_TRUE(QRegularExpression("^-?\\d+$").match(ap[4].second).hasMatch()) << ap[4].second.toStdString();
    // The text "kumquat harvest totals" has 22 characters, and the line feed makes 23.
    EXPECT_EQ(a->size(), 23);
    // Both paths are turned into strings at once, so they can be compared after the attachment has
    // moved on to a new file.
    const QString first = QString::fromUtf8(a->saveToTempFile());
    const QString second = QString::fromUtf8(a->saveToTempFile());
    EXPECT_NE(first, second);
    EXPECT_FALSE(QFileInfo::exists(first)) << "the earlier file goes with the next extraction";
    const QFileInfo saved(second);
    EXPECT_EQ(saved.absolutePath(), QFileInfo(mailtemp::attachmentFolder()).absoluteFilePath());
    // Braces around 36 characters: the file name is a fresh UUID and takes nothing from the
    // attachment's name, not even its extension.
    EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f-]{36}\\}$").match(saved.fileName()).hasMatch())
        << saved.fileName().toStdString();
    // Qt keeps owner, user, group and others in four hexadecimal digits. The mask drops the owner
    // digit, and 0x0700 then means full rights for the user and none for group and others.
    EXPECT_EQ(int(QFileInfo(saved.absolutePath()).permissions() & 0x0777), 0x0700) << "mode 0700";
    EXPECT_EQ(testutil::readFile(second), "kumquat harvest totals\n");
    a->release();
    EXPECT_FALSE(QFileInfo::exists(second));

    MailAttachmentInterface *docx = memo->nextAttachment(false);
    MailAttachmentInterface *odd = memo->nextAttachment(false);
    ASSERT_TRUE(docx && odd);
    // The name is passed on unchanged, parent steps included. It must not take part in the path,
    // which is why the file lands in the same folder as the others.
    EXPECT_STREQ(odd->name(), "../../x");
    const QString oddPath = QString::fromUtf8(odd->saveToTempFile());
    EXPECT_EQ(QFileInfo(oddPath).absolutePath(), QFileInfo(mailtemp::attachmentFolder()).absoluteFilePath());
    EXPECT_EQ(memo->nextAttachment(false), nullptr);
    docx->release();
    odd->release();
    memo->release();

    // A contact: its visible attributes with values, under their labels, then the body.
    LotusNotesFolder people(base.folderByViewName(QStringLiteral("People")), {});
    MailItemInterface *contact = people.nextItem(true);
    ASSERT_NE(contact, nullptr);
    EXPECT_STREQ(contact->kind(), "ContactItem");
    const auto cp = properties(contact);
    ASSERT_FALSE(cp.isEmpty());
    // As with the memo, the body closes the list under an empty name.
    EXPECT_TRUE(cp.last().first.isEmpty());
    bool company = false;
    for (const auto &p : cp) {
        // Compares addresses to find out whether this is the last entry, so an empty name is
        // accepted in that place and nowhere else. It works because the loop runs over references
        // into the same constant list.
        EXPECT_FALSE(p.first.isEmpty() && &p != &cp.last());
        company = company || p.second == "Frobozz Corporation";
        if (!p.first.isEmpty()) {
            // An attribute without a value is left out of the walk, so a named property has to
            // bring some text.
            EXPECT_FALSE(p.second.trimmed().isEmpty()) << p.first.toStdString();
        }
    }
    EXPECT_TRUE(company);
    contact->release();
}

TEST_F(LotusStore, SaveToWritesOnlyWhatExists)
{
    LotusNotesBase base;
    // The database is asked for as ann.nsf although the folder holds ann.dxl: the fixture's back
    // end finds the export that belongs to the name.
    nx::NRef<nx::Database> db =
        base.session().session()->openDatabase(QString(), QStringLiteral("mail/ann.nsf"), nx::kVTrue);
    ASSERT_TRUE(db);
    LNItem item(&base, db->getDocumentByPrimaryId(unidOf(200)));
    ASSERT_EQ(item.attachments().size(), 3u);
    // A shared pointer, so this attachment stays alive whatever the item does with its list.
    const std::shared_ptr<LNAttachment> notes = item.attachments().at(0);
    // The attachment has no subject of its own and answers with that of its memo.
    EXPECT_EQ(notes->value(QStringLiteral("subject")).toString(), "Budget review") << "names ignore case";
    EXPECT_TRUE(notes->hasAttribute(QStringLiteral("To")));

    const QString target = tmp.path() + QStringLiteral("/out.txt");
    // The old text has 26 characters and the new one 23 bytes, so a write that did not cut the
    // file would leave a tail behind.
    testutil::writeFile(target, "old content that is longer");
    EXPECT_TRUE(notes->saveTo(target)) << "an existing file is replaced";
    EXPECT_EQ(testutil::readFile(target), "kumquat harvest totals\n");

    // The document has no attachment of that name: nothing written, false.
    LNAttachment missing(&item, QStringLiteral("gone.txt"));
    const QString none = tmp.path() + QStringLiteral("/none.txt");
    // The document is asked for the attachment before the target is touched: a failure leaves no
    // empty file.
    EXPECT_FALSE(missing.saveTo(none));
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_EQ(missing.size(), 0);

    // An item that has no "To" gives its attachments none either.
    LNItem task(&base, db->getDocumentByPrimaryId(unidOf(203)));
    LNAttachment fromTask(&task, QStringLiteral("x.txt"));
    // Which names an attachment takes from its item depends on the item's kind, and a task has no
    // "To" to pass on.
    EXPECT_FALSE(fromTask.hasAttribute(QStringLiteral("To")));
    EXPECT_FALSE(fromTask.value(QStringLiteral("To")).isValid());
}

TEST_F(LotusStore, OpeningAnAttachmentLocationStartsTheClientWithTheItemsLink)
{
    const QString record = tmp.path() + QStringLiteral("/args.txt");
    // The blank in the file name shows that the path is taken as one program and not split into a
    // program and an argument.
    const QString client = tmp.path() + QStringLiteral("/notes client");
    // The script writes the number of its arguments and then the arguments, each followed by a
    // bar. It writes to a second file and renames it at the end, because the loop below starts
    // reading as soon as the record exists.
    testutil::writeFile(
        client, QStringLiteral("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1.part'\nmv '%1.part' '%1'\n")
                    .arg(record)
                    .toUtf8());
    QFile::setPermissions(client, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setUserSetting(QStringLiteral("LOTUS/client_path"), client);
    LotusNotesBase base;
    // The base has read the setting in its constructor and keeps the path, so the setting can go
    // at once and does not reach other tests.
    setUserSetting(QStringLiteral("LOTUS/client_path"), QVariant());
    ASSERT_EQ(base.clientPath(), client);
    base.loadStructure();
    base.loadItems(base.folderByViewName(QStringLiteral("($Inbox)")));

    vfs::VFSLoc loc(QStringLiteral("lotusNotes"), QString());
    for (const char *id : {"($UserName)", "($Mail)", "($Inbox)"})
        loc.appendElement(QString(), QLatin1String(id));
    loc.appendElement(QString(), unidOf(200));
    // The location ends at an attachment, but the client is opened with the memo above it: the
    // link in the record carries the item's identifier and no attachment number.
    loc.appendElement(QString(), QStringLiteral("#mailattachment:1"));
    base.openLocation(loc);

    QElapsedTimer waited;
    waited.start();
    // The client runs as a process of its own, so the test polls for its record and gives up after
    // ten seconds.
    while (!QFileInfo::exists(record) && waited.elapsed() < 10000)
        QThread::msleep(20);
    // A count of 1 shows that the link arrives as a single argument.
    EXPECT_EQ(QString::fromUtf8(testutil::readFile(record)),
              QStringLiteral("1|Notes:///85257C43005FB001/0/%1|").arg(unidOf(200)));

    // An unknown item, or no client: nothing happens.
    QFile::remove(record);
    vfs::VFSLoc unknown(QStringLiteral("lotusNotes"), QString());
    unknown.appendElement(QString(), QStringLiteral("NOSUCHITEM"));
    base.openLocation(unknown);
    // There is no event that says nothing was started, so the test gives a process some time to
    // appear before it looks.
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(record));
}

TEST_F(LotusStore, ChangesAt1005And1003And1007AreAllAnnounced)
{
    LotusNotesBase base;
    base.loadStructure();
    QList<QStringList> announced;
    // A direct connection runs the function inside checkDatabaseUpdate, so the list is complete
    // when the call returns and no event loop is needed.
    QObject::connect(
        &base, &LotusNotesBase::elementChanged, &base,
        [&announced](vfs::VFSLocCPtr loc) {
            QStringList ids;
            for (const auto &e : loc->elements())
                ids << QString::fromUtf8(e.id);
            announced << ids;
        },
        Qt::DirectConnection);
    base.lastCheckTime()->setDateValue(dxlDate("20141010T100000,00Z"));
    replaceFile(storeFixture(QStringLiteral("store-watch.dxl")), dir + QStringLiteral("/mail/ann.dxl"));

    // Not while indexing runs.
    base.indexingStarted();
    base.checkDatabaseUpdate();
    // A check that stays away must also leave the last-check time alone. Otherwise the changes
    // skipped here would be missing from the real check below.
    EXPECT_TRUE(announced.isEmpty());
    base.indexingFinished();

    // Nor while a walk holds an item, whose record the check would reset.
    LotusNotesFolder inbox(base.folderByViewName(QStringLiteral("($Inbox)")), {});
    MailItemInterface *held = inbox.nextItem(true);
    ASSERT_NE(held, nullptr);
    base.checkDatabaseUpdate();
    EXPECT_TRUE(announced.isEmpty());
    held->release();
    // The release brought the count back to 0, which is what lets the next check through.
    EXPECT_EQ(base.busyCount(), 0);

    base.checkDatabaseUpdate();
    // The documents changed at 10:05, 10:03 and 10:07. They have to be compared with the time from
    // before the check, for a limit already raised to 10:05 would hide the one from 10:03.
    ASSERT_EQ(announced.size(), 3);
    // The base announces paths that start at the user's folder. The plug-in puts an element with
    // the scheme in front when it passes them on.
    const QStringList folder{"($UserName)", "($Mail)", "($Inbox)"};
    EXPECT_EQ(announced[0], folder + QStringList{unidOf(231)});
    EXPECT_EQ(announced[1], folder + QStringList{unidOf(232)}) << "10:03 after 10:05 is announced too";
    EXPECT_EQ(announced[2], folder + QStringList{unidOf(233)});
    // The new limit is 10:07:01, just past the newest change, so that document does not count as
    // newer at the next check. The shift is made once for the whole check and not once per
    // document.
    EXPECT_DOUBLE_EQ(base.lastCheckTime()->getDateValue().toDouble(),
                     dxlDate("20141010T100701,00Z").toDouble())
        << "the newest time, shifted once";

    // Nothing newer: nothing announced, the time stays.
    announced.clear();
    base.checkDatabaseUpdate();
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_DOUBLE_EQ(base.lastCheckTime()->getDateValue().toDouble(),
                     dxlDate("20141010T100701,00Z").toDouble());
}

TEST_F(LotusStore, TheTimerThreadRunsTheCheck)
{
    // A short interval instead of 10,000 ms, so the test does not wait.
    LotusNotesBase::setCheckIntervalMs(50);
    LotusNotesBase base;
    // The base has taken its 50 ms already, so the static value can go back to 0 without slowing
    // this base's timer.
    LotusNotesBase::setCheckIntervalMs(0);
    base.loadStructure();
    // Both values are written on the timer's thread and read on this one, hence atomic.
    std::atomic<int> count{0};
    std::atomic<bool> onTimerThread{false};
    QThread *mine = QThread::currentThread();
    // With a direct connection the function runs on the thread that emits, which makes the
    // comparison of threads mean something. A queued one would wait for an event loop that this
    // test does not run.
    QObject::connect(
        &base, &LotusNotesBase::elementChanged, &base,
        [&](vfs::VFSLocCPtr) {
            onTimerThread = QThread::currentThread() != mine;
            ++count;
        },
        Qt::DirectConnection);
    // Set before the file is replaced. A timer check that falls between the two lines sees the old
    // export, in which nothing is newer than this date.
    base.lastCheckTime()->setDateValue(dxlDate("20141015T000000,00Z"));
    replaceFile(storeFixture(QStringLiteral("store-new-memo.dxl")), dir + QStringLiteral("/mail/ann.dxl"));
    QElapsedTimer waited;
    waited.start();
    while (count.load() == 0 && waited.elapsed() < 10000)
        QThread::msleep(10);
    // One new memo means one announcement: the documents that were there before are older than the
    // limit.
    EXPECT_EQ(count.load(), 1);
    EXPECT_TRUE(onTimerThread.load());
}

TEST_F(LotusStore, AfterTheFirstErrorNoCheckTouchesNotes)
{
    LotusNotesBase base;
    base.loadStructure();
    MessageRecorder messages;
    nx::Faults::instance().failNext("searchDocuments", nx::kFail, QStringLiteral("<b>gone</b>"));
    base.checkDatabaseUpdate();
    EXPECT_TRUE(base.failed());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains("&lt;b&gt;gone")) << "the description is escaped";
    // Disarms the hook and resets its counter, so the 0 below covers the second check and the
    // load.
    nx::Faults::instance().clear();
    base.checkDatabaseUpdate();
    // Finding the folder still works, because the tree is in memory. Loading its items would need
    // the back end, and the failed flag stops it before the first call.
    base.loadItems(base.folderByViewName(QStringLiteral("($Inbox)")));
    EXPECT_EQ(nx::Faults::instance().calls(), 0);
    EXPECT_EQ(messages.texts.size(), 1);
    LotusNotesFolder inbox(base.folderByViewName(QStringLiteral("($Inbox)")), {});
    EXPECT_EQ(inbox.nextItem(true), nullptr) << "item lists come back empty";
}

namespace {

// Steps node to the child of that name and opens it.
std::unique_ptr<VFSNode> child(VFSNode &node, const char *name)
{
    // Selecting moves the node's cursor forward and there is no way back. Children have to be
    // asked for in the order in which the node lists them, and a second request for the same one
    // gives null.
    if (node.selectItem(VFS_ITEM_CHILD, name) != 0)
        return nullptr;
    VFSNode *c = nullptr;
    node.openChild(&c);
    // The caller owns the opened node. If opening fails, the pointer is still null and so is the
    // result.
    return std::unique_ptr<VFSNode>(c);
}

} // namespace

TEST_F(LotusStore, NodesInOrderAndRefusedAttachmentsKeepTheirNumber)
{
    VFSPluginRegistry registry({createLotusNotesPlugin});
    VFSProviders *set = registry.createProviders(VFS_TASK_FOREGROUND, nullptr);
    // Takes everything but .docx files. The filter applies to attachments by their names, so it
    // removes one from the middle of the memo's list.
    FileFilterMask noDocx(FileFilterMask::Custom);
    noDocx.setIncludeMasks({QStringLiteral("*")});
    noDocx.setExcludeMasks({QStringLiteral("*.docx")});
    registry.setIndexFilter(noDocx, VFS_TASK_FOREGROUND);
    VFSProvider *provider = set->providerForScheme("lotusNotes");
    ASSERT_NE(provider, nullptr);

    VFSNode *rootNode = nullptr;
    ASSERT_EQ(provider->openRoot(nullptr, &rootNode), VFS_OK);
    // openRoot hands over ownership and makes a new root at every call, with a cursor at its
    // start.
    std::unique_ptr<VFSNode> root(rootNode);
    EXPECT_STREQ(root->mimeType(), "lotusnotes/folder");
    EXPECT_TRUE(root->isContainer());
    auto user = child(*root, "($UserName)");
    ASSERT_TRUE(user);
    auto mail = child(*user, "($Mail)");
    ASSERT_TRUE(mail);
    auto inboxNode = child(*mail, "($Inbox)");
    ASSERT_TRUE(inboxNode);
    const QByteArray memoId = unidOf(200).toUtf8();
    auto memo = child(*inboxNode, memoId.constData());
    ASSERT_TRUE(memo);
    EXPECT_STREQ(memo->mimeType(), "lotusnotes/message");
    // The stored size is deliberately wrong and the result is still 0, unchanged. A time that
    // differs by one is enough for 2.
    EXPECT_EQ(memo->compareState(12345, memo->mtime(), 0), 0) << "the size is not compared";
    EXPECT_EQ(memo->compareState(0, memo->mtime() + 1, 0), 2);
    // Properties, then the attachments the filter takes: the .docx (number 1) is left
    // out and the third keeps number 2.
    EXPECT_EQ(itemsOf(*memo), (QStringList{"3:From", "3:To", "3:Subject", "3:Date",
                                           "3:", "1:#mailattachment:0", "1:#mailattachment:2"}));

    // A folder: its sub-folders, then its items, then its own text; nothing after.
    auto folders = child(*mail, "($Folders)");
    ASSERT_TRUE(folders);
    // The digit is the kind of the item: 1 for a child, 2 for a stream, 3 for a property or text.
    EXPECT_EQ(itemsOf(*folders), (QStringList{"1:A", "1:Проекты", "3:"})) << "a text part without a name";
    // The first pass has used up the cursor, so a second one finds nothing.
    EXPECT_TRUE(itemsOf(*folders).isEmpty());

    // An attachment: its properties, then the stream "File".
    auto memo2 = child(*inboxNode, memoId.constData());
    ASSERT_FALSE(memo2) << "the folder node cannot be rewound";
    // The nodes above have moved past the memo, so the path is walked again from a fresh root.
    VFSNode *freshRoot = nullptr;
    ASSERT_EQ(provider->openRoot(nullptr, &freshRoot), VFS_OK);
    std::unique_ptr<VFSNode> root2(freshRoot);
    auto user2 = child(*root2, "($UserName)");
    ASSERT_TRUE(user2);
    auto mail2 = child(*user2, "($Mail)");
    ASSERT_TRUE(mail2);
    auto inbox2 = child(*mail2, "($Inbox)");
    ASSERT_TRUE(inbox2);
    auto memoAgain = child(*inbox2, memoId.constData());
    ASSERT_TRUE(memoAgain);
    auto attachment = child(*memoAgain, "#mailattachment:0");
    ASSERT_TRUE(attachment);
    EXPECT_STREQ(attachment->mimeType(), "lotusnotes/attachment");
    EXPECT_STREQ(attachment->name(), "notes.txt");
    EXPECT_EQ(itemsOf(*attachment),
              (QStringList{"3:Name", "3:From", "3:To", "3:Subject", "3:Date", "2:File"}));

    // The stream of an extracted file, and of one that is gone.
    auto third = child(*memoAgain, "#mailattachment:2");
    ASSERT_TRUE(third);
    const char *name = nullptr;
    int kind = VFS_ITEM_NONE;
    // openStream serves the item the cursor stands on, so the node has to be stepped to its stream
    // first. The loop also ends when the items run out, and the check after it tells the two cases
    // apart.
    do
        kind = third->nextItem(&name);
    while (kind != VFS_ITEM_NONE && kind != 2);
    ASSERT_EQ(kind, 2);
    SBStream_ *stream = nullptr;
    qint64 size = -1;
    ASSERT_EQ(third->openStream(&stream, &size), VFS_OK);
    // The expected text has 17 bytes, line feed included. The size comes from the extracted file.
    EXPECT_EQ(size, qint64(strlen("wombat sightings\n")));
    // The stream belongs to the caller.
    delete stream;
    const QDir temp(mailtemp::attachmentFolder());
    // Deletes the extracted file behind the node's back, to show what opening does when the file
    // is gone.
    for (const QString &f : temp.entryList(QDir::Files))
        QFile::remove(temp.filePath(f));
    // Cleared so that the check below can tell whether the failed call has written to it.
    stream = nullptr;
    EXPECT_EQ(third->openStream(&stream, &size), VFS_NOT_APPLICABLE);
    EXPECT_EQ(stream, nullptr);
}

TEST(LotusPlugin, WithoutADataFolderThereIsNoPluginAndTheOthersWork)
{
    QTemporaryDir tmp;
    // The folder is named in the settings but does not exist. The factory then returns null and
    // the registry carries on with the other factories.
    setUserSetting(QStringLiteral("LOTUS/data_dir"), tmp.path() + QStringLiteral("/nothing-here"));
    EXPECT_EQ(createLotusNotesPlugin(), nullptr);
    {
        VFSPluginRegistry registry({createLotusNotesPlugin, createFilePlugin});
        EXPECT_EQ(registry.pluginById("lotusNotes"), nullptr);
        VFSProviders *set = registry.createProviders(VFS_TASK_FOREGROUND, nullptr);
        EXPECT_NE(set->providerForScheme("file"), nullptr);
    }
    // Reset once the registry is gone, so that other tests find the setting as it was.
    setUserSetting(QStringLiteral("LOTUS/data_dir"), QVariant());
}

TEST_F(LotusStore, PluginProvidersShareTheStructureAndRelayChanges)
{
    auto plugin = std::unique_ptr<VFSPlugin>(createLotusNotesPlugin());
    ASSERT_NE(plugin, nullptr);
    auto *lotusPlugin = static_cast<LotusNotesPlugin *>(plugin.get());
    EXPECT_EQ(plugin->mainExtensions(), QString());
    EXPECT_EQ(plugin->extraExtensions(), QString());
    // Making the first provider loads the structure. Providers are declared after the plug-in and
    // so are destroyed before it, which they need because they share its base.
    std::unique_ptr<VFSProvider> one(plugin->createProvider());
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(plugin->loaded);
    // The address is remembered, not the content: finding the same record after the second
    // provider shows that the tree was not built again.
    LNFolder *root = lotusPlugin->base()->rootFolders().at(0);
    std::unique_ptr<VFSProvider> two(plugin->createProvider());
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(lotusPlugin->base()->rootFolders().size(), 1u);
    EXPECT_EQ(lotusPlugin->base()->rootFolders().at(0), root) << "the second provider opens the same tree";

    VFSNode *node = nullptr;
    ASSERT_EQ(two->openRoot(nullptr, &node), VFS_OK);
    EXPECT_STREQ(node->mimeType(), "lotusnotes/folder");
    delete node;

    QList<vfs::VFSLocCPtr> changed;
    QObject::connect(
        plugin.get(), &VFSPlugin::elementChanged, plugin.get(),
        [&changed](vfs::VFSLocCPtr l) { changed << l; }, Qt::DirectConnection);
    lotusPlugin->base()->lastCheckTime()->setDateValue(dxlDate("20141015T000000,00Z"));
    replaceFile(storeFixture(QStringLiteral("store-new-memo.dxl")), dir + QStringLiteral("/mail/ann.dxl"));
    lotusPlugin->base()->checkDatabaseUpdate();
    ASSERT_EQ(changed.size(), 1);
    const vfs::VFSLoc &loc = *changed[0];
    // Five elements: the scheme's root, the user, the mail database, the inbox and the memo.
    ASSERT_EQ(loc.count(), 5);
    // The first element carries the scheme alone. A walk uses it to find the provider that opens
    // the rest.
    EXPECT_EQ(loc.at(0).scheme, "lotusNotes");
    EXPECT_TRUE(loc.at(0).id.isEmpty());
    EXPECT_TRUE(loc.at(0).name.isEmpty());
    EXPECT_EQ(loc.at(1).id, "($UserName)");
    EXPECT_EQ(loc.at(3).id, "($Inbox)");
    EXPECT_EQ(QString::fromUtf8(loc.at(4).id), unidOf(239));
}

namespace {

// Walks announced locations into the index as the background task does, and makes
// the result visible.
void walkAnnounced(walktest::FolderIndexer &indexer, const QList<vfs::VFSLocCPtr> &changed)
{
    FileFilterMask all(FileFilterMask::Custom);
    all.setIncludeMasks({QStringLiteral("*")});
    {
        // The inner block ends the walk and destroys it before the index is committed.
        walktest::ModuleWalk walk(indexer.module(), VFS_TASK_BACKGROUND);
        // The filter belongs to this walk's task, so it has to be set before the walk starts. The
        // one made above takes every name.
        VFSPluginRegistry::instance()->setIndexFilter(all, walk.taskKey());
        for (const vfs::VFSLocCPtr &loc : changed)
            walk.addLocation(*loc);
        walk.startWalking();
        walk.wait();
        ASSERT_EQ(walk.finishStatus(), WalkFinishStatus::Completed);
    }
    // The commit writes the changes out, and the reopening makes searches see them. Without the
    // second step they would still read the state from before the walk.
    indexer.module()->commit();
    indexer.module()->reopen();
}

// Forgets the plug-in registry and the factories the indexing tests registered.
void dropPlugins()
{
    // The registry goes before the factories, as it holds the plug-ins made by them.
    VFSPluginRegistry::destroyInstance();
    // A null factory takes the entry out. An identifier that the registering functions add but
    // this list lacks would stay registered for later tests.
    for (const char *id : {"outlookExpress", "WindowsMail", "Thunderbird", "outlook", "lotusNotes", "7zip",
                           "rtf", "msole", "mp3", "exe", "pdf", "AVInfo", "Picinfo"})
        registerPluginFactory(id, nullptr);
}

} // namespace

TEST_F(LotusStore, WalkedIntoAnIndexAndChangesReachTheBackgroundTask)
{
    registerFormatPlugins();
    registerMailPlugins();
    // An instance left from an earlier test would know nothing of the factories just registered.
    // The next access builds a new one.
    VFSPluginRegistry::destroyInstance();
    // Declared outside the block, because the function connected below writes to it and the
    // plug-in lives on until dropPlugins().
    QList<vfs::VFSLocCPtr> changed;
    {
        walktest::FolderIndexer indexer(tmp.path() + "/lotus.index");
        ASSERT_GE(indexer.indexLocations({vfs::VFSLoc(QStringLiteral("lotusNotes"), QString())}), 0);

        // The words searched for are rare ones, each standing for one source: a body, an
        // attachment, a contact field, a subject. A missing hit thus names the part of the way
        // that broke.
        const QStringList memo = indexer.search(QStringLiteral("aardvark"));
        ASSERT_EQ(memo.size(), 1) << memo.join('\n').toStdString();
        EXPECT_EQ(indexer.storedField(memo[0], "mimetype"), "lotusnotes/message");
        EXPECT_FALSE(indexer.search(QStringLiteral("kumquat")).isEmpty()) << "the text attachment";
        EXPECT_FALSE(indexer.search(QStringLiteral("quokka")).isEmpty()) << "the .docx attachment";
        const QStringList contact = indexer.search(QStringLiteral("frobozz"));
        ASSERT_FALSE(contact.isEmpty()) << "a contact field";
        EXPECT_EQ(indexer.storedField(contact[0], "mimetype"), "lotusnotes/contact");
        const QStringList appointment = indexer.search(QStringLiteral("narwhal"));
        ASSERT_FALSE(appointment.isEmpty()) << "an appointment's subject";
        EXPECT_EQ(indexer.storedField(appointment[0], "mimetype"), "lotusnotes/appointment");
        EXPECT_FALSE(indexer.search(QStringLiteral("marmalade")).isEmpty()) << "the journal";
        EXPECT_FALSE(indexer.search(QStringLiteral("platypus")).isEmpty()) << "a memo in a user folder";
        const QStringList odd = indexer.search(QStringLiteral("wombat"));
        ASSERT_FALSE(odd.isEmpty()) << "the attachment named ../../x";
        EXPECT_EQ(indexer.storedField(odd[0], "Name"), "../../x") << "under its own name";
        EXPECT_TRUE(indexer.search(QStringLiteral("привет")).size() >= 1) << "a non-ASCII subject";
        const QStringList folderHits = indexer.search(QStringLiteral("проекты"));
        ASSERT_FALSE(folderHits.isEmpty()) << "a non-ASCII folder name is indexed intact";
        EXPECT_EQ(indexer.storedField(folderHits[0], "mimetype"), "lotusnotes/folder");
        EXPECT_TRUE(QDir(mailtemp::attachmentFolder()).entryList(QDir::Files).isEmpty())
            << "every extracted attachment is removed";

        // A new memo in the rewritten mail file: the check announces it, and the
        // background task indexes the announced location.
        auto *plugin =
            static_cast<LotusNotesPlugin *>(VFSPluginRegistry::instance()->pluginById("lotusNotes"));
        ASSERT_NE(plugin, nullptr);
        QObject::connect(
            plugin, &VFSPlugin::elementChanged, plugin, [&changed](vfs::VFSLocCPtr l) { changed << l; },
            Qt::DirectConnection);
        plugin->base()->lastCheckTime()->setDateValue(dxlDate("20141015T000000,00Z"));
        replaceFile(storeFixture(QStringLiteral("store-new-memo.dxl")),
                    dir + QStringLiteral("/mail/ann.dxl"));
        plugin->base()->checkDatabaseUpdate();
        // The older documents lie before the limit set above, so the check announces the new memo
        // alone.
        ASSERT_EQ(changed.size(), 1);
        walkAnnounced(indexer, changed);
        const QStringList added = indexer.search(QStringLiteral("gazelle"));
        ASSERT_EQ(added.size(), 1) << "the new memo is indexed";
        EXPECT_EQ(indexer.storedField(added[0], "mimetype"), "lotusnotes/message");
    }
    dropPlugins();
}

namespace {

// The element identifiers of a location.
QStringList idsOf(const vfs::VFSLoc &loc)
{
    QStringList ids;
    for (const auto &e : loc.elements())
        ids << QString::fromUtf8(e.id);
    return ids;
}

// The identifiers of a folder record's items, walked as a reader does.
QStringList itemIdsOf(LotusNotesBase &base, const QString &viewName)
{
    QStringList ids;
    LNFolder *record = base.folderByViewName(viewName);
    // A folder that does not exist gives the same empty list as a folder without items.
    if (!record)
        return ids;
    LotusNotesFolder folder(record, {});
    for (MailItemInterface *item = folder.nextItem(true); item; item = folder.nextItem(false)) {
        ids << QString::fromUtf8(item->identifier());
        // The item can be released before the next step, because the cursor belongs to the folder.
        // It has to be, since a held item keeps the busy count raised.
        item->release();
    }
    return ids;
}

} // namespace

TEST_F(LotusStore, ARewrittenExportIsReadAsItIsNowAndItsOldParseIsFreed)
{
    registerFormatPlugins();
    registerMailPlugins();
    VFSPluginRegistry::destroyInstance();
    {
        walktest::FolderIndexer indexer(tmp.path() + "/lotus.index");
        ASSERT_GE(indexer.indexLocations({vfs::VFSLoc(QStringLiteral("lotusNotes"), QString())}), 0);
        const QStringList before = indexer.search(QStringLiteral("platypus"));
        ASSERT_EQ(before.size(), 1);
        // A hit is a path, so it shows both the document and the folder it was indexed under.
        EXPECT_TRUE(before[0].contains(unidOf(201)));
        // Taken when the first export has been read, as the measure for the comparison after the
        // rewrite.
        const int parses = nx::dxl::liveParses();

        auto *plugin =
            static_cast<LotusNotesPlugin *>(VFSPluginRegistry::instance()->pluginById("lotusNotes"));
        ASSERT_NE(plugin, nullptr);
        LotusNotesBase *base = plugin->base();
        QList<vfs::VFSLocCPtr> changed;
        QObject::connect(
            plugin, &VFSPlugin::elementChanged, plugin, [&changed](vfs::VFSLocCPtr l) { changed << l; },
            Qt::DirectConnection);
        base->lastCheckTime()->setDateValue(dxlDate("20141015T000000,00Z"));
        // The memo of A\B gets a new body and the new folder "Moved"; a new memo comes
        // in the new folder "Fresh\Inner".
        replaceFile(storeFixture(QStringLiteral("store-rewrite.dxl")), dir + QStringLiteral("/mail/ann.dxl"));
        base->checkDatabaseUpdate();
        ASSERT_EQ(changed.size(), 2) << (changed.isEmpty() ? QString() : idsOf(*changed[0]).join('/')).toStdString();
        const QStringList folders{"($UserName)", "($Mail)", "($Folders)"};
        // mid(1) drops the element with the scheme. The memo is announced under its new folder,
        // which the tree did not have before this check.
        EXPECT_EQ(idsOf(*changed[0]).mid(1), folders + (QStringList{"Moved", unidOf(201)}));
        // Both levels are new, and the parent comes in the path before the sub-folder.
        EXPECT_EQ(idsOf(*changed[1]).mid(1), folders + (QStringList{"Fresh", "Fresh\\Inner", unidOf(240)}));
        walkAnnounced(indexer, changed);
        const QStringList moved = indexer.search(QStringLiteral("pelican"));
        ASSERT_EQ(moved.size(), 1) << "the edited body";
        EXPECT_TRUE(moved[0].contains(QStringLiteral("Moved"))) << moved[0].toStdString();
        EXPECT_TRUE(moved[0].contains(unidOf(201)));
        // The index may still list the old place for the old word. What matters is that the new
        // place was not filled from the earlier parse.
        EXPECT_FALSE(indexer.search(QStringLiteral("platypus")).contains(moved[0]))
            << "the old body is not read at the new place";
        const QStringList arrived = indexer.search(QStringLiteral("meerkat"));
        ASSERT_EQ(arrived.size(), 1) << "the new memo in the new folder";
        EXPECT_TRUE(arrived[0].contains(unidOf(240)));
        // The new parse takes the place of the old one. A higher number would mean that something
        // still holds on to the replaced file's content.
        EXPECT_LE(nx::dxl::liveParses(), parses) << "the older parse of the mail file is gone";

        // A cleared reader reads its folders from the views as they are now.
        base->clearAllItems({});
        // After the clearing, the folders fill from the views and not from what the check has
        // placed, and both ways have to agree on where the two memos are.
        EXPECT_EQ(itemIdsOf(*base, QStringLiteral("Fresh\\Inner")), QStringList{unidOf(240)});
        EXPECT_EQ(itemIdsOf(*base, QStringLiteral("Moved")), QStringList{unidOf(201)});
        // The memo has moved away, so its former folder comes back empty.
        EXPECT_TRUE(itemIdsOf(*base, QStringLiteral("A\\B")).isEmpty());
    }
    dropPlugins();
}

TEST_F(LotusStore, AFolderReferenceByNameAliasOrIdentifierPlacesTheMemo)
{
    // Replaced before the base is made, so the tree is built from this export and no check is
    // involved.
    replaceFile(storeFixture(QStringLiteral("store-refs.dxl")), dir + QStringLiteral("/mail/ann.dxl"));
    LotusNotesBase base;
    base.loadStructure();
    nx::NRef<nx::Database> db =
        base.session().session()->openDatabase(QString(), QStringLiteral("mail/ann.nsf"), nx::kVTrue);
    ASSERT_TRUE(db);
    const struct
    {
        int n;
        const char *reference;
        // For a null pointer fromLatin1 gives a null string, which equals the empty text used
        // below for an item without a folder.
        const char *folder; // null: not placed
    } cases[] = {
        {250, "($Inbox)", "($Inbox)"},
        {251, "Inbox (the alias)", "($Inbox)"},
        {252, "the folder's identifier", "A"},
        {253, "the identifier in lower case", "A"},
        {254, "an unknown name", nullptr},
    };
    for (const auto &c : cases) {
        // The item belongs to the base, so the test does not delete it. At this point no folder
        // has been loaded: the placement rests on the document's own references.
        LNItem *item = base.findOrCreateItem(db->getDocumentByPrimaryId(unidOf(c.n)));
        ASSERT_NE(item, nullptr) << c.reference;
        EXPECT_EQ(base.placeByFolderRefs(item), c.folder != nullptr) << c.reference;
        EXPECT_EQ(item->folder ? item->folder->viewName : QString(), QString::fromLatin1(c.folder))
            << c.reference;
    }
    // A reference that leads nowhere leaves the item without a folder and is no error of the base.
    EXPECT_FALSE(base.failed());
}

TEST_F(LotusStore, ClearingTheIndexWhileAWalkIsInsideAMemoLeavesItsAttachmentsReadable)
{
    LotusNotesBase base;
    base.loadStructure();
    LotusNotesFolder inbox(base.folderByViewName(QStringLiteral("($Inbox)")), {});
    MailItemInterface *memo = nullptr;
    for (MailItemInterface *i = inbox.nextItem(true); i; i = inbox.nextItem(false)) {
        if (QString::fromUtf8(i->identifier()) == unidOf(200)) {
            // The break keeps the hold on this memo; the others are released as the loop passes
            // them.
            memo = i;
            break;
        }
        i->release();
    }
    ASSERT_NE(memo, nullptr);
    MailAttachmentInterface *first = memo->nextAttachment(true);
    ASSERT_NE(first, nullptr);

    // The index is cleared, and the record's attachments dropped, while the walk is
    // between two attachments of the memo.
    base.clearAllItems({});
    // The record has dropped its list, so the attachment handed out must keep alive whatever it
    // reads from.
    EXPECT_EQ(QString::fromUtf8(first->name()), "notes.txt");
    const char *file = first->saveToTempFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(testutil::readFile(QString::fromUtf8(file)), "kumquat harvest totals\n");
    first->release();
    QStringList names;
    for (MailAttachmentInterface *a = memo->nextAttachment(false); a; a = memo->nextAttachment(false)) {
        names << QString::fromUtf8(a->name());
        const char *name = nullptr;
        const char *value = nullptr;
        for (bool firstProperty = true; a->nextProperty(firstProperty, &name, &value);)
            firstProperty = false;
        a->release();
    }
    // The clearing has neither ended nor restarted the memo's cursor: it goes on with the second
    // and third attachments, and their properties can still be read.
    EXPECT_EQ(names, (QStringList{"plan.docx", "../../x"}));
    memo->release();
    EXPECT_EQ(base.busyCount(), 0);
}

TEST_F(LotusStore, AnErrorWhileAWalkMakesAnItemLeavesTheBusyCountAsItWas)
{
    LotusNotesBase base;
    base.loadStructure();
    LotusNotesFolder inbox(base.folderByViewName(QStringLiteral("($Inbox)")), {});
    // The attachment count of the first memo fails inside the item's construction.
    nx::Faults::instance().failNext("evaluate", nx::kFail, QStringLiteral("gone"));
    MessageRecorder messages;
    MailItemInterface *item = inbox.nextItem(true);
    // The test leaves open whether the walk gets an item or null after the error. Either way,
    // nothing may stay held.
    if (item)
        item->release();
    EXPECT_TRUE(base.failed());
    // A count left above 0 would look like a walk that never ends and would keep every later check
    // away.
    EXPECT_EQ(base.busyCount(), 0);
}

namespace {

// Reads everything below a folder as an indexing walk does: properties, attachments
// and their files.
void readAll(MailFolderInterface *folder, const std::atomic<bool> &stop)
{
    for (MailFolderInterface *sub = folder->nextSubFolder(true); sub; sub = folder->nextSubFolder(false)) {
        // Stopping skips the descent but not the release, so an interrupted walk gives back what
        // it holds.
        if (!stop)
            readAll(sub, stop);
        sub->release();
    }
    for (MailItemInterface *item = folder->nextItem(true); item; item = folder->nextItem(false)) {
        const char *name = nullptr;
        const char *value = nullptr;
        for (bool first = true; item->nextProperty(first, &name, &value);)
            first = false;
        // The attachments are read while the item is held. Each file is written and goes again
        // with the release of its attachment.
        for (MailAttachmentInterface *a = item->nextAttachment(true); a; a = item->nextAttachment(false)) {
            a->saveToTempFile();
            a->release();
        }
        item->release();
    }
}

} // namespace

TEST_F(LotusStore, TheCheckOnAShortPeriodEndsBesideTwoWalksAPreviewReaderAndClears)
{
    // The base takes these 5 ms in its constructor, so many checks fall into the three seconds
    // below.
    LotusNotesBase::setCheckIntervalMs(5);
    LotusNotesBase base;
    LotusNotesBase::setCheckIntervalMs(0);
    base.loadStructure();
    std::atomic<int> announced{0};
    QObject::connect(
        &base, &LotusNotesBase::elementChanged, &base, [&announced](vfs::VFSLocCPtr) { ++announced; },
        Qt::DirectConnection);
    // Shared by all threads: the walkers and the previewer look at it between rounds, so they end
    // by themselves and nothing is cut off.
    std::atomic<bool> stop{false};
    std::atomic<int> walks{0};
    std::atomic<int> previews{0};
    const auto walker = [&] {
        while (!stop) {
            LotusNotesFolder root(&base, {});
            readAll(&root, stop);
            ++walks;
            // Room for the check between two walks.
            QThread::msleep(10);
        }
    };
    // A preview reads the record's values and attachments directly, without raising
    // the busy count, as the search program does.
    const auto previewer = [&] {
        while (!stop) {
            // The third memo exists in the rewritten export alone, so the lookup has to accept
            // null.
            for (const QString &id : {unidOf(200), unidOf(201), unidOf(240)}) {
                if (LNItem *item = base.findItem(id)) {
                    item->bodyText();
                    item->value(QStringLiteral("Subject"));
                    for (const auto &a : item->attachments())
                        a->size();
                    (void)base.itemLocation(item);
                }
            }
            ++previews;
            QThread::msleep(1);
        }
    };
    std::unique_ptr<QThread> threads[] = {std::unique_ptr<QThread>(QThread::create(walker)),
                                          std::unique_ptr<QThread>(QThread::create(walker)),
                                          std::unique_ptr<QThread>(QThread::create(previewer))};
    for (auto &t : threads)
        t->start();

    // Every check finds every document changed; the export is rewritten and the index
    // cleared now and then.
    QElapsedTimer clock;
    clock.start();
    // A round takes at least 20 ms. Rounds 5, 25 and 45 bring in the rewritten export and rounds
    // 15 and 35 the first one, so the file really changes each time. The clearing comes in rounds
    // 3, 10, 17 and so on and drifts against the rewriting, which mixes the two in different
    // orders.
    for (int round = 0; clock.elapsed() < 3000; ++round) {
        base.lastCheckTime()->setDateValue(dxlDate("20140101T000000,00Z"));
        if (round % 10 == 5)
            replaceFile(storeFixture(round % 20 == 5 ? QStringLiteral("store-rewrite.dxl")
                                                     : QStringLiteral("store/mail/ann.dxl")),
                        dir + QStringLiteral("/mail/ann.dxl"));
        if (round % 7 == 3)
            base.clearAllItems({});
        QThread::msleep(20);
    }
    stop = true;
    // One deadline for all three threads: two minutes in total and not for each.
    const QDeadlineTimer ends(120000);
    for (auto &t : threads) {
        if (!t->wait(ends)) {
            std::fprintf(stderr, "a reader of the Notes store never ended: a deadlock\n");
            // A thread that hangs cannot be joined, and returning would destroy the base it is
            // using. Ending the process is the way out, with the reason written to the error
            // stream first.
            std::abort();
        }
    }
    // These counts guard against an empty success: without them the test would also pass if no
    // reader or check had ever finished a round.
    EXPECT_GT(walks.load(), 0);
    EXPECT_GT(previews.load(), 0);
    EXPECT_GT(announced.load(), 0) << "the check ran beside the readers";
    EXPECT_FALSE(base.failed());
    // The timer's checks go on and raise the count while they run; between two of
    // them nothing may keep it raised.
    QElapsedTimer idle;
    idle.start();
    // The count may be raised by a check at the moment of looking, so the loop waits for a pause
    // between two. The limit of ten seconds turns a count that stays up into a failure.
    while (base.busyCount() != 0 && idle.elapsed() < 10000)
        QThread::usleep(200);
    EXPECT_EQ(base.busyCount(), 0);
}
