#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dock/context/DockEnvironment.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/FullscreenWindows.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"

namespace wharfside {

namespace platform {
class Applications;
}

// The full-screen state of one screen as the latest detection pass found it.
struct ScreenFullscreenState {
    std::string screenID;  // the screen's stable id
    std::string screenName;
    bool isFullscreen = false;
    DetectionMethod detectionMethod = DetectionMethod::none;
    std::optional<std::string> frontmostApp;
    Date timestamp;
    friend bool operator==(const ScreenFullscreenState&, const ScreenFullscreenState&) = default;
};

using FullscreenStates = std::map<std::string, ScreenFullscreenState>;

// Whether two maps publish the same thing: the same screens, each with the same flag.
bool fullscreenStatesMatch(const FullscreenStates& old, const FullscreenStates& updated);

// Decides for every connected screen whether an application shows in full screen there, and
// publishes the answers ("FullscreenStateDidChange") when a flag or the number of screens changed.
// Passes run on a serial worker, at most one request every 0.3 s: 0.3 s after an application was
// activated, 0.5 s after the screens changed, and every 5 s, each reading the window manager a
// handful of times. Methods in order: the active window is full screen on the screen; a full-screen
// window of the active window's process starts within 10 points of the screen's left edge. It hides
// nothing itself. Main thread, but for the passes.
class FullscreenDetectionService final : public FullscreenDetecting {
  public:
    static constexpr double minimumDetectionInterval = 0.3;
    static constexpr double pollingInterval = 5.0;
    static constexpr double activationDelay = 0.3;
    static constexpr double screenChangeDelay = 0.5;

    // Runs a pass off the main thread; a serial worker of its own when absent.
    using Worker = std::function<void(std::function<void()>)>;
    struct Collaborators {
        platform::FullscreenWindows& windows;
        platform::Screens& screens;
        platform::Scheduler& scheduler;
        const platform::Clock& clock;
        platform::NotificationCenter& notifications;
        // Activations schedule passes; none to rely on the poll alone.
        platform::Applications* applications = nullptr;
        Worker worker = {};
    };

    explicit FullscreenDetectionService(Collaborators collaborators);
    ~FullscreenDetectionService() override;

    void setupDetection();
    // A detection pass, unless one was asked for less than 0.3 s ago.
    void scheduleDetection();

    bool isFullscreen(const platform::ScreenInfo& screen) const override;
    std::optional<DetectionMethod> detectionMethod(const platform::ScreenInfo& screen) const override;
    // The first method for one screen, now, without publishing anything.
    bool detectBySpaceType(const platform::ScreenInfo& screen) const override;

    const FullscreenStates& fullscreenStates() const { return fullscreenStates_; }
    const std::optional<std::string>& frontmostApp() const { return frontmostApp_; }

  private:
    class SerialWorker;
    struct ScreenTarget {
        std::string id;
        std::string name;
        Rect frame;
    };

    void startPolling();
    // The later request after a delay; dropped with the service.
    void scheduleAfter(double seconds);
    static FullscreenStates detectFullscreenStates(const std::vector<ScreenTarget>& screens,
                                                   const platform::FullscreenWindowsSnapshot& windows,
                                                   Date now);
    void applyDetectionResult(FullscreenStates states, std::optional<std::string> frontmostApp);

    Collaborators c_;
    std::unique_ptr<SerialWorker> ownWorker_;
    FullscreenStates fullscreenStates_;
    std::optional<std::string> frontmostApp_;
    platform::Scheduler::Task pollingTimer_;
    std::vector<platform::Scheduler::Task> delayed_;
    std::vector<QMetaObject::Connection> observers_;
    std::optional<double> lastDetectionTime_;
    // What the latest pass handed to the main thread; the worker's alone.
    std::optional<std::pair<FullscreenStates, std::optional<std::string>>> lastHandedOver_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
