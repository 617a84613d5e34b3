#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/JsonFwd.h"

namespace wharfside {

namespace platform {
class CommandRunner;
class SystemDockPreferences;
class UserDefaults;
}  // namespace platform

// The three preferences of the system Dock that hiding it changes; absent means the Dock has no
// value of its own.
struct NativeDockSettingsSnapshot {
    std::optional<bool> autohide;
    std::optional<double> autohideDelay;  // seconds
    std::optional<bool> noBouncing;

    // Like inequality, but delays closer than 0.0001 count as equal.
    bool differs(const NativeDockSettingsSnapshot& other) const;

    // The Dock hides, reveals itself only after 1000 s at the edge, and does not bounce icons.
    static NativeDockSettingsSnapshot hidingTarget() { return {true, 1000.0, true}; }
    // What a restore aims at when no snapshot can be read.
    static NativeDockSettingsSnapshot fallbackRestoreTarget() { return {false, 0.0, std::nullopt}; }

    friend bool operator==(const NativeDockSettingsSnapshot&, const NativeDockSettingsSnapshot&) = default;
};

// {"autohide", "autohideDelay", "noBouncing"}, absent fields left out; a value of the wrong type fails.
template <>
struct Coder<NativeDockSettingsSnapshot> {
    static NativeDockSettingsSnapshot decode(JsonView v, const CodingPath& path);
    static Json encode(const NativeDockSettingsSnapshot& v);
};

// The shortest text that reads back as the same double, always with a fraction or an exponent:
// "1000.0", "0.0", "0.5".
std::string shortestDoubleText(double value);

// Hides the system Dock while our docks replace it and restores the user's own settings after.
// Before it first changes anything it saves those settings as a snapshot in our user defaults.
// Commands run one after another, each waited for up to the command timeout.
class NativeDockManager {
  public:
    static constexpr const char* snapshotKey = "nativeDockSettingsSnapshot";
    static constexpr const char* dockDomain = "com.apple.dock";
    static constexpr std::chrono::milliseconds kDefaultCommandTimeout{10'000};

    NativeDockManager(platform::UserDefaults& defaults, platform::SystemDockPreferences& dock,
                      platform::CommandRunner& runner,
                      std::chrono::milliseconds commandTimeout = kDefaultCommandTimeout);
    // Waits for the requests already queued.
    ~NativeDockManager();
    NativeDockManager(const NativeDockManager&) = delete;
    NativeDockManager& operator=(const NativeDockManager&) = delete;

    // Requests it still has queued when the application object is destroyed finish then. Works on
    // the system dock given by setSharedSystemDock; throws std::logic_error before there is one.
    static NativeDockManager& shared();
    // The system dock of this desktop, given once at start-up before shared() is first used: its
    // preferences and what carries out the commands that change them. Throws std::logic_error once
    // the shared manager exists.
    static void setSharedSystemDock(std::shared_ptr<platform::SystemDockPreferences> dock,
                                    std::shared_ptr<platform::CommandRunner> runner);

    // Hides (true) or restores (false) the system Dock and restarts it when anything changed.
    // Returns whether it changed anything. Blocks while the commands run.
    bool setNativeDockHidden(bool hidden);
    void captureSnapshotIfNeeded();
    NativeDockSettingsSnapshot savedSnapshot() const;
    NativeDockSettingsSnapshot currentSettings() const;
    // Changes the Dock's preferences to match the target; true when a command it ran succeeded.
    bool apply(const NativeDockSettingsSnapshot& target);

    bool writeBool(const std::string& key, bool value);
    bool writeFloat(const std::string& key, double value);
    bool deleteKey(const std::string& key);
    // True when the program ran and ended with status 0 within the timeout.
    bool runCommand(const std::string& program, const std::vector<std::string>& arguments);

    // setNativeDockHidden on the manager's own worker thread, requests in the order they were
    // made; `done` then runs on the main queue with its result. Keeps the commands off the main
    // thread, where a hung one would freeze the docks.
    void setNativeDockHiddenInBackground(bool hidden, std::function<void(bool changed)> done = {});
    // Blocks until every queued request has finished.
    void waitUntilIdle();

  private:
    class Worker;

    platform::UserDefaults& defaults_;
    platform::SystemDockPreferences& dock_;
    platform::CommandRunner& runner_;
    std::chrono::milliseconds commandTimeout_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace wharfside
