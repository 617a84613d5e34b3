#pragma once

#include <filesystem>

#include "platform/CommandRunner.h"
#include "platform/SystemDockPreferences.h"
#include "platform/UserDefaults.h"

namespace wharfside::platform {

// The system Dock as this desktop can have it: Linux has none, so its preference domain is a
// settings file of ours (UserDefaults::domainFile("com.apple.dock"), also read for the Dock's tile
// size), and the commands that would change and restart it are carried out on that file instead
// of run:
//   /usr/bin/defaults write <domain> <key> -bool true|false | -float <number>
//   /usr/bin/defaults delete <domain> <key>
//   /usr/bin/killall Dock            (nothing to restart: succeeds)
// Any other program is reported as one that cannot be started.
class SystemDockPreferencesFile final : public SystemDockPreferences, public CommandRunner {
  public:
    explicit SystemDockPreferencesFile(std::filesystem::path file = UserDefaults::domainFile(kDomain));

    bool synchronize() override;
    std::optional<Json> value(const std::string& key) const override;

    CommandResult run(const std::string& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout) override;
    CommandResult capture(const std::string& program, const std::vector<std::string>& arguments,
                          std::chrono::milliseconds timeout) override;

    // The store itself, for setting up the Dock's values.
    UserDefaults& defaults() { return defaults_; }

  private:
    UserDefaults defaults_;
};

}  // namespace wharfside::platform
