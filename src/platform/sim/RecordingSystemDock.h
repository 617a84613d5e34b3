#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/linux/SystemDockPreferencesFile.h"

namespace wharfside::platform::sim {

// The system Dock's preferences file with every command recorded, and a test's say over each
// command's outcome (and what a captured command prints) before it is carried out on the file.
class RecordingSystemDock final : public SystemDockPreferences, public CommandRunner {
  public:
    struct Command {
        std::string program;
        std::vector<std::string> arguments;
        friend bool operator==(const Command&, const Command&) = default;
    };
    // Decides the outcome of a command before it is carried out; nothing carries on.
    using Interceptor = std::function<std::optional<CommandResult>(const Command&)>;

    explicit RecordingSystemDock(std::filesystem::path file = UserDefaults::domainFile(kDomain));

    bool synchronize() override { return file_.synchronize(); }
    std::optional<Json> value(const std::string& key) const override { return file_.value(key); }

    CommandResult run(const std::string& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout) override;
    CommandResult capture(const std::string& program, const std::vector<std::string>& arguments,
                          std::chrono::milliseconds timeout) override;

    // The store itself, for setting up the Dock's values.
    UserDefaults& defaults() { return file_.defaults(); }

    std::vector<Command> history() const;
    void clearHistory();
    void setInterceptor(Interceptor interceptor);

  private:
    // Records the command; the interceptor's outcome, if it decides one.
    std::optional<CommandResult> intercepted(const std::string& program,
                                             const std::vector<std::string>& arguments);

    SystemDockPreferencesFile file_;
    mutable std::mutex mutex_;
    std::vector<Command> history_;
    Interceptor interceptor_;
};

}  // namespace wharfside::platform::sim
