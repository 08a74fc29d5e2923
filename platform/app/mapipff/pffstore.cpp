/*
 * Turns an Outlook data file into a tree of folders, messages and attachments, and computes the
 * signatures by which two readings of a file are compared. readStore opens the file and walks the
 * folders at once but takes just the identifiers of their messages; loaders left on folders,
 * messages and attachments fetch rows, properties and bytes later. Those loaders share the libpff
 * handle with the store, so the file stays open as long as one of them lives. Stored properties
 * pass through Entry and toValue, which brings strings to Unicode with the code page of the
 * message or, failing that, of the store.
 */
#include "platform/app/mapipff/pffstore.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

#include <libpff.h>

using namespace mapi;
using namespace mapi::mem;

namespace pffstore {

namespace {

// Bounds the recursion of readFolder and signaturesOf, so a damaged file whose folders nest
// without end cannot exhaust the stack.
constexpr int MaxDepth = 64;
// Both limits also keep sizes within int, which QByteArray::resize takes; readEntry and
// readAttachment check them before they cast.
constexpr size_t MaxValueSize = 64u << 20;
constexpr quint64 MaxAttachmentSize = 512ull << 20;
// Larger texts come only through a stream, as Outlook hands out long bodies.
constexpr int StreamOnlyBytes = 32 * 1024;

// Property ids without their type, because the same property may be stored as 8-bit or as Unicode
// text. propTag joins the two halves: id 0x0037 with type 0x001F gives 0x0037001F.
constexpr ULONG ID_SUBJECT = 0x0037;
constexpr ULONG ID_MESSAGE_CLASS = 0x001A;
constexpr ULONG ID_DELIVERY_TIME = 0x0E06;
constexpr ULONG ID_MESSAGE_SIZE = 0x0E08;
constexpr ULONG ID_LAST_MODIFICATION_TIME = 0x3008;
constexpr ULONG ID_DISPLAY_NAME = 0x3001;
constexpr ULONG ID_BODY = 0x1000;
constexpr ULONG ID_HTML = 0x1013;
constexpr ULONG ID_RECORD_KEY = 0x0FF9;
constexpr ULONG ID_IPM_SUBTREE = 0x35E0;
constexpr ULONG ID_MESSAGE_CODEPAGE = 0x3FFD;
constexpr ULONG ID_INTERNET_CPID = 0x3FDE;
constexpr ULONG ID_ATTACH_LONG_FILENAME = 0x3707;
constexpr ULONG ID_ATTACH_FILENAME = 0x3704;

// libpff's file handle; used only under its store's mutex (libpff is not thread-safe on
// one handle).
struct PffFile
{
    libpff_file_t *file = nullptr;
    // Expects an opened file. readStore frees the handle itself and sets it to null when opening
    // fails, so that close is not called here on a file that was not opened.
    ~PffFile()
    {
        if (file) {
            libpff_file_close(file, nullptr);
            libpff_file_free(&file, nullptr);
        }
    }
};

// Owns one libpff item for a scope. Item must start as null, since libpff fills it through its
// address, and an ItemRef has to be destroyed before the PffFile its item came from.
struct ItemRef
{
    libpff_item_t *item = nullptr;
    ~ItemRef()
    {
        if (item)
            libpff_item_free(&item, nullptr);
    }
};

// One property as stored, with its bytes still undecoded. The name means something only when named
// is set.
struct Entry
{
    ULONG id = 0;
    ULONG type = 0;
    QByteArray data;
    bool named = false;
    NameId name;
};

// Copies a libpff entry into out, so the caller can free the entry right after. It returns false
// only when the id or type cannot be read; a value that is empty, over MaxValueSize or unreadable
// leaves data empty and the entry still counts.
bool readEntry(libpff_record_entry_t *e, Entry &out)
{
    uint32_t id = 0;
    uint32_t type = 0;
    size_t size = 0;
    if (libpff_record_entry_get_entry_type(e, &id, nullptr) != 1 ||
        libpff_record_entry_get_value_type(e, &type, nullptr) != 1)
        return false;
    out.id = id & 0xFFFF;
    out.type = type & 0xFFFF;
    if (libpff_record_entry_get_data_size(e, &size, nullptr) == 1 && size > 0 && size <= MaxValueSize) {
        out.data.resize(int(size));
        if (libpff_record_entry_get_data(e, reinterpret_cast<uint8_t *>(out.data.data()), size, nullptr) != 1)
            out.data.clear();
    }
    // Ids from 0x8000 up are numbers that hold within this one file, so the property's identity is
    // the GUID plus a number or string looked up here. If a step of the lookup fails, named stays
    // false and addEntries drops the property.
    if (out.id >= 0x8000) {
        libpff_name_to_id_map_entry_t *map = nullptr;
        if (libpff_record_entry_get_name_to_id_map_entry(e, &map, nullptr) == 1 && map) {
            uint8_t kind = 0;
            uint8_t guid[16] = {};
            if (libpff_name_to_id_map_entry_get_type(map, &kind, nullptr) == 1 &&
                libpff_name_to_id_map_entry_get_guid(map, guid, 16, nullptr) == 1) {
                // The GUID is stored as Windows lays it out: three little-endian fields.
                out.name.guid = QUuid(uint(guid[0] | guid[1] << 8 | guid[2] << 16 | uint(guid[3]) << 24),
                                      ushort(guid[4] | guid[5] << 8), ushort(guid[6] | guid[7] << 8), guid[8],
                                      guid[9], guid[10], guid[11], guid[12], guid[13], guid[14], guid[15]);
                if (kind == LIBPFF_NAME_TO_ID_MAP_ENTRY_TYPE_NUMERIC) {
                    uint32_t number = 0;
                    if (libpff_name_to_id_map_entry_get_number(map, &number, nullptr) == 1) {
                        out.name.kind = NameId::MNID_ID;
                        out.name.id = int32_t(number);
                        out.named = true;
                    }
                } else if (kind == LIBPFF_NAME_TO_ID_MAP_ENTRY_TYPE_STRING) {
                    size_t len = 0;
                    // The length comes from the file and sizes a buffer, hence the upper bound.
                    if (libpff_name_to_id_map_entry_get_utf16_string_size(map, &len, nullptr) == 1 && len > 0 &&
                        len < 4096) {
                        std::vector<uint16_t> buf(len);
                        if (libpff_name_to_id_map_entry_get_utf16_string(map, buf.data(), len, nullptr) == 1) {
                            out.name.kind = NameId::MNID_STRING;
                            // The length counts the closing null character: "Keywords" is reported
                            // as 9 units and 8 are taken.
                            out.name.name = QString::fromUtf16(buf.data(), int(len) - 1);
                            out.named = true;
                        }
                    }
                }
            }
        }
    }
    return true;
}

// Every entry of one record set of an item.
bool readEntries(libpff_item_t *item, int set, QList<Entry> &out)
{
    libpff_record_set_t *rs = nullptr;
    if (libpff_item_get_record_set_by_index(item, set, &rs, nullptr) != 1 || !rs)
        return false;
    int count = 0;
    // A failed count makes the result false, while a single entry that cannot be read is skipped.
    // The loop does not return early, so the record set is freed on both paths.
    bool ok = libpff_record_set_get_number_of_entries(rs, &count, nullptr) == 1;
    for (int i = 0; ok && i < count; ++i) {
        libpff_record_entry_t *e = nullptr;
        if (libpff_record_set_get_entry_by_index(rs, i, &e, nullptr) != 1 || !e)
            continue;
        Entry entry;
        if (readEntry(e, entry))
            out.append(entry);
        libpff_record_entry_free(&e, nullptr);
    }
    libpff_record_set_free(&rs, nullptr);
    return ok;
}

// Only the entries asked for, without reading the rest of the record set.
QList<Entry> readSome(libpff_item_t *item, std::initializer_list<ULONG> ids)
{
    // Results come in the order of the ids asked for, and ids the item lacks are simply missing,
    // so callers look them up with findEntry. Record set 0 holds the item's own properties.
    QList<Entry> out;
    libpff_record_set_t *rs = nullptr;
    if (libpff_item_get_record_set_by_index(item, 0, &rs, nullptr) != 1 || !rs)
        return out;
    for (ULONG id : ids) {
        libpff_record_entry_t *e = nullptr;
        // Any value type is accepted, because a file may hold a text property as 8-bit or as
        // Unicode; toValue sorts that out.
        if (libpff_record_set_get_entry_by_type(rs, id, 0, &e, LIBPFF_ENTRY_VALUE_FLAG_MATCH_ANY_VALUE_TYPE,
                                                nullptr) == 1 &&
            e) {
            Entry entry;
            if (readEntry(e, entry))
                out.append(entry);
            libpff_record_entry_free(&e, nullptr);
        }
    }
    libpff_record_set_free(&rs, nullptr);
    return out;
}

// The pointer leads into the list and is valid only while the list lives unchanged. Null when the
// id is absent.
const Entry *findEntry(const QList<Entry> &entries, ULONG id)
{
    for (const Entry &e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

// Reads four bytes in little-endian order on any host. Out of range gives 0, which looks like a
// stored 0, so callers to whom the difference matters check the size themselves, as toValue does.
uint32_t le32(const QByteArray &d, int at)
{
    if (at < 0 || at + 4 > d.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(d.constData() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Pairs of bytes are joined by hand, so the host's byte order does not matter, and an odd last
// byte is ignored. Closing nulls are cut while inner ones stay: 41 00 42 00 00 00 gives "AB".
QString fromUtf16Le(const QByteArray &d)
{
    QString s;
    const int n = d.size() / 2;
    s.reserve(n);
    // The uchar casts keep bytes from 0x80 up from being sign-extended and spilling into the other
    // half of the character.
    for (int i = 0; i < n; ++i)
        s.append(QChar(ushort(uchar(d[2 * i]) | uchar(d[2 * i + 1]) << 8)));
    while (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

// Maps a Windows code page number to a Qt codec. Numbers without a case of their own are tried as
// "windows-N", so 1251 becomes "windows-1251"; a name Qt does not know ends at the fallback below,
// as 0 does.
QTextCodec *codecForCodePage(uint32_t cp)
{
    QByteArray name;
    switch (cp) {
    case 0:
        break;
    case 65001:
        name = "UTF-8";
        break;
    case 20127:
        name = "US-ASCII";
        break;
    case 932:
        name = "Shift_JIS";
        break;
    case 936:
        name = "GBK";
        break;
    case 949:
        name = "cp949";
        break;
    case 950:
        name = "Big5";
        break;
    case 20866:
        name = "KOI8-R";
        break;
    case 21866:
        name = "KOI8-U";
        break;
    default:
        // 28591 to 28599 are ISO 8859 parts 1 to 9, so 28592 - 28590 gives "ISO-8859-2". Part 15
        // lies outside that run and has its own branch.
        if (cp >= 28591 && cp <= 28599)
            name = "ISO-8859-" + QByteArray::number(cp - 28590);
        else if (cp == 28605)
            name = "ISO-8859-15";
        else
            name = "windows-" + QByteArray::number(cp);
    }
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name);
    // An 8-bit text without a usable code page is read as Western European, the code page
    // Outlook writes when it records none.
    return codec ? codec : QTextCodec::codecForName("windows-1252");
}

// The text ends at the first null byte, unlike in fromUtf16Le, where only closing nulls are cut.
// The codec must not be null.
QString from8Bit(const QByteArray &d, QTextCodec *codec)
{
    QByteArray bytes = d;
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return codec->toUnicode(bytes);
}

// Multi-valued variable-size values: a count, one offset per value, then the values.
QList<QByteArray> splitMultiValue(const QByteArray &d)
{
    QList<QByteArray> out;
    const uint32_t count = le32(d, 0);
    // The header of count and offsets must fit into the data; the sum is done in 64 bits so that a
    // large count cannot wrap around.
    if (count == 0 || count > 65536 || 4 + 4 * qint64(count) > d.size())
        return out;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t start = le32(d, int(4 + 4 * i));
        // A value ends where the next one starts, and the last ends with the data. With 18 bytes,
        // a count of 2 and offsets 12 and 15, the values are bytes 12 to 14 and 15 to 17.
        const uint32_t end = i + 1 < count ? le32(d, int(4 + 4 * (i + 1))) : uint32_t(d.size());
        // One bad offset discards the whole list, as the borders of its neighbours cannot be
        // relied on either.
        if (start > end || end > uint32_t(d.size()))
            return {};
        out.append(d.mid(int(start), int(end - start)));
    }
    return out;
}

// The value of an entry; strings come out as Unicode whatever their stored type.
bool toValue(const Entry &e, QTextCodec *codec, PropValue &v)
{
    const ULONG id = e.id;
    // When a fixed-size number or time is too short the result is false although v has already
    // been written, so callers must not use v then. Types without a case are refused and thus left
    // out of messages.
    switch (e.type) {
    case PT_LONG:
        v = PropValue::number(propTag(PT_LONG, id), int32_t(le32(e.data, 0)));
        return e.data.size() >= 4;
    case PT_BOOLEAN:
        v.ulPropTag = propTag(PT_BOOLEAN, id);
        v.l = e.data.isEmpty() ? 0 : (e.data[0] != 0);
        return true;
    case PT_I8:
        v.ulPropTag = propTag(PT_I8, id);
        v.li = int64_t(quint64(le32(e.data, 0)) | quint64(le32(e.data, 4)) << 32);
        return e.data.size() >= 8;
    case PT_SYSTIME: {
        FILETIME ft;
        ft.dwLowDateTime = le32(e.data, 0);
        ft.dwHighDateTime = le32(e.data, 4);
        v = PropValue::time(propTag(PT_SYSTIME, id), ft);
        return e.data.size() >= 8;
    }
    case PT_UNICODE:
        v = PropValue::text(propTag(PT_UNICODE, id), fromUtf16Le(e.data));
        return true;
    case PT_STRING8:
        // The tag says PT_UNICODE although the entry was 8-bit, to match the decoded text; readers
        // need to handle one string type only.
        v = PropValue::text(propTag(PT_UNICODE, id), from8Bit(e.data, codec));
        return true;
    case PT_BINARY:
        v = PropValue::binary(propTag(PT_BINARY, id), e.data);
        return true;
    case PT_MV_UNICODE:
    case PT_MV_STRING8: {
        v.ulPropTag = propTag(PT_MV_UNICODE, id);
        for (const QByteArray &part : splitMultiValue(e.data))
            v.mvStr << (e.type == PT_MV_UNICODE ? fromUtf16Le(part) : from8Bit(part, codec));
        return true;
    }
    default:
        return false;
    }
}

// The message's own code page wins over the internet one, and a 0 in either counts as not
// recorded. Without both the fallback applies: the store's codec for messages, windows-1252 for
// the store itself.
QTextCodec *codecOf(const QList<Entry> &entries, QTextCodec *fallback)
{
    for (ULONG id : {ID_MESSAGE_CODEPAGE, ID_INTERNET_CPID}) {
        const Entry *e = findEntry(entries, id);
        if (e && e->type == PT_LONG && le32(e->data, 0) != 0)
            return codecForCodePage(le32(e->data, 0));
    }
    return fallback;
}

// A plain-text body for messages that carry only HTML.
QString htmlToText(const QString &html)
{
    QString s = html;
    // Style, script and head go together with their contents, and before the general tag removal,
    // which would strip their tags and leave the code standing in the text.
    s.remove(QRegularExpression(QStringLiteral("<(style|script|head)[^>]*>.*?</\\1>"),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption));
    s.replace(QRegularExpression(QStringLiteral("<(br|p|div|tr|li)[^>]*>"), QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("\n"));
    s.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // The ampersand is replaced last, so that escaped text is decoded once: "&amp;lt;" becomes
    // "&lt;" and not "<".
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s.trimmed();
}

void addEntries(MessageData &m, const QList<Entry> &entries, QTextCodec *codec)
{
    for (const Entry &e : entries) {
        PropValue v;
        if (!toValue(e, codec, v))
            continue;
        // Named properties are stored under their name, since their number could mean another
        // property in another file.
        if (e.id >= 0x8000) {
            if (e.named)
                m.setNamed(e.name, v);
            continue;
        }
        // Outlook may put two characters before the subject, 0x01 and a length: 0x01 0x05 "RE: Hi"
        // becomes "RE: Hi". Values that are not text have an empty str and pass through untouched.
        if (e.id == ID_SUBJECT && v.str.size() >= 2 && v.str.at(0) == QChar(0x01))
            v.str = v.str.mid(2); // the prefix-length marker
        m.set(v);
    }
}

// State of one walk over a file. It lives no longer than readStore, so the loaders capture copies
// of the handle, uid and codec and the loading methods are static.
struct Reader
{
    std::shared_ptr<PffFile> file;
    QByteArray storeUid;
    QTextCodec *codec = nullptr;
    int folders = 0;

    QByteArray entryId(uint32_t nid) const { return makeEntryId(storeUid, nid); }

    // Builds a folder and, by recursion, its subfolders. Failures are noted on the folder instead
    // of ending the walk, so one damaged folder does not cost the rest of the store.
    std::shared_ptr<FolderData> readFolder(libpff_item_t *item, int depth)
    {
        auto f = std::make_shared<FolderData>();
        uint32_t nid = 0;
        libpff_item_get_identifier(item, &nid, nullptr);
        f->entryId = entryId(nid);
        const QList<Entry> own = readSome(item, {ID_DISPLAY_NAME});
        if (const Entry *e = findEntry(own, ID_DISPLAY_NAME)) {
            PropValue v;
            if (toValue(*e, codec, v))
                f->name = v.str;
        }
        // Past either limit the folder still appears with its id and name, but without subfolders
        // or a contents loader.
        if (++folders > 100000 || depth > MaxDepth)
            return f;
        int subs = 0;
        if (libpff_folder_get_number_of_sub_folders(item, &subs, nullptr) != 1) {
            f->hierarchyFails = true;
        } else {
            for (int i = 0; i < subs; ++i) {
                ItemRef sub;
                if (libpff_folder_get_sub_folder(item, i, &sub.item, nullptr) == 1 && sub.item)
                    f->folders.push_back(readFolder(sub.item, depth + 1));
            }
        }
        // Only the messages' identifiers now; their rows when the contents are asked for.
        int messages = 0;
        if (libpff_folder_get_number_of_sub_messages(item, &messages, nullptr) != 1) {
            f->contentsFails = true;
            // Makes the signature differ from that of an empty folder, whose key is the empty
            // string, so a folder that becomes readable again shows up as changed.
            f->contentsKey = "failed";
            return f;
        }
        // The key is the message identifiers in hex and in file order: 0x200024 and 0x200044 give
        // "200024 200044 ". Adding or removing a message therefore changes the folder's signature
        // without any row being read.
        for (int i = 0; i < messages; ++i) {
            ItemRef msg;
            uint32_t mid = 0;
            if (libpff_folder_get_sub_message(item, i, &msg.item, nullptr) == 1 && msg.item &&
                libpff_item_get_identifier(msg.item, &mid, nullptr) == 1)
                f->contentsKey += QByteArray::number(mid, 16) + ' ';
        }
        f->contentsLoaded = false;
        std::shared_ptr<PffFile> handle = file;
        const QByteArray uid = storeUid;
        QTextCodec *fallback = codec;
        // The captured handle keeps the file open for a later call. The folder is captured by its
        // identifier, because its libpff item is freed when the walk moves on.
        f->contentsLoader = [handle, nid, uid, fallback](FolderData &data) {
            return loadContents(handle, nid, uid, fallback, data);
        };
        return f;
    }

    // Fills the folder with message rows that hold a few properties for listing; subject, body,
    // recipients and attachments wait for loadMessage. False means the folder itself could not be
    // read, whereas a single unreadable message is left out.
    static bool loadContents(const std::shared_ptr<PffFile> &file, uint32_t nid, const QByteArray &storeUid,
                             QTextCodec *codec, FolderData &f)
    {
        ItemRef item;
        int messages = 0;
        if (libpff_file_get_item_by_identifier(file->file, nid, &item.item, nullptr) != 1 || !item.item ||
            libpff_folder_get_number_of_sub_messages(item.item, &messages, nullptr) != 1)
            return false;
        for (int i = 0; i < messages; ++i) {
            ItemRef msg;
            if (libpff_folder_get_sub_message(item.item, i, &msg.item, nullptr) != 1 || !msg.item)
                continue;
            uint32_t mid = 0;
            if (libpff_item_get_identifier(msg.item, &mid, nullptr) != 1)
                continue;
            // The two code page ids are fetched along with the row so that codecOf can choose the
            // codec for its 8-bit text.
            const QList<Entry> row = readSome(msg.item, {ID_MESSAGE_CLASS, ID_DELIVERY_TIME,
                                                         ID_LAST_MODIFICATION_TIME, ID_MESSAGE_SIZE,
                                                         ID_MESSAGE_CODEPAGE, ID_INTERNET_CPID});
            auto m = std::make_shared<MessageData>();
            m->entryId = makeEntryId(storeUid, mid);
            addEntries(*m, row, codecOf(row, codec));
            m->loaded = false;
            std::shared_ptr<PffFile> handle = file;
            m->loader = [handle, mid, codec](MessageData &data) { return loadMessage(handle, mid, codec, data); };
            f.messages.push_back(m);
        }
        return true;
    }

    // Completes a row made by loadContents: first the properties, then recipients and attachments.
    // It returns false only before m has been touched; trouble with a recipient or an attachment
    // does not fail the message.
    static bool loadMessage(const std::shared_ptr<PffFile> &file, uint32_t nid, QTextCodec *fallback, MessageData &m)
    {
        ItemRef msg;
        if (libpff_file_get_item_by_identifier(file->file, nid, &msg.item, nullptr) != 1 || !msg.item)
            return false;
        QList<Entry> entries;
        if (!readEntries(msg.item, 0, entries))
            return false;
        QTextCodec *codec = codecOf(entries, fallback);
        addEntries(m, entries, codec);
        const PropValue body = m.props.value(ID_BODY);
        if (!m.props.contains(ID_BODY) && m.props.contains(ID_HTML)) {
            const PropValue html = m.props.value(ID_HTML);
            // HTML stored as binary is still in the message's code page and needs decoding, while
            // HTML stored as a string was already decoded by toValue.
            const QString text = propType(html.ulPropTag) == PT_BINARY ? htmlToText(from8Bit(html.bin, codec))
                                                                        : htmlToText(html.str);
            m.set(PropValue::text(propTag(PT_UNICODE, ID_BODY), text));
        }
        // Two bytes per UTF-16 character: 16384 characters make exactly 32768 bytes and stay
        // direct, 16385 go through the stream. The check follows the HTML conversion so that it
        // covers converted bodies too.
        if (m.props.value(ID_BODY).str.size() * 2 > StreamOnlyBytes)
            m.streamOnly.append(ID_BODY);

        ItemRef recipients;
        if (libpff_message_get_recipients(msg.item, &recipients.item, nullptr) == 1 && recipients.item) {
            int sets = 0;
            libpff_item_get_number_of_record_sets(recipients.item, &sets, nullptr);
            // Each record set is one recipient. If the count cannot be read, sets stays 0 and the
            // message has no recipients.
            for (int i = 0; i < sets && i < 10000; ++i) {
                QList<Entry> r;
                readEntries(recipients.item, i, r);
                QMap<ULONG, PropValue> row;
                for (const Entry &e : r) {
                    PropValue v;
                    if (e.id < 0x8000 && toValue(e, codec, v))
                        row.insert(e.id, v);
                }
                m.recipients.append(row);
            }
        }

        int attachments = 0;
        if (libpff_message_get_number_of_attachments(msg.item, &attachments, nullptr) == 1) {
            for (int i = 0; i < attachments && i < 10000; ++i) {
                ItemRef att;
                AttachmentData a;
                // The number is the index by which the loader later finds the attachment. One that
                // cannot be opened here is still appended, without a name, so positions and
                // numbers stay in step.
                a.number = ULONG(i);
                a.hasLongName = false;
                if (libpff_message_get_attachment(msg.item, i, &att.item, nullptr) == 1 && att.item) {
                    const QList<Entry> names =
                        readSome(att.item, {ID_ATTACH_LONG_FILENAME, ID_ATTACH_FILENAME});
                    // The long name is preferred; the short one is taken when the long is missing
                    // or empty, and it too is kept in longName.
                    for (ULONG id : {ID_ATTACH_LONG_FILENAME, ID_ATTACH_FILENAME}) {
                        const Entry *e = findEntry(names, id);
                        PropValue v;
                        if (e && toValue(*e, codec, v) && !v.str.isEmpty()) {
                            a.longName = v.str;
                            a.hasLongName = true;
                            break;
                        }
                    }
                }
                a.loader = [file, nid, i](QByteArray &data) { return readAttachment(file, nid, i, data); };
                m.attachments.append(a);
            }
        }
        return true;
    }

    // Opens message and attachment afresh and reads the bytes into data, which holds the
    // attachment only if the result is true.
    static bool readAttachment(const std::shared_ptr<PffFile> &file, uint32_t nid, int index, QByteArray &data)
    {
        ItemRef msg;
        ItemRef att;
        if (libpff_file_get_item_by_identifier(file->file, nid, &msg.item, nullptr) != 1 ||
            libpff_message_get_attachment(msg.item, index, &att.item, nullptr) != 1 || !att.item)
            return false;
        int type = 0;
        // Only attachments stored as plain data have bytes to read; embedded messages and
        // references end here.
        if (libpff_attachment_get_type(att.item, &type, nullptr) != 1 || type != LIBPFF_ATTACHMENT_TYPE_DATA)
            return false;
        size64_t size = 0;
        if (libpff_attachment_get_data_size(att.item, &size, nullptr) != 1 || size > MaxAttachmentSize)
            return false;
        data.resize(int(size));
        if (libpff_attachment_data_seek_offset(att.item, 0, SEEK_SET, nullptr) != 0)
            return false;
        qint64 done = 0;
        // A read may return fewer bytes than asked, so it is repeated from where the last one
        // stopped. An end or error before the announced size fails the attachment rather than
        // passing on a cut one.
        while (done < qint64(size)) {
            const ssize_t n = libpff_attachment_data_read_buffer(
                att.item, reinterpret_cast<uint8_t *>(data.data()) + done, size_t(qint64(size) - done), nullptr);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
};

// Describes each folder by its name, its direct subfolders and its message identifiers. Renaming a
// folder changes its own signature and its parent's, but not those of folders higher up, so a
// change is reported close to where it happened.
void signaturesOf(const std::shared_ptr<FolderData> &f, QMap<QByteArray, QByteArray> &out, int depth)
{
    if (!f || depth > MaxDepth)
        return;
    QByteArray sig = f->name.toUtf8() + '\n';
    for (const auto &sub : f->folders)
        sig += "F" + sub->entryId.toHex() + ' ' + sub->name.toUtf8() + '\n';
    // Messages by identifier: a change of content alone is not reported anyway.
    sig += "M " + f->contentsKey + '\n';
    out.insert(f->entryId, sig);
    for (const auto &sub : f->folders)
        signaturesOf(sub, out, depth + 1);
}

} // namespace

QString decode8Bit(const QByteArray &bytes, uint32_t codePage)
{
    return from8Bit(bytes, codecForCodePage(codePage));
}

// Gives access to toValue for a value that does not come from a libpff entry. Only the low 16 bits
// of id and type count, and value may be used only when the result is true.
bool entryValue(uint32_t id, uint32_t type, const QByteArray &data, uint32_t codePage, PropValue &value)
{
    Entry e;
    e.id = id & 0xFFFF;
    e.type = type & 0xFFFF;
    e.data = data;
    return toValue(e, codecForCodePage(codePage), value);
}

QString htmlBodyText(const QString &html)
{
    return htmlToText(html);
}

// Lists new and differing folders first, then those that are gone. With before {A: x, B: y} and
// after {A: z, C: y} the result is A, C, B.
QList<QByteArray> changedFolders(const QMap<QByteArray, QByteArray> &before,
                                 const QMap<QByteArray, QByteArray> &after)
{
    QList<QByteArray> changed;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        if (!before.contains(it.key()) || before.value(it.key()) != it.value())
            changed << it.key();
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        if (!after.contains(it.key()))
            changed << it.key();
    return changed;
}

// Depends on the path and not on the contents, so a file that is rewritten keeps its key and the
// session can find its store again. The result has 16 bytes, which lets it also stand in for a
// store uid.
QByteArray instanceKeyOf(const QString &path)
{
    return QCryptographicHash::hash(QFileInfo(path).absoluteFilePath().toUtf8(), QCryptographicHash::Md5);
}

// Opens the file and builds the store; on failure it returns null and puts the reason into error,
// if given. The shared handle closes the file on the later failure paths.
std::shared_ptr<StoreData> readStore(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::shared_ptr<StoreData>();
    };
    auto file = std::make_shared<PffFile>();
    if (libpff_file_initialize(&file->file, nullptr) != 1)
        return fail(QStringLiteral("libpff could not start"));
    if (libpff_file_open(file->file, QFile::encodeName(path).constData(), LIBPFF_OPEN_READ, nullptr) != 1) {
        libpff_file_free(&file->file, nullptr);
        file->file = nullptr;
        return fail(QStringLiteral("not an Outlook data file or unreadable: %1").arg(path));
    }

    Reader reader;
    reader.file = file;
    reader.codec = codecForCodePage(0);
    QList<Entry> storeEntries;
    uint32_t ipmNid = 0;
    QString name;
    {
        ItemRef store;
        if (libpff_file_get_message_store(file->file, &store.item, nullptr) == 1 && store.item) {
            storeEntries = readSome(store.item, {ID_RECORD_KEY, ID_IPM_SUBTREE, ID_DISPLAY_NAME,
                                                 ID_MESSAGE_CODEPAGE, ID_INTERNET_CPID});
            reader.codec = codecOf(storeEntries, reader.codec);
            // The uid becomes part of the entry ids, so it must be known before readFolder runs.
            if (const Entry *e = findEntry(storeEntries, ID_RECORD_KEY); e && e->data.size() == 16)
                reader.storeUid = e->data;
            // The value is an entry id whose last four bytes are the folder's identifier: for 24
            // bytes it is read at offset 20.
            if (const Entry *e = findEntry(storeEntries, ID_IPM_SUBTREE); e && e->data.size() >= 4)
                ipmNid = le32(e->data, e->data.size() - 4);
            if (const Entry *e = findEntry(storeEntries, ID_DISPLAY_NAME)) {
                PropValue v;
                if (toValue(*e, reader.codec, v))
                    name = v.str;
            }
        }
    }
    // Without a usable record key the hash of the path serves. It is the same at the next reading,
    // so the session still recognizes the store and its folders.
    if (reader.storeUid.size() != 16)
        reader.storeUid = instanceKeyOf(path);
    if (name.isEmpty())
        name = QFileInfo(path).completeBaseName();

    // Declared after file, so that the item is freed before this function gives up its hold on the
    // handle.
    ItemRef rootItem;
    if (libpff_file_get_root_folder(file->file, &rootItem.item, nullptr) != 1 || !rootItem.item)
        return fail(QStringLiteral("no folders in %1").arg(path));
    std::shared_ptr<FolderData> top = reader.readFolder(rootItem.item, 0);

    auto store = std::make_shared<StoreData>();
    store->instanceKey = instanceKeyOf(path);
    // 4 + 16 + 16 = 36 bytes. The instance key keeps two copies of one data file apart, as they
    // carry the same record key.
    store->entryId = QByteArray(4, '\0') + reader.storeUid + store->instanceKey;
    store->name = name;
    store->backing = file;
    store->root = top;
    // The store starts at the folder that holds the user's mail when the file names one and it was
    // found in the tree; otherwise the file's top folder remains the root.
    if (ipmNid) {
        const QByteArray ipm = reader.entryId(ipmNid);
        if (auto found = store->findFolder(ipm)) {
            store->root = found;
            store->changeIndex();
        }
    }
    return store;
}

// Covers the folders below store.root and uses what readFolder noted, so it neither loads contents
// nor touches the file.
QMap<QByteArray, QByteArray> folderSignatures(const StoreData &store)
{
    QMap<QByteArray, QByteArray> out;
    signaturesOf(store.root, out, 0);
    return out;
}

} // namespace pffstore
