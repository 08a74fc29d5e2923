// libFuzzer entry for the OOXML and OpenDocument readers: a package in memory, every item
// of the document node read. Built and run by hand with scripts/fuzz (target ooxml),
// never in the test run. The first byte picks the kind (docx, pptx, xlsx, odt, odp, ods);
// the rest holds the entries, each "\n##\n" then its path, a line feed and its content.
#include "vfs/textsink.h"

#include "formats/odf/odfnodes.h"
#include "formats/ooxml/ooxmlnodes.h"
#include "formats/ooxml/zippackage.h"
#include "vfs/sbstream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class Host : public VFSNode
{
public:
    Host() : VFSNode(nullptr, nullptr, nullptr, "host") {}
    int nextItem(const char **) override { return VFS_ITEM_NONE; }
    int selectItem(int, const char *) override { return VFS_UNSUPPORTED; }
};

class Package : public ooxml::ZipPackage
{
public:
    QList<QPair<QByteArray, QByteArray>> entries;
    int count() override { return entries.size(); }
    QByteArray path(int index) override { return entries.at(index).first; }
    qint64 size(int index) override { return entries.at(index).second.size(); }
    qint64 mtime(int) override { return 0; }
    quint32 crc(int) override { return 0; }
    SBStreamHolder open(int index) override { return SBStreamHolder(new SBMemoryStream_(entries.at(index).second)); }
};

void readAll(VFSNode *node)
{
    const char *name = nullptr;
    for (int guard = 0; guard < 1000; ++guard) {
        const int kind = node->nextItem(&name);
        if (kind == VFS_ITEM_NONE)
            break;
        if (kind == VFS_ITEM_TEXT) {
            QByteArray out;
            TextAccumSink sink(&out);
            node->readText(&sink);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    auto package = std::make_shared<Package>();
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QByteArray marker("\n##\n");
    for (int at = bytes.indexOf(marker); at >= 0;) {
        const int start = at + marker.size();
        const int next = bytes.indexOf(marker, start);
        const QByteArray entry = bytes.mid(start, next < 0 ? -1 : next - start);
        const int line = entry.indexOf('\n');
        package->entries.append(line < 0 ? qMakePair(entry, QByteArray())
                                         : qMakePair(entry.left(line), entry.mid(line + 1)));
        at = next;
    }
    Host host;
    std::unique_ptr<VFSNode> node;
    switch (data[0] % 6) {
    case 0:
        node.reset(new ooxml::ZippedWordDocumentNode(package, nullptr, &host, &host, nullptr));
        break;
    case 1:
        node.reset(new ooxml::ZippedPowerPointDocumentNode(package, nullptr, &host, &host, nullptr));
        break;
    case 2:
        node.reset(new ooxml::ZippedExcelDocumentNode(package, nullptr, &host, &host, nullptr));
        break;
    case 3:
        node.reset(new odf::ODFWriterDocument(package, nullptr, &host, &host, nullptr));
        break;
    case 4:
        node.reset(new odf::ODFImpressDocument(package, nullptr, &host, &host, nullptr));
        break;
    default:
        node.reset(new odf::ODFCalcDocument(package, nullptr, &host, &host, nullptr));
        break;
    }
    readAll(node.get());
    return 0;
}
