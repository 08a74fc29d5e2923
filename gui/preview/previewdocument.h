#pragma once
// What the preview makes of one extraction: the fields of the document become a record
// of header fields and a body text, the document is told apart as a file, a mail item or
// a mail attachment, and everything is announced as signals. The signals may be emitted
// on the extracting thread; receivers on the GUI thread get them queued.

// Before any QObject header: the sink interface has a member named like Qt's keyword.
#include "core/vfsloc.h"
#include "vfs/textextractor.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

class QKXSearchEngine;

class KXPreview
{
public:
    // The record stays empty when either array is missing or their lengths differ.
    KXPreview(const GrowPtrArray *names, const GrowPtrArray *values);
    virtual ~KXPreview();

    // "File", "Subject", "From", "Date", "To"; a missing key reads as empty.
    QString field(const QString &key) const { return m_fields.value(key); }
    // UTF-8, without the closing NUL.
    const QByteArray &body() const { return m_body; }

private:
    QMap<QString, QString> m_fields;
    QByteArray m_body;
};

class PreviewTextCallback : public QObject, public KXTextCallbacks
{
    Q_OBJECT
public:
    explicit PreviewTextCallback(QKXSearchEngine *source);

    // One extracted document; one without any text is reported as failed.
    void documentFields(const GrowPtrArray *names, const GrowPtrArray *texts, const char *mimeType,
                        const char *location) override;
    // No preview can be made for the location: the text says so.
    void failed(const vfs::VFSLoc &location);

    QKXSearchEngine *source() const { return m_source; }

signals:
    void preview_text(const QString &text);
    void title(const QString &text);
    void filename(const QString &caption);
    void from(const QString &text);
    void date(const QString &text);
    void to(const QString &text);
    void attach(const QString &text);
    void preview_type(int kind);

private:
    QKXSearchEngine *m_source;
};
