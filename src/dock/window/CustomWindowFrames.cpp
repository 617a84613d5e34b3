#include <fmt/format.h>

#include <QMouseEvent>
#include <QWidget>
#include <cmath>

#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/motion/DockAnimation.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockDragWatch.h"
#include "dock/window/DragSnapping.h"
#include "dock/window/FrameAnchoring.h"
#include "platform/Log.h"
#include "platform/ScreenGeometry.h"

// The dock window's frame: placing, anchoring and animating it, and dragging it by hand.
namespace wharfside {

namespace {

constexpr double kChangeTolerance = FrameAnchoring::kChangeTolerance;
constexpr double kFrameAnimationSeconds = 0.2;

const platform::Log positionLog{"Position"}, anchorLog{"Anchor"}, dragLog{"Drag"}, autohideLog{"Autohide"};

Rect lerp(const Rect& from, const Rect& to, double t) {
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return Rect(mix(from.origin.x, to.origin.x), mix(from.origin.y, to.origin.y),
                mix(from.size.width, to.size.width), mix(from.size.height, to.size.height));
}

}  // namespace

void CustomWindow::setPlatformFrame(const Rect& frame) {
    const Rect placed = context_.screens().withinDesktopSize(frame);
    requestedSize_ = placed.size;
    window_->setFrame(placed);
    followFrameInStoredPosition();
    emit frameChanged(window_->frame());
}

void CustomWindow::followFrameInStoredPosition() {
    auto& state = *dockState_;
    // A fixed or notch dock is placed from its edge at every start; a drag records its end itself,
    // a replica's place is its source's, and a dock not yet placed (a new one, on the frame it was
    // made with) has no place to follow.
    if (!state.positionOnScreen || state.mode() != DockMode::floating ||
        state.layoutMode() != DockLayoutMode::dock || isAllScreensReplica || isDraggingAny())
        return;
    // A window off every screen (its screen went away) keeps the place it had there, and so does a
    // dock waiting elsewhere for its screen to come back: that place is where it returns to.
    const auto screen = this->screen();
    if (!screen) return;
    if (state.screenAssignments().empty() && state.preferredScreenID && !state.preferredScreenID->empty() &&
        !context_.screens().withIdentifier(*state.preferredScreenID))
        return;
    const Rect now = window_->frame();
    const Point offset{now.minX() - screen->frame.minX(), now.minY() - screen->frame.minY()};
    state.positionOnScreen = offset;
    // The fraction follows too: it places the dock when its screen changes.
    const Size size = screen->frame.size;
    if (state.positionPercentage && size.width > 0 && size.height > 0 &&
        !DockState::fractionPlaces(*state.positionPercentage, offset, size))
        state.positionPercentage = Point{offset.x / size.width, offset.y / size.height};
}

void CustomWindow::recordAppliedFrame() {
    lastAppliedFrame = window_->frame();
}

void CustomWindow::setBaseFrame(const Rect& frame, bool display) {
    if (frameAnimation_) std::exchange(frameAnimation_, nullptr)->interrupt();
    setPlatformFrame(frame);
    recordAppliedFrame();
    if (display) window_->widget()->update();
}

Point CustomWindow::clampedOrigin(Point origin, const Rect& bounds) const {
    return DragSnapping::clampedOrigin(origin, frame().size, bounds, dockState_->isCollapsed() ? 2 : 0);
}

std::optional<platform::ScreenInfo> CustomWindow::resolveTargetScreen(bool dragging,
                                                                      const Rect& frame) const {
    const auto& state = *dockState_;
    if (!dragging) {
        if (state.preferredScreenID && !state.preferredScreenID->empty())
            if (auto screen = context_.screens().withIdentifier(*state.preferredScreenID)) return screen;
        if (state.screenId && !state.screenId->empty())
            for (auto& screen : context_.screens().connected())
                if (screen.runtimeId == *state.screenId && intersects(screen.frame, frame)) return screen;
    }
    if (auto screen = context_.screens().bestMatching(frame)) return screen;
    return context_.screens().mainScreen();
}

void CustomWindow::setFrameOrigin(Point origin) {
    const Rect proposed(origin, frame().size);
    const bool dragging = isDraggingAny();
    const auto target = resolveTargetScreen(dragging, proposed);
    if (!target) {
        setBaseFrame(proposed, false);
        return;
    }
    std::optional<Rect> bounds;
    if (dragging) bounds = context_.screens().unionOfFrames();
    if (!bounds) bounds = notchAdjustedFrame(*dockState_, *target);
    setBaseFrame(Rect(clampedOrigin(origin, *bounds), proposed.size), false);
    if (dragging) {
        const auto now = runtimeID(*target);
        if (now != dockState_->screenId)
            positionLog.info(fmt::format("Screen changed during drag: {} -> {}",
                                         dockState_->screenId.value_or("nil"), now.value_or("nil")));
    }
    redisplaySoon();
}

void CustomWindow::applyDockOrigin(Point origin, const platform::ScreenInfo& screen) {
    const Rect bounds = notchAdjustedFrame(*dockState_, screen);
    setBaseFrame(Rect(clampedOrigin(origin, bounds), frame().size), false);
    redisplaySoon();
}

Point CustomWindow::anchoredOrigin(const Rect& proposed, bool animated) const {
    const auto& state = *dockState_;
    if (state.isUpdatingPosition()) {
        anchorLog.info(std::string("Skipping anchor logic during position update") +
                       (animated ? " (animated)" : ""));
        return proposed.origin;
    }
    if (!lastAppliedFrame || isDragging) return proposed.origin;
    return FrameAnchoring::anchoredOrigin(
        state, *lastAppliedFrame, proposed,
        animated ? FrameAnchoring::Change::animatedFrame : FrameAnchoring::Change::frame);
}

void CustomWindow::setFrame(const Rect& frame, bool display) {
    setBaseFrame(Rect(anchoredOrigin(frame, false), frame.size), display);
}

void CustomWindow::setFrame(const Rect& frame, bool display, bool animate) {
    const Rect target(anchoredOrigin(frame, true), frame.size);
    if (!animate) {
        setBaseFrame(target, display);
        return;
    }
    if (frameAnimation_) std::exchange(frameAnimation_, nullptr)->interrupt();
    const Rect start = this->frame();
    std::weak_ptr<CustomWindow> weak = self();
    lastAppliedFrame = target;
    frameAnimation_ =
        DockAnimation::start(context_.scheduler(), kFrameAnimationSeconds,
                             DockAnimation::Timing::easeInEaseOut, [weak, start, target](double t) {
                                 if (auto w = weak.lock()) w->setPlatformFrame(lerp(start, target, t));
                             });
    if (display) window_->widget()->update();
}

void CustomWindow::setContentSize(Size size) {
    if (canvasController_) return;
    const Rect before = frame();
    // As on the platform this design comes from, a content size change keeps the top edge in place.
    setBaseFrame(Rect(before.origin.x, before.maxY() - size.height, size.width, size.height), true);
    const Rect after = frame();
    const auto& state = *dockState_;
    if (state.layoutMode() == DockLayoutMode::notch && (isDragging || state.isUpdatingPosition())) return;
    const Point origin =
        FrameAnchoring::anchoredOrigin(state, before, after, FrameAnchoring::Change::contentSize);
    const auto moved = [](double a, double b) { return std::fabs(a - b) > kChangeTolerance; };
    if (moved(origin.x, after.origin.x) || moved(origin.y, after.origin.y)) setFrameOrigin(origin);
}

// ---- Dragging ----

bool CustomWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_->widget()) return false;
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF global = mouse->globalPosition();
    const DockMouseEvent dockEvent{platform::ScreenGeometry::current().pointerToGlobal(global)};
    // Window managers raise a window that is clicked before the click reaches it; the canvas, which
    // shows the dock's content, must come back above the dock window.
    if (type == QEvent::MouseButtonPress && canvasController_) canvasController_->syncVisibility();
    // A press that came with the pointer lands here before the canvas takes the pointer, and goes on
    // to the element under it.
    if (type == QEvent::MouseButtonPress) desktopWidgetPressed();
    if (canvasController_ && canvasController_->takeDockWindowMouseEvent(*mouse)) return true;
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
        rightMouseDown(dockEvent);
        return true;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) mouseDown(dockEvent);
    if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) mouseDragged(dockEvent);
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) mouseUp(dockEvent);
    return false;
}

void CustomWindow::mouseDown(const DockMouseEvent& event) {
    auto& state = *dockState_;
    if (state.mode() == DockMode::floating && !state.isPositionLocked()) {
        isDragging = true;
        state.setIsDraggingWindow(true);
        dragStartPosition = frame().origin;
        state.stopAutohideTimer();
        const std::string id = state.id().toString();
        DockNotifications::postForDock(platform::NotificationCenter::shared(),
                                       DockNotifications::dockDragStarted, this, state.id());
        dragLog.info(fmt::format("Started dragging dock from mouseDown: {}", id));
    }
    // The window follows the pointer from here, as a window movable by its background does.
    pressLocation_ = event.location;
    pressOrigin_ = frame().origin;
}

void CustomWindow::mouseDragged(const DockMouseEvent& event) {
    // A press whose drag was ended (by Escape or by quitting) moves nothing more.
    if (!pressLocation_) return;
    elevateDesktopWidgetInteraction();
    const auto& state = *dockState_;
    if (state.isPositionLocked()) return;
    if (state.mode() == DockMode::floating && !isDragging) {
        isDragging = true;
        if (!dragStartPosition) dragStartPosition = frame().origin;
        dragLog.info("Setting drag state from mouseDragged");
        watchDrag();
    }
    // Only a floating dock moves with the pointer: a fixed one keeps its edge.
    if (!movable_ || state.mode() != DockMode::floating || !pressOrigin_) return;
    setFrameOrigin({pressOrigin_->x + event.location.x - pressLocation_->x,
                    pressOrigin_->y + event.location.y - pressLocation_->y});
}

void CustomWindow::mouseUp(const DockMouseEvent&) {
    pressLocation_.reset();
    pressOrigin_.reset();
    if (!isDragging) {
        demoteDesktopWidgetIfIdle();
        return;
    }
    auto& state = *dockState_;
    const Point origin = frame().origin;
    const bool moved =
        dragStartPosition && (origin.x != dragStartPosition->x || origin.y != dragStartPosition->y);
    isDragging = false;
    state.setIsDraggingWindow(false);
    dragStartPosition.reset();
    const std::string id = state.id().toString();
    dragLog.info(fmt::format("Ended dragging dock: {}, moved: {}", id, (moved ? "true" : "false")));
    // Put somewhere by the user, a dock that floated off an edge for lack of room stays there.
    if (moved) state.edgeWithoutRoom.reset();
    if (moved)
        if (auto* delegate = context_.delegate) {
            delegate->updateScreenAssignmentAfterDrag(*this, false);
            delegate->scheduleSaveDocks(true);
        }
    if (state.autohideEnabled() && !state.isMouseNearDock) {
        state.scheduleAutohide();
        autohideLog.info("Restarting timer after drag");
    }
    DockNotifications::postForDock(platform::NotificationCenter::shared(), DockNotifications::dockDragEnded,
                                   this, state.id(), std::pair{"didMove", moved});
    if (moved)
        scheduleDesktopWidgetDemotion(desktopWidgetDemotionDelay);
    else
        demoteDesktopWidgetIfIdle();
}

void CustomWindow::watchDrag() {
    if (!dragWatch_) {
        std::weak_ptr<CustomWindow> weak = self();
        dragWatch_ = std::make_unique<DockDragWatch>(context_.environment.pointer, [weak] {
            if (const auto w = weak.lock()) w->endDrag();
        });
    }
    dragWatch_->arm(window_->widget());
}

void CustomWindow::endDrag() {
    if (contentHost_) contentHost_->endDrag();
    if (isDragging) mouseUp({frame().origin});
    pressLocation_.reset();
    pressOrigin_.reset();
    // Whatever else set it, no drag goes on now; a left-over flag would hold every save back.
    if (dockState_->isDraggingWindow()) dockState_->setIsDraggingWindow(false);
}

void CustomWindow::startAutohide() {
    if (mouseTracking_)
        mouseTracking_->startAutohide();
    else
        dockState_->scheduleAutohide();
}

void CustomWindow::snapAfterDrag(double threshold) {
    DragSnapping::snapAfterDrag(*this, threshold);
}

void CustomWindow::snapToFixedEdge() {
    DragSnapping::snapToFixedEdge(*this);
}

void CustomWindow::applySnapResult(const std::optional<DockPositionResult>& result) {
    DragSnapping::applySnapResult(*this, result);
}

}  // namespace wharfside
