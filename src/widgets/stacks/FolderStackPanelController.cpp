/*
 * Runs the one floating panel that folder stacks share: show() refills and places it, then starts
 * watching the pointer. Qt's event filter and either the desktop's pointer subscriptions or a poll
 * feed handlePointer(), which keeps the panel open, closes it on an outside press, or starts a
 * delayed close that checks the pointer again when it fires. dismiss() hides the window, cancels
 * that close and drops the monitors. The visible flag and the active widget id tie these steps
 * together, so a late callback for a closed or replaced stack does nothing.
 */
#include "widgets/stacks/FolderStackPanelController.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iostream>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/TooltipManager.h"
#include "dock/window/CustomWindow.h"
#include "platform/Applications.h"
#include "platform/InstalledOpeners.h"
#include "platform/Log.h"
#include "platform/Pointer.h"
#include "platform/ScreenGeometry.h"
#include "platform/VisibleName.h"
#include "platform/WindowActions.h"
#include "widgets/stacks/FileManagerWindows.h"
#include "widgets/stacks/FolderStackWidgetView.h"

namespace wharfside {

namespace {

// Returns a reference to the slot so that setShared() and the destructor can assign it. The slot
// does not own the controller.
FolderStackPanelController*& sharedFolderStackPanel() {
    static FolderStackPanelController* controller = nullptr;
    return controller;
}

Rect folderStackGrown(const Rect& r, double by) {
    return Rect(r.minX() - by, r.minY() - by, r.width() + 2 * by, r.height() + 2 * by);
}

// All four edges count as inside, so a point exactly at maxX or maxY is contained.
bool folderStackContains(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
}

}  // namespace

FolderStackPanelController::FolderStackPanelController(FolderStackPanelServices services, QObject* parent)
    : QObject(parent), services_(services) {}

FolderStackPanelController::~FolderStackPanelController() {
    // The pointer callbacks capture a bare this, so they have to be dropped before the members go.
    removeMonitors();
    // Cleared only when it still points here; a controller installed later keeps its place.
    if (sharedFolderStackPanel() == this) sharedFolderStackPanel() = nullptr;
    // The panel has no parent widget to delete it, and a widget may only be destroyed while the
    // application object exists. The QPointer is null if the window has already gone.
    if (QCoreApplication::instance()) delete panel_.data();
}

FolderStackPanelController* FolderStackPanelController::shared() {
    return sharedFolderStackPanel();
}

void FolderStackPanelController::setShared(FolderStackPanelController* controller) {
    sharedFolderStackPanel() = controller;
}

QWidget* FolderStackPanelController::panel() const {
    return panel_.data();
}

// The nub points at the dock, so its 10 units go to the width beside a vertical dock and to the
// height otherwise: a 200 by 300 card gives 210 by 300 or 200 by 310.
Size FolderStackPanelController::panelSize(FolderStackDisplayMode mode, DockOrientation orientation) {
    const Size card = folderStackCardSize(mode);
    if (orientation == DockOrientation::vertical) return {card.width + kArrowHeight, card.height};
    return {card.width, card.height + kArrowHeight};
}

void FolderStackPanelController::makePanel() {
    // A window of its own that the window manager never focuses: the dock keeps the focus where it was.
    panel_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                      Qt::WindowDoesNotAcceptFocus);
    panel_->setObjectName("folderStackPanel");
    markDockPanel(*panel_);
    panel_->setWindowTitle("Folder Stack");
    panel_->setAttribute(Qt::WA_TranslucentBackground);
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(panel_);
    // panelSize() has already counted the nub, so the view must fill the window; margins would
    // shrink it below that size.
    layout->setContentsMargins(0, 0, 0, 0);
}

void FolderStackPanelController::show(const FolderStackConfiguration& configuration, const Uuid& widgetId,
                                      const std::shared_ptr<CustomWindow>& window,
                                      DockOrientation orientation, const Uuid& dockId, Point anchor) {
    const Size size = panelSize(configuration.displayMode, orientation);
    // Read before the window is touched, because the desktop move further down applies only to a
    // panel that was already open.
    const bool wasShown = panel_ && panel_->isVisible();
    if (!panel_) makePanel();
    if (!panel_) return;
    const FloatingPanelFrame frame = floatingPanelFrame(size, anchor, orientation, window.get());
    delete view_.data();
    FolderStackPanelView::Actions actions;
    // The action keeps its own copy of the configuration, so an entry opens with the settings the
    // panel was filled with. The QPointer makes it do nothing once the controller is gone.
    actions.openEntry = [guard = QPointer(this), configuration, widgetId](const FolderStackEntry& entry) {
        if (guard) guard->openEntry(configuration, entry, widgetId);
    };
    actions.openSettings = [guard = QPointer(this), widgetId, dockId] {
        if (!guard) return;
        DockAppDelegate* delegate = guard->services_.dock ? guard->services_.dock->delegate : nullptr;
        if (!delegate) return;
        delegate->openWidgetSettings(widgetId, dockId);
        guard->dismiss(widgetId);
    };
    view_ = new FolderStackPanelView(widgetId, configuration, dockId, frame.edge, frame.arrowOffset,
                                     std::move(actions));
    // Adding the view to the layout makes the panel its parent, which then owns it.
    panel_->layout()->addWidget(view_);
    const QRect placed = platform::ScreenGeometry::current().toQRect(Rect(frame.origin, size));
    // The fixed size has to change along with the mode; a limit left from the previous stack would
    // constrain the new geometry.
    panel_->setFixedSize(placed.size());
    panel_->setGeometry(placed);
    // The view is laid out at its new size before its shape is read to cut the window.
    layOutNow(*panel_);
    cutToShape(*panel_, view_->shape(), window.get());
    // Showing a window that is already visible does not map it again, so it would stay on the
    // desktop where it was opened.
    if (wasShown && services_.windows)
        services_.windows->moveToCurrentDesktop(static_cast<platform::WindowHandle>(panel_->winId()));
    panel_->show();
    panel_->raise();
    activeWidgetId_ = widgetId;
    activeDockWindow_ = window;
    visible_ = true;
    // A second show() without a dismiss() in between would otherwise leave the previous
    // subscriptions in place while new ones are made.
    removeMonitors();
    installMonitors();
}

void FolderStackPanelController::installMonitors() {
    // Our own windows report through Qt; other programs' through the desktop's presses and
    // movements, which come however short a click is and cost nothing while the pointer rests.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        filtering_ = true;
    }
    if (!services_.pointer) return;
    // The starting state is taken now, so a button still held from the click that opened the panel
    // does not look like a new press to the poll.
    lastButtons_ = services_.pointer->pressedButtons();
    lastLocation_ = services_.pointer->location();
    platform::PointerEvents& events = services_.pointer->events();
    pointerPresses_ =
        events.watchPresses([this](std::uint32_t button, const platform::PointerSample& sample) {
            // Stored before handlePointer(), which may dismiss the panel and reset this field; the
            // other order would leave a location behind after closing.
            lastLocation_ = sample.location;
            if (button == platform::kLeftMouseButton) handlePointer(sample.location, true);
        });
    if (pointerPresses_) {
        pointerPoll_ = events.watchMotion([this](const platform::PointerSample& sample) {
            lastLocation_ = sample.location;
            handlePointer(sample.location, false);
        });
        // Both subscriptions are needed. With presses but no motion, the press subscription is
        // dropped and the poll takes over both, so a press is not handled twice.
        if (pointerPoll_) return;
    }
    // Where the window system reports neither, the pointer is looked at while the panel shows.
    pointerPresses_.reset();
    pointerPoll_ = events.poll([this](const platform::PointerSample& sample) {
        // A press is the change from up to down between two looks: up, down, down reports one, at
        // the second look.
        const bool pressed = (sample.buttons & platform::kLeftMouseButton) != 0 &&
                             (lastButtons_ & platform::kLeftMouseButton) == 0;
        const bool moved = !lastLocation_ || !(*lastLocation_ == sample.location);
        lastButtons_ = sample.buttons;
        lastLocation_ = sample.location;
        if (pressed || moved) handlePointer(sample.location, pressed);
    });
}

// May run repeatedly, and also from inside a pointer callback by way of handlePointer() and
// dismiss().
void FolderStackPanelController::removeMonitors() {
    pointerPoll_.reset();
    pointerPresses_.reset();
    lastLocation_.reset();
    if (filtering_) {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
        filtering_ = false;
    }
}

bool FolderStackPanelController::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the application and sees events for every object, including the window
    // object through which Qt passes a mouse event before its widget gets it. Taking widgets only
    // avoids handling it there as well.
    if (visible_ && watched && watched->isWidgetType()) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool press = type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton;
            if (type == QEvent::MouseMove || press) {
                const Point at = platform::ScreenGeometry::current().pointerToGlobal(mouse->globalPosition());
                handlePointer(pointerLocation(at), press);
            }
        }
    }
    // The event is only watched, not consumed, so the click still reaches the widget under it.
    return QObject::eventFilter(watched, event);
}

Point FolderStackPanelController::pointerLocation(Point fallback) const {
    // The pointer service is preferred so that Qt events and desktop reports are judged in the
    // same coordinates; the event's own point serves only without it.
    return services_.pointer ? services_.pointer->location() : fallback;
}

void FolderStackPanelController::dismiss(std::optional<Uuid> widgetId) {
    // A request naming another stack is ignored: a late dismiss for stack A leaves stack B's panel
    // open.
    if (widgetId && widgetId != activeWidgetId_) return;
    // The view's own actions end up here, so the view must outlive this call. It stays in the
    // hidden panel until the next show() replaces it.
    if (panel_) panel_->hide();
    visible_ = false;
    activeWidgetId_.reset();
    pendingClose_.cancel();
    removeMonitors();
}

void FolderStackPanelController::iconDisappeared(const Uuid& widgetId) {
    if (!visible_ || activeWidgetId_ != widgetId) return;
    // The zero timer runs on a later turn of the event loop and is dropped if the controller is
    // destroyed first. Passing the id to dismiss() covers another stack having opened meanwhile.
    QTimer::singleShot(0, this, [this, widgetId] {
        const FolderStackWidgetView* icon = FolderStackWidgetView::shown(widgetId);
        if (!icon || !icon->isVisible()) dismiss(widgetId);
    });
}

bool FolderStackPanelController::isAnchored(const CustomWindow& window) const {
    const auto anchor = activeDockWindow_.lock();
    // The dock window reference survives a dismiss, so the visible flag is what makes this false
    // afterwards.
    return visible_ && panel_ && panel_->isVisible() && anchor && anchor.get() == &window;
}

bool FolderStackPanelController::shouldKeepOpen(Point p) const {
    if (!panel_) return false;
    const Rect panelArea =
        folderStackGrown(platform::ScreenGeometry::current().toGlobal(panel_->geometry()), 20);
    if (folderStackContains(panelArea, p)) return true;
    const auto dock = activeDockWindow_.lock();
    // With the dock window gone, only the area around the panel keeps it open.
    if (!dock) return false;
    const Rect dockFrame = dock->frame();
    if (folderStackContains(folderStackGrown(dockFrame, 10), p)) return true;
    // The corridor between the dock and the panel.
    const double minX = std::min(panelArea.minX(), dockFrame.minX());
    const double minY = std::min(panelArea.minY(), dockFrame.minY());
    // This is the box around both areas, not a narrow strip. With a grown panel area from (80, 80)
    // to (320, 420) and a dock from (0, 500) to (800, 560), it spans (0, 80) to (800, 560): the
    // point (700, 200) keeps the panel open, (700, 60) does not.
    const Rect both(minX, minY, std::max(panelArea.maxX(), dockFrame.maxX()) - minX,
                    std::max(panelArea.maxY(), dockFrame.maxY()) - minY);
    return folderStackContains(both, p);
}

void FolderStackPanelController::handlePointer(Point location, bool leftPress) {
    if (!visible_) return;
    // Tested before the press, so clicks on the panel or the dock do not close it here, and coming
    // back cancels a close under way.
    if (shouldKeepOpen(location)) {
        pendingClose_.cancel();
        return;
    }
    if (leftPress) {
        dismiss(std::nullopt);
        return;
    }
    scheduleClose();
}

void FolderStackPanelController::scheduleClose() {
    // A running delay is not restarted, or steady movement outside would put the close off for
    // good. Leaving at 0 s and moving again at 0.5 s still closes at 0.8 s, not 1.3 s.
    if (pendingClose_.isPending()) return;
    platform::Scheduler& scheduler = services_.scheduler ? *services_.scheduler : platform::Scheduler::main();
    pendingClose_ = scheduler.schedule(kHoverCloseDelay, [guard = QPointer(this)] {
        if (!guard || !guard->visible_) return;
        // The pointer may have come back without moving since (a window closed under it).
        const Point now = guard->pointerLocation(guard->lastLocation_.value_or(Point{}));
        if (!guard->shouldKeepOpen(now)) guard->dismiss(std::nullopt);
    });
}

void FolderStackPanelController::openEntry(const FolderStackConfiguration& configuration,
                                           const FolderStackEntry& entry, const Uuid& widgetId) {
    const std::filesystem::path folder = entry.path;
    auto showInFileManager = [windows = services_.fileManager, folder] {
        if (windows) windows->showFolder(folder);
    };
    bool opened = false;
    if (configuration.openWithAppPath && services_.applications) {
        const std::string& named = *configuration.openWithAppPath;
        try {
            if (const auto application =
                    platform::settingOpener(*services_.applications, platform::kFolderStackOpenerSetting,
                                            named, platform::KnownPaths::shared().state(named))) {
                services_.applications->launch(application->id, {entry.path});
                opened = true;
            }
        } catch (const platform::LaunchError& error) {
            platform::writeConsoleLine("[FolderStack] Failed to open " + visibleName(entry.path) + ": " +
                                       error.what());
            // Refused or failed, the folder is not shown another way: the stack's setting said how.
            if (error.code() == platform::LaunchError::Code::unknownApplication) {
                if (DockAlertPresenter* alerts = services_.dock ? services_.dock->services.alerts : nullptr)
                    alerts->present({"Folder Not Opened", error.what(), {"OK"}, DockAlert::Style::warning},
                                    [](int) {});
                dismiss(widgetId);
                return;
            }
        }
    }
    // Also the path for a stack that names no application, or one for which settingOpener() finds
    // none.
    if (!opened) showInFileManager();
    dismiss(widgetId);
}

}  // namespace wharfside
