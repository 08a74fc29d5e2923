// libFuzzer entry for archives through the system's archive library: the bytes opened
// under a name (office packages through their real ZIP layer into the document readers,
// other archives into archive nodes), every item walked, every entry opened and read,
// and volume names looked up as the library asks for them. Built and run by hand with
// scripts/fuzz (target archive), never in the test run. The first byte picks the name;
// the archive follows; each line after a "\n##\n" is a volume name to look up.
#include "formats/archive/archiveplugin.h"
#include "formats/ooxml/archivepackage.h"
#include "vfs/sbstream.h"
#include "vfs/textsink.h"

#include <QMap>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The folder that holds the archive: its further volumes are looked up here by name.
class Folder : public VFSNode
{
public:
    Folder() : VFSNode(nullptr, nullptr, nullptr, "folder") {}
    int nextItem(const char **) override { return VFS_ITEM_NONE; }
    int selectItem(int kind, const char *name) override
    {
        selected = kind == VFS_ITEM_CHILD && name && files.contains(name) ? QByteArray(name) : QByteArray();
        return selected.isEmpty() ? VFS_NOT_APPLICABLE : VFS_OK;
    }
    int openChild(VFSNode **child) override;
    bool saveIteration() override { return true; }
    bool restoreIteration() override { return true; }
    QMap<QByteArray, QByteArray> files;
    QByteArray selected;
};

class File : public VFSNode
{
public:
    File(VFSNode *parent, const QByteArray &name, const QByteArray &bytes)
        : VFSNode(nullptr, parent, nullptr, name.constData()), bytes(bytes)
    {
    }
    int nextItem(const char **) override { return VFS_ITEM_NONE; }
    int selectItem(int kind, const char *) override { return kind == VFS_ITEM_STREAM ? VFS_OK : VFS_UNSUPPORTED; }
    int openStream(SBStream_ **stream, qint64 *) override
    {
        *stream = new SBMemoryStream_(bytes);
        return VFS_OK;
    }
    QByteArray bytes;
};

int Folder::openChild(VFSNode **child)
{
    *child = new File(this, selected, files.value(selected));
    return VFS_OK;
}

C7ZipPlugin &plugin()
{
    static C7ZipPlugin *p = [] {
        ooxml::registerOfficePackages();
        auto *made = new C7ZipPlugin;
        if (!made->init())
            std::abort(); // without the library there is nothing to fuzz
        return made;
    }();
    return *p;
}

void walk(C7ZipProvider &provider, VFSNode *node, int depth);

// An entry: its items read, its content read, and a nested archive opened again.
void readEntry(C7ZipProvider &provider, VFSNode *entry, int depth)
{
    walk(provider, entry, depth);
    if (entry->selectItem(VFS_ITEM_STREAM, "binary") != VFS_OK)
        return;
    SBStream_ *raw = nullptr;
    if (entry->openStream(&raw, nullptr) != VFS_OK || !raw)
        return;
    SBStreamHolder stream(raw);
    if (depth >= 2)
        return;
    VFSNode *inner = nullptr;
    if (provider.recognise(stream, entry, entry, entry->name(), &inner) == VFS_OK && inner) {
        walk(provider, inner, depth + 1);
        delete inner;
    }
}

void walk(C7ZipProvider &provider, VFSNode *node, int depth)
{
    for (int guard = 0; guard < 200; ++guard) {
        const char *name = nullptr;
        const int kind = node->nextItem(&name);
        if (kind == VFS_ITEM_NONE)
            break;
        if (kind == VFS_ITEM_TEXT) {
            QByteArray out;
            TextAccumSink sink(&out);
            node->readText(&sink);
        } else if (kind == VFS_ITEM_CHILD) {
            VFSNode *child = nullptr;
            if (node->openChild(&child) == VFS_OK && child)
                readEntry(provider, child, depth);
            delete child;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const names[] = {"a.zip", "a.docx", "a.xlsx", "a.pptx", "a.odt", "a.ods",  "a.odp",
                                        "a.7z",  "a.rar",  "a.tar",  "a.gz",   "a.cab", "a.7z.001", "a.iso"};
    const char *name = names[data[0] % (sizeof names / sizeof *names)];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int cut = bytes.indexOf("\n##\n");
    const QByteArray archive = cut < 0 ? bytes : bytes.left(cut);

    Folder folder;
    // A second volume beside the first, and a name that climbs out.
    folder.files.insert("a.7z.002", archive.right(archive.size() / 2));
    folder.files.insert("..", "x");
    File file(&folder, name, archive);
    C7ZipProvider provider(&plugin());
    {
        SBStreamHolder holder(new SBMemoryStream_(archive));
        VFSNode *node = nullptr;
        if (provider.recognise(holder, &file, &file, name, &node) == VFS_OK && node) {
            walk(provider, node, 0);
            delete node;
        }
    }
    if (cut >= 0) {
        auto *first = new SBStreamInStreamAdapter_(SBStreamHolder(new SBMemoryStream_(archive)),
                                                   QString::fromLatin1(name));
        first->AddRef();
        auto *callback = new COpenVolumeCallback_(plugin().backend(), first, &folder);
        callback->AddRef();
        for (const QByteArray &line : bytes.mid(cut + 4).split('\n')) {
            const std::wstring wanted = QString::fromUtf8(line).toStdWString();
            IInStream *stream = nullptr;
            if (callback->GetStream(wanted.c_str(), &stream) == sz::kOk && stream)
                stream->Release();
        }
        sz::PropVariant value{};
        if (callback->GetProperty(archivelib::kVolumeName, &value) == sz::kOk)
            archivelib::takeText(*plugin().backend(), value);
        callback->Release();
        first->Release();
    }
    return 0;
}
