#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <string_view>

#include "controls/TextStyle.h"

class QLabel;

namespace wharfside {

// What the settings components draw with: the platform's text styles and semantic colours, so the
// pages follow the light and the dark appearance.
namespace SettingsStyle {

using wharfside::TextStyle;

inline QFont font(const QWidget& widget, TextStyle style, QFont::Weight weight = QFont::Normal) {
    return textStyleFont(widget, style, weight);
}
inline QLabel* label(const QString& text, TextStyle style, QFont::Weight weight, QColor color,
                     QWidget* parent) {
    return styledLabel(text, style, weight, color, parent);
}

QColor primary(const QWidget& widget);
QColor secondary(const QWidget& widget);
QColor accent(const QWidget& widget);
// The accent colour for text and links, legible on the window and on control backgrounds.
QColor accentText(const QWidget& widget);
// The accent colour as a fill behind white text (a selected row): deepened until the text reads.
QColor accentFill(const QWidget& widget);
QColor controlBackground(const QWidget& widget);
QColor windowBackground(const QWidget& widget);
QColor orange();
QColor green();
QColor blue();
QColor red();
QColor withOpacity(QColor color, double opacity);
using wharfside::makeChip;

// The desktop theme's icon that stands for the design's symbol of that name, else the program's own
// drawing of it; null when there is neither.
QIcon symbolIcon(std::string_view symbol);

}  // namespace SettingsStyle

// A plain container drawn as a rounded rectangle with a fill and an optional 1-point outline; its
// children lie on it.
class RoundedPlate : public QWidget {
  public:
    RoundedPlate(double radius, QColor fill, QColor outline = Qt::transparent, QWidget* parent = nullptr);
    void setFill(QColor fill);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double radius_;
    QColor fill_;
    QColor outline_;
};

}  // namespace wharfside
