#include "tests/common/isolate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // No display in CI: Qt draws off screen unless the caller chose otherwise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testutil::isolateEnvironment();
    // The web page's browser (Qt WebEngine): the tests run as root, where it starts only
    // without its sandbox, and off screen it needs software drawing.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QT_OPENGL", "software", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Objects a test's last moment handed to deleteLater (finished workers among them) go
    // before the leak check, as the program's event loop would have deleted them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

// Qt 5.15's offscreen platform never frees the screen it creates with the application, so
// the leak checker is told about that allocation chain. Full stacks are recorded at each
// allocation so that the chain is told apart from leaks of our own. A GUI test program
// that needs suppressions of its own extends this list rather than defining another.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:libqoffscreen.so\n"
           // Qt WebEngine keeps some of Chromium's allocations until the process ends.
           "leak:libQt5WebEngineCore.so\n"
           // CLucene 2.3 leaks the query it is rewriting when a prefix expansion passes
           // the clause limit (the search program's tests meet it on purpose).
           "leak:lucene::search::PrefixQuery::rewrite\n"
           // The 0.9-era parser leaks the token its lexer was reading when it refuses a
           // character.
           "leak:lucene::queryParser::legacy::QueryParser::parse(lucene::util::BufferedReader*)\n";
}
