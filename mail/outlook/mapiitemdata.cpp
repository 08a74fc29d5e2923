/*
 * Reads Outlook items and attachments, giving an item as pairs of name and text and opening its
 * message only while it is being read. firstPair() has the item's fill() open the message through
 * the owning list, fetch a fixed set of properties, turn them into text and release the message;
 * nextPair() then walks the stored pairs. Properties without a fixed tag are first resolved by
 * name, and the result is kept in a table that items can share. Attachments remember the message's
 * identifier and their number and open both again when their bytes are wanted.
 */
#include "mail/outlook/mapiitemdata.h"

#include "mail/maildate.h"
#include "mail/outlook/mapifolderdata.h"
#include "platform/codec.h"

using namespace mapi;
using namespace outlooktags;

namespace {

// Both limits stay below 2 GiB, so a size that passes them fits the int it is cast to: 512 << 20
// is 536870912 and 64 << 20 is 67108864.
constexpr quint64 MaxContentSize = 512ull << 20;
constexpr quint64 MaxStreamText = 64ull << 20;

// A named property has a lasting set and number or string, while the tag a store gives it can
// differ from store to store; hence resolveNamed() starts from these sets instead of fixed tags.
const QUuid PSETID_Address(QStringLiteral("{00062004-0000-0000-C000-000000000046}"));
const QUuid PSETID_Common(QStringLiteral("{00062008-0000-0000-C000-000000000046}"));
const QUuid PSETID_Appointment(QStringLiteral("{00062002-0000-0000-C000-000000000046}"));
const QUuid PSETID_Task(QStringLiteral("{00062003-0000-0000-C000-000000000046}"));
const QUuid PS_PUBLIC_STRINGS(QStringLiteral("{00020329-0000-0000-C000-000000000046}"));

struct NamedEntry
{
    const QUuid *set;
    int lid;         // 0 for a string name
    const char *str; // the string name
    ULONG type;
};

// The order is a contract with the fill() methods, which use the resolved tags by position: in the
// task table n[1] is the due date and n[6] the keywords. An entry added in the middle would shift
// all that follow.
std::vector<NamedEntry> namedTable(MAPINamedTags::Table table)
{
    switch (table) {
    case MAPINamedTags::Contact: {
        std::vector<NamedEntry> t;
        for (int lid : {0x8083, 0x8093, 0x80A3, 0x8005, 0x804F, 0x8050, 0x8051, 0x8052, 0x8062, 0x801C, 0x801A,
                        0x801B, 0x802B})
            t.push_back({&PSETID_Address, lid, nullptr, PT_UNICODE});
        return t;
    }
    case MAPINamedTags::Task:
        // The due date is the task's own due-date property, not a second start date.
        return {{&PSETID_Common, 0x8516, nullptr, PT_SYSTIME},   {&PSETID_Task, 0x8105, nullptr, PT_SYSTIME},
                {&PSETID_Common, 0x8534, nullptr, PT_UNICODE},   {&PSETID_Common, 0x8535, nullptr, PT_UNICODE},
                {&PSETID_Common, 0x8539, nullptr, PT_MV_UNICODE}, {&PSETID_Common, 0x853A, nullptr, PT_MV_UNICODE},
                {&PS_PUBLIC_STRINGS, 0, "Keywords", PT_MV_UNICODE}};
    case MAPINamedTags::Appointment:
        return {{&PSETID_Appointment, 0x8208, nullptr, PT_UNICODE},
                {&PSETID_Appointment, 0x820D, nullptr, PT_SYSTIME},
                {&PSETID_Appointment, 0x820E, nullptr, PT_SYSTIME},
                {&PSETID_Common, 0x853A, nullptr, PT_MV_UNICODE},
                {&PS_PUBLIC_STRINGS, 0, "Keywords", PT_MV_UNICODE}};
    default:
        return {};
    }
}

enum Format { Text, Time };

struct Label
{
    const char *name;
    Format format;
};

} // namespace

// --- MAPIAttachmentData ---

MAPIAttachmentData::MAPIAttachmentData(const MAPIFunctions *functions, std::weak_ptr<MAPIItemDataList> owner,
                                       const QString &messageId, const QString &name, ULONG number, qint64 time)
    : m_functions(functions), m_number(number), m_time(time), m_messageId(messageId), m_owner(std::move(owner))
{
    m_properties.insert(QStringLiteral("Name"), name);
}

// Opens message, attachment and stream anew for each call, so an attachment record holds no MAPI
// object in between. Every failure, the list being gone included, leaves content empty.
bool MAPIAttachmentData::readContent(QByteArray &content) const
{
    content.clear();
    std::shared_ptr<MAPIItemDataList> owner = m_owner.lock();
    if (!owner)
        return false;
    Ref<Attach> attach;
    {
        // The message is let go at the end of this block; the attachment keeps its own reference
        // and serves the stream.
        Ref<Message> message(owner->openMessage(m_messageId));
        if (!message)
            return false;
        if (message->OpenAttach(m_number, IID_None, 0, attach.out()) != S_OK || !attach)
            return false;
    }
    Unknown *object = nullptr;
    if (attach->OpenProperty(PR_ATTACH_DATA_BIN, IID_IStream, 0, 0, &object) != S_OK || !object)
        return false;
    Ref<Stream> stream(static_cast<Stream *>(object));
    uint64_t size = 0;
    if (stream->Stat(&size) != S_OK || size > MaxContentSize)
        return false;
    content.resize(int(size));
    ULONG read = 0;
    // Reading starts at the beginning wherever the stream stood, and a short read counts as a
    // failure rather than giving a cut file.
    if (stream->Seek(0, 0, nullptr) != S_OK || stream->Read(content.data(), ULONG(size), &read) != S_OK ||
        read != size) {
        content.clear();
        return false;
    }
    return true;
}

// --- MAPIItemData ---

MAPIItemData::MAPIItemData(const MAPIFunctions *functions, std::weak_ptr<MAPIItemDataList> owner,
                           const QString &identifier, std::shared_ptr<MAPINamedTags> named)
    : m_functions(functions), m_owner(std::move(owner)), m_identifier(identifier), m_named(std::move(named))
{
    if (!m_named)
        m_named = std::make_shared<MAPINamedTags>();
}

MAPIItemData::~MAPIItemData()
{
    releaseMessage();
}

// Reads the message again at each call; the old pairs go first because fill() appends. When the
// message cannot be opened there are no pairs and the result is false.
bool MAPIItemData::firstPair(QString &name, QString &value)
{
    m_pairs.clear();
    fill();
    m_cursor = 0;
    return nextPair(name, value);
}

// The return value marks the end, not an empty name: the text of a mail comes as a pair with an
// empty name.
bool MAPIItemData::nextPair(QString &name, QString &value)
{
    if (m_cursor >= m_pairs.size()) {
        name.clear();
        value.clear();
        return false;
    }
    name = m_pairs[m_cursor].first;
    value = m_pairs[m_cursor].second;
    ++m_cursor;
    return true;
}

// Holds one reference in m_message; while it is set a further call opens nothing, so a single
// releaseMessage() balances any number of calls.
bool MAPIItemData::openMessage()
{
    if (m_message)
        return true;
    std::shared_ptr<MAPIItemDataList> owner = m_owner.lock();
    if (!owner)
        return false;
    m_message = owner->openMessage(m_identifier);
    return m_message != nullptr;
}

void MAPIItemData::releaseMessage()
{
    if (m_message) {
        m_message->Release();
        m_message = nullptr;
    }
}

// Needs the message open, since a value may have to be fetched again as a stream. Gives empty text
// for a property that cannot be read or a type that is not text.
QString MAPIItemData::propertyText(ULONG tag, const PropValue &value)
{
    if (!m_message)
        return QString();
    // GetProps puts an error in place of a string too long to return, a large body for instance;
    // the same tag is then read as a stream. A property that does not exist also arrives here and
    // ends at the failing OpenProperty.
    if (propId(value.ulPropTag) != propId(tag) || propType(value.ulPropTag) == PT_ERROR) {
        Unknown *object = nullptr;
        if (m_message->OpenProperty(tag, IID_IStream, 0, 0, &object) != S_OK || !object)
            return QString();
        Ref<Stream> stream(static_cast<Stream *>(object));
        uint64_t size = 0;
        if (stream->Stat(&size) != S_OK || size > MaxStreamText)
            return QString();
        QByteArray buffer(int(size) + 2, '\0');
        ULONG read = 0;
        if (stream->Read(buffer.data(), ULONG(size), &read) != S_OK)
            return QString();
        buffer.truncate(int(std::min<uint64_t>(read, size)));
        if (propType(tag) == PT_UNICODE) {
            QString text;
            text.reserve(buffer.size() / 2);
            // Joins little-endian byte pairs into UTF-16 units: AC 20 becomes 0x20AC, the euro
            // sign. The uchar casts keep bytes from 80 up from turning negative, and an odd last
            // byte is dropped.
            for (int i = 0; i + 1 < buffer.size(); i += 2)
                text.append(QChar(ushort(uchar(buffer[i]) | uchar(buffer[i + 1]) << 8)));
            const int nul = text.indexOf(QChar(0));
            return nul >= 0 ? text.left(nul) : text;
        }
        if (propType(tag) == PT_STRING8) {
            const int nul = buffer.indexOf('\0');
            return plat::fromCString(nul >= 0 ? buffer.left(nul) : buffer);
        }
        return QString();
    }
    // The identifiers agree by now, so the type asked for decides which member holds the value.
    // Several strings become one: "Red" and "Blue" give "Red;Blue".
    switch (propType(tag)) {
    case PT_UNICODE:
        return value.str;
    case PT_STRING8:
        return plat::fromCString(value.bin);
    case PT_MV_UNICODE:
        return value.mvStr.join(QLatin1Char(';'));
    case PT_MV_STRING8: {
        QStringList parts;
        for (const QByteArray &s : value.mvStr8)
            parts << plat::fromCString(s);
        return parts.join(QLatin1Char(';'));
    }
    default:
        return QString();
    }
}

// Times have no stream to fall back on: another identifier or an error gives empty text. Otherwise
// the two 32-bit halves are joined into one count of 100-ns units.
QString MAPIItemData::propertyTimeText(ULONG tag, const PropValue &value, bool withTime)
{
    if (propId(value.ulPropTag) != propId(tag) || propType(value.ulPropTag) == PT_ERROR)
        return QString();
    return fileTimeToText(quint64(value.ft.dwHighDateTime) << 32 | value.ft.dwLowDateTime, withTime);
}

// Gives one tag per namedTable() entry, in that order. The reference points into the table that
// other items may share; the fill() methods take a copy.
const std::vector<ULONG> &MAPIItemData::resolveNamed(MAPINamedTags::Table table)
{
    std::vector<ULONG> &tags = m_named->tags[table];
    const std::vector<NamedEntry> entries = namedTable(table);
    // Sized before any early return, so the fixed positions used by fill() exist even when nothing
    // could be resolved.
    if (tags.size() != entries.size())
        tags.assign(entries.size(), UnresolvedTag);
    if (m_named->resolved[table] || !m_message || !m_functions)
        return tags;
    std::vector<NameId> names;
    for (const NamedEntry &e : entries) {
        NameId n;
        n.guid = *e.set;
        if (e.str) {
            n.kind = NameId::MNID_STRING;
            n.name = QString::fromLatin1(e.str);
        } else {
            n.kind = NameId::MNID_ID;
            n.id = e.lid;
        }
        names.push_back(n);
    }
    PropTagArray *out = nullptr;
    const HRESULT hr = m_message->GetIDsFromNames(names, 0, &out);
    // A warning is accepted, as single names may be unknown to the store while the others are
    // good. The identifier comes without a type, which is added here: 0x80120000 with PT_UNICODE,
    // 0x001F, gives 0x8012001F.
    if ((hr == S_OK || hr == MAPI_W_ERRORS_RETURNED) && out && out->tags.size() == entries.size()) {
        for (size_t i = 0; i < entries.size(); ++i)
            tags[i] = out->tags[i] == ULONG(MAPI_E_NOT_FOUND) ? UnresolvedTag : (out->tags[i] | entries[i].type);
    }
    m_functions->free(out);
    // Set after a failed call too: the slots then stay at UnresolvedTag and later items sharing
    // the table do not ask again.
    m_named->resolved[table] = true;
    return tags;
}

// The message must be open. A result has exactly one value per tag, in the same order, so callers
// may index it without a test; they free it with m_functions->free().
const PropValues *MAPIItemData::getProps(const std::vector<ULONG> &tags)
{
    PropValues *values = nullptr;
    const HRESULT hr = m_message->GetProps(&tags, MAPI_UNICODE, &values);
    if ((hr != S_OK && hr != MAPI_W_ERRORS_RETURNED) || !values || values->values.size() != tags.size()) {
        m_functions->free(values);
        return nullptr;
    }
    return values;
}

namespace {

// Appends one pair per label; the caller frees values.
void appendTable(MAPIItemData *item, const std::vector<Label> &labels, const std::vector<ULONG> &tags,
                 const PropValues *values, const std::function<void(const QString &, const QString &)> &add)
{
    // labels, tags and values run in step and the loop counts labels, so labels and tags must have
    // equal length. add is called for empty text too.
    for (size_t i = 0; i < labels.size(); ++i) {
        const PropValue &v = values->values[i];
        add(QString::fromLatin1(labels[i].name),
            labels[i].format == Time ? item->propertyTimeText(tags[i], v, true) : item->propertyText(tags[i], v));
    }
}

} // namespace

void ContactItemData::fill()
{
    if (!openMessage())
        return;
    const std::vector<ULONG> n = resolveNamed(MAPINamedTags::Contact);
    // Position alone ties a tag to its label: n[4], the entry 0x804F, stands tenth here and meets
    // the tenth label, "Additional Field1". A new tag needs its label at the same place.
    const std::vector<ULONG> tags{PR_CREATION_TIME,
                                  PR_LAST_MODIFICATION_TIME,
                                  PR_DISPLAY_NAME_PREFIX_W,
                                  PR_SUBJECT_W,
                                  PR_COMPANY_NAME_W,
                                  PR_TITLE_W,
                                  n[0],
                                  n[1],
                                  n[2],
                                  n[4],
                                  n[5],
                                  n[6],
                                  n[7],
                                  n[8],
                                  n[9],
                                  n[10],
                                  n[11],
                                  n[12],
                                  PR_BUSINESS_TELEPHONE_NUMBER_W,
                                  PR_HOME_TELEPHONE_NUMBER_W,
                                  PR_BUSINESS_FAX_NUMBER_W,
                                  PR_MOBILE_TELEPHONE_NUMBER_W,
                                  PR_PRIMARY_FAX_NUMBER_W,
                                  PR_BODY_W};
    static const std::vector<Label> labels{
        {"CreationTime", Time},          {"Last Modification Time", Time}, {"Prefix", Text},
        {"Subject", Text},               {"Company", Text},                {"Title", Text},
        {"Email1", Text},                {"Email2", Text},                 {"Email3", Text},
        {"Additional Field1", Text},     {"Additional Field2", Text},      {"Additional Field3", Text},
        {"Additional Field4", Text},     {"IM Address", Text},             {"Other Address", Text},
        {"Home Address", Text},          {"Business Address", Text},       {"Webpage", Text},
        {"Business telephone", Text},    {"Home telephone", Text},         {"Business fax", Text},
        {"Mobile telephone", Text},      {"Primary fax", Text},            {"Notes", Text}};
    if (const PropValues *values = getProps(tags)) {
        appendTable(this, labels, tags, values, [this](const QString &a, const QString &b) { addPair(a, b); });
        m_functions->free(const_cast<PropValues *>(values));
    }
    // Released only after the values were turned into text, because propertyText() may still
    // stream from the message.
    releaseMessage();
    m_filled = true;
}

void NoteItemData::fill()
{
    if (!openMessage())
        return;
    const std::vector<ULONG> tags{PR_CREATION_TIME, PR_LAST_MODIFICATION_TIME, PR_SUBJECT_W};
    if (const PropValues *values = getProps(tags)) {
        const auto &v = values->values;
        // The whole tag is compared here, so a note without one of the times has no such pair,
        // whereas the table-driven kinds pass on an empty text.
        if (v[0].ulPropTag == PR_CREATION_TIME)
            addPair(QStringLiteral("CreationTime"), propertyTimeText(tags[0], v[0], true));
        if (v[1].ulPropTag == PR_LAST_MODIFICATION_TIME)
            addPair(QStringLiteral("Last Modification Time"), propertyTimeText(tags[1], v[1], true));
        addPair(QStringLiteral("Subject"), propertyText(tags[2], v[2]));
        m_functions->free(const_cast<PropValues *>(values));
    }
    releaseMessage();
    m_filled = true;
}

void TaskItemData::fill()
{
    if (!openMessage())
        return;
    const std::vector<ULONG> n = resolveNamed(MAPINamedTags::Task);
    // The order follows the labels, not namedTable(): n[2] and n[3], mileage and billing, come
    // after the body at the end.
    const std::vector<ULONG> tags{PR_CREATION_TIME, PR_LAST_MODIFICATION_TIME, PR_SUBJECT_W, n[0], n[1], n[4],
                                  n[5], n[6], PR_BODY_W, n[2], n[3]};
    static const std::vector<Label> labels{{"Creation Time", Time}, {"Last Modification Time", Time},
                                           {"Subject", Text},       {"Start Date", Time},
                                           {"Due Date", Time},      {"Companies", Text},
                                           {"Contacts", Text},      {"Keywords", Text},
                                           {"Comments", Text},      {"Mileage", Text},
                                           {"Billing Information", Text}};
    if (const PropValues *values = getProps(tags)) {
        appendTable(this, labels, tags, values, [this](const QString &a, const QString &b) { addPair(a, b); });
        m_functions->free(const_cast<PropValues *>(values));
    }
    releaseMessage();
    m_filled = true;
}

void AppointmentItemData::fill()
{
    if (!openMessage())
        return;
    const std::vector<ULONG> n = resolveNamed(MAPINamedTags::Appointment);
    const std::vector<ULONG> tags{PR_CREATION_TIME, PR_LAST_MODIFICATION_TIME, PR_SUBJECT_W, n[1], n[2],
                                  PR_DISPLAY_TO_W,  n[3], n[4], n[0], PR_BODY_W};
    static const std::vector<Label> labels{{"Creation Time", Time}, {"Last Modification Time", Time},
                                           {"Subject", Text},       {"Start", Time},
                                           {"End", Time},           {"Companies", Text},
                                           {"Contacts", Text},      {"Keywords", Text},
                                           {"Location", Text},      {"Comments", Text}};
    if (const PropValues *values = getProps(tags)) {
        appendTable(this, labels, tags, values, [this](const QString &a, const QString &b) { addPair(a, b); });
        m_functions->free(const_cast<PropValues *>(values));
    }
    releaseMessage();
    m_filled = true;
}

// Sender and recipients combine several sources, so no label table is used. The pairs come as
// From, To, Subject, the text under an empty name, and Date; From is left out when neither name
// nor address is known.
void MailItemData::fill()
{
    if (!openMessage())
        return;
    const std::vector<ULONG> tags{PR_SENDER_NAME_W, PR_SENDER_EMAIL_ADDRESS_W, PR_SUBJECT_W, PR_BODY_W,
                                  PR_DISPLAY_TO_W};
    PropValues *values = nullptr;
    const HRESULT hr = m_message->GetProps(&tags, MAPI_UNICODE, &values);
    if (failed(hr) || !values || values->values.size() != tags.size()) {
        m_functions->free(values);
        releaseMessage();
        m_filled = true;
        return;
    }
    const auto &v = values->values;
    const QString name = v[0].ulPropTag == PR_SENDER_NAME_W ? v[0].str : QString();
    const QString address = v[1].ulPropTag == PR_SENDER_EMAIL_ADDRESS_W ? v[1].str : QString();
    QString sender;
    if (!name.isEmpty() && !address.isEmpty())
        sender = name + QStringLiteral(", ") + address;
    else
        sender = name.isEmpty() ? address : name;
    if (!sender.isEmpty())
        addPair(QStringLiteral("From"), sender);

    Ref<Table> recipients;
    RowSet *rows = nullptr;
    const std::vector<ULONG> columns{PR_EMAIL_ADDRESS_W};
    // Without recipient rows the item ends with at most the sender pair and its title is not set
    // here. Each way out has to free the values and release the message itself.
    if (m_message->GetRecipientTable(0, recipients.out()) != S_OK || !recipients ||
        failed(HrQueryAllRows(recipients.get(), &columns, nullptr, nullptr, 0, &rows)) || !rows) {
        m_functions->free(values);
        releaseMessage();
        m_filled = true;
        return;
    }
    QStringList addresses;
    for (const Row &row : rows->rows)
        if (!row.props.empty() && row.props[0].ulPropTag == PR_EMAIL_ADDRESS_W)
            addresses << row.props[0].str;
    FreeProws(rows);
    QString to = addresses.join(QStringLiteral(", "));
    if (to.isEmpty() && v[4].ulPropTag == PR_DISPLAY_TO_W)
        to = v[4].str;
    addPair(QStringLiteral("To"), to);
    // Subject and body go through propertyText() so that a body too long for GetProps is streamed;
    // this needs the message still open.
    const QString subject = propertyText(PR_SUBJECT_W, v[2]);
    addPair(QStringLiteral("Subject"), subject);
    addPair(QString(), propertyText(PR_BODY_W, v[3]));
    // A plain decimal number, unlike the formatted times of the other kinds: milliseconds since
    // 1970 UTC, so one second past the epoch reads "1000".
    addPair(QStringLiteral("Date"), QString::number(m_time));
    m_title = sender + QStringLiteral(" - ") + subject;
    m_functions->free(values);
    recipients.reset();
    releaseMessage();
    m_filled = true;
}

std::shared_ptr<MAPIAttachmentData> MailItemData::firstAttachment()
{
    if (!m_attachmentsLoaded) {
        // Set first, so the attachments are read once per item, even when that read fails.
        m_attachmentsLoaded = true;
        loadAttachments();
    }
    m_attachmentCursor = 0;
    return nextAttachment();
}

std::shared_ptr<MAPIAttachmentData> MailItemData::nextAttachment()
{
    if (m_attachmentCursor >= m_attachments.size())
        return nullptr;
    return m_attachments[m_attachmentCursor++];
}

// Opens and releases the message itself, as fill() does, so the pairs and the attachments can be
// asked for in either order.
void MailItemData::loadAttachments()
{
    if (!m_functions || !openMessage())
        return;
    const std::vector<ULONG> hasTags{PR_HASATTACH};
    PropValues *has = nullptr;
    const HRESULT hr = m_message->GetProps(&hasTags, 0, &has);
    if (failed(hr) || (has && (has->values.empty() || has->values[0].ulPropTag != PR_HASATTACH))) {
        m_functions->free(has);
        releaseMessage();
        return;
    }
    Unknown *object = nullptr;
    RowSet *rows = nullptr;
    Ref<Table> table;
    if (m_message->OpenProperty(PR_MESSAGE_ATTACHMENTS, IID_IMAPITable, 0, 0, &object) == S_OK && object) {
        table.reset(static_cast<Table *>(object));
        const std::vector<ULONG> columns{PR_ATTACH_LONG_FILENAME_W, PR_ATTACH_NUM};
        if (table->SetColumns(columns, TBL_BATCH) == S_OK &&
            !failed(HrQueryAllRows(table.get(), nullptr, nullptr, nullptr, 0, &rows)) && rows) {
            for (const Row &row : rows->rows) {
                if (row.props.size() < 2 || row.props[0].ulPropTag != PR_ATTACH_LONG_FILENAME_W ||
                    row.props[1].ulPropTag != PR_ATTACH_NUM)
                    continue;
                // The record gets the message's identifier and the attachment number instead of an
                // open object, which is what lets readContent() work after the message is released
                // below.
                m_attachments.push_back(std::make_shared<MAPIAttachmentData>(
                    m_functions, m_owner, m_identifier, row.props[0].str, ULONG(row.props[1].l), m_time));
            }
        }
    }
    FreeProws(rows);
    table.reset();
    m_functions->free(has);
    releaseMessage();
}
