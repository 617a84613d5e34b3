/*
 * Draws a shelf as a dock icon with a count badge, accepts dropped files for it and opens its
 * panel and menu. The items live in the shared data source, whose change signal repaints the view;
 * the view itself keeps only its configuration and the hover and drop flags. Those flags choose
 * the scale that the spring moves to. A drag entering marks the view as target and queues the
 * opening of the panel, and a drop turns the URLs into paths and hands them to the source, which
 * reports the result after the view may be gone.
 */
#include "widgets/shelf/ShelfWidgetView.h"

#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "dock/context/DockContext.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/DockPlateInk.h"
#include "dock/views/SymbolPainter.h"
#include "model/DockState.h"
#include "platform/FileDropAnswer.h"
#include "platform/FileURLs.h"
#include "platform/Log.h"
#include "platform/ScreenGeometry.h"
#include "services/ShelfCloudSyncLog.h"
#include "widgets/core/ShownWidgetViews.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfPanel.h"

namespace wharfside {

namespace {

const char* shelfFlag(bool value) {
    return value ? "true" : "false";
}

}  // namespace

ShelfWidgetView::ShelfWidgetView(Uuid widgetId, ShelfKind kind, ShelfConfiguration configuration,
                                 DockState& dockState, ShelfDataSource& source, QWidget* parent)
    : QWidget(parent),
      widgetId_(widgetId),
      kind_(kind),
      configuration_(std::move(configuration)),
      dockState_(&dockState),
      source_(source) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    // `qOverload<>` picks the `update` without arguments from its overloads. With `this` as
    // receiver, the connection ends when the view is destroyed, though the source lives on.
    connect(&source, &ShelfDataSource::changed, this, qOverload<>(&QWidget::update));
    connect(&dockState, &DockState::changed, this, [this] {
        // The dock's icon size decides `sizeHint`, so a changed dock needs a new layout as well as
        // a repaint.
        updateGeometry();
        update();
    });
    // Makes the view findable by `viewOf`, which is how a tap on the widget reaches it; the
    // destructor has to take it out again, or a tap would find a dead view.
    ShownWidgetViews<ShelfWidgetView>::add(widgetId_, this);
}

ShelfWidgetView::~ShelfWidgetView() {
    ShownWidgetViews<ShelfWidgetView>::remove(widgetId_, this);
}

ShelfWidgetView* ShelfWidgetView::viewOf(const Uuid& widgetId) {
    return ShownWidgetViews<ShelfWidgetView>::find(widgetId);
}

std::string ShelfWidgetView::iconName(ShelfKind kind, bool hasItems) {
    if (isCloud(kind)) return hasItems ? "icloud.fill" : "icloud";
    return hasItems ? "tray.full" : "tray";
}

std::optional<std::string> ShelfWidgetView::badgeText(const ShelfConfiguration& configuration,
                                                      std::size_t count) {
    if (!configuration.showBadge || count == 0) return std::nullopt;
    // Capped so that the badge stays at two digits: 7 items give "7" and 250 give "99". An empty
    // shelf has no badge at all.
    return std::to_string(std::min<std::size_t>(count, 99));
}

Color ShelfWidgetView::iconColor(const ShelfConfiguration& configuration) {
    // A stored colour that cannot be parsed falls back to white.
    return Color::fromHexString(configuration.iconColorHex).value_or(Color::white());
}

double ShelfWidgetView::iconSize() const {
    // The dock state can go before the view does; 48 then stands in for its icon size.
    return dockState_ ? dockState_->iconSize() : 48;
}

QSize ShelfWidgetView::sizeHint() const {
    const int side = static_cast<int>(std::lround(iconSize()));
    return {side, side};
}

void ShelfWidgetView::showEvent(QShowEvent*) {
    // What the shelf takes from a shown widget: its drop action, and sync for a cloud shelf.
    source_.setCurrentDefaultAction(configuration_.defaultAction);
    source_.applyCloudConfiguration(isCloud(kind_));
}

void ShelfWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = iconSize();
    const double scale = spring_.scale();
    const QPointF centre = QRectF(rect()).center();
    // Scales about the centre of the view and then moves the origin to the icon's top left corner,
    // so that everything below is drawn in coordinates from 0 to `size`. At size 48 and scale 1.1
    // the icon reaches 26.4 from the centre instead of 24.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-size / 2, -size / 2);
    const Color stored = iconColor(configuration_);
    QColor color = QColor::fromRgbF(static_cast<float>(stored.red), static_cast<float>(stored.green),
                                    static_cast<float>(stored.blue),
                                    static_cast<float>(std::clamp(stored.alpha, 0.0, 1.0)));
    // The symbol stands out from the dock's plate.
    if (dockState_) color = legibleOnDock(color, *dockState_, {}, kSymbolContrast);
    const double pad = size * 0.15;
    const std::size_t count = source_.items().size();
    const auto symbol = symbolNamed(iconName(kind_, count > 0));
    // Drawn opaque on a layer and laid down at the colour's opacity, so that crossing strokes
    // do not add up.
    const qreal ratio = devicePixelRatioF();
    // The layer is measured in device pixels and rounded up, so that no edge is cut off: size 48
    // at a ratio of 1.3 needs 62.4 and gets 63. At least 1, as an image without pixels could not
    // be painted on.
    const int side = std::max(1, static_cast<int>(std::ceil(size * ratio)));
    QImage layer(side, side, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter symbolPainter(&layer);
        symbolPainter.setRenderHint(QPainter::Antialiasing);
        // `color.rgb()` drops the opacity, which is applied once when the layer is drawn below. A
        // symbol name that is not known is drawn as a dot. At size 48 the padding is 7.2, leaving
        // a square of 33.6.
        paintSymbol(symbolPainter, symbol.value_or(Symbol::dot),
                    QRectF(pad, pad, size - 2 * pad, size - 2 * pad), QColor(color.rgb()));
    }
    painter.setOpacity(color.alphaF());
    painter.drawImage(QPointF(0, 0), layer);
    // Back to full opacity, or a translucent icon colour would fade the badge too.
    painter.setOpacity(1);
    const auto badge = badgeText(configuration_, count);
    if (!badge) return;
    QFont font = painter.font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * 0.25))));
    font.setBold(true);
    painter.setFont(font);
    const QString text = QString::fromStdString(*badge);
    const QFontMetricsF metrics(font);
    // Never narrower than it is high, so one digit sits in a circle and wider text in a capsule
    // whose ends are half circles.
    const double width = std::max(metrics.horizontalAdvance(text) + 8, metrics.height() + 4);
    const double height = metrics.height() + 4;
    // The badge's centre lies up and to the right of the icon's: at size 48 it is at (38.4, 9.6).
    const QPointF middle(size / 2 + size * 0.3, size / 2 - size * 0.3);
    const QRectF capsule(middle.x() - width / 2, middle.y() - height / 2, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(legibleGround(QColor(255, 59, 48), Qt::white));
    painter.drawRoundedRect(capsule, height / 2, height / 2);
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, text);
}

double ShelfWidgetView::targetScale() const {
    // A drag over the view wins over hovering: 1.15 while targeted, whatever the hover flag says,
    // then back to 1.1 or 1.0.
    return isDropTargeted_ ? 1.15 : isHovered_ ? 1.1 : 1.0;
}

void ShelfWidgetView::settleScale() {
    spring_.springTo(targetScale());
}

void ShelfWidgetView::enterEvent(QEnterEvent*) {
    isHovered_ = true;
    settleScale();
}

void ShelfWidgetView::leaveEvent(QEvent*) {
    isHovered_ = false;
    settleScale();
}

void ShelfWidgetView::dragEnterEvent(QDragEnterEvent* event) {
    // Only whether there are URLs is asked here. Ones that are not local files are sorted out in
    // `handleDrop`, after the drop.
    if (!event->mimeData()->hasUrls()) return event->ignore();
    // Reported as a copy, so that a source never deletes what the shelf has not taken yet.
    platform::answerFileDrop(*event, true);
    dropTargetChanged(true);
}

void ShelfWidgetView::dragLeaveEvent(QDragLeaveEvent*) {
    dropTargetChanged(false);
}

void ShelfWidgetView::dropEvent(QDropEvent* event) {
    platform::answerFileDrop(*event, true);
    std::vector<std::string> urls;
    // Kept in encoded form, so that a space travels as "%20" until `localFilePath` reads the text.
    for (const QUrl& url : event->mimeData()->urls()) urls.push_back(url.toEncoded().toStdString());
    // Cleared before the files are handled. An opening of the panel still queued from the drag's
    // entry then finds the flag unset and does nothing.
    dropTargetChanged(false);
    handleDrop(urls);
}

void ShelfWidgetView::dropTargetChanged(bool targeted) {
    // Only a real change goes on, so the source is not told twice and one entry queues one
    // opening.
    if (isDropTargeted_ == targeted) return;
    isDropTargeted_ = targeted;
    source_.setDragHovering(targeted);
    settleScale();
    // Opened once the drag's answer is out: building the panel inside the entry held the answer back,
    // and a source let go before it came dropped nowhere.
    if (targeted)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Asked again because the drag may have left or dropped by the time the queued
                // call runs. The call is dropped altogether if the view is destroyed first.
                if (isDropTargeted_) showPanel();
            },
            Qt::QueuedConnection);
}

void ShelfWidgetView::handleDrop(const std::vector<std::string>& urls) {
    source_.log("drop.received", "providers=" + std::to_string(urls.size()) +
                                     " defaultAction=" + std::string(toRaw(configuration_.defaultAction)) +
                                     " cloudSyncEnabled=" + shelfFlag(configuration_.cloudSyncEnabled));
    std::vector<std::filesystem::path> files;
    for (const std::string& text : urls) {
        const auto local = platform::localFilePath(text);
        if (!local) {
            // One URL that is not a local file does not stop the others: two files and a web link
            // give two paths, with 3 still logged as the number of providers.
            source_.log("drop.provider.skip", "reason=missing_or_non_file_url");
            continue;
        }
        const std::filesystem::path& file = *local;
        files.push_back(file);
        source_.log("drop.provider.file", ShelfCloudSyncLog::nameDescriptor(file.filename().string()));
    }
    finishDrop(files, urls.size());
}

void ShelfWidgetView::finishDrop(const std::vector<std::filesystem::path>& fileURLs,
                                 std::size_t providerCount) {
    if (fileURLs.empty()) {
        source_.log("drop.finish", "reason=no_file_urls providers=" + std::to_string(providerCount));
        return;
    }
    // Told by the data source, which outlives the view, once the disk said what was dropped.
    ShelfDataSource* source = &source_;
    source_.dropFiles(
        fileURLs, configuration_.defaultAction, [source, providerCount, count = fileURLs.size()](int added) {
            source->log("drop.finish", "providers=" + std::to_string(providerCount) + " fileURLs=" +
                                           std::to_string(count) + " added=" + std::to_string(added));
            platform::writeConsoleLine("[ShelfWidget] Added " + std::to_string(added) + " files to shelf");
        });
}

namespace {

ShelfPanelController::Anchor shelfAnchorOf(const ShelfWidgetView& view, DockState* state) {
    // Each part of the anchor is filled in only if it can be had: the pointer and applications
    // from the dock context of a parent `WidgetView`, the window and orientation from the dock
    // state.
    ShelfPanelController::Anchor anchor;
    const auto* host = qobject_cast<const WidgetView*>(view.parentWidget());
    DockContext* context = host ? host->dockContext() : nullptr;
    if (context) {
        anchor.pointer = context->environment.pointer;
        anchor.applications = context->services.applications;
    }
    // The context's pointer comes first; without one, the cursor's position is converted to global
    // coordinates.
    anchor.location = anchor.pointer ? anchor.pointer->location()
                                     : platform::ScreenGeometry::current().pointerToGlobal(QCursor::pos());
    if (state) {
        anchor.window = state->window;
        anchor.vertical = state->orientation() == DockOrientation::vertical;
    }
    return anchor;
}

}  // namespace

void ShelfWidgetView::showPanel() {
    ShelfPanelController::shared().show(source_, kind_, shelfAnchorOf(*this, dockState_.data()));
}

void ShelfWidgetView::togglePanel() {
    ShelfPanelController::shared().toggle(source_, kind_, shelfAnchorOf(*this, dockState_.data()));
}

void ShelfWidgetView::confirmClear() {
    DockAlertPresenter* alerts = source_.alerts();
    // Without a presenter nobody can be asked, so nothing is cleared.
    if (!alerts) return;
    DockAlert alert;
    alert.message = "Clear All Items?";
    alert.informativeText = "This will permanently remove all items from the Shelf.";
    alert.buttons = {"Clear", "Cancel"};
    // Buttons are counted from 0, so 1 is "Cancel". It is both the default and the cancel button,
    // so clearing takes a deliberate choice of "Clear", the answer 0 tested below.
    alert.cancelButton = 1;
    alert.defaultButton = 1;
    if (alerts->runModal(alert) == 0) source_.clearAll();
}

std::vector<MenuEntry> ShelfWidgetView::menuEntries() const {
    auto* self = const_cast<ShelfWidgetView*>(this);
    // The entries are copied out and may be chosen after the view is gone; the guard is then null
    // and the action does nothing. The `const_cast` is needed because the actions call methods
    // that are not const.
    const QPointer<ShelfWidgetView> guard(self);
    std::vector<MenuEntry> entries;
    entries.push_back({"Show Shelf", "", [guard] {
                           if (guard) guard->showPanel();
                       }});
    entries.push_back({});
    MenuEntry clear{"Clear Shelf", "trash", [guard] {
                        if (guard) guard->confirmClear();
                    }};
    // Decided when the menu is built, as is the count below; both stay as they are while the menu
    // is open.
    clear.enabled = !source_.items().empty();
    entries.push_back(clear);
    entries.push_back({});
    MenuEntry count{std::to_string(source_.items().size()) + " item(s)", "", {}};
    // This entry only tells the number and has no action, so it cannot be chosen.
    count.enabled = false;
    entries.push_back(count);
    if (const auto* host = qobject_cast<const WidgetView*>(parentWidget())) {
        const auto dock = host->dockMenuEntries();
        // The empty entry goes in only when dock entries follow, so the menu does not end with
        // one.
        if (!dock.empty()) entries.push_back({});
        entries.insert(entries.end(), dock.begin(), dock.end());
    }
    return entries;
}

void ShelfWidgetView::popUpMenu(QPoint globalPosition) {
    // An empty id is passed when the dock state is already gone.
    execMenu(menuEntries(), globalPosition, dockState_ ? dockState_->id() : Uuid());
}

}  // namespace wharfside
