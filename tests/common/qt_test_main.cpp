// Runs the GoogleTest cases inside a QApplication, for tests that need an event
// loop, widgets or a GL context. ./test.sh runs every test under Xvfb.
#include "common/sanitizerhints.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    keepGlDriverLoaded();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
