#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>

#include "../support/TestMain.h"
#include "XSession.h"

namespace wharfside::testing {

// The main of a test program whose windows run on its own X server through Qt's xcb platform.
// Listing the tests needs no server; without one every test skips.
inline int runTestsOnXServer(int argc, char** argv, std::function<void()> prepare = {}) {
    auto& session = XSession::shared();
    TestStart start;
    start.prepare = [&session, prepare = std::move(prepare)] {
        if (!::testing::GTEST_FLAG(list_tests)) session.start();
        ::setenv("QT_QPA_PLATFORM", session.isRunning() ? "xcb" : "offscreen", 1);
        if (prepare) prepare();
    };
    start.finish = [&session] { session.stop(); };
    return runTests(argc, argv, start);
}

}  // namespace wharfside::testing
