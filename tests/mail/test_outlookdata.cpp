// The Outlook folder and item records over in-memory stores: the message-class table, the
// label tables of contacts, notes, tasks and appointments, the From and To rules, the
// stream path, named properties per store and the buffers given back.

#include "tests/mail/outlookfixture.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace outlookfix;

namespace {

// Each test fills the in-memory store first and then reads it back through the record classes:
// openInbox() wraps the data, itemsOf() walks the items, and pairsOf() turns one item into its
// label and value pairs. The data has to be complete before the first walk, because a folder
// record reads its lists once and keeps them until markChanged().
class OutlookData : public ::testing::Test
{
protected:
    // The store is built here but not yet given to the session; openInbox() does that, so a test
    // can still change the store or add several stores in an order of its own.
    void SetUp() override
    {
        // Taken before anything is opened, so TearDown() compares against the count at the start
        // and not against zero.
        buffersBefore = mapi::liveBuffers();
        s0 = store(0, QStringLiteral("Personal Folders"));
        inbox = folder(0, 0x8082, QStringLiteral("Inbox"));
        s0->root->folders.push_back(inbox);
    }
    // TearDown() runs after the test body's locals are gone but while the fixture's members, among
    // them the store list, still exist. A buffer that is only given back when the list is
    // destroyed would therefore fail the check.
    void TearDown() override { EXPECT_EQ(mapi::liveBuffers(), buffersBefore) << "every buffer is given back"; }

    // Opens the stores and gives the inbox's record.
    std::shared_ptr<MAPIFolderData> openInbox()
    {
        // A test with two stores adds them itself to fix their order; the lookup by instance key
        // keeps the first store from being added a second time.
        if (!session->store(s0->instanceKey))
            session->addStore(s0, false);
        // The list is kept in the fixture and not in a local, so it outlives this call and a test
        // can go on walking it for further stores.
        list = std::make_unique<MAPIStoreList>(&functions, session.get());
        std::shared_ptr<MAPIFolderData> root = list->storeFolders().next(true);
        if (!root)
            return nullptr;
        // Only the first sub-folder of the first store is given, which is the inbox because
        // SetUp() puts it in before a test can add others. The result may be null, so callers
        // assert on it.
        return root->subFolders().next(true);
    }

    // next(true) starts again at the first item and next(false) goes on until null, so each call
    // gives the whole list whatever was walked before. The folder must not be null.
    std::vector<std::shared_ptr<MAPIItemData>> itemsOf(const std::shared_ptr<MAPIFolderData> &f)
    {
        std::vector<std::shared_ptr<MAPIItemData>> out;
        for (auto item = f->items()->next(true); item; item = f->items()->next(false))
            out.push_back(item);
        return out;
    }

    long buffersBefore = 0;
    // Members are destroyed in reverse order, so the list goes before the session and this
    // function table, whose addresses it was given.
    MAPIFunctions functions = localFunctions();
    outlookfix::Session session;
    std::shared_ptr<StoreData> s0;
    std::shared_ptr<FolderData> inbox;
    std::unique_ptr<MAPIStoreList> list;
};

} // namespace

TEST_F(OutlookData, MessageClassesChooseTheItemKind)
{
    // The class is compared whole and without regard to case: "ipm.contact" is a contact and
    // "IPM.TASK" a task, while "IPM.Contact.Custom" is not taken for a kind of contact and falls
    // back to mail.
    const struct
    {
        const char *cls;
        const char *kind;
    } cases[] = {{"IPM.Contact", "contact"},     {"ipm.contact", "contact"},        {"IPM.Contact.Custom", "mail"},
                 {"IPM.Appointment", "appointment"}, {"IPM.TASK", "task"},         {"IPM.StickyNote", "note"},
                 {"IPM.Note", "mail"},           {"REPORT.IPM.Note.NDR", "mail"}};
    // Ids are counted up in table order, so item i must carry id 0x200 + i; the row at index 3,
    // the appointment, gets 0x203. The identifier check below relies on this.
    ULONG nid = 0x200;
    for (const auto &c : cases)
        inbox->messages.push_back(message(0, nid++, QString::fromLatin1(c.cls), 7000, 9000));
    // It comes last so that the skipped message shifts no index between items and cases; a record
    // made for it would give nine items for eight rows.
    inbox->messages.push_back(message(0, nid++, QString())); // no class: no item
    auto f = openInbox();
    ASSERT_TRUE(f);
    const auto items = itemsOf(f);
    ASSERT_EQ(items.size(), std::size(cases));
    for (size_t i = 0; i < items.size(); ++i) {
        MAPIItemData *item = items[i].get();
        // The first cast that succeeds names the kind. An item of none of these types gives "?",
        // which no row of the table expects.
        const char *kind = dynamic_cast<ContactItemData *>(item)       ? "contact"
                           : dynamic_cast<AppointmentItemData *>(item) ? "appointment"
                           : dynamic_cast<TaskItemData *>(item)        ? "task"
                           : dynamic_cast<NoteItemData *>(item)        ? "note"
                           : dynamic_cast<MailItemData *>(item)        ? "mail"
                                                                       : "?";
        EXPECT_STREQ(kind, cases[i].kind) << cases[i].cls;
        // Mail is dated by its delivery, everything else by its last change.
        EXPECT_EQ(item->time(), std::string(kind) == "mail" ? 7000 : 9000) << cases[i].cls;
        EXPECT_EQ(item->size(), 100);
        // The identifier is the hex form of the entry id, the same text by which folders are found
        // and nodes are opened.
        EXPECT_EQ(item->identifier(), mapiHex(eid(0, 0x200 + ULONG(i))));
    }
}

// Only a few properties are set, yet all 24 labels are expected in a fixed order: a contact keeps
// the label of a property it lacks and gives it an empty value.
TEST_F(OutlookData, ContactGivesAllItsLabels)
{
    auto m = message(0, 0x300, QStringLiteral("IPM.Contact"));
    m->set(PropValue::text(PR_SUBJECT_W, QStringLiteral("Ann Lee")));
    m->set(PropValue::text(PR_COMPANY_NAME_W, QStringLiteral("Acme")));
    m->set(PropValue::text(PR_MOBILE_TELEPHONE_NUMBER_W, QStringLiteral("555 0101")));
    m->set(PropValue::text(PR_BODY_W, QStringLiteral("met at the fair")));
    // Millisecond 0 is the start of 1970 and a real date. As a FILETIME, which counts from 1601,
    // it is 116444736000000000 ticks and so is not mistaken for the zero time that means no date.
    m->set(PropValue::time(PR_CREATION_TIME, fileTimeFromMs(0)));
    // The value carries a type but no id, because a named property has no fixed one: its id comes
    // from the store that resolves the name.
    m->setNamed(lid(PSETID_Address, 0x8083), PropValue::text(PT_UNICODE, QStringLiteral("ann@example.org")));
    m->setNamed(lid(PSETID_Address, 0x802B), PropValue::text(PT_UNICODE, QStringLiteral("www.example.org")));
    inbox->messages.push_back(m);
    auto f = openInbox();
    ASSERT_TRUE(f);
    const auto items = itemsOf(f);
    ASSERT_EQ(items.size(), 1u);
    const auto pairs = pairsOf(*items[0]);
    EXPECT_EQ(labelsOf(pairs),
              (QStringList{"CreationTime", "Last Modification Time", "Prefix", "Subject", "Company", "Title", "Email1",
                           "Email2", "Email3", "Additional Field1", "Additional Field2", "Additional Field3",
                           "Additional Field4", "IM Address", "Other Address", "Home Address", "Business Address",
                           "Webpage", "Business telephone", "Home telephone", "Business fax", "Mobile telephone",
                           "Primary fax", "Notes"}));
    EXPECT_EQ(valueOf(pairs, "Subject"), "Ann Lee");
    EXPECT_EQ(valueOf(pairs, "Company"), "Acme");
    EXPECT_EQ(valueOf(pairs, "Email1"), "ann@example.org");
    EXPECT_EQ(valueOf(pairs, "Email2"), "");
    EXPECT_EQ(valueOf(pairs, "Webpage"), "www.example.org");
    EXPECT_EQ(valueOf(pairs, "Mobile telephone"), "555 0101");
    EXPECT_EQ(valueOf(pairs, "Notes"), "met at the fair");
    // The expected text is made with the same conversion to local time, so the check holds in
    // whatever time zone the test runs.
    EXPECT_EQ(valueOf(pairs, "CreationTime"),
              QDateTime::fromMSecsSinceEpoch(0).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    EXPECT_EQ(valueOf(pairs, "Title"), "");
    // Reading the properties is what fills the record; finding it in the folder's list does not.
    EXPECT_TRUE(items[0]->isFilled());
    // Properties are read afresh on every first enumeration.
    EXPECT_EQ(pairsOf(*items[0]), pairs);
}

TEST_F(OutlookData, NotesTasksAndAppointments)
{
    auto note = message(0, 0x400, QStringLiteral("IPM.StickyNote"));
    note->set(PropValue::text(PR_SUBJECT_W, QStringLiteral("buy milk")));
    inbox->messages.push_back(note);

    auto task = message(0, 0x401, QStringLiteral("IPM.Task"));
    task->set(PropValue::text(PR_SUBJECT_W, QStringLiteral("file taxes")));
    // Start and due date get different days, 10 and 20, so a due date read from the start date's
    // property would show.
    task->setNamed(lid(PSETID_Common, 0x8516), PropValue::time(PT_SYSTIME, fileTimeFromMs(86400000LL * 10)));
    task->setNamed(lid(PSETID_Task, 0x8105), PropValue::time(PT_SYSTIME, fileTimeFromMs(86400000LL * 20)));
    // Three values in one property have to come out as one line joined by ";" without a space.
    task->setNamed(lid(PSETID_Common, 0x8539),
                   multi(PT_MV_UNICODE, {QStringLiteral("Acme"), QStringLiteral("Initech"), QStringLiteral("Umbrella")}));
    // This property is named by a string and not by a number, so it covers the other way of
    // resolving a name.
    task->setNamed(stringName(PS_PUBLIC_STRINGS, "Keywords"), multi(PT_MV_UNICODE, {QStringLiteral("money")}));
    task->setNamed(lid(PSETID_Common, 0x8534), PropValue::text(PT_UNICODE, QStringLiteral("12 km")));
    inbox->messages.push_back(task);

    auto appointment = message(0, 0x402, QStringLiteral("IPM.Appointment"));
    appointment->set(PropValue::text(PR_SUBJECT_W, QStringLiteral("weekly meeting")));
    // An appointment has no company list of its own here: its "Companies" line shows this
    // recipient text unchanged, with the "; " it came with.
    appointment->set(PropValue::text(PR_DISPLAY_TO_W, QStringLiteral("Bob; Carol")));
    appointment->setNamed(lid(PSETID_Appointment, 0x8208), PropValue::text(PT_UNICODE, QStringLiteral("Room 4")));
    // Only one of the two times is set. "End" must keep its label with an empty value and not
    // borrow this time.
    appointment->setNamed(lid(PSETID_Appointment, 0x820D), PropValue::time(PT_SYSTIME, fileTimeFromMs(3600000)));
    inbox->messages.push_back(appointment);

    auto f = openInbox();
    ASSERT_TRUE(f);
    const auto items = itemsOf(f);
    ASSERT_EQ(items.size(), 3u);

    // The note has no creation time: its label is left out.
    const auto notePairs = pairsOf(*items[0]);
    // Unlike contacts, tasks and appointments, which keep the label, a note drops the label of a
    // creation time it does not have. A creation time that is present but zero is another case and
    // keeps its label, as ZeroTimesGiveNoDate shows.
    EXPECT_EQ(labelsOf(notePairs), (QStringList{"Last Modification Time", "Subject"}));
    EXPECT_EQ(valueOf(notePairs, "Subject"), "buy milk");

    const auto taskPairs = pairsOf(*items[1]);
    EXPECT_EQ(labelsOf(taskPairs),
              (QStringList{"Creation Time", "Last Modification Time", "Subject", "Start Date", "Due Date", "Companies",
                           "Contacts", "Keywords", "Comments", "Mileage", "Billing Information"}));
    EXPECT_EQ(valueOf(taskPairs, "Companies"), "Acme;Initech;Umbrella");
    EXPECT_EQ(valueOf(taskPairs, "Keywords"), "money");
    EXPECT_EQ(valueOf(taskPairs, "Mileage"), "12 km");
    // 86400000 ms is one day, so day 10 is 11 January 1970 in UTC; the text is in local time on
    // both sides of the comparison.
    const QString day10 = QDateTime::fromMSecsSinceEpoch(86400000LL * 10).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QString day20 = QDateTime::fromMSecsSinceEpoch(86400000LL * 20).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    EXPECT_EQ(valueOf(taskPairs, "Start Date"), day10);
    EXPECT_EQ(valueOf(taskPairs, "Due Date"), day20) << "the due date is its own property";

    const auto appointmentPairs = pairsOf(*items[2]);
    EXPECT_EQ(labelsOf(appointmentPairs),
              (QStringList{"Creation Time", "Last Modification Time", "Subject", "Start", "End", "Companies", "Contacts",
                           "Keywords", "Location", "Comments"}));
    EXPECT_EQ(valueOf(appointmentPairs, "Location"), "Room 4");
    EXPECT_EQ(valueOf(appointmentPairs, "Companies"), "Bob; Carol");
    EXPECT_EQ(valueOf(appointmentPairs, "End"), "");
}

// Four mails cover the fallbacks. The sender is name and address, or whichever of them exists, or
// "(missing)"; the recipients' addresses win over the display text, which is used only when there
// are no recipient rows.
TEST_F(OutlookData, FromToDateAndTitleOfMail)
{
    struct Case
    {
        // A null string here means that the property is not set on the message at all, which
        // differs from setting it to empty text.
        QString name, address;
        QStringList recipients;
        QString displayTo;
        qint64 delivered;
        QString from, to, title;
    };
    // In the first row "Bob" must not appear, since two recipient addresses exist. In the last row
    // From reads "(missing)" but the title starts with an empty sender, giving " - Hello": the
    // placeholder belongs to the label only.
    const QList<Case> cases = {
        {"Ann Lee", "ann@example.org", {"bob@example.org", "carol@example.org"}, "Bob", 10000, "Ann Lee, ann@example.org",
         "bob@example.org, carol@example.org", "Ann Lee, ann@example.org - Hello"},
        {"Ann Lee", QString(), {}, "Bob Smith", 10000, "Ann Lee", "Bob Smith", "Ann Lee - Hello"},
        {QString(), "ann@example.org", {}, QString(), 10000, "ann@example.org", "", "ann@example.org - Hello"},
        {QString(), QString(), {"bob@example.org"}, QString(), 10000, "(missing)", "bob@example.org", " - Hello"},
    };
    ULONG nid = 0x500;
    for (const Case &c : cases) {
        auto m = message(0, nid++, QStringLiteral("IPM.Note"), c.delivered);
        if (!c.name.isNull())
            m->set(PropValue::text(PR_SENDER_NAME_W, c.name));
        if (!c.address.isNull())
            m->set(PropValue::text(PR_SENDER_EMAIL_ADDRESS_W, c.address));
        if (!c.displayTo.isNull())
            m->set(PropValue::text(PR_DISPLAY_TO_W, c.displayTo));
        m->set(PropValue::text(PR_SUBJECT_W, QStringLiteral("Hello")));
        m->set(PropValue::text(PR_BODY_W, QStringLiteral("the body")));
        for (const QString &r : c.recipients) {
            QMap<ULONG, PropValue> row;
            // The row is keyed by the id part of the tag alone, without the type, while the value
            // inside keeps the full tag.
            row.insert(propId(PR_EMAIL_ADDRESS_W), PropValue::text(PR_EMAIL_ADDRESS_W, r));
            m->recipients.append(row);
        }
        inbox->messages.push_back(m);
    }
    auto f = openInbox();
    ASSERT_TRUE(f);
    const auto items = itemsOf(f);
    ASSERT_EQ(items.size(), size_t(cases.size()));
    for (int i = 0; i < cases.size(); ++i) {
        const auto pairs = pairsOf(*items[size_t(i)]);
        EXPECT_EQ(valueOf(pairs, "From"), cases[i].from) << i;
        EXPECT_EQ(valueOf(pairs, "To"), cases[i].to) << i;
        EXPECT_EQ(valueOf(pairs, "Subject"), "Hello");
        // The body is the pair with the empty label.
        EXPECT_EQ(valueOf(pairs, ""), "the body");
        // Mail gives its date as a plain number of milliseconds, not as the formatted local time
        // that the other item kinds show.
        EXPECT_EQ(valueOf(pairs, "Date"), "10000") << "1970-01-01 00:00:10 UTC";
        // The title is asked for after pairsOf(), because it is made from properties that are only
        // there once the record has been filled.
        EXPECT_EQ(items[size_t(i)]->title(), cases[i].title) << i;
    }
}

TEST_F(OutlookData, TextThroughTheStreamEqualsTheDirectValue)
{
    // The text is 20015 characters long, 40030 bytes in UTF-16, and starts with non-ASCII letters,
    // so both a cut-off read and a wrong character width would change it.
    const QString body = QStringLiteral("Grüße aus Köln ") + QString(20000, QLatin1Char('x'));
    auto direct = message(0, 0x600, QStringLiteral("IPM.Note"));
    direct->set(PropValue::text(PR_BODY_W, body));
    auto streamed = message(0, 0x601, QStringLiteral("IPM.Note"));
    streamed->set(PropValue::text(PR_BODY_W, body));
    // The entry is a property id and not a full tag. It makes the store hold the text back from a
    // direct read, so the record has to open the stream.
    streamed->streamOnly.append(propId(PR_BODY_W));
    inbox->messages.push_back(direct);
    inbox->messages.push_back(streamed);
    auto f = openInbox();
    ASSERT_TRUE(f);
    const auto items = itemsOf(f);
    ASSERT_EQ(items.size(), 2u);
    // Both results are compared with the source text and not with each other, so the same mistake
    // on both paths cannot pass.
    EXPECT_EQ(valueOf(pairsOf(*items[0]), ""), body);
    EXPECT_EQ(valueOf(pairsOf(*items[1]), ""), body);
}

TEST_F(OutlookData, UnresolvedNamedPropertyKeepsItsLabel)
{
    // The store must refuse the name before the contact is read, since resolving happens on the
    // way to the values.
    s0->unknownNames.append(lid(PSETID_Address, 0x8083));
    auto m = message(0, 0x700, QStringLiteral("IPM.Contact"));
    m->setNamed(lid(PSETID_Address, 0x8083), PropValue::text(PT_UNICODE, QStringLiteral("lost@example.org")));
    m->setNamed(lid(PSETID_Address, 0x8093), PropValue::text(PT_UNICODE, QStringLiteral("kept@example.org")));
    inbox->messages.push_back(m);
    auto f = openInbox();
    ASSERT_TRUE(f);
    // The temporary vector holds the record until the whole expression ends, so the reference
    // stays valid during pairsOf(). at() throws on an empty list, where an index would read past
    // the end.
    const auto pairs = pairsOf(*itemsOf(f).at(0));
    EXPECT_EQ(pairs.size(), 24);
    EXPECT_EQ(valueOf(pairs, "Email1"), "");
    // The name that failed leaves its own slot empty and does not shift the following ones: the
    // second address still lands under "Email2".
    EXPECT_EQ(valueOf(pairs, "Email2"), "kept@example.org");
}

TEST_F(OutlookData, NamedPropertiesAreResolvedPerStore)
{
    // Two stores number the same names differently, and in a different order.
    auto s1 = store(1, QStringLiteral("Archive"), 0x9000);
    auto archive = folder(1, 0x8082, QStringLiteral("Old contacts"));
    s1->root->folders.push_back(archive);
    {
        // The store's name table is touched directly here, so its mutex is held; the block lets go
        // of it before the messages are built.
        std::lock_guard<std::recursive_mutex> lock(s1->mutex);
        // Resolving the web page's name first gives it the earlier id in this store, whereas the
        // first store meets the e-mail name first. Ids carried over from one store to the other
        // would thus pick the wrong property.
        s1->nameToId(lid(PSETID_Address, 0x802B));
    }
    auto a = message(0, 0x800, QStringLiteral("IPM.Contact"));
    a->setNamed(lid(PSETID_Address, 0x8083), PropValue::text(PT_UNICODE, QStringLiteral("first@example.org")));
    inbox->messages.push_back(a);
    auto b = message(1, 0x800, QStringLiteral("IPM.Contact"));
    b->setNamed(lid(PSETID_Address, 0x8083), PropValue::text(PT_UNICODE, QStringLiteral("second@example.org")));
    b->setNamed(lid(PSETID_Address, 0x802B), PropValue::text(PT_UNICODE, QStringLiteral("second.example.org")));
    archive->messages.push_back(b);
    // Both stores are added by hand so that the inbox's store comes first; openInbox() then finds
    // it already there.
    session->addStore(s0, false);
    session->addStore(s1, false);

    auto f = openInbox();
    ASSERT_TRUE(f);
    // The first store's contact is read before the second's, so any ids remembered from it already
    // exist when the second store is read.
    EXPECT_EQ(valueOf(pairsOf(*itemsOf(f).at(0)), "Email1"), "first@example.org");
    std::shared_ptr<MAPIFolderData> second;
    // The call is made for its effect: it sets the walk back to the first store, so that
    // next(false) below gives the second. The position belongs to the list and lasts across calls
    // of storeFolders().
    list->storeFolders().next(true);
    std::shared_ptr<MAPIFolderData> root1 = list->storeFolders().next(false);
    ASSERT_TRUE(root1);
    second = root1->subFolders().next(true);
    ASSERT_TRUE(second);
    const auto pairs = pairsOf(*itemsOf(second).at(0));
    EXPECT_EQ(valueOf(pairs, "Email1"), "second@example.org");
    EXPECT_EQ(valueOf(pairs, "Webpage"), "second.example.org");
}

TEST_F(OutlookData, MailAttachmentsInTableOrder)
{
    auto m = message(0, 0x900, QStringLiteral("IPM.Note"), 5000);
    for (int i = 0; i < 3; ++i) {
        AttachmentData a;
        // The numbers 10 to 12 differ from the row positions 0 to 2, so opening an attachment by
        // its position instead of its number would not find it.
        a.number = ULONG(10 + i);
        a.longName = QStringLiteral("part%1.txt").arg(i);
        a.data = QByteArray("content ") + QByteArray::number(i);
        a.hasLongName = i != 1; // a row without a long file name is skipped
        m->attachments.append(a);
    }
    auto noTable = message(0, 0x901, QStringLiteral("IPM.Note"));
    AttachmentData hidden;
    hidden.longName = QStringLiteral("hidden.txt");
    noTable->attachments.append(hidden);
    // The message does have an attachment, but without a table to list it the walk ends at once
    // with null, which is not an error.
    noTable->hasAttachmentTable = false;
    inbox->messages.push_back(m);
    inbox->messages.push_back(noTable);
    auto f = openInbox();
    ASSERT_TRUE(f);
    const auto items = itemsOf(f);
    ASSERT_EQ(items.size(), 2u);
    QStringList names;
    QList<QByteArray> contents;
    for (auto a = items[0]->firstAttachment(); a; a = items[0]->nextAttachment()) {
        names << a->property(QStringLiteral("Name"));
        QByteArray content;
        EXPECT_TRUE(a->readContent(content));
        contents << content;
        // An attachment takes its time from the message it belongs to, here the delivery at 5000.
        EXPECT_EQ(a->time(), 5000);
    }
    // The skipped row in the middle must not end the walk: the third attachment still follows, and
    // its content matches its name.
    EXPECT_EQ(names, (QStringList{"part0.txt", "part2.txt"}));
    EXPECT_EQ(contents, (QList<QByteArray>{"content 0", "content 2"}));
    EXPECT_EQ(items[1]->firstAttachment(), nullptr);
}

TEST_F(OutlookData, FolderListsLoadOnceUntilMarkedChanged)
{
    auto sub1 = folder(0, 0x8102, QStringLiteral("Projects"));
    auto sub2 = folder(0, 0x8122, QStringLiteral("Deep"));
    auto sub3 = folder(0, 0x8142, QStringLiteral("Deeper"));
    // The folders form a chain, Projects, Deep and Deeper, so the last one is reached only if the
    // search goes down through every level.
    inbox->folders.push_back(sub1);
    sub1->folders.push_back(sub2);
    sub2->folders.push_back(sub3);
    inbox->messages.push_back(message(0, 0xA00, QStringLiteral("IPM.Note")));
    auto f = openInbox();
    ASSERT_TRUE(f);
    EXPECT_EQ(itemsOf(f).size(), 1u);
    // find reaches a folder three levels below, but not the folder itself.
    ASSERT_TRUE(f->find(mapiHex(sub3->entryId)));
    EXPECT_EQ(f->find(mapiHex(sub3->entryId))->name(), "Deeper");
    EXPECT_FALSE(f->find(mapiHex(inbox->entryId)));

    session->changeStore(s0, [&](StoreData &) {
        inbox->messages.push_back(message(0, 0xA01, QStringLiteral("IPM.Note")));
        inbox->folders.push_back(folder(0, 0x8162, QStringLiteral("Later")));
    });
    EXPECT_EQ(itemsOf(f).size(), 1u) << "not read again without a change mark";
    // One mark covers both lists: the items and the sub-folders are each read again at their next
    // walk.
    f->markChanged();
    EXPECT_EQ(itemsOf(f).size(), 2u);
    size_t subs = 0;
    for (auto s = f->subFolders().next(true); s; s = f->subFolders().next(false))
        ++subs;
    // Projects and Later are counted; Deep and Deeper are not, because a walk gives direct
    // children only.
    EXPECT_EQ(subs, 2u);
}

// A FILETIME counts steps of 100 ns from 1601, so milliseconds since 1970 are ticks / 10000 -
// 11644473600000. Zero and all ones are taken out first and give 0.
TEST(OutlookFileTime, ArithmeticInUtcKeepsMilliseconds)
{
    // The result 0 has two meanings, the first moment of 1970 and no date; callers that see only
    // the number cannot tell them apart.
    EXPECT_EQ(filetimeToMs(mapi::mem::fileTimeFromMs(0)), 0);
    EXPECT_EQ(filetimeToMs(mapi::mem::fileTimeFromMs(10000)), 10000);
    // The 123 ms at the end would be lost by a conversion that goes through whole seconds.
    EXPECT_EQ(filetimeToMs(mapi::mem::fileTimeFromMs(1700000000123LL)), 1700000000123LL);
    mapi::FILETIME zero;
    EXPECT_EQ(filetimeToMs(zero), 0) << "a zero time is no date";
    mapi::FILETIME never;
    never.dwLowDateTime = never.dwHighDateTime = 0xFFFFFFFFu;
    EXPECT_EQ(filetimeToMs(never), 0) << "all ones is \"never\", no date";
    mapi::FILETIME tick;
    // Only the low half is set, as the high half starts out zero. 10000 ticks are 1 ms, giving
    // -11644473599999, so a negative result is valid and must not be treated as a missing date.
    tick.dwLowDateTime = 10000;
    EXPECT_EQ(filetimeToMs(tick), -11644473600000LL + 1) << "the year 1601 itself is still a date";
}

TEST_F(OutlookData, ZeroTimesGiveNoDate)
{
    auto mail = message(0, 0x600, QStringLiteral("IPM.Note"));
    // Here the property exists but holds the zero time, which is a different case from a property
    // that is not set.
    mail->set(PropValue::time(PR_MESSAGE_DELIVERY_TIME, mapi::FILETIME()));
    auto contact = message(0, 0x601, QStringLiteral("IPM.Contact"));
    contact->set(PropValue::time(PR_LAST_MODIFICATION_TIME, mapi::FILETIME()));
    mapi::FILETIME never;
    never.dwLowDateTime = never.dwHighDateTime = 0xFFFFFFFFu;
    contact->set(PropValue::time(PR_CREATION_TIME, never));
    auto note = message(0, 0x602, QStringLiteral("IPM.StickyNote"));
    note->set(PropValue::time(PR_CREATION_TIME, mapi::FILETIME()));
    note->set(PropValue::time(PR_LAST_MODIFICATION_TIME, fileTimeFromMs(86400000LL * 10)));
    auto task = message(0, 0x603, QStringLiteral("IPM.Task"));
    task->set(PropValue::time(PR_CREATION_TIME, mapi::FILETIME()));
    task->setNamed(lid(PSETID_Common, 0x8516), PropValue::time(PT_SYSTIME, never));
    auto appointment = message(0, 0x604, QStringLiteral("IPM.Appointment"));
    appointment->setNamed(lid(PSETID_Appointment, 0x820D), PropValue::time(PT_SYSTIME, mapi::FILETIME()));
    appointment->setNamed(lid(PSETID_Appointment, 0x820E), PropValue::time(PT_SYSTIME, never));
    // The order fixes the item numbers used in the table below: 0 mail, 1 contact, 2 note, 3 task,
    // 4 appointment.
    inbox->messages = {mail, contact, note, task, appointment};
    auto f = openInbox();
    ASSERT_TRUE(f);
    const auto items = itemsOf(f);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->time(), 0);
    // Mail writes its date as a number, so no date reads "0" here and not an empty text as with
    // the other kinds.
    EXPECT_EQ(valueOf(pairsOf(*items[0]), "Date"), "0");
    EXPECT_EQ(items[1]->time(), 0);

    // Such a time is an empty date line in the item's text, never the year 1601.
    const struct
    {
        size_t item;
        const char *label;
    } empty[] = {{1, "CreationTime"},  {1, "Last Modification Time"}, {2, "CreationTime"}, {3, "Creation Time"},
                 {3, "Start Date"},    {4, "Start"},                  {4, "End"}};
    for (const auto &e : empty) {
        const auto pairs = pairsOf(*items[e.item]);
        // The label is checked apart from the value, so that an empty value cannot come from a
        // line that was left out.
        EXPECT_TRUE(labelsOf(pairs).contains(QString::fromLatin1(e.label))) << e.item << " " << e.label;
        EXPECT_EQ(valueOf(pairs, e.label), "") << e.item << " " << e.label;
    }
    // The note's zero creation time must not affect its other date, which is still shown.
    EXPECT_EQ(valueOf(pairsOf(*items[2]), "Last Modification Time"),
              QDateTime::fromMSecsSinceEpoch(86400000LL * 10).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}
