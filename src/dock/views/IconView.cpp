/*
 * Shows one dock item and answers hovering, clicks, drags and file drops on it. A change of
 * picture runs through refreshDisplayIcon, which takes a base image and renders it into
 * cachedDisplayIcon_; paintIcon then draws from that cache or from a live face. Under a
 * magnification stage the two child parts paint the icon and the running dot, otherwise the root
 * view calls paintArtwork, and artworkChanged asks for the redraw in both cases. Hover and bounce
 * each have a target and a shown value that an animation moves toward it, and painting uses the
 * shown one.
 */
#include "dock/views/IconView.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVariantAnimation>
#include <QWindow>

#include "dock/context/DockContext.h"
#include "dock/context/ItemIcons.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/magnification/BandedPainting.h"
#include "dock/magnification/DockMagnification.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/BadgeView.h"
#include "dock/views/DynamicAppIcon.h"
#include "dock/views/IconImage.h"
#include "dock/views/ItemHover.h"
#include "dock/views/SymbolPainter.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"
#include "model/NotificationSettings.h"
#include "platform/FileDropAnswer.h"
#include "platform/FileIcons.h"
#include "platform/Notification.h"
#include "platform/Scheduler.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {

namespace {

// The spring of the hover growth, as a short ease.
constexpr int kScaleMilliseconds = 150;
// The artwork's room past its frame at rest: its antialiased edges and a badge's shadow.
constexpr double kArtworkEdgeRoom = 3;

}  // namespace

// The artwork and indicator parts are created first because updateArtworkRoom, updateDynamicIcon
// and placeMagnifiedParts use them. No bitmap is rendered here: that waits for showEvent, unless a
// change of the item or the settings asks for it sooner.
IconView::IconView(DockItem item, DockState& dockState, std::function<void()> removeAction,
                   DockContext& context, QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      dockState_(dockState),
      removeAction_(std::move(removeAction)),
      context_(context),
      services_(context.services),
      orientation_(dockState.orientation()),
      iconSize_(dockState.iconSize()) {
    setAcceptDrops(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setDrawsNothingItself(this);
    // Under a magnification stage these are drawn by the stage, magnified and free of this view's box;
    // without one the root view paints the artwork itself.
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
    artwork_->setAttribute(Qt::WA_TransparentForMouseEvents);
    artwork_->setPaintedInOnePass(true);
    updateArtworkRoom();
    indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &IconView::artworkChanged, artwork_, &MagnificationArtwork::redraw);
    updateDynamicIcon();
    placeMagnifiedParts();
    recaptureObserver_ = platform::ObserverRegistration(
        platform::NotificationCenter::shared(),
        platform::NotificationCenter::shared().addObserver(
            DockNotifications::forceIconFrameRecapture, [this](const platform::Notification& notification) {
                handleFrameRecaptureRequest(notification);
            }));
    // The icon follows the dock's magnification settings.
    connect(&dockState_, &DockState::propertyWritten, this, [this](DockState::Property property) {
        if (property == DockState::Property::magnification) refreshDisplayIcon();
    });
    // The view keeps no copy of the badge: badge() reads the settings at each paint, so a redraw
    // is all that a change of them needs.
    if (services_.notificationSettings)
        connect(services_.notificationSettings, &NotificationSettings::willChange, this,
                [this] { later(0, [](IconView& view) { emit view.artworkChanged(); }); });
}

IconView::~IconView() = default;

void IconView::setItem(DockItem item) {
    // Both flags compare with the old item, so they are worked out before item_ is replaced.
    // Pictures are told apart by QImage's cache key and not by their pixels: an equal picture
    // loaded anew has another key and is rendered again. The name switch counts too, since a
    // labelled folder's picture is drawn at 70 %.
    const bool iconChanged = item.icon.has_value() != item_.icon.has_value() ||
                             (item.icon && item_.icon && item.icon->cacheKey() != item_.icon->cacheKey()) ||
                             item.iconTintColor != item_.iconTintColor ||
                             item.alwaysDisplayName != item_.alwaysDisplayName;
    const bool customIconChanged =
        item.customIconId != item_.customIconId || item.bundleID != item_.bundleID || item.path != item_.path;
    item_ = std::move(item);
    // The live face is created or removed before refreshDisplayIcon, which renders no bitmap while
    // a face exists.
    if (customIconChanged) updateDynamicIcon();
    placeMagnifiedParts();
    if (iconChanged || customIconChanged) refreshDisplayIcon();
    // The name, the count and the running state need no new bitmap but do change what is painted.
    emit artworkChanged();
}

void IconView::setMagnification(DockMagnification* magnification) {
    magnification_ = magnification;
    // Whether a hovered icon grows depends on magnifies(), so a new model can change the target
    // scale under a resting pointer.
    animateScale();
}

DockMagnification* IconView::magnificationModel() const {
    // Set by the root view, else the model of the canvas this view lies in.
    return magnification_ ? magnification_.data() : dockMagnification(this);
}

bool IconView::magnifies() const {
    // In the notch layout a model may be present, yet the icon counts as not magnified: it grows
    // on hover and reports its own frame.
    return magnificationModel() && dockState_.layoutMode() != DockLayoutMode::notch;
}

namespace {

// The magnification pose a view is drawn with now, when the stage of its model draws it.
const DockMagnification::Pose* drawnPose(const QWidget* view, const DockMagnification* model) {
    // The pose is given only if the stage around the view draws for this same model. A model set
    // through setMagnification may belong to another stage or to none, and then there is no drawn
    // pose to follow.
    const MagnificationStage* stage = magnificationStage(view);
    return stage && model && stage->model() == model ? &stage->paintedPose() : nullptr;
}

}  // namespace

QRect IconView::anchorFrame() const {
    if (DockMagnification* model = magnificationModel())
        // The pose the stage draws now, which trails the published one while it moves toward it.
        if (const auto frame = model->magnifiedFrame(item_.id.toString(), drawnPose(this, model)))
            if (const auto window = model->window()) {
                // The magnified frame is relative to the model's window, so the window's origin is
                // added before the conversion to Qt's coordinates.
                const Rect global(window->frame.minX() + frame->x, window->frame.minY() + frame->y,
                                  frame->width, frame->height);
                return platform::ScreenGeometry::current().toQRect(global);
            }
    // Reached when the model, its frame for this item or its window is absent: the frame last
    // captured from the widget itself is used.
    return iconFrame_;
}

QSize IconView::sizeHint() const {
    // The aligned size can be fractional, as 33.33 points at scale 1.5, while a widget's size is
    // whole: the hint is 33 and boxSize stays 33.33 for painting.
    const int side = static_cast<int>(std::lround(IconMetrics::alignedToPixels(iconSize_, backingScale())));
    return {side, side};
}

double IconView::backingScale() const {
    std::optional<double> windowFactor, screenFactor;
    // Before the top-level widget has a native window there is no handle, and the primary screen's
    // factor is used instead.
    if (const QWidget* top = window(); top && top->windowHandle())
        windowFactor = top->windowHandle()->devicePixelRatio();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) screenFactor = screen->devicePixelRatio();
    return IconMetrics::backingScale(windowFactor, screenFactor);
}

double IconView::displayIconSize() const {
    return IconMetrics::displayIconSize(item_, iconSize_, backingScale());
}

Point IconView::badgeOffset() const {
    return IconMetrics::badgeOffset(iconSize_, displayIconSize(), backingScale());
}

std::optional<BadgeValue> IconView::badge() const {
    if (!services_.notificationSettings) return std::nullopt;
    return IconMetrics::badge(item_, *services_.notificationSettings);
}

Point IconView::bounceVector() const {
    // This is the displacement the bounce is heading for; paintIcon uses shownBounce_, the height
    // reached so far.
    return IconMetrics::bounceVector(orientation_, bounceOffset_);
}

double IconView::hoverScale() const {
    // The scale aimed at; shownScale_ follows it through animateScale.
    return IconMetrics::hoverScale(isDropTargeted_, hovered_, magnifies());
}

std::optional<IconMetrics::IndicatorSide> IconView::runningIndicatorSide() const {
    if (item_.type != DockItemType::application || !item_.isRunning) return std::nullopt;
    std::optional<double> width;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) width = screen->geometry().width();
    return IconMetrics::runningIndicatorSide(orientation_, dockState_.mode(), dockState_.pinnedEdge(),
                                             dockState_.positionOnScreen, width);
}

void IconView::paintEvent(QPaintEvent*) {
    // The root view paints the artwork above all its children, so it can reach past this box.
}

double IconView::boxSize() const {
    return IconMetrics::alignedToPixels(iconSize_, backingScale());
}

// Draws the picture, the label and the badge into any frame, at rest or magnified. The frame gives
// only the centre and the growth; sizes come from the item at rest and are multiplied by k.
void IconView::paintIcon(QPainter& painter, const QRectF& frame) {
    const double box = boxSize();
    if (box <= 0) return;
    // A magnified frame is larger than the box: everything grows with it.
    const double k = frame.width() / box;
    // A 64-point box drawn in a frame 96 wide has k = 1.5, so a folder picture of 45 points is
    // drawn at 67.5.
    const double d = displayIconSize() * k;
    const QPointF center = frame.center();
    const bool labelled = item_.type == DockItemType::folder && item_.alwaysDisplayName;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Transforms apply to the drawing in reverse order: it is scaled about its centre first and
    // shifted afterwards, so the hover scale does not lengthen the bounce.
    const Point bounce = IconMetrics::bounceVector(orientation_, shownBounce_);
    painter.translate(bounce.x, bounce.y);
    painter.translate(center);
    painter.scale(shownScale_, shownScale_);
    painter.translate(-center);

    // Only a labelled folder needs a font: the artwork is painted once for each band of its rows.
    QFont labelFont;
    double labelHeight = 0;
    if (labelled) {
        labelFont = painter.font();
        labelFont.setPixelSize(
            std::max(1, static_cast<int>(std::lround(IconMetrics::labelFontSize(iconSize_) * k))));
        labelFont.setWeight(QFont::Medium);
        labelHeight = QFontMetricsF(labelFont).height();
    }
    // Picture, a gap of one and label are centred together as one stack. With d = 45 and a label
    // 14 high the stack is 60, so the picture starts 30 above the centre.
    const double stack = d + (labelled ? 1 + labelHeight : 0);
    const QRectF icon(center.x() - d / 2, center.y() - stack / 2, d, d);
    // Each piece keeps its fills below the size at which Qt hands them to its pool, in bands of its
    // own rows over only where it draws: the picture in tall ones, what has curves in short ones. A
    // magnified icon is drawn anew at every frame of the pose.
    const QRect iconArea = icon.toAlignedRect().adjusted(-1, -1, 1, 1);
    // A live face comes before the rendered bitmap, and the question mark appears only when there
    // is neither.
    if (dynamicIcon_)
        paintInBands(painter, iconArea, [&] { dynamicIcon_->paintFace(painter, icon); });
    else if (!cachedDisplayIcon_.isNull())
        paintInPictureBands(painter, iconArea, [&] { painter.drawImage(icon, cachedDisplayIcon_); });
    else
        paintInBands(painter, iconArea, [&] {
            paintSymbol(painter, Symbol::questionMarkCircle, icon, QColor(200, 200, 200), 0.7);
        });
    if (labelled) {
        painter.setFont(labelFont);
        painter.setPen(Qt::white);
        // The label may use the width of the whole icon, not just that of the smaller picture
        // above it.
        const QRectF label(center.x() - iconSize_ * k / 2, icon.bottom() + 1, iconSize_ * k, labelHeight);
        painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(labelText()));
    }
    // Drawn before the painter is restored, so the badge bounces and grows together with the icon.
    if (const auto value = badge()) {
        const Point offset = badgeOffset();
        const BadgeView view{*value, IconMetrics::badgeScale(iconSize_) * k};
        // The offset's x is negative and its y positive, which puts the badge inside the frame's
        // corner: a frame 64 wide with offset (-11.5, 2) puts the badge's top right at (52.5, 2).
        const QPointF topRight(frame.right() + offset.x * k, frame.top() + offset.y * k);
        // With its shadow, a point and a half around it and one more below.
        const QSizeF box = view.size();
        const QRect around =
            QRectF(topRight.x() - box.width() - 2, topRight.y() - 2, box.width() + 4, box.height() + 5)
                .toAlignedRect();
        paintInBands(painter, around, [&] { view.paint(painter, topRight); });
    }
    painter.restore();
}

void IconView::paintRunningDot(QPainter& painter, QPointF center) {
    // A window colour in the darker half of the lightness range gets a white dot, a lighter one a
    // black dot; the thin outline is of the opposite colour.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QColor fill = dark ? QColor::fromRgbF(1, 1, 1, 0.82) : QColor::fromRgbF(0, 0, 0, 0.68);
    const QColor outline = dark ? QColor::fromRgbF(0, 0, 0, 0.2) : QColor::fromRgbF(1, 1, 1, 0.35);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(QPen(outline, 0.3));
    painter.drawEllipse(center, 2, 2);
    painter.restore();
}

// Given in the view's own coordinates and lying outside its box. An item without a dot yields an
// empty rectangle, which the callers test for.
QRectF IconView::runningDotFrame() const {
    const auto side = runningIndicatorSide();
    if (!side) return {};
    const Rect dot = IconMetrics::runningDotFrame(*side, boxSize());
    return {dot.minX(), dot.minY(), dot.width(), dot.height()};
}

void IconView::paintArtwork(QPainter& painter) {
    const double box = boxSize();
    // The frame equals the box at rest, so k is 1 and nothing is magnified here.
    paintIcon(painter, QRectF(0, 0, box, box));
    if (const QRectF dot = runningDotFrame(); !dot.isEmpty()) paintRunningDot(painter, dot.center());
    // paintIcon has restored the painter, so the ring follows the resting box and neither bounces
    // nor grows. It is green on a folder and blue on other items.
    if (isDropTargeted_) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(item_.type == DockItemType::folder ? QColor(52, 199, 89) : QColor(0, 122, 255), 3);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(0, 0, box, box), 8, 8);
        painter.restore();
    }
}

void IconView::updateDynamicIcon() {
    std::optional<DynamicAppIconKind> kind;
    if (services_.dynamicIcons && item_.isApplication())
        kind = DynamicAppIconKinds::forApplication(ApplicationResolution::storedIdentifier(item_),
                                                   item_.customIconId.has_value());
    // No kind means no live face: the view is deleted at once and the pointer cleared, because
    // refreshDisplayIcon and paintIcon take a set pointer as a face to show.
    if (!kind) {
        delete dynamicIcon_;
        dynamicIcon_ = nullptr;
        return;
    }
    // An existing face is kept and only given its new kind, so the signal is connected once for
    // each face.
    if (!dynamicIcon_) {
        dynamicIcon_ = new DynamicAppIconView(*services_.dynamicIcons, this);
        dynamicIcon_->setDockState(&dockState_);
        // The dock's artwork draws the face, magnified with the icon.
        dynamicIcon_->setDrawnByHost(true);
        // A tick moves the hands inside the icon only: under a stage its layer paints just the icon's
        // frame, not the room around it, so that each second sends the X server a small picture.
        connect(dynamicIcon_, &DynamicAppIconView::needsDisplay, this, [this] {
            if (dockMagnification(this))
                artwork_->redrawInside();
            else
                emit artworkChanged();
        });
        dynamicIcon_->setGeometry(rect());
        dynamicIcon_->show();
    }
    dynamicIcon_->setKind(*kind);
}

void IconView::placeMagnifiedParts() {
    artwork_->setGeometry(rect());
    if (dynamicIcon_) dynamicIcon_->setGeometry(rect());
    const QRectF dot = runningDotFrame();
    indicator_->setVisible(!dot.isEmpty());
    // The dot's frame may be fractional; the aligned rectangle rounds outward so that the part
    // still encloses it.
    if (!dot.isEmpty()) indicator_->setGeometry(dot.toAlignedRect());
}

// Finds the picture to render, in this order: a library icon loaded for an item without a stored
// picture, the item's own picture, then the desktop's picture of its path. The last may arrive
// later, and its callback starts a new refresh.
QImage IconView::baseIconImage() {
    // A custom icon still being read: the item's own picture stands in until it is in.
    if (item_.customIconId && (!item_.icon || item_.icon->isNull()) && services_.itemIcons) {
        const Uuid id = *item_.customIconId;
        // The id is noted before the request, so further refreshes while the icon is being read do
        // not ask again. Another id starts a new request.
        if (customPictureFor_ != id) {
            customPictureFor_ = id;
            customPicture_ = services_.itemIcons->customIconIfLoaded(id, this, [this, id](QImage picture) {
                // By the time the picture arrives the item may carry another custom icon; the late
                // answer is then dropped.
                if (item_.customIconId != id) return;
                customPicture_ = std::move(picture);
                refreshDisplayIcon();
            });
        }
        if (customPicture_) {
            // The picture goes into a copy, so a folder's tint is applied as usual and item_ keeps
            // what was stored.
            DockItem shown = item_;
            shown.icon = *customPicture_;
            return IconImage::baseIconImage(shown, {});
        }
    }
    if (!services_.icons) return item_.icon.value_or(QImage());
    if (!IconImage::showsPathIcon(item_)) return IconImage::baseIconImage(item_, {});
    const std::string path = item_.path;
    const auto kept = services_.icons->iconIfKept(path, this, [this, path](const QImage& icon) {
        // The same guard as for custom icons: an answer for a path the item no longer has must not
        // replace the current picture.
        if (item_.path != path) return;
        pathIcon_ = icon;
        pathIconFor_ = path;
        refreshDisplayIcon();
    });
    // A picture already at hand is used in this same pass, without waiting for the callback.
    if (kept) {
        pathIcon_ = *kept;
        pathIconFor_ = path;
    } else if (pathIconFor_ != path) {
        // While the picture of a new path is being read, a generic file or folder icon is shown.
        // Clearing pathIconFor_ marks that no real picture is held; once one is, it stays in use
        // for that path even if the service no longer keeps it.
        pathIcon_ = platform::genericFileIcon(item_.type == DockItemType::folder);
        pathIconFor_.clear();
    }
    return IconImage::baseIconImage(item_, pathIcon_);
}

// Each way through ends in one artworkChanged, the last through renderDisplayIcon, so callers need
// not ask for a redraw of the new picture themselves.
void IconView::refreshDisplayIcon() {
    // A live face needs no rendered icon.
    if (dynamicIcon_) {
        cachedDisplayIcon_ = QImage();
        emit artworkChanged();
        return;
    }
    const QImage base = baseIconImage();
    if (base.isNull()) {
        cachedDisplayIcon_ = QImage();
        emit artworkChanged();
        return;
    }
    const double d = displayIconSize();
    renderDisplayIcon(base, d);
}

void IconView::renderDisplayIcon(const QImage& base, double size) {
    // The bitmap is rendered for the largest magnified size, not the resting one. With backing
    // scale 2 and a largest magnification of 2 the pixel scale is 4, so 64 points call for 256
    // pixels a side.
    const double pixelScale = IconMetrics::renderPixelScale(backingScale(), dockState_.magnification());
    cachedDisplayIcon_ = IconImage::renderDisplayIcon(base, size, pixelScale);
    ++renderCount_;
    emit artworkChanged();
}

bool IconView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ScreenChangeInternal:
            // Another screen can have another pixel ratio, which makes the rendered bitmap the
            // wrong size.
            handleBackingPropertiesChange();
            break;
        case QEvent::ApplicationPaletteChange:
        case QEvent::PaletteChange:
            refreshDisplayIcon();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void IconView::handleBackingPropertiesChange() {
    refreshDisplayIcon();
}

void IconView::enterEvent(QEnterEvent*) {
    handleHoverChange(true);
}

void IconView::leaveEvent(QEvent*) {
    handleHoverChange(false);
}

void IconView::handleHoverChange(bool hovering) {
    hovered_ = hovering;
    animateScale();
    // Dropped on entering as well as on leaving, so that a second enter event does not leave two
    // connections moving the tooltip.
    disconnect(followDrawnPose_);
    if (hovering) {
        ItemHoverRequest request(item_);
        if (item_.type == DockItemType::application)
            if (const auto running = runningApplication()) request.runningPid = running->pid;
        const QRect frame = anchorFrame();
        if (frame.width() > 0 && frame.height() > 0)
            request.frame = platform::ScreenGeometry::current().toGlobal(frame);
        // The request can outlive the view, so the function holds a weak pointer. It works the
        // frame out anew at each call and so follows an icon that moves under magnification.
        request.drawnFrame = [view = QPointer<const IconView>(this)]() -> std::optional<Rect> {
            if (!view) return std::nullopt;
            const QRect drawn = view->anchorFrame();
            if (drawn.isEmpty()) return std::nullopt;
            return platform::ScreenGeometry::current().toGlobal(drawn);
        };
        // Each pose drawn while the pointer stays moves the icon; its tooltip goes along.
        if (auto* stage = magnificationStage(this); stage && drawnPose(this, magnificationModel()))
            followDrawnPose_ = connect(stage, &MagnificationStage::placed, this, [this] {
                if (auto* tooltips = context_.environment.tooltips) tooltips->iconMoved();
            });
        const auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock());
        // The request holds a bare pointer; the shared pointer above keeps the window alive until
        // this block ends, past beginItemHover.
        request.window = window.get();
        request.orientation = dockState_.orientation();
        request.isCollapsed = dockState_.isCollapsed();
        request.isAnimatingCollapse = dockState_.isAnimatingCollapse();
        request.previewsEnabled = AppSettings::shared().enableDockHoverWindowPreviews();
        platform::Scheduler& scheduler =
            context_.environment.scheduler ? *context_.environment.scheduler : platform::Scheduler::main();
        beginItemHover(request, context_.environment, scheduler);
        emit hoverBegan(item_);
    } else {
        endItemHover(item_.id, context_.environment);
        emit hoverEnded(item_.id);
    }
}

void IconView::viewDisappeared() {
    // Sent at each hiding of the view, hovered or not, so a listener must accept an end without a
    // beginning.
    emit hoverEnded(item_.id);
}

void IconView::animateScale() {
    const double target = hoverScale();
    if (!scaleAnimation_) {
        scaleAnimation_ = new QVariantAnimation(this);
        scaleAnimation_->setDuration(kScaleMilliseconds);
        // OutBack passes the target slightly and returns to it, which gives the growth its spring.
        scaleAnimation_->setEasingCurve(QEasingCurve::OutBack);
        connect(scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            shownScale_ = value.toDouble();
            emit artworkChanged();
        });
        connect(scaleAnimation_, &QVariantAnimation::finished, this, &IconView::updateArtworkRoom);
    }
    const bool running = scaleAnimation_->state() == QAbstractAnimation::Running;
    // A run already heading for this target goes on undisturbed; starting it again would begin the
    // easing anew.
    if (running && scaleAnimation_->endValue().toDouble() == target) return;
    scaleAnimation_->stop();
    // Already there: under a dock's magnification an icon keeps its scale when hovered, and what does
    // not move is not animated (each tick would ask for a frame that draws nothing new).
    if (shownScale_ == target) return;
    // Starting from the scale shown now avoids a jump when the pointer leaves halfway through the
    // growth.
    scaleAnimation_->setStartValue(shownScale_);
    scaleAnimation_->setEndValue(target);
    scaleAnimation_->start();
    // Comes after start(), because updateArtworkRoom looks at whether the animation is running.
    // The finished signal calls it again to take the room back.
    updateArtworkRoom();
}

void IconView::updateArtworkRoom() {
    const auto running = [](const QVariantAnimation* a) {
        return a && a->state() == QAbstractAnimation::Running;
    };
    // A magnified icon is drawn anew at every frame of the pose: the room around it is drawn, cleared
    // and sent to the X server with it.
    const bool moving = shownScale_ != 1.0 || shownBounce_ != 0.0 || isDropTargeted_ ||
                        running(scaleAnimation_) || running(bounceAnimation_);
    // For a 64-point icon the room is 27.2 points while anything moves and 3 at rest.
    artwork_->setBleed(moving ? IconMetrics::artworkReach(iconSize_) : kArtworkEdgeRoom);
}

void IconView::animateBounce(double target, double seconds, bool easeIn) {
    if (!bounceAnimation_) {
        bounceAnimation_ = new QVariantAnimation(this);
        connect(bounceAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            shownBounce_ = value.toDouble();
            emit artworkChanged();
        });
        connect(bounceAnimation_, &QVariantAnimation::finished, this, &IconView::updateArtworkRoom);
    }
    // The target is stored at once, while shownBounce_ moves to it from wherever the last bounce
    // had got to, so an interrupted bounce goes on without a jump.
    bounceOffset_ = target;
    bounceAnimation_->stop();
    // Fractions of a millisecond are cut off: 0.25 seconds is 250.
    bounceAnimation_->setDuration(static_cast<int>(seconds * 1000));
    bounceAnimation_->setEasingCurve(easeIn ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
    bounceAnimation_->setStartValue(shownBounce_);
    bounceAnimation_->setEndValue(target);
    bounceAnimation_->start();
    updateArtworkRoom();
}

void IconView::setDropTargeted(bool targeted) {
    if (isDropTargeted_ == targeted) return;
    isDropTargeted_ = targeted;
    animateScale();
    // animateScale can return before it updates the room, and the drop target itself calls for the
    // larger one, so it is set here in either case.
    updateArtworkRoom();
    emit artworkChanged();
}

void IconView::frameCaptured(const QRect& frame) {
    if (frame != iconFrame_) iconFrame_ = frame;
}

void IconView::captureFrame() {
    // The magnification knows where a magnified dock's icons are; only the others report.
    if (magnifies()) return;
    frameCaptured(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void IconView::handleFrameRecaptureRequest(const platform::Notification& notification) {
    // The request names its dock in a JSON object under "dockId"; one without a text there, or for
    // another dock, is ignored.
    if (!notification.userInfo().is_object()) return;
    const auto dock = notification.userInfo().find("dockId");
    if (dock == notification.userInfo().end() || !dock->is_string()) return;
    if (dock->get<std::string>() != dockState_.id().toString()) return;
    forceRecaptureID_ = Uuid::generate();
    later(0, [](IconView& view) { view.captureFrame(); });
}

void IconView::moveEvent(QMoveEvent*) {
    captureFrame();
}

void IconView::resizeEvent(QResizeEvent*) {
    placeMagnifiedParts();
    captureFrame();
}

void IconView::showEvent(QShowEvent*) {
    // The first rendering happens here. An item that had no picture, or has a live face, goes
    // through the refresh again at each showing.
    if (cachedDisplayIcon_.isNull()) refreshDisplayIcon();
    captureFrame();
}

void IconView::hideEvent(QHideEvent*) {
    viewDisappeared();
}

void IconView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A click acts on the application itself: its window previews give way at once.
    if (auto* previews = context_.environment.hoverPreviews) previews->hidePreviewImmediately();
    // The frontmost application is noted at the press, since it can change before the release.
    // Empty means there is no application service to ask, 0 that the service named no frontmost
    // application.
    frontmostPidAtPress_.reset();
    if (services_.applications)
        frontmostPidAtPress_ = services_.applications->frontmostApplicationPid().value_or(0);
    press_.begin(event->globalPosition());
}

void IconView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    if (const auto start = press_.dragTo(event->globalPosition()))
        emit dragMoved(*start, event->globalPosition());
}

void IconView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto ending = press_.end();
    // A release without a press under way does nothing. One that ends a drag reports the drag and
    // opens nothing, and a plain click opens the item only if it is released inside the box.
    if (!ending) return;
    if (ending->dragged)
        emit dragFinished(ending->start, event->globalPosition());
    else if (rect().contains(event->position().toPoint()))
        openItem();
}

void IconView::contextMenuEvent(QContextMenuEvent* event) {
    execMenu(contextMenuItems(), event->globalPos(), dockState_.id());
}

void IconView::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without URLs is left unanswered and does not highlight the icon.
    if (!event->mimeData()->hasUrls()) return;
    platform::answerFileDrop(*event, true);
    setDropTargeted(true);
}

void IconView::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTargeted(false);
}

void IconView::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight has to be taken back here.
    setDropTargeted(false);
    std::vector<QUrl> urls;
    for (const QUrl& url : event->mimeData()->urls()) urls.push_back(url);
    platform::answerFileDrop(*event, handleFileDrop(urls));
}

void IconView::later(double seconds, std::function<void(IconView&)> work) {
    // The work holds only a weak pointer to the view and is skipped if the view is gone by then.
    // It needs services_.scheduler to be set.
    services_.scheduler->schedule(seconds, [view = QPointer<IconView>(this), work = std::move(work)] {
        if (view) work(*view);
    });
}

}  // namespace wharfside
