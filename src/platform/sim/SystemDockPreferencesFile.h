#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "../CommandRunner.h"
#include "../SystemDockPreferences.h"
#include "../UserDefaults.h"

namespace wharfside::platform::sim {

// The system Dock as this platform can have it: its preference domain is a settings file of ours
// (UserDefaults::domainFile("com.apple.dock"), also read for the Dock's tile size), and the
// commands that would change and restart it are carried out here instead of run:
//   /usr/bin/defaults write <domain> <key> -bool true|false | -float <number>
//   /usr/bin/defaults delete <domain> <key>
//   /usr/bin/killall Dock            (nothing to restart: succeeds)
// Any other program is reported as one that cannot be started. Every command is recorded.
class SystemDockPreferencesFile final : public SystemDockPreferences, public CommandRunner {
  public:
    struct Command {
        std::string program;
        std::vector<std::string> arguments;
        friend bool operator==(const Command&, const Command&) = default;
    };
    // Lets a test decide the outcome of a command before it is carried out; nothing carries on.
    using Interceptor = std::function<std::optional<CommandResult>(const Command&)>;

    explicit SystemDockPreferencesFile(std::filesystem::path file = UserDefaults::domainFile(kDomain));

    bool synchronize() override;
    std::optional<Json> value(const std::string& key) const override;

    CommandResult run(const std::string& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout) override;

    // The store itself, for setting up the Dock's values.
    UserDefaults& defaults() { return defaults_; }

    std::vector<Command> history() const;
    void clearHistory();
    void setInterceptor(Interceptor interceptor);

  private:
    CommandResult perform(const Command& command);

    UserDefaults defaults_;
    mutable std::mutex mutex_;
    std::vector<Command> history_;
    Interceptor interceptor_;
};

}  // namespace wharfside::platform::sim
