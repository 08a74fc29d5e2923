/*
 * Recognises files by their ID3 tags and turns the tags into lines of name, colon and value. The
 * provider looks for ID3 at the start or, failing that, TAG 128 bytes before the end, and tells
 * the new node which it found; the sound data is not examined. The node parses only when its text
 * is read: it takes the frames of an ID3v2 tag of version 3 or 4, or else the fields of an ID3v1
 * tag. Both readers return the same list type, in which an empty value means nothing to print. The
 * provider's two dictionaries supply names for frames and genres.
 */
#include "formats/mp3/mp3plugin.h"

#include "platform/codec.h"
#include "vfs/textsink.h"

#include <QCoreApplication>

#include <cstring>
#include <new>

VFSProvider *MP3Plugin::createProvider()
{
    return new (std::nothrow) MP3Provider(this);
}

VFSPlugin *createMP3Plugin()
{
    return new (std::nothrow) MP3Plugin;
}

namespace {

// Frame names as the ID3v2.4 frame list gives them; the ones that are written are
// translatable.
const char *const kFrameNames[][2] = {
    {"TALB", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Album/Movie/Show title")},
    {"TBPM", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "BPM (beats per minute)")},
    {"TCOM", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Composer")},
    {"TCON", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Content type")},
    {"TCOP", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Copyright message")},
    {"TDEN", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Encoding time")},
    {"TDLY", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Playlist delay")},
    {"TDOR", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Original release time")},
    {"TDRC", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Recording time")},
    {"TDRL", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Release time")},
    {"TDTG", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Tagging time")},
    {"TENC", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Encoded by")},
    {"TEXT", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Lyricist/Text writer")},
    {"TFLT", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "File type")},
    {"TIPL", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Involved people list")},
    {"TIT1", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Content group description")},
    {"TIT2", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Title/songname/content description")},
    {"TIT3", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Subtitle/Description refinement")},
    {"TKEY", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Initial key")},
    {"TLAN", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Language(s)")},
    {"TLEN", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Length")},
    {"TMCL", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Musician credits list")},
    {"TMED", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Media type")},
    {"TMOO", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Mood")},
    {"TOAL", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Original album/movie/show title")},
    {"TOFN", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Original filename")},
    {"TOLY", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Original lyricist(s)/text writer(s)")},
    {"TOPE", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Original artist(s)/performer(s)")},
    {"TOWN", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "File owner/licensee")},
    {"TPE1", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Lead performer(s)/Soloist(s)")},
    {"TPE2", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Band/orchestra/accompaniment")},
    {"TPE3", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Conductor/performer refinement")},
    {"TPE4",
     QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Interpreted, remixed, or otherwise modified by")},
    {"TPOS", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Part of a set")},
    {"TPRO", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Produced notice")},
    {"TPUB", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Publisher")},
    {"TRCK", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Track number/Position in set")},
    {"TRSN", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Internet radio station name")},
    {"TRSO", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Internet radio station owner")},
    {"TSOA", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Album sort order")},
    {"TSOP", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Performer sort order")},
    {"TSOT", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Title sort order")},
    {"TSRC",
     QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "ISRC (international standard recording code)")},
    {"TSSE",
     QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Software/Hardware and settings used for encoding")},
    {"TSST", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Set subtitle")},
    {"TYER", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Year")},
    {"COMM", QT_TRANSLATE_NOOP("MP3_ID3V2_FrameNameDictionary", "Comments")},
    {"AENC", "Audio encryption"},
    {"APIC", "Attached picture"},
    {"ASPI", "Audio seek point index"},
    {"COMR", "Commercial frame"},
    {"ENCR", "Encryption method registration"},
    {"EQU2", "Equalisation (2)"},
    {"ETCO", "Event timing codes"},
    {"GEOB", "General encapsulated object"},
    {"GRID", "Group identification registration"},
    {"LINK", "Linked information"},
    {"MCDI", "Music CD identifier"},
    {"MLLT", "MPEG location lookup table"},
    {"OWNE", "Ownership frame"},
    {"PRIV", "Private frame"},
    {"PCNT", "Play counter"},
    {"POPM", "Popularimeter"},
    {"POSS", "Position synchronisation frame"},
    {"RBUF", "Recommended buffer size"},
    {"RVA2", "Relative volume adjustment (2)"},
    {"RVRB", "Reverb"},
    {"SEEK", "Seek frame"},
    {"SIGN", "Signature frame"},
    {"SYLT", "Synchronised lyric/text"},
    {"SYTC", "Synchronised tempo codes"},
    {"TXXX", "User defined text information frame"},
    {"UFID", "Unique file identifier"},
    {"USER", "Terms of use"},
    {"USLT", "Unsynchronised lyric/text transcription"},
    {"WCOM", "Commercial information"},
    {"WCOP", "Copyright/Legal information"},
    {"WOAF", "Official audio file webpage"},
    {"WOAR", "Official artist/performer webpage"},
    {"WOAS", "Official audio source webpage"},
    {"WORS", "Official Internet radio station homepage"},
    {"WPAY", "Payment"},
    {"WPUB", "Publishers official webpage"},
    {"WXXX", "User defined URL link frame"},
};

// The position is the genre number that the last byte of an ID3v1 tag stores, so entries can be
// neither reordered nor removed: 17 is Rock. Each string is also the key for its translation, so a
// changed spelling loses the translated name.
const char *const kGenres[] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Brass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Poweer Ballad",
    "Rhytmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A Capela",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Negerpunk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Trash Metal",
    "Anime",
    "JPop",
    "Synthpop",
};
// Catches a dropped or doubled entry, which would shift the genre numbers after it, but not two
// entries swapped.
static_assert(sizeof kGenres / sizeof kGenres[0] == 148, "genres 0 to 147");
static_assert(sizeof kFrameNames / sizeof kFrameNames[0] == 84, "84 frame identifiers");

// Four bytes of 7 bits each, top bits ignored: 00 00 02 01 gives 2 * 128 + 1 = 257, and the
// largest result is 268435455.
quint32 synchsafe(const uchar *b)
{
    return (quint32(b[0] & 0x7f) << 21) | (quint32(b[1] & 0x7f) << 14) | (quint32(b[2] & 0x7f) << 7) |
           quint32(b[3] & 0x7f);
}

quint32 bigEndian(const uchar *b)
{
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// Undoes unsynchronisation: every 0xFF 0x00 loses its 0x00.
QByteArray resync(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size());
    for (int i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        // Only one zero goes with each 0xFF: FF 00 00 becomes FF 00. An 0xFF at the very end has
        // no partner and stays.
        if (uchar(data[i]) == 0xff && i + 1 < data.size() && data[i + 1] == 0)
            ++i;
    }
    return out;
}

// Reads up to length bytes in pieces, so a size field never decides an allocation
// beyond what the stream really holds.
QByteArray readUpTo(SBStream_ *stream, qint64 length)
{
    QByteArray out;
    char buf[65536];
    while (length > 0) {
        const qint64 n = stream->read(buf, qMin<qint64>(length, sizeof buf));
        // End of stream and a read error both stop the loop, and the caller gets the bytes read so
        // far.
        if (n <= 0)
            break;
        out.append(buf, int(n));
        length -= n;
    }
    return out;
}

// Stops at the first zero unit or the end, and ignores a lone last byte. In little-endian order 48
// 00 69 00 00 00 gives Hi.
QString utf16Until0(const char *p, int bytes, bool bigEndianOrder)
{
    QString out;
    for (int i = 0; i + 1 < bytes; i += 2) {
        const ushort u = bigEndianOrder ? ushort((uchar(p[i]) << 8) | uchar(p[i + 1]))
                                        : ushort(uchar(p[i]) | (uchar(p[i + 1]) << 8));
        if (u == 0)
            break;
        out.append(QChar(u));
    }
    return out;
}

} // namespace

// Translates each name once, when the dictionary is made, so a translator installed later does not
// change it.
MP3_ID3V2_FrameNameDictionary::MP3_ID3V2_FrameNameDictionary()
{
    for (const auto &f : kFrameNames)
        m_names.insert(QLatin1String(f[0]),
                       QCoreApplication::translate("MP3_ID3V2_FrameNameDictionary", f[1]));
}

MP3_ID3V1_GenreNameDictionary::MP3_ID3V1_GenreNameDictionary()
{
    int i = 0;
    for (const char *g : kGenres)
        m_names.insert(i++, QCoreApplication::translate("MP3_ID3V1_GenreNameDictionary", g));
}

namespace id3 {

// The first byte selects the encoding, the rest is text up to its first zero character or the end.
// So 03 41 42 00 43 gives AB, and of several values separated by zeros only the first comes out.
// Content under two bytes or an unknown encoding byte gives an empty string, which readText then
// leaves out.
QString decodeText(const QByteArray &data)
{
    if (data.size() < 2)
        return QString();
    const char *p = data.constData() + 1;
    const int n = data.size() - 1;
    switch (data[0]) {
    case 0:
        return QString::fromLatin1(p, int(qstrnlen(p, uint(n))));
    case 1:
        // The byte-order mark decides; without one, little-endian as most writers use.
        if (n >= 2 && uchar(p[0]) == 0xfe && uchar(p[1]) == 0xff)
            return utf16Until0(p + 2, n - 2, true);
        // The mark is skipped in both orders, or it would become the first character of the text.
        // FF FE 41 00 gives A.
        if (n >= 2 && uchar(p[0]) == 0xff && uchar(p[1]) == 0xfe)
            return utf16Until0(p + 2, n - 2, false);
        return utf16Until0(p, n, false);
    case 2:
        return utf16Until0(p, n, true);
    case 3:
        return QString::fromUtf8(p, int(qstrnlen(p, uint(n))));
    default:
        return QString();
    }
}

// Finds where the description ends and passes the rest to decodeText. In 00 65 6E 67 00 4F 4B the
// description is empty, start is 1 and the comment is OK. A frame with no terminator, or with
// nothing after it, gives an empty string. The language and the description are not kept.
QString decodeComment(const QByteArray &data)
{
    // Encoding byte, three language bytes, description, its terminator, the comment.
    if (data.size() < 5)
        return QString();
    const char enc = data[0];
    const QByteArray rest = data.mid(4);
    int start = -1;
    if (enc == 1 || enc == 2) {
        // Steps by whole units, because a zero pair may straddle two characters: big-endian 41 00
        // 00 42 is two characters and no terminator.
        for (int i = 0; i + 1 < rest.size(); i += 2)
            if (rest[i] == 0 && rest[i + 1] == 0) {
                start = i + 2;
                break;
            }
    } else {
        start = rest.indexOf('\0');
        if (start >= 0)
            ++start;
    }
    if (start < 0 || start >= rest.size())
        return QString();
    // The encoding byte goes back in front so that decodeText sees the layout of a plain text
    // frame.
    return decodeText(QByteArray(1, enc) + rest.mid(start));
}

// Reads the tag from the stream's current position, which must be the start of the file, and
// returns its frames in tag order, repeated ones included. The ok flag tells whether the tag is of
// a version read here, not whether frames were found: it is true for an empty or cut-off tag too,
// and readText then does not turn to ID3v1.
QList<Id3Frame> readId3v2(SBStream_ *stream, const MP3_ID3V2_FrameNameDictionary &names, bool *ok)
{
    *ok = false;
    QList<Id3Frame> frames;
    uchar head[10];
    if (stream->read(reinterpret_cast<char *>(head), 10) != 10 || std::memcmp(head, "ID3", 3) != 0)
        return frames;
    const int version = head[3];
    if (version != 3 && version != 4)
        return frames;
    *ok = true;
    const uchar tagFlags = head[5];
    // The size leaves out the 10-byte header just read. If the stream ends early, body is shorter
    // than stated, so the checks below go by body.size().
    QByteArray body = readUpTo(stream, synchsafe(head + 6));
    // Version 3 applies unsynchronisation to the whole tag, and its frame sizes count the restored
    // bytes, so it has to be undone before any position is worked out. Version 4 is handled frame
    // by frame further down.
    if (version == 3 && (tagFlags & 0x80))
        body = resync(body);

    // Taken only now, since resync replaces the body's buffer.
    const auto *b = reinterpret_cast<const uchar *>(body.constData());
    // 64-bit, so that a huge extended-header size cannot wrap; a position past the end just keeps
    // the loop from running.
    qint64 pos = 0;
    if (tagFlags & 0x40) {
        if (body.size() < 4)
            return frames;
        // Version 3 counts the extended header without its size field, version 4 with it.
        pos = version == 3 ? qint64(bigEndian(b)) + 4 : qint64(synchsafe(b));
    }
    while (pos + 10 <= body.size()) {
        const uchar *h = b + pos;
        if (h[0] == 0)
            break; // padding
        Id3Frame frame;
        frame.id = QString::fromLatin1(reinterpret_cast<const char *>(h), 4);
        // The versions store frame sizes differently: 00 00 01 00 is 128 in version 4 and 256 in
        // version 3.
        const qint64 size = version == 4 ? synchsafe(h + 4) : bigEndian(h + 4);
        const uchar format = h[9];
        pos += 10;
        if (size > body.size() - pos)
            break; // a frame that runs past the tag
        QByteArray data = body.mid(int(pos), int(size));
        // Moves on before the flags are looked at, so a frame that cannot be decoded is stepped
        // over whole.
        pos += size;
        frame.displayName = names.name(frame.id);

        bool readable = true;
        if (version == 3) {
            readable = !(format & 0xc0); // compressed or encrypted
            if (format & 0x20)
                data.remove(0, 1); // group identifier
        } else {
            readable = !(format & 0x0c);
            // These extras stand before the content, group byte first, then the four length bytes,
            // so they are removed in that order.
            if (format & 0x40)
                data.remove(0, 1);
            if (format & 0x01)
                data.remove(0, 4); // data length indicator
            if ((format & 0x02) || (tagFlags & 0x80))
                data = resync(data);
        }
        // TXXX is left out because it starts with a description, which decodeText would return in
        // place of the value. Frames of other kinds, and unreadable ones, stay in the list with an
        // empty value.
        if (readable) {
            if (frame.id.startsWith(QLatin1Char('T')) && frame.id != QLatin1String("TXXX"))
                frame.value = decodeText(data);
            else if (frame.id == QLatin1String("COMM"))
                frame.value = decodeComment(data);
        }
        frames.append(frame);
    }
    return frames;
}

// Looks at the last 128 bytes, whatever the stream's position. A short stream, a failed seek or
// read, or a missing TAG gives an empty list, so readText writes nothing.
QList<Id3Frame> readId3v1(SBStream_ *stream, const MP3_ID3V1_GenreNameDictionary &genres)
{
    QList<Id3Frame> items;
    const qint64 size = stream->size();
    char tag[128];
    if (size < 128 || !stream->seek(size - 128, 0) || stream->read(tag, 128) != 128 ||
        std::memcmp(tag, "TAG", 3) != 0)
        return items;
    // Both bounds are inclusive, so 3 to 32 is 30 bytes. A field filled to its last byte has no
    // zero, which is why the length is bounded.
    const auto field = [&tag](int from, int to) {
        return plat::fromCString(QByteArray(tag + from, int(qstrnlen(tag + from, uint(to - from + 1)))));
    };
    const auto item = [](const char *name, const QString &value) {
        Id3Frame f;
        f.displayName = QCoreApplication::translate("MP3Node", name);
        f.value = value;
        return f;
    };
    // The offsets are the tag's fixed layout: 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128. The order is
    // that of the output, with the comment ahead of the album.
    items << item(QT_TRANSLATE_NOOP("MP3Node", "Title"), field(3, 32))
          << item(QT_TRANSLATE_NOOP("MP3Node", "Artist"), field(33, 62))
          << item(QT_TRANSLATE_NOOP("MP3Node", "Comment"), field(97, 126))
          << item(QT_TRANSLATE_NOOP("MP3Node", "Album"), field(63, 92))
          << item(QT_TRANSLATE_NOOP("MP3Node", "Year"), field(93, 96))
          << item(QT_TRANSLATE_NOOP("MP3Node", "Genre"), genres.name(uchar(tag[127])));
    return items;
}

} // namespace id3

// Expects the stream at its start. ID3 there is enough, without a look at the version, and spares
// the seek to the end; such a file may still be read through its ID3v1 tag later.
int MP3Provider::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                           VFSNode **node)
{
    *node = nullptr;
    if (stream.isNull() || !parent || !owner)
        return VFS_NOT_APPLICABLE;
    char head[3];
    qint64 n = stream->read(head, 3);
    if (n < 0)
        return VFS_READ_ERROR;
    if (n < 3)
        return VFS_NOT_APPLICABLE;
    const bool hasId3v2 = std::memcmp(head, "ID3", 3) == 0;
    if (!hasId3v2) {
        const qint64 size = stream->size();
        // At exactly 128 bytes there would be a tag and no sound before it, so that is refused.
        if (size <= 128)
            return VFS_NOT_APPLICABLE;
        if (!stream->seek(size - 128, 0))
            return VFS_READ_ERROR;
        n = stream->read(head, 3);
        if (n < 0)
            return VFS_READ_ERROR;
        if (n < 3 || std::memcmp(head, "TAG", 3) != 0)
            return VFS_NOT_APPLICABLE;
    }
    if (!stream->seek(0, 0))
        return VFS_READ_ERROR;
    *node = new (std::nothrow) MP3Node(this, parent, owner, stream, name, hasId3v2);
    return VFS_OK;
}

MP3Node::MP3Node(MP3Provider *provider, VFSNode *parent, VFSNode *owner, const SBStreamHolder &stream,
                 const char *name, bool hasId3v2)
    : VFSNode(provider, parent, owner, name), m_stream(stream), m_hasId3v2(hasId3v2)
{
}

int MP3Node::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    if (m_state == 0) {
        m_state = 1;
        return VFS_ITEM_TEXT;
    }
    return VFS_ITEM_NONE;
}

// Succeeds only while the state is 0, for the text kind and a null or empty name. Each refusal
// sets the state to 2, so a failed call also ends the iteration for nextItem.
int MP3Node::selectItem(int kind, const char *name)
{
    if (kind != VFS_ITEM_TEXT) {
        m_state = 2;
        return VFS_NOT_APPLICABLE;
    }
    if (m_state > 0) {
        m_state = 2;
        return VFS_UNSUPPORTED;
    }
    if (name && *name) {
        m_state = 2;
        return VFS_NOT_APPLICABLE;
    }
    m_state = 1;
    return VFS_OK;
}

// Parses anew on each call and does not look at m_state, so it can be repeated.
int MP3Node::readText(TextSink *sink)
{
    if (!sink || m_stream.isNull())
        return VFS_UNSUPPORTED;
    SBStream_ *stream = m_stream.stream();
    auto *p = static_cast<MP3Provider *>(provider);
    QList<Id3Frame> items;
    bool v2 = false;
    if (stream->seek(0, 0) && m_hasId3v2)
        items = id3::readId3v2(stream, p->frameNames(), &v2);
    // A tag of another version leaves the file to its ID3v1 tag.
    if (!v2)
        items = id3::readId3v1(stream, p->genreNames());
    for (const Id3Frame &item : qAsConst(items)) {
        // Frames that were not decoded are dropped here, as are empty fields.
        if (item.value.isEmpty())
            continue;
        const QByteArray line =
            (item.displayName + QLatin1String(": ") + item.value + QLatin1Char('\n')).toUtf8();
        sink->putUtf8(line.constData(), line.size());
        sink->separator();
    }
    return VFS_OK;
}
