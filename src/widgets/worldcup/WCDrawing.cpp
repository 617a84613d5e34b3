/*
 * Sets the text, fonts and colours of the world cup views and draws a line of text that fits
 * itself to its width. Measuring and painting both go through wcFont, so a size found to fit is
 * the size drawn. For a single line, paintEvent takes the size from shownSize and the text from
 * shownText; a wrapping one skips both and lets its height follow from heightForWidth. The fit is
 * kept nowhere: it is worked out anew from the present text and width.
 */
#include "widgets/worldcup/WCDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "dock/views/Legibility.h"

namespace wharfside {

QString wcTeamCode(const WCTeam& team) {
    if (team.isPlaceholder) return QStringLiteral("TBD");
    // "gb-eng" gives "ENG". The prefix goes before upper-casing because the removal is
    // case-sensitive.
    if (team.isoCode) return QString::fromStdString(*team.isoCode).remove(QStringLiteral("gb-")).toUpper();
    return QString::fromStdString(team.displayName).left(3).toUpper();
}

QString wcTeamNameLine(const WCTeam& team) {
    return team.isPlaceholder ? QStringLiteral("To be decided") : QString::fromStdString(team.displayName);
}

QFont wcFont(const WCFontStyle& style) {
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(style.size))));
    font.setWeight(style.weight);
    return font;
}

WCFontStyle wcCaptionStyle() {
    return {10, QFont::Normal, false};
}

QColor wcOnPanel(const QColor& colour) {
    return legibleOn(colour, kWCHeroSurfaceEnd);
}

QColor wcOnPanel(double whiteOpacity) {
    return wcOnPanel(QColor::fromRgbF(1, 1, 1, float(whiteOpacity)));
}

WCFontStyle wcHeadlineStyle() {
    return {13, QFont::DemiBold, false};
}

WCTextLine::WCTextLine(const QString& text, WCFontStyle style, QColor color, double minimumScale,
                       QWidget* parent)
    : QWidget(parent),
      text_(text),
      style_(style),
      color_(color),
      minimumScale_(std::clamp(minimumScale, 0.05, 1.0)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The widget's own font stays at full size; sizeHint and heightForWidth measure with it, so
    // shrinking in paintEvent does not feed back into the layout.
    setFont(wcFont(style_));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void WCTextLine::setText(const QString& text) {
    if (text == text_) return;
    // Taken before the text changes, so that the layout is disturbed only when the new text needs
    // a different size.
    const QSize before = sizeHint();
    text_ = text;
    if (sizeHint() != before) updateGeometry();
    update();
}

void WCTextLine::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void WCTextLine::setWraps(bool wraps) {
    wraps_ = wraps;
    QSizePolicy policy(QSizePolicy::Preferred, wraps ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    updateGeometry();
}

double WCTextLine::shownSize() const {
    if (wraps_) return style_.size;
    const double full = QFontMetricsF(wcFont(style_)).horizontalAdvance(text_);
    // Also catches empty text, whose advance of 0 must not reach the division below.
    if (full <= width() || full <= 0) return style_.size;
    // A font's width does not follow its size in proportion (its sizes are rounded, its glyphs
    // hinted), so the proportional size may still be a little too wide: it steps down until the
    // text fits, cut only when even the smallest size does not.
    const double smallest = style_.size * minimumScale_;
    // At size 20, a 200 pixel text in 150 pixels with a minimum scale of 0.5 is first tried at 15;
    // a miss takes off 0.3 (2%), and 10 is the floor. With a scale of 1 the loop does not run and
    // the text is cut at full size.
    double size = std::max(smallest, style_.size * width() / full);
    WCFontStyle shown = style_;
    for (int step = 0; step < 40 && size > smallest; ++step) {
        shown.size = size;
        if (QFontMetricsF(wcFont(shown)).horizontalAdvance(text_) <= width()) return size;
        size = std::max(smallest, size - std::max(0.25, size * 0.02));
    }
    return smallest;
}

QString WCTextLine::shownText() const {
    if (wraps_) return text_;
    WCFontStyle shown = style_;
    shown.size = shownSize();
    return QFontMetricsF(wcFont(shown)).elidedText(text_, Qt::ElideRight, width());
}

QSize WCTextLine::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height()))};
}

QSize WCTextLine::minimumSizeHint() const {
    // A line gives way to its neighbours: it shrinks and is cut rather than pushing them.
    return {0, sizeHint().height()};
}

int WCTextLine::heightForWidth(int width) const {
    if (!wraps_) return sizeHint().height();
    // The huge height leaves the width as the one limit on where lines break.
    const QRectF box = QFontMetricsF(font()).boundingRect(QRectF(0, 0, std::max(width, 1), 1e6),
                                                          int(alignment_) | Qt::TextWordWrap, text_);
    return int(std::ceil(box.height()));
}

void WCTextLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_);
    if (wraps_) {
        painter.setFont(font());
        painter.drawText(rect(), int(alignment_) | Qt::TextWordWrap, text_);
        return;
    }
    WCFontStyle shown = style_;
    shown.size = shownSize();
    painter.setFont(wcFont(shown));
    painter.drawText(rect(), int(alignment_) | Qt::TextSingleLine, shownText());
}

void wcStrokeInside(QPainter& painter, const QRectF& bounds, double radius, const QColor& color,
                    double width) {
    const double inset = width / 2;
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The path's radius shrinks with the inset so that the outer edge keeps the asked one: radius
    // 12 and width 2 give 11 on the path.
    const double r = std::max(0.0, radius - inset);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), r, r);
    painter.restore();
}

}  // namespace wharfside
