#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/Date.h"
#include "widgets/worldcup/WCCellState.h"
#include "widgets/worldcup/WorldCupConfiguration.h"

class QAbstractButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace wharfside {

namespace platform {
class Clock;
}
class FlagAssetManager;
class LiveMatchService;
class ScheduleStore;
class WCTextLine;
class WorldCupHeroCard;
class WorldCupMatchRow;
class WorldCupPanelEmptyState;

// What a panel reads; the program's panels take the shared services.
struct WorldCupPanelServices {
    ScheduleStore& store;
    LiveMatchService& live;
    const platform::Clock& clock;
    FlagAssetManager& flags;

    static WorldCupPanelServices shared();
};

// "2 hr. ago", "5 min. ago": how long ago `date` was, in the largest whole unit, in the user's
// locale's short form.
QString wcRelativeShortText(Date date, Date now);

// The world cup's expanded panel: a header with the scope and a refresh button, the hero card and the
// "Live now", "Upcoming" and "Recent results" sections (or a message when all are empty), and the
// sources' line. Rebuilt whenever the schedule or the live scores change; no timer of its own.
class WorldCupExpandedPanel : public QFrame {
  public:
    static constexpr int kWidth = 420;
    static constexpr int kMaxHeight = 540;
    static constexpr std::size_t kUpcomingLimit = 8;
    static constexpr std::size_t kResultsLimit = 6;
    // Around the list's content.
    static constexpr int kListMargin = 14;
    // A team box gives way down to this width, where its code and flag still show.
    static constexpr int kNarrowestTeam = 60;

    struct Section {
        QString title;  // as drawn, upper-cased
        std::vector<WorldCupMatchRow*> rows;
    };

    WorldCupExpandedPanel(WorldCupConfiguration config, WorldCupPanelServices services,
                          QWidget* parent = nullptr);

    // Builds every part again from the services' present values and the clock's time.
    void rebuild();
    // Once a second while shown: the hero card follows the clock (its countdown runs, a kickoff
    // turns it to the match), the rest of the panel and its scroll position stay.
    void tick();

    const WorldCupConfiguration& config() const { return config_; }
    QString scopeText() const;
    bool scopeHasFlag() const { return scopeFlag_ != nullptr; }
    // The relative time of the last fetch; empty without one.
    QString updatedText() const;
    QAbstractButton* refreshButton() const { return refresh_; }
    const WorldCupHeroCard* heroCard() const { return hero_; }
    const std::vector<Section>& sections() const { return sections_; }
    const WorldCupPanelEmptyState* emptyState() const { return empty_; }
    QString attribution() const;
    // Why live scores fail, as the header says it; empty while they work or are off.
    QString liveProblemText() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void buildHeader(QVBoxLayout& frame);
    void buildList();
    void fitColumns();
    void fitHeight();

    WorldCupConfiguration config_;
    WorldCupPanelServices services_;
    QWidget* header_ = nullptr;
    QWidget* scopeFlag_ = nullptr;
    WCTextLine* scope_ = nullptr;
    WCTextLine* updated_ = nullptr;
    WCTextLine* liveProblem_ = nullptr;
    QAbstractButton* refresh_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    WCTextLine* attribution_ = nullptr;
    WorldCupHeroCard* hero_ = nullptr;
    WCCellState heroState_;
    QTimer* ticker_ = nullptr;
    WorldCupPanelEmptyState* empty_ = nullptr;
    std::vector<Section> sections_;
    QVBoxLayout* headerTitle_ = nullptr;
    QVBoxLayout* refreshBlock_ = nullptr;
};

// The panel in a popup beside its cell: above it in a horizontal dock, at its side in a vertical one,
// kept on the cell's screen. A click outside closes it.
class WorldCupPanelPopup : public QFrame {
  public:
    WorldCupPanelPopup(WorldCupConfiguration config, WorldCupPanelServices services,
                       QWidget* parent = nullptr);

    WorldCupExpandedPanel& panel() const { return *panel_; }
    // Shows the popup against the cell's frame on screen (Qt's coordinates).
    void showBeside(const QRect& cell, bool verticalDock);
    // Where the popup goes for a cell: above it (or beside it), inside `screen`.
    static QRect placement(const QRect& cell, const QSize& size, bool verticalDock, const QRect& screen);

  private:
    WorldCupExpandedPanel* panel_;
};

}  // namespace wharfside
