// Runs the GoogleTest cases inside a QApplication, for tests that need an event
// loop, widgets or a GL context. ./test.sh runs every test under Xvfb.
#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

// Mesa unloads its software driver when the last GL display closes. LeakSanitizer,
// which reports at exit, then cannot name the module of the driver's own leaks,
// and their suppression (scripts/lsan-suppressions.txt) would never match: keep
// the driver loaded for the whole run.
static void keepGlDriverLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}
#else
static void keepGlDriverLoaded() {}
#endif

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
