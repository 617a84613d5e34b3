/*
 * Draws a folder stack's icon in the dock and answers a click on it. The icon is prepared ahead in
 * renderIcon, which runs again when the icon size, a folder's state or a picture changes, so
 * painting only draws the finished image, the badge and the label. The state of the folders
 * decides both the badge and the click: a notice for a silent disk, the settings when there is no
 * folder, else the panel is toggled. The dock state is held by reference and must outlive the
 * view.
 */
#include "widgets/stacks/FolderStackWidgetView.h"

#include <QCursor>
#include <QEasingCurve>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/views/DockPlateInk.h"
#include "dock/views/IconImage.h"
#include "dock/views/TextCharacters.h"
#include "dock/window/CustomWindow.h"
#include "model/CustomIconManager.h"
#include "model/DockState.h"
#include "platform/FileIcons.h"
#include "platform/ImageFiles.h"
#include "platform/KnownPaths.h"
#include "platform/ScreenGeometry.h"
#include "platform/VisibleName.h"
#include "widgets/core/PathNotAnswering.h"
#include "widgets/core/ShownWidgetViews.h"
#include "widgets/core/WidgetTooltip.h"
#include "widgets/stacks/FolderStackPanelController.h"

namespace wharfside {

FolderStackWidgetView::FolderStackWidgetView(FolderStackWidget widget, DockState& dockState,
                                             std::function<DockContext*()> context, QWidget* parent)
    : QWidget(parent), widget_(std::move(widget)), dockState_(dockState), context_(std::move(context)) {
    setObjectName("folderStackWidget");
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QString::fromStdString(widget_.configuration.displayName()));
    // Makes the view findable by its widget's id, which is how a tap reaches it. The destructor
    // takes it out again, so that no lookup returns a destroyed view.
    ShownWidgetViews<FolderStackWidgetView>::add(widget_.id, this);
    connect(&dockState_, &DockState::propertyWritten, this, [this](DockState::Property property) {
        // Other dock properties are ignored here, as the prepared image depends only on the size.
        if (property != DockState::Property::storedIconSize) return;
        renderIcon();
        update();
    });
    // What the folders are is learnt away from the main thread: the icon follows what was learnt.
    connect(
        &platform::KnownPaths::shared(), &platform::KnownPaths::learnt, this,
        [this](const QString& path) {
            const auto paths = widget_.configuration.normalizedPaths();
            // The signal reports paths learnt for anyone, so those that are not in this stack are
            // dropped before the icon is rendered again.
            if (std::find(paths.begin(), paths.end(), path.toStdString()) == paths.end()) return;
            renderIcon();
            update();
        },
        Qt::QueuedConnection);
    renderIcon();
}

FolderStackWidgetView::~FolderStackWidgetView() {
    ShownWidgetViews<FolderStackWidgetView>::remove(widget_.id, this);
}

FolderStackWidgetView* FolderStackWidgetView::shown(const Uuid& widget) {
    return ShownWidgetViews<FolderStackWidgetView>::find(widget);
}

// With a label the icon shrinks to make room below it: at a dock size of 64 it is 44.8.
double FolderStackWidgetView::iconDisplaySize() const {
    const double size = dockState_.iconSize();
    return widget_.configuration.alwaysDisplayName ? size * 0.7 : size;
}

bool FolderStackWidgetView::showsWarningBadge() const {
    return widget_.configuration.reach(platform::KnownPaths::shared()) == FolderStackReach::none;
}

bool FolderStackWidgetView::showsNotAnswering() const {
    return widget_.configuration.reach(platform::KnownPaths::shared()) == FolderStackReach::notAnswering;
}

// Up to 10 characters stay as they are. From 11 on, 9 are kept and the ellipsis makes the tenth:
// "Screenshots" becomes "Screensho…". paintEvent may shorten it further to fit the width.
std::string FolderStackWidgetView::nameLabelText() const {
    const std::string name = widget_.configuration.displayName();
    if (TextCharacters::count(name) < 11) return name;
    return TextCharacters::prefix(name, 9) + "…";
}

// The floor of 9 applies to icons smaller than 50; at 64 the result is 11.52.
double FolderStackWidgetView::nameFontSize() const {
    return std::max(dockState_.iconSize() * 0.18, 9.0);
}

double FolderStackWidgetView::badgeFontSize() const {
    return std::max(dockState_.iconSize() * 0.26, 12.0);
}

// Picks the picture in order: the custom icon, the folder's own picture if exactly one folder is
// available, then the theme's folder. A picture still being read leaves the next choice in its
// place, and its callback runs this method again. The image is made at twice the display size, to
// stay sharp on dense screens.
void FolderStackWidgetView::renderIcon() {
    const FolderStackConfiguration& c = widget_.configuration;
    const double display = iconDisplaySize();
    constexpr double scale = 2;
    // A custom icon is shown as it is, never tinted.
    std::optional<QImage> image;
    // Read away from the main thread when it is not in memory; drawn again once it is in.
    if (c.customIconId)
        image = CustomIconManager::shared().iconIfLoaded(*c.customIconId, this, [this](const QImage&) {
            renderIcon();
            update();
        });
    if (!image || image->isNull()) {
        const auto available = c.availableFolderPaths(platform::KnownPaths::shared());
        QImage base;
        // The folder's picture is read on a file reader; the theme's folder stands in until then.
        if (available.size() == 1)
            base = platform::FileIcons::shared()
                       .iconIfKept(available.front(), this,
                                   [this](const QImage&) {
                                       renderIcon();
                                       update();
                                   })
                       .value_or(QImage());
        if (base.isNull()) {
            // Rounded up so the source is not smaller than the result: 44.8 × 2 = 89.6 asks for 90
            // pixels. The ratio of 1.0 makes the given size count as real pixels.
            const int pixels = std::max(1, static_cast<int>(std::ceil(display * scale)));
            base = QIcon::fromTheme("folder", style()->standardIcon(QStyle::SP_DirIcon))
                       .pixmap(QSize(pixels, pixels), 1.0)
                       .toImage();
        }
        // Inside the fallback branch, so a custom icon is never reached. A colour that cannot be
        // parsed leaves the picture untinted.
        if (c.iconTintColor)
            if (const auto colour = Color::fromHexString(*c.iconTintColor); colour && !base.isNull())
                base = IconImage::tintedImage(base, *colour);
        image = base;
    }
    renderedIcon_ =
        image->isNull() ? QImage() : IconImage::resizedImage(*image, Size{display, display}, scale);
    // Set here because this method runs whenever something is learnt about the folders, so the
    // tooltip goes away once the disk answers again.
    setToolTip(showsNotAnswering() ? QString::fromStdString(pathNotAnsweringLine(c.displayName()))
                                   : QString());
}

void FolderStackWidgetView::paintEvent(QPaintEvent*) {
    const double size = dockState_.iconSize();
    const double display = iconDisplaySize();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square((width() - size) / 2, (height() - size) / 2, size, size);
    // Scales about the middle of the icon's square, so a hovered icon grows evenly on all sides.
    // Only the drawing changes, not the widget's geometry.
    painter.translate(square.center());
    painter.scale(hover_.scale(), hover_.scale());
    painter.translate(-square.center());
    const bool label = widget_.configuration.alwaysDisplayName;
    QFont font = this->font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(nameFontSize()))));
    font.setWeight(QFont::Medium);
    const double labelHeight = label ? QFontMetricsF(font).height() : 0;
    // Icon, a gap of 1 and label are centred as one block. At size 64 with a label 15 high the
    // block is 44.8 + 1 + 15 = 60.8, so the icon starts 1.6 below the top of the square.
    const double stackHeight = display + (label ? 1 + labelHeight : 0);
    const QRectF icon(square.center().x() - display / 2, square.center().y() - stackHeight / 2, display,
                      display);
    if (!renderedIcon_.isNull()) painter.drawImage(icon, renderedIcon_);
    const bool notAnswering = showsNotAnswering();
    if (notAnswering || showsWarningBadge()) {
        const double badge = badgeFontSize();
        // In the top-right corner, 2 in from each side.
        const QRectF circle(icon.right() - badge - 2, icon.top() + 2, badge, badge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.18F));
        // A faint dark ring, 1 wider than the badge on each side, sets it off from the icon; it
        // has to be drawn before the badge covers its middle.
        painter.drawEllipse(circle.adjusted(-1, -1, 1, 1));
        // The mark is white: the orange deepens as far as it takes to carry it.
        // Grey with an ellipsis while the disk does not answer: the folders may well be there.
        painter.setBrush(legibleGround(notAnswering ? QColor(142, 142, 147) : QColor(255, 149, 0), Qt::white,
                                       Qt::white, kSymbolContrast));
        painter.drawEllipse(circle);
        QFont mark = this->font();
        mark.setPixelSize(std::max(1, static_cast<int>(std::lround(badge * 0.75))));
        mark.setBold(true);
        painter.setFont(mark);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, notAnswering ? QStringLiteral("…") : QStringLiteral("!"));
    }
    if (label) {
        painter.setFont(font);
        painter.setPen(dockPlateInk(dockState_).primary);
        const QString text = QString::fromStdString(visibleName(nameLabelText()));
        painter.drawText(QRectF(square.left(), icon.bottom() + 1, size, labelHeight), Qt::AlignCenter,
                         QFontMetricsF(font).elidedText(text, Qt::ElideRight, size));
    }
}

void FolderStackWidgetView::setHovered(bool hovered) {
    hover_.setHovered(hovered);
}

void FolderStackWidgetView::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void FolderStackWidgetView::leaveEvent(QEvent*) {
    setHovered(false);
}

void FolderStackWidgetView::handleTap() {
    // A silent disk comes first, as its folders may still exist and opening the settings would not
    // help. Folders not yet looked up pass both tests and reach the panel, which has a notice for
    // them.
    if (showsNotAnswering()) {
        presentPathNotAnswering(context_ ? context_() : nullptr, widget_.configuration.displayName(), true);
        return;
    }
    if (showsWarningBadge()) {
        // The context can be null, for instance once the host is gone, and so can its delegate;
        // the click then does nothing.
        DockContext* context = context_ ? context_() : nullptr;
        if (context && context->delegate) context->delegate->openWidgetSettings(widget_.id, dockState_.id());
        return;
    }
    FolderStackPanelController* panels = FolderStackPanelController::shared();
    if (!panels) return;
    // A second click closes the panel only if it shows this stack. If another stack's panel is
    // open, the click goes on to show this one.
    if (panels->isVisible() && panels->activeWidgetId() == widget_.id) {
        panels->dismiss(widget_.id);
        return;
    }
    // The pointer is read at the moment of the click and converted to global coordinates before it
    // is handed to the panel.
    const Point pointer = platform::ScreenGeometry::current().pointerToGlobal(QCursor::pos());
    panels->show(widget_.configuration, widget_.id, customWindowOf(dockState_), dockState_.orientation(),
                 dockState_.id(), pointer);
}

}  // namespace wharfside
