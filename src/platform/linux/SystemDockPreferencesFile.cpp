/*
 * Answers the Dock's preference commands from a settings store, so callers built around running
 * programs work unchanged. run() picks the command by its exact program path and argument count,
 * changes one key in defaults_ and returns a made-up exit status; capture() goes the same way.
 * value() reads from the same store, so it sees what run() has set.
 */
#include "SystemDockPreferencesFile.h"

#include <charconv>
#include <cmath>

namespace wharfside::platform {

namespace {

constexpr int kUsageError = 1;

// Takes the text only if the whole of it is one finite number: "48.5" gives 48.5, while "48.5px"
// stops early and "inf" parses but is not finite, so both give none. The parse does not depend on
// the locale.
std::optional<double> parseFloat(const std::string& text) {
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

SystemDockPreferencesFile::SystemDockPreferencesFile(std::filesystem::path file)
    : defaults_(std::move(file)) {}

bool SystemDockPreferencesFile::synchronize() {
    defaults_.synchronize();
    return true;
}

std::optional<Json> SystemDockPreferencesFile::value(const std::string& key) const {
    return defaults_.object(key);
}

CommandResult SystemDockPreferencesFile::run(const std::string& program, const std::vector<std::string>& args,
                                             std::chrono::milliseconds) {
    if (program == "/usr/bin/killall")
        return CommandResult::exited(args.size() == 1 && args[0] == "Dock" ? 0 : kUsageError);
    if (program != "/usr/bin/defaults") return CommandResult::notStarted("No such file or directory");

    if (args.size() < 3 || args[1] != kDomain) return CommandResult::exited(kUsageError);
    const std::string& key = args[2];
    if (args[0] == "delete" && args.size() == 3) {
        defaults_.synchronize();
        if (!defaults_.contains(key)) return CommandResult::exited(kUsageError);
        defaults_.remove(key);
        return CommandResult::exited(0);
    }
    if (args[0] == "write" && args.size() == 5) {
        defaults_.synchronize();
        if (args[3] == "-bool" && (args[4] == "true" || args[4] == "false")) {
            defaults_.set(key, args[4] == "true");
            return CommandResult::exited(0);
        }
        if (args[3] == "-float") {
            if (auto number = parseFloat(args[4])) {
                defaults_.set(key, *number);
                return CommandResult::exited(0);
            }
        }
    }
    // A write whose value was refused above, such as -bool with "yes", also ends here, with the
    // key left as it was.
    return CommandResult::exited(kUsageError);
}

// The commands carried out on the file print nothing.
CommandResult SystemDockPreferencesFile::capture(const std::string& program,
                                                 const std::vector<std::string>& args,
                                                 std::chrono::milliseconds timeout) {
    return run(program, args, timeout);
}

}  // namespace wharfside::platform
