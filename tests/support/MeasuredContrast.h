#pragma once

// Contrast as a screenshot shows it: the ground is the most common colour of an area, the ink the
// colour (seen on three pixels or more, so a glyph's core and not its blended edge) farthest from it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dock/views/Legibility.h"

namespace wharfside::testing {

struct MeasuredContrast {
    QColor ground;
    QColor ink;
    double ratio = 1;
};

inline MeasuredContrast measureContrast(const QImage& picture, const QRect& area) {
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y) | 0xff000000u];
    MeasuredContrast measured;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) most = count, measured.ground = QColor::fromRgb(colour);
    measured.ink = measured.ground;
    for (const auto& [colour, count] : counts)
        if (count >= 3 && contrastRatio(QColor::fromRgb(colour), measured.ground) > measured.ratio) {
            measured.ratio = contrastRatio(QColor::fromRgb(colour), measured.ground);
            measured.ink = QColor::fromRgb(colour);
        }
    return measured;
}

// Where a widget draws its own text, in its coordinates; none for a widget that draws none (a button
// whose title is a label of its own, measured as such). A push button's title is measured beside its
// symbol, a check box's beside its box.
inline std::optional<QRect> ownTextArea(const QWidget& widget, QString& text) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        text = label->text();
        return label->contentsRect();
    }
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    if (!button || !button->findChildren<QLabel*>().isEmpty()) return std::nullopt;
    text = button->text();
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const bool check = qobject_cast<const QCheckBox*>(button);
        return button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
    }
    const QRect inside = button->rect().adjusted(3, 3, -3, -3);
    if (button->icon().isNull()) return inside;
    const int textWidth = button->fontMetrics().horizontalAdvance(text);
    const int symbol = button->iconSize().width() + 4;
    const int left = inside.center().x() - (symbol + textWidth) / 2 + symbol;
    return QRect(left, inside.top(), std::min(textWidth, inside.right() - left), inside.height());
}

// Each enabled label and button with text that `top` shows, measured in a picture of `top`: its
// kind and text, and what the picture shows there. A label's ink is the colour it draws its text in
// (a small font's glyphs never reach it on any pixel), over the ground the picture shows; a
// button's, which its style may draw in any colour, is the picture's.
struct ShownText {
    std::string text;
    MeasuredContrast contrast;
};
inline std::vector<ShownText> measureShownTexts(QWidget& top) {
    const QImage picture = top.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double scale = picture.width() / double(std::max(1, top.width()));
    std::vector<ShownText> shown;
    for (QWidget* widget : top.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&top) || !widget->isEnabled() || widget->visibleRegion().isEmpty()) continue;
        QString text;
        const auto own = ownTextArea(*widget, text);
        if (!own || text.trimmed().isEmpty()) continue;
        const QRect area = own->intersected(widget->visibleRegion().boundingRect());
        if (area.isEmpty()) continue;
        const QPoint at = widget->mapTo(&top, area.topLeft());
        const QRect onPicture(QPoint(int(at.x() * scale), int(at.y() * scale)), area.size() * scale);
        MeasuredContrast contrast = measureContrast(picture, onPicture);
        if (qobject_cast<QLabel*>(widget)) {
            contrast.ink = drawnOver(widget->palette().color(widget->foregroundRole()), contrast.ground);
            contrast.ratio = contrastRatio(contrast.ink, contrast.ground);
        }
        shown.push_back(
            {std::string(widget->metaObject()->className()) + " \"" + text.toStdString() + "\"", contrast});
    }
    return shown;
}

}  // namespace wharfside::testing
