/*
 * Sizes, paints and animates the bar behind a dock's items. refresh runs on every property write
 * and item change: it derives target size, alignment and chrome from DockState and the items
 * model, and applyDisplayedSize brings widget, surface, effects and content to the displayed size.
 * Two timers work beside it: frameTimer_ springs the displayed size to the target after a collapse
 * or expansion, and effectTimer_ advances the background effects while one runs and the bar is on
 * screen. paintBar copies a cached picture of the chrome and draws the effects over it. The stage
 * above is told the resting size, not the animated one.
 */
#include "dock/layout/DockStackLayout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/magnification/BandedPainting.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/DockBackgroundEffects.h"
#include "dock/views/DockGlassViews.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/Scheduler.h"

namespace wharfside {

namespace {

bool horizontal(DockOrientation o) {
    return o == DockOrientation::horizontal;
}

// The opacity multiplies the colour's own alpha: alpha 0.5 at opacity 0.8 is drawn at 0.4.
QColor qColor(const Color& c, double opacity = 1) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha * opacity));
}

QPainterPath barShape(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Steady time does not jump when the system clock is set. Only differences between two readings
// mean anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Room around the bar that the shadows draw into.
constexpr double kShadowBleed = 24;

}  // namespace

// Widgets report their own length along the bar; other elements take one icon size. fullLength is
// left unset, since it depends on the screen and refresh fills it in.
DockBarInputs DockBarInputs::from(const DockState& state, const DockItemsModel& items, bool showsDragHandle) {
    DockBarInputs in;
    in.iconSize = state.iconSize();
    in.iconSpacing = state.iconSpacing();
    in.orientation = state.orientation();
    in.mode = state.mode();
    in.collapseMode = state.collapseMode();
    in.isCollapsed = state.isCollapsed();
    in.showsDragHandle = showsDragHandle;
    for (const auto& element : items.elements()) {
        if (const auto* widget = element.widget())
            in.elementLengths.push_back(widget->renderSize(state.iconSize(), state.orientation()));
        else
            in.elementLengths.push_back(state.iconSize());
    }
    return in;
}

// Three icons of 48 with spacing 8, floating with a drag handle and no collapse mode: the items
// take 144 + 16 = 160, the handle 56, and 10 is added for the ends, so the bar is 226 by 60 when
// horizontal and 60 by 226 when vertical.
Size dockBarSize(const DockBarInputs& in) {
    const double s = in.iconSize, g = in.iconSpacing;
    double length = 0;
    for (double l : in.elementLengths) length += l;
    // Gaps lie between elements only. The unsigned count makes the test necessary: with no
    // elements, size() - 1 would wrap round to a huge number.
    if (in.elementLengths.size() >= 2) length += g * double(in.elementLengths.size() - 1);
    // A collapse mode adds one more slot with its gap.
    if (in.collapseMode != CollapseMode::none) length += g + s;
    const double handle = in.mode == DockMode::floating && in.showsDragHandle ? g + s : 0;
    // The 10 matches the margins of 5 at either end of the padded content, so the two have to
    // change together. An empty dock without handle or collapse mode would come to 10; the lower
    // limit keeps it a square of 60 at icon size 48.
    double main = std::max(handle + length + 10, s + 12);
    const double thickness =
        horizontal(in.orientation) ? s + 12 : (in.collapseMode != CollapseMode::none ? s + 10 : s + 12);
    // The full length replaces the content's length, and the collapsed size on the next line
    // overrides both, so a collapsed full-width dock still shrinks to one slot.
    if (in.fullLength && !in.isCollapsed) main = *in.fullLength;
    if (in.isCollapsed) main = in.collapseMode != CollapseMode::none ? s + 10 : s + 12;
    return horizontal(in.orientation) ? Size{main, thickness} : Size{thickness, main};
}

// A frame 1920 wide with paddings of 10 left and right gives 1900. Paddings larger than the frame
// would give a negative length; the result is held at 1 or more, so the bar never becomes empty.
double dockBarFullLength(const Rect& available, const DockState& state) {
    const DockEdgePadding padding = state.resolvedEdgeInsets(state.pinnedEdge());
    const double length = horizontal(state.orientation()) ? available.width() - padding.left - padding.right
                                                          : available.height() - padding.top - padding.bottom;
    return std::max(std::max(length, 0.0), 1.0);
}

// A bar with full length is usually longer than its items, so the dock's edge alignment places
// them; leading means the left in a horizontal bar and the top in a vertical one. Otherwise the
// collapse alignment decides which end of the content stays put while the bar is shorter or longer
// than it during the animation.
Qt::Alignment dockBarContentAlignment(const DockState& state, bool hasFullLength,
                                      Qt::Alignment collapseAlignment) {
    if (state.isCollapsed()) return Qt::AlignCenter;
    if (!hasFullLength) return collapseAlignment;
    const bool h = horizontal(state.orientation());
    switch (state.edgeAlignment()) {
        case DockEdgeAlignment::leading:
            return h ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignTop | Qt::AlignHCenter);
        case DockEdgeAlignment::center:
            return Qt::AlignCenter;
        case DockEdgeAlignment::trailing:
            return h ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignBottom | Qt::AlignHCenter);
    }
    return Qt::AlignCenter;
}

DockBarChrome DockBarChrome::from(const DockState& state) {
    DockBarChrome c;
    const bool glass = state.isLiquidGlassActive();
    // Active glass wins over blur, and blur over the solid plate.
    c.plate = glass ? Plate::liquidGlass : state.blurEnabled() ? Plate::blur : Plate::solid;
    c.glassStyle = state.liquidGlassStyle();
    c.blurMaterial = state.blurMaterial();
    c.background = state.backgroundColor();
    c.backgroundOpacity = state.backgroundOpacity();
    c.vertical = state.orientation() == DockOrientation::vertical;
    // At icon size 48 the radius is 15.36.
    c.cornerRadius = 0.32 * state.iconSize();
    // At an opacity of 0.01 or less the gloss, border and shadows are left out too, so an
    // invisible plate does not leave its outline behind. Glass gets none of this gloss or border.
    const bool visible = !glass && state.backgroundOpacity() > 0.01;
    if (visible) {
        if (state.borderEnabled()) {
            c.gloss = {QColor::fromRgbF(1, 1, 1, 0.08f), QColor::fromRgbF(1, 1, 1, 0.02f), Qt::transparent};
            c.border = std::pair(qColor(state.borderColor()), state.borderWidth());
        } else {
            // Switching the border off still leaves a faint hairline of half a point.
            c.gloss = {QColor::fromRgbF(1, 1, 1, 0.02f), Qt::transparent};
            c.border = std::pair(QColor::fromRgbF(1, 1, 1, 0.18f), 0.5);
        }
    }
    // The strip belongs to docks without a collapse mode, and a fully transparent colour switches
    // it off.
    if (state.collapseMode() == CollapseMode::none && state.color().alpha > 0)
        c.strip = qColor(state.color());
    if (glass)
        c.shadows = {0, 0.045, 0};
    else if (visible)
        c.shadows = state.borderEnabled() ? std::array{0.05, 0.15, 0.08} : std::array{0.02, 0.05, 0.03};
    return c;
}

void DockBarChrome::paint(QPainter& p, const QRectF& bar) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = barShape(bar, cornerRadius);

    // Shadows first, beneath the plate: soft rings of the shape, offset downwards.
    constexpr std::array<double, 3> radii{2, 6, 16}, offsets{1, 3, 8};
    // Each shadow is built from four rings that each carry a quarter of its opacity. For radius 6
    // they grow by 6, 4.5, 3 and 1.5, so the overlap is darkest near the bar and fades outwards.
    // The farthest reach is 16 + 8 = 24 below the bar, exactly kShadowBleed; a larger radius or
    // offset needs a larger bleed or it is cut off.
    for (std::size_t i = 0; i < 3; ++i) {
        if (shadows[i] <= 0) continue;
        const int steps = 4;
        for (int k = steps; k >= 1; --k) {
            const double grow = radii[i] * k / steps;
            const QRectF ring = bar.adjusted(-grow, -grow, grow, grow).translated(0, offsets[i]);
            p.fillPath(barShape(ring, cornerRadius + grow),
                       QColor::fromRgbF(0, 0, 0, float(shadows[i] / steps)));
        }
    }

    switch (plate) {
        case Plate::liquidGlass:
            GlassEffectView::paintGlass(p, bar,
                                        glassStyle == DockLiquidGlassStyle::frosted
                                            ? GlassEffectStyle::regular
                                            : GlassEffectStyle::clear,
                                        cornerRadius);
            break;
        case Plate::blur:
            // The painter's opacity fades the fill and the material together. It has to go back to
            // 1 before the gloss, border and strip, which carry their own alpha.
            p.setOpacity(backgroundOpacity);
            p.fillPath(shape, qColor(background));
            VisualEffectView::paintMaterial(p, bar, blurMaterial, false, cornerRadius, 1);
            p.setOpacity(1);
            break;
        case Plate::solid:
            p.fillPath(shape, qColor(background, backgroundOpacity));
            break;
    }
    if (!gloss.empty()) {
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        // The stops are spread evenly from top to bottom: three lie at 0, 0.5 and 1. The division
        // needs at least two stops, and from sets either two or three.
        for (std::size_t i = 0; i < gloss.size(); ++i)
            gradient.setColorAt(double(i) / double(gloss.size() - 1), gloss[i]);
        p.fillPath(shape, gradient);
    }
    if (border) {
        const double w = border->second;
        QPen pen(border->first, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen draws half its width to each side of the path. Moving the path in by half the
        // width keeps the whole border inside the bar: at width 2 it lies 1 inside and the radius
        // drops from 15.36 to 14.36.
        const QRectF inset = bar.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.drawPath(barShape(inset, std::max(cornerRadius - w / 2, 0.0)));
    }
    if (strip) {
        // A strip 3 thick along the bar's start, masked by a rounded rectangle 17 across it moved 7
        // outward, so it follows the bar's rounded corner.
        QRectF band, mask;
        if (vertical) {
            band = QRectF(bar.left(), bar.top(), bar.width(), 3);
            mask = QRectF(bar.left(), bar.top() + 1.5 - 8.5 - 7, bar.width(), 17);
        } else {
            // Measured from the bar's left side the mask runs from 1.5 - 8.5 - 7 = -14 to 3, so
            // its inner side meets that of the band, which runs from 0 to 3. A vertical bar has
            // the same numbers from its top.
            band = QRectF(bar.left(), bar.top(), 3, bar.height());
            mask = QRectF(bar.left() + 1.5 - 8.5 - 7, bar.top(), 17, bar.height());
        }
        p.setClipPath(barShape(mask, cornerRadius));
        p.fillRect(band, *strip);
        p.setClipping(false);
    }
    p.restore();
}

// Gives the share of the way covered after t seconds. It starts at 0, reaches about 0.63 at 0.1 s,
// passes 1 by under 2 percent near 0.28 s and then settles, so callers must cope with values
// slightly above 1.
double CollapseSpring::progress(double t) {
    if (t <= 0) return 0;
    // x'' = -k (x - 1) - c x', x(0) = 0, x'(0) = 0.2 (initial velocity relative to the distance).
    const double k = 335, c = 29, omega0 = std::sqrt(k), zeta = c / (2 * omega0);
    // Holds only while zeta is below 1; here it is about 0.79. A c large enough to lift it to 1
    // makes omegaD zero, and the division below fails.
    const double omegaD = omega0 * std::sqrt(1 - zeta * zeta);
    const double x0 = -1, v0 = 0.2;  // displacement from the target
    const double envelope = std::exp(-zeta * omega0 * t);
    const double displacement =
        envelope * (x0 * std::cos(omegaD * t) + (v0 + zeta * omega0 * x0) / omegaD * std::sin(omegaD * t));
    return 1 + displacement;
}

DockStackLayout::DockStackLayout(DockOrientation orientation, DockState& state, DockItemsModel& items,
                                 bool shouldShowDragHandle, Qt::Alignment collapseAlignment,
                                 QWidget* dockContent, QWidget* parent)
    : QWidget(parent),
      orientation_(orientation),
      state_(state),
      items_(items),
      shouldShowDragHandle_(shouldShowDragHandle),
      collapseAlignment_(collapseAlignment),
      content_(dockContent),
      now_(steadySeconds),
      frameTimer_(new QTimer(this)) {
    // What the screen leaves once the full-width docks before this one took their strips, as the
    // window itself is sized.
    availableFrame = [this]() -> std::optional<Rect> {
        // Looked up on each call, because the dock's window may come later than this widget or
        // change screens. With none returned, refresh falls back to the length of the items.
        const auto window = std::dynamic_pointer_cast<CustomWindow>(state_.window.lock());
        if (!window) return std::nullopt;
        const auto screen = window->screen();
        if (!screen) return std::nullopt;
        return DockFullWidthResolver::availableFrame(window.get(), *screen);
    };
    barSurface_ =
        new MagnificationSurface([this](QPainter& p, const QRectF& r) { paintBar(p, r); }, {}, this);
    barSurface_->setBleed(kShadowBleed);
    barSurface_->setPaintedInOnePass(true);
    // The surface covers the whole bar, so mouse events have to pass through it.
    barSurface_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto random = std::make_shared<EffectRandom>();
    aurora_ = std::make_unique<AuroraEffectView>();
    snow_ = std::make_unique<SnowEmitterView>(random);
    fireworks_ = std::make_unique<FireworksEmitterView>(random, platform::Scheduler::main());
    effectTimer_ = new QTimer(this);
    effectTimer_->setTimerType(Qt::PreciseTimer);
    connect(effectTimer_, &QTimer::timeout, this, &DockStackLayout::advanceEffects);
    paddedContent_ = new QWidget(this);
    auto* stack = new QBoxLayout(horizontal(orientation) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
                                 paddedContent_);
    stack->setSpacing(0);
    stack->setContentsMargins(horizontal(orientation) ? 5 : 0, horizontal(orientation) ? 0 : 5,
                              horizontal(orientation) ? 5 : 0, horizontal(orientation) ? 0 : 5);
    // Centred across the bar as along it: left to itself the stack puts a content thinner than a
    // vertical bar at the bar's left side.
    if (content_)
        stack->addWidget(content_, 0, horizontal(orientation) ? Qt::AlignVCenter : Qt::AlignHCenter);
    // Lets eventFilter see the layout requests of the content, which come when the items need
    // another size.
    paddedContent_->installEventFilter(this);

    frameTimer_->setInterval(16);
    connect(frameTimer_, &QTimer::timeout, this, &DockStackLayout::advanceAnimation);
    connect(&state_, &DockState::propertyWritten, this, [this] { refresh(); });
    connect(&items_, &DockItemsModel::elementsChanged, this, [this] { refresh(); });
    // Set before the first refresh, so a dock that starts collapsed is not taken for one that has
    // just collapsed.
    lastCollapsed_ = state_.isCollapsed();
    // Comes last because it uses the surface, the effects, the padded content and both timers
    // created above.
    refresh();
}

DockStackLayout::~DockStackLayout() = default;

std::vector<DockBackgroundEffect*> DockStackLayout::shownEffects() const {
    std::vector<DockBackgroundEffect*> shown;
    for (auto* effect : effects())
        if (effect->isEnabled()) shown.push_back(effect);
    return shown;
}

// The nearest stage among the ancestors answers; outside a stage there is no outline pass.
bool DockStackLayout::isRenderingOutline() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* stage = qobject_cast<MagnificationStage*>(w)) return stage->isRenderingOutline();
    return false;
}

void DockStackLayout::paintEffects(QPainter& painter, const QRectF& bar) const {
    for (auto* effect : effects())
        if (effect->isEnabled() && effect->isRunning()) effect->paint(painter, bar);
}

// Draws the chrome from its cached picture where the transform allows it and the effects afresh on
// top.
void DockStackLayout::paintBar(QPainter& painter, const QRectF& bar) {
    // The dock's outline is its chrome and content; what moves inside the bar is left out of it.
    const bool withEffects = !isRenderingOutline() && !shownEffects().empty();
    const QTransform device = painter.deviceTransform();
    // The picture can only be copied unturned, so under rotation or shear, or for an empty bar,
    // the chrome is painted directly.
    if (device.type() > QTransform::TxScale || bar.isEmpty()) {
        chrome_.paint(painter, bar);
        if (withEffects) paintEffects(painter, bar);
        return;
    }
    // The chrome (its shadows and plate are many antialiased fills) is drawn once for each look and
    // size into a picture of device pixels aligned with the target and copied from there; the effects
    // are drawn over it as they are now. The stage draws the bar in one pass into a picture of its own.
    const double ratio = device.m11();
    // The corner splits into a whole pixel and a fraction: 100.25 becomes 100 and 0.25. The
    // picture is drawn shifted by the fraction and copied to the whole pixel, so the antialiased
    // edges fall where direct painting would put them.
    const QPointF corner = device.map(bar.topLeft() - QPointF(kShadowBleed, kShadowBleed));
    const QPointF whole(std::floor(corner.x()), std::floor(corner.y()));
    const QPointF phase = corner - whole;
    BarPicture& chrome = chromePicture_;
    // These keys cover size and placement only. A changed look is not compared here; refresh
    // throws the image away for that.
    if (chrome.image.isNull() || chrome.bar != bar.size() || chrome.phase != phase || chrome.ratio != ratio) {
        // A bar of 226 by 60 at ratio 2 needs (226 + 48) * 2 = 548 by (60 + 48) * 2 = 216 pixels;
        // a fraction of 0.25 each way rounds that up to 549 by 217.
        const QSizeF room = (bar.size() + QSizeF(2 * kShadowBleed, 2 * kShadowBleed)) * ratio;
        chrome.image = QImage(int(std::ceil(room.width() + phase.x())),
                              int(std::ceil(room.height() + phase.y())), QImage::Format_ARGB32_Premultiplied);
        chrome.image.fill(Qt::transparent);
        QPainter p(&chrome.image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(phase);
        p.scale(ratio, ratio);
        // The bands are given in the painter's scaled units, so the pixel size is divided by the
        // ratio and rounded up to cover the last row.
        const QSize logical(int(std::ceil(chrome.image.width() / ratio)),
                            int(std::ceil(chrome.image.height() / ratio)));
        const QRectF inPicture(QPointF(kShadowBleed, kShadowBleed), bar.size());
        paintInBands(p, QRect(QPoint(0, 0), logical), [&] { chrome_.paint(p, inPicture); });
        chrome.bar = bar.size();
        chrome.phase = phase;
        chrome.ratio = ratio;
        ++chromeRenders_;
    }
    painter.save();
    // Back to device pixels: the picture lands on whole pixels, unscaled. Qt's raster engine copies
    // an image with its fast blend only without smooth scaling asked for.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // With the world transform cleared, deviceTransform holds only what the device itself adds.
    // Inverting that leaves one unit equal to one device pixel; inverting it with the old
    // transform still in place would cancel that as well and then replace it.
    painter.setWorldTransform(QTransform());
    painter.setWorldTransform(painter.deviceTransform().inverted());
    // On pixels cleared for the bar, the picture is the first thing there: copied as it is.
    if (DrawnOnClear::holds(painter)) painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Taller than one fill may be on this thread when the whole bar is drawn; a picture copied
    // unscaled is a span a row, so the bands are tall.
    paintInSpanBands(painter, QRect(whole.toPoint(), chrome.image.size()),
                     [&] { painter.drawImage(whole, chrome.image); });
    // Brings back the transform and the normal composition mode, both of which the effects rely
    // on.
    painter.restore();
    if (withEffects) paintEffects(painter, bar);
}

// May run as often as wanted: without a change it arrives at the same sizes and keeps the cached
// picture.
void DockStackLayout::refresh() {
    DockBarInputs inputs = DockBarInputs::from(state_, items_, shouldShowDragHandle_);
    // This widget's content was stacked for the orientation it was built with. The state may have
    // turned already, so the widget's own value counts here and for the chrome below.
    inputs.orientation = orientation_;
    std::optional<double> fullLength;
    if (state_.fullWidthEnabled() && state_.mode() == DockMode::fixed && !state_.isCollapsed() &&
        availableFrame)
        if (const auto frame = availableFrame()) fullLength = dockBarFullLength(*frame, state_);
    inputs.fullLength = fullLength;
    target_ = dockBarSize(inputs);
    alignment_ = dockBarContentAlignment(state_, fullLength.has_value(), collapseAlignment_);
    DockBarChrome chrome = DockBarChrome::from(state_);
    chrome.vertical = orientation_ == DockOrientation::vertical;
    // paintBar cannot see a changed look by itself, so the old picture has to go here.
    if (!(chrome == chrome_)) chromePicture_.image = QImage();
    chrome_ = std::move(chrome);
    // After chrome_ is replaced, since the effects take their corner radius from it.
    applyEffectInputs();

    const QSizeF target(target_.width, target_.height);
    const bool collapsedChanged = state_.isCollapsed() != lastCollapsed_;
    lastCollapsed_ = state_.isCollapsed();
    // Only a change between collapsed and expanded is animated, starting from the size shown now,
    // so a collapse reversed halfway does not jump. Any other change takes effect at once, or,
    // while an animation runs, moves the target it is heading for.
    if (collapsedChanged && !displayed_.isEmpty() && displayed_ != target) {
        animation_ = Animation{displayed_, now_()};
        frameTimer_->start();
    } else if (!animation_) {
        displayed_ = target;
    }
    applyDisplayedSize();
    barSurface_->redraw();
    reportBarSize();
    watchWindows();
    updateEffectTimer();
}

// This is also the painting order: the aurora lies lowest and the fireworks on top.
std::array<DockBackgroundEffect*, 3> DockStackLayout::effects() const {
    return {aurora_.get(), snow_.get(), fireworks_.get()};
}

void DockStackLayout::setEffectSources(std::shared_ptr<EffectRandom> random, platform::Scheduler& scheduler) {
    aurora_ = std::make_unique<AuroraEffectView>();
    snow_ = std::make_unique<SnowEmitterView>(random);
    fireworks_ = std::make_unique<FireworksEmitterView>(random, scheduler);
    // The new effects know neither their switches nor the corner radius until refresh hands these
    // over.
    refresh();
    layoutEffects();
}

void DockStackLayout::applyEffectInputs() {
    // Every update hands the inputs over again; the effects rebuild only for what changed.
    const bool vertical = orientation_ == DockOrientation::vertical;
    aurora_->apply(state_.auroraEffectEnabled(), chrome_.cornerRadius, vertical);
    snow_->apply(state_.snowEffectEnabled(), chrome_.cornerRadius, vertical);
    fireworks_->apply(state_.fireworksEffectEnabled(), chrome_.cornerRadius, vertical);
}

void DockStackLayout::layoutEffects() {
    for (auto* effect : effects()) effect->layout(displayed_);
}

// Before a native window exists there is nothing to test for exposure or position, so those checks
// are skipped. The dock's own window has the last word when there is one.
bool DockStackLayout::effectsOnScreen() const {
    if (!isVisible() || state_.isCollapsed() || state_.isEffectivelyHidden()) return false;
    // The window the bar is drawn in: exposed (a window covering all of it takes the exposure away)
    // and at least in part on a screen.
    const QWidget* top = window();
    if (const QWindow* handle = top->windowHandle()) {
        if (!handle->isExposed()) return false;
        const QRect frame = handle->frameGeometry();
        const auto screens = QGuiApplication::screens();
        if (!std::any_of(screens.begin(), screens.end(),
                         [&](const QScreen* screen) { return screen->geometry().intersects(frame); }))
            return false;
    }
    if (const auto window = std::dynamic_pointer_cast<CustomWindow>(state_.window.lock()))
        return window->isEffectivelyVisible();
    return true;
}

// Moves the filters and the connection to the present windows; it does nothing where they are
// unchanged, so it can be called on every refresh and show. The widget does not filter itself when
// it is its own top level, as showEvent and hideEvent cover that case.
void DockStackLayout::watchWindows() {
    QWidget* top = window();
    QWindow* handle = top != this ? top->windowHandle() : windowHandle();
    if (top != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top != this ? top : nullptr;
        if (watchedWindow_) watchedWindow_->installEventFilter(this);
    }
    if (handle != watchedHandle_) {
        if (watchedHandle_) watchedHandle_->removeEventFilter(this);
        watchedHandle_ = handle;
        if (handle) handle->installEventFilter(this);
    }
    const auto dock = std::dynamic_pointer_cast<CustomWindow>(state_.window.lock());
    if (dock.get() != watchedDockWindow_.data()) {
        disconnect(dockWindowConnection_);
        watchedDockWindow_ = dock.get();
        if (dock)
            dockWindowConnection_ = connect(dock.get(), &CustomWindow::drawingStateChanged, this,
                                            [this] { updateEffectTimer(); });
    }
}

bool DockStackLayout::isEffectTimerRunning() const {
    return effectTimer_->isActive();
}

// The fastest running effect sets the pace: with intervals of 1/30 and 1/60 s the result is 1/60.
// Zero means that none runs, which callers use as the signal to stop.
double DockStackLayout::effectFrameInterval() const {
    double interval = 0;
    for (auto* effect : effects())
        if (effect->isRunning())
            interval = interval > 0 ? std::min(interval, effect->frameInterval()) : effect->frameInterval();
    return interval;
}

void DockStackLayout::updateEffectTimer() {
    if (effectFrameInterval() > 0 && effectsOnScreen()) {
        followEffectPace();
    } else {
        effectTimer_->stop();
        lastEffectTick_.reset();
    }
}

// Does not ask whether the bar is on screen, so it is for callers that know it is.
void DockStackLayout::followEffectPace() {
    const double interval = effectFrameInterval();
    if (interval <= 0) {
        effectTimer_->stop();
        lastEffectTick_.reset();
        return;
    }
    // 1/60 s becomes 17 ms. The minimum of 1 keeps a very short interval from turning into a timer
    // of 0, which would fire on every pass of the event loop.
    const int milliseconds = std::max(1, int(std::lround(interval * 1000)));
    // Setting the interval of a running QTimer restarts it, so it is set only when it differs.
    if (effectTimer_->interval() != milliseconds) effectTimer_->setInterval(milliseconds);
    if (!effectTimer_->isActive()) {
        // Forgets the tick from before the pause, so the time the timer stood still is not counted
        // as movement.
        lastEffectTick_.reset();
        effectTimer_->start();
    }
}

void DockStackLayout::advanceEffects() {
    const double now = now_();
    // A long gap (a stalled loop, the timer just started) moves the effects by one frame only.
    const double step =
        lastEffectTick_ ? std::clamp(now - *lastEffectTick_, 0.0, 0.1) : effectFrameInterval();
    lastEffectTick_ = now;
    const auto all = effects();
    bool moved = false;
    // Only where something moved is drawn again: the items over the rest of the bar are left alone.
    std::optional<std::vector<QRectF>> parts = std::vector<QRectF>{};
    for (auto* effect : all) {
        if (!effect->isRunning()) continue;
        effect->advance(step);
        moved = true;
        // No value means the whole bar has to be redrawn, and once one effect says so the parts of
        // the others no longer matter. An empty list means that nothing moved visibly, and if that
        // holds for all of them no redraw follows.
        const auto changed = effect->movedParts();
        if (!changed)
            parts.reset();
        else if (parts)
            parts->insert(parts->end(), changed->begin(), changed->end());
    }
    if (moved && (!parts || !parts->empty())) barSurface_->redrawFrame(parts);
    // Whether the bar is on screen follows from its windows' events and the dock's state; a frame
    // only follows the effects' own pace.
    followEffectPace();
}

void DockStackLayout::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindows();
    updateEffectTimer();
}

void DockStackLayout::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateEffectTimer();
}

void DockStackLayout::advanceAnimation() {
    if (!animation_) {
        frameTimer_->stop();
        return;
    }
    const double elapsed = now_() - animation_->start;
    // Read anew on each frame, so a target changed on the way is followed.
    const QSizeF target(target_.width, target_.height);
    // The spring only comes close to the target, so the last frame sets it exactly.
    if (elapsed >= CollapseSpring::kSettleSeconds) {
        animation_.reset();
        frameTimer_->stop();
        displayed_ = target;
    } else {
        // From 300 to 60 wide, 0.1 s in: 300 - 240 * 0.63 is about 149.
        const double x = CollapseSpring::progress(elapsed);
        displayed_ = animation_->from + (target - animation_->from) * x;
    }
    applyDisplayedSize();
}

void DockStackLayout::applyDisplayedSize() {
    // The widget needs whole pixels and is rounded up, so a bar of 225.4 gets 226; the surface
    // keeps the exact size and the movement stays smooth.
    const QSize size(int(std::ceil(displayed_.width())), int(std::ceil(displayed_.height())));
    setFixedSize(size);
    barSurface_->setSurfaceSize(displayed_);
    barSurface_->move(0, 0);
    layoutEffects();
    // Called outright because no resize event comes when the rounded size is the same as before,
    // although the alignment may have changed.
    placeContent();
}

void DockStackLayout::placeContent() {
    const QSize hint = paddedContent_->sizeHint().expandedTo(paddedContent_->minimumSizeHint());
    // Has to be read first: from the next line on, size names the local variable and no longer the
    // widget's own size.
    const QSize box = size();
    QSize size = hint;
    // Along the cross axis the content fills the bar.
    if (horizontal(orientation_))
        size.setHeight(box.height());
    else
        size.setWidth(box.width());
    // Centred unless the alignment names a side. Content longer than the bar gets a negative
    // start: 226 in a bar of 60 begins at -83 and is cut equally at both ends, while a left
    // alignment keeps its start at 0.
    int x = (box.width() - size.width()) / 2, y = (box.height() - size.height()) / 2;
    if (alignment_ & Qt::AlignLeft) x = 0;
    if (alignment_ & Qt::AlignRight) x = box.width() - size.width();
    if (alignment_ & Qt::AlignTop) y = 0;
    if (alignment_ & Qt::AlignBottom) y = box.height() - size.height();
    paddedContent_->setGeometry(x, y, size.width(), size.height());
    // Keeps the items above the bar surface, which is a sibling.
    paddedContent_->raise();
}

// Uses the target and not the displayed size, so a collapse is reported once and not on each
// frame. Content that needs more room than the calculated bar raises the figure.
void DockStackLayout::reportBarSize() {
    const QSize padded = paddedContent_->sizeHint();
    const QSizeF combined(std::max<double>(padded.width(), target_.width),
                          std::max<double>(padded.height(), target_.height));
    if (combined == reported_) return;
    // Stored before the signal, so a listener that leads back here finds the size already reported
    // and the round ends.
    reported_ = combined;
    emit restingBarSizeChanged(combined);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* stage = qobject_cast<MagnificationStage*>(w)) {
            stage->reportRestingBarSize(this, combined);
            // Only the nearest stage is told.
            break;
        }
}

bool DockStackLayout::eventFilter(QObject* watched, QEvent* event) {
    // The content changed what it needs: place it again and report the bar anew.
    if (watched == paddedContent_ && event->type() == QEvent::LayoutRequest) {
        placeContent();
        reportBarSize();
    }
    // These events decide whether the effects may run; frames of the timer do not check it
    // themselves. The event is passed on in any case.
    if (watched == watchedWindow_ || watched == watchedHandle_) {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Expose:
            case QEvent::Move:
            case QEvent::WindowStateChange:
                updateEffectTimer();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The same rounding as in applyDisplayedSize, so the hint agrees with the fixed size during the
// animation too.
QSize DockStackLayout::sizeHint() const {
    return QSize(int(std::ceil(displayed_.width())), int(std::ceil(displayed_.height())));
}

void DockStackLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContent();
}

}  // namespace wharfside
