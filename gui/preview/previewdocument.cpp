/*
 * Turns the parallel name and value arrays of one extraction into header fields plus a UTF-8 body,
 * and announces the result as signals. documentFields builds a short-lived record, judges from
 * MIME type and location whether it holds a plain file, a mail item or an attachment, then emits
 * caption, title, headers and kind, with the text last. An empty body takes the failed path, which
 * uses the same text signal, so a receiver gets one text per document either way.
 */
#include "gui/preview/previewdocument.h"

#include <QCoreApplication>

namespace {

// Drops zero width spaces (U+200B) from header values; body text keeps them, as it does not pass
// through here.
QString headerText(const char *value)
{
    return QString::fromUtf8(value).remove(QChar(0x200B));
}

} // namespace

KXPreview::KXPreview(const GrowPtrArray *names, const GrowPtrArray *values)
{
    if (!names || !values || names->count != values->count)
        return;
    for (int i = 0; i < names->count; ++i) {
        const char *n = names->text(i);
        const char *v = values->text(i);
        const QByteArray name(n ? n : "");
        const QByteArray value(v ? v : "");
        if (name == "Name" || name == "File" || name == "filename" || name == "Folder") {
            // Four names share this one key and insert replaces, so when several occur the last in
            // the array wins.
            m_fields.insert(QStringLiteral("File"), headerText(value.constData()));
        } else if (name == "Subject" || name == "From" || name == "Date" || name == "To") {
            m_fields.insert(QString::fromLatin1(name), headerText(value.constData()));
        } else {
            m_body += name;
            if (!value.isEmpty()) {
                if (!name.isEmpty()) {
                    // A long or multi-line value goes below its name, a short one beside it after
                    // four spaces. The limit counts bytes, not characters: 79 bytes stay on the
                    // line, 80 move down, and 40 two-byte letters already reach it.
                    const bool ownLine = value.size() >= 80 || value.contains('\r') || value.contains('\n');
                    m_body += ownLine ? QByteArray("\n") : QByteArray("    ");
                }
                m_body += value;
            }
            m_body += '\n';
        }
    }
}

KXPreview::~KXPreview() = default;

PreviewTextCallback::PreviewTextCallback(QKXSearchEngine *source) : m_source(source) {}

void PreviewTextCallback::documentFields(const GrowPtrArray *names, const GrowPtrArray *texts,
                                         const char *mimeType, const char *location)
{
    const KXPreview record(names, texts);
    const QByteArray mime(mimeType ? mimeType : "");
    const QByteArray where(location ? location : "");
    // The location alone marks an attachment, so it counts as mail whatever its MIME type says.
    const bool attachment = where.contains("#mailattachment:");
    bool mail = attachment;
    for (const char *m : {"outlookexpress", "outlook", "lotusnotes", "thunderbird", "windowsmail"})
        mail = mail || mime.contains(m);

    if (mail) {
        emit filename(QCoreApplication::translate("PreviewTextCallback", "Subject") + ":");
        emit title(record.field("Subject"));
        // Pairs each field key with the signal that carries it; an empty header emits nothing.
        for (const auto &f : {std::make_pair("From", &PreviewTextCallback::from),
                              std::make_pair("To", &PreviewTextCallback::to),
                              std::make_pair("Date", &PreviewTextCallback::date)}) {
            const QString value = record.field(f.first);
            if (!value.isEmpty())
                emit(this->*f.second)(value);
        }
        if (attachment) {
            emit preview_type(2);
            if (!record.field("File").isEmpty())
                emit attach(record.field("File"));
        } else {
            emit preview_type(1);
        }
    } else {
        emit filename(QCoreApplication::translate("PreviewTextCallback", "file") + ":");
        if (!record.field("File").isEmpty())
            emit title(record.field("File"));
        emit preview_type(0);
    }
    // The extractor passes over text it cannot read, so a document that yields no text
    // at all is reported rather than shown as an empty page.
    if (!record.body().isEmpty())
        emit preview_text(QString::fromUtf8(record.body()));
    else
        failed(vfs::VFSLoc());
}

void PreviewTextCallback::failed(const vfs::VFSLoc &)
{
    emit preview_text(QCoreApplication::translate("PreviewTextCallback", "Failed to generate preview"));
}
