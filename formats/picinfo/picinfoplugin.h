#pragma once
// The image plug-in: images recognised by the extension of the file that holds them
// give one text item per EXIF tag, named after the tag.

#include "formats/frame/formatnodes.h"
#include "formats/picinfo/picinfolib.h"

class PicinfoPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "Picinfo"; }
    const char *displayName() const override { return "Picinfo"; }
    int interfaceVersion() const override { return 1; }
    int priority() const override { return 200; }
    VFSProvider *createProvider() override;
    QString mainExtensions() const override { return QStringLiteral("jpg gif png"); }
    QString imageExtensions() const override { return QStringLiteral("jpeg jpg tiff bmp gif png raw"); }
    QString extraExtensions() const override
    {
        return QStringLiteral(
            "jpe dib jfif tif pcx xbm wmp vsd qti qtif psd pnt pntg pic pict pdd pct mdi ico dwg cgm");
    }
};

VFSPlugin *createPicinfoPlugin();

// The MIME type of an image file name by its extension; null when it is not one.
const char *picinfoMimeType(const QString &fileName);

// The library's byte source over a node's stream.
class PicinfoFileAdapter : public picinfo::IBinaryStream
{
public:
    explicit PicinfoFileAdapter(const SBStreamHolder &stream) : m_stream(stream) {}
    bool seek(int32_t offset, int origin) override;
    int64_t tell() override;
    size_t read(void *buffer, size_t size, size_t count) override;

private:
    SBStreamHolder m_stream;
};

class PicinfoProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override;
};

class PicinfoNode : public VFSFieldCollectionNode
{
public:
    // Without a file, the node has only the "ImageFormat" field.
    PicinfoNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                const picinfo::CExifFile *file, const char *mimeType);

    qint64 size() override { return 1; }
    const char *mimeType() override { return m_mimeType; }

private:
    const char *m_mimeType;
};
