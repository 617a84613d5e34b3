#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::testing {

// A private support folder (where the records file and the own trash lie) and a folder of files
// to trash, on a clock the test moves.
struct TrashFolders {
    QTemporaryDir temporary;
    std::filesystem::path root{temporary.path().toStdString()};
    std::filesystem::path support = root / "support";
    std::filesystem::path files = root / "files";
    platform::sim::ManualClock clock{Date::fromUnixSeconds(1714557600.345)};  // 2024-05-01T10:00:00.345Z

    TrashFolders() {
        std::filesystem::create_directories(support);
        std::filesystem::create_directories(files);
    }

    std::filesystem::path write(const std::string& name, const std::string& contents = "contents") const {
        const auto path = files / name;
        std::filesystem::create_directories(path.parent_path());
        platform::writeFileAtomically(path, contents, 0644);
        return path;
    }
    static std::string read(const std::filesystem::path& path) {
        return platform::readWholeFile(path).value_or("<missing>");
    }
};

}  // namespace wharfside::testing
