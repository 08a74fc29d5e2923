#include "formats/registerformats.h"

#include "formats/archive/archiveplugin.h"
#include "formats/avinfo/avinfoplugin.h"
#include "formats/exe/exeplugin.h"
#include "formats/mp3/mp3plugin.h"
#include "formats/ooxml/archivepackage.h"
#include "formats/ole/oleplugin.h"
#include "formats/pdf/pdfengine.h"
#include "formats/pdf/pdfplugin.h"
#include "formats/picinfo/picinfoplugin.h"
#include "formats/rtf/rtfplugin.h"
#include "vfs/vfsregistry.h"
#include "vfs/walknodekinds.h"

namespace {

// Nodes that read only what they need of their stream: the walk takes them whatever
// the stream's size. MediaInfo reads the container's headers, not the whole file; an
// archive reads its directory and extracts entry by entry.
bool readsWholeStream(VFSNode *node)
{
    return dynamic_cast<AVInfoNode *>(node) != nullptr || dynamic_cast<C7ZipArchiveNode *>(node) != nullptr;
}

} // namespace

void registerFormatPlugins()
{
    walkkinds::install(walkkinds::WholeStreamReader, &readsWholeStream);
    registerPluginFactory("7zip", &create7ZipPlugin);
    ooxml::registerOfficePackages();
    registerPluginFactory("rtf", &createRtfPlugin);
    registerPluginFactory("msole", &createOlePlugin);
    registerPluginFactory("mp3", &createMP3Plugin);
    registerPluginFactory("exe", &createExePlugin);
    registerPluginFactory("pdf", &createPdfPlugin);
    registerPluginFactory("AVInfo", &createAVInfoPlugin);
    registerPluginFactory("Picinfo", &createPicinfoPlugin);
}

void setFormatErrorJournal(ErrorJournal *journal)
{
    pdfengine::setErrorJournal(journal);
}
