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
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
