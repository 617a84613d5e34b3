/*
 * Draws the IP widget and turns taps into copied addresses. IPWidgetView listens to the data
 * source and holds one content widget: a tile of captioned rows in a vertical dock, a plain text
 * and symbol view in a horizontal one. A state change rebuilds that content only when something it
 * shows has changed. A tap starts a lookup and copies once loading ends, or at once in local mode.
 * The free functions work out the tile's height and fit addresses into its narrow rows.
 */
#include "widgets/ip/IPWidgetView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "controls/FrameCaptureView.h"
#include "dock/context/DockContext.h"
#include "dock/views/DockPlateInk.h"
#include "dock/views/SymbolPainter.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/Clipboard.h"
#include "widgets/core/BaseTextIconWidgetView.h"
#include "widgets/core/ShownWidgetViews.h"
#include "widgets/core/WidgetTooltip.h"

namespace wharfside {

namespace {

QColor ipPaintColor(const Color& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

// A row's height as a share of the icon size. The height calculation and paintEvent both use it,
// so the rows drawn take up the space reserved for them.
double rowFactor(FontSizePreset preset) {
    switch (preset) {
        case FontSizePreset::small:
            return 0.58;
        case FontSizePreset::medium:
            return 0.78;
        case FontSizePreset::large:
            return 0.98;
    }
    return 0.78;
}

}  // namespace

// Rows are 2 apart, the symbol takes half the icon size plus 2, and 16 is padding. With s = 48,
// two medium rows and a symbol: 2 * 48 * 0.78 + 2 + 26 + 16 = 118.88. Without rows the gap term
// must be 0, as n - 1 would be negative; the sum is then 42 and the result is raised to 48. A tile
// without text is one icon high.
double ipVerticalTileHeight(const IPConfiguration& c, std::size_t rows, double s) {
    if (!c.showText) return s;
    const double n = static_cast<double>(rows);
    const double content = n * s * rowFactor(c.fontSizePreset) + 2 * (rows > 0 ? n - 1 : 0) +
                           (c.showIcon ? s * 0.5 + 2 : 0) + 16;
    return std::max(s, content);
}

std::string brokenAddressLines(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no dot left this is the text's end, so the last part is taken and start then passes
        // the size, which ends the loop.
        const std::size_t dot = std::min(text.find('.', start), text.size());
        if (dot > start) pieces.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    if (pieces.size() != 4) return text;
    return pieces[0] + "." + pieces[1] + ".\n" + pieces[2] + "." + pieces[3];
}

// Fits the text in three steps: break it into lines, shrink the font to no less than about half,
// then cut off with an ellipsis what is still too wide. The font must have its size set in pixels,
// since pixelSize() gives -1 for one set in points. It is taken by value, so shrinking one row
// leaves the others alone.
IPFittedValue fittedIPValue(const std::string& text, QFont font, double width) {
    const auto widest = [](const QStringList& lines, const QFont& f) {
        double most = 0;
        for (const QString& line : lines) most = std::max(most, QFontMetricsF(f).horizontalAdvance(line));
        return most;
    };
    QStringList lines = QString::fromStdString(brokenAddressLines(text)).split('\n');
    // A status of words that one line cannot hold even shrunk takes two, broken nearest the middle.
    if (lines.size() == 1 && widest(lines, font) * 0.7 > width) {
        const QString line = lines.front();
        qsizetype best = -1;
        // Nearness is counted in characters, and the earlier space wins a tie. "No active network"
        // has 17 characters, so the middle is 8; the space at 9 beats the one at 2 and gives "No
        // active" and "network".
        for (qsizetype at = line.indexOf(' '); at >= 0; at = line.indexOf(' ', at + 1))
            if (best < 0 || std::abs(at - line.size() / 2) < std::abs(best - line.size() / 2)) best = at;
        // A break at position 0 would leave an empty first line, so a leading space is not used.
        if (best > 0) lines = {line.left(best), line.mid(best + 1)};
    }
    const double full = widest(lines, font);
    if (full > width && full > 0) {
        const double scale = std::max(0.5, width / full);
        // Rounding down keeps the text from outgrowing the width again: a 10-pixel font on text 60
        // wide in a width of 45 gets scale 0.75 and becomes 7 pixels.
        font.setPixelSize(std::max(1, static_cast<int>(std::floor(font.pixelSize() * scale))));
    }
    // Measured with the shrunk font, so a line that fits by now stays whole.
    for (QString& line : lines) line = QFontMetricsF(font).elidedText(line, Qt::ElideRight, width);
    return {lines, font};
}

IPVerticalWidgetView::IPVerticalWidgetView(std::vector<IPAddressRow> rows, IPConfiguration configuration,
                                           DockState& dockState, QWidget* parent)
    : QWidget(parent),
      rows_(std::move(rows)),
      configuration_(std::move(configuration)),
      dockState_(dockState) {
    setAttribute(Qt::WA_Hover);
}

double IPVerticalWidgetView::tileHeight() const {
    return ipVerticalTileHeight(configuration_, rows_.size(), dockState_.iconSize());
}

// The caption comes from the row's id, not its label: "en0" gives "Local en0".
std::string IPVerticalWidgetView::caption(const IPAddressRow& row) {
    return row.id == "public" ? "Public" : "Local " + row.id;
}

// Repeated calls with the same state stop here, so the repaint and the tooltip follow only real
// changes.
void IPVerticalWidgetView::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
    followWidgetTooltipHover(dockState_, iconFrame_, hovered, configuration_.text);
}

void IPVerticalWidgetView::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void IPVerticalWidgetView::leaveEvent(QEvent*) {
    setHovered(false);
}

// Centres the tile in the widget, then stacks the symbol and the rows from the top of a block
// centred in the tile. The sums must agree with ipVerticalTileHeight: for 48, two medium rows and
// a symbol the block is 102.88 high in a tile of 118.88, which leaves 8 above and below.
void IPVerticalWidgetView::paintEvent(QPaintEvent*) {
    const double s = dockState_.iconSize();
    const double m = multiplier(configuration_.fontSizePreset);
    const double rowHeight = s * rowFactor(configuration_.fontSizePreset);
    const QRectF tile((width() - s) / 2, (height() - tileHeight()) / 2, s, tileHeight());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered_) {
        // Moving the origin to the tile's centre and back makes the enlargement grow evenly on all
        // sides. It comes before the clip path, so the rounded corners grow too.
        painter.translate(tile.center());
        painter.scale(1.1, 1.1);
        painter.translate(-tile.center());
    }
    QPainterPath corners;
    corners.addRoundedRect(tile, 6, 6);
    painter.setClipPath(corners);
    // Stays empty without a background colour; each ink chosen below is given it along with the
    // dock.
    std::optional<QColor> fill;
    if (configuration_.backgroundColor) fill = ipPaintColor(*configuration_.backgroundColor);
    if (fill) painter.fillPath(corners, *fill);

    const double iconSize = s * 0.5;
    double content = configuration_.showIcon ? iconSize : 0;
    if (configuration_.showText && !rows_.empty()) {
        content +=
            static_cast<double>(rows_.size()) * rowHeight + 2.0 * static_cast<double>(rows_.size() - 1);
        if (configuration_.showIcon) content += 2;
    }
    double y = tile.center().y() - content / 2;
    if (configuration_.showIcon) {
        paintSymbol(painter, symbolNamed(configuration_.iconName).value_or(Symbol::dot),
                    QRectF(tile.center().x() - iconSize / 2, y, iconSize, iconSize),
                    legibleOnDock(ipPaintColor(configuration_.iconColor), dockState_, fill, kSymbolContrast));
        y += iconSize + 2;
    }
    if (!configuration_.showText) return;
    QFont captionFont = makeTextIconFont(s * 0.16, ClockFontFamily::system);
    const QFont valueFont = makeTextIconFont(s * 0.22 * m, configuration_.fontFamily);
    const QRectF inner = tile.adjusted(4, 0, -4, 0);
    for (const auto& row : rows_) {
        const QRectF box(inner.left(), y, inner.width(), rowHeight);
        const double captionHeight = QFontMetricsF(captionFont).height();
        painter.setFont(captionFont);
        // The caption is small: a quieter ink than the value, still well past the line.
        QColor caption = dockPlateInk(dockState_).primary;
        caption.setAlphaF(0.75f);
        painter.setPen(legibleOnDock(caption, dockState_, fill));
        const QRectF captionBox(box.left(), box.top(), box.width(), captionHeight);
        painter.drawText(captionBox, Qt::AlignHCenter | Qt::AlignVCenter,
                         QFontMetricsF(captionFont)
                             .elidedText(QString::fromStdString(IPVerticalWidgetView::caption(row)),
                                         Qt::ElideRight, box.width()));
        // A row without an address shows its status in the same place.
        const IPFittedValue value = fittedIPValue(row.address.value_or(row.status), valueFont, box.width());
        painter.setFont(value.font);
        painter.setPen(legibleOnDock(ipPaintColor(configuration_.textColor), dockState_, fill));
        painter.drawText(
            QRectF(box.left(), captionBox.bottom() + 2, box.width(), box.bottom() - captionBox.bottom()),
            Qt::AlignHCenter | Qt::AlignTop, value.lines.join('\n'));
        y += rowHeight + 2;
    }
}

// The frame reporter must exist before rebuild(), which sets its callback and geometry.
IPWidgetView::IPWidgetView(IPWidget widget, DockState& dockState, IPDataSource& dataSource, QWidget* parent)
    : QWidget(parent), widget_(std::move(widget)), dockState_(dockState), dataSource_(dataSource) {
    frameReporter_ = new FrameCaptureView([this](const Rect& frame) { widgetFrame_ = frame; }, this);
    connect(&dataSource_, &IPDataSource::stateChanged, this, &IPWidgetView::dataSourceChanged);
    connect(&dataSource_, &IPDataSource::loadingChanged, this, &IPWidgetView::loadingChanged);
    ShownWidgetViews<IPWidgetView>::add(widget_.id, this);
    rebuild();
}

IPWidgetView::~IPWidgetView() {
    ShownWidgetViews<IPWidgetView>::remove(widget_.id, this);
}

IPWidgetView* IPWidgetView::shown(const Uuid& widget) {
    return ShownWidgetViews<IPWidgetView>::find(widget);
}

// Puts the live text and symbol into a copy, leaving the widget's own configuration as it was set.
// An error message takes the place of the text.
IPConfiguration IPWidgetView::displayConfiguration() const {
    IPConfiguration c = widget_.configuration;
    c.text = dataSource_.errorMessage().value_or(dataSource_.currentText());
    c.iconName = dataSource_.currentIcon();
    return c;
}

// Replaces the content and records what it shows, for dataSourceChanged to compare with. Both
// branches set a new frame callback, since the one left by a vertical tile still points to the
// deleted tile. The vertical tile keeps receiving mouse events, as its hover depends on enter and
// leave.
void IPWidgetView::rebuild() {
    delete content_;
    const IPConfiguration c = displayConfiguration();
    shownText_ = c.text;
    shownIcon_ = c.iconName;
    shownRows_ = dataSource_.rows();
    if (dockState_.orientation() == DockOrientation::vertical) {
        auto* tile = new IPVerticalWidgetView(shownRows_, c, dockState_, this);
        // The new tile gets the last known frame at once, so its tooltip has a position before the
        // next frame report.
        tile->setIconFrame(widgetFrame_);
        frameReporter_->setFrameChanged([this, tile](const Rect& frame) {
            widgetFrame_ = frame;
            tile->setIconFrame(frame);
        });
        content_ = tile;
    } else {
        frameReporter_->setFrameChanged([this](const Rect& frame) { widgetFrame_ = frame; });
        content_ = new BaseTextIconWidgetView(c, dockState_, {}, this);
    }
    // Clicks go to the widget's host, so the widget drags like an icon and taps through it.
    content_->setAttribute(Qt::WA_TransparentForMouseEvents,
                           dockState_.orientation() == DockOrientation::horizontal);
    content_->setGeometry(rect());
    frameReporter_->setGeometry(rect());
    frameReporter_->lower();
    content_->show();
}

void IPWidgetView::dataSourceChanged() {
    const IPConfiguration c = displayConfiguration();
    const bool vertical = dockState_.orientation() == DockOrientation::vertical;
    // Rows count only in a vertical dock; the horizontal view shows just the text and the symbol.
    if (c.text == shownText_ && c.iconName == shownIcon_ && (!vertical || dataSource_.rows() == shownRows_))
        return;
    const bool lengthChanges = c.text != shownText_ || c.iconName != shownIcon_;
    rebuild();
    if (lengthChanges) dockState_.setLayoutRefreshToken(dockState_.layoutRefreshToken() + 1);
}

// Copies only for a tap that is waiting. Clearing the flag first keeps later refreshes on the tick
// from copying again.
void IPWidgetView::loadingChanged(bool loading) {
    if (loading || !waitingForRefresh_) return;
    waitingForRefresh_ = false;
    copyAddresses();
}

void IPWidgetView::showEvent(QShowEvent*) {
    dataSource_.update(widget_.configuration);
}

void IPWidgetView::resizeEvent(QResizeEvent*) {
    if (content_) content_->setGeometry(rect());
    frameReporter_->setGeometry(rect());
}

// The flag is set before the lookup starts, so the end of loading finds it. Local mode only reads
// the interfaces again, with no answer to wait for, and copies right away.
void IPWidgetView::handleTap() {
    waitingForRefresh_ = widget_.configuration.mode != IPAddressMode::local;
    dataSource_.fetchPublicAddress();
    if (!waitingForRefresh_) copyAddresses();
}

// Without any address nothing is copied and no tooltip appears. The environment's clipboard comes
// first, then the one of the window that holds this dock.
void IPWidgetView::copyAddresses() {
    const auto text = dataSource_.displayText();
    if (!text) return;
    platform::Clipboard* clipboard = IPWidgetEnvironment::shared().clipboard;
    if (!clipboard) {
        if (const auto window = customWindowOf(dockState_))
            clipboard = window->context().services.widgetMenus.clipboard;
    }
    if (clipboard) clipboard->write({{platform::Clipboard::kTextType, bytesFromString(*text)}});
    TooltipRequest request;
    request.text = "Copied";
    request.iconSystemName = "checkmark.circle.fill";
    request.iconColor = *Color::systemColor("green");
    request.delay = 0;
    request.hideAfter = 1.5;
    showWidgetTooltip(dockState_, widgetFrame_, request);
}

std::shared_ptr<CustomWindow> IPWidgetView::dockWindow() const {
    return customWindowOf(dockState_);
}

}  // namespace wharfside
