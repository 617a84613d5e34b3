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
// Gives the label the look of a chip: its text in the style and colour on a capsule of the fill,
// outlined by a 1-point line, padded 3 points above and below.
void makeChip(QLabel& label, TextStyle style, QFont::Weight weight, QColor text, QColor fill, QColor outline,
              int horizontalPadding);

// The system font at the design's size (a point of the design is a pixel here) and weight.
QFont systemFont(double points, QFont::Weight weight);
// A caption in the secondary colour, wrapping over as many lines as it needs.
QLabel* makeCaption(const QString& text, QWidget* parent = nullptr);

}  // namespace wharfside
