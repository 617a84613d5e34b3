#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace wharfside::platform {

// A file written as its data arrives, under a private name of its own beside where it is going
// (".wharfside-download-" and six random characters, mode 0600, made where none was): it takes the
// target's place whole with `commit`, and is removed when the object goes without one, so that
// neither a half-written file nor a leftover stays. One thread at a time; blocks on the disk.
class PartialFile {
  public:
    // Throws std::system_error when the folder takes no new file.
    explicit PartialFile(const std::filesystem::path& folder);
    ~PartialFile();
    PartialFile(PartialFile&& other) noexcept;
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    PartialFile& operator=(PartialFile&&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::int64_t size() const { return size_; }
    // Writes all of it; false (the system's error in `error()`) when the disk did not take it.
    bool append(const char* data, std::size_t length);
    int error() const { return error_; }
    // Closes the file, a failing close counting as a failed write. Throws std::system_error.
    void close();
    // Closes it and renames it to `target`, replacing whatever is there (a link is replaced, never
    // followed). Throws std::system_error; the file is then removed with the object.
    void commit(const std::filesystem::path& target);

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    int error_ = 0;
    bool committed_ = false;
};

}  // namespace wharfside::platform
