#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dock/views/MenuEntries.h"
#include "dock/views/WidgetView.h"
#include "platform/NotificationCenter.h"
#include "widgets/worldcup/WCCellState.h"
#include "widgets/worldcup/WorldCupExpandedPanel.h"
#include "widgets/worldcup/WorldCupWidget.h"

class QVariantAnimation;

namespace wharfside {

namespace platform {
class Scheduler;
}
class CountdownTimer;
class DockState;
class GoalCelebrationView;
class WorldCupCompactBackground;
class WorldCupCompactCenter;
class WCTextLine;
struct DockContext;

// What a cell works with; the program's cells take the shared services and the dock's host.
struct WorldCupCellServices {
    WorldCupPanelServices panel;
    platform::Scheduler& scheduler;
    platform::NotificationCenter& notifications;
    // The dock's services, known once the dock placed the cell; none outside a dock.
    std::function<DockContext*()> dockContext;
    // The dock's entries of the widget's menu.
    std::function<std::vector<MenuEntry>()> dockMenuEntries;
};

// The world cup in one dock cell: the match that matters now (or a title), as a wide row in a
// horizontal dock and a square in a vertical one, on the cell's ground. A tap opens the panel, the
// menu offers the settings and a refresh, a celebrated goal throws confetti. Shown, it starts the
// schedule, its own countdown and its place among the live cells; hidden, it gives the last two up.
class WorldCupWidgetView final : public QWidget, public WidgetContentMenu {
  public:
    WorldCupWidgetView(WorldCupWidget widget, DockState& dockState, WorldCupCellServices services,
                       QWidget* parent = nullptr);
    ~WorldCupWidgetView() override;

    // The cell of a widget on screen, for its taps; none when it shows nowhere.
    static WorldCupWidgetView* shown(const Uuid& widget);

    const WorldCupWidget& widget() const { return widget_; }
    WCCellState cellState() const;
    // The tooltip and accessible name of the state.
    QString summary() const;
    double badgeSize() const;
    double rowSpacing() const;
    double sidePadding() const;

    void togglePanel();
    void showPanel();
    bool isPanelShown() const { return popup_ != nullptr && popup_->isVisible(); }
    WorldCupPanelPopup* popup() const { return popup_; }
    int goalTrigger() const { return goalTrigger_; }
    const GoalCelebrationView& celebration() const { return *celebration_; }
    const CountdownTimer& countdown() const { return *countdown_; }
    const WorldCupCompactBackground& background() const { return *background_; }
    QWidget* content() const { return content_; }
    // The menu's entries: the widget's own, then the dock's.
    std::vector<MenuEntry> menuEntries() const;
    void popUpMenu(QPoint globalPosition) override;
    // A goal of the live service: celebrated as this cell's settings say.
    void goalScored(const std::string& matchId);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void rebuild();
    // Whether the shown pieces can show the state by their texts alone.
    bool keepsPieces(const WCCellState& state) const;
    void refreshTexts(const WCCellState& state);
    void openSettings() const;
    QWidget* buildHorizontal(const WCCellState& state);
    QWidget* buildVertical(const WCCellState& state);

    WorldCupWidget widget_;
    DockState& dockState_;
    WorldCupCellServices services_;
    std::unique_ptr<CountdownTimer> countdown_;
    WorldCupCompactBackground* background_;
    QWidget* content_ = nullptr;
    // The pieces whose texts change while the content stays: the middle of a wide match row, and the
    // title's second line or a square's score.
    QPointer<WorldCupCompactCenter> center_;
    QPointer<WCTextLine> textLine_;
    GoalCelebrationView* celebration_;
    QPointer<WorldCupPanelPopup> popup_;
    QVariantAnimation* hover_;
    int goalTrigger_ = 0;
    bool onScreen_ = false;
    // What the content shows, so that a tick or a dock change that alters nothing keeps it (and its
    // turning ball) as it is.
    std::optional<WCCellState> shownState_;
    DockOrientation shownOrientation_ = DockOrientation::horizontal;
    double shownIconSize_ = 0;
    platform::ObserverRegistration showPanelObserver_;
};

}  // namespace wharfside
