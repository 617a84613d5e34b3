#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace wharfside {

// The platform's named text styles, in the design's points (one pixel each).
enum class TextStyle { largeTitle, title2, title3, headline, body, callout, subheadline, caption, caption2 };

// The widget's font in the style's size and the weight (the headline is semibold of its own).
QFont textStyleFont(const QWidget& widget, TextStyle style, QFont::Weight weight = QFont::Normal);
// A label in that font and colour that wraps and asks for the height its lines need.
QLabel* styledLabel(const QString& text, TextStyle style, QFont::Weight weight, QColor color,
                    QWidget* parent);

}  // namespace wharfside
