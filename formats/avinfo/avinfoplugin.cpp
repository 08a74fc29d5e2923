/*
 * Recognises audio and video containers by their first 256 bytes and makes nodes whose fields hold
 * what MediaInfo reports about them. recognise() gathers the head, avContainerKind() picks the
 * kind, and the AVInfoNode constructor opens the file, copies the values into fields and closes it
 * again. The provider owns a single MediaInfo handle that its nodes borrow in turn, so two nodes
 * of one provider must not be constructed at the same time.
 */
#include "formats/avinfo/avinfoplugin.h"

#include "formats/avinfo/mediainfolib.h"

#include <QFileInfo>

#include <cstring>
#include <new>
#include <string>

VFSProvider *AVInfoPlugin::createProvider()
{
    return new (std::nothrow) AVInfoProvider(this);
}

VFSPlugin *createAVInfoPlugin()
{
    return new (std::nothrow) AVInfoPlugin;
}

namespace {

bool at(const char *head, int offset, const char *bytes, int n = -1)
{
    // Without n the length ends at the first zero byte, so patterns containing one must pass it.
    // Nothing checks the head's size; callers keep offset plus length within 256.
    if (n < 0)
        n = int(std::strlen(bytes));
    return std::memcmp(head + offset, bytes, size_t(n)) == 0;
}

bool anyAt(const char *head, int offset, std::initializer_list<const char *> list)
{
    for (const char *b : list)
        if (at(head, offset, b))
            return true;
    return false;
}

// The EBML header's document type (element 42 82, a one-byte size, then the text) is
// "matroska". Writers put other header elements before it (ffmpeg and mkvmerge do),
// so it is looked for in the whole head, not only right after the header's size.
bool isMatroskaHeader(const char *head)
{
    // Starts behind the four signature bytes. The last i is 245, where the text ends at 245 + 3 +
    // 8 = 256. The size byte at i + 2 is skipped without being checked.
    for (int i = 4; i + 3 + 8 <= 256; ++i)
        if (at(head, i, "\x42\x82", 2) && at(head, i + 3, "matroska"))
            return true;
    return false;
}

} // namespace

int avContainerKind(const char *head, int length)
{
    // The tests below read fixed offsets without further checks, so a shorter stream is turned
    // down even if it starts like a known container.
    if (length < 256)
        return AV_NONE;
    // Bytes 4 to 7 hold the chunk size and are skipped. WAV files also begin with RIFF but have
    // "WAVE" at offset 8.
    if (at(head, 0, "RIFF") && at(head, 8, "AVI"))
        return AV_AVI;
    // WebM shares these four bytes, but its document type is "webm", so the second test keeps it
    // out.
    if (at(head, 0, "\x1a\x45\xdf\xa3", 4) && isMatroskaHeader(head))
        return AV_MATROSKA;
    if (at(head, 0, "\x30\x26\xb2\x75", 4))
        return AV_ASF;
    if (at(head, 0, "OggS"))
        return AV_OGG;
    if (anyAt(head, 4, {"mdat", "wide", "skip", "free", "idsc", "idat", "pckg"}) || at(head, 8, "qt"))
        return AV_QUICKTIME;
    // These are prefixes of four-byte brands: "3gp" covers both "3gp4" and "3gp5".
    if (anyAt(head, 8,
              {"isom", "iso2", "mp41", "mp42", "mp7t", "mp7b", "3gp", "mmp4", "avc1", "M4A", "M4P", "M4B"}))
        return AV_MP4;
    // The length 3 is essential, as strlen() of this pattern is 0 and would match anything.
    // Comparing char with char keeps codes above 0x7f equal whether or not char is signed.
    for (const char code : {'\xba', '\xbb', '\xb0', '\xb5', '\xb3'})
        if (at(head, 0, "\0\0\1", 3) && head[3] == code)
            return AV_MPEG;
    return AV_NONE;
}

const char *avMimeType(int kind)
{
    static const struct
    {
        int kind;
        const char *mime;
    } table[] = {
        {AV_AVI, "video/x-msvideo"}, {AV_MATROSKA, "video/x-matroska"}, {AV_ASF, "video/x-ms-asf"},
        {AV_OGG, "video/ogg"},       {AV_QUICKTIME, "video/quicktime"}, {AV_MP4, "video/mp4v-es"},
        {AV_MPEG, "video/mpeg"},     {AV_ASF_AUDIO, "audio/x-ms-wma"},  {0, nullptr},
    };
    // The row with kind 0 ends the loop, so it has to stay last. A kind without a row gives
    // "unknown", never null.
    for (int i = 0; table[i].kind; ++i)
        if (table[i].kind == kind)
            return table[i].mime;
    return "unknown";
}

AVInfoProvider::AVInfoProvider(VFSPlugin *plugin) : VFSProvider(plugin), m_lib(mediainfo::library())
{
    if (m_lib)
        m_handle = m_lib->create();
    if (m_handle) {
        // Keeps MediaInfo from using the network while it examines files.
        m_lib->option(m_handle, L"Internet", L"No");
        // The older parameter names ("Codec", "Codec/Family"...) answer only with this.
        m_lib->option(m_handle, L"Legacy", L"1");
    }
}

AVInfoProvider::~AVInfoProvider()
{
    mediainfo::destroy(m_lib, m_handle);
}

int AVInfoProvider::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                              VFSNode **node)
{
    *node = nullptr;
    if (stream.isNull() || !parent || !owner)
        return VFS_NOT_APPLICABLE;
    char head[256];
    // A read may return less than asked, say 100 bytes and then 156, so the loop goes on until the
    // head is full or the stream ends.
    qint64 n = 0;
    while (n < qint64(sizeof head)) {
        const qint64 got = stream->read(head + n, qint64(sizeof head) - n);
        if (got < 0)
            return VFS_READ_ERROR;
        if (got == 0)
            break;
        n += got;
    }
    const int kind = avContainerKind(head, int(n));
    if (kind == AV_NONE)
        return VFS_NOT_APPLICABLE;
    // Asked only once the kind is known, so other streams are declined as usual and only a
    // recognised container reports the missing library.
    if (!m_handle)
        return VFS_MISSING_COMPONENT;
    if (!stream->seek(0, 0))
        return VFS_READ_ERROR;
    *node = new (std::nothrow) AVInfoNode(this, parent, owner, name, stream, m_lib, m_handle, kind);
    return VFS_OK;
}

AVInfoNode::AVInfoNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                       SBStreamHolder &stream, const mediainfo::Library *lib, void *handle, int kind)
    : VFSFieldCollectionNode(provider, parent, owner, name), m_kind(kind)
{
    const StreamLocalFile local(stream);
    const QString path = local.path();
    // Leaving early gives a node without MediaInfo fields; recognise() still returns it with
    // VFS_OK.
    if (path.isEmpty() || !QFileInfo::exists(path) || !lib || !handle)
        return;
    if (!lib->open(handle, path.toStdWString().c_str()))
        return;
    // The text belongs to the library and may be overwritten by the next call, so it is copied
    // into a QString at once.
    const auto get = [&](int streamKind, int number, const wchar_t *parameter) {
        const wchar_t *v = lib->get(handle, streamKind, size_t(number), parameter, 1, 0);
        return v ? QString::fromWCharArray(v) : QString();
    };
    static const struct
    {
        const wchar_t *parameter;
        const char *field;
    } general[] = {
        {L"Title", "General/Title"},
        {L"Track name", "General/Track Name"},
        {L"Performer", "General/Performer"},
        {L"Comment", "General/Comment"},
        {L"Writing application", "General/Writing application"},
        {L"Copyright", "General/Copyright"},
        {L"Format", "General/Format"},
        {L"Format/Info", "General/Format/Info"},
    };
    for (const auto &g : general)
        addField(QLatin1String(g.field), get(mediainfo::General, 0, g.parameter));

    static const wchar_t *const perStream[] = {L"Title",      L"Codec",     L"Codec/Family",
                                               L"Codec/Info", L"Codec/Url", L"Language"};
    // A stream number of -1 asks for the count. Numbering starts at 0, so the codec of the second
    // audio stream becomes "Audio 1/Codec".
    const auto streams = [&](int streamKind, const char *prefix) {
        const int count = int(lib->count(handle, streamKind, size_t(-1)));
        for (int i = 0; i < count; ++i)
            for (const wchar_t *p : perStream)
                addField(QStringLiteral("%1 %2/%3")
                             .arg(QLatin1String(prefix))
                             .arg(i)
                             .arg(QString::fromWCharArray(p)),
                         get(streamKind, i, p));
    };
    // ASF without video becomes the audio kind, for which avMimeType() gives "audio/x-ms-wma". The
    // count needs the open file, so this has to precede close().
    if (m_kind == AV_ASF && lib->count(handle, mediainfo::Video, size_t(-1)) == 0)
        m_kind = AV_ASF_AUDIO;
    else
        streams(mediainfo::Video, "Video");
    streams(mediainfo::Audio, "Audio");
    streams(mediainfo::Text, "Text");
    // Frees the shared handle for the next node.
    lib->close(handle);
}
