/*
 * Serves Lotus Notes databases from DXL exports (their XML form) through the nx session, database,
 * view, document and item interfaces. A session's openDatabase maps a Notes path to an export
 * under the data folder, and DxlReader turns that file into one DxlData. The session caches each
 * parse by real path and file stamp; once read, a parse is shared and const. Views, documents,
 * items and attachments hold the parse they came from plus an index or pointer into it, so they
 * outlive a rewrite of the export. Refused files and formulas go to the journal, and callers get
 * null or an empty result.
 */
#include "mail/lotus/nxdxl.h"

#include "core/errorjournal.h"
#include "core/settingsfiles.h"
#include "mail/htmltext.h"
#include "mail/lotus/nxformula.h"
#include "mail/mailcharset.h"
#include "mail/maildate.h"
#include "mail/mime/mimemessage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

#include <sys/stat.h>

namespace lotus {
namespace nx {

// The folder is looked up on each call, so a changed setting takes effect with the next session.
// Only the folder's existence is tested here; a folder without exports still gives a session,
// whose openDatabase then finds nothing.
NRef<Session> createDefaultSession()
{
    // No Notes data folder means no Notes installation: no session.
    const QString dir = dxl::dataDirFromSettings();
    if (!QFileInfo(dir).isDir())
        return nullptr;
    return dxl::openSession(dir);
}

namespace dxl {

namespace {

// Guards the journal pointer and also every write through journalWrite, so setJournal(nullptr)
// returns only after a running write has ended. The mutex is not recursive: code reached from such
// a write must not call setJournal or journal.
QMutex g_journalMutex;
ErrorJournal *g_journal = nullptr;

// Without a journal the text is dropped. Callers must not hold the session's mutex_ here, so that
// a slow write does not hold up other threads that need the cache; load and refuseFormula both
// release it first.
void journalWrite(const QString &text)
{
    QMutexLocker lock(&g_journalMutex);
    if (g_journal)
        g_journal->write(text);
}

constexpr double kUnixEpochOle = 25569.0; // 1970-01-01 as an automation date
constexpr double kMsPerDay = 86400000.0;

} // namespace

// One changeable set of limits for the whole process. The reader looks them up at each check, so a
// change also reaches a parse that is under way; no lock guards them, so set them while nothing is
// being read.
Limits &limits()
{
    static Limits l;
    return l;
}

// The journal is not owned here. Pass null before destroying it, because later messages would
// otherwise go through the old pointer.
void setJournal(ErrorJournal *j)
{
    QMutexLocker lock(&g_journalMutex);
    g_journal = j;
}

// The lock covers only the copying of the pointer; the caller must itself make sure that the
// journal lives as long as it is used.
ErrorJournal *journal()
{
    QMutexLocker lock(&g_journalMutex);
    return g_journal;
}

QString dataDirFromSettings()
{
    SettingsPtr settings = userSettings();
    QString dir;
    if (settings) {
        // The settings object is shared, so it is read under its own mutex, held just for this
        // block.
        QMutexLocker lock(&settings->mutex());
        dir = settings->value(QStringLiteral("LOTUS/data_dir")).toString();
    }
    // Covers both missing settings and an empty entry, so the result is never empty, though the
    // folder need not exist.
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/lotus/notes/data");
    return dir;
}

// Automation dates carry no zone: they hold the local wall clock as days, with the time of day as
// the fraction. The offset in force at that moment is therefore added first. With an offset of +1
// hour, ms 0 becomes 3,600,000 local ms and gives 25569 + 1/24, about 25569.0417.
double oleDateFromMs(qint64 ms)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    const qint64 local = ms + qint64(t.offsetFromUtc()) * 1000;
    return kUnixEpochOle + double(local) / kMsPerDay;
}

qint64 msFromOleDate(double days)
{
    const qint64 localMs = qint64(std::llround((days - kUnixEpochOle) * kMsPerDay));
    const QDateTime asUtc = QDateTime::fromMSecsSinceEpoch(localMs, Qt::UTC);
    QDateTime local(asUtc.date(), asUtc.time(), Qt::LocalTime);
    // When Qt does not accept the wall-clock time as a local time, the value is returned without
    // any zone correction instead of failing.
    return local.isValid() ? local.toMSecsSinceEpoch() : localMs;
}

// Reads a DXL time such as "20240305T143000,25+01" into an automation date in local time. The
// date, the time and the zone may each be missing, but not both date and time. oleDays is written
// only on success, so on false the caller's value is unchanged.
bool parseDxlDateTime(const QString &text, double &oleDays)
{
    // Groups: 1 the date, 2 the time, 3 the hundredths of a second, 4 the zone as Z, +hh or +hhmm.
    // Spaces around the text are allowed; anything else beside these makes the match fail.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{8})?(?:T(\\d{6})(?:,(\\d{1,2}))?)?(Z|[+-]\\d{2}(?:\\d{2})?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return false;
    // Day 0 of automation dates. A time alone keeps this date, so "T120000" ends as 0.5, while the
    // date "19000101" alone ends as 2.0.
    QDate date(1899, 12, 30);
    if (!m.captured(1).isEmpty()) {
        date = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            return false;
    }
    QTime time(0, 0);
    if (!m.captured(2).isEmpty()) {
        time = QTime::fromString(m.captured(2), QStringLiteral("HHmmss"));
        if (!time.isValid())
            return false;
        // The fraction is padded on the right before it is read as hundredths: ",5" becomes "50"
        // and adds 500 ms, ",05" adds 50 ms.
        if (!m.captured(3).isEmpty())
            time = time.addMSecs(m.captured(3).leftJustified(2, QLatin1Char('0')).toInt() * 10);
    }
    const QString zone = m.captured(4);
    if (m.captured(1).isEmpty() || m.captured(2).isEmpty() || zone.isEmpty()) {
        // A date or a time alone, or no zone: the local clock's value as it stands.
        const double day = double(QDate(1899, 12, 30).daysTo(date));
        oleDays = day + double(time.msecsSinceStartOfDay()) / kMsPerDay;
        return true;
    }
    // Seconds east of UTC. "-0330" gives sign -1, 3 hours and 30 minutes, so -12,600; "+01" has
    // only 3 characters and takes 0 minutes.
    int offsetSeconds = 0;
    if (zone != QLatin1String("Z")) {
        const int sign = zone.at(0) == QLatin1Char('-') ? -1 : 1;
        const int hours = zone.midRef(1, 2).toInt();
        const int minutes = zone.size() > 3 ? zone.midRef(3, 2).toInt() : 0;
        offsetSeconds = sign * (hours * 3600 + minutes * 60);
    }
    const QDateTime t(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!t.isValid())
        return false;
    // With a full date, time and zone the moment is known exactly, so it is moved to the local
    // clock. This makes it comparable with the zoneless values above and with "now" in
    // createDateTime.
    oleDays = oleDateFromMs(t.toMSecsSinceEpoch());
    return true;
}

namespace {

// --- the parsed database ----------------------------------------------------------

struct DxlItem
{
    // Items are looked up by name ignoring case, and a document keeps one item for each name.
    QString name;
    qint32 type = kText;
    // A list item has one entry for each element; a single value is a list of one. Types whose
    // content is not read here hold one empty string, so the item still exists with a value.
    QStringList values; // what a formula compares
    // Usually the values joined with ";". For a MIME body it holds raw bytes, one per character,
    // which have to be decoded with charset.
    QString text;       // what getItemText gives
    // Set only by finishMimeBody. It makes the reported item type depend on the session flag and
    // lets getContentPart answer.
    bool mimeBody = false;
    QString charset; // of a MIME body
};

struct RawPart
{
    // Header lines as bytes; finishMimeBody adds the blank line that must separate them from the
    // body when it is missing.
    QByteArray headers;
    // Still in its transfer encoding, such as base64; CMimeBody decodes it when the body is
    // chosen.
    QByteArray body;
};

struct DxlFile
{
    QString name;
    QByteArray data;
};

struct DxlDoc
{
    // Either identifier may be empty when the export gives none. Such a document can still be
    // reached through views and searches, but not through the maps by identifier.
    QString unid;
    QString noteId;
    double created = 0;
    double modified = 0;
    // Kept apart from the value because 0 is itself a valid date (1899-12-30), so it cannot stand
    // for "no date".
    bool hasCreated = false;
    bool hasModified = false;
    // The length of the document's XML in characters, capped at the largest qint32; it is not a
    // size that Notes stored.
    qint32 size = 0;
    QVector<DxlItem> items;
    QVector<DxlFile> files;

    // A linear search that ignores case and gives the first match, or -1. The same rule keeps
    // duplicates out when items are read, so both sides agree on which item a name means.
    int itemIndex(const QString &name) const
    {
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // The raw references as exported: they may be folder identifiers or names, which is why both
    // holds and folderNameOf have to compare them.
    QStringList folderRefs() const
    {
        const int i = itemIndex(QStringLiteral("$FolderRefs"));
        return i < 0 ? QStringList() : items.at(i).values;
    }
};

struct DxlView
{
    // The first entry is the one shown. getView accepts any entry, ignoring case.
    QStringList names; // the name and its aliases
    QString unid;
    bool folder = false;
    // The selection formula; it stays empty when the export has no code element for the selection
    // event.
    QString formula;
};

struct DxlOutlineEntry
{
    QString label;
    QString target;
    // Stays 0, with an empty target, for an entry that has no named element link.
    qint32 kind = 0;
};

struct DxlOutline
{
    QString name;
    QVector<DxlOutlineEntry> entries;
};

// The number of DxlData objects alive, read through liveParses; it shows whether old parses are
// really freed.
std::atomic<int> g_liveParses{0};

// Counts by its own lifetime. Copying is forbidden, which also makes DxlData impossible to copy,
// so a large parse can only be shared by pointer.
struct ParseCount
{
    ParseCount() { ++g_liveParses; }
    ~ParseCount() { --g_liveParses; }
    ParseCount(const ParseCount &) = delete;
    ParseCount &operator=(const ParseCount &) = delete;
};

struct DxlData
{
    ParseCount counted;
    QString path;
    QString replicaId;
    // Positions in this list identify documents: the two maps, the collections and DxlDocument
    // store them. The list must therefore not be reordered or changed once the parse has been
    // handed out as const.
    QVector<DxlDoc> docs;
    QVector<DxlView> views;
    QVector<DxlOutline> outlines;
    // The keys are upper case here and lower case in byNoteId; the lookups in DxlDatabase convert
    // in the same way and would miss entries if only one side changed.
    QHash<QString, int> byUnid;
    QHash<QString, int> byNoteId;
};

using DataPtr = std::shared_ptr<const DxlData>;

// What tells one version of an export from the next: a rewrite in place changes the
// time or the size, a file renamed over it the inode.
struct FileStamp
{
    // These defaults are the stamp of a file that cannot be examined. They differ from the stamp
    // of any existing file because a real size is never negative, so a file that appears later is
    // read afresh.
    qint64 mtimeNs = -1;
    qint64 size = -1;
    quint64 inode = 0;

    static FileStamp of(const QString &path)
    {
        FileStamp s;
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            // Nanoseconds, so that two rewrites within the same second can still differ.
            s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            s.size = qint64(st.st_size);
            s.inode = quint64(st.st_ino);
        }
        return s;
    }
    bool operator==(const FileStamp &o) const
    {
        return mtimeNs == o.mtimeNs && size == o.size && inode == o.inode;
    }
};

// Lets a formula read one document without knowing the DXL types. A null document counts as one
// without fields or attachments, which is how evaluate handles a missing document. The pointer is
// not owned, so the object is made for one call and must not outlive the parse.
class FormulaDoc : public FormulaDocument
{
public:
    explicit FormulaDoc(const DxlDoc *doc) : doc_(doc) {}
    bool hasField(const QString &name) const override { return doc_ && doc_->itemIndex(name) >= 0; }
    QStringList fieldValues(const QString &name) const override
    {
        const int i = doc_ ? doc_->itemIndex(name) : -1;
        return i < 0 ? QStringList() : doc_->items.at(i).values;
    }
    QStringList attachmentNames() const override
    {
        QStringList names;
        if (doc_)
            for (const DxlFile &f : doc_->files)
                names << f.name;
        return names;
    }

private:
    const DxlDoc *doc_;
};

// --- reading one file ----------------------------------------------------------------

// Outline entry kinds of named-element links.
qint32 outlineKind(const QString &type)
{
    if (type == QLatin1String("folder"))
        return 2187;
    if (type == QLatin1String("view"))
        return 2186;
    return 2190;
}

QString dateText(double days)
{
    return NVariant::fromDate(days).toText();
}

// Headers whose value is an address list and so becomes several values.
bool isAddressHeader(const QByteArray &header)
{
    const QByteArray h = header.toLower();
    return h == "to" || h == "cc" || h == "bcc" || h == "reply-to";
}

// Splits an address list at the commas outside quotes, brackets and comments.
QStringList splitAddresses(const QString &value)
{
    // Each entry keeps its quotes and comments but loses outer spaces, and empty entries are
    // dropped. The text "Sales, North", Support (day, night), with the first name in quotes, gives
    // two entries: the commas inside the quotes and inside the parentheses do not split. A quote
    // or bracket left open keeps the rest of the text in one entry.
    QStringList out;
    QString cur;
    bool quoted = false;
    int angle = 0, paren = 0;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A quote after a backslash belongs to the text and does not change the state.
        if (c == QLatin1Char('"') && (i == 0 || value.at(i - 1) != QLatin1Char('\\')))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('<'))
            ++angle;
        else if (!quoted && c == QLatin1Char('>') && angle > 0)
            --angle;
        else if (!quoted && c == QLatin1Char('('))
            ++paren;
        else if (!quoted && c == QLatin1Char(')') && paren > 0)
            --paren;
        if (c == QLatin1Char(',') && !quoted && angle == 0 && paren == 0) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

// Reads two bytes, low byte first: 0x34 0x12 gives 0x1234. Both at and at + 1 must lie inside the
// array; the callers check the length of the fixed record first.
quint16 le16(const QByteArray &b, int at)
{
    return quint16(quint8(b.at(at))) | quint16(quint8(b.at(at + 1))) << 8;
}

// An RFC 822 text item (type 502): a 14-byte record (among its words the lengths of the
// value, of the header name, of the separator and of the raw value), the value, then
// the header line as it arrived ("Name: value"). The line is preferred: it keeps
// encoded words and dates.
void readRfc822Item(const QByteArray &raw, DxlItem &item)
{
    // Set before the length check, so an item that is too short remains as an empty text item.
    item.type = kText;
    if (raw.size() < 14)
        return;
    const int kind = le16(raw, 2);
    const int valueLength = le16(raw, 6);
    const int lineLength = le16(raw, 8) + le16(raw, 10) + le16(raw, 12);
    // The lengths come from the file, so both pieces are cut to the bytes that are there. With 40
    // bytes and a value length of 10 the value ends at 24, and the line can take at most the
    // remaining 16 bytes.
    const int valueEnd = qMin(raw.size(), 14 + valueLength);
    const QByteArray value = raw.mid(14, valueEnd - 14);
    QByteArray line = raw.mid(valueEnd, qMin(lineLength, raw.size() - valueEnd));
    QByteArray headerName;
    QString text;
    const int colon = line.indexOf(':');
    if (colon > 0) {
        // The header line is given its line end before the field parser sees it.
        if (!line.endsWith("\r\n"))
            line += "\r\n";
        CMimeHeaderField field;
        if (field.Load(line.constData(), line.size()) > 0) {
            headerName = field.GetName();
            text = charsetToQString(field.GetCharset(), field.GetValue());
        }
    }
    // No usable header line: the bare value is taken instead. For kind 9 it is not used as text,
    // and the date stays empty.
    if (headerName.isEmpty())
        text = kind == 9 ? QString() : charsetToQString(QByteArray(), value);
    // Joins folded header lines: a line end followed by spaces or tabs becomes one space.
    text.replace(QRegularExpression(QStringLiteral("\\r?\\n[ \\t]+")), QStringLiteral(" "));
    text = text.trimmed();
    if (kind == 9) {
        // A date: its text as the other date items give theirs.
        const qint64 ms = parseRfc822Date(text);
        // parseRfc822Date gives 0 for text it cannot read, so such an item keeps the date type but
        // has an empty value.
        item.type = kDateTimes;
        item.text = ms != 0 ? dateText(oleDateFromMs(ms)) : QString();
        item.values = QStringList{item.text};
        return;
    }
    const QString lower = item.name.toLower();
    // Either the header or the item's own name can mark an address list, so these items are split
    // even when no header line could be read.
    if (isAddressHeader(headerName) || lower == QLatin1String("sendto") || lower == QLatin1String("copyto") ||
        lower == QLatin1String("blindcopyto"))
        item.values = splitAddresses(text);
    else
        item.values = QStringList{text};
    item.text = item.values.join(QLatin1Char(';'));
}

// A MIME part item (type 19): a 20-byte record, then boundary, headers and content.
bool readMimePartItem(const QByteArray &raw, RawPart &part)
{
    if (raw.size() < 20)
        return false;
    // The byte count from the record is cut to what follows the 20 bytes. With a count of 300, a
    // boundary of 40 and headers of 60, the headers are bytes 40 to 99 of the data and the body is
    // the 200 bytes from 100 on.
    const int byteCount = qMin(int(le16(raw, 8)), raw.size() - 20);
    const int boundaryLength = le16(raw, 10);
    const int headersLength = le16(raw, 12);
    const QByteArray data = raw.mid(20, byteCount);
    // Headers that would run past the data make the part unusable; part is left as it was and the
    // caller leaves it out.
    if (boundaryLength + headersLength > data.size())
        return false;
    part.headers = data.mid(boundaryLength, headersLength);
    part.body = data.mid(boundaryLength + headersLength);
    return true;
}

// The body of a MIME document: the first plain text part, else the first text part,
// as transfer-decoded bytes (each byte one character) with the part's character set.
void finishMimeBody(const QVector<RawPart> &parts, DxlDoc &doc)
{
    // Without parts the document keeps whatever Body item was read in the normal way.
    if (parts.isEmpty())
        return;
    int chosen = -1;
    bool chosenPlain = false;
    std::vector<std::unique_ptr<CMimeBody>> bodies;
    for (const RawPart &p : parts) {
        QByteArray whole = p.headers;
        // CMimeBody needs an empty line between headers and content. Headers that end in one line
        // end, or are empty, get one more; headers without a line end get two.
        if (!whole.endsWith("\r\n\r\n") && !whole.endsWith("\n\n"))
            whole += whole.endsWith("\r\n") || whole.isEmpty() ? "\r\n" : "\r\n\r\n";
        whole += p.body;
        auto body = std::make_unique<CMimeBody>();
        if (body->Load(whole.constData(), whole.size()) <= 0) {
            // The empty slot keeps the positions in bodies equal to those in parts. chosen is only
            // ever set to a slot that is filled.
            bodies.push_back(nullptr);
            continue;
        }
        const QByteArray type = body->GetContentType().toLower();
        // A part without a content type counts as plain text, the MIME default.
        const bool text = type.isEmpty() || type.startsWith("text/");
        const bool plain = type.isEmpty() || type.startsWith("text/plain");
        // The first text part is taken, and only a plain one may replace it, once. With HTML,
        // plain, plain the second part wins.
        if (text && (chosen < 0 || (plain && !chosenPlain))) {
            chosen = int(bodies.size());
            chosenPlain = plain;
        }
        bodies.push_back(std::move(body));
    }
    DxlItem item;
    item.name = QStringLiteral("Body");
    item.type = kMimePart;
    item.mimeBody = true;
    if (chosen >= 0) {
        const CMimeBody &b = *bodies.at(size_t(chosen));
        // The content after transfer decoding, still in the character set of the part.
        QByteArray content = b.content();
        item.charset = QString::fromLatin1(b.GetCharset());
        if (!chosenPlain && b.GetContentType().toLower().startsWith("text/html")) {
            // Converted to rich text, HTML keeps its text and loses its markup.
            content = htmlToPlainText(charsetToQString(item.charset.toLatin1(), content)).toUtf8();
            item.charset = QStringLiteral("utf-8");
        }
        // Converted to rich text, line ends become paragraph ends (line feeds), in
        // every set where CR LF are the single bytes of ASCII.
        const QString set = item.charset.toLower();
        // In the wide sets CR and LF are not single neighbouring bytes, so replacing the byte pair
        // could break characters.
        if (!set.startsWith(QLatin1String("utf-16")) && !set.startsWith(QLatin1String("utf-32")) &&
            !set.startsWith(QLatin1String("ucs")))
            content.replace("\r\n", "\n");
        // A last line end closes the last paragraph; it adds no empty one.
        while (content.endsWith('\n'))
            content.chop(1);
        // Latin-1 maps each byte to the character of the same number, so the bytes pass through
        // unchanged and the reader can still decode them with the charset.
        item.text = QString::fromLatin1(content);
    }
    // The item is added even when no text part was found: the document then has a Body with empty
    // text, not none.
    item.values = QStringList{item.text};
    const int existing = doc.itemIndex(item.name);
    // A Body read from another form, such as rich text, is replaced, so that the name still means
    // one item.
    if (existing >= 0)
        doc.items[existing] = item;
    else
        doc.items.append(item);
}

// Reads one export in a single forward pass. Each read method is called on a start tag and
// consumes everything up to its matching end tag. The first problem found is kept in why_ and
// makes the whole file refused, so a partly filled DxlData is never used.
class DxlReader
{
public:
    DxlReader(const QString &path, DxlData &out) : path_(path), out_(out) {}

    // Empty on success, else why the file is refused.
    QString read()
    {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("it cannot be opened (%1)").arg(file.errorString());
        if (file.size() > limits().maxFileBytes)
            return QStringLiteral("it is larger than %1 bytes").arg(limits().maxFileBytes);
        x_.setDevice(&file);
        // Prefixes therefore stay part of the names, and localName removes them.
        x_.setNamespaceProcessing(false);
        while (!x_.atEnd() && why_.isEmpty()) {
            const QXmlStreamReader::TokenType t = x_.readNext();
            if (!checkToken(t))
                break;
            if (t == QXmlStreamReader::StartElement) {
                const QStringRef n = localName();
                if (n == QLatin1String("database") || n == QLatin1String("databaseinfo")) {
                    // Both elements may carry the replica identifier; a later one that is not
                    // empty replaces an earlier one.
                    const QString id = x_.attributes().value(QLatin1String("replicaid")).toString();
                    if (!id.isEmpty())
                        out_.replicaId = id;
                    if (n == QLatin1String("database"))
                        continue; // its children are read in this loop
                    skip();
                } else if (n == QLatin1String("document")) {
                    readDocument();
                } else if (n == QLatin1String("view") || n == QLatin1String("folder")) {
                    readView(n == QLatin1String("folder"));
                } else if (n == QLatin1String("outline")) {
                    readOutline();
                } else {
                    skip();
                }
            }
        }
        if (why_.isEmpty() && x_.hasError())
            fail(xmlError());
        if (!why_.isEmpty())
            return why_;
        // The maps are built last, when the file is known to be good and positions no longer
        // change. If two documents share an identifier, the later one is found by it.
        for (int i = 0; i < out_.docs.size(); ++i) {
            if (!out_.docs.at(i).unid.isEmpty())
                out_.byUnid.insert(out_.docs.at(i).unid.toUpper(), i);
            if (!out_.docs.at(i).noteId.isEmpty())
                out_.byNoteId.insert(out_.docs.at(i).noteId.toLower(), i);
        }
        return QString();
    }

private:
    // "dxl:item" gives "item". The result points into the reader's buffer, so it must not be used
    // after the next token is read; places that need it longer turn it into a QString.
    QStringRef localName() const
    {
        const QStringRef n = x_.name();
        const int colon = n.indexOf(QLatin1Char(':'));
        return colon < 0 ? n : n.mid(colon + 1);
    }

    QString xmlError() const
    {
        if (x_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return QStringLiteral("the file ends before its last element is closed (it was cut)");
        return QStringLiteral("it is not well-formed XML (line %1: %2)")
            .arg(x_.lineNumber())
            .arg(x_.errorString());
    }

    // Keeps the first reason, since later errors can be mere results of it. It gives false so that
    // checks can end with "return fail(...)".
    bool fail(const QString &why)
    {
        if (why_.isEmpty())
            why_ = why;
        return false;
    }

    // Refuses what a DXL export never needs and what could make the reader expand or
    // fetch text: internal DTD subsets, entity declarations and entity references.
    bool checkToken(QXmlStreamReader::TokenType t)
    {
        switch (t) {
        case QXmlStreamReader::DTD:
            // A document type without an internal subset is accepted, since exports may name their
            // DTD that way.
            if (x_.text().contains(QLatin1Char('[')) || !x_.entityDeclarations().isEmpty() ||
                !x_.notationDeclarations().isEmpty())
                return fail(QStringLiteral("it declares an internal DTD subset"));
            return true;
        // The five predefined entities, such as &amp;, arrive as ordinary characters and do not
        // get here.
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("it refers to the entity \"%1\"").arg(x_.name().toString()));
        case QXmlStreamReader::Invalid:
            return fail(xmlError());
        case QXmlStreamReader::StartElement:
            if (x_.attributes().size() > 1000)
                return fail(QStringLiteral("an element has too many attributes"));
            return true;
        default:
            return true;
        }
    }

    // Reads the next token inside the current element; false at its end or on failure.
    bool nextInside(int &depth)
    {
        // The base of all nested reading. The caller starts depth at 0; a child's start tag makes
        // it 1, and an end tag at 0 is the element's own. After an end tag, depth is already one
        // less than the level of the element that closed. A caller that lets a helper consume a
        // child must lower depth itself, because the helper has eaten the child's end tag.
        while (!x_.atEnd()) {
            const QXmlStreamReader::TokenType t = x_.readNext();
            if (!checkToken(t))
                return false;
            if (t == QXmlStreamReader::StartElement) {
                // The depth counts from the element being read, so each helper starts again at 0.
                if (++depth > limits().maxDepth)
                    return fail(
                        QStringLiteral("its elements are nested deeper than %1").arg(limits().maxDepth));
                return true;
            }
            if (t == QXmlStreamReader::EndElement) {
                if (depth-- == 0)
                    return false;
                return true;
            }
            if (t == QXmlStreamReader::Characters)
                return true;
        }
        // Input that ends here leaves the element open, which is an error even if the XML reader
        // reports none.
        if (x_.hasError())
            fail(xmlError());
        else
            fail(QStringLiteral("the file ends before its last element is closed (it was cut)"));
        return false;
    }

    void skip()
    {
        int depth = 0;
        while (nextInside(depth)) {
        }
    }

    // The text of the current element and its descendants; <break/> is a line feed.
    QString elementText(qint64 limit)
    {
        // Callers that go on to use the text must look at why_: on failure the result is empty or
        // cut short. Reaching the limit refuses the file instead of shortening the text.
        QString text;
        int depth = 0;
        while (nextInside(depth)) {
            if (x_.isCharacters()) {
                if (text.size() + x_.text().size() > limit) {
                    fail(QStringLiteral("a block of text is larger than %1 bytes").arg(limit));
                    return QString();
                }
                text += x_.text();
            } else if (x_.isStartElement() && localName() == QLatin1String("break")) {
                text += QLatin1Char('\n');
            }
        }
        return text;
    }

    QByteArray base64Block()
    {
        const QString text = elementText(limits().maxBase64Chars);
        // A text that was cut off would still decode to something, so a failure gives no bytes at
        // all.
        if (!why_.isEmpty())
            return QByteArray();
        return QByteArray::fromBase64(text.toLatin1());
    }

    void readDocument()
    {
        DxlDoc doc;
        const qint64 start = x_.characterOffset();
        const QString form = x_.attributes().value(QLatin1String("form")).toString();
        // The form attribute becomes an ordinary item so that formulas can compare it. It is added
        // first, so an item of the same name later in the document is ignored.
        if (!form.isEmpty()) {
            DxlItem f;
            f.name = QStringLiteral("Form");
            f.text = form;
            f.values = QStringList{form};
            doc.items.append(f);
        }
        // Parts are collected across all items of the document, because one MIME body can be
        // spread over several items named Body.
        QVector<RawPart> mimeParts;
        int depth = 0;
        while (nextInside(depth)) {
            // Only direct children count; the same names deeper inside belong to other elements.
            if (!x_.isStartElement() || depth != 1)
                continue;
            const QStringRef n = localName();
            if (n == QLatin1String("noteinfo")) {
                doc.unid = x_.attributes().value(QLatin1String("unid")).toString();
                doc.noteId = x_.attributes().value(QLatin1String("noteid")).toString();
                readNoteInfo(doc);
                // readNoteInfo has consumed the end tag, so the level is corrected here; otherwise
                // later children would not be seen at depth 1.
                --depth;
            } else if (n == QLatin1String("item")) {
                if (doc.items.size() >= limits().maxItemsPerDocument) {
                    fail(QStringLiteral("a document has more than %1 items")
                             .arg(limits().maxItemsPerDocument));
                    return;
                }
                readItem(doc, mimeParts);
                --depth;
            }
        }
        if (!why_.isEmpty())
            return;
        // Runs after all items, when the parts are complete and a Body to be replaced is already
        // in the list.
        finishMimeBody(mimeParts, doc);
        const qint64 size = x_.characterOffset() - start;
        doc.size = qint32(qBound<qint64>(0, size, 0x7fffffff));
        out_.docs.append(doc);
    }

    void readNoteInfo(DxlDoc &doc)
    {
        int depth = 0;
        // The name of the direct child being read; the datetime one level below it carries the
        // value.
        QString current;
        while (nextInside(depth)) {
            if (x_.isStartElement() && depth == 1) {
                current = localName().toString();
            } else if (x_.isStartElement() && localName() == QLatin1String("datetime") && depth == 2) {
                const QString text = elementText(256);
                --depth;
                double days = 0;
                // An unreadable time leaves the flag unset, so the document simply has no such
                // time.
                if (!parseDxlDateTime(text, days))
                    continue;
                if (current == QLatin1String("created")) {
                    doc.created = days;
                    doc.hasCreated = true;
                } else if (current == QLatin1String("modified")) {
                    doc.modified = days;
                    doc.hasModified = true;
                }
            }
        }
    }

    void readRichText(QString &text)
    {
        int depth = 0;
        QVector<int> skipAt; // depths of elements whose content is not text
        // Content of these elements is data or settings, not text of the body; without the list,
        // encoded pictures and formulas would show up in it.
        static const QSet<QString> kNoText{
            QStringLiteral("picture"),  QStringLiteral("notesbitmap"), QStringLiteral("gif"),
            QStringLiteral("jpeg"),     QStringLiteral("png"),         QStringLiteral("objectref"),
            QStringLiteral("filedata"), QStringLiteral("imagemap"),    QStringLiteral("attachmentref"),
            QStringLiteral("code"),     QStringLiteral("pardef"),      QStringLiteral("compositedata")};
        while (nextInside(depth)) {
            if (x_.isStartElement()) {
                const QString n = localName().toString();
                // Remembers the level at which skipping began. An element opened at depth 4 is
                // stored as 4; its end tag leaves depth at 3, and 4 equals 3 + 1, so the entry is
                // removed. Skipped elements can be nested, and text is taken again only when the
                // list is empty.
                if (kNoText.contains(n))
                    skipAt.append(depth);
                else if (skipAt.isEmpty() && n == QLatin1String("break"))
                    text += QLatin1Char('\n');
            } else if (x_.isEndElement()) {
                const QStringRef n = localName();
                if (!skipAt.isEmpty() && skipAt.last() == depth + 1)
                    skipAt.removeLast();
                else if (skipAt.isEmpty() && (n == QLatin1String("par") || n == QLatin1String("tablecell")))
                    text += QLatin1Char('\n');
            } else if (x_.isCharacters() && skipAt.isEmpty() && !x_.isWhitespace()) {
                if (text.size() > limits().maxBase64Chars) {
                    fail(QStringLiteral("a rich text is larger than %1 bytes").arg(limits().maxBase64Chars));
                    return;
                }
                text += x_.text();
            }
        }
        // Each paragraph ends with a line feed, so the last ones would show as empty lines at the
        // end.
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
    }

    void readMime(QVector<RawPart> &parts)
    {
        int depth = 0;
        while (nextInside(depth)) {
            if (!x_.isStartElement() || depth != 1 || localName() != QLatin1String("mimepart"))
                continue;
            RawPart part;
            QByteArray content;
            bool encoded = false;
            int d = 0;
            while (nextInside(d)) {
                if (x_.isStartElement() && d == 1 && localName() == QLatin1String("mimeheader")) {
                    const QString name = x_.attributes().value(QLatin1String("name")).toString();
                    const QString value = elementText(65536);
                    --d;
                    // The presence of this header decides how the content is treated below,
                    // whatever encoding it names.
                    if (name.compare(QLatin1String("Content-Transfer-Encoding"), Qt::CaseInsensitive) == 0)
                        encoded = true;
                    part.headers += name.toUtf8() + ": " + value.toUtf8() + "\r\n";
                } else if (x_.isCharacters() && d == 0) {
                    if (content.size() + x_.text().size() > limits().maxBase64Chars) {
                        fail(QStringLiteral("a MIME part is larger than %1 bytes")
                                 .arg(limits().maxBase64Chars));
                        return;
                    }
                    content += x_.text().toUtf8();
                }
            }
            --depth;
            if (!encoded) {
                // Unencoded content arrives as XML text: it is handed over as UTF-8.
                part.headers = stripCharset(part.headers);
            } else {
                // Removes the line ends and indentation that the XML puts around an encoded block.
                content = content.trimmed();
            }
            part.body = content;
            parts.append(part);
        }
    }

    // The XML reader has already turned the text into Unicode and it is stored as UTF-8, so the
    // declared set no longer fits. "text/html; charset=iso-8859-1" becomes "text/html;
    // charset=utf-8". A part without a content type line gets none, and empty lines are dropped.
    static QByteArray stripCharset(const QByteArray &headers)
    {
        QByteArray out;
        for (QByteArray line : headers.split('\n')) {
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            if (line.toLower().startsWith("content-type:")) {
                QString value = QString::fromUtf8(line.mid(13)).trimmed();
                value.remove(QRegularExpression(QStringLiteral(";\\s*charset\\s*=\\s*\"?[^;\"]*\"?"),
                                                QRegularExpression::CaseInsensitiveOption));
                line = "Content-Type: " + value.toUtf8() + "; charset=utf-8";
            }
            out += line + "\r\n";
        }
        return out;
    }

    void readItem(DxlDoc &doc, QVector<RawPart> &mimeParts)
    {
        DxlItem item;
        item.name = x_.attributes().value(QLatin1String("name")).toString();
        // Turned off for items that only deliver MIME parts; finishMimeBody makes their Body item
        // later.
        bool keep = true;
        int depth = 0;
        while (nextInside(depth)) {
            if (!x_.isStartElement() || depth != 1)
                continue;
            const QString n = localName().toString();
            if (n == QLatin1String("text")) {
                const QString t = elementText(limits().maxBase64Chars);
                item.values = QStringList{t};
                item.type = kText;
            } else if (n == QLatin1String("number")) {
                // Numbers stay text as exported, without surrounding spaces.
                item.values = QStringList{elementText(256).trimmed()};
                item.type = kNumbers;
            } else if (n == QLatin1String("datetime")) {
                item.values = QStringList{dateValue(elementText(256))};
                item.type = kDateTimes;
            } else if (n == QLatin1String("textlist") || n == QLatin1String("numberlist") ||
                       n == QLatin1String("datetimelist")) {
                item.type = n == QLatin1String("textlist")     ? kText
                            : n == QLatin1String("numberlist") ? kNumbers
                                                               : kDateTimes;
                readList(item);
            } else if (n == QLatin1String("richtext")) {
                QString text;
                readRichText(text);
                item.type = kRichText;
                item.values = QStringList{text};
            } else if (n == QLatin1String("rawitemdata")) {
                const int type = x_.attributes().value(QLatin1String("type")).toInt();
                const QByteArray raw = base64Block();
                if (type == 502) {
                    readRfc822Item(raw, item);
                } else if (type == 19 && item.name.compare(QLatin1String("Body"), Qt::CaseInsensitive) == 0) {
                    // An item of type 19 gives one part at most, and an unreadable one is left out
                    // without refusing the file.
                    RawPart part;
                    if (readMimePartItem(raw, part))
                        mimeParts.append(part);
                    keep = false;
                } else {
                    item.type = type;
                    // Raw data of other types is decoded but not kept; the item remains with its
                    // type number, so hasItem and getItemType still answer.
                    item.values = QStringList{QString()};
                }
            } else if (n == QLatin1String("mime")) {
                readMime(mimeParts);
                keep = false;
            } else if (n == QLatin1String("object")) {
                readObject(doc);
                // The file itself goes to the document's list of files; the item records only that
                // there is an attachment.
                item.type = kAttachment;
                item.values = QStringList{QString()};
            } else {
                skip();
            }
            --depth;
        }
        if (!keep || !why_.isEmpty())
            return;
        // Only readRfc822Item sets the text itself; the other forms get it here from their values.
        if (item.text.isEmpty())
            item.text = item.values.join(QLatin1Char(';'));
        // The first item of a name is the one the calls see; later ones add nothing.
        if (doc.itemIndex(item.name) < 0)
            doc.items.append(item);
    }

    QString dateValue(const QString &text)
    {
        double days = 0;
        // An unreadable date becomes an empty value, so a list keeps its number of entries.
        return parseDxlDateTime(text, days) ? dateText(days) : QString();
    }

    void readList(DxlItem &item)
    {
        int depth = 0;
        while (nextInside(depth)) {
            if (!x_.isStartElement())
                continue;
            const QStringRef n = localName();
            if (n == QLatin1String("datetimepair") && depth == 1) {
                QStringList pair;
                int d = 0;
                while (nextInside(d))
                    if (x_.isStartElement() && localName() == QLatin1String("datetime")) {
                        pair << dateValue(elementText(256));
                        --d;
                    }
                --depth;
                // A time range is one value with both ends, as "start - end".
                item.values << pair.join(QStringLiteral(" - "));
            } else if (n == QLatin1String("datetime")) {
                item.values << dateValue(elementText(256));
                --depth;
            } else {
                item.values << elementText(limits().maxBase64Chars).trimmed();
                --depth;
            }
        }
    }

    void readObject(DxlDoc &doc)
    {
        int depth = 0;
        while (nextInside(depth)) {
            // The file element may sit at any depth inside the object.
            if (!x_.isStartElement() || localName() != QLatin1String("file"))
                continue;
            DxlFile f;
            f.name = x_.attributes().value(QLatin1String("name")).toString();
            int d = 0;
            while (nextInside(d)) {
                if (x_.isStartElement() && localName() == QLatin1String("filedata")) {
                    f.data = base64Block();
                    --d;
                }
            }
            --depth;
            // After a failure the data may be incomplete, so the attachment is not recorded.
            if (!why_.isEmpty())
                return;
            doc.files.append(f);
        }
    }

    void readView(bool folder)
    {
        DxlView v;
        v.folder = folder;
        // Aliases may be part of the name: "Inbox|($Inbox)" gives the names "Inbox" and
        // "($Inbox)". The alias attribute is added after them, so the first name stays the
        // displayed one.
        for (const QString &part :
             x_.attributes().value(QLatin1String("name")).toString().split(QLatin1Char('|')))
            v.names << part.trimmed();
        const QString alias = x_.attributes().value(QLatin1String("alias")).toString();
        if (!alias.isEmpty())
            v.names << alias;
        int depth = 0;
        bool selection = false;
        while (nextInside(depth)) {
            if (!x_.isStartElement())
                continue;
            const QStringRef n = localName();
            if (n == QLatin1String("noteinfo")) {
                v.unid = x_.attributes().value(QLatin1String("unid")).toString();
            } else if (n == QLatin1String("code") && depth == 1) {
                // A view can have several code elements. Each one sets the flag anew, so only the
                // formula inside the one for the selection event is kept.
                selection = x_.attributes().value(QLatin1String("event")) == QLatin1String("selection");
            } else if (n == QLatin1String("formula") && depth == 2 && selection) {
                v.formula = elementText(65536).trimmed();
                --depth;
            }
        }
        if (why_.isEmpty())
            out_.views.append(v);
    }

    void readOutline()
    {
        // Nested entries are stored as one flat list in the order of their start tags, so the
        // levels of the outline are not kept.
        DxlOutline o;
        o.name = x_.attributes().value(QLatin1String("name")).toString();
        int depth = 0;
        while (nextInside(depth)) {
            if (!x_.isStartElement())
                continue;
            const QStringRef n = localName();
            if (n == QLatin1String("outlineentry")) {
                DxlOutlineEntry e;
                e.label = x_.attributes().value(QLatin1String("label")).toString();
                o.entries.append(e);
            } else if (n == QLatin1String("namedelementlink") && !o.entries.isEmpty()) {
                // The link stands inside its entry, and that entry is the last one added when the
                // link is met.
                o.entries.last().target = x_.attributes().value(QLatin1String("name")).toString();
                o.entries.last().kind = outlineKind(x_.attributes().value(QLatin1String("type")).toString());
            }
        }
        if (why_.isEmpty())
            out_.outlines.append(o);
    }

    QString path_;
    DxlData &out_;
    QXmlStreamReader x_;
    QString why_;
};

// --- the objects -------------------------------------------------------------------------

class DxlSession;
class DxlDatabase;

class DxlDateTime : public DateTime
{
public:
    explicit DxlDateTime(const NVariant &v) : value_(v) {}
    NVariant getDateValue() override
    {
        Faults::instance().enter("getDateValue");
        QMutexLocker lock(&mutex_);
        return value_;
    }
    void setDateValue(const NVariant &date) override
    {
        Faults::instance().enter("setDateValue");
        // A fresh date is made from the number, so the object holds a date whatever type came in.
        const NVariant v = NVariant::fromDate(date.toDouble());
        QMutexLocker lock(&mutex_);
        value_ = v;
    }
    // The amount is in seconds: 3,600 adds 1/24 of a day. A value that is not a date stays as it
    // is.
    void shiftDateTime(qint32 amount, VBool) override
    {
        Faults::instance().enter("shiftDateTime");
        QMutexLocker lock(&mutex_);
        if (value_.isDate())
            value_ = NVariant::fromDate(value_.toDouble() + double(amount) / 86400.0);
    }
    void initDateTime() override
    {
        Faults::instance().enter("initDateTime");
        QMutexLocker lock(&mutex_);
        value_ = NVariant::fromDate(oleDateFromMs(QDateTime::currentMSecsSinceEpoch()));
    }

private:
    QMutex mutex_;
    NVariant value_;
};

// Owns the settings from notes.ini, the parse cache and the set of refused formulas. dataDir_ and
// ini_ are set in the constructor and only read afterwards, so they need no lock; mutex_ guards
// cache_ and refused_.
class DxlSession : public Session
{
public:
    explicit DxlSession(const QString &dataDir) : dataDir_(QDir::cleanPath(dataDir)) { readIni(); }

    void initialise(const QString &) override { Faults::instance().enter("initialise"); }
    NRef<Database> openDatabase(const QString &server, const QString &file, VBool flag) override;
    QString readSetting(const QString &name, VBool) override
    {
        Faults::instance().enter("readSetting");
        // Keys are stored in lower case, so the name is found in any case; an unknown name gives
        // an empty string.
        return ini_.value(name.toLower());
    }
    NRef<DateTime> createDateTime(const QString &text) override
    {
        Faults::instance().enter("createDateTime");
        // The words are compared first, then the DXL form is tried, then the mail header form.
        // Text that fits none still gives an object, whose value is not a date; searchDocuments
        // then applies no time limit.
        const QString t = text.trimmed().toLower();
        const QDate today = QDate::currentDate();
        NVariant v;
        if (t == QLatin1String("today"))
            v = NVariant::fromDate(QDate(1899, 12, 30).daysTo(today));
        else if (t == QLatin1String("yesterday"))
            v = NVariant::fromDate(QDate(1899, 12, 30).daysTo(today) - 1);
        else if (t == QLatin1String("tomorrow"))
            v = NVariant::fromDate(QDate(1899, 12, 30).daysTo(today) + 1);
        else if (t == QLatin1String("now"))
            v = NVariant::fromDate(oleDateFromMs(QDateTime::currentMSecsSinceEpoch()));
        else {
            double days = 0;
            if (parseDxlDateTime(text, days))
                v = NVariant::fromDate(days);
            else if (const qint64 ms = parseRfc822Date(text))
                v = NVariant::fromDate(oleDateFromMs(ms));
        }
        return NRef<DateTime>(new DxlDateTime(v));
    }
    NVariant evaluate(const QString &formula, const NRef<Document> &document) override;
    QString getUserName() override
    {
        Faults::instance().enter("getUserName");
        return ini_.value(QStringLiteral("username"));
    }
    VBool getSessionFlag() override
    {
        Faults::instance().enter("getSessionFlag");
        return flag_.load();
    }
    void setSessionFlag(VBool value) override
    {
        Faults::instance().enter("setSessionFlag");
        flag_.store(value ? kVTrue : kVFalse);
    }

    // Items ask this at the time of the call, so switching the flag also changes the type reported
    // by items already handed out.
    bool convertsMime() const { return flag_.load() != 0; }
    // Reports a formula once per session.
    void refuseFormula(const QString &formula, const QString &why, const QString &where)
    {
        {
            // Only the formula is the key, so the same formula refused again for another view or
            // search stays silent. The lock ends before the journal is written.
            QMutexLocker lock(&mutex_);
            if (refused_.contains(formula))
                return;
            refused_.insert(formula);
        }
        journalWrite(QStringLiteral("Lotus Notes: the formula \"%1\" is not supported (%2)%3")
                         .arg(formula.left(200), why, where));
    }

private:
    void readIni()
    {
        QFile f(dataDir_ + QStringLiteral("/notes.ini"));
        // A file over 1 MiB is not read; then, as when there is none, settings are simply empty.
        if (f.size() > (1 << 20) || !f.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // Only the first "=" splits the line, so "UserName=CN=Ann Lee/O=Acme" gives the key
            // "username" and the value "CN=Ann Lee/O=Acme".
            const int eq = line.indexOf(QLatin1Char('='));
            if (line.startsWith(QLatin1Char('[')) || eq <= 0)
                continue;
            const QString key = line.left(eq).trimmed().toLower();
            // When a key is repeated, its first line counts.
            if (!ini_.contains(key))
                ini_.insert(key, line.mid(eq + 1).trimmed());
        }
    }

public:
    // The export as it is now, parsed again when it changed; null when it is refused.
    DataPtr load(const QString &path, const QString &shown);
    // The same for a database already open: when the export is refused now (a damaged
    // or half-written file), its last good reading.
    DataPtr current(const QString &path, const QString &shown);

private:
    struct Cached
    {
        // Also kept for a refused file, so it is parsed and reported once, and again only after it
        // has changed.
        FileStamp stamp;
        DataPtr data;     // null: the file was refused
        DataPtr lastGood; // kept only while data is null
    };

    QString dataDir_;
    QHash<QString, QString> ini_;
    // On from the start: MIME bodies are reported as rich text until a caller turns this off.
    std::atomic<VBool> flag_{kVTrue};
    QMutex mutex_;
    QHash<QString, Cached> cache_;
    QSet<QString> refused_;
};

class DxlDocument;

// An open database reads its export as it is now: every call that starts from the
// database takes the current parse, and the documents, views and results it gives keep
// the parse they came from. So a record that keeps a database sees a rewritten export,
// and an older parse is freed with the last object that reads it.
class DxlDatabase : public Database
{
public:
    DxlDatabase(const NRef<DxlSession> &session, const QString &path, const QString &shown)
        : session_(session), path_(path), shown_(shown)
    {
    }

    NRef<Session> getParentSession() override
    {
        Faults::instance().enter("getParentSession");
        return session_;
    }
    NVariant getViews() override;
    NRef<View> getView(const QString &name) override;
    NRef<Outline> getOutline(const QString &name) override;
    NRef<DocumentCollection> searchDocuments(const QString &formula, const NRef<DateTime> &since,
                                             qint32 maximum) override;
    VBool getDatabaseFlag() override
    {
        Faults::instance().enter("getDatabaseFlag");
        return flag_.load();
    }
    void setDatabaseFlag(VBool value) override
    {
        Faults::instance().enter("setDatabaseFlag");
        flag_.store(value ? kVTrue : kVFalse);
    }
    NRef<Document> getDocumentByPrimaryId(const QString &id) override
    {
        Faults::instance().enter("getDocumentByPrimaryId");
        // Taken once for each call, so that the position and the document come from the same parse
        // even if the export changes in between.
        const DataPtr d = data();
        return documentAt(d, d->byUnid.value(id.toUpper(), -1));
    }
    NRef<Document> getDocumentBySecondaryId(const QString &id) override
    {
        Faults::instance().enter("getDocumentBySecondaryId");
        const DataPtr d = data();
        return documentAt(d, d->byNoteId.value(id.toLower(), -1));
    }

    NRef<Document> documentAt(const DataPtr &data, int index);
    // The current parse of the export (never null).
    DataPtr data() const
    {
        if (DataPtr d = session_->current(path_, shown_))
            return d;
        // An empty parse stands in when there is no good reading at all, so callers can look
        // things up without a null check and just find nothing.
        static const DataPtr none = std::make_shared<DxlData>();
        return none;
    }
    DxlSession *session() const { return session_.get(); }

private:
    NRef<DxlSession> session_;
    QString path_;
    QString shown_;
    std::atomic<VBool> flag_{kVFalse};
};

// The item pointer leads into the parse; data_ keeps that parse alive, and because it is const its
// lists never move. DxlAttachment relies on the same rule.
class DxlItemObject : public Item
{
public:
    DxlItemObject(const NRef<DxlSession> &session, const DataPtr &data, const DxlItem *item)
        : session_(session), data_(data), item_(item)
    {
    }
    QString getItemText() override
    {
        Faults::instance().enter("getItemText");
        return item_->text;
    }
    qint32 getItemType() override
    {
        Faults::instance().enter("getItemType");
        // With the session flag on, a MIME body is read as converted rich text.
        if (item_->mimeBody)
            return session_->convertsMime() ? qint32(kRichText) : qint32(kMimePart);
        return item_->type;
    }

private:
    NRef<DxlSession> session_;
    DataPtr data_;
    const DxlItem *item_;
};

class DxlContentPart : public ContentPart
{
public:
    explicit DxlContentPart(const QString &charset) : charset_(charset) {}
    QString getPartCharset() override
    {
        Faults::instance().enter("getPartCharset");
        return charset_;
    }

private:
    QString charset_;
};

class DxlAttachment : public Attachment
{
public:
    DxlAttachment(const DataPtr &data, const DxlFile *file) : data_(data), file_(file) {}
    qint32 getAttachmentSize() override
    {
        Faults::instance().enter("getAttachmentSize");
        return qint32(qMin<qint64>(file_->data.size(), 0x7fffffff));
    }
    void extractTo(const QString &path) override
    {
        Faults::instance().enter("extractTo");
        QFile out(path);
        // Never overwrites: the caller picks a new name.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            out.write(file_->data) != file_->data.size())
            throw ComError(kFail, QStringLiteral("Notes"),
                           QStringLiteral("The attachment cannot be written to %1").arg(path));
    }

private:
    DataPtr data_;
    const DxlFile *file_;
};

// A position in one parse. It is made only by documentAt, which checks the index, so doc needs no
// check of its own.
class DxlDocument : public Document
{
public:
    DxlDocument(const NRef<DxlDatabase> &db, const DataPtr &data, int index)
        : db_(db), data_(data), index_(index)
    {
    }

    const DxlDoc &doc() const { return data_->docs.at(index_); }
    int index() const { return index_; }
    const DxlData *data() const { return data_.get(); }

    NRef<Database> getParentDatabase() override
    {
        Faults::instance().enter("getParentDatabase");
        return db_;
    }
    QString getPrimaryId() override
    {
        Faults::instance().enter("getPrimaryId");
        return doc().unid;
    }
    QString getSecondaryId() override
    {
        Faults::instance().enter("getSecondaryId");
        return doc().noteId;
    }
    QString getDocumentLink() override
    {
        Faults::instance().enter("getDocumentLink");
        // The middle part, which can name a view, is 0, so the link leads to the document alone.
        return QStringLiteral("Notes:///%1/0/%2").arg(data_->replicaId, doc().unid);
    }
    qint32 getDocumentSize() override
    {
        Faults::instance().enter("getDocumentSize");
        return doc().size;
    }
    NVariant getFolderRefs() override
    {
        Faults::instance().enter("getFolderRefs");
        QVector<NVariant> refs;
        for (const QString &r : doc().folderRefs())
            refs << NVariant::fromText(folderNameOf(r));
        return NVariant::fromArray(refs);
    }
    NVariant getDocumentTimeA() override
    {
        Faults::instance().enter("getDocumentTimeA");
        // Time A is the time of change and time B the time of creation; an empty variant means the
        // export had none.
        return doc().hasModified ? NVariant::fromDate(doc().modified) : NVariant();
    }
    NVariant getDocumentTimeB() override
    {
        Faults::instance().enter("getDocumentTimeB");
        return doc().hasCreated ? NVariant::fromDate(doc().created) : NVariant();
    }
    VBool hasItem(const QString &name) override
    {
        Faults::instance().enter("hasItem");
        return doc().itemIndex(name) >= 0 ? kVTrue : kVFalse;
    }
    NRef<Item> getItem(const QString &name) override
    {
        Faults::instance().enter("getItem");
        const int i = doc().itemIndex(name);
        if (i < 0)
            return nullptr;
        return NRef<Item>(
            new DxlItemObject(NRef<DxlSession>(db_->session()), data_, &doc().items.at(i)));
    }
    NRef<ContentPart> getContentPart(const QString &name) override
    {
        Faults::instance().enter("getContentPart");
        const int i = doc().itemIndex(name);
        // Items of other origin have no content part, even when they are called Body.
        if (i < 0 || !doc().items.at(i).mimeBody)
            return nullptr;
        return NRef<ContentPart>(new DxlContentPart(doc().items.at(i).charset));
    }
    NRef<Attachment> getAttachment(const QString &name) override
    {
        Faults::instance().enter("getAttachment");
        for (const DxlFile &f : doc().files)
            if (f.name == name)
                return NRef<Attachment>(new DxlAttachment(data_, &f));
        return nullptr;
    }

private:
    // A folder identifier as the folder's name; names, aliases and unknown values as
    // they stand.
    QString folderNameOf(const QString &ref) const
    {
        // Only folders with an identifier and a name can translate a reference; its first name is
        // given, not an alias.
        for (const DxlView &v : data_->views)
            if (v.folder && !v.unid.isEmpty() && !v.names.isEmpty() &&
                ref.compare(v.unid, Qt::CaseInsensitive) == 0)
                return v.names.first();
        return ref;
    }

    NRef<DxlDatabase> db_;
    DataPtr data_;
    int index_;
};

NRef<Document> DxlDatabase::documentAt(const DataPtr &data, int index)
{
    if (!data || index < 0 || index >= data->docs.size())
        return nullptr;
    return NRef<Document>(new DxlDocument(NRef<DxlDatabase>(this), data, index));
}

// The index of a document of that parse, or -1 for a null or foreign one.
int indexIn(const NRef<Document> &doc, const DataPtr &data)
{
    // A position means something only within its own parse: in a rewritten export the same number
    // may be another document. The parses are therefore compared by address, and a mismatch gives
    // -1, which ends an iteration instead of continuing at a wrong place.
    const auto *d = dynamic_cast<const DxlDocument *>(doc.get());
    return d && d->data() == data.get() ? d->index() : -1;
}

// Lists the documents of one parse in export order by testing them one after another, without
// building a list. The constructor's initialisers need data_ and index_ set before formula_,
// because view() uses both; the order of the member declarations provides this.
class DxlViewObject : public View
{
public:
    DxlViewObject(const NRef<DxlDatabase> &db, const DataPtr &data, int index)
        : db_(db), data_(data), index_(index), formula_(view().formula)
    {
        // Folders do not use their formula, so a bad one is reported only for views.
        if (!view().folder && !formula_.isValid())
            db_->session()->refuseFormula(
                view().formula, formula_.error(),
                QStringLiteral("; the view \"%1\" lists nothing").arg(view().names.value(0)));
    }
    const DxlView &view() const { return data_->views.at(index_); }

    QString getViewName() override
    {
        Faults::instance().enter("getViewName");
        return view().names.value(0);
    }
    VBool isFolder() override
    {
        Faults::instance().enter("isFolder");
        return view().folder ? kVTrue : kVFalse;
    }
    QString getSelectionFormula() override
    {
        Faults::instance().enter("getSelectionFormula");
        return view().formula;
    }
    NRef<Document> getFirstDocument() override
    {
        Faults::instance().enter("getFirstDocument");
        return nextFrom(0);
    }
    NRef<Document> getNextDocument(const NRef<Document> &previous) override
    {
        Faults::instance().enter("getNextDocument");
        const int i = indexIn(previous, data_);
        return i < 0 ? nullptr : nextFrom(i + 1);
    }

private:
    bool holds(const DxlDoc &doc) const
    {
        if (view().folder) {
            // A folder holds the documents whose folder references name it.
            for (const QString &ref : doc.folderRefs())
                if ((!view().unid.isEmpty() && ref.compare(view().unid, Qt::CaseInsensitive) == 0) ||
                    view().names.contains(ref, Qt::CaseInsensitive))
                    return true;
            return false;
        }
        // A valid formula that does not select, such as one that counts attachments, also makes
        // the view empty.
        return formula_.isValid() && formula_.resultKind() == Formula::Select &&
               formula_.selects(FormulaDoc(&doc));
    }
    // Gives the first matching document at or after start. If 1 and 3 of five documents match, the
    // calls start at 0, 2 and 4 and give 1, 3 and null.
    NRef<Document> nextFrom(int start)
    {
        const QVector<DxlDoc> &docs = data_->docs;
        for (int i = start; i < docs.size(); ++i)
            if (holds(docs.at(i)))
                return db_->documentAt(data_, i);
        return nullptr;
    }

    NRef<DxlDatabase> db_;
    DataPtr data_;
    int index_;
    Formula formula_;
};

// Holds positions, not documents; each document object is made when it is asked for.
class DxlCollection : public DocumentCollection
{
public:
    DxlCollection(const NRef<DxlDatabase> &db, const DataPtr &data, const QVector<int> &docs)
        : db_(db), data_(data), docs_(docs)
    {
    }
    NRef<Document> getFirstResult() override
    {
        Faults::instance().enter("getFirstResult");
        return docs_.isEmpty() ? nullptr : db_->documentAt(data_, docs_.first());
    }
    NRef<Document> getNextResult(const NRef<Document> &previous) override
    {
        Faults::instance().enter("getNextResult");
        // A foreign or null document gives -1, which is never in the list, so the answer is null.
        // A refused search has no parse and an empty list, and takes the same path.
        const int pos = docs_.indexOf(indexIn(previous, data_));
        return pos < 0 || pos + 1 >= docs_.size() ? nullptr : db_->documentAt(data_, docs_.at(pos + 1));
    }

private:
    NRef<DxlDatabase> db_;
    DataPtr data_;
    QVector<int> docs_;
};

class DxlOutlineEntryObject : public OutlineEntry
{
public:
    DxlOutlineEntryObject(const DataPtr &data, int outline, int entry)
        : data_(data), outline_(outline), entry_(entry)
    {
    }
    const DxlOutlineEntry &e() const { return data_->outlines.at(outline_).entries.at(entry_); }
    qint32 getEntryKind() override
    {
        Faults::instance().enter("getEntryKind");
        return e().kind;
    }
    QString getEntryTarget() override
    {
        Faults::instance().enter("getEntryTarget");
        return e().target;
    }
    QString getEntryLabel() override
    {
        Faults::instance().enter("getEntryLabel");
        return e().label;
    }
    int outline() const { return outline_; }
    int entry() const { return entry_; }

private:
    DataPtr data_;
    int outline_;
    int entry_;
};

class DxlOutlineObject : public Outline
{
public:
    DxlOutlineObject(const DataPtr &data, int outline) : data_(data), outline_(outline) {}
    NRef<OutlineEntry> getFirstEntry() override
    {
        Faults::instance().enter("getFirstEntry");
        return entryAt(0);
    }
    NRef<OutlineEntry> getNextEntry(const NRef<OutlineEntry> &previous) override
    {
        Faults::instance().enter("getNextEntry");
        const auto *p = dynamic_cast<const DxlOutlineEntryObject *>(previous.get());
        // The previous entry must come from the same outline; the next one is simply the following
        // position, and null after the last.
        return p && p->outline() == outline_ ? entryAt(p->entry() + 1) : nullptr;
    }

private:
    NRef<OutlineEntry> entryAt(int i)
    {
        if (i < 0 || i >= data_->outlines.at(outline_).entries.size())
            return nullptr;
        return NRef<OutlineEntry>(new DxlOutlineEntryObject(data_, outline_, i));
    }
    DataPtr data_;
    int outline_;
};

NVariant DxlDatabase::getViews()
{
    Faults::instance().enter("getViews");
    // All views made in this loop share one parse. Their formulas are parsed here as well, so
    // unsupported ones are reported as soon as the views are listed.
    const DataPtr d = data();
    QVector<NVariant> views;
    for (int i = 0; i < d->views.size(); ++i)
        views << NVariant::fromObject(NRef<Object>(new DxlViewObject(NRef<DxlDatabase>(this), d, i)));
    return NVariant::fromArray(views);
}

NRef<View> DxlDatabase::getView(const QString &name)
{
    Faults::instance().enter("getView");
    const DataPtr d = data();
    // The first match in export order wins if two views share a name or alias.
    for (int i = 0; i < d->views.size(); ++i)
        if (d->views.at(i).names.contains(name.trimmed(), Qt::CaseInsensitive))
            return NRef<View>(new DxlViewObject(NRef<DxlDatabase>(this), d, i));
    return nullptr;
}

NRef<Outline> DxlDatabase::getOutline(const QString &name)
{
    Faults::instance().enter("getOutline");
    const DataPtr d = data();
    for (int i = 0; i < d->outlines.size(); ++i)
        if (d->outlines.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return NRef<Outline>(new DxlOutlineObject(d, i));
    return nullptr;
}

// Gives a collection even when the formula is refused, so the caller can iterate without a null
// check. Results keep the order of the export and, like the collection, belong to the parse
// current at this call.
NRef<DocumentCollection> DxlDatabase::searchDocuments(const QString &formula, const NRef<DateTime> &since,
                                                      qint32 maximum)
{
    Faults::instance().enter("searchDocuments");
    const Formula f(formula);
    if (!f.isValid() || f.resultKind() != Formula::Select) {
        session_->refuseFormula(formula, f.isValid() ? QStringLiteral("it selects no documents") : f.error(),
                                QStringLiteral("; the search finds nothing"));
        return NRef<DocumentCollection>(new DxlCollection(NRef<DxlDatabase>(this), nullptr, {}));
    }
    bool haveSince = false;
    double after = 0;
    if (since) {
        const NVariant v = since->getDateValue();
        haveSince = v.isDate();
        after = haveSince ? v.toDouble() : 0;
    }
    QVector<int> found;
    const DataPtr data = this->data();
    for (int i = 0; i < data->docs.size(); ++i) {
        const DxlDoc &d = data->docs.at(i);
        // With a start time only documents changed strictly later pass; one without a time of
        // change is left out. This check is cheap, so it comes before the formula.
        if (haveSince && !(d.hasModified && d.modified > after))
            continue;
        if (!f.selects(FormulaDoc(&d)))
            continue;
        found << i;
        // Zero or a negative maximum means no limit.
        if (maximum > 0 && found.size() >= maximum)
            break;
    }
    return NRef<DocumentCollection>(new DxlCollection(NRef<DxlDatabase>(this), data, found));
}

NVariant DxlSession::evaluate(const QString &formula, const NRef<Document> &document)
{
    Faults::instance().enter("evaluate");
    const auto *d = dynamic_cast<const DxlDocument *>(document.get());
    // A null or unknown document is evaluated as an empty one. The reference into the parse stays
    // valid because the caller holds the document during the call.
    const FormulaDoc doc(d ? &d->doc() : nullptr);
    const Formula f(formula);
    if (!f.isValid()) {
        refuseFormula(formula, f.error(), QString());
        // An empty array marks a refused formula; the other outcomes have at least one element.
        return NVariant::fromArray({});
    }
    switch (f.resultKind()) {
    case Formula::Count:
        return NVariant::fromArray({NVariant::fromDouble(f.attachmentCount(doc))});
    case Formula::Names: {
        QVector<NVariant> names;
        for (const QString &n : f.attachmentNames(doc))
            names << NVariant::fromText(n);
        // No attachments give one empty text, which keeps this case apart from a refused formula.
        if (names.isEmpty())
            names << NVariant::fromText(QString());
        return NVariant::fromArray(names);
    }
    case Formula::Select:
        break;
    }
    return NVariant::fromArray({NVariant::fromDouble(f.selects(doc) ? 1 : 0)});
}

DataPtr DxlSession::load(const QString &path, const QString &shown)
{
    // Taken before reading: if the file is rewritten during the parse, the stored stamp is the old
    // one and the next call reads the file again.
    const FileStamp stamp = FileStamp::of(path);
    {
        QMutexLocker lock(&mutex_);
        const auto it = cache_.constFind(path);
        if (it != cache_.constEnd() && it->stamp == stamp)
            return it->data;
    }
    // Parsing runs without the lock, so a large export does not hold up other databases. Two
    // threads may therefore parse the same file at once; each gets its own result and the one
    // stored last stays in the cache.
    auto data = std::make_shared<DxlData>();
    data->path = path;
    const QString why = DxlReader(path, *data).read();
    DataPtr result;
    if (why.isEmpty())
        result = data;
    else
        journalWrite(QStringLiteral("Lotus Notes: the database \"%1\" cannot be read and is left out: %2")
                         .arg(shown, why));
    // Declared before the lock and released on return, after the unlock, so freeing a large parse
    // does not happen while other threads wait.
    DataPtr replaced;
    QMutexLocker lock(&mutex_);
    Cached &entry = cache_[path];
    // The older reading is freed here unless an open document still reads it.
    replaced = entry.data ? entry.data : entry.lastGood;
    // Good A, then two bad versions, then good D: the first bad one moves A to lastGood, the
    // second keeps it there, and D clears it.
    entry.lastGood = result ? DataPtr() : replaced;
    entry.data = result;
    entry.stamp = stamp;
    lock.unlock();
    return result;
}

DataPtr DxlSession::current(const QString &path, const QString &shown)
{
    // Null means the present file is refused; the entry made by load may then still hold an older
    // reading. If there was never a good one the result is null, and DxlDatabase uses an empty
    // parse.
    if (DataPtr data = load(path, shown))
        return data;
    QMutexLocker lock(&mutex_);
    return cache_.value(path).lastGood;
}

NRef<Database> DxlSession::openDatabase(const QString &server, const QString &file, VBool)
{
    Faults::instance().enter("openDatabase");
    (void)server; // every database is a local export, whatever server holds it
    QString rel = file.trimmed();
    // Notes paths may use backslashes; from here on only "/" separates folders, so the checks
    // below see every part.
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.isEmpty())
        return nullptr;
    const QStringList parts = rel.split(QLatin1Char('/'));
    // Only plain relative paths are accepted: no leading "/", no drive or other colon, and no "."
    // or ".." part.
    if (rel.startsWith(QLatin1Char('/')) || rel.contains(QLatin1Char(':')) ||
        parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) {
        journalWrite(QStringLiteral(
                         "Lotus Notes: the database \"%1\" is outside the Notes data folder and is left out")
                         .arg(file));
        return nullptr;
    }
    QStringList candidates;
    // Candidates in order of preference: "mail\box.nsf" leads to "mail/box.dxl" and then
    // "mail/box.nsf.dxl"; "box.xml" leads to itself and then "box.xml.dxl".
    const QString lower = rel.toLower();
    if (lower.endsWith(QLatin1String(".nsf")) || lower.endsWith(QLatin1String(".ntf")))
        candidates << rel.left(rel.size() - 4) + QStringLiteral(".dxl");
    if (lower.endsWith(QLatin1String(".dxl")) || lower.endsWith(QLatin1String(".xml")))
        candidates << rel;
    candidates << rel + QStringLiteral(".dxl");
    // Symbolic links are resolved on both sides, so a link inside the folder that points elsewhere
    // is noticed. The comparison adds a "/" because otherwise "/data2/x" would seem to lie in
    // "/data".
    const QString root = QFileInfo(dataDir_).canonicalFilePath();
    for (const QString &c : candidates) {
        const QFileInfo info(dataDir_ + QLatin1Char('/') + c);
        if (!info.isFile())
            continue;
        const QString real = info.canonicalFilePath();
        if (root.isEmpty() || !real.startsWith(root + QLatin1Char('/'))) {
            journalWrite(
                QStringLiteral(
                    "Lotus Notes: the database \"%1\" is outside the Notes data folder and is left out")
                    .arg(file));
            return nullptr;
        }
        // Read at once, so a bad export is refused on opening; only a database already open may
        // fall back to an older reading. The first existing candidate decides, and later ones are
        // not tried after a refusal. The real path is the cache key, so two names for one file
        // share a parse.
        if (!load(real, file))
            return nullptr;
        return NRef<Database>(new DxlDatabase(NRef<DxlSession>(this), real, file));
    }
    return nullptr;
}

} // namespace

int liveParses()
{
    return g_liveParses.load();
}

// Does not check the folder; without a readable notes.ini the session just has no settings and an
// empty user name.
NRef<Session> openSession(const QString &dataDir)
{
    return NRef<Session>(new DxlSession(dataDir));
}

} // namespace dxl
} // namespace nx
} // namespace lotus
