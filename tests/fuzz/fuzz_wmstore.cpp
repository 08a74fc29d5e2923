// libFuzzer entry for the Windows Mail store's files; built and run by hand with
// scripts/fuzz (target wmstore), never in the test run. The first byte picks the file:
// even, a message (".eml") read as a walk reads it; odd, a folder's "winmail.fol".
#include "mail/stores/wmstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

void writeFile(const QString &path, const char *data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(data, qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data) + 1;
    const size_t length = size - 1;
    const QString dir = folder().path() + QStringLiteral("/Inbox");
    QDir().mkpath(dir);
    if (data[0] & 1) {
        const QString name = WindowsMailStore::folderFileName(QByteArray(bytes, int(length)));
        if (name.size() > int(length / 2))
            __builtin_trap();
        writeFile(dir + QStringLiteral("/winmail.fol"), bytes, length);
        WindowsMailFolderRecord record(dir);
        if (record.displayName != name)
            __builtin_trap();
        QFile::remove(dir + QStringLiteral("/winmail.fol"));
        return 0;
    }
    writeFile(dir + QStringLiteral("/m.eml"), bytes, length);
    WindowsMailFolderRecord record(dir);
    WindowsMailFolder folder(&record);
    MailItemInterface *item = folder.nextItem(true);
    if (!item)
        __builtin_trap();
    item->title();
    item->time();
    const char *name = nullptr;
    const char *value = nullptr;
    for (bool first = true; item->nextProperty(first, &name, &value); first = false)
        (void)value;
    for (MailAttachmentInterface *a = item->nextAttachment(true); a; a = item->nextAttachment(false)) {
        a->name();
        a->size();
        a->release();
    }
    item->release();
    folder.nextItem(false);
    return 0;
}
