#pragma once
// Locations: the address of everything the system can index or show. A location is a
// chain of elements from the root of a plug-in down through folders and files, and
// through content hops into the inside of a file. Locations are plain values.

#include "core/cptr.h"
#include "core/metatypes.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

#include <functional>

class QDataStream;

namespace vfs {

// One step of a location. The three byte strings tell null from empty only in the
// stream form; everywhere else both count as empty.
struct VFSLocElement
{
    QByteArray scheme; // plug-in identifier on the root and on content hops, else empty
    QByteArray id;     // UTF-8 node identifier inside the parent
    QByteArray name;   // UTF-8 display name; empty when the id is shown

    VFSLocElement() = default;
    VFSLocElement(const QByteArray &scheme, const QByteArray &id, const QByteArray &name = QByteArray())
        : scheme(scheme), id(id), name(name)
    {
    }
    VFSLocElement(const VFSLocElement &o) : scheme(o.scheme), id(o.id), name(o.name) {}
    VFSLocElement &operator=(const VFSLocElement &o)
    {
        scheme = o.scheme;
        id = o.id;
        name = o.name;
        hashesStale = true;
        return *this;
    }

    // Byte-wise order of scheme, then id: negative, 0 or positive.
    int compare(const VFSLocElement &other) const { return compare(other.scheme, other.id); }
    int compare(const QByteArray &otherScheme, const QByteArray &otherId) const;

    // Hashes of the "/"-separated pieces of id (backslash counts as slash, one trailing
    // separator ignored); cached until the element is assigned again.
    const QVector<quint32> &segmentHashes() const;

    mutable QVector<quint32> hashes;
    mutable bool hashesStale = true;
};

class VFSLoc
{
public:
    // Stops toFilePath before the element at the given position when it returns true.
    using StopTest = std::function<bool(const VFSLoc &, int)>;

    VFSLoc() = default;
    // One element: scheme and id from the two texts, no name.
    VFSLoc(const QString &pluginId, const QString &nodeId);
    // The parent's elements followed by element.
    VFSLoc(const VFSLoc &parent, const VFSLocElement &element);

    VFSLoc &append(const VFSLocElement &element);
    VFSLoc &operator<<(const VFSLocElement &element) { return append(element); }
    void appendElement(const QString &scheme, const QString &id);
    void prependElement(const QString &scheme, const QString &id);
    void clear();
    // Replaces target (another object) by the first count elements; count < 0 or
    // beyond the end takes all.
    void copyPrefix(VFSLoc &target, int count) const;

    // From a file-system path of plug-in pluginId ("C:\Dir", "/home/u", "\\srv\share").
    void setPath(const QString &pluginId, const QString &path);
    // From the escaped text form (toEscapedText).
    void setText(const QString &escaped);
    // From the stream form (toByteArray).
    void fromByteArray(const QByteArray &bytes);

    int count() const { return m_elements.size(); }
    int size() const { return m_elements.size(); }
    bool isEmpty() const { return m_elements.isEmpty(); }
    const VFSLocElement &at(int i) const { return m_elements.at(i); }
    const VFSLocElement &operator[](int i) const { return m_elements.at(i); }
    const QList<VFSLocElement> &elements() const { return m_elements; }

    // The comparison key, e.g. "file/c:/dir/"; always ends with "/" unless empty.
    const QString &key() const;
    // -1 / 1: this sorts before / after; -2: this is an ancestor of other; 2: a
    // descendant; 0: equal.
    int compare(const VFSLoc &other) const { return compare(other.key()); }
    int compare(const QString &otherKey) const;
    bool operator==(const VFSLoc &o) const { return compare(o) == 0; }
    bool operator!=(const VFSLoc &o) const { return compare(o) != 0; }
    bool operator<(const VFSLoc &o) const
    {
        const int c = compare(o);
        return c == -1 || c == -2;
    }

    // Number of leading elements with equal scheme and id.
    int commonPrefixLength(const VFSLoc &other) const;
    // Segment-hash comparison for change notification: 0 equal, -2 / 2 ancestor /
    // descendant, 3 unrelated.
    int compareHashed(const VFSLoc &other) const;

    // Text for people: mode 0 without the root, 1 and 2 with it, 3 with content hops
    // marked "#scheme:", 4 like 3 but with ids instead of display names.
    QString toString(int mode) const;
    // Text for people on this system: file-system locations as the shell writes their
    // paths ("/home/u/a.txt#7zip:/inner.txt"), others in their text form with "/".
    QString toDisplayText() const { return displayText(toString(3)); }
    // The same for a location's text form (mode 2 or 3) received as text.
    static QString displayText(const QString &locationText);
    // File-system path as UTF-8 ("/home/u/a.txt", "//host/share/x"). A removable medium,
    // named by its serial, turns into its mount root when it is present and into ":"
    // (never an absolute path) when it is absent.
    QByteArray toFilePath(const StopTest &stop = StopTest()) const;
    // The form stored in index documents: "file:/C%3A/Dir/a.txt".
    QString toEscapedText() const;
    // The stream form in a byte array.
    QByteArray toByteArray() const;

private:
    void dropKey() { m_key.clear(); }

    QList<VFSLocElement> m_elements;
    mutable QString m_key;
};

// A child reference handed out by nodes that list their children.
struct VFSTypedRef
{
    VFSLocElement element;
    QByteArray type; // MIME-like type of the child, e.g. "media/removable-disk"
};

// A shortcut to a location with a display text.
struct VFSShortcut
{
    VFSLoc location;
    QString text;
    QByteArray type;
};

using VFSLocCPtr = CPtr<VFSLoc>;
using VFSLocQList = QList<VFSLoc>;
using VFSLocQVector = QVector<VFSLoc>;
using VFSTypedRefQVector = QVector<VFSTypedRef>;
using VFSTypedRefQList = QList<VFSTypedRef>;
using VFSShortcutQList = QList<VFSShortcut>;

// "%" -> "%25", ":" -> "%3A", "/" -> "%2F" and bytes that are no UTF-8 -> "%XX" (names
// on Linux may be any bytes), decoded as UTF-8; and back.
QString escapeLocPart(const QByteArray &part);
QByteArray unescapeLocPart(const QString &part);

// Stream form: qint8 0, qint32 count, then per element qint8 1 and three byte arrays.
void writeLoc(QDataStream &s, const VFSLoc &loc);
// Reads what is there: a truncated stream gives the elements read so far.
void readLoc(QDataStream &s, VFSLoc &loc);
// The older form of zero-terminated scheme/id pairs (read only).
void readLocNulPairs(const QByteArray &bytes, VFSLoc &target);

QDataStream &operator<<(QDataStream &s, const VFSLoc &loc);
QDataStream &operator>>(QDataStream &s, VFSLoc &loc);
// The containers keep Qt's layout (quint32 count, then the items) but read only as many
// items as the data holds.
QDataStream &operator<<(QDataStream &s, const VFSLocQList &list);
QDataStream &operator>>(QDataStream &s, VFSLocQList &list);
QDataStream &operator<<(QDataStream &s, const VFSLocQVector &list);
QDataStream &operator>>(QDataStream &s, VFSLocQVector &list);

// Registers the location types (and their short names) with Qt; the locations and
// their lists also get their stream operators, so settings files can hold them.
bool registerLocationTypes();

} // namespace vfs

Q_DECLARE_METATYPE(vfs::VFSLoc)
Q_DECLARE_METATYPE(vfs::VFSLocCPtr)
Q_DECLARE_METATYPE(vfs::VFSLocQList)
Q_DECLARE_METATYPE(vfs::VFSLocQVector)
Q_DECLARE_METATYPE(vfs::VFSTypedRefQVector)
Q_DECLARE_METATYPE(vfs::VFSTypedRefQList)
Q_DECLARE_METATYPE(vfs::VFSShortcutQList)

namespace {
[[maybe_unused]] const bool kLocationTypes = vfs::registerLocationTypes();
} // namespace
