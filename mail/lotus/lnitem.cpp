/*
 * Models one Notes document as an item with named attributes and attachments. The constructor
 * reads the document's "Form", derives a category and builds the attribute list for it; no open
 * document is kept, only the database and two identifiers. A read goes from value through the
 * attribute to valueOf and attributeValue, which reopens the document with document() and picks
 * the source by category. Attachments are loaded on first demand under their own mutex and a
 * generation counter. Once the base has failed, document() gives null and nothing more is read
 * from Notes.
 */
#include "mail/lotus/lnitem.h"

#include "mail/lotus/lndocument.h"
#include "mail/lotus/lotusbase.h"
#include "mail/lotus/lotuserror.h"
#include "mail/maildate.h"

#include <QCoreApplication>

namespace lotus {

namespace {

const char kMailOutline[] = "MailOutline";
const char kContacts[] = "Contacts&Groups";
const char kCalendarOutline[] = "CalendarOutline";
const char kToDoOutline[] = "ToDoOutline";
const char kJournalOutline[] = "JournalOutline";

const char kMailItem[] = "MailItem";
const char kContactItem[] = "ContactItem";
const char kAppointmentItem[] = "AppointmentItem";
const char kNoteItem[] = "NoteItem";
const char kJournalItem[] = "JournalItem";

// One row of an attribute table. The name serves both as the attribute's name and, where
// attributeValue has no case for it, as the name of the document item to read. A null label gives
// the attribute an empty one.
struct Entry
{
    const char *name;
    const char *label; // translated in the context "QObject"
    bool hidden;
};

// Each of these names has its own case in attributeValue. Mail has no fallback to an item of the
// same name, so a row added here stays without a value until a case is added there.
const Entry kMailEntries[] = {
    {"From", nullptr, false}, {"Subject", nullptr, false},     {"To", nullptr, false},
    {"Date", nullptr, false}, {"ReceivedTime", nullptr, true}, {"AttachmentsCount", nullptr, true},
    {"Body", nullptr, true},
};

// Except for "Date", "ReceivedTime" and "Subject", each name is read straight from the document,
// so its spelling must match the document's item. There is no "Body" row, so bodyText gives an
// empty text for a contact. QT_TRANSLATE_NOOP only marks the labels for translation;
// buildAttributes looks them up at run time.
const Entry kContactEntries[] = {
    {"Form", nullptr, true},
    {"Date", nullptr, true},
    {"ReceivedTime", nullptr, true},
    {"Subject", nullptr, false},
    {"FullNameInput", QT_TRANSLATE_NOOP("QObject", "Contact Name:"), false},
    {"CompanyName", QT_TRANSLATE_NOOP("QObject", "Company Name:"), false},
    {"JobTitle", QT_TRANSLATE_NOOP("QObject", "Job Title:"), false},
    {"email_1", QT_TRANSLATE_NOOP("QObject", "E-mail (Business):"), false},
    {"miscPhone1", QT_TRANSLATE_NOOP("QObject", "E-mail (Personal):"), false},
    {"miscPhone2", QT_TRANSLATE_NOOP("QObject", "E-mail (Assistant):"), false},
    {"miscPhone3", QT_TRANSLATE_NOOP("QObject", "E-mail (Business 2):"), false},
    {"email_5", QT_TRANSLATE_NOOP("QObject", "E-mail (Personal 2):"), false},
    {"OfficePhoneNumber", QT_TRANSLATE_NOOP("QObject", "Phone numbers (Business):"), false},
    {"PhoneNumber", QT_TRANSLATE_NOOP("QObject", "Phone numbers (Home):"), false},
    {"CellPhoneNumber", QT_TRANSLATE_NOOP("QObject", "Phone numbers (Modile):"), false},
    {"OfficeFAXPhoneNumber", QT_TRANSLATE_NOOP("QObject", "Phone numbers (Fax):"), false},
    {"PhoneNumber_6", QT_TRANSLATE_NOOP("QObject", "Phone numbers (Pager):"), false},
    {"SametimeLogin", QT_TRANSLATE_NOOP("QObject", "Other information (Messaging ID):"), false},
    {"Department", QT_TRANSLATE_NOOP("QObject", "Other information (Department):"), false},
    {"Location", QT_TRANSLATE_NOOP("QObject", "Other information (Location):"), false},
    {"Manager", QT_TRANSLATE_NOOP("QObject", "Other information (Manager):"), false},
    {"Assistant", QT_TRANSLATE_NOOP("QObject", "Other information (Assistant):"), false},
    {"WebSite", QT_TRANSLATE_NOOP("QObject", "Other information (WebSite):"), false},
    {"BlogSite", QT_TRANSLATE_NOOP("QObject", "Other information (Blog Site):"), false},
    {"OfficeStreetAddress", QT_TRANSLATE_NOOP("QObject", "Addr. Business (Street):"), false},
    {"OfficeCity", QT_TRANSLATE_NOOP("QObject", "Addr. Business (City):"), false},
    {"OfficeState", QT_TRANSLATE_NOOP("QObject", "Addr. Business (Stape/Province):"), false},
    {"OfficeZip", QT_TRANSLATE_NOOP("QObject", "Addr. Business (Zip/Postal code):"), false},
    {"OfficeCountry", QT_TRANSLATE_NOOP("QObject", "Addr. Business (Country/Region):"), false},
    {"StreetAddress", QT_TRANSLATE_NOOP("QObject", "Addr. Personal (Street):"), false},
    {"City", QT_TRANSLATE_NOOP("QObject", "Addr. Personal (City):"), false},
    {"State", QT_TRANSLATE_NOOP("QObject", "Addr. Personal (Stape/Province):"), false},
    {"Zip", QT_TRANSLATE_NOOP("QObject", "Addr. Personal (Zip/Postal code):"), false},
    {"Country", QT_TRANSLATE_NOOP("QObject", "Addr. Personal (Country/Region):"), false},
    {"Categories", QT_TRANSLATE_NOOP("QObject", "Categories:"), false},
    {"FullName", QT_TRANSLATE_NOOP("QObject", "Name information (Full name):"), false},
    {"ShortName", QT_TRANSLATE_NOOP("QObject", "Name information (Short name):"), false},
    {"AltFullNameSort", QT_TRANSLATE_NOOP("QObject", "Name information (Phonetic name):"), false},
    {"MailDomain", QT_TRANSLATE_NOOP("QObject", "Name information (Mail domain):"), false},
    {"Comment", QT_TRANSLATE_NOOP("QObject", "Comments:"), false},
    {"Spouse", nullptr, false},
    {"Children", nullptr, false},
    {"Birthday", nullptr, false},
    {"Anniversary", nullptr, false},
    {"Custom1", nullptr, false},
    {"Custom2", nullptr, false},
    {"Custom3", nullptr, false},
    {"HomeFaxPhoneNumber", nullptr, false},
    {"PersPager", nullptr, false},
    {"PhoneNumber_9", nullptr, false},
    {"PhoneNumber_10", nullptr, false},
    {"ListName", nullptr, false},
    {"ListDescription", nullptr, false},
    {"Members", nullptr, false},
    {"Briefcase", nullptr, false},
    {"userCertificateDisplay", nullptr, false},
    {"X509Issuers", nullptr, false},
    {"Certificate", nullptr, false},
    {"PublicKey", nullptr, false},
};

// "MeetingPassword" is hidden and never read: a password has no place in the index.
const Entry kCalendarEntries[] = {
    {"Date", nullptr, false},
    {"StartDateTime", nullptr, false},
    {"EndDateTime", nullptr, false},
    {"Body", nullptr, true},
    {"ReceivedTime", nullptr, true},
    {"AttachmentsCount", nullptr, true},
    {"Subject", nullptr, false},
    {"tmpShowTZ", nullptr, false},
    {"Repeats", nullptr, false},
    {"EnterSendTo", nullptr, false},
    {"EnterCopyTo", nullptr, false},
    {"EnterBlindCopyTo", nullptr, false},
    {"SchedulerSwitcher", nullptr, false},
    {"Yuor Notes", nullptr, false},
    {"Notes", nullptr, false},
    {"OrganizerInclude", nullptr, false},
    {"Location", nullptr, false},
    {"RoomToReserve", nullptr, false},
    {"Resources", nullptr, false},
    {"OnlineMeeting", nullptr, false},
    {"MeetingType", nullptr, false},
    {"Presenters", nullptr, false},
    {"OnlinePlaceToReserve", nullptr, false},
    {"AudioVideoFlags", nullptr, false},
    {"SendAttachments", nullptr, false},
    {"RestrictAttendence", nullptr, false},
    {"MeetingPassword", nullptr, true},
    {"WhiteBoardContent", nullptr, false},
    {"Categories", nullptr, false},
    {"OrgConfidential", QT_TRANSLATE_NOOP("QObject", "Mark Private:"), false},
    {"Alarms", QT_TRANSLATE_NOOP("QObject", "Notify Me:"), false},
    {"BookFreeTime", QT_TRANSLATE_NOOP("QObject", "Mark Avalaible:"), false},
};

// "Priority" is not read under its own name: attributeValue makes it from the item "Importance".
const Entry kToDoEntries[] = {
    {"Date", nullptr, false},
    {"Body", nullptr, true},
    {"ReceivedTime", nullptr, true},
    {"AttachmentsCount", nullptr, true},
    {"Priority", nullptr, false},
    {"Subject", nullptr, false},
    {"DueDate", nullptr, false},
    {"StartDate", nullptr, false},
    {"Repeats", nullptr, false},
    {"tmpReschedRepeatDatesList", nullptr, false},
    {"Categories", nullptr, false},
    {"TaskType", nullptr, false},
    {"EnterSendTo", nullptr, false},
    {"EnterCopyTo", nullptr, false},
    {"EnterBlindCopyTo", nullptr, false},
    {"Description", nullptr, false},
    {"OrgConfidential", QT_TRANSLATE_NOOP("QObject", "Mark Private:"), false},
    {"Alarms", QT_TRANSLATE_NOOP("QObject", "Notify Me:"), false},
};

// There is no "AttachmentsCount" row, as for contacts; attachments() does not depend on it,
// because loadAttachments counts on the document itself.
const Entry kJournalEntries[] = {
    {"Date", nullptr, false},
    {"Body", nullptr, true},
    {"ReceivedTime", nullptr, true},
    {"Subject", nullptr, false},
    {"Categories", QT_TRANSLATE_NOOP("QObject", "Category:"), false},
    {"DiaryDate", QT_TRANSLATE_NOOP("QObject", "Entry Date:"), false},
};

// Chooses the table in buildAttributes and the reading rules in attributeValue. A new value needs
// a case in both, and a name in the constructor and in categoryOf, which turn it into category_
// and back.
enum Category { Mail, Contact, Calendar, ToDo, Journal };

struct FormRule
{
    const char *form;
    Category category;
};

// Compared exactly, case included. The empty form is what itemText gives for a document without a
// "Form" item. Mail is also the fallback, so "person" would end as mail where "Person" is a
// contact.
const FormRule kForms[] = {
    {"", Mail},
    {"Memo", Mail},
    {"Reply", Mail},
    {"AlternateMemo", Mail},
    {"Bookmar", Mail},
    {"Appointment", Calendar},
    {"Notice", Calendar},
    {"Person", Contact},
    {"Task", ToDo},
    {"TaskNotice", ToDo},
    {"JournalEntry", Journal},
};

Category categoryOfForm(const QString &form)
{
    for (const FormRule &r : kForms)
        if (form == QLatin1String(r.form))
            return r.category;
    return Mail;
}

Category categoryOf(const QString &name)
{
    if (name == QLatin1String(kContacts))
        return Contact;
    if (name == QLatin1String(kCalendarOutline))
        return Calendar;
    if (name == QLatin1String(kToDoOutline))
        return ToDo;
    if (name == QLatin1String(kJournalOutline))
        return Journal;
    return Mail;
}

// Lowers A to Z and the accented Latin-1 capitals by adding 0x20: 0xC9 becomes 0xE9. 0xD7, the
// multiplication sign, lies among the capitals but has no lower case.
unsigned char foldLatin1(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    return c;
}

// Blanks around the number are ignored, so " 2 " gives "Medium". Empty text, text that is not a
// number and numbers outside 1 to 3 give "None".
QString priorityText(const QString &importance)
{
    bool ok = false;
    const int v = importance.trimmed().toInt(&ok, 10);
    if (!ok)
        return QStringLiteral("None");
    switch (v) {
    case 1:
        return QStringLiteral("High");
    case 2:
        return QStringLiteral("Medium");
    case 3:
        return QStringLiteral("Low");
    default:
        return QStringLiteral("None");
    }
}

// Keeps only the common name: "CN=Ann Lee/O=Org" becomes "Ann Lee". Without a slash the whole rest
// is kept, and a sender that does not begin with "CN=" is returned unchanged.
QString fromText(const QString &from)
{
    if (!from.startsWith(QLatin1String("CN=")))
        return from;
    QString rest = from.mid(3);
    const int slash = rest.indexOf(QLatin1Char('/'));
    return slash >= 0 ? rest.left(slash) : rest;
}

} // namespace

// Compares byte by byte, ignoring case; a null name counts as an empty one. The loop stops at the
// end of the shorter text, so the final test is what keeps "Date" from matching "DateTime".
bool sameName(const QString &text, const char *name)
{
    const QByteArray a = text.toUtf8();
    const char *b = name ? name : "";
    int i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (foldLatin1(uchar(a.at(i))) != foldLatin1(uchar(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// A null document gives a mail item with no database, and document() then gives null. If a Notes
// call fails partway, buildAttributes is not reached and the item has no attributes.
LNItem::LNItem(LotusNotesBase *base, nx::NRef<nx::Document> document, const QString &identifier)
    : base_(base), attributes_(true), attachments_(true)
{
    BusyGuard busy(base_);
    try {
        if (document) {
            database_ = document->getParentDatabase();
            // A given identifier is used as it is and saves the call; the secondary one is kept as
            // the fallback of document().
            primaryId_ = identifier.isEmpty() ? document->getPrimaryId() : identifier;
            secondaryId_ = document->getSecondaryId();
        }
        category_ = QLatin1String(kMailOutline);
        if (document) {
            const Category c = categoryOfForm(itemText(document, QStringLiteral("Form")));
            category_ = QLatin1String(c == Contact    ? kContacts
                                      : c == Calendar ? kCalendarOutline
                                      : c == ToDo     ? kToDoOutline
                                      : c == Journal  ? kJournalOutline
                                                      : kMailOutline);
        }
        buildAttributes();
    } catch (const nx::ComError &e) {
        handleComError(base_, e);
    }
    // Parameters outlive the locals, so without this the reference would be dropped only after
    // busy has ended.
    document.reset();
}

LNItem::~LNItem()
{
    // Attachments go first because they hold links to this item's attributes.
    attachments_.clear();
    attributes_.clear();
}

void LNItem::addAttribute(const char *name, const QString &label, bool hidden)
{
    auto *a = new Attribute(QString::fromLatin1(name), this, &LNItem::valueOf, label);
    if (hidden)
        a->setHidden(true);
    attributes_.append(a);
}

// Adds the hidden "Size", which attributeValue answers for every category, then the rows of the
// category's table in their order. Labels are translated now, so a later change of language does
// not reach items already built.
void LNItem::buildAttributes()
{
    addAttribute("Size", QString(), true);
    const Entry *begin = nullptr;
    const Entry *end = nullptr;
    switch (categoryOf(category_)) {
    case Mail:
        kind_ = kMailItem;
        begin = std::begin(kMailEntries);
        end = std::end(kMailEntries);
        break;
    case Contact:
        kind_ = kContactItem;
        begin = std::begin(kContactEntries);
        end = std::end(kContactEntries);
        break;
    case Calendar:
        kind_ = kAppointmentItem;
        begin = std::begin(kCalendarEntries);
        end = std::end(kCalendarEntries);
        break;
    case ToDo:
        kind_ = kNoteItem;
        begin = std::begin(kToDoEntries);
        end = std::end(kToDoEntries);
        break;
    case Journal:
        kind_ = kJournalItem;
        begin = std::begin(kJournalEntries);
        end = std::end(kJournalEntries);
        break;
    }
    for (const Entry *e = begin; e != end; ++e)
        addAttribute(e->name, e->label ? QCoreApplication::translate("QObject", e->label) : QString(),
                     e->hidden);
}

QVariant LNItem::valueOf(LNItem *item, const QString &name)
{
    return item->attributeValue(name);
}

// Opens the document again on each call, so nothing here depends on an earlier read, and a missing
// document gives an invalid value. The reads run inside the try: an error goes to handleComError
// and ends as an invalid value too.
QVariant LNItem::attributeValue(const QString &name)
{
    if (base_ && base_->failed())
        return QVariant();
    BusyGuard busy(base_);
    const nx::NRef<nx::Document> doc = document();
    if (!doc)
        return QVariant();
    try {
        if (sameName(name, "Size"))
            return QVariant(qint32(doc->getDocumentSize()));
        switch (categoryOf(category_)) {
        case Mail: {
            // The delivery date if the document has one, else time A. "Date" and "ReceivedTime"
            // share it, so that both speak of the same moment.
            const auto date = [&] {
                const QString delivered = itemText(doc, QStringLiteral("DeliveredDate"));
                return delivered.isEmpty() ? documentTimeTextA(doc) : delivered;
            };
            if (sameName(name, "From"))
                return fromText(itemText(doc, QStringLiteral("From")));
            if (sameName(name, "Subject"))
                return itemText(doc, QStringLiteral("Subject"));
            if (sameName(name, "To"))
                return recipientsText(doc, QStringLiteral("SendTo"));
            if (sameName(name, "Body"))
                return documentBodyText(doc);
            if (sameName(name, "AttachmentsCount"))
                return QVariant(qint32(attachmentCount(doc)));
            if (sameName(name, "Date"))
                return date();
            if (sameName(name, "ReceivedTime"))
                return QVariant(qint64(parseRfc822Date(date())));
            return QVariant();
        }
        case Contact:
            if (sameName(name, "Date"))
                return documentTimeTextA(doc);
            if (sameName(name, "ReceivedTime"))
                return QVariant(qint64(parseRfc822Date(documentTimeTextA(doc))));
            // The document's own "Subject" is not read for contacts; without this case the
            // fallback below would read it.
            if (sameName(name, "Subject"))
                return itemText(doc, QStringLiteral("FullNameInput"));
            return itemText(doc, name);
        case Calendar: {
            // Date and time are separate items joined by one blank; when both are missing the
            // result is a single blank, not an empty text.
            const auto start = [&] {
                return itemText(doc, QStringLiteral("StartDate")) + QLatin1Char(' ') +
                       itemText(doc, QStringLiteral("StartTime"));
            };
            if (sameName(name, "Date") || sameName(name, "StartDateTime"))
                return start();
            if (sameName(name, "EndDateTime"))
                return itemText(doc, QStringLiteral("EndDate")) + QLatin1Char(' ') +
                       itemText(doc, QStringLiteral("EndTime"));
            if (sameName(name, "Body"))
                return documentBodyText(doc);
            if (sameName(name, "AttachmentsCount"))
                return QVariant(qint32(attachmentCount(doc)));
            if (sameName(name, "ReceivedTime"))
                return QVariant(qint64(parseRfc822Date(start())));
            // Must stand before the fallback below, which would otherwise read the password item
            // by its name.
            if (sameName(name, "MeetingPassword"))
                return QString();
            return itemText(doc, name);
        }
        case ToDo:
            if (sameName(name, "Date"))
                return documentTimeTextB(doc);
            if (sameName(name, "Body"))
                return documentBodyText(doc);
            if (sameName(name, "AttachmentsCount"))
                return QVariant(qint32(attachmentCount(doc)));
            if (sameName(name, "ReceivedTime"))
                return QVariant(qint64(parseRfc822Date(documentTimeTextB(doc))));
            if (sameName(name, "Priority"))
                return priorityText(itemText(doc, QStringLiteral("Importance")));
            return itemText(doc, name);
        case Journal:
            if (sameName(name, "Date"))
                return documentTimeTextA(doc);
            if (sameName(name, "Body"))
                return documentBodyText(doc);
            if (sameName(name, "ReceivedTime"))
                return QVariant(qint64(parseRfc822Date(documentTimeTextB(doc))));
            return itemText(doc, name);
        }
    } catch (const nx::ComError &e) {
        handleComError(base_, e);
    }
    return QVariant();
}

// A linear search, as this list stays in table order, unlike the sorted one of LNAttachment.
LNItem::Attribute *LNItem::findAttribute(const QString &name) const
{
    for (int i = 0; i < attributes_.count(); ++i)
        if (MailAttributeCompare::compareNames(attributes_.at(i)->name(), name) == 0)
            return attributes_.at(i);
    return nullptr;
}

// A name that this category's table lacks gives an invalid value without opening the document.
QVariant LNItem::value(const QString &name)
{
    if (base_)
        base_->waitMutex();
    Attribute *a = findAttribute(name);
    return a ? a->value() : QVariant();
}

qint64 LNItem::size()
{
    bool ok = false;
    const qint64 v = value(QStringLiteral("Size")).toLongLong(&ok);
    return ok ? v : 0;
}

QString LNItem::bodyText()
{
    return value(QStringLiteral("Body")).toString();
}

qint64 LNItem::receivedTime()
{
    bool ok = false;
    const qint64 v = value(QStringLiteral("ReceivedTime")).toLongLong(&ok);
    return ok ? v : 0;
}

// Tries the primary identifier first and the secondary one only when that finds nothing; an error
// in the first lookup skips the second. Null can mean a failed base, no database, a document that
// was not found or a Notes error, so callers must test for it.
nx::NRef<nx::Document> LNItem::document()
{
    if (base_ && base_->failed())
        return nullptr;
    if (base_)
        base_->waitMutex();
    QMutexLocker lock(&mutex_);
    BusyGuard busy(base_);
    try {
        if (database_) {
            nx::NRef<nx::Document> doc = database_->getDocumentByPrimaryId(primaryId_);
            if (!doc)
                doc = database_->getDocumentBySecondaryId(secondaryId_);
            return doc;
        }
    } catch (const nx::ComError &e) {
        handleComError(base_, e);
    }
    return nullptr;
}

// Reads the names without holding attachmentsMutex_, so clearAttachments and attachmentsLoaded
// need not wait for Notes. The generation taken beforehand shows whether a clear came in between:
// taken as 3 and found as 4, the list just read is thrown away and attachmentsLoaded_ stays false.
// If two threads load at once, the first to finish wins.
void LNItem::loadAttachments()
{
    if (base_ && base_->failed())
        return;
    quint64 generation = 0;
    {
        QMutexLocker lock(&attachmentsMutex_);
        if (attachmentsLoaded_)
            return;
        generation = attachmentsGeneration_;
    }
    if (base_)
        base_->waitMutex();
    BusyGuard busy(base_);
    AttachmentList loaded;
    try {
        nx::NRef<nx::Document> doc = document();
        if (doc && attachmentCount(doc) > 0)
            for (const QString &name : attachmentNames(doc))
                loaded.push_back(std::make_shared<LNAttachment>(this, name));
    } catch (const nx::ComError &e) {
        handleComError(base_, e);
        // Nothing is marked as loaded, so the next call tries again unless the base has failed.
        return;
    }
    QMutexLocker lock(&attachmentsMutex_);
    // A reset while the names were read leaves the list to the next demand.
    if (attachmentsLoaded_ || generation != attachmentsGeneration_)
        return;
    attachments_ = std::move(loaded);
    attachmentsLoaded_ = true;
}

// Returns a copy taken under the lock. Its shared pointers keep the attachments alive after a
// clear, but they still point at this item, so the item must outlive their use.
LNItem::AttachmentList LNItem::attachments()
{
    if (base_ && base_->failed()) {
        clearAttachments();
        return AttachmentList();
    }
    loadAttachments();
    QMutexLocker lock(&attachmentsMutex_);
    return attachments_;
}

bool LNItem::attachmentsLoaded() const
{
    QMutexLocker lock(&attachmentsMutex_);
    return attachmentsLoaded_;
}

// The old list is swapped out and destroyed after the lock is released, so its attachments'
// destructors do not run under the mutex. Raising the generation makes a load in progress discard
// its result.
void LNItem::clearAttachments()
{
    AttachmentList dropped;
    QMutexLocker lock(&attachmentsMutex_);
    dropped.swap(attachments_);
    attachmentsLoaded_ = false;
    ++attachmentsGeneration_;
    lock.unlock();
}

// The attributes stay in place and only their values go, so links that attachments hold to them
// remain valid.
void LNItem::reset()
{
    clearAttachments();
    for (int i = 0; i < attributes_.count(); ++i)
        attributes_.at(i)->dropValue();
}

} // namespace lotus
