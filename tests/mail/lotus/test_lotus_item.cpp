// Document items: categories and kinds from "Form", the attribute vocabulary and its
// values, caching and reset, re-opening by either identifier, bodies and attachments.

#include "mail/lotus/lndocument.h"
#include "mail/lotus/lnitem.h"
#include "mail/lotus/lotusbase.h"
#include "mail/lotus/lotuserror.h"
#include "mail/maildate.h"

#include "fakes.h"
#include "lotustestutil.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace lotus;
using namespace lotus::test;

namespace {

// Checks how a document turns into an item: which category, kind and attribute table it gets, what
// its attributes and body read as, and when values and attachments come from the cache. Tests name
// documents by small numbers, which become 32-digit identifiers in one exported mail database that
// the fixture opens through a fresh base. The fault hook doubles as a call counter: a test clears
// it, reads again, and takes a count of 0 as proof that nothing reached the back end. Two tests do
// without the fixture: the attribute template runs on a local owner, and the attachment readings
// run on fake objects.
QString unid(int n)
{
    // The fixed part has 27 digits and the number is padded to five, which makes 32: unid(31) ends
    // in 0001F. arg() writes hexadecimal letters in lower case, so without toUpper the exact
    // comparisons with identifier() would fail from number 10 on.
    return QStringLiteral("8FD8E55C12D1A9764F03FE20DF2%1").arg(n, 5, 16, QLatin1Char('0')).toUpper();
}

class LotusItem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = std::make_unique<LotusNotesBase>();
        db =
            base->session().session()->openDatabase(QString(), QStringLiteral("mail\\alee.nsf"), nx::kVFalse);
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on to
        // read through a null database.
        ASSERT_TRUE(db);
    }
    nx::NRef<nx::Document> doc(int n) { return db->getDocumentByPrimaryId(unid(n)); }
    // Makes a separate item at every call, so what one test step has cached does not help the
    // next. The item gets a plain pointer to the base and has to go before it; the tests keep
    // their items in local variables for that.
    std::unique_ptr<LNItem> item(int n) { return std::make_unique<LNItem>(base.get(), doc(n)); }

    // Members are destroyed from the last to the first: the database reference goes, then the
    // base, and the fixture sessions last. Keep this order, because the base takes its session
    // while the fixture sessions are in place.
    FixtureSessions sessions;
    std::unique_ptr<LotusNotesBase> base;
    nx::NRef<nx::Database> db;
};

// The attribute count shows cheaply which vocabulary was chosen: 8 for mail, 60 for contacts, 33
// for appointments, 19 for to-do documents and 7 for the journal. A missing, empty or unknown form
// falls back to mail, so the row with "memo" in lower case cannot tell a match that ignores case
// from that fallback.
TEST_F(LotusItem, FormGivesCategoryAndKind)
{
    struct Case
    {
        int doc;
        // This text is just a label for failure messages. The form under test is the one stored in
        // the document with that number.
        const char *form;
        const char *category;
        const char *kind;
        int attributes;
    };
    const Case cases[] = {
        {1, "Memo", "MailOutline", "MailItem", 8},
        {5, "Reply", "MailOutline", "MailItem", 8},
        {7, "Group", "MailOutline", "MailItem", 8},
        {8, "memo", "MailOutline", "MailItem", 8},
        {9, "(none)", "MailOutline", "MailItem", 8},
        {10, "(empty)", "MailOutline", "MailItem", 8},
        {11, "Bookmar", "MailOutline", "MailItem", 8},
        {20, "Person", "Contacts&Groups", "ContactItem", 60},
        {30, "Appointment", "CalendarOutline", "AppointmentItem", 33},
        {31, "Notice", "CalendarOutline", "AppointmentItem", 33},
        {40, "Task", "ToDoOutline", "NoteItem", 19},
        {50, "TaskNotice", "ToDoOutline", "NoteItem", 19},
        {60, "JournalEntry", "JournalOutline", "JournalItem", 7},
    };
    for (const Case &c : cases) {
        const auto it = item(c.doc);
        EXPECT_EQ(it->category(), QLatin1String(c.category)) << c.form;
        EXPECT_STREQ(it->kind(), c.kind) << c.form;
        EXPECT_EQ(it->attributeCount(), c.attributes) << c.form;
        EXPECT_EQ(it->identifier(), unid(c.doc));
        // Position 0 is checked for all five kinds: the size stands first and is hidden, so a
        // listing of the visible attributes starts after it.
        EXPECT_EQ(it->attributeAt(0)->name(), "Size");
        EXPECT_TRUE(it->attributeAt(0)->isHidden());
    }
    // Without a document: a mail item with nothing to read.
    LNItem none(base.get(), nullptr);
    EXPECT_STREQ(none.kind(), "MailItem");
    // A null document is accepted input. The read ends in an invalid QVariant and neither throws
    // nor calls through the null reference.
    EXPECT_FALSE(none.value(QStringLiteral("Subject")).isValid());
}

TEST_F(LotusItem, ValueFunction)
{
    struct Case
    {
        int doc;
        const char *name;
        // An invalid QVariant means that the vocabulary of this kind does not have the name. An
        // empty QString means that the name is there but reads as empty text, as with "Spouse" of
        // document 20.
        QVariant expected;
    };
    // The day count starts at 30 December 1899, so 10 September 2014 is day 41892. A whole day
    // turns into a text without a time, which lets the rows below append the time themselves.
    const QString startDate = nx::NVariant::fromDate(QDate(1899, 12, 30).daysTo(QDate(2014, 9, 10))).toText();
    // Documents 40, 41 and 42 give the priorities High, Medium and Low, and 43 to 46 all give
    // None. The date of document 31 ends in a blank because date and time are joined with one even
    // where the time is empty. "ReceivedTime" is a number of milliseconds since 1970, taken from
    // local time for the appointment and from UTC for the task and the journal entry.
    const Case cases[] = {
        {1, "From", QStringLiteral("Bob Stone <bob@acme.example>")},
        {3, "From", QStringLiteral("Dora Fox")},
        {5, "From", QStringLiteral("cn=lower/O=Acme")}, // only an exact "CN=" is trimmed
        {3, "To", QStringLiteral("Ann Lee/Acme; Bob/Acme")},
        {3, "subject", QStringLiteral("Multipart")},
        {3, "SUBJECT", QStringLiteral("Multipart")},
        {1, "Categories", QVariant()}, // not a mail attribute
        {6, "AttachmentsCount", QVariant(qint32(2))},
        {1, "AttachmentsCount", QVariant(qint32(0))},
        {20, "Subject", QStringLiteral("Erin Gold")},
        {20, "Location", QStringLiteral("Building 4")},
        {20, "Form", QStringLiteral("Person")},
        {20, "Spouse", QString()},
        {20, "Date",
         nx::NVariant::fromDate(
             nx::dxl::oleDateFromMs(QDateTime(QDate(2013, 3, 5), QTime(10, 15), Qt::UTC).toMSecsSinceEpoch()))
             .toText()},
        {30, "Subject", QStringLiteral("Planning")},
        {30, "Location", QStringLiteral("Room 1")},
        {30, "Date", startDate + QStringLiteral(" 09:30:00")},
        {30, "StartDateTime", startDate + QStringLiteral(" 09:30:00")},
        {30, "EndDateTime", startDate + QStringLiteral(" 10:30:00")},
        {30, "ReceivedTime",
         QVariant(qint64(QDateTime(QDate(2014, 9, 10), QTime(9, 30), Qt::LocalTime).toMSecsSinceEpoch()))},
        {30, "MeetingPassword", QString()},
        {31, "Date",
         nx::NVariant::fromDate(QDate(1899, 12, 30).daysTo(QDate(2014, 9, 11))).toText() +
             QStringLiteral(" ")},
        {40, "Priority", QStringLiteral("High")},
        {41, "Priority", QStringLiteral("Medium")},
        {42, "Priority", QStringLiteral("Low")},
        {43, "Priority", QStringLiteral("None")},
        {44, "Priority", QStringLiteral("None")},
        {45, "Priority", QStringLiteral("None")},
        {46, "Priority", QStringLiteral("None")},
        {40, "Date",
         nx::NVariant::fromDate(
             nx::dxl::oleDateFromMs(QDateTime(QDate(2014, 3, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()))
             .toText()},
        {40, "ReceivedTime",
         QVariant(qint64(QDateTime(QDate(2014, 3, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()))},
        {60, "Categories", QStringLiteral("Personal")},
        {60, "AttachmentsCount", QString()}, // a journal reads it as an item text
        {60, "ReceivedTime",
         QVariant(qint64(QDateTime(QDate(2014, 4, 1), QTime(7, 0), Qt::UTC).toMSecsSinceEpoch()))},
        {60, "Date",
         nx::NVariant::fromDate(
             nx::dxl::oleDateFromMs(QDateTime(QDate(2014, 4, 2), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch()))
             .toText()},
        {60, "Body", QStringLiteral("Dear diary")},
    };
    for (const Case &c : cases) {
        const auto it = item(c.doc);
        EXPECT_EQ(it->attributeValue(QLatin1String(c.name)), c.expected) << c.doc << " " << c.name;
    }
    // A mail without "DeliveredDate" takes its date and time from time A.
    const auto reply = item(5);
    const qint64 a = QDateTime(QDate(2015, 1, 2), QTime(3, 4, 5), Qt::UTC).toMSecsSinceEpoch();
    // The expected text takes the same way as the item's: milliseconds to a day count, then the
    // day count to text. That keeps the date format out of this test.
    EXPECT_EQ(reply->value(QStringLiteral("Date")).toString(),
              nx::NVariant::fromDate(nx::dxl::oleDateFromMs(a)).toText());
    // The number has to match to the millisecond, although the displayed date went through a
    // fractional day count.
    EXPECT_EQ(reply->receivedTime(), a);
    // A lower bound is enough here, as the exact size depends on the export.
    EXPECT_GT(reply->size(), 100);
}

TEST_F(LotusItem, MeetingPasswordIsHiddenAndNeverRead)
{
    const auto appointment = item(30);
    // The name is given in lower case on purpose: the lookup ignores case, as attributeValue does.
    // The attribute stays in the table, but hidden and with an empty text as its value, so an
    // appointment hands out no password.
    LNItem::Attribute *a = appointment->findAttribute(QStringLiteral("meetingpassword"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isHidden());
    EXPECT_EQ(a->value(), QVariant(QString()));
    // The rest of the table as listed: labels and hidden flags.
    EXPECT_EQ(appointment->findAttribute(QStringLiteral("BookFreeTime"))->label(), "Mark Avalaible:");
    // An attribute without a label of its own shows its name. The string is the lookup key, so
    // apart from case it has to be spelled just as the table spells it.
    EXPECT_EQ(appointment->findAttribute(QStringLiteral("Yuor Notes"))->label(), "Yuor Notes");
    const auto contact = item(20);
    EXPECT_EQ(contact->findAttribute(QStringLiteral("miscPhone1"))->label(), "E-mail (Personal):");
    EXPECT_TRUE(contact->findAttribute(QStringLiteral("Form"))->isHidden());
    EXPECT_FALSE(contact->findAttribute(QStringLiteral("Subject"))->isHidden());
}

TEST_F(LotusItem, InvalidValuesAreReadAgainValidOnesKeptUntilReset)
{
    // Without a base a failure is shown each time and sets nothing.
    MessageRecorder messages;
    LNItem it(nullptr, doc(1));
    // Armed after doc(1) has fetched the document, since that helper makes the same call. The
    // failure therefore hits the item when it opens its document for the first read.
    nx::Faults::instance().failNext("getDocumentByPrimaryId", nx::kFail, QStringLiteral("busy"));
    EXPECT_FALSE(it.value(QStringLiteral("Subject")).isValid());
    EXPECT_EQ(messages.texts.size(), 1);
    // The fault was used up by one call and the invalid result was not kept, so the same read now
    // reaches the document.
    EXPECT_EQ(it.value(QStringLiteral("Subject")).toString(), "Quarterly numbers \u2013 caf\u00e9");

    nx::Faults::instance().clear();
    // The clear above has set the call count back to 0. Another spelling of the name finds the
    // same attribute and with it the value already read.
    EXPECT_EQ(it.value(QStringLiteral("subject")).toString(), "Quarterly numbers \u2013 caf\u00e9");
    EXPECT_EQ(nx::Faults::instance().calls(), 0); // kept
    it.reset();
    EXPECT_EQ(it.value(QStringLiteral("Subject")).toString(), "Quarterly numbers \u2013 caf\u00e9");
    EXPECT_GT(nx::Faults::instance().calls(), 0); // read again after the reset
    // An unknown name yields an invalid value and no exception, so callers can ask for names that
    // a kind lacks.
    EXPECT_FALSE(it.value(QStringLiteral("NoSuchAttribute")).isValid());
}

TEST_F(LotusItem, SecondaryIdentifierFallback)
{
    // The given identifier finds nothing; the secondary one still finds the document.
    LNItem it(base.get(), doc(3), QStringLiteral("00000000000000000000000000000000"));
    // The item goes on reporting the identifier it was given, even after the document was found by
    // the other one. The secondary identifier comes from the document handed to the constructor.
    EXPECT_EQ(it.identifier(), "00000000000000000000000000000000");
    EXPECT_EQ(it.secondaryIdentifier(), "212");
    EXPECT_EQ(it.value(QStringLiteral("Subject")).toString(), "Multipart");
    // A first lookup that the second one makes good does not count as an error. If it raised the
    // flag, every later read through this base would come back empty.
    EXPECT_FALSE(base->failed());
}

TEST_F(LotusItem, BodiesFromTheirCharacterSets)
{
    // Kept to watch the session flag beside the text: it has to be true again after every body,
    // whichever way the body was decoded.
    nx::NRef<nx::Session> session = base->session().session();
    struct Case
    {
        int doc;
        QString body;
    };
    // Whatever the character set of the source, the result is Unicode text, and in documents 1, 2
    // and 13 a line end appears as an HTML line break. A document without a usable body gives an
    // empty text and no error.
    const Case cases[] = {
        {1, QStringLiteral("First line<br>Second line with caf\u00e9")},                 // rich text
        {2, QStringLiteral("First line<br>Second line with caf\u00e9")},                 // raw, ISO-8859-1
        {3, QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440")}, // KOI8-R plain part
        {4, QStringLiteral("\u0414\u043e\u0431\u0440\u044b\u0439 \u0434\u0435\u043d\u044c")}, // windows-1251
        {13, QStringLiteral("Hello caf\u00e9<br>Second")},                                    // HTML to text
        {12, QString()}, // a text item, not type 1
        {7, QString()},  // no body
    };
    for (const Case &c : cases) {
        EXPECT_EQ(documentBodyText(doc(c.doc)), c.body) << c.doc;
        EXPECT_EQ(session->getSessionFlag(), nx::kVTrue) << c.doc;
    }
    // The flag comes back also when a call inside fails.
    nx::Faults::instance().failNext("getContentPart", nx::kFail, QStringLiteral("x"));
    // This function lets the error through to its caller, unlike a read through LNItem, which
    // reports the failure and returns an invalid value.
    EXPECT_THROW(documentBodyText(doc(2)), nx::ComError);
    EXPECT_EQ(session->getSessionFlag(), nx::kVTrue);
}

TEST_F(LotusItem, DocumentReadings)
{
    nx::NRef<nx::Document> memo = doc(3);
    EXPECT_EQ(recipientsText(memo, QStringLiteral("SendTo")), "Ann Lee/Acme; Bob/Acme");
    // A missing item reads as empty text, while a null document throws. Callers can thus tell
    // "nothing stored" from "nothing to ask".
    EXPECT_EQ(itemText(memo, QStringLiteral("Missing")), "");
    EXPECT_THROW(itemText(nx::NRef<nx::Document>(), QStringLiteral("Subject")), nx::ComError);

    // A running maximum equal to both times does not move.
    nx::NVariant max = memo->getDocumentTimeA();
    ASSERT_GE(max.toDouble(), memo->getDocumentTimeB().toDouble());
    // The return value says whether the maximum moved. Time A is not before time B here, so a
    // maximum that starts at time A is already the largest and an equal time must not count as
    // progress.
    EXPECT_FALSE(advanceMaxTime(memo, max));
    EXPECT_EQ(max.toDouble(), memo->getDocumentTimeA().toDouble());
    // Day 1000 falls in September 1902, before both times of the document, so the maximum jumps to
    // the later of the two, time A.
    nx::NVariant early = nx::NVariant::fromDate(1000);
    EXPECT_TRUE(advanceMaxTime(memo, early));
    EXPECT_EQ(early.toDouble(), memo->getDocumentTimeA().toDouble());
    EXPECT_EQ(documentTimeTextA(memo), memo->getDocumentTimeA().toText());

    // The last-check time starts at the present moment.
    ASSERT_TRUE(base->lastCheckTime());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_NEAR(double(nx::dxl::msFromOleDate(base->lastCheckTime()->getDateValue().toDouble())), double(now),
                60000.0);
}

TEST_F(LotusItem, AttachmentsLoadOnce)
{
    const auto files = item(6);
    EXPECT_FALSE(files->attachmentsLoaded());
    const LNItem::AttachmentList list = files->attachments();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0)->name(), "report.txt");
    EXPECT_EQ(list.at(1)->name(), "data.bin");
    // The attachment points back to the very item that loaded it, so the item has to outlive any
    // use of that pointer.
    EXPECT_EQ(list.at(1)->item(), files.get());

    const auto plain = item(1);
    EXPECT_TRUE(plain->attachments().empty());
    // An empty list counts as loaded as well. Otherwise a document without attachments would be
    // asked again at every call.
    EXPECT_TRUE(plain->attachmentsLoaded());
    nx::Faults::instance().clear();
    plain->attachments();
    EXPECT_EQ(nx::Faults::instance().calls(), 0); // not asked again
    plain->reset();
    EXPECT_FALSE(plain->attachmentsLoaded());
    plain->attachments();
    EXPECT_GT(nx::Faults::instance().calls(), 0);
}

TEST(LotusAttributes, LabelsLinksHiddenFlagsAndCaching)
{
    // Plays the item behind an attribute: it counts how often it is asked, and its answer starts
    // out invalid.
    struct Owner
    {
        int calls = 0;
        QVariant answer;
    } owner;
    // The function captures nothing and gets its owner as an argument, which is why the counter
    // and the answer live in Owner.
    const auto fn = [](Owner *o, const QString &) {
        ++o->calls;
        return o->answer;
    };
    MailAttribute<Owner> attr(QStringLiteral("Subject"), &owner, fn);
    EXPECT_EQ(attr.label(), "Subject"); // an empty label shows the name
    EXPECT_FALSE(attr.value().isValid());
    EXPECT_FALSE(attr.value().isValid());
    EXPECT_EQ(owner.calls, 2); // an invalid value counts as not read
    // The count from here on: two invalid reads made 2 calls, the first valid read makes the
    // third, its repetition makes none, and the read after dropValue makes the fourth.
    owner.answer = QStringLiteral("hello");
    EXPECT_EQ(attr.value(), QVariant(QStringLiteral("hello")));
    EXPECT_EQ(attr.value(), QVariant(QStringLiteral("hello")));
    EXPECT_EQ(owner.calls, 3);
    attr.dropValue();
    attr.value();
    EXPECT_EQ(owner.calls, 4);

    // This form has no owner to ask, so a dropped value could not be read again.
    MailAttribute<Owner> fixed(QStringLiteral("Name"), QVariant(7), QStringLiteral("Label:"));
    fixed.dropValue(); // a fixed value is never dropped
    EXPECT_EQ(fixed.value(), QVariant(7));
    EXPECT_EQ(fixed.label(), "Label:");

    // The link asks its target each time and copies nothing: the hidden flag is set on the target
    // after the link was made and still shows through. The target has to outlive the link.
    MailAttribute<Owner> link(&fixed);
    EXPECT_TRUE(link.isLinked());
    EXPECT_EQ(link.name(), "Name");
    EXPECT_EQ(link.label(), "Label:");
    EXPECT_FALSE(link.isHidden());
    fixed.setHidden(true);
    EXPECT_TRUE(link.isHidden());
    link.setHidden(false); // its own flag wins over the linked one
    EXPECT_FALSE(link.isHidden());

    EXPECT_TRUE(sameName(QStringLiteral("subject"), "Subject"));
    EXPECT_TRUE(sameName(QStringLiteral("SIZE"), "Size"));
    // The whole length has to match: neither a longer name nor a mere beginning of the name counts
    // as the same.
    EXPECT_FALSE(sameName(QStringLiteral("Sizes"), "Size"));
    EXPECT_FALSE(sameName(QStringLiteral("Siz"), "Size"));
}

TEST_F(LotusItem, ItemListsKeepOneEntryPerIdentifier)
{
    // The list must not delete its entries, because they belong to the two pointers below.
    lst::List<LNItem, FindLNObject<LNItem>> items(false);
    const auto b = item(5);
    const auto a = item(1);
    LNItem again(base.get(), doc(1));
    // Document 5 goes in before document 1, so the order checked below comes from sorting and not
    // from insertion.
    EXPECT_TRUE(addSortedUnique(items, b.get()));
    EXPECT_TRUE(addSortedUnique(items, a.get()));
    EXPECT_FALSE(addSortedUnique(items, &again)); // the same document twice
    EXPECT_FALSE(addSortedUnique(items, static_cast<LNItem *>(nullptr)));
    ASSERT_EQ(items.count(), 2);
    EXPECT_EQ(items.at(0), a.get()); // sorted by identifier
    // The search compares identifiers and not addresses: a separate item for document 5 finds the
    // one already in the list.
    LNItem probe(base.get(), doc(5));
    EXPECT_EQ(items.find(&probe), b.get());
    resetItems(items);
}

} // namespace

TEST(LotusAttachmentReadings, NamesSkipWhatIsNotTextAndADocumentWithoutDatabaseHasNone)
{
    // The reference made on the next line owns the fake. The plain pointer is kept so that the
    // test can change the answer later.
    auto *session = new FakeSession;
    nx::NRef<nx::Session> s(session);
    // Document, database and session are chained because the readings get from the document to the
    // session, whose answer is set below. The document at the end has no database, so its chain
    // breaks and the results are empty.
    const nx::NRef<nx::Document> doc(new FakeDocument(nx::NRef<nx::Database>(new FakeDatabase(s))));
    session->answer = nx::NVariant::fromArray({nx::NVariant::fromText(QStringLiteral("a.txt")),
                                               nx::NVariant::fromInt(3), nx::NVariant(),
                                               nx::NVariant::fromText(QStringLiteral("b.txt"))});
    EXPECT_EQ(attachmentNames(doc), (QStringList{"a.txt", "b.txt"}));
    session->answer = nx::NVariant::fromArray({nx::NVariant()});
    EXPECT_EQ(attachmentCount(doc), 0) << "an empty first element counts none";
    session->answer = nx::NVariant::fromText(QStringLiteral("2"));
    EXPECT_EQ(attachmentCount(doc), 0) << "not an array";

    const nx::NRef<nx::Document> orphan(new FakeDocument(nullptr));
    EXPECT_TRUE(attachmentNames(orphan).isEmpty());
    EXPECT_EQ(attachmentCount(orphan), 0);
}
