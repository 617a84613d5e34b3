/*
 * Draws the trash can, its badge and its hover and drop states, and hands clicks, menu entries and
 * drops to the can's actions. A changed count or icon size renders the icon into a cached bitmap
 * and asks for a repaint; painting then places that bitmap and draws the badge afresh. Hovering
 * only changes a scale factor applied while painting, so the bitmap is not rendered again for it.
 * The view registers itself under its widget's id while it lives, which is how clicks and menus
 * find it.
 */
#include "widgets/trash/TrashWidgetView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QVariantAnimation>
#include <QWindow>
#include <cmath>

#include "dock/context/DockContext.h"
#include "dock/views/Legibility.h"
#include "dock/views/SymbolPainter.h"
#include "dock/views/WidgetView.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/DiskQuestions.h"
#include "platform/FileDropAnswer.h"
#include "platform/FileURLs.h"
#include "platform/ImageFiles.h"
#include "platform/UserDefaults.h"
#include "widgets/core/ShownWidgetViews.h"
#include "widgets/trash/TrashBrowserWindowController.h"

namespace wharfside {

namespace {

// The theme's image of the name at the pixel size, or the painted can when the theme has none.
QImage trashIconImage(const std::string& name, double points, double scale) {
    // Rounded up to whole pixels: 45.5 points at scale 2 give 91.
    const int pixels = static_cast<int>(std::ceil(points * scale));
    const QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
    if (!icon.isNull()) {
        // The ratio 1.0 makes the requested size count in device pixels. A theme may give a
        // smaller image than asked for, so the result is still resized.
        const QImage image = icon.pixmap(QSize(pixels, pixels), 1.0).toImage();
        if (!image.isNull()) return IconImage::resizedImage(image, Size{points, points}, scale);
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves 12% free on each side: of 100 pixels, the can gets the middle 76.
    const double inset = pixels * 0.12;
    paintSymbol(painter, Symbol::trash, QRectF(inset, inset, pixels - 2 * inset, pixels - 2 * inset),
                QColor(220, 220, 220), name == "user-trash-full" ? 1.6 : 1.0);
    painter.end();
    // Set after painting, because until then the painter's coordinates are plain pixels.
    image.setDevicePixelRatio(scale);
    return image;
}

}  // namespace

double alignedTrashIconSize(double iconSize, double scale) {
    // NaN compares false with everything, so the "<" tests alone would let it through. A valid
    // case: 45.2 points at scale 1.5 are 67.8 pixels, rounded to 68, which is 45.33 points.
    if (!std::isfinite(scale) || scale < 1) scale = 2;
    if (!std::isfinite(iconSize) || iconSize < 0) return 0;
    return std::round(iconSize * scale) / scale;
}

namespace {

TrashBadgeLayout trashBadgeWithText(std::string text, double alignedIconSize) {
    TrashBadgeLayout layout;
    // Font and shift follow the icon down to a floor: a 48 point icon gives 11.52 and 2.88, while
    // a 30 point one would give 7.2 and 1.8 and gets 9 and 2.
    layout.fontSize = std::max(alignedIconSize * 0.24, 9.0);
    layout.insetX = text.size() > 2 ? 5 : 4;
    layout.shift = std::max(alignedIconSize * 0.06, 2.0);
    // Moved last, since the inset above still needs the text's length.
    layout.text = std::move(text);
    return layout;
}

}  // namespace

std::optional<TrashBadgeLayout> trashBadgeLayout(const TrashConfiguration& configuration, int itemCount,
                                                 double alignedIconSize) {
    if (!configuration.showBadge || itemCount < 1) return std::nullopt;
    // 99 shows as "99" and 100 as "99+", so the badge never holds more than three characters.
    return trashBadgeWithText(itemCount <= 99 ? std::to_string(itemCount) : "99+", alignedIconSize);
}

TrashBadgeLayout trashRefusalBadgeLayout(double alignedIconSize) {
    return trashBadgeWithText("!", alignedIconSize);
}

std::string trashIconName(TrashIconStyle style, bool isEmpty) {
    switch (style) {
        case TrashIconStyle::full:
            return "user-trash-full";
        case TrashIconStyle::empty:
            return "user-trash";
        case TrashIconStyle::automatic:
            break;
    }
    return isEmpty ? "user-trash" : "user-trash-full";
}

TrashWidgetView::TrashWidgetView(TrashWidget widget, DockState& dockState, TrashDataSource& dataSource,
                                 QWidget* parent)
    : QWidget(parent), widget_(std::move(widget)), dockState_(dockState), dataSource_(dataSource) {
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    ShownWidgetViews<TrashWidgetView>::add(widget_.id, this);
    // Passing this view as the context cuts the connection when the view is destroyed; the data
    // source lives on and keeps signalling.
    connect(&dataSource_, &TrashDataSource::countChanged, this, [this] {
        // A volume that does not answer leaves the can usable: what answered is counted.
        std::string said = dataSource_.unusableReason().value_or("");
        // Each silent volume gets its own line after the reason, if there is one; without a reason
        // the text starts with the first volume and no empty line.
        for (const auto& volume : dataSource_.notAnswering())
            said += (said.empty() ? "" : "\n") + platform::diskDoesNotAnswer(volume);
        setToolTip(QString::fromStdString(said));
        renderIcon();
        update();
    });
    connect(&dockState_, &DockState::propertyWritten, this, [this](DockState::Property property) {
        // The signal comes for other properties too; only the stored icon size affects the bitmap.
        if (property != DockState::Property::storedIconSize) return;
        renderIcon();
        update();
    });
    hoverAnimation_ = new QVariantAnimation(this);
    hoverAnimation_->setDuration(220);
    // This curve overshoots, so the scale briefly passes its end value before settling.
    hoverAnimation_->setEasingCurve(QEasingCurve::OutBack);
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hoverScale_ = value.toDouble();
        update();
    });
}

// Leaving the table here keeps shown() from returning a deleted view. The destructor is defined in
// this file because deleting the browser controller needs its complete type, which the header only
// declares.
TrashWidgetView::~TrashWidgetView() {
    ShownWidgetViews<TrashWidgetView>::remove(widget_.id, this);
}

TrashWidgetView* TrashWidgetView::shown(const Uuid& widget) {
    return ShownWidgetViews<TrashWidgetView>::find(widget);
}

// Tries the hosting widget view first, then the dock's window. The result keeps neither alive, so
// it is asked for anew at each use rather than stored.
DockContext* TrashWidgetView::dockContext() const {
    if (const auto* host = qobject_cast<const WidgetView*>(parentWidget()); host && host->dockContext())
        return host->dockContext();
    if (const auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock()))
        return &window->context();
    return nullptr;
}

platform::Applications* TrashWidgetView::applications() const {
    DockContext* context = dockContext();
    return context ? context->services.applications : nullptr;
}

TrashCanActions TrashWidgetView::actions() const {
    DockContext* context = dockContext();
    return TrashCanActions(dataSource_, widget_.configuration, context ? context->services.alerts : nullptr,
                           context ? context->services.applications : nullptr,
                           [view = QPointer<TrashWidgetView>(const_cast<TrashWidgetView*>(this))] {
                               if (view) view->openBrowser();
                           });
}

void TrashWidgetView::openBrowser() {
    if (!browser_) {
        const TrashServices services = dataSource_.services();
        browser_ = std::make_unique<TrashBrowserWindowController>(
            services.fileManager, services.metadataService, platform::UserDefaults::standard());
    }
    browser_->showWindow();
}

void TrashWidgetView::dropFiles(const std::vector<std::filesystem::path>& items) {
    actions().moveToTrash(items);
}

double TrashWidgetView::scale() const {
    // A widget has no window handle until its native window exists; until then the primary
    // screen's ratio stands in, and 2 without any screen.
    if (const QWidget* top = window(); top && top->windowHandle())
        return top->windowHandle()->devicePixelRatio();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->devicePixelRatio();
    return 2;
}

double TrashWidgetView::alignedIconSize() const {
    return alignedTrashIconSize(dockState_.iconSize(), scale());
}

// Asks for no repaint itself, because paintEvent calls it and would then repaint without end.
// Other callers must follow it with update().
void TrashWidgetView::renderIcon() {
    const double size = alignedIconSize();
    const double pixelRatio = scale();
    const std::string name = trashIconName(widget_.configuration.iconStyle, dataSource_.isEmpty());
    // Exact comparison works here, as equal inputs compute equal values. The initial -1 sizes let
    // the first call through. A count going from 3 to 4 keeps the name, so only the badge changes.
    if (size == renderedSize_ && pixelRatio == renderedScale_ && name == renderedName_) return;
    renderedSize_ = size;
    renderedScale_ = pixelRatio;
    renderedName_ = name;
    rendered_ = size > 0 ? trashIconImage(name, size, pixelRatio) : QImage();
    ++renderCount_;
}

void TrashWidgetView::paintEvent(QPaintEvent*) {
    // A move to a screen of another pixel ratio shows here first.
    renderIcon();
    const double size = renderedSize_;
    if (size <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame((width() - size) / 2, (height() - size) / 2, size, size);
    // Moves the origin to the icon's centre, scales and moves back, so the can grows evenly on all
    // sides. The badge is drawn under the same transform and grows with it.
    painter.translate(frame.center());
    painter.scale(hoverScale_, hoverScale_);
    painter.translate(-frame.center());

    painter.setOpacity(dropTargeted_ ? 0.7 : 1.0);
    painter.drawImage(frame, rendered_);
    painter.setOpacity(1.0);
    if (dropTargeted_) {
        painter.setPen(QPen(QColor(10, 132, 255), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 wide pen reaches 1 to each side of its path, so the inset of 1 keeps the outline
        // within the icon's frame.
        painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 8, 8);
    }

    // A refused folder takes precedence over the count and shows even with the badge switched off.
    const bool refused = dataSource_.unusableReason().has_value();
    const auto badge = refused ? trashRefusalBadgeLayout(size)
                               : trashBadgeLayout(widget_.configuration, dataSource_.itemCount(), size);
    if (!badge) return;
    QFont font = this->font();
    font.setBold(true);
    // Qt takes whole pixel sizes above zero: 11.52 becomes 12.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(badge->fontSize))));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromStdString(badge->text);
    const double textWidth = metrics.horizontalAdvance(text);
    const double badgeHeight = metrics.height() + 2 * badge->insetY;
    // At least as wide as high, so one narrow digit gives a circle: text 7 wide and 14 high needs
    // 15 by 18 and gets 18 by 18.
    const double badgeWidth = std::max(textWidth + 2 * badge->insetX, badgeHeight);
    // The right edge stays fixed, so longer text widens the capsule to the left, over the icon.
    const QRectF capsule(frame.right() - badgeWidth - badge->shift, frame.top() + badge->shift, badgeWidth,
                         badgeHeight);
    const CodableColor& colour = widget_.configuration.badgeColor;
    painter.setPen(Qt::NoPen);
    // The count is white: its capsule deepens as far as it takes to carry it.
    painter.setBrush(legibleGround(
        refused ? QColor(255, 159, 10)
                : QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                                   static_cast<float>(colour.blue), static_cast<float>(colour.alpha)),
        Qt::white));
    painter.drawRoundedRect(capsule, badgeHeight / 2, badgeHeight / 2);
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, text);
}

void TrashWidgetView::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hoverAnimation_->stop();
    // Starts from the current scale, so a pointer that leaves halfway through the growth shrinks
    // the can from there without a jump.
    hoverAnimation_->setStartValue(hoverScale_);
    hoverAnimation_->setEndValue(hovered ? 1.1 : 1.0);
    hoverAnimation_->start();
}

void TrashWidgetView::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void TrashWidgetView::leaveEvent(QEvent*) {
    setHovered(false);
}

void TrashWidgetView::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without URLs is ignored before the highlight is set, so the can does not look like a
    // target for it.
    if (!event->mimeData()->hasUrls()) return event->ignore();
    // The trash moves what it takes itself.
    platform::answerFileDrop(*event, true);
    dropTargeted_ = true;
    update();
}

void TrashWidgetView::dragLeaveEvent(QDragLeaveEvent*) {
    dropTargeted_ = false;
    update();
}

void TrashWidgetView::dropEvent(QDropEvent* event) {
    // Qt sends no leave event when a drag ends in a drop, so the highlight must be cleared here as
    // well.
    dropTargeted_ = false;
    update();
    std::vector<std::filesystem::path> items;
    for (const QUrl& url : event->mimeData()->urls())
        if (auto path = platform::localFilePath(url)) items.push_back(std::move(*path));
    // URLs without a local path were left out above. If two of three have one, the drop is
    // accepted and those two are passed on; if none has, it is answered as not taken.
    platform::answerFileDrop(*event, !items.empty());
    dropFiles(items);
}

}  // namespace wharfside
