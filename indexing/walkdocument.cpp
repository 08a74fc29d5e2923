// The document builder: every text item of a node becomes a field of the document of its
// object, and the first one also brings the object's fixed fields (name, extension,
// location, MIME type, size, time, check value). The search program reads exactly these
// fields.

#include "core/sysutils.h"
#include "indexing/documentfeeder.h"
#include "indexing/lucenemodule.h"
#include "indexing/walkingtask.h"
#include "vfs/textsink.h"
#include "vfs/walknodekinds.h"

#include <CLucene.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <new>
#include <string>

using lucene::document::Document;
using lucene::document::Field;

namespace {

// Field names that make a folder document, compared ignoring case.
const char kFolderItems[] = "file:folder,outlook:Folder,outlookexpress:Folder,thunderbird:Folder,"
                            "windowsmail:Folder,wa:folder,unc:folder,unca:folder,lotusnotes:name";

std::wstring wide(const QString &s)
{
    std::wstring w = s.toStdWString();
    // CLucene stores texts zero-terminated: an embedded U+0000 would cut the value.
    for (wchar_t &c : w) {
        if (c == 0)
            c = L' ';
    }
    return w;
}

// The value as the field keeps it, made once: zero-terminated wide text in memory of
// malloc(), which the field takes over and frees.
TCHAR *fieldValue(const QString &s, size_t *length = nullptr)
{
    auto *w = static_cast<TCHAR *>(std::malloc((size_t(s.size()) + 1) * sizeof(TCHAR)));
    if (!w)
        throw std::bad_alloc();
    const int n = s.toWCharArray(w);
    for (int i = 0; i < n; ++i) {
        if (w[i] == 0)
            w[i] = L' ';
    }
    w[n] = 0;
    if (length)
        *length = size_t(n);
    return w;
}

// Decodes UTF-8 without zero bytes straight into out (room for n characters); false at
// the first sequence that is not valid UTF-8 and at the characters the general conversion
// treats apart (a byte order mark, the noncharacters), which then take that path.
bool decodePlainUtf8(const unsigned char *p, size_t n, wchar_t *out, size_t *length)
{
    size_t o = 0;
    size_t i = 0;
    while (i < n) {
        // Most text is ASCII: eight bytes at a time while none has its high bit.
        while (n - i >= 8) {
            std::uint64_t eight;
            std::memcpy(&eight, p + i, 8);
            if (eight & 0x8080808080808080ull)
                break;
            for (size_t k = 0; k < 8; ++k)
                out[o + k] = wchar_t(p[i + k]);
            o += 8;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned c = p[i];
        if (c < 0x80) {
            out[o++] = wchar_t(c);
            ++i;
            continue;
        }
        unsigned cp;
        size_t extra;
        unsigned least;
        if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1Fu;
            extra = 1;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0Fu;
            extra = 2;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07u;
            extra = 3;
            least = 0x10000;
        } else {
            return false;
        }
        if (n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned b = p[i + k];
            if ((b & 0xC0u) != 0x80u)
                return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp == 0xFEFF || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFEu) == 0xFFFEu)
            return false;
        out[o++] = wchar_t(cp);
        i += extra + 1;
    }
    *length = o;
    return true;
}

TCHAR *copyValue(const TCHAR *value, size_t length)
{
    auto *w = static_cast<TCHAR *>(std::malloc((length + 1) * sizeof(TCHAR)));
    if (!w)
        throw std::bad_alloc();
    std::wmemcpy(w, value, length + 1);
    return w;
}

} // namespace

wchar_t *walkfield::wideValue(const QByteArray &utf8, size_t *length)
{
    // The text of most objects: without the detour through UTF-16, which cost the walk a
    // sixth of its time.
    // A zero byte is no end of the text: the general conversion of every byte makes it a
    // space. (QString::fromUtf8 of a QByteArray would stop there.)
    const size_t n = size_t(utf8.size());
    if (std::memchr(utf8.constData(), 0, n))
        return fieldValue(QString::fromUtf8(utf8.constData(), utf8.size()), length);
    auto *w = static_cast<wchar_t *>(std::malloc((n + 1) * sizeof(wchar_t)));
    if (!w)
        throw std::bad_alloc();
    size_t m = 0;
    if (!decodePlainUtf8(reinterpret_cast<const unsigned char *>(utf8.constData()), n, w, &m)) {
        std::free(w);
        return fieldValue(QString::fromUtf8(utf8.constData(), utf8.size()), length);
    }
    w[m] = 0;
    if (m + m / 4 < n) {
        // Mostly characters of several bytes: the rest of the room is given back.
        if (auto *shrunk = static_cast<wchar_t *>(std::realloc(w, (m + 1) * sizeof(wchar_t))))
            w = shrunk;
    }
    *length = m;
    return w;
}

// ---- fields of a link's document

void WalkLink::addField(const QString &name, const QString &value, int config, bool keepExisting)
{
    addField(name, [&value] { return fieldValue(value); }, config, keepExisting);
}

void WalkLink::addField(const QString &name, const std::function<wchar_t *()> &value, int config,
                        bool keepExisting)
{
    if (!document)
        document = _CLNEW Document();
    const std::wstring fieldName = wide(name);
    if (document->getField(fieldName.c_str())) {
        if (keepExisting)
            return;
        document->removeFields(fieldName.c_str());
    }
    std::unique_ptr<TCHAR, decltype(&std::free)> text(value(), &std::free);
    Field *field = new FeedField(fieldName.c_str(), text.get(), config);
    text.release();
    document->add(*field);
}

bool WalkLink::hasField(const QString &name) const
{
    if (!document)
        return false;
    const std::wstring fieldName = wide(name);
    return document->getField(fieldName.c_str()) != nullptr;
}

QString WalkLink::fieldText(const QString &name) const
{
    if (!document)
        return QString();
    const std::wstring fieldName = wide(name);
    const TCHAR *value = document->get(fieldName.c_str());
    return value ? QString::fromWCharArray(value) : QString();
}

// ---- the builder

int WalkingTask::addTextField(WalkLink *link, const char *itemName, qint64)
{
    if (remainingTime() == 0)
        return VFS_OK;
    VFSNode *node = link->node;
    QByteArray buffer;
    {
        TextAccumSink sink(&buffer);
        const int r = node->readText(&sink);
        if (r == VFS_NOT_APPLICABLE || r == VFS_NOTHING_TO_EXTRACT)
            return VFS_UNSUPPORTED;
        if (r == VFS_UNSUPPORTED || r == VFS_MISSING_COMPONENT || r == VFS_WALK_ABORT)
            return r;
        if (r != VFS_OK)
            return VFS_OK;
    }

    WalkLink *mail = nullptr;
    for (WalkLink *up = link->parent; up; up = up->parent) {
        if (walkkinds::is(walkkinds::MailItem, up->node)) {
            mail = up;
            break;
        }
    }

    const char *mime = node->mimeType();
    if (!mime || !*mime)
        return VFS_OK; // objects without a type get no fields

    WalkLink *holder = link->documentHolder();
    const QString locText = holder->location.toEscapedText();

    // The object's name: the last element of its location.
    QString name;
    if (!holder->location.isEmpty()) {
        const vfs::VFSLocElement &last = holder->location.at(holder->location.count() - 1);
        name = QString::fromUtf8(last.name.isEmpty() ? last.id : last.name);
    }
    QString pathText = name;
    pathText.replace('.', ' ');
    const int dot = name.lastIndexOf('.');
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);

    holder->addField(QStringLiteral("base"), base.toLower(), walkfield::Key, true);
    holder->addField(QStringLiteral("ext"), ext.toLower(), walkfield::Key, true);
    holder->addField(QStringLiteral("path"), pathText, walkfield::Words, true);
    holder->addField(QStringLiteral("loc"), locText, walkfield::Key, true);
    for (int i = 0; i < holder->location.count(); ++i) {
        const vfs::VFSLocElement &e = holder->location.at(i);
        const QByteArray &part = e.id.isEmpty() ? e.scheme : e.id;
        if (part.isEmpty())
            continue;
        holder->addField(QStringLiteral("loc%1").arg(i), vfs::escapeLocPart(part), walkfield::Key, true);
    }

    // The text made once as the fields keep it: the first field that takes it keeps the
    // buffer (alive with the document), the others get copies.
    size_t contentLength = 0;
    std::unique_ptr<TCHAR, decltype(&std::free)> content(walkfield::wideValue(buffer, &contentLength), &std::free);
    const TCHAR *const contentText = content.get();
    // An earlier text of that name stays.
    const auto addContent = [&](const QString &name, int config) {
        holder->addField(
            name, [&] { return content ? content.release() : copyValue(contentText, contentLength); }, config, true);
    };
    const QByteArray item(itemName ? itemName : "");
    const QString fieldName = QString::fromUtf8(link->pluginId() + ':' + item);
    const bool csf = caseSensitiveFields_;
    const QString csfName = fieldName + QStringLiteral("_csf");

    if (!vfs::hasWordToken(item.constData(), "Subject, From, To")) {
        addContent(fieldName, walkfield::Text);
        if (csf)
            addContent(csfName, walkfield::Text);
    }

    if (walkkinds::is(walkkinds::MailItem, node) &&
        vfs::hasWordToken(item.constData(), "Subject, From, To, Name")) {
        const QString own = QString::fromUtf8(item);
        addContent(own, walkfield::Text);
        if (csf)
            addContent(csfName, walkfield::Text);
        const QString text = QString::fromUtf8(buffer.constData(), buffer.size());
        if (item == "Subject")
            link->subject = text;
        else if (item == "From")
            link->sender = text;
        else if (item == "To")
            link->recipients = text;
    }

    if (mail) {
        addContent(QString::fromUtf8(item), walkfield::Value);
        holder->addField(QStringLiteral("From"), mail->sender, walkfield::Value, true);
        holder->addField(QStringLiteral("To"), mail->recipients, walkfield::Value, true);
        holder->addField(QStringLiteral("Subject"), mail->subject, walkfield::Value, true);
    }

    // A mail attachment's placeholder type gives way to the type of its content.
    const QString mimeText = QString::fromUtf8(mime);
    if (!holder->hasField(QStringLiteral("mimetype")))
        holder->addField(QStringLiteral("mimetype"), mimeText, walkfield::Value, false);
    else if (holder->fieldText(QStringLiteral("mimetype"))
                 .contains(QLatin1String("attachment"), Qt::CaseInsensitive))
        holder->addField(QStringLiteral("mimetype"), mimeText, walkfield::Value, false);

    VFSNode *object = holder->node;
    if (object && !holder->hasField(QStringLiteral("size")))
        holder->addField(QStringLiteral("size"), QString::number(object->size()), walkfield::Value, false);
    if (object && !holder->hasField(QStringLiteral("mtime"))) {
        const qint64 t = object->mtime();
        // UTC, so a changed time zone does not make every file look changed.
        if (t != 0)
            holder->addField(QStringLiteral("mtime"), LuceneModule::timeText(t / 1000 * 1000),
                             walkfield::Value, false);
    }
    if (object && !holder->hasField(QStringLiteral("crc")))
        holder->addField(QStringLiteral("crc"), QString::number(qint32(object->crc())), walkfield::Value,
                         false);

    if (hasWord(fieldName, QString::fromLatin1(kFolderItems), Qt::CaseInsensitive)) {
        if (!holder->hasField(QStringLiteral("folderloc")))
            holder->addField(QStringLiteral("folderloc"), locText, walkfield::Key, false);
        holder->folderDocument = true;
    }
    return VFS_OK;
}
