// The DXL back end: the data folder and notes.ini, views, folders, outlines, searches,
// the formula evaluator, the raw item forms, and damaged or hostile files.

#include "mail/lotus/lndocument.h"
#include "mail/lotus/lnitem.h"
#include "mail/lotus/lotusbase.h"
#include "mail/lotus/nxformula.h"

#include <QFile>

#include "lotustestutil.h"

#include <QDateTime>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lotus;
using namespace lotus::test;

namespace {

const QString kMail = QStringLiteral("mail\\alee.nsf");

QString unid(int n)
{
    return QStringLiteral("8FD8E55C12D1A9764F03FE20DF2%1").arg(n, 5, 16, QLatin1Char('0')).toUpper();
}

nx::NRef<nx::Database> openMail(const nx::NRef<nx::Session> &s)
{
    return s->openDatabase(s->readSetting(QStringLiteral("MailServer"), nx::kVTrue),
                           s->readSetting(QStringLiteral("MailFile"), nx::kVTrue), nx::kVFalse);
}

QStringList subjectsOf(const nx::NRef<nx::View> &view)
{
    QStringList out;
    for (nx::NRef<nx::Document> d = view->getFirstDocument(); d; d = view->getNextDocument(d))
        out << itemText(d, QStringLiteral("Subject"));
    return out;
}

TEST(LotusDxl, DataFolderSettingsAndTheMailDatabase)
{
    nx::NRef<nx::Session> s = nx::dxl::openSession(fixtureDataDir());
    EXPECT_EQ(s->readSetting(QStringLiteral("MailFile"), nx::kVTrue), "mail\\alee.nsf");
    EXPECT_EQ(s->readSetting(QStringLiteral("mailserver"), nx::kVTrue), "CN=Mail01/O=Acme");
    EXPECT_EQ(s->readSetting(QStringLiteral("NoSuchKey"), nx::kVTrue), "");
    EXPECT_EQ(s->getUserName(), "CN=Ann Lee/O=Acme");

    nx::NRef<nx::Database> db = openMail(s);
    ASSERT_TRUE(db);
    EXPECT_TRUE(s->openDatabase(QString(), QStringLiteral("mail\\nobody.nsf"), nx::kVFalse).isNull());

    nx::NRef<nx::Document> doc = db->getDocumentByPrimaryId(unid(1).toLower());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->getPrimaryId(), unid(1));
    EXPECT_EQ(doc->getSecondaryId(), "20a");
    EXPECT_EQ(doc->getDocumentLink(), "Notes:///85257C43005FA915/0/" + unid(1));
    EXPECT_GT(doc->getDocumentSize(), 500);
    EXPECT_EQ(doc->getParentDatabase()->getParentSession().get(), s.get());
    // Time A is the modification, time B the creation.
    EXPECT_EQ(nx::dxl::msFromOleDate(doc->getDocumentTimeA().toDouble()),
              QDateTime(QDate(2014, 8, 8), QTime(17, 37, 11, 220), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(nx::dxl::msFromOleDate(doc->getDocumentTimeB().toDouble()),
              QDateTime(QDate(2014, 8, 8), QTime(17, 18, 33), Qt::UTC).toMSecsSinceEpoch());
    const nx::NVariant refs = doc->getFolderRefs();
    ASSERT_EQ(refs.arrayLength(), 1);
    EXPECT_EQ(refs.at(0).toText(), "Inbox");
    EXPECT_EQ(db->getDocumentBySecondaryId(QStringLiteral("20A"))->getPrimaryId(), unid(1));
    EXPECT_TRUE(db->getDocumentByPrimaryId(QStringLiteral("0000")).isNull());
}

TEST(LotusDxl, ViewsFoldersOutlinesAndSearches)
{
    JournalCapture journal;
    nx::NRef<nx::Session> s = nx::dxl::openSession(fixtureDataDir());
    nx::NRef<nx::Database> db = openMail(s);
    ASSERT_TRUE(db);

    const nx::NVariant views = db->getViews();
    ASSERT_EQ(views.arrayLength(), 4);
    QStringList names;
    for (int i = 0; i < views.arrayLength(); ++i) {
        nx::NRef<nx::View> v = nx::viewFromVariant(views.at(i));
        ASSERT_TRUE(v);
        names << v->getViewName() + (v->isFolder() == nx::kVTrue ? QStringLiteral(" (folder)") : QString());
    }
    EXPECT_EQ(names, (QStringList{"($Inbox) (folder)", "All Memos", "Calendar", "Odd"}));

    // A folder holds the documents whose folder references name it.
    EXPECT_EQ(subjectsOf(db->getView(QStringLiteral("Inbox"))),
              (QStringList{"Quarterly numbers \u2013 caf\u00e9", "Quarterly numbers \u2013 caf\u00e9"}));
    EXPECT_EQ(
        subjectsOf(db->getView(QStringLiteral("AllMemos"))),
        (QStringList{"Quarterly numbers \u2013 caf\u00e9", "Quarterly numbers \u2013 caf\u00e9", "Multipart",
                     "MIME element", "No delivery date", "With files", "Text body", "HTML only"}));
    EXPECT_EQ(subjectsOf(db->getView(QStringLiteral("Calendar"))),
              (QStringList{"Planning", "Start date only"}));
    EXPECT_EQ(db->getView(QStringLiteral("Calendar"))->getSelectionFormula(),
              "SELECT (Form = \"Appointment\" : \"Notice\") & @IsAvailable(StartDate)");

    // A formula the evaluator does not know lists nothing, and the journal says why.
    EXPECT_TRUE(subjectsOf(db->getView(QStringLiteral("Odd"))).isEmpty());
    EXPECT_TRUE(journal.text().contains(QStringLiteral("@Contains is not supported")))
        << journal.text().toStdString();
    EXPECT_TRUE(journal.text().contains(QStringLiteral("the view \"Odd\" lists nothing")));

    nx::NRef<nx::Outline> outline = db->getOutline(QStringLiteral("MailOutline"));
    ASSERT_TRUE(outline);
    QStringList entries;
    for (nx::NRef<nx::OutlineEntry> e = outline->getFirstEntry(); e; e = outline->getNextEntry(e))
        entries
            << QStringLiteral("%1|%2|%3").arg(e->getEntryKind()).arg(e->getEntryTarget(), e->getEntryLabel());
    EXPECT_EQ(entries, (QStringList{"2187|($Inbox)|Inbox", "2186|AllMemos|All Documents", "0||"}));

    // Documents changed after a moment, in the order of the file.
    nx::NRef<nx::DateTime> since = s->createDateTime(QStringLiteral("20140401T000000,00Z"));
    nx::NRef<nx::DocumentCollection> found = db->searchDocuments(QStringLiteral("@True"), since, 0);
    QStringList changed;
    for (nx::NRef<nx::Document> d = found->getFirstResult(); d; d = found->getNextResult(d))
        changed << itemText(d, QStringLiteral("Subject"));
    EXPECT_EQ(changed.size(), 17);                            // all but the contact and the seven to-dos
    EXPECT_FALSE(changed.contains(QStringLiteral("Task 0"))); // changed in March
    EXPECT_TRUE(changed.contains(QStringLiteral("Diary")));
    found = db->searchDocuments(QStringLiteral("@True"), since, 3);
    int n = 0;
    for (nx::NRef<nx::Document> d = found->getFirstResult(); d; d = found->getNextResult(d))
        ++n;
    EXPECT_EQ(n, 3);

    // Moving a date-time by one second.
    nx::NRef<nx::DateTime> t = s->createDateTime(QStringLiteral("Today"));
    const double today = t->getDateValue().toDouble();
    t->setDateValue(nx::NVariant::fromDate(today));
    t->shiftDateTime(1, nx::kVTrue);
    EXPECT_NEAR(t->getDateValue().toDouble() - today, 1.0 / 86400, 1e-9);
}

TEST(LotusDxl, Formulas)
{
    class Doc : public nx::FormulaDocument
    {
    public:
        bool hasField(const QString &n) const override
        {
            return n.compare(QLatin1String("Form"), Qt::CaseInsensitive) == 0 ||
                   n == QLatin1String("StartDate");
        }
        QStringList fieldValues(const QString &n) const override
        {
            return hasField(n) && n != QLatin1String("StartDate") ? QStringList{"Memo"} : QStringList();
        }
        QStringList attachmentNames() const override { return {"a.txt", "b.txt"}; }
    } doc;
    struct Case
    {
        const char *formula;
        bool valid;
        bool selects;
    };
    const Case cases[] = {
        {"@True", true, true},
        {"SELECT @All", true, true},
        {"select @all;", true, true},
        {"SELECT Form = \"Memo\"", true, true},
        {"SELECT Form = \"Reply\"", true, false},
        {"SELECT form = \"memo\"", true, false}, // texts compare exactly
        {"SELECT Form = \"Reply\" | Form = \"Memo\"", true, true},
        {"SELECT Form = \"Memo\" & @IsAvailable(Nothing)", true, false},
        {"SELECT Form = \"Memo\" & @IsAvailable(StartDate)", true, true},
        {"SELECT Form = {Reply} : \"Memo\"", true, true},
        {"SELECT Form != \"Memo\"", true, false},
        {"SELECT !(Form = \"Memo\")", true, false},
        {"SELECT Form = \"Reply\" | Form = \"Memo\" & @False", true, false},
        {"SELECT @Contains(Subject; \"x\")", false, false},
        {"SELECT Form", false, false},
        {"SELECT Form = \"Memo", false, false},
        {"SELECT (Form = \"Memo\"", false, false},
        {"FIELD X := 1", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        const nx::Formula f(QString::fromUtf8(c.formula));
        EXPECT_EQ(f.isValid(), c.valid) << c.formula << ": " << f.error().toStdString();
        EXPECT_EQ(f.selects(doc), c.selects) << c.formula;
    }
    const nx::Formula count(QStringLiteral("@Attachments"));
    EXPECT_EQ(count.resultKind(), nx::Formula::Count);
    EXPECT_EQ(count.attachmentCount(doc), 2);
    // Deep nesting is refused, not recursed into.
    EXPECT_FALSE(nx::Formula(QStringLiteral("SELECT ") + QString(200, QLatin1Char('(')) +
                             QStringLiteral("@All") + QString(200, QLatin1Char(')')))
                     .isValid());

    // Through the session, on real documents.
    nx::NRef<nx::Session> s = nx::dxl::openSession(fixtureDataDir());
    nx::NRef<nx::Database> db = openMail(s);
    nx::NRef<nx::Document> files = db->getDocumentByPrimaryId(unid(6));
    EXPECT_EQ(attachmentCount(files), 2);
    EXPECT_EQ(attachmentNames(files), (QStringList{"report.txt", "data.bin"}));
    nx::NRef<nx::Document> plain = db->getDocumentByPrimaryId(unid(1));
    EXPECT_EQ(attachmentCount(plain), 0);
    EXPECT_EQ(attachmentNames(plain), (QStringList{""}));
    EXPECT_EQ(s->evaluate(QStringLiteral("SELECT Form = \"Memo\""), plain).at(0).toInt(), 1);
    EXPECT_EQ(s->evaluate(QStringLiteral("@Unknown"), plain).arrayLength(), 0);
    EXPECT_EQ(files->getAttachment(QStringLiteral("data.bin"))->getAttachmentSize(), 256);
    EXPECT_TRUE(files->getAttachment(QStringLiteral("nothing")).isNull());
}

TEST(LotusDxl, RawMemoReadsLikeTheRichTextMemo)
{
    FixtureSessions sessions;
    LotusNotesBase base;
    nx::NRef<nx::Database> db = openMail(base.session().session());
    ASSERT_TRUE(db);
    LNItem rich(&base, db->getDocumentByPrimaryId(unid(1)));
    LNItem raw(&base, db->getDocumentByPrimaryId(unid(2)));
    for (const char *name : {"From", "Subject", "To", "Date", "ReceivedTime", "Body"})
        EXPECT_EQ(rich.value(QLatin1String(name)), raw.value(QLatin1String(name))) << name;
    EXPECT_EQ(raw.value(QStringLiteral("Subject")).toString(), "Quarterly numbers \u2013 caf\u00e9");
    EXPECT_EQ(raw.value(QStringLiteral("To")).toString(),
              "Ann Lee <ann@acme.example>; Carl Diaz <carl@acme.example>");
    EXPECT_EQ(raw.value(QStringLiteral("From")).toString(), "Bob Stone <bob@acme.example>");
    EXPECT_EQ(raw.bodyText(), "First line<br>Second line with caf\u00e9");
    EXPECT_EQ(raw.receivedTime(),
              QDateTime(QDate(2014, 8, 8), QTime(17, 18, 41), Qt::UTC).toMSecsSinceEpoch());
    // The raw date header reads as the date item does.
    EXPECT_EQ(itemText(rich.document(), QStringLiteral("PostedDate")),
              itemText(raw.document(), QStringLiteral("PostedDate")));
    EXPECT_FALSE(base.failed());
}

TEST(LotusDxl, HostileFilesActAsAbsentDatabases)
{
    nx::dxl::Limits &limits = nx::dxl::limits();
    const nx::dxl::Limits saved = limits;
    limits.maxBase64Chars = 64 * 1024;
    FixtureSessions sessions;
    JournalCapture journal;
    MessageRecorder messages;
    LotusNotesBase base;
    nx::NRef<nx::Session> s = base.session().session();

    struct Case
    {
        const char *file;
        const char *why;
    };
    const Case cases[] = {
        {"hostile\\dtd-subset.nsf", "internal DTD subset"},
        {"hostile\\entity-bomb.nsf", "internal DTD subset"},
        {"hostile\\huge-base64.nsf", "larger than 65536 bytes"},
        {"hostile\\cut.nsf", "it was cut"},
        {"hostile\\undeclared-entity.nsf", "not well-formed"},
        {"..\\outside.nsf", "outside the Notes data folder"},
        {"/etc/passwd", "outside the Notes data folder"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(s->openDatabase(QString(), QString::fromLatin1(c.file), nx::kVFalse).isNull()) << c.file;
        const QString text = journal.text();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.why))) << c.file << "\n" << text.toStdString();
    }
    const QString text = journal.text();
    EXPECT_TRUE(text.contains(QStringLiteral("\"hostile\\cut.nsf\" cannot be read")));
    // A second opening of the same file adds no second line.
    const int lines = text.count(QLatin1Char('\n'));
    EXPECT_TRUE(s->openDatabase(QString(), QStringLiteral("hostile\\cut.nsf"), nx::kVFalse).isNull());
    EXPECT_EQ(journal.text().count(QLatin1Char('\n')), lines);

    // None of that is a failure of the reader: the database beside them opens.
    EXPECT_FALSE(base.failed());
    EXPECT_TRUE(messages.texts.isEmpty());
    nx::NRef<nx::Database> fine =
        s->openDatabase(QString(), QStringLiteral("hostile\\fine.nsf"), nx::kVFalse);
    ASSERT_TRUE(fine);
    EXPECT_EQ(itemText(fine->getDocumentByPrimaryId(QStringLiteral("8FD8E55C12D1A9764F03FE20DF200064")),
                       QStringLiteral("Subject")),
              "hello");
    limits = saved;
}

// Every value of every document of a database, read the way the items read them.
int readEverything(const nx::NRef<nx::Database> &db)
{
    int read = 0;
    for (int n = 0; n < 0x200; ++n) {
        nx::NRef<nx::Document> d = db->getDocumentByPrimaryId(unid(n));
        if (!d)
            continue;
        LNItem item(nullptr, d);
        for (int i = 0; i < item.attributeCount(); ++i)
            item.attributeAt(i)->value();
        item.attachments();
        ++read;
    }
    return read;
}

TEST(LotusDxl, LyingRecordsAndCutExportsNeverCrash)
{
    nx::NRef<nx::Session> s = nx::dxl::openSession(fixtureDataDir());
    nx::NRef<nx::Database> bad = s->openDatabase(QString(), QStringLiteral("hostile/bad-records.nsf"), 0);
    ASSERT_TRUE(bad);
    nx::NRef<nx::Document> d =
        bad->getDocumentByPrimaryId(QStringLiteral("8FD8E55C12D1A9764F03FE20DF200066"));
    ASSERT_TRUE(d);
    EXPECT_EQ(itemText(d, QStringLiteral("Subject")), "Short");
    EXPECT_EQ(itemText(d, QStringLiteral("SendTo")), "a@b");
    EXPECT_EQ(itemText(d, QStringLiteral("PostedDate")), "");
    EXPECT_EQ(documentBodyText(d), QString(12, QLatin1Char('x'))); // as far as the record says
    EXPECT_EQ(d->getAttachment(QStringLiteral("empty.bin"))->getAttachmentSize(), 0);
    EXPECT_EQ(readEverything(bad), 1);

    // The mail export cut at many points: each either opens or is refused.
    QFile whole(fixtureDataDir() + QStringLiteral("/mail/alee.dxl"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QTemporaryDir dir;
    JournalCapture journal;
    int refused = 0;
    for (int cut = 0; cut < bytes.size(); cut += bytes.size() / 97 + 1) {
        const QString name = QStringLiteral("cut%1.dxl").arg(cut);
        QFile f(dir.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(cut));
        f.close();
        nx::NRef<nx::Session> cs = nx::dxl::openSession(dir.path());
        nx::NRef<nx::Database> db = cs->openDatabase(QString(), name, 0);
        if (db)
            readEverything(db);
        else
            ++refused;
    }
    EXPECT_GE(refused, 95);
}

TEST(LotusDxl, HtmlBodiesBecomeText)
{
    QTemporaryDir dir;
    const auto body = [&](const QByteArray &html) {
        QFile f(dir.path() + QStringLiteral("/h.dxl"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("<database><document form='Memo'><noteinfo unid='AA' noteid='1'/><item name='Body'><mime>"
                "<mimepart><mimeheader name='Content-Type'>text/html</mimeheader>" +
                QString::fromUtf8(html).toHtmlEscaped().toUtf8() +
                "</mimepart></mime></item></document></database>");
        f.close();
        nx::NRef<nx::Session> s = nx::dxl::openSession(dir.path());
        nx::NRef<nx::Database> db = s->openDatabase(QString(), QStringLiteral("h.nsf"), 0);
        return db ? documentBodyText(db->getDocumentByPrimaryId(QStringLiteral("AA")))
                  : QStringLiteral("(none)");
    };
    EXPECT_EQ(
        body("<html><head><title>T</title><style>p{}</style></head><body><p>A &amp; B&nbsp;&#233;&#x263A;</p>"
             "<!-- note --><script>x<y</script><div>Two\n  words</div><br>end &bogus; <b"),
        "A & B \u00e9\u263a<br>Two words<br><br>end &bogus;");
    // Thousands of unclosed script tags take one pass, not one per tag.
    EXPECT_EQ(body(QByteArray("text ") + QByteArray("<script>").repeated(200000)), "text");
}

TEST(LotusDxl, ChangedFileIsReadAgain)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/db.dxl");
    const auto write = [&](const char *subject) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("<database><document form='Memo'><noteinfo unid='AA' noteid='1'/>"
                           "<item name='Subject'><text>") +
                subject + "</text></item></document></database>");
    };
    write("one");
    nx::NRef<nx::Session> s = nx::dxl::openSession(dir.path());
    EXPECT_EQ(itemText(s->openDatabase(QString(), QStringLiteral("db.nsf"), 0)->getDocumentByPrimaryId("AA"),
                       QStringLiteral("Subject")),
              "one");
    // Without time stamps the date texts are empty.
    nx::NRef<nx::Document> bare =
        s->openDatabase(QString(), QStringLiteral("db.nsf"), 0)->getDocumentByPrimaryId("AA");
    EXPECT_EQ(documentTimeTextA(bare), "");
    EXPECT_EQ(documentTimeTextB(bare), "");
    write("second");
    EXPECT_EQ(itemText(s->openDatabase(QString(), QStringLiteral("db.nsf"), 0)->getDocumentByPrimaryId("AA"),
                       QStringLiteral("Subject")),
              "second");
}

} // namespace
