// The tests of the agent's application object run inside one: it is made here, after
// the environment is isolated and the installation folder points at the built programs.
#include "agent/qkxapplication.h"
#include "ipc/endpoints.h"
#include "platform/registry.h"
#include "tests/common/isolate.h"
#include "tests/common/testutil.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <clocale>
#include <cstdlib>

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testutil::isolateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    auto registry = std::make_shared<plat::MemoryRegistry>();
    registry->setValue(plat::Hive::LocalMachine, QStringLiteral("SOFTWARE\\Trovarex"),
                       QStringLiteral("InstallDir"), testutil::binDir());
    plat::setRegistry(registry);

    // As the program does: the pipe endpoints exist before the application object.
    snd::ReceiverAgent::instanceRef();
    snd::SenderZorvel::instanceRef();
    int code;
    {
        QKXApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        code = RUN_ALL_TESTS();
        // A disk check that the last test started may still be out: its worker ends on its
        // own and is deleted from this loop, which the leak check at exit must come after.
        QElapsedTimer settle;
        settle.start();
        while (app.freeSpaceCheck()->isBusy() && settle.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    snd::SenderZorvel::releaseRef();
    snd::ReceiverAgent::releaseRef();
    VFSPluginRegistry::destroyInstance();
    return code;
}
