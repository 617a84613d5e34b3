#include "controls/TextStyle.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <cmath>

#include "controls/ControlPalette.h"
#include "dock/views/Legibility.h"

namespace wharfside {

namespace {

int pointSize(TextStyle style) {
    switch (style) {
        case TextStyle::largeTitle:
            return 26;
        case TextStyle::title2:
            return 17;
        case TextStyle::title3:
            return 15;
        case TextStyle::headline:
        case TextStyle::body:
            return 13;
        case TextStyle::callout:
            return 12;
        case TextStyle::subheadline:
            return 11;
        case TextStyle::caption:
            return 10;
        case TextStyle::caption2:
            return 9;
    }
    return 13;
}

}  // namespace

QFont textStyleFont(const QWidget& widget, TextStyle style, QFont::Weight weight) {
    QFont result = widget.font();
    result.setPixelSize(pointSize(style));
    result.setWeight(style == TextStyle::headline && weight == QFont::Normal ? QFont::DemiBold : weight);
    return result;
}

QLabel* styledLabel(const QString& text, TextStyle style, QFont::Weight weight, QColor color,
                    QWidget* parent) {
    auto* result = new QLabel(text, parent);
    result->setFont(textStyleFont(*result, style, weight));
    result->setWordWrap(true);
    result->setTextFormat(Qt::PlainText);
    // Inside a button a label draws in the button's text role: the colour holds for both.
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    result->setPalette(palette);
    // Wrapped lines take the height they need at the width they get; the text is never cut off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    result->setSizePolicy(policy);
    return result;
}

void makeChip(QLabel& label, TextStyle style, QFont::Weight weight, QColor text, QColor fill, QColor outline,
              int horizontalPadding) {
    const auto css = [](const QColor& color) {
        return QString("rgba(%1, %2, %3, %4)")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(QString::number(color.alphaF(), 'f', 3));
    };
    // The text reads on the chip's fill over the window and over a control background alike.
    for (const auto role : {QPalette::Window, QPalette::Base})
        text = legibleOn(text, drawnOver(fill, label.palette().color(role)));
    label.setTextFormat(Qt::PlainText);
    label.setFont(textStyleFont(label, style, weight));
    // The outline takes one of the padding's points on each side.
    const int height = label.fontMetrics().height() + 2 * 3;
    label.setStyleSheet(
        QString("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: %4px;"
                " padding: 2px %5px; }")
            .arg(css(text), css(fill), css(outline))
            .arg(height / 2)
            .arg(horizontalPadding - 1));
    label.setFixedHeight(height);
    label.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The design's sizes are points of a screen where a point is a pixel.
QFont systemFont(double points, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(int(std::lround(points)));
    font.setWeight(weight);
    return font;
}

QLabel* makeCaption(const QString& text, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    caption->setWordWrap(true);
    caption->setFont(systemFont(11, QFont::Normal));
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText,
                     ControlPalette{palette}.legibleOnGrounds(palette.color(QPalette::PlaceholderText)));
    caption->setPalette(palette);
    return caption;
}

}  // namespace wharfside
