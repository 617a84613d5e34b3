#pragma once

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/sim/ManualClock.h"
#include "widgets/trash/TrashFileManager.h"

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

// Whether files in the folder take user attributes (a memory file system may not).
inline bool userAttributesWork(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / ".attribute-probe";
    platform::writeFileAtomically(probe, "");
    const bool works = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    std::filesystem::remove(probe);
    return works;
}

// The own trash, leaving the named entries behind when emptied.
class StubbornTrash final : public TrashFileManager {
  public:
    using TrashFileManager::TrashFileManager;
    std::set<std::string> kept;
    TrashEmptyResult emptyTrash(const std::set<std::string>& recorded) override {
        TrashEmptyResult result;
        for (const auto& entry : std::filesystem::directory_iterator(trashFolderURL())) {
            const std::string name = entry.path().filename().string();
            if (!isOwnEntry(name, recorded)) continue;
            if (kept.contains(name)) {
                result.remaining.push_back(name);
            } else {
                std::filesystem::remove_all(entry.path());
                result.removed.push_back(name);
            }
        }
        return result;
    }
};

// The own trash, whose moves in wait until the test lets them go, saying on which thread they ran.
class HeldOwnTrash final : public TrashFileManager {
  public:
    using TrashFileManager::TrashFileManager;
    std::promise<void> release;
    std::atomic<bool> entered{false};
    std::thread::id ranOn;
    TrashedFileMetadata moveToTrash(const std::filesystem::path& item) override {
        ranOn = std::this_thread::get_id();
        entered = true;
        release.get_future().wait();
        return TrashFileManager::moveToTrash(item);
    }
};

}  // namespace wharfside::testing
