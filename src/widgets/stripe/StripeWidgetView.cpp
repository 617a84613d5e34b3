/*
 * Draws the revenue widget in a dock and keeps it in step with its data source. Following a source
 * connects its signals and notes the values on show; a change that differs from them rebuilds the
 * content, as a tile or as text beside the symbol. When the source is destroyed, the view finds
 * its replacement by widget id on a later turn of the loop. Content is replaced whole, not edited,
 * so a pointer to it must not be kept across a rebuild.
 */
#include "widgets/stripe/StripeWidgetView.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "controls/FrameCaptureView.h"
#include "dock/views/PaintColor.h"
#include "dock/views/SymbolPainter.h"
#include "model/DockState.h"
#include "widgets/core/BaseTextIconWidgetView.h"
#include "widgets/core/ShownWidgetViews.h"
#include "widgets/core/WidgetTooltip.h"

namespace wharfside {

StripeVerticalTile::StripeVerticalTile(StripeConfiguration display, DockState& dockState, QWidget* parent)
    : QWidget(parent), display_(std::move(display)), dockState_(dockState) {
    setAttribute(Qt::WA_Hover);
}

void StripeVerticalTile::setHovered(bool hovered) {
    // A repeated state stops here, so the tile is not repainted and the tooltip is not told of the
    // same hover twice.
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
    followWidgetTooltipHover(dockState_, iconFrame_, hovered, display_.text);
}

void StripeVerticalTile::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void StripeVerticalTile::leaveEvent(QEvent*) {
    setHovered(false);
}

void StripeVerticalTile::paintEvent(QPaintEvent*) {
    const double s = dockState_.iconSize();
    // Centres a square of the icon size: in a widget 60 wide with a size of 48, the left edge is
    // at (60 - 48) / 2 = 6.
    const QRectF tile((width() - s) / 2, (height() - s) / 2, s, s);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered_) {
        // Moving the centre to the origin and back makes the tile grow evenly about its middle,
        // from 48 to 52.8, instead of away from the top left corner.
        painter.translate(tile.center());
        painter.scale(1.1, 1.1);
        painter.translate(-tile.center());
    }
    QPainterPath corners;
    corners.addRoundedRect(tile, TextIconLayout::kCornerRadius, TextIconLayout::kCornerRadius);
    if (display_.backgroundColor) painter.fillPath(corners, paintColor(*display_.backgroundColor));
    // The background is already painted, so hiding the symbol still leaves the coloured tile.
    if (!display_.showIcon) return;
    const double symbol = s * 0.4 * multiplier(display_.fontSizePreset);
    const QRectF inner = tile.adjusted(4, 8, -4, -8);
    painter.setClipPath(corners);
    paintSymbol(painter, symbolNamed(display_.iconName).value_or(Symbol::dot),
                QRectF(inner.center().x() - symbol / 2, inner.center().y() - symbol / 2, symbol, symbol),
                paintColor(display_.iconColor));
}

StripeWidgetView::StripeWidgetView(StripeWidget widget, DockState& dockState, StripeDataSource& dataSource,
                                   std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), widget_(std::move(widget)), dockState_(dockState), onTap_(std::move(onTap)) {
    // Made before the first rebuild, which uses the reporter without a null test. The source is
    // likewise followed first, so that the first content shows its text.
    frameReporter_ = new FrameCaptureView([this](const Rect& frame) { widgetFrame_ = frame; }, this);
    ShownWidgetViews<StripeWidgetView>::add(widget_.id, this);
    follow(dataSource);
    rebuild();
    // The dock keeps its widget views when it turns; the form follows at the next change.
    connect(&dockState_, &DockState::changed, this, [this] {
        if (dockState_.orientation() != shownOrientation_) rebuild();
    });
}

StripeWidgetView::~StripeWidgetView() {
    ShownWidgetViews<StripeWidgetView>::remove(widget_.id, this);
}

StripeWidgetView* StripeWidgetView::shown(const Uuid& widget) {
    return ShownWidgetViews<StripeWidgetView>::find(widget);
}

// Drops the connections to the previous source before making new ones; on the first call both are
// empty and disconnecting does nothing. The caller rebuilds, as this only records what the source
// says now.
void StripeWidgetView::follow(StripeDataSource& dataSource) {
    disconnect(stateConnection_);
    disconnect(destroyedConnection_);
    dataSource_ = &dataSource;
    stateConnection_ =
        connect(&dataSource, &StripeDataSource::stateChanged, this, &StripeWidgetView::dataSourceChanged);
    destroyedConnection_ = connect(&dataSource, &QObject::destroyed, this, [this] {
        // The widget's table is replacing its entry just now; look once that is done.
        QTimer::singleShot(0, this, &StripeWidgetView::followReplacement);
    });
    shownText_ = dataSource.currentText();
    shownIcon_ = dataSource.currentIcon();
    shownError_ = dataSource.errorMessage();
}

void StripeWidgetView::followReplacement() {
    // The QPointer is null once the old source is gone, so a set pointer means a source is already
    // followed. Finding no replacement leaves the present content standing.
    if (dataSource_) return;
    if (StripeDataSource* replacement = StripeWidget::existingDataSource(widget_.id)) {
        follow(*replacement);
        rebuild();
        dockState_.setLayoutRefreshToken(dockState_.layoutRefreshToken() + 1);
    }
}

StripeConfiguration StripeWidgetView::displayConfiguration() const {
    StripeConfiguration c = widget_.configuration;
    if (dataSource_) {
        c.text = dataSource_->errorMessage().value_or(dataSource_->currentText());
        c.iconName = dataSource_->currentIcon();
    }
    return c;
}

void StripeWidgetView::rebuild() {
    // The reporter's callback may hold the deleted tile, so both branches below must set a new
    // one.
    delete content_;
    const StripeConfiguration c = displayConfiguration();
    shownOrientation_ = dockState_.orientation();
    if (shownOrientation_ == DockOrientation::vertical) {
        auto* tile = new StripeVerticalTile(c, dockState_, this);
        // A new tile starts with the last known frame, so its tooltip has a place before the
        // reporter speaks again.
        tile->setIconFrame(widgetFrame_);
        frameReporter_->setFrameChanged([this, tile](const Rect& frame) {
            widgetFrame_ = frame;
            tile->setIconFrame(frame);
        });
        content_ = tile;
    } else {
        frameReporter_->setFrameChanged([this](const Rect& frame) { widgetFrame_ = frame; });
        content_ = new BaseTextIconWidgetView(c, dockState_, {}, this);
        // Clicks go to the widget's host, so the widget drags like an icon and taps through it.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    content_->setGeometry(rect());
    frameReporter_->setGeometry(rect());
    frameReporter_->lower();
    // Qt keeps a child added to a visible parent hidden until it is shown.
    content_->show();
}

void StripeWidgetView::dataSourceChanged() {
    if (!dataSource_) return;
    const std::string text = dataSource_->currentText();
    const std::string icon = dataSource_->currentIcon();
    const auto error = dataSource_->errorMessage();
    if (text == shownText_ && icon == shownIcon_ && error == shownError_) return;
    int layoutChanges = 0;
    if (text != shownText_) {
        widget_.configuration.text = text;
        ++layoutChanges;
    }
    if (icon != shownIcon_) {
        widget_.configuration.iconName = icon;
        ++layoutChanges;
    }
    shownText_ = text;
    shownIcon_ = icon;
    shownError_ = error;
    rebuild();
    // Raises the token once per change: with text and symbol both new, 5 becomes 7.
    if (layoutChanges > 0) dockState_.setLayoutRefreshToken(dockState_.layoutRefreshToken() + layoutChanges);
}

void StripeWidgetView::resizeEvent(QResizeEvent*) {
    // A resize may come before the first content exists.
    if (content_) content_->setGeometry(rect());
    frameReporter_->setGeometry(rect());
}

void StripeWidgetView::tap() const {
    if (onTap_) onTap_();
}

}  // namespace wharfside
