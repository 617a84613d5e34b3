#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "XSession.h"
#include "model/WidgetRegistry.h"
#include "widgets/core/BuiltInWidgets.h"

namespace wharfside::testing {

// The main of a test program whose docks run on its own X server through Qt's xcb platform, with a
// private home folder. Listing the tests needs no server; without one every test skips.
inline int runTestsOnXServer(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (home.isValid()) {
        const std::string root = home.path().toStdString();
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    }
    auto& session = XSession::shared();
    if (!::testing::GTEST_FLAG(list_tests)) session.start();
    ::setenv("QT_QPA_PLATFORM", session.isRunning() ? "xcb" : "offscreen", 1);
    registerBuiltInWidgets(WidgetRegistry::shared());
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    session.stop();
    return result;
}

}  // namespace wharfside::testing
