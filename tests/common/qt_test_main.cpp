// Runs the GoogleTest cases inside a QApplication, for tests that need an event
// loop, widgets or a GL context. ./test.sh runs every test under Xvfb.
#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's software driver (Xvfb's GL) is unloaded at exit, before
    // LeakSanitizer looks: what its libraries keep for the process's lifetime
    // would then show as leaks of no module. Kept loaded, it stays reachable.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
#endif
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
