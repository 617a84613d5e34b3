/*
 * Runs detection passes off the main thread and publishes their results on it. Timers, application
 * activations and screen changes all lead to scheduleDetection(), which gathers the screens on the
 * main thread and gives the worker a copy. The worker reads the windows, works out one state per
 * screen and posts the result back only when it differs from what it last handed over.
 * applyDetectionResult() then stores the states, which the queries read without a lock because
 * they stay on the main thread. Callbacks that may fire late hold a weak reference to alive_ and
 * do nothing once the service is gone.
 */
#include "dock/screens/FullscreenDetectionService.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "displays/ScreenIdentityKeys.h"
#include "dock/screens/DockScreens.h"
#include "model/DockNotifications.h"
#include "platform/Applications.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

namespace wharfside {

namespace {

// In points, and exclusive: for a screen starting at 1920, a window starting at 1929 counts and
// one starting at 1930 does not.
constexpr double kLeftEdgeTolerance = 10.0;

platform::Log logger() {
    return platform::Log("FullscreenDetection");
}

// Judged by the window's centre, so a window that spills slightly over a border still belongs to
// one screen. With screens side by side, a centre exactly on the shared edge falls to the
// right-hand one.
bool liesOn(const Rect& window, const Rect& screen) {
    return containsPoint(screen, {window.midX(), window.midY()});
}

bool spaceTypeSaysFullscreen(const platform::FullscreenWindowsSnapshot& windows, const Rect& screen) {
    return windows.available && windows.activeFullscreenFrame &&
           liesOn(*windows.activeFullscreenFrame, screen);
}

bool processWindowSaysFullscreen(const platform::FullscreenWindowsSnapshot& windows, const Rect& screen) {
    for (const Rect& frame : windows.processFullscreenFrames)
        if (std::abs(frame.minX() - screen.minX()) < kLeftEdgeTolerance) return true;
    return false;
}

}  // namespace

// These texts go out in the notification and are what detectionMethodFromRaw() compares against,
// so changing one changes both.
std::string_view toRaw(DetectionMethod method) {
    switch (method) {
        case DetectionMethod::spaceType:
            return "Space Type (CGSSpaceGetType)";
        case DetectionMethod::axFullscreen:
            return "AX Fullscreen Attribute";
        case DetectionMethod::dockWindows:
            return "Dock Windows (Negative Layers)";
        case DetectionMethod::none:
            break;
    }
    return "Not Detected";
}

// Searches the texts of toRaw() instead of keeping a second table, so the two directions cannot
// drift apart. "Not Detected" gives the method none, whereas an unknown text gives no value.
std::optional<DetectionMethod> detectionMethodFromRaw(std::string_view raw) {
    for (const auto method : {DetectionMethod::spaceType, DetectionMethod::axFullscreen,
                              DetectionMethod::dockWindows, DetectionMethod::none})
        if (toRaw(method) == raw) return method;
    return std::nullopt;
}

// With equal sizes, finding every old id in the new map proves that the sets of ids are the same.
// Name, method, front application and timestamp are ignored; comparing the timestamp would make
// each pass look like a change.
bool fullscreenStatesMatch(const FullscreenStates& old, const FullscreenStates& updated) {
    if (old.size() != updated.size()) return false;
    for (const auto& [id, state] : old) {
        const auto found = updated.find(id);
        if (found == updated.end() || found->second.isFullscreen != state.isFullscreen) return false;
    }
    return true;
}

// One thread that runs the passes in the order they were asked for.
class FullscreenDetectionService::SerialWorker {
  public:
    // The thread may start running as soon as it is constructed, so the mutex, condition and queue
    // must be declared before it.
    SerialWorker()
        : thread_([this](std::stop_token stop) {
              for (;;) {
                  std::function<void()> work;
                  {
                      std::unique_lock lock(mutex_);
                      // Wakes for new work or for a stop request. A stop wins even when work is
                      // queued, so passes that have not begun are dropped at shutdown.
                      ready_.wait(lock, stop, [this] { return !queue_.empty(); });
                      if (stop.stop_requested()) return;
                      work = std::move(queue_.front());
                      queue_.pop_front();
                  }
                  // Runs outside the lock, so that post() on the main thread does not wait for a
                  // pass to finish.
                  work();
              }
          }) {}
    void post(std::function<void()> work) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        ready_.notify_one();
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<std::function<void()>> queue_;
    // Last, so that it stops before the queue goes.
    std::jthread thread_;
};

// A worker passed in by the caller is used as it is; otherwise the service owns one and the
// function holds a plain pointer to it. The first poll comes only after a full interval, so a
// prompt first pass needs setupDetection().
FullscreenDetectionService::FullscreenDetectionService(Collaborators collaborators)
    : c_(std::move(collaborators)) {
    if (!c_.worker) {
        ownWorker_ = std::make_unique<SerialWorker>();
        c_.worker = [worker = ownWorker_.get()](std::function<void()> work) {
            worker->post(std::move(work));
        };
    }
    if (c_.applications)
        observers_.push_back(QObject::connect(c_.applications, &platform::Applications::applicationActivated,
                                              [this] { scheduleAfter(activationDelay); }));
    // The connection names no receiver object, so Qt will not drop it along with the service; it
    // is kept for the destructor to disconnect.
    observers_.push_back(QObject::connect(&c_.screens, &platform::Screens::screensChanged,
                                          [this] { scheduleAfter(screenChangeDelay); }));
    startPolling();
}

// Resetting the worker joins its thread. A result already posted to the main queue can still
// arrive afterwards, and its check of alive_ turns it away.
FullscreenDetectionService::~FullscreenDetectionService() {
    // A pass under way finishes before the fields it uses go.
    ownWorker_.reset();
    for (const auto& connection : observers_) QObject::disconnect(connection);
    pollingTimer_.cancel();
    for (auto& task : delayed_) task.cancel();
}

void FullscreenDetectionService::setupDetection() {
    logger().debug("Setting up fullscreen detection (refactored)");
    scheduleDetection();
}

void FullscreenDetectionService::startPolling() {
    pollingTimer_ = c_.scheduler.schedule(pollingInterval, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        // Each timer run arms the next one before asking for a pass, so polling goes on even when
        // that request is dropped as too soon.
        startPolling();
        scheduleDetection();
    });
}

void FullscreenDetectionService::scheduleAfter(double seconds) {
    // Finished tasks are cleared out first, which keeps the list from growing with every
    // activation; the pending ones stay so that the destructor can cancel them.
    std::erase_if(delayed_, [](const auto& task) { return !task.isPending(); });
    delayed_.push_back(c_.scheduler.schedule(seconds, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) scheduleDetection();
    }));
}

void FullscreenDetectionService::scheduleDetection() {
    const double now = c_.scheduler.uptime();
    // A request that comes too soon is dropped, not postponed: after one at 10.0 s, one at 10.2 s
    // does nothing and one at 10.4 s runs. The first request always passes, as no time is recorded
    // yet.
    if (lastDetectionTime_ && now - *lastDetectionTime_ < minimumDetectionInterval) return;
    lastDetectionTime_ = now;
    // The screens and the coordinate conversion are Qt's, read here on the main thread.
    std::vector<ScreenTarget> screens;
    for (const auto& screen : c_.screens.screens())
        screens.push_back({stableID(screen), friendlyName(screen), screen.frame});
    if (screens.empty()) logger().error("No screens found");
    const auto geometry = platform::ScreenGeometry::current();
    c_.worker([this, screens = std::move(screens), geometry, alive = std::weak_ptr<bool>(alive_)] {
        // The windows outlive the service; `this` is touched again only on the main thread.
        auto& windows = c_.windows;
        const auto& clock = c_.clock;
        const auto snapshot =
            screens.empty() ? platform::FullscreenWindowsSnapshot{} : windows.read(geometry, true);
        auto states = detectFullscreenStates(screens, snapshot, clock.now());
        // The main thread hears only of news: most passes find what the last one found.
        auto& last = lastHandedOver_;
        // The application name is compared as well, so switching applications updates
        // frontmostApp() even when no full-screen flag changes.
        if (last && fullscreenStatesMatch(last->first, states) &&
            last->second == snapshot.activeApplicationName)
            return;
        last.emplace(states, snapshot.activeApplicationName);
        platform::MainQueue::async(
            [this, alive, states = std::move(states), app = snapshot.activeApplicationName] {
                if (alive.lock()) applyDetectionResult(states, app);
            });
    });
}

FullscreenStates FullscreenDetectionService::detectFullscreenStates(
    const std::vector<ScreenTarget>& screens, const platform::FullscreenWindowsSnapshot& windows, Date now) {
    FullscreenStates states;
    for (const auto& screen : screens) {
        ScreenFullscreenState state{
            screen.id, screen.name, false, DetectionMethod::none, windows.activeApplicationName, now};
        // The active window's own full-screen frame is tried first; the process's windows are
        // consulted only if it does not settle the matter for this screen.
        if (spaceTypeSaysFullscreen(windows, screen.frame)) {
            state.isFullscreen = true;
            state.detectionMethod = DetectionMethod::spaceType;
        } else if (processWindowSaysFullscreen(windows, screen.frame)) {
            state.isFullscreen = true;
            state.detectionMethod = DetectionMethod::axFullscreen;
        }
        // Of two screens with one stable id, the later one stands.
        states[screen.id] = std::move(state);
    }
    return states;
}

void FullscreenDetectionService::applyDetectionResult(FullscreenStates states,
                                                      std::optional<std::string> frontmostApp) {
    // Stored before the early return, because the front application can change without any flag
    // changing. In that case no notification is sent, and the stored states keep the method and
    // timestamp of the pass that last changed them.
    frontmostApp_ = std::move(frontmostApp);
    if (fullscreenStatesMatch(fullscreenStates_, states)) return;
    fullscreenStates_ = std::move(states);
    logger().info("Fullscreen states updated: " + std::to_string(fullscreenStates_.size()) + " screens");
    Json encoded = Json::object();
    for (const auto& [id, state] : fullscreenStates_) {
        Json entry{{"screenID", state.screenID},
                   {"screenName", state.screenName},
                   {"isFullscreen", state.isFullscreen},
                   {"detectionMethod", std::string(toRaw(state.detectionMethod))},
                   {"timestamp", state.timestamp.secondsSinceReferenceDate}};
        // Left out of the entry when unknown, so receivers must expect the key to be absent.
        if (state.frontmostApp) entry["frontmostApp"] = *state.frontmostApp;
        encoded[id] = std::move(entry);
    }
    c_.notifications.post(DockNotifications::fullscreenStateDidChange, this,
                          Json{{"states", std::move(encoded)}});
}

// Answers from the stored states without reading any windows. A screen that no applied pass has
// covered yet counts as not full screen.
bool FullscreenDetectionService::isFullscreen(const platform::ScreenInfo& screen) const {
    const auto found = fullscreenStates_.find(stableID(screen));
    return found != fullscreenStates_.end() && found->second.isFullscreen;
}

// No value means the screen is not in the stored states; the method none means it was examined and
// nothing was found.
std::optional<DetectionMethod> FullscreenDetectionService::detectionMethod(
    const platform::ScreenInfo& screen) const {
    const auto found = fullscreenStates_.find(stableID(screen));
    if (found == fullscreenStates_.end()) return std::nullopt;
    return found->second.detectionMethod;
}

// Reads the windows on the calling thread and bypasses both the stored states and the minimum
// interval, so its answer can differ from isFullscreen() until the next pass is applied.
bool FullscreenDetectionService::detectBySpaceType(const platform::ScreenInfo& screen) const {
    return spaceTypeSaysFullscreen(c_.windows.read(platform::ScreenGeometry::current(), false), screen.frame);
}

}  // namespace wharfside
