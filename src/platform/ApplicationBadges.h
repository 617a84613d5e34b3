#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace wharfside::platform {

// The counts applications show on their launcher entries, by desktop file ID without ".desktop"
// ("org.example.App"). Only counts the application asks to show are listed. Readable from any
// thread.
class ApplicationBadges {
  public:
    virtual ~ApplicationBadges() = default;
    virtual std::map<std::string, std::int64_t> counts() const = 0;
};

}  // namespace wharfside::platform
