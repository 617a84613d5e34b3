#pragma once

#include <optional>
#include <string>

#include "JsonText.h"

namespace wharfside::platform {

// Read access to the preference domain of the system Dock ("com.apple.dock"). Changes are made by
// commands ("/usr/bin/defaults write ...") run through a CommandRunner, as another process would.
class SystemDockPreferences {
  public:
    static constexpr const char* kDomain = "com.apple.dock";
    // The dock's tiles: its applications (and spacers) in order, and what stands after its divider.
    static constexpr const char* kPersistentApps = "persistent-apps";
    static constexpr const char* kPersistentOthers = "persistent-others";

    virtual ~SystemDockPreferences() = default;

    // Takes in what other processes wrote to the domain since it was last read. False when the
    // domain cannot be opened.
    virtual bool synchronize() = 0;
    // The stored value of a key as it is (boolean, number, text, ...), or nothing.
    virtual std::optional<Json> value(const std::string& key) const = 0;
};

}  // namespace wharfside::platform
