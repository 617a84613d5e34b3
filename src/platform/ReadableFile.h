#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace wharfside::platform {

// Why a user's file was not read; `what()` is the sentence people are shown.
class UnreadableFileError : public std::runtime_error {
  public:
    enum class Reason {
        // A pipe, a socket, a device or a folder: known by its kind, never read.
        notAFile,
        tooLarge,
        // Still being read when its deadline passed.
        tooSlow,
        // The system's error (`error()`).
        failed,
    };
    UnreadableFileError(Reason reason, const std::string& description, int error = 0)
        : std::runtime_error(description), reason_(reason), error_(error) {}
    Reason reason() const { return reason_; }
    int error() const { return error_; }

    // "Cannot read x.png: it is a named pipe." and the like.
    static UnreadableFileError ofKind(const std::filesystem::path& file, mode_t mode);
    static UnreadableFileError tooSlow(const std::filesystem::path& file);

  private:
    Reason reason_;
    int error_;
};

// "a named pipe", "a socket", "a device", "a folder" or "a special file"; "a file" for a regular one.
const char* fileKindName(mode_t mode);

// A user's regular file open for reading, closed with the object. Opening never waits on the file:
// its kind is looked at first and anything but a regular file is refused by it (a pipe would wait
// for a writer, a device may act on being opened); the open itself does not wait (a pipe put in the
// file's place meanwhile is refused on the descriptor) and takes no terminal. Throws
// UnreadableFileError. Any thread; blocks on the disk.
class ReadableFile {
  public:
    // Links are followed: a path a user chose or dropped is theirs.
    explicit ReadableFile(const std::filesystem::path& path);
    // `name` inside the open folder, without following a link there when `followLink` is false.
    ReadableFile(int directory, const std::string& name, bool followLink);
    ~ReadableFile();
    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ReadableFile& operator=(ReadableFile&&) = delete;

    int descriptor() const { return fd_; }
    // What the descriptor's stat said when it was opened.
    std::int64_t size() const { return size_; }
    const struct stat& info() const { return info_; }
    // Up to `limit` bytes from where the descriptor stands. Throws UnreadableFileError (`failed`).
    std::string read(std::int64_t limit);
    // The rest of the file; `tooLarge` when it holds more than `limit` bytes.
    std::string readAll(std::int64_t limit);
    // The descriptor is the caller's now.
    int release();

  private:
    void open(int directory, const std::string& name, bool followLink, const std::string& shown);

    int fd_ = -1;
    std::int64_t size_ = 0;
    struct stat info_ {};
    std::string shown_;
};

}  // namespace wharfside::platform
