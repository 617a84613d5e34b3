#include "dock/magnification/BandedPainting.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QRegion>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <algorithm>
#include <cmath>
#include <utility>

namespace wharfside {

namespace {

// Rows of an antialiased curve hold a span for each pixel of its edge: twelve rows stay below the
// limit for the shapes a dock draws.
constexpr int kBandDeviceRows = 12;
// A fill of one span a row: below the limit of 96.
constexpr int kSpanBandDeviceRows = 80;
// A scaled picture's fill of three spans a row, its partly covered edges on either side.
constexpr int kPictureBandDeviceRows = 30;

void paintBanded(QPainter& painter, const QRect& area, int deviceRows, const std::function<void()>& paint) {
    // Device rows per logical row, as the painter maps them now.
    const double ratio = std::max(std::abs(painter.deviceTransform().m22()), 1.0);
    const int rows = std::max(1, int(deviceRows / ratio));
    // Only where the painter draws at all: a piece of a frame is clipped to a few rows.
    const QRect drawn = painter.hasClipping() ? area & painter.clipBoundingRect().toAlignedRect() : area;
    if (drawn.height() <= rows) {
        paint();
        return;
    }
    for (int top = drawn.top(); top <= drawn.bottom(); top += rows) {
        painter.save();
        painter.setClipRect(QRect(drawn.left(), top, drawn.width(), std::min(rows, drawn.bottom() + 1 - top)),
                            Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

// The style's scroll bar drawn a band at a time into a picture of the band's height: the style
// clips parts of it for itself, so only the picture's own edge keeps each fill short.
class BandedScrollBarStyle final : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const double ratio = painter && painter->device() ? painter->device()->devicePixelRatioF() : 1;
        if (control != CC_ScrollBar || !option ||
            painter->deviceTransform().type() > QTransform::TxTranslate ||
            option->rect.height() * ratio <= kSpanBandDeviceRows) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect area = option->rect;
        const int rows = std::max(1, int(kSpanBandDeviceRows / ratio));
        for (int top = area.top(); top <= area.bottom(); top += rows) {
            const int height = std::min(rows, area.bottom() + 1 - top);
            QImage band((QSizeF(area.width(), height) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            band.setDevicePixelRatio(ratio);
            band.fill(Qt::transparent);
            {
                QPainter part(&band);
                part.setFont(painter->font());
                part.translate(-area.left(), -top);
                QProxyStyle::drawComplexControl(control, option, &part, widget);
            }
            painter->drawImage(QPoint(area.left(), top), band);
        }
    }
};

const QPaintDevice* drawnOnClear = nullptr;

}  // namespace

DrawnOnClear::DrawnOnClear(const QPaintDevice* device) {
    drawnOnClear = device;
}

DrawnOnClear::~DrawnOnClear() {
    drawnOnClear = nullptr;
}

bool DrawnOnClear::holds(const QPainter& painter) {
    return drawnOnClear && painter.device() == drawnOnClear && painter.opacity() == 1 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

QRegion framePieces(const std::vector<QRectF>& parts, const QRectF& frame, const QRect& bounds,
                    bool horizontal) {
    const QRect span = frame.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(bounds);
    std::vector<std::pair<int, int>> runs;
    runs.reserve(parts.size());
    for (const QRectF& part : parts) {
        const QRect r = QRectF(frame.x() + part.x() * frame.width(), frame.y() + part.y() * frame.height(),
                               part.width() * frame.width(), part.height() * frame.height())
                            .toAlignedRect()
                            .adjusted(-1, -1, 1, 1)
                            .intersected(span);
        if (!r.isEmpty())
            runs.emplace_back(horizontal ? r.left() : r.top(), horizontal ? r.right() : r.bottom());
    }
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<int, int>> joined;
    for (const auto& run : runs) {
        if (!joined.empty() && run.first <= joined.back().second + 2)
            joined.back().second = std::max(joined.back().second, run.second);
        else
            joined.push_back(run);
    }
    while (int(joined.size()) > kMostFramePieces) {
        std::size_t narrowest = 0;
        for (std::size_t i = 1; i + 1 < joined.size(); ++i)
            if (joined[i + 1].first - joined[i].second <
                joined[narrowest + 1].first - joined[narrowest].second)
                narrowest = i;
        joined[narrowest].second = joined[narrowest + 1].second;
        joined.erase(joined.begin() + std::ptrdiff_t(narrowest) + 1);
    }
    QRegion region;
    for (const auto& [from, to] : joined)
        region += horizontal ? QRect(QPoint(from, span.top()), QPoint(to, span.bottom()))
                             : QRect(QPoint(span.left(), from), QPoint(span.right(), to));
    return region;
}

void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& paint) {
    paintBanded(painter, area, kBandDeviceRows, paint);
}

void paintInSpanBands(QPainter& painter, const QRect& area, const std::function<void()>& paint) {
    paintBanded(painter, area, kSpanBandDeviceRows, paint);
}

void paintInPictureBands(QPainter& painter, const QRect& area, const std::function<void()>& paint) {
    paintBanded(painter, area, kPictureBandDeviceRows, paint);
}

void paintScrollBarsInBands(QAbstractScrollArea& area) {
    // A style of the application's kind of its own, which the proxy owns.
    auto* style = new BandedScrollBarStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(&area);
    area.verticalScrollBar()->setStyle(style);
    area.horizontalScrollBar()->setStyle(style);
}

}  // namespace wharfside
