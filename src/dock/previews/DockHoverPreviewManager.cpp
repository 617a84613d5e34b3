#include "dock/previews/DockHoverPreviewManager.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include "dock/previews/PreviewWindowCacheService.h"
#include "dock/previews/WindowImageCapture.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/AccessibilityManager.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"

namespace wharfside {

DockHoverPreviewManager::DockHoverPreviewManager(Collaborators collaborators)
    : c_(std::move(collaborators)),
      windowList_({c_.windows, c_.capture, c_.accessibility}),
      self_(std::make_shared<DockHoverPreviewManager*>(this)) {
    if (!c_.settings) c_.settings = []() -> const AppSettings& { return AppSettings::shared(); };
    if (!c_.makePanel)
        c_.makePanel = [](std::unique_ptr<DockHoverPreviewContentView> content) {
            return std::make_unique<DockHoverPreviewPanel>(std::move(content));
        };
    if (!c_.previewQueue) {
        ownPreviewQueue_ = std::make_unique<QThreadPool>();
        ownPreviewQueue_->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        c_.previewQueue = [pool = ownPreviewQueue_.get()](std::function<void()> work) {
            pool->start(std::move(work));
        };
    }
    if (!c_.mainQueue)
        c_.mainQueue = [](std::function<void()> work) { platform::MainQueue::async(std::move(work)); };
    if (!c_.onMainAndWait)
        c_.onMainAndWait = [](std::function<void()> work) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work),
                                      Qt::BlockingQueuedConnection);
        };
    addObservers();
}

DockHoverPreviewManager::~DockHoverPreviewManager() {
    stopping_ = true;
    showTimer_.cancel();
    hideTimer_.cancel();
    observers_.clear();
    signalObservers_.reset();
    self_.reset();
    if (ownPreviewQueue_) {
        ownPreviewQueue_->clear();
        // A worker may be waiting for the main thread's answer: keep answering (stale) until it ends.
        while (!ownPreviewQueue_->waitForDone(10)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

template <typename F>
std::function<void()> DockHoverPreviewManager::weakly(F work) {
    return [weak = std::weak_ptr(self_), work = std::move(work)]() mutable {
        if (const auto self = weak.lock()) work(**self);
    };
}

const AppSettings& DockHoverPreviewManager::settings() const {
    return c_.settings();
}

std::optional<platform::RunningApplication> DockHoverPreviewManager::runningApplication(int pid) const {
    for (auto& running : c_.applications.runningApplications())
        if (running.pid == pid) return running;
    return std::nullopt;
}

std::string DockHoverPreviewManager::displayName(const platform::RunningApplication& application) const {
    return application.name.empty() ? "Application" : application.name;
}

DockHoverPreviewManager::Capture DockHoverPreviewManager::captureState() const {
    Capture capture;
    capture.available = c_.capture && c_.capture->isCaptureUsable();
    capture.imagesWanted = capture.available && !settings().disableImagePreview();
    return capture;
}

DockHoverPreviewWindowList::Request DockHoverPreviewManager::listRequest(
    const platform::RunningApplication& application, const Capture& capture) const {
    DockHoverPreviewWindowList::Request request;
    request.application = application;
    request.displayName = displayName(application);
    request.includeImages = capture.imagesWanted;
    request.isApplicationHidden = c_.applications.isHidden(application.pid);
    request.settings = PreviewListSettings::from(settings());
    return request;
}

// ---- Hover ----

void DockHoverPreviewManager::warmUpOnDemand(int pid) {
    if (!c_.cache) return;
    if (const auto application = runningApplication(pid)) c_.cache->warmUpOnDemand(*application);
}

void DockHoverPreviewManager::beginHover(const Hover& hover) {
    if (!settings().enableDockHoverWindowPreviews() || !hover.dockWindow) return;
    const DockState& state = hover.dockWindow->dockState();
    if (state.isCollapsed() || state.isAnimatingCollapse()) return;
    if (!(hover.iconFrame.width() > 0 && hover.iconFrame.height() > 0)) return;
    const auto application = runningApplication(hover.pid);
    if (!application) return;
    currentItemID_ = hover.itemID;
    currentApp_ = application;
    currentDockWindow_ = hover.dockWindow->weak_from_this();
    currentIconFrame_ = hover.iconFrame;
    currentDockOrientation_ = hover.orientation;
    isHoveringIcon_ = true;
    hideTimer_.cancel();
    hideTimer_ = {};
    scheduleShowTimer();
}

void DockHoverPreviewManager::hoverEnded(const Uuid& itemID) {
    // A late end for the icon the pointer just left leaves the next icon's hover alone.
    if (!currentItemID_ || *currentItemID_ != itemID) return;
    isHoveringIcon_ = false;
    scheduleHideTimer();
}

void DockHoverPreviewManager::setPreviewHovering(bool hovering) {
    isHoveringPreview_ = hovering;
    if (hovering) {
        hideTimer_.cancel();
        hideTimer_ = {};
    } else {
        scheduleHideTimer();
    }
}

void DockHoverPreviewManager::hidePreviewImmediately() {
    showTimer_.cancel();
    hideTimer_.cancel();
    showTimer_ = hideTimer_ = {};
    isHoveringIcon_ = isHoveringPreview_ = false;
    orderOut();
}

void DockHoverPreviewManager::orderOut() {
    if (previewPanel_) previewPanel_->hide(0);
}

void DockHoverPreviewManager::scheduleShowTimer() {
    showTimer_.cancel();
    // A new identity alone makes every request still under way stale.
    currentRequestID_ = Uuid::generate();
    showTimer_ = c_.scheduler.schedule(
        settings().previewHoverDelay(),
        weakly([id = currentRequestID_](DockHoverPreviewManager& self) { self.startPreviewRequest(id); }));
}

void DockHoverPreviewManager::scheduleHideTimer() {
    if (isHoveringIcon_ || isHoveringPreview_) return;
    hideTimer_.cancel();
    hideTimer_ = c_.scheduler.schedule(settings().inactivityTimeout(),
                                       weakly([](DockHoverPreviewManager& self) { self.fadeOutIfIdle(); }));
}

void DockHoverPreviewManager::fadeOutIfIdle() {
    if (isHoveringIcon_ || isHoveringPreview_ || !previewPanel_) return;
    previewPanel_->hide(settings().fadeOutDuration());
}

// ---- Requests ----

void DockHoverPreviewManager::startPreviewRequest(const Uuid& requestID) {
    if (requestID != currentRequestID_ || !settings().enableDockHoverWindowPreviews()) return;
    if (!isHoveringIcon_ && !isHoveringPreview_) return;
    const auto dockWindow = currentDockWindow_.lock();
    if (!currentApp_ || !dockWindow) return;
    const Capture capture = captureState();
    loadPreviewWindows(requestID, listRequest(*currentApp_, capture), dockWindow, capture.available);
}

void DockHoverPreviewManager::loadPreviewWindows(const Uuid& requestID,
                                                 DockHoverPreviewWindowList::Request request,
                                                 std::weak_ptr<CustomWindow> dockWindow,
                                                 bool captureAvailable) {
    c_.previewQueue([this, weak = std::weak_ptr(self_), requestID, request = std::move(request), dockWindow,
                     captureAvailable]() mutable {
        // The manager outlives its own workers; an injected queue must not outlive the manager.
        if (weak.expired() || stopping_) return;
        const int pid = request.application.pid;
        if (!isRequestCurrent(requestID, pid)) return;
        // The quick pass: the kept descriptors and pictures, no window manager queries, no capture.
        request.descriptors = c_.windows.cachedPreviewWindows(request.application);
        request.refreshDescriptors = false;
        request.captureFreshImages = false;
        auto first = windowList_.buildPreviewWindows(request);
        const bool firstEmpty = first.empty();
        const std::string name = request.displayName;
        c_.mainQueue(weakly(
            [requestID, pid, first, name, dockWindow, captureAvailable](DockHoverPreviewManager& self) {
                if (first.empty() || !self.isRequestCurrentOnMain(requestID, pid)) return;
                if (const auto window = dockWindow.lock())
                    self.presentPreview(first, name, window, captureAvailable);
            }));
        if (!isRequestCurrent(requestID, pid)) return;

        // The full pass: fresh pictures, and the windows found afresh when the quick pass had none.
        if (firstEmpty) {
            request.descriptors.reset();
            request.refreshDescriptors = true;
        }
        request.captureFreshImages = request.includeImages;
        auto second = windowList_.buildPreviewWindows(request);
        if (!isRequestCurrent(requestID, pid)) return;
        c_.mainQueue(weakly([requestID, pid, second = std::move(second), firstEmpty, name, dockWindow,
                             captureAvailable](DockHoverPreviewManager& self) {
            if (!self.isRequestCurrentOnMain(requestID, pid)) return;
            if (!second.empty()) {
                if (const auto window = dockWindow.lock())
                    self.presentPreview(second, name, window, captureAvailable);
            } else if (firstEmpty) {
                // A quick pass that showed windows stays on screen.
                self.orderOut();
            }
        }));
    });
}

bool DockHoverPreviewManager::isRequestCurrentOnMain(const Uuid& requestID, int pid) const {
    return !stopping_ && requestID == currentRequestID_ && settings().enableDockHoverWindowPreviews() &&
           (isHoveringIcon_ || isHoveringPreview_) && currentApp_ && currentApp_->pid == pid;
}

bool DockHoverPreviewManager::isRequestCurrent(const Uuid& requestID, int pid) {
    if (platform::MainQueue::isMainThread()) return isRequestCurrentOnMain(requestID, pid);
    if (stopping_) return false;
    bool current = false;
    c_.onMainAndWait([this, &current, &requestID, pid] { current = isRequestCurrentOnMain(requestID, pid); });
    return current;
}

void DockHoverPreviewManager::presentPreview(std::vector<DockHoverPreviewWindow> windows,
                                             const std::string& appName,
                                             const std::shared_ptr<CustomWindow>& dockWindow,
                                             bool captureAvailable) {
    DockHoverPreviewContent content;
    content.appName = appName;
    content.windows = std::move(windows);
    content.showScreenRecordingHint = !captureAvailable;
    content.showAccessibilityHint = c_.accessibility && !c_.accessibility->isTrusted();
    const std::weak_ptr<DockHoverPreviewManager*> weak = self_;
    content.onWindowAction = [weak](const DockHoverPreviewWindow& window, DockHoverPreviewAction action) {
        if (const auto self = weak.lock()) (*self)->handleWindowAction(action, window);
    };
    content.onHoverChanged = [weak](bool inside) {
        if (const auto self = weak.lock()) (*self)->setPreviewHovering(inside);
    };
    content.onRefresh = [weak] {
        if (const auto self = weak.lock()) (*self)->refreshPreview();
    };
    auto view = std::make_unique<DockHoverPreviewContentView>(std::move(content),
                                                              DockHoverPreviewViewSettings::from(settings()));
    if (previewPanel_)
        previewPanel_->updateContent(std::move(view));
    else
        previewPanel_ = c_.makePanel(std::move(view));
    const Point origin =
        DockHoverPreviewPanel::previewOrigin(*dockWindow, currentDockOrientation_, currentIconFrame_,
                                             previewPanel_->size(), settings().previewBufferDistance());
    previewPanel_->orderFront(origin);
}

void DockHoverPreviewManager::refreshPreview() {
    const auto dockWindow = currentDockWindow_.lock();
    if (!currentApp_ || !dockWindow) return;
    const platform::RunningApplication application = *currentApp_;
    const Capture capture = captureState();
    auto request = listRequest(application, capture);
    const int key = c_.windows.applicationKey(application.pid);
    c_.windows.invalidatePreviewCaches(key);
    windowList_.removeCachedPreviewImages(key);
    currentRequestID_ = Uuid::generate();
    const Uuid requestID = currentRequestID_;
    request.refreshDescriptors = true;
    request.captureFreshImages = capture.imagesWanted;
    std::weak_ptr<CustomWindow> weakWindow = dockWindow;
    c_.previewQueue([this, weak = std::weak_ptr(self_), requestID, request = std::move(request), weakWindow,
                     available = capture.available] {
        if (weak.expired() || stopping_) return;
        if (!isRequestCurrent(requestID, request.application.pid)) return;
        auto windows = windowList_.buildPreviewWindows(request);
        c_.mainQueue(weakly([requestID, windows = std::move(windows), name = request.displayName, weakWindow,
                             available](DockHoverPreviewManager& self) {
            // Only a newer request overtakes a refresh; the pointer may have left meanwhile.
            if (requestID != self.currentRequestID_) return;
            if (windows.empty()) {
                self.orderOut();
            } else if (const auto window = weakWindow.lock()) {
                self.presentPreview(windows, name, window, available);
            }
        }));
    });
}

// ---- Window actions ----

void DockHoverPreviewManager::handleWindowAction(DockHoverPreviewAction action,
                                                 const DockHoverPreviewWindow& window) {
    if (!currentApp_) return;
    const platform::RunningApplication application = *currentApp_;
    switch (action) {
        case DockHoverPreviewAction::activate: {
            bool focused = false;
            if (c_.windows.isPublicActivationOnly(application)) {
                if (PerformanceDiagnostics::isEnabled())
                    PerformanceDiagnostics::logEvent("activation.publicActivationOnly", "Activation", [&] {
                        return "pid=" + std::to_string(application.pid) + " app=" + displayName(application) +
                               " source=previewActivate window=" + std::to_string(window.id);
                    });
                c_.windows.requestPublicActivation(application);
                focused = true;
            } else {
                focused = c_.windows.focusDescriptorWindow(window.id, application, window.title, window.frame,
                                                           window.isOnScreen);
            }
            if (focused)
                hidePreviewImmediately();
            else
                scheduleReload(activateFailureReloadDelay);
            break;
        }
        case DockHoverPreviewAction::minimize:
            if (c_.windows.toggleMinimize(window.id, application)) scheduleReload(actionReloadDelay);
            break;
        case DockHoverPreviewAction::maximize:
            if (c_.windows.toggleZoom(window.id, application)) hidePreviewImmediately();
            break;
        case DockHoverPreviewAction::close:
            if (c_.windows.closeWindow(window.id, application)) scheduleReload(actionReloadDelay);
            break;
    }
}

void DockHoverPreviewManager::scheduleReload(double seconds) {
    c_.scheduler.after(seconds, weakly([](DockHoverPreviewManager& self) { self.reloadAfterAction(); }));
}

void DockHoverPreviewManager::reloadAfterAction() {
    if (!isHoveringIcon_ && !isHoveringPreview_) {
        orderOut();
        return;
    }
    currentRequestID_ = Uuid::generate();
    startPreviewRequest(currentRequestID_);
}

// ---- Observers ----

void DockHoverPreviewManager::addObservers() {
    const auto observe = [this](const char* name, std::function<void(DockHoverPreviewManager&)> handle) {
        observers_.emplace_back(
            c_.notifications, c_.notifications.addObserver(
                                  name, [weak = std::weak_ptr(self_), handle](const platform::Notification&) {
                                      if (const auto self = weak.lock()) handle(**self);
                                  }));
    };
    observe(DockNotifications::dockHoverPreviewsSettingChanged, [](DockHoverPreviewManager& self) {
        if (!self.settings().enableDockHoverWindowPreviews()) self.hidePreviewImmediately();
    });
    observe(DockNotifications::dockConfigurationChanged,
            [](DockHoverPreviewManager& self) { self.hidePreviewImmediately(); });
    observe(DockNotifications::dockRemoved,
            [](DockHoverPreviewManager& self) { self.hidePreviewImmediately(); });
    signalObservers_ = std::make_unique<QObject>();
    if (c_.screens)
        QObject::connect(c_.screens, &platform::Screens::screensChanged, signalObservers_.get(),
                         [this] { hidePreviewImmediately(); });
    QObject::connect(&c_.applications, &platform::Applications::applicationTerminated, signalObservers_.get(),
                     [this](const platform::RunningApplication& application) {
                         handleApplicationTerminated(application.pid);
                     });
}

void DockHoverPreviewManager::handleApplicationTerminated(int pid) {
    windowList_.removeCachedPreviewImages(pid);
    if (settings().previewKeepOnAppTerminate()) return;
    if (currentApp_ && currentApp_->pid == pid) hidePreviewImmediately();
}

}  // namespace wharfside
