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

#include <cstdlib>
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
TCHAR *fieldValue(const QString &s)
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
    return w;
}

} // namespace

// ---- fields of a link's document

void WalkLink::addField(const QString &name, const QString &value, int config, bool keepExisting)
{
    if (!document)
        document = _CLNEW Document();
    const std::wstring fieldName = wide(name);
    if (document->getField(fieldName.c_str())) {
        if (keepExisting)
            return;
        document->removeFields(fieldName.c_str());
    }
    TCHAR *text = fieldValue(value);
    Field *field = nullptr;
    try {
        field = new FeedField(fieldName.c_str(), text, config);
    } catch (...) {
        std::free(text);
        throw;
    }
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

    const QString content = QString::fromUtf8(buffer);
    const QByteArray item(itemName ? itemName : "");
    const QString fieldName = QString::fromUtf8(link->pluginId() + ':' + item);
    const bool csf = caseSensitiveFields_;
    const QString csfName = fieldName + QStringLiteral("_csf");

    if (!vfs::hasWordToken(item.constData(), "Subject, From, To")) {
        holder->addField(fieldName, content, walkfield::Text, true);
        if (csf)
            holder->addField(csfName, content, walkfield::Text, true);
    }

    if (walkkinds::is(walkkinds::MailItem, node) &&
        vfs::hasWordToken(item.constData(), "Subject, From, To, Name")) {
        const QString own = QString::fromUtf8(item);
        holder->addField(own, content, walkfield::Text, true);
        if (csf)
            holder->addField(csfName, content, walkfield::Text, true);
        if (item == "Subject")
            link->subject = content;
        else if (item == "From")
            link->sender = content;
        else if (item == "To")
            link->recipients = content;
    }

    if (mail) {
        holder->addField(QString::fromUtf8(item), content, walkfield::Value, true);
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
