#include "formats/registerformats.h"

#include "formats/ole/oleplugin.h"
#include "formats/pdf/pdfengine.h"
#include "formats/pdf/pdfplugin.h"
#include "formats/rtf/rtfplugin.h"
#include "vfs/vfsregistry.h"

void registerFormatPlugins()
{
    registerPluginFactory("rtf", &createRtfPlugin);
    registerPluginFactory("msole", &createOlePlugin);
    registerPluginFactory("pdf", &createPdfPlugin);
}

void setFormatErrorJournal(ErrorJournal *journal)
{
    pdfengine::setErrorJournal(journal);
}
