#pragma once
// The MP3 tag plug-in: an ID3v2 tag (versions 2.3 and 2.4) at the start of a file or,
// when there is none usable, an ID3v1 tag in its last 128 bytes, written as one text
// item of "name: value" lines.

#include "vfs/vfsplugin.h"

#include <QHash>
#include <QList>
#include <QString>

class MP3Plugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "mp3"; }
    const char *displayName() const override { return "MP3 ID3-Tags Parser"; }
    int interfaceVersion() const override { return 1; }
    int priority() const override { return 230; }
    VFSProvider *createProvider() override;
    QString mainExtensions() const override { return QStringLiteral("mp3 mp2"); }
    QString audioExtensions() const override { return QStringLiteral("mp3 mp2"); }
    QString extraExtensions() const override { return QStringLiteral("wax wave"); }
};

VFSPlugin *createMP3Plugin();

// Display names of ID3v2 frames by their four-character identifier.
class MP3_ID3V2_FrameNameDictionary
{
public:
    MP3_ID3V2_FrameNameDictionary();
    // Empty for an identifier it does not know.
    QString name(const QString &id) const { return m_names.value(id); }

private:
    QHash<QString, QString> m_names;
};

// ID3v1 genre names by genre byte; bytes above 147 have none.
class MP3_ID3V1_GenreNameDictionary
{
public:
    MP3_ID3V1_GenreNameDictionary();
    QString name(int genre) const { return m_names.value(genre); }

private:
    QHash<int, QString> m_names;
};

// One tag item as it is written: display name and value.
struct Id3Frame
{
    QString id;
    QString displayName;
    QString value;
};

namespace id3 {

// The items of the ID3v2 tag at the stream's start. ok is false when the stream holds
// no ID3v2 tag of version 2.3 or 2.4 (the ID3v1 tag is then read instead).
QList<Id3Frame> readId3v2(SBStream_ *stream, const MP3_ID3V2_FrameNameDictionary &names, bool *ok);
// The six items of an ID3v1 tag in the last 128 bytes; none without one.
QList<Id3Frame> readId3v1(SBStream_ *stream, const MP3_ID3V1_GenreNameDictionary &genres);
// A text value: encoding byte first, then the text up to its terminator.
QString decodeText(const QByteArray &data);
// A comment frame's text, after its language and its short description.
QString decodeComment(const QByteArray &data);

} // namespace id3

class MP3Provider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override;

    const MP3_ID3V2_FrameNameDictionary &frameNames() const { return m_frames; }
    const MP3_ID3V1_GenreNameDictionary &genreNames() const { return m_genres; }

private:
    MP3_ID3V2_FrameNameDictionary m_frames;
    MP3_ID3V1_GenreNameDictionary m_genres;
};

class MP3Node : public VFSNode
{
public:
    MP3Node(MP3Provider *provider, VFSNode *parent, VFSNode *owner, const SBStreamHolder &stream,
            const char *name, bool hasId3v2);

    const char *mimeType() override { return "audio/mpeg"; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int readText(TextSink *sink) override;

private:
    SBStreamHolder m_stream;
    int m_state = 0; // 0 the text item is waiting, 1 current, 2 done
    bool m_hasId3v2;
};
