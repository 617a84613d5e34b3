#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace wharfside::testing {

// A private folder in the machine's memory file system, where it has one: a file system of its own
// beside the tests' folders, so that a move from there is a copy and a removal, not a rename.
class MemoryFolder {
  public:
    MemoryFolder() {
        std::string pattern = "/dev/shm/wharfside-test-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~MemoryFolder() {
        std::error_code ignored;
        if (path_) std::filesystem::remove_all(*path_, ignored);
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;
    const std::optional<std::filesystem::path>& path() const { return path_; }

  private:
    std::optional<std::filesystem::path> path_;
};

}  // namespace wharfside::testing
