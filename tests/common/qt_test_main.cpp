// Runs the GoogleTest cases inside a QApplication, for tests that need an event
// loop, widgets or a GL context. ./test.sh runs every test under Xvfb.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
