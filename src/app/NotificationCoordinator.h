#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "app/AppServices.h"
#include "platform/Applications.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/WorkspaceEvents.h"

namespace wharfside {

// The one subscriber to the desktop's application and workspace events and to our own windows
// entering or leaving full screen. Launches and terminations go to the running-applications
// tracker; everything that can change which screens show a full-screen application asks the
// full-screen detection for a pass. Main thread only.
class NotificationCoordinator : public QObject {
    Q_OBJECT

  public:
    struct Collaborators {
        platform::Applications& applications;
        platform::WorkspaceEvents* workspaces = nullptr;
        platform::Scheduler& scheduler;
        RunningAppsTracking* runningApps = nullptr;
        FullscreenDetection* fullscreenDetection = nullptr;
    };

    explicit NotificationCoordinator(Collaborators collaborators, QObject* parent = nullptr);
    ~NotificationCoordinator() override;

    // Registers every observer; a second call without a removal registers them all again.
    void setupObservers();
    void removeAllObservers();
    std::size_t observerCount() const { return observers_.size(); }

    // The services are plugged in once they exist.
    void setRunningApps(RunningAppsTracking* tracker) { collaborators_.runningApps = tracker; }
    void setFullscreenDetection(FullscreenDetection* detection) {
        collaborators_.fullscreenDetection = detection;
    }

  private:
    class FullscreenWindowFilter;
    struct Observer;

    void scheduleFullscreenCheck();

    Collaborators collaborators_;
    std::vector<std::unique_ptr<Observer>> observers_;
    platform::Log log_{"com.wharfSide", "NotificationCoordinator"};
};

}  // namespace wharfside
