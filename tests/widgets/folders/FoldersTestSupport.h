#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace wharfside::testing {

// A small folder made for one test below the test's home, removed with it.
class FolderFixture {
  public:
    FolderFixture() : dir_(QDir::homePath() + "/folders-XXXXXX") { EXPECT_TRUE(dir_.isValid()); }
    std::filesystem::path root() const { return dir_.path().toStdString(); }
    std::filesystem::path file(const std::string& relative, const std::string& text = "text") const {
        const auto path = root() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path folder(const std::string& relative) const {
        const auto path = root() / relative;
        std::filesystem::create_directories(path);
        return path;
    }

  private:
    QTemporaryDir dir_;
};

// Runs the event loop until the condition holds or the time is up; whether it held.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace wharfside::testing
