#pragma once

#include <string>

#include "bridge/WharfsideSkillInstaller.h"

namespace wharfside::bridge::skill {

// An open descriptor of the skill installer's, closed when it goes.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes the one held and holds `fd` (none when negative).
    void reset(int fd = -1);
    // Hands the descriptor to the caller, who closes it.
    int release();

  private:
    int fd_ = -1;
};

// Every byte of the text into the descriptor, then flushed to the disk; failures throw
// std::system_error with `what`.
void writeAll(int descriptor, const std::string& bytes, const char* what);

// "<action> failed: <the system's text for the error>."
WharfsideSkillInstaller::InstallError systemError(const std::string& action, int error);

}  // namespace wharfside::bridge::skill
