#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "../desktop/XSession.h"
#include "model/WidgetRegistry.h"
#include "widgets/core/BuiltInWidgets.h"

// The whole program runs on its own X server through Qt's xcb platform, with a private home folder.
// Listing the tests needs no server; without one every test skips.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (home.isValid()) {
        const std::string root = home.path().toStdString();
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    }
    auto& session = wharfside::testing::XSession::shared();
    if (!::testing::GTEST_FLAG(list_tests)) session.start();
    ::setenv("QT_QPA_PLATFORM", session.isRunning() ? "xcb" : "offscreen", 1);
    wharfside::registerBuiltInWidgets(wharfside::WidgetRegistry::shared());
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    session.stop();
    return result;
}
