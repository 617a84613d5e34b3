/*
 * Shows one Live Dock item and handles its hover, click, launch bounce and menu. Painting has two
 * routes: under a magnification stage the artwork and indicator children call the paint methods
 * with the stage's frame, otherwise the paint event calls them with the plain box. Animations
 * write the shown scale and bounce, which painting reads, and ask for a redraw at each step. A
 * click sets a launching flag that blocks further clicks until finishLaunch clears it, after a
 * short delay or at the end of the launch poll. Delayed work goes through later(), which drops it
 * once the view is gone.
 */
#include "widgets/livedock/LiveDockItemView.h"

#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "dock/context/DockContext.h"
#include "dock/items/AppWindowToggleService.h"
#include "dock/items/ItemOpening.h"
#include "dock/magnification/DockMagnification.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/BadgeView.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/DynamicAppIcon.h"
#include "dock/views/IconMetrics.h"
#include "dock/views/IconView.h"
#include "dock/views/SymbolPainter.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "model/DockState.h"
#include "model/FolderOpeningRouter.h"
#include "model/NotificationSettings.h"
#include "platform/KnownPaths.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/ScreenGeometry.h"
#include "widgets/core/PathNotAnswering.h"
#include "widgets/livedock/LiveDockViewRules.h"

namespace wharfside {

namespace {

const platform::Log liveItemLog{"LiveDockItemView"};

// By what a question thread last learnt of the path: one not learnt yet counts as there (what opens
// it looks for itself); one whose disk does not answer does not.
bool liveItemPathExists(const std::string& path) {
    const platform::PathState state = platform::KnownPaths::shared().state(path);
    return state != platform::PathState::missing && state != platform::PathState::notAnswering;
}

bool liveItemPathAnswers(const std::string& path) {
    return platform::KnownPaths::shared().state(path) != platform::PathState::notAnswering;
}

// The picture with its colours pulled towards grey: saturation 0 is grey, 1 the picture as it is.
QImage liveItemDesaturated(const QImage& source, double saturation) {
    // This format stores each pixel as a plain QRgb whose colours are not multiplied by alpha,
    // which both the cast and the grey formula rely on. The source stays untouched because the
    // image detaches before it is written.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const double grey = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            // Pure red (255, 0, 0) has grey 76.2; at saturation 0.18 its red becomes 76.2 + 178.8
            // * 0.18, about 108, and its green and blue become about 63.
            const auto mix = [&](int c) {
                return static_cast<int>(std::lround(grey + (c - grey) * saturation));
            };
            line[x] = qRgba(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)), qAlpha(p));
        }
    }
    return image;
}

AppSettings& liveItemAppSettings(DockContext* context) {
    return context && context->services.appSettings ? *context->services.appSettings : AppSettings::shared();
}

// The hover growth's spring, as a short ease.
constexpr int kLiveScaleMilliseconds = 150;

}  // namespace

// A scheduler among the context's services goes first, then the context's own; the main one is
// used only without a context.
platform::Scheduler& liveDockScheduler(DockContext* context) {
    if (context && context->services.scheduler) return *context->services.scheduler;
    return context ? context->scheduler() : platform::Scheduler::main();
}

LiveDockItemView::LiveDockItemView(LiveDockItem item, DockState& dockState, Options options, OnHide onHide,
                                   ContextSource context, QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      dockState_(dockState),
      options_(options),
      onHide_(std::move(onHide)),
      context_(std::move(context)),
      orientation_(dockState.orientation()),
      iconSize_(dockState.iconSize()) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    // Under the dock's magnification stage these are drawn by the stage, magnified and free of this
    // view's box; without one the view paints them itself.
    artwork_ = new MagnificationArtwork(
        [this](QPainter& painter, const QRectF& frame) {
            if (dockMagnification(this)) paintIcon(painter, frame);
        },
        this);
    indicator_ = new MagnificationRunningIndicator(
        [this](QPainter& painter, const QRectF& frame) {
            if (dockMagnification(this)) paintRunningDot(painter, frame.center());
        },
        this);
    // The children cover parts of the view; letting mouse events through keeps hover and clicks
    // arriving here.
    artwork_->setAttribute(Qt::WA_TransparentForMouseEvents);
    artwork_->setBleed(IconMetrics::artworkReach(iconSize_));
    indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The parts are placed only after both children exist, since placeParts uses them without a
    // null check.
    updateDynamicIcon();
    placeParts();
    // The constructor's parameter hides the method of the same name and has already been moved
    // from, hence the explicit this.
    if (DockContext* dock = this->context(); dock && dock->services.notificationSettings)
        connect(dock->services.notificationSettings, &NotificationSettings::didChange, this,
                &LiveDockItemView::redrawArtwork);
}

// Ends a hover still in progress, so that the preview presenter is not left with an item whose
// view is gone.
LiveDockItemView::~LiveDockItemView() {
    if (hovered_)
        if (DockContext* dock = context(); dock && dock->environment.hoverPreviews)
            dock->environment.hoverPreviews->hoverEnded(item_.id);
}

void LiveDockItemView::setItem(LiveDockItem item, Options options) {
    // Both comparisons need the old item, so they come before the move. The grey copy is derived
    // from the icon and must go with it, or a minimized item would keep showing the previous
    // picture.
    const bool identityChanged = item.bundleID != item_.bundleID;
    if (item.icon != item_.icon) dimmedIcon_ = QImage();
    item_ = std::move(item);
    options_ = options;
    if (identityChanged) updateDynamicIcon();
    // New options can switch the running dot on or off, so the indicator is placed again.
    placeParts();
    redrawArtwork();
}

QSize LiveDockItemView::sizeHint() const {
    const int side = static_cast<int>(std::lround(iconSize_));
    return {side, side};
}

std::optional<BadgeValue> LiveDockItemView::badge() const {
    DockContext* dock = context();
    const NotificationSettings* settings =
        dock && dock->services.notificationSettings ? dock->services.notificationSettings : nullptr;
    // Without notification settings no badge shows, even if the item carries one.
    if (!settings) return std::nullopt;
    return LiveDockViewRules::badge(item_, options_.showBadge, *settings);
}

Point LiveDockItemView::badgeOffset() const {
    return IconMetrics::badgeOffset(iconSize_, iconSize_, 1.0);
}

// In the notch layout the view counts as not magnifying even under a stage. Hover growth and frame
// reporting then follow the plain rules, while painting still goes through the stage, because the
// paint callbacks ask only whether there is one.
bool LiveDockItemView::magnifies() const {
    return dockMagnification(this) && dockState_.layoutMode() != DockLayoutMode::notch;
}

double LiveDockItemView::hoverScale() const {
    return IconMetrics::hoverScale(false, hovered_, magnifies());
}

Point LiveDockItemView::bounceVector() const {
    return IconMetrics::bounceVector(orientation_, bounceOffset_);
}

QRectF LiveDockItemView::runningDotFrame() const {
    // An empty rectangle means no dot; placeParts and paintEvent both test for it.
    if (!options_.showRunningIndicator) return {};
    const auto side =
        IconMetrics::runningIndicatorSide(orientation_, DockMode::fixed, options_.pinnedEdge, {}, {});
    const Rect dot = IconMetrics::runningDotFrame(side, iconSize_);
    return {dot.minX(), dot.minY(), dot.width(), dot.height()};
}

void LiveDockItemView::placeParts() {
    artwork_->setGeometry(rect());
    if (dynamicIcon_) dynamicIcon_->setGeometry(rect());
    const QRectF dot = runningDotFrame();
    indicator_->setVisible(!dot.isEmpty());
    // Rounds outwards so that the dot's edges are not cut: a dot from 21.5 to 25.5 gets a box from
    // 21 to 26.
    if (!dot.isEmpty()) indicator_->setGeometry(dot.toAlignedRect());
}

void LiveDockItemView::updateDynamicIcon() {
    DockContext* dock = context();
    std::optional<DynamicAppIconKind> kind;
    // A kind is set only when the context and its icon service exist, so both can be used below
    // without another check.
    if (dock && dock->services.dynamicIcons && item_.type == LiveDockItemType::application)
        kind = DynamicAppIconKinds::forApplication(item_.bundleID, false);
    if (!kind) {
        // The item has no live face (any more), so painting falls back to its picture. Deleting a
        // null pointer does nothing.
        delete dynamicIcon_;
        dynamicIcon_ = nullptr;
        return;
    }
    if (!dynamicIcon_) {
        dynamicIcon_ = new DynamicAppIconView(*dock->services.dynamicIcons, this);
        dynamicIcon_->setDockState(&dockState_);
        // The face is painted by paintIcon through paintFace, so that it bounces, grows and
        // magnifies as an ordinary picture does.
        dynamicIcon_->setDrawnByHost(true);
        connect(dynamicIcon_, &DynamicAppIconView::needsDisplay, this, [this] {
            // Under a stage the view's own paint event draws nothing, so the new face has to be
            // asked of the artwork child.
            if (dockMagnification(this))
                artwork_->redrawInside();
            else
                update();
        });
        dynamicIcon_->setGeometry(rect());
        dynamicIcon_->show();
    }
    dynamicIcon_->setKind(*kind);
}

// Asks both routes to redraw. Only one of them paints: the paint event returns early under a
// stage, and the artwork's callback does nothing without one.
void LiveDockItemView::redrawArtwork() {
    update();
    artwork_->redraw();
}

void LiveDockItemView::paintIcon(QPainter& painter, const QRectF& frame) {
    // Protects the division that follows. An icon size of 48 drawn into a frame 72 wide gives k =
    // 1.5, so a bounce of 10 moves the picture by 15.
    if (iconSize_ <= 0) return;
    // A magnified frame is larger than the box: everything grows with it.
    const double k = frame.width() / iconSize_;
    const QPointF center = frame.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Uses the animated value; bounceOffset_ already holds the target the animation is heading
    // for.
    const Point bounce = IconMetrics::bounceVector(orientation_, shownBounce_);
    painter.translate(bounce.x * k, bounce.y * k);
    // Moving to the centre and back makes the scale work around it: with the centre at 24 and a
    // scale of 1.1, the left edge goes from 0 to -2.4 and the centre stays put.
    painter.translate(center);
    painter.scale(shownScale_, shownScale_);
    painter.translate(-center);
    if (dynamicIcon_) {
        dynamicIcon_->paintFace(painter, frame);
    } else if (item_.icon && !item_.icon->isNull()) {
        // Fitted into the frame, its proportions kept.
        QSizeF size = QSizeF(item_.icon->size()).scaled(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(),
                            size.height());
        if (options_.minimizedLook) {
            // The grey copy is computed pixel by pixel, so it is made at the first need and kept
            // until setItem sees another icon.
            if (dimmedIcon_.isNull()) dimmedIcon_ = liveItemDesaturated(*item_.icon, 0.18);
            painter.setOpacity(0.88);
            painter.drawImage(target, dimmedIcon_);
            // Back to full opacity, or the marker and badge drawn next would be faded too.
            painter.setOpacity(1);
        } else {
            painter.drawImage(target, *item_.icon);
        }
    } else {
        paintSymbol(painter, Symbol::questionMarkCircle, frame, QColor(200, 200, 200), 0.7);
    }
    if (options_.minimizedLook) paintMinimizedLook(painter, frame, k);
    // Drawn last, over the minimized look, and before the restore, so that it follows the bounce
    // and the hover scale. Its offset counts from the frame's top right corner.
    if (const auto value = badge()) {
        const Point offset = badgeOffset();
        BadgeView{*value, IconMetrics::badgeScale(iconSize_) * k}.paint(
            painter, QPointF(frame.right() + offset.x * k, frame.top() + offset.y * k));
    }
    painter.restore();
}

// At size 48 the radius is 10.56; below about 36.4 the minimum of 8 applies.
double LiveDockItemView::minimizedTintRadius(double iconSize) {
    return std::max(iconSize * 0.22, 8.0);
}

// At size 48 this gives 11.04; below about 47.8 the minimum of 11 applies.
double LiveDockItemView::minimizedMarkerFontSize(double iconSize) {
    return std::max(iconSize * 0.23, 11.0);
}

void LiveDockItemView::paintMinimizedLook(QPainter& painter, const QRectF& frame, double k) {
    painter.save();
    // Minimums apply to the unmagnified size and k multiplies afterwards, so the look keeps its
    // proportions while the dock magnifies: size 32 gives 1.6, raised to 2, and then 3 at k = 1.5.
    const double inset = std::max(iconSize_ * 0.05, 2.0) * k;
    const QRectF tint = frame.adjusted(inset, inset, -inset, -inset);
    QLinearGradient gradient(tint.topLeft(), tint.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.1));
    gradient.setColorAt(1, QColor::fromRgbF(0.5, 0.5, 0.5, 0.26));
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16), 0.7 * k));
    const double radius = minimizedTintRadius(iconSize_) * k;
    painter.drawRoundedRect(tint, radius, radius);
    // The minus marker in the bottom-leading corner, on a dark disc.
    const double side = minimizedMarkerFontSize(iconSize_) * k;
    const double corner = std::max(iconSize_ * 0.02, 1.0) * k;
    const QRectF disc(frame.left() + corner, frame.bottom() - corner - side, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.22));
    painter.drawEllipse(disc);
    const double ring = std::max(iconSize_ * 0.03, 1.0) * k;
    const QRectF mark = disc.adjusted(ring, ring, -ring, -ring);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.55));
    // The same disc in dark, a little lower, remains visible below the white one as a thin shadow.
    painter.drawEllipse(mark.translated(0, 0.8 * k));
    painter.setBrush(Qt::white);
    painter.drawEllipse(mark);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.55));
    // Taken from the mark, which k has already enlarged, so k is not applied again. At size 48 and
    // k = 1 the marker is 11.04 wide, the mark 8.16 and the bar about 1.3 high.
    const double bar = std::max(mark.height() * 0.16, 1.0);
    painter.drawRect(
        QRectF(mark.left() + mark.width() * 0.25, mark.center().y() - bar / 2, mark.width() * 0.5, bar));
    painter.restore();
}

void LiveDockItemView::paintRunningDot(QPainter& painter, QPointF center) {
    // A window colour in the darker half of the lightness range gets a light dot with a dark rim,
    // and the other way round.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(dark ? QColor::fromRgbF(1, 1, 1, 0.82) : QColor::fromRgbF(0, 0, 0, 0.68));
    painter.setPen(QPen(dark ? QColor::fromRgbF(0, 0, 0, 0.2) : QColor::fromRgbF(1, 1, 1, 0.35), 0.3));
    // The radii are fixed, so the dot stays 4 across whatever the icon size or magnification.
    painter.drawEllipse(center, 2, 2);
    painter.restore();
}

void LiveDockItemView::paintEvent(QPaintEvent*) {
    if (dockMagnification(this)) return;
    QPainter painter(this);
    paintIcon(painter, QRectF(0, 0, iconSize_, iconSize_));
    if (const QRectF dot = runningDotFrame(); !dot.isEmpty()) paintRunningDot(painter, dot.center());
}

// The pointer.

void LiveDockItemView::enterEvent(QEnterEvent*) {
    handleHover(true);
}

void LiveDockItemView::leaveEvent(QEvent*) {
    handleHover(false);
}

void LiveDockItemView::handleHover(bool hovering) {
    // Has to be set before animateScale, which derives its target from it.
    hovered_ = hovering;
    animateScale();
    DockContext* dock = context();
    HoverPreviewPresenting* previews = dock ? dock->environment.hoverPreviews : nullptr;
    if (!hovering) {
        if (previews) previews->hoverEnded(item_.id);
        return;
    }
    // Starts from the frame captureFrame recorded. A magnifying dock reports none, so there the
    // model's drawn frame, given relative to the window, is moved by the window's origin: a window
    // at 100 and an icon at 20 give 120. If the model or its window has no answer, the recorded
    // frame stays.
    QRect frame = iconFrame_;
    if (DockMagnification* model = dockMagnification(this); model && magnifies())
        if (const auto drawn = model->magnifiedFrame(dockMagnificationID(this).toStdString()))
            if (const auto window = model->window())
                frame = platform::ScreenGeometry::current().toQRect(Rect(window->frame.minX() + drawn->x,
                                                                         window->frame.minY() + drawn->y,
                                                                         drawn->width, drawn->height));
    const auto running = runningApplication();
    // Comes before the checks below, so the warm-up also happens when no preview ends up being
    // shown, for example during a collapse.
    if (running && previews) previews->warmUpOnDemand(running->pid);
    if (dockState_.isAnimatingCollapse() || frame.width() <= 0 || frame.height() <= 0) return;
    // Only running applications show previews; nothing else gets a tooltip either.
    if (!running || !liveItemAppSettings(dock).enableDockHoverWindowPreviews()) return;
    if (TooltipHiding* tooltips = dock ? dock->environment.tooltips : nullptr) {
        // The pending tooltip is cancelled as well as the visible one hidden, or it could still
        // come up over the preview.
        tooltips->cancelPendingShow();
        tooltips->hideTooltip();
    }
    // The dock state holds its window weakly; when the window is gone or of another class the cast
    // gives null and no preview begins.
    const auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock());
    if (!previews || dockState_.isCollapsed() || !window) return;
    previews->beginHover({item_.id, running->pid, window.get(),
                          platform::ScreenGeometry::current().toGlobal(frame), orientation_});
}

// Records the view's rectangle in global coordinates for handleHover, which needs it to place the
// preview. It runs on each move and resize event, so the stored frame is ready before the pointer
// arrives.
void LiveDockItemView::captureFrame() {
    // A magnifying dock knows where its icons are drawn; only the others report.
    if (magnifies()) return;
    const QRect frame(mapToGlobal(QPoint(0, 0)), size());
    if (frame != iconFrame_) iconFrame_ = frame;
}

void LiveDockItemView::moveEvent(QMoveEvent*) {
    captureFrame();
}

void LiveDockItemView::resizeEvent(QResizeEvent*) {
    placeParts();
    captureFrame();
}

void LiveDockItemView::mousePressEvent(QMouseEvent* event) {
    // Other buttons are ignored so that the event goes on to the parent.
    if (event->button() != Qt::LeftButton) return event->ignore();
    pressed_ = true;
}

void LiveDockItemView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    // The flag is cleared even when the button comes up outside, so dragging off the icon cancels
    // the click and leaves nothing behind for the next release.
    const bool pressed = std::exchange(pressed_, false);
    if (pressed && rect().contains(event->position().toPoint())) handleTap();
}

void LiveDockItemView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    execMenu(contextMenuItems(), event->globalPos(), dockState_.id());
}

// The click.

void LiveDockItemView::handleTap() {
    DockContext* dock = context();
    // Done before the launching check, so that even a click that is then ignored dismisses the
    // preview.
    if (dock && dock->environment.hoverPreviews) dock->environment.hoverPreviews->hidePreviewImmediately();
    if (isLaunching_ || item_.type == LiveDockItemType::spacer) return;
    // From here each path has to end in finishLaunch, or the item would ignore clicks for good.
    // The cases that break do so through scheduleLaunchReset, a starting application through
    // startLaunchFeedback.
    isLaunching_ = true;
    switch (item_.type) {
        case LiveDockItemType::application: {
            // Looked up before the activation, because the decision to bounce depends on whether
            // the application ran before the click.
            const auto running = runningApplication();
            // Shared with the launch callback, which writes it; it is read once the activation has
            // returned.
            auto launchRequested = std::make_shared<bool>(false);
            DockItemActivationRequest request;
            const Activation& activation = options_.activation;
            request.source = activation.source;
            // A behaviour given with the options wins; otherwise the left-click setting chooses
            // between toggling minimize and plain open or focus.
            request.behavior =
                activation.behavior ? *activation.behavior
                : liveItemAppSettings(dock).leftClickBehavior() == LeftClickBehavior::toggleMinimize
                    ? DockItemActivationBehavior::toggleMinimize
                    : DockItemActivationBehavior::openOrFocus;
            request.preferredWindowNumber = activation.preferredWindowNumber;
            request.supportsWindowCycling = true;
            request.spacePolicy = activation.spacePolicy;
            // The callback holds the view weakly, since the request is handed to another service.
            // A view that is gone reports a failed launch.
            request.launchOrReopen = [view = QPointer<LiveDockItemView>(this), launchRequested] {
                if (!view) return false;
                *launchRequested = liveItemPathExists(view->item_.path);
                return view->launchApplication();
            };
            DockItemActivationResult result;
            // With a window service the service decides whether to call the launch callback;
            // without one it is called directly and its answer becomes the result.
            if (dock && dock->services.windowToggle)
                result = dock->services.windowToggle->handleDockItemActivation(running, request);
            else
                result.kind = request.launchOrReopen() ? DockItemActivationResult::Kind::launchedOrReopened
                                                       : DockItemActivationResult::Kind::failed;
            if (activation.onResult) activation.onResult(result);
            // Bounces only when the application was not running and a launch was asked for with a
            // path not known to be missing. The return skips the quick reset, which would stop the
            // bounce after a tenth of a second.
            if (!running && *launchRequested) {
                startLaunchFeedback();
                return;
            }
            break;
        }
        case LiveDockItemType::folder:
            openFolder();
            break;
        case LiveDockItemType::file:
            openPath();
            break;
        case LiveDockItemType::url:
            openURL();
            break;
        case LiveDockItemType::spacer:
            break;
    }
    scheduleLaunchReset();
}

std::optional<platform::RunningApplication> LiveDockItemView::runningApplication() const {
    DockContext* dock = context();
    // Without an applications service the item counts as not running, so it gets no previews, no
    // window entries and no Hide or Quit.
    if (!dock || !dock->services.applications) return std::nullopt;
    return LiveDockViewRules::runningApplication(item_, *dock->services.applications);
}

bool LiveDockItemView::launchApplication() {
    DockContext* dock = context();
    // Comes first because liveItemPathExists also says no for a disk that does not answer; in the
    // other order the user would be told that the application was not found.
    if (!liveItemPathAnswers(item_.path)) {
        presentPathNotAnswering(dock, item_.name, false);
        return false;
    }
    if (!liveItemPathExists(item_.path) || !dock || !dock->services.applications) {
        // The alert is modal, so it goes through the scheduler instead of holding up the
        // activation call that led here.
        later(0, [](LiveDockItemView& view) { view.showNotFoundAlert(); });
        return false;
    }
    platform::Applications& applications = *dock->services.applications;
    // Tries the entry first. If that does not work, an application that is already running is
    // brought forward instead, and only when there is none does the alert appear.
    if (LiveDockViewRules::launchEntry(item_, applications)) return true;
    const auto running = runningApplication();
    if (!running) {
        later(0, [](LiveDockItemView& view) { view.showNotFoundAlert(); });
        return false;
    }
    // The window service also unhides the application; the plain activation is the fallback
    // without it.
    if (dock->services.windowToggle) return dock->services.windowToggle->unhideAndActivate(*running);
    return applications.activate(running->pid);
}

void LiveDockItemView::openFolder() {
    // Same order as in launchApplication: a silent disk gets its own notice, not the one for a
    // missing folder.
    if (!liveItemPathAnswers(item_.path)) return presentPathNotAnswering(context(), item_.name, true);
    if (!liveItemPathExists(item_.path)) {
        later(0, [](LiveDockItemView& view) { view.showNotFoundAlert(); });
        return;
    }
    DockContext* dock = context();
    static const FolderOpeningRouter fallbackRouter;
    const FolderOpeningRouter& router =
        dock && dock->services.folderRouter ? *dock->services.folderRouter : fallbackRouter;
    // The callback copies the path and does not touch the view, so it can run after the view is
    // gone.
    router.openFolder(item_.path, liveItemAppSettings(dock).folderOpenerPreference(),
                      [path = item_.path](const FolderOpeningRouter::Failure& failure) {
                          if (failure) liveItemLog.info("Failed to open folder: " + path);
                      });
}

// Hands the stored string to the desktop as it is, without a look at the path first. Files, links
// that passed openURL and a folder's new-window entry all come through here.
void LiveDockItemView::openPath() {
    DockContext* dock = context();
    if (!dock || !dock->services.applications) return;
    try {
        dock->services.applications->open({item_.path});
    } catch (const platform::LaunchError&) {
        // A failed open has no further effect.
    }
}

void LiveDockItemView::openURL() {
    const QUrl url(QString::fromStdString(item_.path), QUrl::StrictMode);
    // A bare host name parses as a relative address without a scheme, so it opens nothing.
    if (!url.isValid() || url.scheme().isEmpty()) return;
    openPath();
}

void LiveDockItemView::revealInFileManager() {
    DockContext* dock = context();
    // A link has no file to show in a folder.
    if (item_.type == LiveDockItemType::url || !dock || !dock->services.applications) return;
    dock->services.applications->reveal(item_.path);
}

void LiveDockItemView::hideApplication(const platform::RunningApplication& application) {
    if (DockContext* dock = context(); dock && dock->services.applications)
        dock->services.applications->hide(application.pid);
    // Called even without an applications service, so the owner learns of the choice either way.
    if (options_.activation.onWindowAction) options_.activation.onWindowAction();
}

void LiveDockItemView::quitApplication(const platform::RunningApplication& application) {
    if (DockContext* dock = context(); dock && dock->services.applications)
        ItemOpening::quitPolitely(*dock->services.applications, application);
}

void LiveDockItemView::showNotFoundAlert() {
    DockContext* dock = context();
    // Without an alert service the failure stays silent.
    if (!dock || !dock->services.alerts) return;
    dock->services.alerts->runModal(
        {item_.type == LiveDockItemType::folder ? "Folder Not Found" : "Application Not Found",
         "'" + item_.name + "' could not be found. It may have been moved or deleted.",
         {"OK"},
         DockAlert::Style::warning});
}

// The bounce of a starting application.

void LiveDockItemView::startLaunchFeedback() {
    // Keeps a second chain of hops from starting beside one that is running.
    if (!isBouncing_) {
        isBouncing_ = true;
        bounceOffset_ = 0;
        bounceUp(0);
    }
    platform::Scheduler& scheduler = liveDockScheduler(context());
    // Read before the quarter-second wait, so that the wait is part of the time the poll measures.
    const double start = scheduler.uptime();
    later(0.25, [start, &scheduler](LiveDockItemView& view) {
        // The poll can outlive the view, so its callbacks hold the view weakly: the condition is
        // then false and the reset is skipped.
        QPointer<LiveDockItemView> guard(&view);
        pollUntil([guard] { return guard && guard->runningApplication().has_value(); }, start, 20.0, 0.25,
                  [guard] {
                      if (guard) guard->scheduleLaunchReset();
                  },
                  scheduler);
    });
}

void LiveDockItemView::bounceUp(int step) {
    // bounceUp and bounceDown schedule each other until finishLaunch clears the flag; the next
    // step due then settles at rest and schedules nothing more. A full hop takes 0.18 s up, 0.153
    // s down and a pause of 0.05 s, about 0.38 s together. The step grows by one with each hop and
    // goes into the height.
    if (!isBouncing_) {
        animateBounce(0, 0.1, false);
        return;
    }
    animateBounce(IconMetrics::bounceHeight(iconSize_, step), 0.18, false);
    later(0.18, [step](LiveDockItemView& view) { view.bounceDown(step); });
}

void LiveDockItemView::bounceDown(int step) {
    if (!isBouncing_) {
        animateBounce(0, 0.1, false);
        return;
    }
    animateBounce(0, 0.18 * 0.85, true);
    // Waits for the fall plus the pause, so the next rise starts from rest.
    later(0.18 * 0.85 + 0.05, [step](LiveDockItemView& view) { view.bounceUp(step + 1); });
}

void LiveDockItemView::scheduleLaunchReset() {
    // Clicks within this tenth of a second are still ignored, because the launching flag stays set
    // until then.
    later(0.1, [](LiveDockItemView& view) { view.finishLaunch(); });
}

void LiveDockItemView::finishLaunch() {
    isLaunching_ = false;
    isBouncing_ = false;
    // Brings the icon down at once instead of waiting for the next step of the chain.
    animateBounce(0, 0.1, false);
}

void LiveDockItemView::animateBounce(double target, double seconds, bool easeIn) {
    if (!bounceAnimation_) {
        bounceAnimation_ = new QVariantAnimation(this);
        connect(bounceAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            shownBounce_ = value.toDouble();
            redrawArtwork();
        });
    }
    // The target is stored even when no animation is needed, since bounceVector reports it.
    bounceOffset_ = target;
    // A running animation is not skipped even if it happens to be at the target now, because it
    // may be heading elsewhere.
    if (shownBounce_ == target && bounceAnimation_->state() != QAbstractAnimation::Running) return;
    bounceAnimation_->stop();
    bounceAnimation_->setDuration(static_cast<int>(seconds * 1000));
    // The fall speeds up and the rise slows down, like a thrown object.
    bounceAnimation_->setEasingCurve(easeIn ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
    // Starts from what is on screen, so that an interrupted bounce goes on without a jump.
    bounceAnimation_->setStartValue(shownBounce_);
    bounceAnimation_->setEndValue(target);
    bounceAnimation_->start();
}

void LiveDockItemView::animateScale() {
    const double target = hoverScale();
    if (!scaleAnimation_) {
        scaleAnimation_ = new QVariantAnimation(this);
        scaleAnimation_->setDuration(kLiveScaleMilliseconds);
        // This curve runs a little past the target before it settles, which gives the springy
        // look.
        scaleAnimation_->setEasingCurve(QEasingCurve::OutBack);
        connect(scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            shownScale_ = value.toDouble();
            redrawArtwork();
        });
    }
    const bool running = scaleAnimation_->state() == QAbstractAnimation::Running;
    // Leaves an animation towards the same scale alone; restarting it would begin the easing again
    // from the middle.
    if (running && scaleAnimation_->endValue().toDouble() == target) return;
    scaleAnimation_->stop();
    // What does not move is not animated.
    if (shownScale_ == target) return;
    scaleAnimation_->setStartValue(shownScale_);
    scaleAnimation_->setEndValue(target);
    scaleAnimation_->start();
}

// Runs work on the view's scheduler after the delay. The view is held weakly and checked just
// before the call, so the work gets a living view and callers need no check of their own.
void LiveDockItemView::later(double seconds, std::function<void(LiveDockItemView&)> work) {
    liveDockScheduler(context()).schedule(seconds,
                                          [view = QPointer<LiveDockItemView>(this), work = std::move(work)] {
                                              if (view) work(*view);
                                          });
}

// The menu.

std::vector<MenuEntry> LiveDockItemView::contextMenuItems() {
    std::vector<MenuEntry> entries;
    // The entries' actions hold the view weakly, since it may be gone by the time one is chosen.
    const QPointer<LiveDockItemView> view(this);
    const auto act = [view](void (LiveDockItemView::*method)()) {
        return [view, method] {
            if (view) ((*view).*method)();
        };
    };
    switch (item_.type) {
        case LiveDockItemType::application: {
            DockContext* dock = context();
            const auto running = runningApplication();
            if (running && dock && dock->services.windowToggle) {
                // The window service's cache, not a fresh look at the windows.
                const auto windows = dock->services.windowToggle->cachedPreviewWindows(*running);
                for (const auto& window : windows)
                    entries.push_back({windowEntryLabel(window),
                                       window.state.isFocused ? "checkmark" : "macwindow",
                                       [view, window, app = *running] {
                                           // The window and its application are copies from when
                                           // the menu was built; the context and the service are
                                           // looked up again at the choice.
                                           DockContext* d = view ? view->context() : nullptr;
                                           if (d && d->services.windowToggle)
                                               d->services.windowToggle->focusPreviewWindow(window, app);
                                           if (view && view->options_.activation.onWindowAction)
                                               view->options_.activation.onWindowAction();
                                       }});
                // An empty entry separates the windows from the commands and is left out when
                // there are no windows.
                if (!windows.empty()) entries.push_back({});
            }
            // launchApplication returns a value, so it does not fit the helper for methods without
            // one; the result is dropped here.
            entries.push_back({"Open", {}, [view] {
                                   if (view) view->launchApplication();
                               }});
            entries.push_back({"Show in Files", {}, act(&LiveDockItemView::revealInFileManager)});
            if (running) {
                // Hide and Quit act on the process found when the menu was built, not on one
                // started since.
                const auto with = [view, app = *running](
                                      void (LiveDockItemView::*method)(const platform::RunningApplication&)) {
                    return [view, app, method] {
                        if (view) ((*view).*method)(app);
                    };
                };
                entries.push_back({"Hide", {}, with(&LiveDockItemView::hideApplication)});
                entries.push_back({"Quit", {}, with(&LiveDockItemView::quitApplication)});
            }
            break;
        }
        case LiveDockItemType::folder:
            entries.push_back({"Open", {}, act(&LiveDockItemView::openFolder)});
            // Goes straight to the desktop's open call, past the folder router and the folder
            // preference that plain Open follows.
            entries.push_back({"Open in New Window", {}, act(&LiveDockItemView::openPath)});
            entries.push_back({"Show in Files", {}, act(&LiveDockItemView::revealInFileManager)});
            break;
        case LiveDockItemType::file:
            entries.push_back({"Open", {}, act(&LiveDockItemView::openPath)});
            entries.push_back({"Show in Files", {}, act(&LiveDockItemView::revealInFileManager)});
            break;
        case LiveDockItemType::url:
            entries.push_back({"Open URL", {}, act(&LiveDockItemView::openURL)});
            break;
        case LiveDockItemType::spacer:
            break;
    }
    entries.push_back({});
    entries.push_back({options_.hideTitle, {}, [view] {
                           // Passes the item the view has when the entry is chosen, which setItem
                           // may have replaced while the menu was open.
                           if (view && view->onHide_) view->onHide_(view->item_);
                       }});
    return entries;
}

}  // namespace wharfside
