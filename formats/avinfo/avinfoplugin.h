#pragma once
// The audio and video plug-in: media containers recognised by their first bytes give
// the metadata MediaInfo reports (title, performer, format, and the codec and language
// of every video, audio and text stream) as named text items.

#include "formats/frame/formatnodes.h"

namespace mediainfo {
struct Library;
}

class AVInfoPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "AVInfo"; }
    const char *displayName() const override { return "AVInfo"; }
    int interfaceVersion() const override { return 1; }
    int priority() const override { return 200; }
    VFSProvider *createProvider() override;
    QString mainExtensions() const override
    {
        return QStringLiteral(
            "ogg ogm wma avi mkv wmv mov mp4 mpeg asf vob mpg mpv mpgv ifo m1v m2v mka mks ra "
            "wav mac au avr flac aac ac3 aiff ape");
    }
    QString audioExtensions() const override
    {
        return QStringLiteral("asf ogg ogm wma ra wav mac au avr flac aac ac3 aiff ape");
    }
    QString videoExtensions() const override
    {
        return QStringLiteral("avi mkv wmv ogm mov mp4 mpeg vob mpg mpv mpgv ifo m1v m2v mka mks");
    }
    QString extraExtensions() const override
    {
        return QStringLiteral(
            "wvx wmx wm swf snd rv rp rmm rm ram qt pls sdz mswmm mpga mpv2 mpga mpe mpa mp2v "
            "midi mid m4p m4e m4b m4a m3u ivf dv cda cdda asx 3g2 3gp 3gp2 aa aif aifc mps");
    }
};

VFSPlugin *createAVInfoPlugin();

// Container kinds found in the first 256 bytes.
enum AVContainer {
    AV_NONE = 0,
    AV_AVI = 1,
    AV_MATROSKA = 2,
    AV_ASF = 3,
    AV_OGG = 4,
    AV_QUICKTIME = 5,
    AV_MP4 = 6,
    AV_MPEG = 7,
    AV_ASF_AUDIO = 8, // ASF without a video stream
};
// The kind of the first 256 bytes of a stream (fewer bytes give none).
int avContainerKind(const char *head, int length);
// "unknown" for a kind without one.
const char *avMimeType(int kind);

class AVInfoProvider : public VFSProvider
{
public:
    explicit AVInfoProvider(VFSPlugin *plugin);
    ~AVInfoProvider() override;
    // A media container when the library is missing gives 258; other streams give 1,
    // so providers after this one still see them.
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override;

private:
    const mediainfo::Library *m_lib;
    void *m_handle = nullptr;
};

class AVInfoNode : public VFSFieldCollectionNode
{
public:
    // Reads the metadata now, through a local path of the stream.
    AVInfoNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
               SBStreamHolder &stream, const mediainfo::Library *lib, void *handle, int kind);

    qint64 size() override { return 1; }
    const char *mimeType() override { return avMimeType(m_kind); }
    int containerKind() const { return m_kind; }

private:
    int m_kind;
};
