#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <string>

#include "platform/Color.h"
#include "widgets/worldcup/WCMatch.h"

class QPainter;

namespace wharfside {

// The world cup's accents: countdowns, results and trophies; the next match and empty states; live
// matches.
inline constexpr Color kWCGold{0.96, 0.77, 0.22, 1};
inline constexpr Color kWCGreen{0.36, 0.86, 0.62, 1};
inline constexpr Color kWCRed{1.0, 0.28, 0.22, 1};

// The panel's grounds: its window and, lightest of them all, the hero card's green end.
inline const QColor kWCPanelBackground = QColor::fromRgbF(0.08f, 0.08f, 0.08f);
inline const QColor kWCHeroSurfaceStart = QColor::fromRgbF(0.13f, 0.14f, 0.13f);
inline const QColor kWCHeroSurfaceEnd = QColor::fromRgbF(0.05f, 0.24f, 0.15f);
// A colour of the panel's text as it reads at 4.5:1 on the lightest of its grounds, and so on every
// one of them: the colour itself, or taken toward white as far as it takes. White at an opacity is
// the panel's quieter text.
QColor wcOnPanel(const QColor& colour);
QColor wcOnPanel(double whiteOpacity);

// A team's short code: "TBD" for a side not decided, else its flag code without "gb-" in upper
// case, else the first three characters of its name in upper case.
QString wcTeamCode(const WCTeam& team);
// "To be decided" for a side not decided, else the team's name.
QString wcTeamNameLine(const WCTeam& team);

// How a line of text is set: the design's size in points (one pixel each), weight and rounded look.
struct WCFontStyle {
    double size = 13;
    QFont::Weight weight = QFont::Normal;
    bool rounded = false;
};
// The system font in a style; sizes below a pixel are kept to a pixel. The rounded look and equal
// digit widths are the system font's own: the desktop has no rounded design of its font.
QFont wcFont(const WCFontStyle& style);
// The caption and headline text styles of the world cup views.
WCFontStyle wcCaptionStyle();
WCFontStyle wcHeadlineStyle();

// One line of text that first shrinks, down to a share of its size, and is then cut with an
// ellipsis to fit its width. Its size hint is the whole text at full size.
class WCTextLine : public QWidget {
  public:
    WCTextLine(const QString& text, WCFontStyle style, QColor color, double minimumScale = 1.0,
               QWidget* parent = nullptr);

    QString text() const { return text_; }
    // Draws the new text (its line alone); the same text draws nothing.
    void setText(const QString& text);
    const WCFontStyle& style() const { return style_; }
    QColor color() const { return color_; }
    double minimumScale() const { return minimumScale_; }
    void setAlignment(Qt::Alignment alignment);
    // Several lines, broken at words, their height following the width.
    void setWraps(bool wraps);

    // The size the text is drawn at in the present width, and the text as drawn.
    double shownSize() const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wraps_; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    WCFontStyle style_;
    QColor color_;
    double minimumScale_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool wraps_ = false;
};

// A rounded rectangle filled or stroked inside its edge, as the world cup's cards and rows draw
// them: the stroke is inset by half its width so it stays within `bounds`.
void wcStrokeInside(QPainter& painter, const QRectF& bounds, double radius, const QColor& color,
                    double width);

}  // namespace wharfside
