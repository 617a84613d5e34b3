#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "platform/Color.h"
#include "widgets/worldcup/WCCellState.h"
#include "widgets/worldcup/WorldCupConfiguration.h"

namespace wharfside {

class SpinningBallView;
class WCIcon;
class WCTextLine;
class WorldCupPanelTeam;

// What the hero card shows of a state; texts as drawn (the status label upper-cased).
struct WorldCupHeroContent {
    // A match to lay out; none for the title look.
    std::optional<WCMatch> match;
    QString status;
    bool ball = false;
    Color accent;
    QString big;
    QString small;
    QString stage;
    // The venue row's text, when the match has a venue.
    std::optional<QString> venue;
    // The title look's line under "World Cup 2026".
    QString emptyText;

    static WorldCupHeroContent of(const WCCellState& state, bool twentyFourHour);
};

// The large card at the top of the world cup panel: the match that matters most now, or a title when
// there is none. It only lays out the state it is given; it keeps no timer.
class WorldCupHeroCard : public QWidget {
  public:
    static constexpr int kScoreWidth = 104;

    WorldCupHeroCard(const WCCellState& state, const WorldCupConfiguration& config,
                     QWidget* parent = nullptr);

    const WorldCupHeroContent& content() const { return content_; }
    QColor borderColor() const;

    // The pieces of the match look (none in the title look).
    const WCTextLine* statusLabel() const { return status_; }
    const WCTextLine* stageLabel() const { return stage_; }
    const WCTextLine* bigText() const { return big_; }
    const WCTextLine* smallText() const { return small_; }
    const WCTextLine* venueText() const { return venue_; }
    const SpinningBallView* ball() const { return ball_; }
    const WorldCupPanelTeam* home() const { return home_; }
    const WorldCupPanelTeam* away() const { return away_; }
    const QWidget* scoreBlock() const { return scoreBlock_; }
    // The pieces of the title look.
    const WCTextLine* title() const { return title_; }
    const WCTextLine* emptyText() const { return emptyText_; }
    const WCIcon* icon() const { return icon_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void buildMatchLook();
    void buildTitleLook();

    WorldCupHeroContent content_;
    WCTextLine* status_ = nullptr;
    WCTextLine* stage_ = nullptr;
    WCTextLine* big_ = nullptr;
    WCTextLine* small_ = nullptr;
    WCTextLine* venue_ = nullptr;
    SpinningBallView* ball_ = nullptr;
    WorldCupPanelTeam* home_ = nullptr;
    WorldCupPanelTeam* away_ = nullptr;
    QWidget* scoreBlock_ = nullptr;
    WCTextLine* title_ = nullptr;
    WCTextLine* emptyText_ = nullptr;
    WCIcon* icon_ = nullptr;
};

}  // namespace wharfside
