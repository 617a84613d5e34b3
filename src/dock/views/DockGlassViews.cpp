/*
 * Paints the translucent surfaces behind a dock: a flat material tint, a glass sheen with a thin
 * edge, and a plate that stacks both under an optional white fill. The plate hands its size,
 * corner radius and style down to these layers, which paint themselves. Window, screen and wake
 * events lead to one delayed refresh that repaints the layers. The observers belong to the window
 * the plate stood in when they were installed, so a change of parent replaces them. The two
 * functions at the end create and update a surface through a plain QWidget pointer.
 */
#include "dock/views/DockGlassViews.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include "platform/PowerEvents.h"

namespace wharfside {

namespace {

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The tint of the frosted look, above the glass.
class FillView final : public QWidget {
  public:
    explicit FillView(const std::optional<QColor>& color, QWidget* parent) : QWidget(parent), color_(color) {}
    double radius = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        // Without a colour nothing is drawn and the glass below shows unchanged.
        if (!color_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), radius), *color_);
    }

  private:
    // A reference to the owner's colour, not a copy: the owner assigns its own member and calls
    // update(), and the next paint sees the new value. The optional passed in must therefore
    // outlive this view's painting; a temporary would dangle.
    const std::optional<QColor>& color_;
};

}  // namespace

VisualEffectView::VisualEffectView(QWidget* parent) : QWidget(parent) {
    // Qt then leaves the background unfilled, so the half-transparent tint blends with what lies
    // behind.
    setAttribute(Qt::WA_TranslucentBackground);
}

void VisualEffectView::configure(int material, VisualEffectBlending blending, bool emphasized,
                                 std::optional<double> cornerRadius) {
    material_ = material;
    blending_ = blending;
    emphasized_ = emphasized;
    // No radius turns clipping off, while a radius of 0 leaves it on; both paint a plain rectangle
    // until setCornerRadius is called again.
    if (cornerRadius)
        setCornerRadius(*cornerRadius, true);
    else
        setCornerRadius(0, false);
    update();
}

void VisualEffectView::setAlphaValue(double alpha) {
    alpha_ = alpha;
    update();
}

void VisualEffectView::setState(VisualEffectState state) {
    state_ = state;
    update();
}

void VisualEffectView::setCornerRadius(double radius, bool clips) {
    cornerRadius_ = radius;
    clips_ = clips;
    update();
}

QColor VisualEffectView::tint(int material, bool emphasized) {
    QColor color;
    // Materials arrive as plain integers, so a value without a case is possible and gets the
    // neutral grey of the default.
    switch (material) {
        case VisualEffectMaterial::titlebar:
        case VisualEffectMaterial::sheet:
            color = QColor(246, 246, 246, 200);
            break;
        case VisualEffectMaterial::selection:
        case VisualEffectMaterial::contentBackground:
            color = QColor(236, 236, 236, 190);
            break;
        case VisualEffectMaterial::menu:
        case VisualEffectMaterial::popover:
            color = QColor(120, 120, 124, 170);
            break;
        case VisualEffectMaterial::sidebar:
            color = QColor(60, 60, 64, 180);
            break;
        case VisualEffectMaterial::hudWindow:
            color = QColor(24, 24, 26, 190);
            break;
        default:
            color = QColor(128, 128, 128, 160);
            break;
    }
    // The densest tint, with an alpha of 200, becomes 240. The cap keeps a denser one from leaving
    // the 0 to 255 range.
    if (emphasized) color.setAlpha(std::min(255, color.alpha() + 40));
    return color;
}

void VisualEffectView::paintMaterial(QPainter& p, const QRectF& rect, int material, bool emphasized,
                                     double cornerRadius, double alpha) {
    QColor color = tint(material, emphasized);
    // The view's alpha scales the tint's own instead of replacing it: the popover tint of 170 at
    // 0.05 ends near 8 of 255. The factor has to lie between 0 and 1.
    color.setAlphaF(color.alphaF() * alpha);
    if (cornerRadius > 0)
        p.fillPath(roundedPath(rect, cornerRadius), color);
    else
        p.fillRect(rect, color);
}

void VisualEffectView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An inactive material looks flatter.
    const double alpha = alpha_ * (state_ == VisualEffectState::inactive ? 0.75 : 1.0);
    // With clipping off the stored radius is ignored. An inactive hudWindow tint at full view
    // alpha is drawn at about 142 instead of 190.
    paintMaterial(p, QRectF(rect()), material_, emphasized_, clips_ ? cornerRadius_ : 0, alpha);
}

GlassEffectView::GlassEffectView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlassEffectView::setStyle(GlassEffectStyle style) {
    style_ = style;
    update();
}

void GlassEffectView::setVariant(int variant) {
    // Painting takes only the style and the radius; the variant is kept so that the plate can read
    // it back when it decides on the frosted fill.
    variant_ = variant;
    update();
}

void GlassEffectView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

void GlassEffectView::paintGlass(QPainter& p, const QRectF& rect, GlassEffectStyle style,
                                 double cornerRadius) {
    // Half a pixel inwards, the one-pixel outline falls on whole pixels inside the widget. On the
    // bare edge its outer half would be cut off.
    const QRectF bounds = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = roundedPath(bounds, cornerRadius);
    QLinearGradient sheen(bounds.topLeft(), bounds.bottomLeft());
    // Regular glass is twice as strong as clear: its sheen runs from alpha 72 at the top through
    // 20 in the middle to 36 at the bottom, against 36, 10 and 18.
    const int strength = style == GlassEffectStyle::clear ? 1 : 2;
    sheen.setColorAt(0, QColor(255, 255, 255, 36 * strength));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 10 * strength));
    sheen.setColorAt(1, QColor(255, 255, 255, 18 * strength));
    p.fillPath(path, sheen);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawPath(path);
}

void GlassEffectView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintGlass(p, QRectF(rect()), style_, cornerRadius_);
}

DockLiquidGlassPlateView::DockLiquidGlassPlateView(platform::PowerEvents* power, QWidget* parent)
    : QWidget(parent),
      keepAliveBlur_(new VisualEffectView(this)),
      glassView_(new GlassEffectView(this)),
      fillView_(nullptr),
      refreshTimer_(new QTimer(this)),
      power_(power) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    keepAliveBlur_->configure(VisualEffectMaterial::popover, VisualEffectBlending::behindWindow, false, 0.0);
    keepAliveBlur_->setState(VisualEffectState::active);
    // Almost invisible on purpose of the value itself: this layer adds only a trace of tint under
    // the glass.
    keepAliveBlur_->setAlphaValue(0.05);
    auto* glassContent = new QWidget(glassView_);
    glassContent->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only this branch sets kFrostedVariant, which configure() later looks for; the other branch
    // leaves the variant alone.
    if (GlassEffectView::respondsToSetVariant()) {
        glassView_->setStyle(GlassEffectStyle::clear);
        glassView_->setVariant(kFrostedVariant);
    } else {
        glassView_->setStyle(GlassEffectStyle::regular);
    }
    // Stacked over the whole plate in this order, the fill on top.
    fillView_ = new FillView(fillColor_, this);
    for (QWidget* layer :
         {static_cast<QWidget*>(keepAliveBlur_), static_cast<QWidget*>(glassView_), fillView_})
        layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(kRefreshDelayMs);
    connect(refreshTimer_, &QTimer::timeout, this, &DockLiquidGlassPlateView::refresh);
    // Events sent while the base class is being constructed do not reach this class's event(), so
    // a parent given here is handled directly. A plate without one starts observing when it gets a
    // parent.
    if (parent) {
        installObservers();
        scheduleRefresh();
    }
}

DockLiquidGlassPlateView::~DockLiquidGlassPlateView() {
    // Done here while the list and the window pointer still exist. Qt would drop the connections
    // itself only in the QObject destructor, after these members are gone, and the slots use them.
    removeObservers();
}

void DockLiquidGlassPlateView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the layers, so each is given the full plate by hand.
    for (QWidget* layer :
         {static_cast<QWidget*>(keepAliveBlur_), static_cast<QWidget*>(glassView_), fillView_})
        layer->setGeometry(rect());
}

void DockLiquidGlassPlateView::configure(DockLiquidGlassStyle style, double cornerRadius) {
    // The radius is handled before the early return for an unchanged style, so a new radius alone
    // still reaches all three layers.
    if (glassView_->cornerRadius() != cornerRadius) {
        glassView_->setCornerRadius(cornerRadius);
        keepAliveBlur_->setCornerRadius(cornerRadius, true);
        static_cast<FillView*>(fillView_)->radius = cornerRadius;
        fillView_->update();
    }
    // The stored style is empty until the first call, which therefore always gets past this line.
    if (configuredStyle_ && *configuredStyle_ == style) return;
    configuredStyle_ = style;
    // The frosted tint shows only on glass that took the frosted variant.
    const bool frosted = style == DockLiquidGlassStyle::frosted && glassView_->variant() == kFrostedVariant;
    // White at 0.14 is an alpha of about 36 of 255. Assigning the member is enough, since the fill
    // view reads it by reference when it repaints.
    fillColor_ = frosted ? std::optional(QColor::fromRgbF(1, 1, 1, 0.14f)) : std::nullopt;
    fillView_->update();
}

bool DockLiquidGlassPlateView::event(QEvent* event) {
    const bool result = QWidget::event(event);
    // A plate that reaches a window (or leaves it) observes that window anew.
    if (event->type() == QEvent::ParentChange) {
        installObservers();
        scheduleRefresh();
    }
    return result;
}

bool DockLiquidGlassPlateView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == observedWindow_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::ScreenChangeInternal:
                scheduleRefresh();
                break;
            default:
                break;
        }
    }
    // The events are only watched: the result comes from the base class, so the window still
    // receives them.
    return QWidget::eventFilter(watched, event);
}

void DockLiquidGlassPlateView::removeObservers() {
    // Works on an empty list and a null window too, so it can be called repeatedly: before each
    // installation, from the destructor and when the window is destroyed.
    for (const auto& connection : observers_) disconnect(connection);
    observers_.clear();
    if (observedWindow_) observedWindow_->removeEventFilter(this);
    observedWindow_.clear();
}

void DockLiquidGlassPlateView::installObservers() {
    // Clearing first keeps a second installation from doubling the connections.
    removeObservers();
    // Without a parent, window() would return the plate itself.
    if (!parentWidget()) return;
    observedWindow_ = window();
    observedWindow_->installEventFilter(this);
    // A placeholder connection marks the window observation, so an observed plate is never without one.
    observers_.push_back(connect(observedWindow_, &QObject::destroyed, this, [this] { removeObservers(); }));
    auto refreshSoon = [this] { scheduleRefresh(); };
    observers_.push_back(connect(qGuiApp, &QGuiApplication::screenAdded, this, refreshSoon));
    observers_.push_back(connect(qGuiApp, &QGuiApplication::screenRemoved, this, refreshSoon));
    observers_.push_back(connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, refreshSoon));
    for (QScreen* screen : QGuiApplication::screens())
        observers_.push_back(connect(screen, &QScreen::geometryChanged, this, refreshSoon));
    // The power source is optional; without it the plate simply gets no refresh on wake.
    if (power_)
        observers_.push_back(connect(power_.data(), &platform::PowerEvents::didWake, this, refreshSoon));
}

void DockLiquidGlassPlateView::scheduleRefresh() {
    // Restarting the timer replaces the pending refresh: a burst of events gives one refresh.
    refreshTimer_->start();
}

void DockLiquidGlassPlateView::refresh() {
    // Losing the parent schedules a refresh as well, so the timer can fire on a detached plate.
    // The counter then stays as it is.
    if (!parentWidget()) return;
    ++refreshCount_;
    // Both calls only request a repaint, and Qt paints later, once control returns to the event
    // loop, so the flatter inactive look does not appear. The order matters: the layer must end
    // active.
    keepAliveBlur_->setState(VisualEffectState::inactive);
    keepAliveBlur_->setState(VisualEffectState::active);
    glassView_->update();
    update();
}

QWidget* makeDockLiquidGlassSurface(DockLiquidGlassStyle style, double cornerRadius,
                                    platform::PowerEvents* power) {
    // Created without a parent, so the caller owns the plate until it is placed in one; that
    // placement also starts the observers.
    auto* plate = new DockLiquidGlassPlateView(power);
    plate->configure(style, cornerRadius);
    return plate;
}

void updateDockLiquidGlassSurface(QWidget* surface, DockLiquidGlassStyle style, double cornerRadius) {
    if (auto* plate = qobject_cast<DockLiquidGlassPlateView*>(surface)) {
        plate->configure(style, cornerRadius);
        return;
    }
    // A plain material view has no glass style, so only the radius applies. Other widgets, and a
    // null surface, pass both casts by and are left alone.
    if (auto* blur = qobject_cast<VisualEffectView*>(surface)) blur->setCornerRadius(cornerRadius, true);
}

}  // namespace wharfside
