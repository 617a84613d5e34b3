#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "XSession.h"

// The whole program runs on its own X server through Qt's xcb platform. Listing the tests needs no
// server; without one every test skips.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto& session = wharfside::testing::XSession::shared();
    if (!::testing::GTEST_FLAG(list_tests)) session.start();
    ::setenv("QT_QPA_PLATFORM", session.isRunning() ? "xcb" : "offscreen", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    session.stop();
    return result;
}
