/*
 * Hides the system Dock by changing three of its preferences with the defaults command line tool
 * and ending the Dock with killall so that it starts anew, and later puts the user's own values
 * back. A request first saves or loads a snapshot in the user defaults; apply() then compares the
 * target with the Dock's present values and runs one command per difference. Background requests
 * pass through a single worker thread, so a hide and the restore queued after it keep their order.
 * The shared manager needs setSharedSystemDock() before its first use.
 */
#include "NativeDockManager.h"

#include <locale.h>

#include <QCoreApplication>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/CommandRunner.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/SystemDockPreferences.h"
#include "platform/UserDefaults.h"

namespace wharfside {

namespace {

constexpr const char* kDefaults = "/usr/bin/defaults";
constexpr const char* kKillall = "/usr/bin/killall";
constexpr const char* kAutohide = "autohide";
constexpr const char* kAutohideDelay = "autohide-delay";
constexpr const char* kNoBouncing = "no-bouncing";
// In seconds: 0.5 and 0.50005 count as the same delay, 0.5 and 0.5002 do not. Small rounding in a
// stored value therefore causes no Dock restart.
constexpr double kDelayTolerance = 0.0001;

const platform::Log managerLog{"NativeDockManager"};

// What the shared manager works on; kept for the life of the process, like the manager.
struct SharedSystemDock {
    std::shared_ptr<platform::SystemDockPreferences> dock;
    std::shared_ptr<platform::CommandRunner> runner;
    // Set once shared() has made its manager, which holds references to the two objects above;
    // from then on they must not be replaced.
    bool inUse = false;
};

SharedSystemDock& sharedSystemDock() {
    static SharedSystemDock systemDock;
    return systemDock;
}

// Written so that a NaN delay counts as different and gets replaced.
bool delaysDiffer(double a, double b) {
    return !(std::fabs(a - b) < kDelayTolerance);
}

// Gives none for an absent preference and for anything but true, false, 0 or 1. A text such as "1"
// also gives none, so apply() treats that flag as absent and writes it when the target wants a
// value.
std::optional<bool> booleanOf(const std::optional<Json>& value) {
    if (!value) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    // Preference files also hold flags as the numbers 0 and 1.
    if (value->is_number()) {
        const double number = value->get<double>();
        if (number == 0) return false;
        if (number == 1) return true;
    }
    return std::nullopt;
}

// A decimal number in the C locale, whatever locale the application runs in.
std::optional<double> parseCLocaleNumber(const std::string& text) {
    // strtod skips leading white space, and for an empty text it stops at the start, which is also
    // the end. Both would pass the check for leftover characters below, so they are turned away
    // here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double value = ::strtod_l(text.c_str(), &end, cLocale);
    // The whole text has to be the number: "0.5" gives 0.5, while "0.5s" and "0,5" stop early and
    // give none.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> delayOf(const std::optional<Json>& value) {
    if (!value) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return parseCLocaleNumber(value->get<std::string>());
    return std::nullopt;
}

}  // namespace

bool NativeDockSettingsSnapshot::differs(const NativeDockSettingsSnapshot& other) const {
    if (autohide != other.autohide || noBouncing != other.noBouncing) return true;
    // Past this line the delays are both present or both absent, which is what allows the second
    // one to be dereferenced. An absent delay and 0.0 count as different.
    if (autohideDelay.has_value() != other.autohideDelay.has_value()) return true;
    return autohideDelay && delaysDiffer(*autohideDelay, *other.autohideDelay);
}

NativeDockSettingsSnapshot Coder<NativeDockSettingsSnapshot>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    return {reader.optional<bool>("autohide"), reader.optional<double>("autohideDelay"),
            reader.optional<bool>("noBouncing")};
}

Json Coder<NativeDockSettingsSnapshot>::encode(const NativeDockSettingsSnapshot& v) {
    return JsonObject()
        .setIfPresent("autohide", v.autohide)
        .setIfPresent("autohideDelay", v.autohideDelay)
        .setIfPresent("noBouncing", v.noBouncing);
}

std::string shortestDoubleText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Plain digits serve zero and magnitudes from 0.0001 up to, but not including, 1e16; elsewhere
    // an exponent keeps the text short. 0.00001 gives "1e-05" and 1e16 gives "1e+16".
    const bool fixed = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    // In fixed form to_chars writes 1000 without a fraction; this makes it "1000.0".
    if (fixed && text.find('.') == std::string::npos) text += ".0";
    return text;
}

// One thread that runs queued work in order.
class NativeDockManager::Worker {
  public:
    // Lets the loop empty the queue before it ends, then joins. If no job was ever queued there is
    // no thread to join.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // The thread starts with the first job and then waits in loop() for the lock held here. A job
    // must not throw: the exception would leave the thread function and end the process.
    void enqueue(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        changed_.notify_all();
    }

    // Must not be called from a job: busy_ stays true until that job returns, so the wait would
    // never end.
    void waitUntilIdle() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

  private:
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Queued requests still run when stopping: each one is bounded by the command timeout.
            if (jobs_.empty()) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set in the same locked stretch that takes the job off the queue; otherwise
            // waitUntilIdle() could find the queue empty while the job has yet to run.
            busy_ = true;
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

NativeDockManager::NativeDockManager(platform::UserDefaults& defaults, platform::SystemDockPreferences& dock,
                                     platform::CommandRunner& runner,
                                     std::chrono::milliseconds commandTimeout)
    : defaults_(defaults),
      dock_(dock),
      runner_(runner),
      commandTimeout_(commandTimeout),
      worker_(std::make_unique<Worker>()) {}

// Defined here because Worker is an incomplete type in the header. worker_ is the last member and
// so is destroyed first, while the members its remaining jobs use still exist.
NativeDockManager::~NativeDockManager() = default;

void NativeDockManager::setSharedSystemDock(std::shared_ptr<platform::SystemDockPreferences> dock,
                                            std::shared_ptr<platform::CommandRunner> runner) {
    auto& shared = sharedSystemDock();
    // The shared manager holds on to the ones it was made with.
    if (shared.inUse) throw std::logic_error("The shared system dock manager already has its system dock");
    shared.dock = std::move(dock);
    shared.runner = std::move(runner);
}

NativeDockManager& NativeDockManager::shared() {
    auto& systemDock = sharedSystemDock();
    // Checked before the static below is reached, so a call that throws leaves no manager behind
    // and a later call can succeed.
    if (!systemDock.dock || !systemDock.runner)
        throw std::logic_error(
            "The shared system dock manager is used before the program gave it a system dock");
    // The static inside sharedSystemDock() was made first and is therefore destroyed after this
    // one, which keeps the manager's two references valid.
    static NativeDockManager manager(platform::UserDefaults::standard(), *systemDock.dock,
                                     *systemDock.runner);
    systemDock.inUse = true;
    // Statics first used by a request (the JSON parser's, the log's) are made after this one, so at
    // exit they go before it while its worker could still be running queued requests. The requests
    // finish while the application object goes away instead, before the program's teardown starts.
    static const bool drainsAtQuit = [] {
        qAddPostRoutine([] { manager.waitUntilIdle(); });
        return true;
    }();
    (void)drainsAtQuit;
    return manager;
}

// For a user with autohide false and neither other value set, hiding saves that state, then writes
// true, 1000.0 and true. Restoring writes autohide false and deletes the other two keys. Once the
// snapshot is removed, the next hide captures afresh and so picks up what the user changed in
// between.
bool NativeDockManager::setNativeDockHidden(bool hidden) {
    NativeDockSettingsSnapshot target;
    if (hidden) {
        // Has to come before apply(); afterwards the snapshot would hold the hiding values instead
        // of the user's.
        captureSnapshotIfNeeded();
        target = NativeDockSettingsSnapshot::hidingTarget();
    } else {
        target = savedSnapshot();
    }
    const bool changed = apply(target);
    // A snapshot goes only once the Dock reads back as restored; after a failure it stays for next time.
    if (!hidden && !currentSettings().differs(target)) defaults_.remove(snapshotKey);
    if (changed) runCommand(kKillall, {"Dock"});
    return changed;
}

void NativeDockManager::captureSnapshotIfNeeded() {
    // Any data counts, also data that cannot be read: the first snapshot is never replaced.
    if (defaults_.data(snapshotKey)) return;
    try {
        defaults_.setData(snapshotKey, bytesFromString(writeJson(encodeJson(currentSettings()))));
    } catch (const EncodeError&) {
    }
}

// Missing and unreadable data end alike: the restore turns hiding off, sets the delay to 0.0 and
// removes the no-bouncing value.
NativeDockSettingsSnapshot NativeDockManager::savedSnapshot() const {
    const auto data = defaults_.data(snapshotKey);
    if (!data) return NativeDockSettingsSnapshot::fallbackRestoreTarget();
    try {
        return decodeJsonText<NativeDockSettingsSnapshot>(stringFromBytes(*data));
    } catch (const DecodeError&) {
        return NativeDockSettingsSnapshot::fallbackRestoreTarget();
    }
}

NativeDockSettingsSnapshot NativeDockManager::currentSettings() const {
    // The commands change these preferences from another process, hence the synchronize before
    // each reading. When it fails, all three values count as absent.
    if (!dock_.synchronize()) return {};
    return {booleanOf(dock_.value(kAutohide)), delayOf(dock_.value(kAutohideDelay)),
            booleanOf(dock_.value(kNoBouncing))};
}

bool NativeDockManager::apply(const NativeDockSettingsSnapshot& target) {
    const auto current = currentSettings();
    if (!current.differs(target)) {
        managerLog.info("Native Dock settings already match target; skipping Dock restart");
        return false;
    }
    bool anySucceeded = false;
    // A flag that is present but unwanted is deleted, one that is wanted but absent or different
    // is written, and otherwise it is left alone. The command stands to the left of || so that it
    // runs even after an earlier one succeeded.
    auto flag = [&](const char* key, const std::optional<bool>& now, const std::optional<bool>& wanted) {
        if (now && !wanted)
            anySucceeded = deleteKey(key) || anySucceeded;
        else if (wanted && now != wanted)
            anySucceeded = writeBool(key, *wanted) || anySucceeded;
    };
    flag(kAutohide, current.autohide, target.autohide);
    // The same cases as for a flag, but two present delays are compared with the tolerance. The
    // last branch can rely on a target value, since the branch before it takes the case without
    // one.
    if (!current.autohideDelay && target.autohideDelay)
        anySucceeded = writeFloat(kAutohideDelay, *target.autohideDelay) || anySucceeded;
    else if (current.autohideDelay && !target.autohideDelay)
        anySucceeded = deleteKey(kAutohideDelay) || anySucceeded;
    else if (current.autohideDelay && delaysDiffer(*current.autohideDelay, *target.autohideDelay))
        anySucceeded = writeFloat(kAutohideDelay, *target.autohideDelay) || anySucceeded;
    flag(kNoBouncing, current.noBouncing, target.noBouncing);
    return anySucceeded;
}

bool NativeDockManager::writeBool(const std::string& key, bool value) {
    return runCommand(kDefaults, {"write", dockDomain, key, "-bool", value ? "true" : "false"});
}

bool NativeDockManager::writeFloat(const std::string& key, double value) {
    return runCommand(kDefaults, {"write", dockDomain, key, "-float", shortestDoubleText(value)});
}

bool NativeDockManager::deleteKey(const std::string& key) {
    return runCommand(kDefaults, {"delete", dockDomain, key});
}

// A failed start and a timeout are logged here. A program that ran but did not succeed gives false
// without a log line.
bool NativeDockManager::runCommand(const std::string& program, const std::vector<std::string>& arguments) {
    const auto result = runner_.run(program, arguments, commandTimeout_);
    switch (result.outcome) {
        case platform::CommandResult::Outcome::failedToStart:
            managerLog.info("Command failed: " + platform::commandLineText(program, arguments));
            managerLog.info("Error: " + result.error);
            return false;
        case platform::CommandResult::Outcome::timedOut:
            managerLog.info("Command timed out: " + platform::commandLineText(program, arguments));
            return false;
        case platform::CommandResult::Outcome::exited:
        case platform::CommandResult::Outcome::signalled:
            break;
    }
    return result.succeeded();
}

void NativeDockManager::setNativeDockHiddenInBackground(bool hidden, std::function<void(bool)> done) {
    // The destructor waits for this job, so capturing the manager is allowed. The closure for the
    // main queue may run after the manager is gone and therefore carries only the callback and the
    // result.
    worker_->enqueue([this, hidden, done = std::move(done)] {
        const bool changed = setNativeDockHidden(hidden);
        if (done) platform::MainQueue::async([done, changed] { done(changed); });
    });
}

// Covers the commands, not the callbacks: the `done` of a finished request may still be waiting on
// the main queue.
void NativeDockManager::waitUntilIdle() {
    worker_->waitUntilIdle();
}

}  // namespace wharfside
