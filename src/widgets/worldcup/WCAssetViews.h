#pragma once

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "widgets/worldcup/WCMatch.h"

class QPainter;

namespace wharfside {

class FlagAssetManager;

// Draws the single-colour icon `name` ("wcicon-…") stretched to `box` in `tint`; nothing when the
// icon is missing.
void paintWCIcon(QPainter& painter, const QString& name, const QRectF& box, const QColor& tint);
// Whether the resources hold the icon.
bool hasWCIcon(const QString& name);

// A team as a round badge: its flag clipped to a circle, or a neutral disc with "TBD" for a side not
// decided and a flag icon for a team whose flag is missing.
class FlagView : public QWidget {
  public:
    FlagView(WCTeam team, double size, QWidget* parent = nullptr, FlagAssetManager* assets = nullptr);

    const WCTeam& team() const { return team_; }
    double diameter() const { return size_; }
    bool showsFlag() const { return hasFlag_; }
    double ringWidth() const;
    // The size of "TBD" and the edge of the flag icon in the fallback look.
    double placeholderTextSize() const;
    double fallbackIconEdge() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    WCTeam team_;
    double size_;
    FlagAssetManager& assets_;
    bool hasFlag_ = false;
};

// One of the world cup's icons in a square, tinted with the colour it is given.
class WCIcon : public QWidget {
  public:
    WCIcon(const QString& name, double size, QColor tint, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    double edge() const { return size_; }
    QColor tint() const { return tint_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString name_;
    double size_;
    QColor tint_;
};

// The football of live matches: one turn per 1.1 s while it spins and is on screen; stopping turns it
// back to rest.
class SpinningBallView : public QWidget {
  public:
    // Seconds of a steady clock; tests hand in their own.
    using Clock = std::function<double()>;
    static constexpr double kTurnSeconds = 1.1;
    static constexpr double kRestSeconds = 0.35;

    SpinningBallView(double size, bool spinning, QWidget* parent = nullptr, Clock clock = {});

    double edge() const { return size_; }
    bool isSpinning() const { return spinning_; }
    void setSpinning(bool spinning);
    // Degrees, 0 at rest.
    double angle() const { return angle_; }
    // Whether frames are being drawn.
    bool isAnimating() const { return frames_.isActive(); }
    // Moves the turn on to the clock's time (the frame timer calls it).
    void step();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void startMotion();

    double size_;
    bool spinning_;
    Clock clock_;
    double angle_ = 0;
    // Where the turn or the return to rest began.
    double motionStart_ = 0;
    double angleAtStart_ = 0;
    QTimer frames_;
};

}  // namespace wharfside
