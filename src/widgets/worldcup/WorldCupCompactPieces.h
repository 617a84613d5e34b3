#pragma once

#include <QColor>
#include <QWidget>

#include <utility>

#include "widgets/core/CachedPicture.h"
#include "widgets/worldcup/WCMatch.h"

class QPainter;

namespace wharfside {

class FlagView;
class SpinningBallView;
class WCTextLine;

// The cell's rounded ground: a gradient, a border in gold (red while live) and a light veil on
// hover.
class WorldCupCompactBackground : public QWidget {
  public:
    static constexpr double kCornerRadius = 11;

    WorldCupCompactBackground(bool isLive, bool isHovered, QWidget* parent = nullptr);

    void setLive(bool isLive);
    // At once; a cell that fades its hover sets the amount on the way.
    void setHovered(bool isHovered);
    bool isLive() const { return isLive_; }
    bool isHovered() const { return isHovered_; }
    // How far the hover look is drawn, 0 (none) to 1 (whole).
    void setHoverAmount(double amount);
    double hoverAmount() const { return hoverAmount_; }

    QColor borderColor() const;
    double borderWidth() const;
    bool showsVeil() const { return hoverAmount_ > 0; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void paintGround(QPainter& painter) const;

    bool isLive_;
    bool isHovered_;
    double hoverAmount_;
    // Drawn for the live look and the hover.
    CachedPicture<std::pair<bool, double>> drawn_;
};

// One team of the cell: its flag over its short code.
class WorldCupCompactTeamBadge : public QWidget {
  public:
    WorldCupCompactTeamBadge(const WCTeam& team, double size, QWidget* parent = nullptr);

    double codeSize() const;
    double codeFrameWidth() const;
    double badgeWidth() const;
    const FlagView& flag() const { return *flag_; }
    const WCTextLine& code() const { return *code_; }

  private:
    double size_;
    FlagView* flag_;
    WCTextLine* code_;
};

// The cell's middle: a status line (with the spinning ball while live) over a large primary text.
class WorldCupCompactCenter : public QWidget {
  public:
    WorldCupCompactCenter(const QString& status, const QString& primary, QColor accent, bool showBall,
                          double iconSize, QWidget* parent = nullptr);

    double statusSize() const;
    double primarySize() const;
    double ballSize() const;
    double minimumCenterWidth() const;
    // New texts in the same look: only the lines that changed are drawn again.
    void setTexts(const QString& status, const QString& primary);
    const WCTextLine& status() const { return *status_; }
    const WCTextLine& primary() const { return *primary_; }
    // The ball, when the status row has one.
    const SpinningBallView* ball() const { return ball_; }

  private:
    double iconSize_;
    WCTextLine* status_;
    WCTextLine* primary_;
    SpinningBallView* ball_ = nullptr;
};

}  // namespace wharfside
