/*
 * Turns desktop events and full-screen changes of our own windows into calls on two services, the
 * running-applications tracker and the full-screen detection. Each registration is held as an
 * `Observer` that undoes itself when destroyed, so clearing the list ends them all. Launches and
 * terminations reach the tracker directly, while whatever may affect full screen goes through
 * `scheduleFullscreenCheck`. Both service pointers are read when an event is handled, so they may
 * be set after `setupObservers`.
 */
#include "NotificationCoordinator.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace wharfside {

// Reports our own top-level windows entering (or leaving) full screen.
class NotificationCoordinator::FullscreenWindowFilter : public QObject {
  public:
    FullscreenWindowFilter(bool entering, std::function<void()> react)
        : entering_(entering), react_(std::move(react)) {}

    // Installed on the application, the filter sees events for all kinds of objects, so it first
    // narrows them to state changes of top-level widgets. It returns false throughout, which lets
    // each event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowStateChange) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow()) return false;
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool was = change->oldState().testFlag(Qt::WindowFullScreen);
        const bool is = widget->windowState().testFlag(Qt::WindowFullScreen);
        // Reacts to a change of the full-screen flag in this filter's direction alone. Going from
        // normal to full screen gives was = false and is = true, which the entering filter reports
        // and the leaving one ignores; maximizing a normal window leaves both false and is
        // reported by neither.
        if (was != is && is == entering_) react_();
        return false;
    }

  private:
    bool entering_;
    std::function<void()> react_;
};

// One registration: a signal connection or an application-wide event filter.
struct NotificationCoordinator::Observer {
    QMetaObject::Connection connection;
    std::unique_ptr<FullscreenWindowFilter> filter;

    // An observer uses one of its two fields: disconnecting an empty connection does nothing, and
    // a null filter is skipped. `qApp` is null once the application object is gone.
    ~Observer() {
        QObject::disconnect(connection);
        if (filter && qApp) qApp->removeEventFilter(filter.get());
    }
};

NotificationCoordinator::NotificationCoordinator(Collaborators collaborators, QObject* parent)
    : QObject(parent), collaborators_(std::move(collaborators)) {}

NotificationCoordinator::~NotificationCoordinator() {
    removeAllObservers();
}

void NotificationCoordinator::setupObservers() {
    log_.debug("Setting up notification observers");
    auto& applications = collaborators_.applications;
    // Hides `QObject::connect` within this method, which is why the calls below name the latter in
    // full.
    auto connect = [this](QMetaObject::Connection connection) {
        auto observer = std::make_unique<Observer>();
        observer->connection = std::move(connection);
        observers_.push_back(std::move(observer));
    };
    connect(QObject::connect(&applications, &platform::Applications::applicationLaunched, this,
                             [this](const platform::RunningApplication& application) {
                                 if (auto* tracker = collaborators_.runningApps)
                                     tracker->applicationDidLaunch(application);
                             }));
    connect(QObject::connect(&applications, &platform::Applications::applicationTerminated, this,
                             [this](const platform::RunningApplication& application) {
                                 if (auto* tracker = collaborators_.runningApps)
                                     tracker->applicationDidTerminate(application);
                             }));
    connect(QObject::connect(&applications, &platform::Applications::applicationActivated, this,
                             [this](const platform::RunningApplication&) { scheduleFullscreenCheck(); }));
    // Without workspace events this registration is left out, so one setup adds five observers
    // instead of six.
    if (auto* workspaces = collaborators_.workspaces)
        connect(QObject::connect(workspaces, &platform::WorkspaceEvents::activeWorkspaceChanged, this,
                                 [this] { scheduleFullscreenCheck(); }));
    // One filter for each direction, both with the same reaction.
    for (const bool entering : {true, false}) {
        auto observer = std::make_unique<Observer>();
        observer->filter =
            std::make_unique<FullscreenWindowFilter>(entering, [this] { scheduleFullscreenCheck(); });
        if (qApp) qApp->installEventFilter(observer->filter.get());
        observers_.push_back(std::move(observer));
    }
    log_.debug("Notification observers setup complete: " + std::to_string(observers_.size()) + " observers");
}

void NotificationCoordinator::removeAllObservers() {
    log_.debug("Removing all notification observers");
    observers_.clear();
    log_.debug("All observers removed");
}

void NotificationCoordinator::scheduleFullscreenCheck() {
    // The check is handed to the scheduler and may run after this object is gone, so it holds a
    // `QPointer`, which is then null.
    collaborators_.scheduler.schedule(0, [self = QPointer<NotificationCoordinator>(this)] {
        if (!self) return;
        if (auto* detection = self->collaborators_.fullscreenDetection) detection->scheduleDetection();
    });
}

}  // namespace wharfside
