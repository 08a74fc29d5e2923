#include "tests/common/isolate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <clocale>
#include <cstdlib>

int main(int argc, char **argv)
{
    // CLucene lower-cases through the C library, so the C locale must speak UTF-8.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    testutil::isolateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
