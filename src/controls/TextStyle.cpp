#include "controls/TextStyle.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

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
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    // Wrapped lines take the height they need at the width they get; the text is never cut off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    result->setSizePolicy(policy);
    return result;
}

}  // namespace wharfside
