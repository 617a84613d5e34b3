#include "dock/previews/DockHoverPreviewPanel.h"

#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "dock/window/CustomWindow.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {

namespace {

constexpr double kScreenMargin = 8;

}  // namespace

Point dockHoverPreviewOrigin(const Rect& icon, Size panel, DockOrientation orientation, const Rect& dock,
                             const Rect& visible, double buffer) {
    const double w = panel.width, h = panel.height;
    Point origin;
    if (orientation == DockOrientation::horizontal) {
        origin.x = icon.midX() - w / 2;
        origin.y = dock.midY() <= visible.midY() ? icon.maxY() + buffer : icon.minY() - h - buffer;
    } else {
        origin.x = dock.midX() <= visible.midX() ? icon.maxX() + buffer : icon.minX() - w - buffer;
        origin.y = icon.midY() - h / 2;
    }
    // The upper bound first: a panel larger than the frame keeps to its left and bottom margins.
    origin.x =
        std::max(std::min(origin.x, visible.maxX() - w - kScreenMargin), visible.minX() + kScreenMargin);
    origin.y =
        std::max(std::min(origin.y, visible.maxY() - h - kScreenMargin), visible.minY() + kScreenMargin);
    return origin;
}

Point DockHoverPreviewPanel::previewOrigin(const CustomWindow& dockWindow, DockOrientation orientation,
                                           const Rect& iconFrame, Size panelSize, double buffer) {
    auto screen = dockWindow.screen();
    if (!screen) screen = dockWindow.context().screens().mainScreen();
    const Rect visible = screen ? screen->visibleFrame : Rect();
    return dockHoverPreviewOrigin(iconFrame, panelSize, orientation, dockWindow.frame(), visible, buffer);
}

DockHoverPreviewPanel::DockHoverPreviewPanel(std::unique_ptr<DockHoverPreviewContentView> content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint) {
    // Outside the window manager's care: on every desktop, never given the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle("Window previews");
    resize(460, 220);
    fade_ = new QVariantAnimation(this);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setWindowOpacity(value.toDouble()); });
    connect(fade_, &QVariantAnimation::finished, this, [this] { orderOut(); });
    updateContent(std::move(content));
}

DockHoverPreviewPanel::~DockHoverPreviewPanel() = default;

void DockHoverPreviewPanel::updateContent(std::unique_ptr<DockHoverPreviewContentView> content) {
    if (content_) content_->deleteLater();
    content_ = content.release();
    if (!content_) return;
    content_->setParent(this);
    content_->move(0, 0);
    const QSize fitting = content_->fittingSize();
    content_->setFixedSize(fitting);
    setFixedSize(fitting);
    // Only the rounded plate is the window, so no black corners show where nothing blends them.
    const double radius = DockHoverPreviewContentView::cornerRadius;
    QPainterPath plate;
    plate.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(fitting)), radius, radius);
    setMask(QRegion(plate.toFillPolygon().toPolygon()));
    content_->show();
}

Size DockHoverPreviewPanel::size() const {
    return {static_cast<double>(width()), static_cast<double>(height())};
}

void DockHoverPreviewPanel::show(Point origin) {
    fade_->stop();
    setWindowOpacity(1.0);
    move(platform::ScreenGeometry::current().toQRect(Rect(origin, size())).topLeft());
    show();
    raise();
}

void DockHoverPreviewPanel::hide(double fadeDuration) {
    fade_->stop();
    if (fadeDuration <= 0 || !isVisible()) {
        orderOut();
        return;
    }
    fade_->setDuration(static_cast<int>(fadeDuration * 1000));
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(0.0);
    fade_->start();
}

bool DockHoverPreviewPanel::isFading() const {
    return fade_->state() == QAbstractAnimation::Running;
}

void DockHoverPreviewPanel::orderOut() {
    QWidget::hide();
    setWindowOpacity(1.0);
}

}  // namespace wharfside
