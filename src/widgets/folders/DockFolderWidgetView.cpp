/*
 * Draws an app stack's icon in the dock and reacts to hovering, taps and dropped files. renderIcon
 * prepares the images, a folder or custom icon and the small icons of the grid, and runs again
 * when the icon size changes, a custom icon arrives or something is learnt about an entry;
 * paintEvent draws what it left. hovered_ and dropTargeted_ feed animateScale, which moves the
 * scale_ that paintEvent applies. Taps go to the shared panel controller, and dropped files are
 * learnt first and then added to the stack through that controller.
 */
#include "widgets/folders/DockFolderWidgetView.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "controls/FrameCaptureView.h"
#include "dock/views/DockPlateInk.h"
#include "dock/views/IconImage.h"
#include "dock/views/WidgetView.h"
#include "dock/window/CustomWindow.h"
#include "model/CustomIconManager.h"
#include "model/DockState.h"
#include "platform/FileDropAnswer.h"
#include "platform/FileURLs.h"
#include "platform/KnownPaths.h"
#include "platform/ScreenGeometry.h"
#include "platform/VisibleName.h"
#include "widgets/core/PathNotAnswering.h"
#include "widgets/core/ShownWidgetViews.h"
#include "widgets/core/WidgetTooltip.h"
#include "widgets/folders/DockFolderPanelController.h"
#include "widgets/folders/DockFolderPanelLayout.h"

namespace wharfside {

namespace {

double dockFolderPixelRatio(const QWidget& view) {
    // A window handle exists only once the top-level window has been created natively; before that
    // the primary screen's ratio stands in, and 2 when there is no screen.
    if (const QWidget* top = view.window(); top && top->windowHandle())
        return top->windowHandle()->devicePixelRatio();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->devicePixelRatio();
    return 2;
}

std::vector<std::filesystem::path> droppedLocalFiles(const QMimeData* data) {
    std::vector<std::filesystem::path> files;
    if (!data) return files;
    // URLs that name no local file are left out, so a drag of web links gives an empty list and is
    // refused.
    for (const QUrl& url : data->urls())
        if (auto path = platform::localFilePath(url)) files.push_back(std::move(*path));
    return files;
}

}  // namespace

DockFolderWidgetView::DockFolderWidgetView(DockFolderWidget widget, DockState& dockState, QWidget* parent)
    : QWidget(parent), widget_(std::move(widget)), dockState_(dockState) {
    setObjectName("dockFolderWidget");
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QString::fromStdString(dockFolderDisplayTitle(widget_.configuration.name)));
    ShownWidgetViews<DockFolderWidgetView>::add(widget_.id, this);
    // widgetFrame_ is the anchor for the tooltip; the reporter lies below everything else and is
    // kept at the view's full size by resizeEvent.
    frameReporter_ = new FrameCaptureView([this](const Rect& frame) { widgetFrame_ = frame; }, this);
    frameReporter_->lower();
    scaleAnimation_ = new QVariantAnimation(this);
    scaleAnimation_->setDuration(220);
    // OutBack runs a little past the end value before it settles, so scale_ briefly goes beyond
    // its target.
    scaleAnimation_->setEasingCurve(QEasingCurve::OutBack);
    connect(scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        update();
    });
    connect(&dockState_, &DockState::propertyWritten, this, [this](DockState::Property property) {
        // The images are made for one icon size, so a new size needs them made again and not just
        // a repaint.
        if (property != DockState::Property::storedIconSize) return;
        renderIcon();
        update();
    });
    // What the entries are is learnt away from the main thread: a gone one shows a generic file.
    connect(
        &platform::KnownPaths::shared(), &platform::KnownPaths::learnt, this,
        [this](const QString& path) {
            // One matching entry is enough, as renderIcon asks for the whole grid again.
            const std::string changed = path.toStdString();
            for (const DockFolderItem& item : widget_.configuration.items)
                if (item.path == changed) {
                    renderIcon();
                    update();
                    return;
                }
        },
        Qt::QueuedConnection);
    renderIcon();
}

DockFolderWidgetView::~DockFolderWidgetView() {
    ShownWidgetViews<DockFolderWidgetView>::remove(widget_.id, this);
}

DockFolderWidgetView* DockFolderWidgetView::shown(const Uuid& widget) {
    return ShownWidgetViews<DockFolderWidgetView>::find(widget);
}

bool DockFolderWidgetView::showsNameLabel() const {
    return widget_.configuration.iconStyle == DockFolderIconStyle::folderView &&
           widget_.configuration.alwaysDisplayName;
}

double DockFolderWidgetView::iconDisplaySize() const {
    const double size = dockState_.iconSize();
    // The label takes its room from the icon: at 64 the folder is drawn 44.8 wide.
    return showsNameLabel() ? size * 0.7 : size;
}

void DockFolderWidgetView::renderIcon() {
    const DockFolderConfiguration& c = widget_.configuration;
    const double display = iconDisplaySize();
    const double scale = std::max(1.0, dockFolderPixelRatio(*this));
    // A custom icon is shown as it is, never tinted.
    std::optional<QImage> image;
    // Read away from the main thread when it is not in memory; drawn again once it is in.
    if (c.customIconId)
        image = CustomIconManager::shared().iconIfLoaded(*c.customIconId, this, [this](const QImage&) {
            renderIcon();
            update();
        });
    // A custom icon that is still being read, or that came out null, is replaced by the folder.
    if (!image || image->isNull()) {
        // Rounded up to whole device pixels: 44.8 at a ratio of 2 is 89.6, so the theme is asked
        // for 90. The ratio of 1.0 passed to pixmap makes that size mean pixels.
        const int pixels = std::max(1, static_cast<int>(std::ceil(display * scale)));
        // The style's folder where the icon theme has none.
        const QIcon folderIcon = QIcon::fromTheme("folder", style()->standardIcon(QStyle::SP_DirIcon));
        QImage folder = folderIcon.pixmap(QSize(pixels, pixels), 1.0).toImage();
        if (const auto colour = c.tintColor(); colour && !folder.isNull())
            folder = IconImage::tintedImage(folder, *colour);
        image = folder;
    }
    renderedIcon_ =
        image->isNull() ? QImage() : IconImage::resizedImage(*image, Size{display, display}, scale);
    gridIcons_.clear();
    if (c.iconStyle == DockFolderIconStyle::iconView && !c.customIconId) {
        const std::size_t shown = std::min(c.items.size(), DockFolderIconGridMetrics::kMaximumShown);
        // The number marks this filling of the grid: an icon that arrives for an earlier one is
        // dropped, and so is one that arrives before its place exists.
        const int grid = ++grid_;
        for (std::size_t i = 0; i < shown; ++i)
            gridIcons_.push_back(c.items[i].iconWithoutWaiting(this, [this, grid, i](const QImage& image) {
                if (grid != grid_ || i >= gridIcons_.size()) return;
                gridIcons_[i] = image;
                update();
            }));
    }
}

void DockFolderWidgetView::paintEvent(QPaintEvent*) {
    const double size = dockState_.iconSize();
    const double display = iconDisplaySize();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square((width() - size) / 2, (height() - size) / 2, size, size);
    painter.save();
    // Scales around the centre of the square: without the two moves the icon would slide away from
    // the view's top-left corner as it grows.
    painter.translate(square.center());
    painter.scale(scale_, scale_);
    painter.translate(-square.center());
    const bool label = showsNameLabel();
    const double fontSize = std::max(size * 0.18, 9.0);
    QFont font = this->font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
    font.setWeight(QFont::Medium);
    const double labelHeight = label ? QFontMetricsF(font).height() : 0;
    // Icon, a gap of 1 and the label are centred as one block: 44.8 with a label 15 high makes
    // 60.8, so the icon starts 30.4 above the centre.
    const double stackHeight = display + (label ? 1 + labelHeight : 0);
    const QRectF icon(square.center().x() - display / 2, square.center().y() - stackHeight / 2, display,
                      display);
    if (widget_.configuration.iconStyle == DockFolderIconStyle::iconView &&
        !widget_.configuration.customIconId)
        paintIconGrid(painter, icon);
    else
        paintFolder(painter, icon);
    if (label) {
        painter.setFont(font);
        painter.setPen(dockPlateInk(dockState_).primary);
        painter.drawText(
            QRectF(square.left(), icon.bottom() + 1, size, labelHeight), Qt::AlignCenter,
            QString::fromStdString(visibleName(dockFolderNameLabelText(widget_.configuration.name))));
    }
    // The scale is undone before the drop outline, which therefore keeps its place and size while
    // the icon grows to 1.15.
    painter.restore();
    if (dropTargeted_) {
        QPen pen(dockFolderTintColor(widget_.configuration), 3);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(square, 8, 8);
    }
}

void DockFolderWidgetView::paintIconGrid(QPainter& painter, const QRectF& tile) {
    const auto m = dockFolderIconGridMetrics(tile.width());
    const QColor accent = dockFolderTintColor(widget_.configuration);
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    QColor from = accent;
    from.setAlphaF(0.48F);
    QColor to = accent;
    to.setAlphaF(0.28F);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    QPainterPath shape;
    shape.addRoundedRect(tile, m.tileRadius, m.tileRadius);
    painter.fillPath(shape, gradient);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.28F), 1));
    painter.drawPath(shape);
    if (gridIcons_.empty()) {
        // Half the length of the plus that an empty stack gets instead of a grid: on a tile 64
        // wide 21.76 / 2 = 10.88, with a pen about 3.63 wide. Below a width of about 41 the floor
        // of 14 takes over.
        const double plus = std::max(tile.width() * 0.34, 14.0) / 2;
        QPen pen(QColor::fromRgbF(1, 1, 1, 0.88F), std::max(2.0, plus / 3));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QPointF c = tile.center();
        painter.drawLine(QPointF(c.x() - plus, c.y()), QPointF(c.x() + plus, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - plus), QPointF(c.x(), c.y() + plus));
        return;
    }
    const double gap = DockFolderIconGridMetrics::kGap;
    const double gridEdge = 3 * m.cell + 2 * gap;
    const QPointF origin(tile.center().x() - gridEdge / 2, tile.center().y() - gridEdge / 2);
    for (std::size_t i = 0; i < gridIcons_.size(); ++i) {
        // Filled row by row, three to a row: index 4 gives column 1 and row 1, the middle cell.
        const QRectF cell(origin.x() + static_cast<double>(i % 3) * (m.cell + gap),
                          origin.y() + static_cast<double>(i / 3) * (m.cell + gap), m.cell, m.cell);
        QPainterPath clip;
        clip.addRoundedRect(cell, m.cellRadius, m.cellRadius);
        // The clip holds for this cell alone; restore takes it away before the next one.
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(cell, gridIcons_[i]);
        painter.restore();
    }
}

void DockFolderWidgetView::paintFolder(QPainter& painter, const QRectF& frame) {
    if (!renderedIcon_.isNull()) painter.drawImage(frame, renderedIcon_);
    // The badge marks a stack without entries, also over a custom icon.
    if (!widget_.configuration.items.empty()) return;
    const double size = dockState_.iconSize();
    // Sized by the dock's icon and not by the frame, which is smaller when there is a label. At 64
    // the badge is 17.92 across and each arm of its plus 5.12 long; at 40 the floors give 14 and
    // 4.
    const double diameter = std::max(size * 0.28, 14.0);
    // In the top-right corner, 2 in from each side.
    const QRectF badge(frame.right() - diameter - 2, frame.top() + 2, diameter, diameter);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.85F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(badge);
    const double plus = std::max(size * 0.16, 8.0) / 2;
    QPen pen(dockFolderTintColor(widget_.configuration), std::max(1.5, plus / 2.5));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QPointF c = badge.center();
    painter.drawLine(QPointF(c.x() - plus, c.y()), QPointF(c.x() + plus, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - plus), QPointF(c.x(), c.y() + plus));
}

void DockFolderWidgetView::resizeEvent(QResizeEvent*) {
    frameReporter_->setGeometry(rect());
}

void DockFolderWidgetView::animateScale() {
    // A drag over the icon outranks hovering, as both can hold at the same time.
    const double target = dropTargeted_ ? 1.15 : hovered_ ? 1.1 : 1.0;
    scaleAnimation_->stop();
    // What does not move is not animated.
    if (scale_ == target) return;
    // Starting from the present scale_ lets an interrupted animation turn round without a jump:
    // leaving at 1.06 goes from 1.06 back to 1.0.
    scaleAnimation_->setStartValue(scale_);
    scaleAnimation_->setEndValue(target);
    scaleAnimation_->start();
}

void DockFolderWidgetView::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    animateScale();
    if (!hovered) {
        hideWidgetTooltip(dockState_);
        return;
    }
    TooltipRequest request;
    request.text = visibleName(dockFolderDisplayTitle(widget_.configuration.name));
    // An entry whose disk does not answer is said with the name.
    for (const DockFolderItem& item : widget_.configuration.items)
        if (item.knownState() == platform::PathState::notAnswering) {
            // Only the first such entry is named, however many do not answer.
            request.text += " — " + pathNotAnsweringLine(item.name);
            break;
        }
    request.iconColor = Color::white();
    request.orientation = dockState_.orientation();
    request.delay = 0.3;
    showWidgetTooltip(dockState_, widgetFrame_, request);
}

void DockFolderWidgetView::setDropTargeted(bool targeted) {
    if (targeted == dropTargeted_) return;
    dropTargeted_ = targeted;
    animateScale();
    update();
}

void DockFolderWidgetView::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void DockFolderWidgetView::leaveEvent(QEvent*) {
    setHovered(false);
}

void DockFolderWidgetView::hideEvent(QHideEvent*) {
    if (hovered_) hideWidgetTooltip(dockState_);
}

void DockFolderWidgetView::handleTap() {
    // The tooltip goes first, also when the panel is already open and nothing else happens.
    hideWidgetTooltip(dockState_);
    DockFolderPanelController* panels = DockFolderPanelController::shared();
    if (!panels) return;
    // A click on the stack whose panel is open leaves it as it is.
    if (panels->isVisible() && panels->activeWidgetId() == widget_.id) return;
    const Point pointer = platform::ScreenGeometry::current().pointerToGlobal(QCursor::pos());
    panels->show(widget_.configuration, widget_.id, customWindowOf(dockState_), dockState_.orientation(),
                 dockState_.id(), pointer);
    panels->takeKeyboard();
}

// Ends in one of two callbacks: the entries, or word that a disk does not answer. In the second
// case a single dropped file is named in the message; for several files `dropped` stays empty and
// the stack's title is used.
void DockFolderWidgetView::addDroppedURLs(const std::vector<std::filesystem::path>& urls) {
    if (urls.empty()) return;
    // The files are looked at away from the main thread; their entries join the stack as it is then.
    learnItems(
        this, urls,
        [this](std::vector<DockFolderItem> items) {
            // Looked up once the entries are known, as the controller may be gone by then.
            DockFolderPanelController* panels = DockFolderPanelController::shared();
            if (!panels) return;
            // The change is given as a function of the present configuration and not built from
            // widget_, whose copy may be older by now; edits made during the wait are kept.
            panels->updateConfiguration(
                [items = std::move(items)](const DockFolderConfiguration& current) {
                    return current.addingLearntItems(items);
                },
                widget_.id, dockState_.id());
        },
        [this, dropped = urls.size() == 1 ? urls.front().filename().string() : std::string()] {
            // What is on the disk that does not answer is the dropped file, not the stack.
            const auto* host = qobject_cast<WidgetView*>(parentWidget());
            // When the parent is not a WidgetView there is no dock context to give, and null is
            // passed.
            presentPathNotAnswering(
                host ? host->dockContext() : nullptr,
                dropped.empty() ? dockFolderDisplayTitle(widget_.configuration.name) : dropped, false);
        });
}

void DockFolderWidgetView::dragEnterEvent(QDragEnterEvent* event) {
    // Ignoring the enter event keeps Qt from sending this view the moves and the drop of that
    // drag.
    if (droppedLocalFiles(event->mimeData()).empty()) return event->ignore();
    // Added as entries: the files stay where they are.
    platform::answerFileDrop(*event, true);
    setDropTargeted(true);
}

void DockFolderWidgetView::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTargeted(false);
}

void DockFolderWidgetView::dropEvent(QDropEvent* event) {
    // No leave event follows a drop, so the outline and the growth are taken back here.
    setDropTargeted(false);
    const auto files = droppedLocalFiles(event->mimeData());
    platform::answerFileDrop(*event, !files.empty());
    if (!files.empty()) addDroppedURLs(files);
}

}  // namespace wharfside
