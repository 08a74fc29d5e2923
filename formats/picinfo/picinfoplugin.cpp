/*
 * Selects pictures by their owner's file name, reads their EXIF entries through an adapter over
 * the stream and turns each into a text field. The CExifFile lives only inside recognise(), so
 * PicinfoNode takes all its fields during construction and keeps no pointer to it. A picture that
 * parses but has no entries is declined, while one whose metadata cannot be read still gives a
 * node.
 */
#include "formats/picinfo/picinfoplugin.h"

#include "platform/codec.h"

#include <memory>
#include <new>

VFSProvider *PicinfoPlugin::createProvider()
{
    return new (std::nothrow) PicinfoProvider(this);
}

VFSPlugin *createPicinfoPlugin()
{
    // The library's XMP parser must be set up before worker threads use it.
    picinfo::initialise();
    return new (std::nothrow) PicinfoPlugin;
}

// Matches the lower-cased end of the name, dot included: "PHOTO.JPG" gives image/jpeg, a bare
// "jpg" gives null. The result points to a string literal, so a node can keep it without copying.
const char *picinfoMimeType(const QString &fileName)
{
    static const struct
    {
        const char *suffix;
        const char *mime;
    } table[] = {
        {".jp2", "image/jp2"},           {".j2k", "image/jp2"},      {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},         {".jpe", "image/jpeg"},     {".jif", "image/jpeg"},
        {".jfif", "image/jpeg"},         {".jfi", "image/jpeg"},     {".png", "image/png"},
        {".wbmp", "image/vnd.wap.wbpm"}, {".bmp", "image/x-ms-bmp"}, {".dib", "image/x-ms-bmp"},
        {".gif", "image/gif"},           {".pcx", "image/x-pcx"},    {".tif", "image/tiff"},
        {".tiff", "image/tiff"},
    };
    const QString lower = fileName.toLower();
    for (const auto &e : table)
        if (lower.endsWith(QLatin1String(e.suffix)))
            return e.mime;
    return nullptr;
}

bool PicinfoFileAdapter::seek(int32_t offset, int origin)
{
    return m_stream->seek(qint64(offset), origin);
}

int64_t PicinfoFileAdapter::tell()
{
    return m_stream->pos();
}

size_t PicinfoFileAdapter::read(void *buffer, size_t size, size_t count)
{
    // Also keeps a zero size away from the division below.
    if (size == 0 || count == 0)
        return 0;
    const qint64 n = m_stream->read(static_cast<char *>(buffer), qint64(size * count));
    // Counts whole elements only: 10 bytes read with a size of 4 give 2.
    return n <= 0 ? 0 : size_t(n) / size;
}

int PicinfoProvider::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                               VFSNode **node)
{
    *node = nullptr;
    if (stream.isNull() || !parent || !owner || !owner->name())
        return VFS_NOT_APPLICABLE;
    // The extension comes from the owner; name is only passed on to the new node.
    const char *mime = picinfoMimeType(QString::fromUtf8(owner->name()));
    if (!mime)
        return VFS_NOT_APPLICABLE;
    if (!stream->seek(0, 0))
        return VFS_READ_ERROR;
    try {
        // The file takes the adapter, and deletes it also when it throws.
        picinfo::CExifFile file(new PicinfoFileAdapter(stream), true);
        if (file.begin() == file.end())
            return VFS_NOT_APPLICABLE;
        *node = new (std::nothrow) PicinfoNode(this, parent, owner, name, &file, mime);
    } catch (const picinfo::CError &) {
        *node = new (std::nothrow) PicinfoNode(this, parent, owner, name, nullptr, mime);
    }
    return VFS_OK;
}

PicinfoNode::PicinfoNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                         const picinfo::CExifFile *file, const char *mimeType)
    : VFSFieldCollectionNode(provider, parent, owner, name), m_mimeType(mimeType)
{
    // Reached after a CError: a damaged "a.png" gets the single field ImageFormat with the value
    // image/png.
    if (!file) {
        addField(QStringLiteral("ImageFormat"), QLatin1String(mimeType));
        return;
    }
    for (const picinfo::CExifEntry &e : *file)
        addField(QString::fromLocal8Bit(e.TagName()),
                 plat::fromCString(QByteArray::fromStdString(e.Format())));
}
