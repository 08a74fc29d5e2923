/*
 * Converts locations, which are lists of elements with a scheme, an id and a name, between a
 * comparable key, display text, a file-system path, reversible escaped text and a binary stream.
 * setPath(), setText(), readLoc() and readLocNulPairs() clear their target and then fill it
 * element by element; the output methods walk the same list. The first element's scheme governs
 * how the rest is read, so key(), toString() and toFilePath() treat index 0 apart. key() caches
 * its text in m_key, and a change to the elements has to drop that text.
 */
#include "core/vfsloc.h"

#include "core/rdstorage.h"
#include "core/streamlist.h"
#include "core/sysutils.h"
#include "platform/codec.h"
#include "platform/paths.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QStringView>

namespace vfs {

namespace {

const char *const kShareSchemes = "unc, unca";

// Locations whose path elements are names on the local file system. Linux names are
// case-sensitive, so these elements keep their case in the key.
bool isLocalPathScheme(const QByteArray &scheme)
{
    return scheme == "file" || scheme == "wa";
}

// A removable medium's element: a "file" location's first id written as a non-zero
// unsigned 32-bit decimal number.
bool volumeSerial(const VFSLoc &loc, quint32 *serial)
{
    if (loc.count() < 2 || loc.at(0).scheme != "file")
        return false;
    const QByteArray &id = loc.at(1).id;
    // Ten digits hold the largest 32-bit number, and at most 9999999999 fits easily in the 64-bit
    // sum, so the loop cannot overflow. 4294967295 passes the range test below, 4294967296 does
    // not.
    if (id.isEmpty() || id.size() > 10)
        return false;
    quint64 v = 0;
    for (char c : id) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + quint64(c - '0');
    }
    if (v == 0 || v > 0xFFFFFFFFu)
        return false;
    *serial = quint32(v);
    return true;
}

// Decodes UTF-8; a byte outside any well-formed sequence goes to invalid(byte, out).
template <typename Invalid> QString decodeBytes(const QByteArray &bytes, Invalid invalid)
{
    QString out;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int n = bytes.size();
    // Well-formed bytes gather in a run from runStart to i and are converted in one go when a
    // stray byte or the end closes it. For the bytes 'a', FF, 'b' the text gets "a", then whatever
    // invalid() adds for FF, then "b".
    int runStart = 0;
    for (int i = 0; i < n;) {
        const int len = plat::utf8SequenceLength(p + i, n - i);
        if (len > 0) {
            i += len;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        invalid(p[i], out);
        runStart = ++i;
    }
    out += QString::fromUtf8(bytes.constData() + runStart, n - runStart);
    return out;
}

// Key text of an id: names that are not valid UTF-8 (file names on Linux may be any
// bytes) keep each stray byte as its own lone surrogate, so distinct names never meet.
QString keyText(const QByteArray &id)
{
    // Byte FF becomes U+DCFF. Well-formed UTF-8 cannot encode a surrogate, so a valid name never
    // yields the same character.
    return decodeBytes(id, [](unsigned char b, QString &out) { out += QChar(ushort(0xDC00 + b)); });
}

int hexValue(QChar c)
{
    return plat::hexDigitValue(c.unicode());
}

} // namespace

// ---- VFSLocElement

int VFSLocElement::compare(const QByteArray &otherScheme, const QByteArray &otherId) const
{
    // Null and empty are the same here; QByteArray compares by bytes.
    const int c = qstrcmp(scheme, otherScheme);
    if (c != 0)
        return c;
    return qstrcmp(id, otherId);
}

const QVector<quint32> &VFSLocElement::segmentHashes() const
{
    // The hashes are computed on first need and kept until hashesStale is set again. One trailing
    // separator is dropped and both slash kinds count alike, so "a\b/" and "a/b" give the same two
    // hashes; an empty id or a lone "/" gives none.
    if (hashesStale) {
        hashes.clear();
        QByteArray text = id;
        if (text.endsWith('\\') || text.endsWith('/'))
            text.chop(1);
        if (!text.isEmpty()) {
            text.replace('\\', '/');
            for (const QByteArray &piece : text.split('/'))
                hashes.append(quint32(qHash(piece)));
        }
        hashesStale = false;
    }
    return hashes;
}

// ---- VFSLoc: construction and change

VFSLoc::VFSLoc(const QString &pluginId, const QString &nodeId)
{
    m_elements.append(VFSLocElement(pluginId.toUtf8(), nodeId.toUtf8()));
}

VFSLoc::VFSLoc(const VFSLoc &parent, const VFSLocElement &element) : m_elements(parent.m_elements)
{
    // The parent's cached key is not taken over, since it would lack the new element.
    m_elements.append(element);
}

VFSLoc &VFSLoc::append(const VFSLocElement &element)
{
    m_elements.append(element);
    // key() returns any non-empty cached text without looking at the elements, so a stale one
    // would go on being compared.
    dropKey();
    return *this;
}

void VFSLoc::appendElement(const QString &scheme, const QString &id)
{
    append(VFSLocElement(scheme.toUtf8(), id.toUtf8()));
}

void VFSLoc::prependElement(const QString &scheme, const QString &id)
{
    // Every old element moves up one place, and the new one becomes the element whose scheme sets
    // the rules for the whole location.
    m_elements.prepend(VFSLocElement(scheme.toUtf8(), id.toUtf8()));
    dropKey();
}

void VFSLoc::clear()
{
    m_elements.clear();
    dropKey();
}

void VFSLoc::copyPrefix(VFSLoc &target, int count) const
{
    // Without this test a location copied onto itself would be cut to count elements.
    if (&target == this)
        return;
    // A negative or too large count copies everything; the result of commonPrefixLength() can be
    // passed as it is.
    if (count < 0 || count > m_elements.size())
        count = m_elements.size();
    target.m_elements = m_elements.mid(0, count);
    target.dropKey();
}

void VFSLoc::setPath(const QString &pluginId, const QString &path)
{
    clear();
    QString p = path.trimmed();
    if (p.endsWith('\\') || p.endsWith('/'))
        p.chop(1);
    // The elements are appended directly because clear() has already dropped the key and nothing
    // here builds it again.
    m_elements.append(VFSLocElement(pluginId.toUtf8(), QByteArray()));
    if (hasWord(pluginId, QLatin1String(kShareSchemes), Qt::CaseSensitive) &&
        (p.startsWith(QLatin1String("\\\\")) || p.startsWith(QLatin1String("//"))))
        p.remove(0, 2);
    // For "file" and "/home/u/" the split gives "", "home" and "u". The empty element at index 1
    // stands for the root, and toFilePath() turns it back into the leading slash. For "unc" and
    // "\\srv\share" the two leading separators are already gone, so the pieces are "srv" and
    // "share".
    if (!p.isEmpty()) {
        p.replace('\\', '/');
        for (const QString &piece : p.split('/'))
            m_elements.append(VFSLocElement(QByteArray(), piece.toUtf8()));
    }
}

void VFSLoc::setText(const QString &escaped)
{
    clear();
    for (const QString &part : escaped.split('/')) {
        VFSLocElement e;
        const int colon = part.indexOf(':');
        // Escaping leaves no ":" inside a scheme or an id, so the first one found is the
        // separator. A part without a colon is an id with an empty scheme.
        if (colon >= 0) {
            e.scheme = unescapeLocPart(part.left(colon));
            if (colon + 1 < part.size())
                e.id = unescapeLocPart(part.mid(colon + 1));
        } else if (!part.isEmpty()) {
            e.id = unescapeLocPart(part);
        }
        m_elements.append(e);
    }
}

void VFSLoc::fromByteArray(const QByteArray &bytes)
{
    QDataStream s(bytes);
    readLoc(s, *this);
}

// ---- VFSLoc: queries

const QString &VFSLoc::key() const
{
    if (!m_key.isEmpty() || m_elements.isEmpty())
        return m_key;
    m_key.reserve(1024);
    bool exactCase = false;
    for (int i = 0; i < m_elements.size(); ++i) {
        const VFSLocElement &e = m_elements.at(i);
        // File names keep their case up to the first content hop; identifiers of
        // plug-ins, shares and store objects are compared without case.
        if (i == 0)
            exactCase = isLocalPathScheme(e.scheme);
        else if (!e.scheme.isEmpty())
            exactCase = false;
        QString piece;
        if (!e.scheme.isEmpty())
            piece += QString::fromUtf8(e.scheme);
        if (!e.id.isEmpty())
            piece += keyText(e.id);
        // The slash closes every element, so "file", "" and "Home" give "file//Home/". Because of
        // it compare() does not take "file//ab/" for something below "file//a/".
        piece += '/';
        piece.replace('\\', '/');
        m_key += (i > 0 && exactCase) ? piece : piece.toLower();
    }
    return m_key;
}

int VFSLoc::compare(const QString &otherKey) const
{
    const QString &k = key();
    const int n = qMin(k.size(), otherKey.size());
    const int c = QStringView(k).left(n).compare(QStringView(otherKey).left(n), Qt::CaseSensitive);
    if (c != 0)
        return c < 0 ? -1 : 1;
    // Here one key begins with the other. -2 means this location lies above the other, as
    // "file//a/" above "file//a/b/", and 2 means it lies below; -1 and 1 are plain text order.
    if (k.size() == otherKey.size())
        return 0;
    return k.size() < otherKey.size() ? -2 : 2;
}

int VFSLoc::commonPrefixLength(const VFSLoc &other) const
{
    const int n = qMin(count(), other.count());
    for (int i = 0; i < n; ++i)
        if (at(i).compare(other.at(i)) != 0)
            return i;
    return n;
}

int VFSLoc::compareHashed(const VFSLoc &other) const
{
    if (isEmpty() && other.isEmpty())
        return 0;
    const QByteArray mine = isEmpty() ? QByteArray() : at(0).scheme;
    const QByteArray theirs = other.isEmpty() ? QByteArray() : other.at(0).scheme;
    if (qstrcmp(mine, theirs) != 0)
        return 3;
    // Of the schemes, only that of the first element is compared; further elements count by their
    // id hashes alone. The result is 3 for different, 0 for a match in full, and -2 or 2 when the
    // shorter list, this one or the other, matches the start of the longer.
    const int n = qMin(count(), other.count());
    for (int i = 0; i < n; ++i)
        if (at(i).segmentHashes() != other.at(i).segmentHashes())
            return 3;
    if (count() == other.count())
        return 0;
    return count() < other.count() ? -2 : 2;
}

QString VFSLoc::toString(int mode) const
{
    if (isEmpty())
        return QString();
    QString out;
    bool separatorDue = true;
    if (mode != 0) {
        out += QString::fromLatin1(at(0).scheme) + QLatin1String(":\\\\");
        if (!at(0).id.isEmpty())
            out += QString::fromUtf8(at(0).id);
        out += '\\';
        separatorDue = false;
    }
    for (int i = 1; i < count(); ++i) {
        const VFSLocElement &e = at(i);
        QByteArray value = e.name;
        // The name is preferred for display, with the id as the fallback; mode 4 insists on the
        // id.
        if (value.isEmpty() || mode == 4) {
            value = e.id;
            if (i == 1 && e.id == "/") {
                separatorDue = false;
                continue;
            }
        }
        if (!value.isEmpty()) {
            if (separatorDue)
                out += '\\';
            out += QString::fromUtf8(value);
            separatorDue = true;
        }
        // The scheme follows its element and takes the place of the separator: "a.zip" with the
        // scheme "zip" and then "b" read "a.zip#zip:b".
        if (mode >= 3 && !e.scheme.isEmpty()) {
            out += '#' + QString::fromLatin1(e.scheme) + ':';
            separatorDue = false;
        }
    }
    return out;
}

QString VFSLoc::displayText(const QString &text)
{
    static const QString fileRoot = QStringLiteral("file:\\\\");
    QString out = text;
    if (out.startsWith(fileRoot)) {
        // "file:\\" and the empty root's "\" begin an absolute path.
        out = out.mid(fileRoot.size());
        if (!out.startsWith(QLatin1Char('\\')))
            out.prepend(QLatin1Char('\\'));
    }
    // A backslash that belongs to a file name is changed as well, so the result is for showing and
    // cannot be turned back into a location.
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QByteArray VFSLoc::toFilePath(const StopTest &stop) const
{
    if (isEmpty())
        return QByteArray();
    QByteArray out;
    if (hasWordToken(at(0).scheme.constData(), kShareSchemes))
        out = "//";
    for (int i = 1; i < count(); ++i) {
        // The test runs before the element is added, so the path ends with the element before the
        // one that stopped it.
        if (stop && stop(*this, i))
            break;
        const VFSLocElement &e = at(i);
        quint32 serial = 0;
        if (i == 1 && volumeSerial(*this, &serial)) {
            // The medium's current mount root stands for it; an absent medium leaves a
            // path that is not absolute, so it never names another volume's files.
            const QString root = RdStorage::instance().letterOfSerial(serial);
            if (root.isNull())
                out += ':';
            else if (root != QLatin1String("/"))
                out += root.toUtf8();
        } else if (i == 1 || e.scheme.isEmpty()) {
            // The id goes in as raw bytes, so a file name that is no UTF-8 still names the same
            // file.
            out += e.id;
        }
        out += '/';
    }
    if (!out.isEmpty())
        out.chop(1);
    return out;
}

QString VFSLoc::toEscapedText() const
{
    QString out;
    for (const VFSLocElement &e : m_elements) {
        if (!e.scheme.isEmpty())
            out += escapeLocPart(e.scheme) + ':';
        if (!e.id.isEmpty())
            out += escapeLocPart(e.id);
        out += '/';
    }
    if (!out.isEmpty())
        out.chop(1);
    return out;
}

QByteArray VFSLoc::toByteArray() const
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    writeLoc(s, *this);
    return bytes;
}

// ---- free functions

QString escapeLocPart(const QByteArray &part)
{
    QByteArray b = part;
    // "%" must be replaced first; otherwise the "%" of a fresh "%3A" would be escaped again to
    // "%253A".
    b.replace("%", "%25").replace(":", "%3A").replace("/", "%2F");
    // Bytes that are no UTF-8 (in a file name, say) are written as "%XX", so the text
    // gives the same bytes back.
    return decodeBytes(b, [](unsigned char c, QString &out) {
        // In the pattern the first "%" is literal and "%1" is the place for the number, so byte E9
        // is written as "%E9".
        out += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
    });
}

QByteArray unescapeLocPart(const QString &part)
{
    QByteArray out;
    out.reserve(part.size());
    int runStart = 0;
    for (int i = 0; i < part.size(); ++i) {
        // An escape needs two more characters; a "%" too near the end stays in the run as plain
        // text.
        if (part.at(i) != QLatin1Char('%') || i + 2 >= part.size())
            continue;
        const int high = hexValue(part.at(i + 1)), low = hexValue(part.at(i + 2));
        if (high < 0 || low < 0)
            continue;
        const int byte = high * 16 + low;
        // The three escaped characters and the bytes of names that are no UTF-8; any
        // other "%" stays as it is.
        if (byte != '%' && byte != ':' && byte != '/' && byte < 0x80)
            continue;
        out += QStringView(part).mid(runStart, i - runStart).toUtf8();
        out += char(byte);
        // Skips the two digits, so decoded text is not decoded again: "%253A" gives "%3A", not
        // ":".
        i += 2;
        runStart = i + 1;
    }
    out += QStringView(part).mid(runStart).toUtf8();
    return out;
}

void writeLoc(QDataStream &s, const VFSLoc &loc)
{
    // The layout is a version byte 0, a 32-bit count and, for each element, a version byte 1
    // followed by scheme, id and name. readLoc() depends on this order.
    s << qint8(0) << qint32(loc.count());
    for (const VFSLocElement &e : loc.elements())
        s << qint8(1) << e.scheme << e.id << e.name;
}

void readLoc(QDataStream &s, VFSLoc &loc)
{
    loc.clear();
    if (s.atEnd())
        return;
    qint8 version = 0;
    qint32 count = 0;
    s >> version >> count;
    // A negative count reads as a huge one; the data's end bounds the loop.
    for (quint32 k = 0; k < quint32(count); ++k) {
        VFSLocElement e;
        // If the data ends right after a non-zero count, one empty element is still appended
        // before the loop breaks.
        if (!s.atEnd()) {
            // Fields past a damaged one stay null.
            const auto field = [&s](QByteArray &b) {
                if (s.status() == QDataStream::Ok)
                    s >> b;
            };
            qint8 elementVersion = 0;
            s >> elementVersion;
            field(e.scheme);
            field(e.id);
            // Elements of another version are taken to end after the id; reading a name there
            // would swallow the start of the next element.
            if (elementVersion == 1)
                field(e.name);
        }
        loc.append(e);
        if (s.atEnd() || s.status() != QDataStream::Ok)
            break;
    }
}

void readLocNulPairs(const QByteArray &bytes, VFSLoc &target)
{
    target.clear();
    int pos = 0;
    // Each pass takes a scheme and an id, each ended by a zero byte: "file", 0, 0, "zip", 0, "a",
    // 0 gives two elements, the first with no id. A last pair without both zero bytes is dropped,
    // and the pairs before it stay.
    while (pos < bytes.size()) {
        const int z1 = bytes.indexOf('\0', pos);
        if (z1 < 0)
            break;
        const QByteArray scheme = z1 > pos ? bytes.mid(pos, z1 - pos) : QByteArray();
        if (z1 + 1 >= bytes.size())
            break;
        const int z2 = bytes.indexOf('\0', z1 + 1);
        if (z2 < 0)
            break;
        const QByteArray id = z2 > z1 + 1 ? bytes.mid(z1 + 1, z2 - z1 - 1) : QByteArray();
        target.append(VFSLocElement(scheme, id));
        pos = z2 + 1;
    }
}

QDataStream &operator<<(QDataStream &s, const VFSLoc &loc)
{
    writeLoc(s, loc);
    return s;
}

QDataStream &operator>>(QDataStream &s, VFSLoc &loc)
{
    readLoc(s, loc);
    return s;
}

namespace {

template <typename Container> void writeLocs(QDataStream &s, const Container &c)
{
    s << quint32(c.size());
    for (const VFSLoc &loc : c)
        writeLoc(s, loc);
}

// Qt's own readers reserve the stored count up front and keep reading past the end of
// the data; a damaged settings value must not do either.
template <typename Container> void readLocs(QDataStream &s, Container &c)
{
    trx::readCountedList(s, c, [](QDataStream &in, VFSLoc &loc) { readLoc(in, loc); });
    // A list that fails part way is emptied, so the caller gets the whole list or none of it.
    if (s.status() != QDataStream::Ok)
        c.clear();
}

} // namespace

QDataStream &operator<<(QDataStream &s, const VFSLocQList &list)
{
    writeLocs(s, list);
    return s;
}

QDataStream &operator>>(QDataStream &s, VFSLocQList &list)
{
    readLocs(s, list);
    return s;
}

QDataStream &operator<<(QDataStream &s, const VFSLocQVector &list)
{
    writeLocs(s, list);
    return s;
}

QDataStream &operator>>(QDataStream &s, VFSLocQVector &list)
{
    readLocs(s, list);
    return s;
}

bool registerLocationTypes()
{
    // The types registered with registerStreamType() are those that have stream operators above;
    // the others go through registerType().
    trx::registerStreamType<VFSLoc>("vfs::VFSLoc");
    trx::registerType<VFSLocCPtr>("vfs::VFSLocCPtr");
    trx::registerStreamType<VFSLocQVector>("vfs::VFSLocQVector");
    trx::registerStreamType<VFSLocQList>("vfs::VFSLocQList");
    trx::registerType<VFSTypedRefQVector>("vfs::VFSTypedRefQVector");
    trx::registerType<VFSTypedRefQList>("vfs::VFSTypedRefQList");
    trx::registerType<VFSShortcutQList>("vfs::VFSShortcutQList");
    return true;
}

} // namespace vfs
