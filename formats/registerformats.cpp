#include "formats/registerformats.h"

#include "formats/avinfo/avinfoplugin.h"
#include "formats/exe/exeplugin.h"
#include "formats/mp3/mp3plugin.h"
#include "formats/ole/oleplugin.h"
#include "formats/pdf/pdfengine.h"
#include "formats/pdf/pdfplugin.h"
#include "formats/picinfo/picinfoplugin.h"
#include "formats/rtf/rtfplugin.h"
#include "vfs/vfsregistry.h"

void registerFormatPlugins()
{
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
