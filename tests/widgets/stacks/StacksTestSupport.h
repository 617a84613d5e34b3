#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../platform/ServiceTestSupport.h"

namespace wharfside::testing {

// A small folder of files made for one test, below the test's home folder (the Trash's file
// system), removed with the test.
class FixtureFolder {
  public:
    FixtureFolder() : dir_(QString::fromStdString((home() / "fixture-XXXXXX").string())) {
        EXPECT_TRUE(dir_.isValid());
    }
    // Removed by bytes: the toolkit's removal cannot name entries whose names are no UTF-8.
    ~FixtureFolder() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(root(), ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
    FixtureFolder(const FixtureFolder&) = delete;
    FixtureFolder& operator=(const FixtureFolder&) = delete;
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

    static std::filesystem::path home() { return QDir::homePath().toStdString(); }

  private:
    QTemporaryDir dir_;
};

// What a program printed, or nothing when it is not installed or failed.
struct ToolOutput {
    bool ran = false;
    int exitCode = -1;
    std::string out;
};
inline ToolOutput runProgram(const QString& program, const QStringList& arguments) {
    ToolOutput output;
    if (QStandardPaths::findExecutable(program).isEmpty()) return output;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return output;
    }
    output.ran = true;
    output.exitCode = process.exitCode();
    output.out = process.readAllStandardOutput().toStdString();
    return output;
}

}  // namespace wharfside::testing
