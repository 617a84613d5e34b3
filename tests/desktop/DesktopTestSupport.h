#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <string>

#include "../platform/ServiceTestSupport.h"
#include "XSession.h"

namespace wharfside::testing {

// Tests that need the X server; they skip when it could not start.
class XServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XSession::shared().isRunning()) GTEST_SKIP() << "Xvfb with openbox could not start";
    }
};

// Runs an X tool (xprop, xwininfo, xrandr, xdotool, wmctrl) and gives its standard output.
inline std::string runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(' ').toStdString()
                                     << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace wharfside::testing
