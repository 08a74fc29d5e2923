// trovarex: the search program.
#include "gui/browse/browsetask.h"
#include "gui/preview/kxpreviewdialog.h"
#include "gui/shell/applauncher.h"

#include "core/crashhandler.h"
#include "platform/memory.h"
#include "search/corecomponents.h"
#include "vfs/vfsregistry.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    plat::mapLargeBlocks();
    installCrashHandler();
    std::setlocale(LC_CTYPE, "C.UTF-8");

    int result = -1;
    try {
        result = trxgui::HandledMain(argc, argv);
    } catch (...) {
        // The crash path: the record, then the report sender.
        trdexcept::threadExceptionFilter(0xE06D7363);
        startCrashReporter();
        result = -1;
    }
    // A folder listing, a search or a preview still blocked in the file system (a dead
    // network mount) uses the plug-ins: the process ends without taking them down under
    // it.
    if (BrowseTask::leftListings() > 0 || CoreComponents::leftTasks() > 0 || PreviewExtraction::running() > 0) {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    // Plug-ins go before the libraries they hold are unloaded at exit.
    VFSPluginRegistry::destroyInstance();
    return result;
}
