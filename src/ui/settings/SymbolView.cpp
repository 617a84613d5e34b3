/*
 * Draws a named symbol by looking it up in a table of characters first and, when the table has no
 * entry, by painting an icon from SettingsStyle. The lookup runs anew in each paintEvent, so
 * setSymbol has only to store the name and tint and ask for a repaint. Tint and weight apply to
 * characters; an icon is painted as it comes.
 */
#include "SymbolView.h"

#include <QPainter>
#include <algorithm>

#include "ui/settings/SettingsStyle.h"

namespace wharfside {

SymbolView::SymbolView(std::string symbol, int pointSize, QColor tint, int side, QWidget* parent,
                       QFont::Weight weight)
    : QWidget(parent), symbol_(std::move(symbol)), pointSize_(pointSize), tint_(tint), weight_(weight) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(std::string symbol, QColor tint) {
    symbol_ = std::move(symbol);
    tint_ = tint;
    update();
}

QString SymbolView::glyph(std::string_view symbol) {
    struct Entry {
        std::string_view symbol;
        // One UTF-16 unit, so a character above U+FFFF does not fit here.
        char16_t glyph;
    };
    static constexpr Entry kGlyphs[] = {
        {"accessibility", u'\u267F'},
        {"checkmark.circle.fill", u'\u2714'},
        {"info.circle", u'\u24D8'},
        {"xmark", u'\u2715'},
        {"envelope.fill", u'\u2709'},
        {"arrow.up.right", u'\u2197'},
        {"arrow.up.right.square.fill", u'\u2197'},
        {"sparkles", u'\u2726'},
        {"square.grid.3x3", u'\u25A6'},
        {"line.horizontal.3", u'\u2630'},
        {"square.fill", u'\u25A0'},
        {"play.rectangle", u'\u25B6'},
        {"checkmark.shield.fill", u'\u2714'},
        {"xmark.shield.fill", u'\u2715'},
        {"clock.fill", u'\u25F7'},
        {"circle", u'\u25CB'},
        {"checkmark.circle", u'\u2714'},
        {"doc.badge.plus", u'\u2295'},
        {"arrow.clockwise", u'\u21BB'},
        {"heart.fill", u'\u2665'},
        {"checkmark.seal.fill", u'\u2714'},
        {"icloud.and.arrow.up", u'\u2601'},
        {"exclamationmark.triangle.fill", u'\u26A0'},
        {"checkmark", u'\u2713'},
        {"chevron.right", u'\u203A'},
        {"chevron.down", u'\u2304'},
    };
    // Names must match in full: "info.circle" has a character, while "info.circle.fill" falls
    // through to the empty string and so to the icon.
    for (const auto& entry : kGlyphs)
        if (entry.symbol == symbol) return QString(QChar(entry.glyph));
    return {};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const QString text = glyph(symbol_); !text.isEmpty()) {
        QFont font = this->font();
        // Despite its name, pointSize_ is applied in pixels.
        font.setPixelSize(pointSize_);
        font.setWeight(weight_);
        painter.setFont(font);
        painter.setPen(tint_);
        painter.drawText(rect(), Qt::AlignCenter, text);
        return;
    }
    const QIcon icon = SettingsStyle::symbolIcon(symbol_);
    if (icon.isNull()) return;
    // The icon gets 4 pixels more than the character size but never outgrows the widget: 56 in a
    // square of 64 gives 60, drawn from 2, 2; 16 in a square of 18 gives 18.
    const int side = std::min({pointSize_ + 4, width(), height()});
    icon.paint(&painter, QRect((width() - side) / 2, (height() - side) / 2, side, side));
}

}  // namespace wharfside
