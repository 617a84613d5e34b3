/*
 * Draws one dock cell from a state resolved out of the schedule, the live scores, the
 * configuration and the clock. Changes in the stores, the countdown and the dock all lead to
 * rebuild(), which renews the tooltip and then keeps the content, changes its texts in place or
 * builds it again. Show and hide events decide when the cell can be found for taps, runs its
 * countdown and is entered with the live service. The panel, the goal celebration, the settings
 * and the menu work from the same configuration and services.
 */
#include "widgets/worldcup/WorldCupWidgetView.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QVariantAnimation>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/views/PaintColor.h"
#include "model/DockState.h"
#include "platform/Clock.h"
#include "platform/Notification.h"
#include "widgets/core/GoalCelebrationView.h"
#include "widgets/core/ShownWidgetViews.h"
#include "widgets/worldcup/CountdownTimer.h"
#include "widgets/worldcup/LiveMatchService.h"
#include "widgets/worldcup/ScheduleStore.h"
#include "widgets/worldcup/WCAssetViews.h"
#include "widgets/worldcup/WCDrawing.h"
#include "widgets/worldcup/WorldCupCompactPieces.h"

namespace wharfside {

namespace {

// The separator is an en dash, so 2 and 1 give "2–1".
QString wcCellScore(std::int64_t home, std::int64_t away) {
    return QString::number(home) + QChar(0x2013) + QString::number(away);
}

// What the middle of a match cell shows.
struct WCCellTexts {
    // Borrowed from the state given to wcCellTexts(), so it is valid only while that state lives.
    // Null means there is no match, which is how the builders choose the trophy layout.
    const WCMatch* match = nullptr;
    QString status;
    QString primary;
    Color accent;
    bool ball = false;
};

// Joins several lambdas into one object whose call operator is picked by argument type. std::visit
// needs a call for each alternative, so a state added to the variant without a lambda here fails
// to compile.
template <class... Cases>
struct WCCellVisitor : Cases... {
    using Cases::operator()...;
};
// Lets WCCellVisitor{...} take its template arguments from the lambdas in the braces.
template <class... Cases>
WCCellVisitor(Cases...) -> WCCellVisitor<Cases...>;

// Both the builders and refreshTexts() take their texts from here, so a line changed in place
// reads the same as one built anew. The empty state leaves everything at its default, with a null
// match.
WCCellTexts wcCellTexts(const WCCellState& state, bool twentyFourHour) {
    WCCellTexts texts;
    const auto shortKickoff = [&](const WCMatch& match) {
        return QString::fromStdString(kickoffShortText(match.kickoffUTC, twentyFourHour));
    };
    std::visit(WCCellVisitor{
                   [&](const WCCellState::Live& live) {
                       // Live is the one state that sets the ball and the red accent;
                       // keepsPieces() relies on both depending on the kind of state alone.
                       texts = {&live.match,
                                QStringLiteral("LIVE ") + QString::fromStdString(liveShortLabel(
                                                              live.live.status, live.live.minute)),
                                wcCellScore(live.live.home, live.live.away), kWCRed, true};
                   },
                   [&](const WCCellState::Countdown& countdown) {
                       texts = {&countdown.match, shortKickoff(countdown.match),
                                QString::fromStdString(countdown.text), kWCGold, false};
                   },
                   [&](const WCCellState::NextFixture& next) {
                       texts = {&next.match, shortKickoff(next.match), QStringLiteral("VS"), kWCGreen, false};
                   },
                   [&](const WCCellState::LastResult& last) {
                       // The result is optional: with one the middle reads like "3–0", without one
                       // it reads "FT".
                       const auto& result = last.match.result;
                       texts = {&last.match, QString::fromStdString(last.match.stage.displayName()),
                                result ? wcCellScore(result->ftHome, result->ftAway) : QStringLiteral("FT"),
                                kWCGold, false};
                   },
                   [&](const WCCellState::Empty&) {},
               },
               state.value);
    return texts;
}

// The match a state shows, if any.
const WCMatch* wcCellMatch(const WCCellState& state) {
    // std::visit needs one return type from all the lambdas, hence the cast of the null pointer in
    // the last one.
    return std::visit(WCCellVisitor{
                          [](const WCCellState::Live& live) { return &live.match; },
                          [](const WCCellState::Countdown& countdown) { return &countdown.match; },
                          [](const WCCellState::NextFixture& next) { return &next.match; },
                          [](const WCCellState::LastResult& last) { return &last.match; },
                          [](const WCCellState::Empty&) { return static_cast<const WCMatch*>(nullptr); },
                      },
                      state.value);
}

}  // namespace

// The countdown is built from the services_ member, since the parameter has been moved from by
// then. This works because the class declares services_ before countdown_, and members are
// initialised in that order.
WorldCupWidgetView::WorldCupWidgetView(WorldCupWidget widget, DockState& dockState,
                                       WorldCupCellServices services, QWidget* parent)
    : QWidget(parent),
      widget_(std::move(widget)),
      dockState_(dockState),
      services_(std::move(services)),
      countdown_(std::make_unique<CountdownTimer>(services_.panel.store, services_.scheduler,
                                                  services_.panel.clock)) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    background_ = new WorldCupCompactBackground(false, false, this);
    celebration_ = new GoalCelebrationView(this);
    celebration_->followDock(&dockState_);
    hover_ = new QVariantAnimation(this);
    hover_->setDuration(160);
    hover_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(hover_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { background_->setHoverAmount(value.toDouble()); });

    // These signals need not say what changed: rebuild() resolves the state again and compares it
    // with the one shown, so a signal that alters nothing leaves the content alone.
    connect(&services_.panel.store, &ScheduleStore::changed, this, &WorldCupWidgetView::rebuild);
    connect(&services_.panel.live, &LiveMatchService::changed, this, &WorldCupWidgetView::rebuild);
    connect(&services_.panel.live, &LiveMatchService::goalScored, this,
            [this](const LiveMatchService::GoalEvent& goal) { goalScored(goal.matchId); });
    connect(countdown_.get(), &CountdownTimer::displayChanged, this, &WorldCupWidgetView::rebuild);
    connect(countdown_.get(), &CountdownTimer::targetMatchChanged, this, &WorldCupWidgetView::rebuild);
    connect(&dockState_, &DockState::changed, this, &WorldCupWidgetView::rebuild);
    const std::string id = widget_.id.toString();
    showPanelObserver_ = platform::ObserverRegistration(
        services_.notifications,
        services_.notifications.addObserver(
            kWorldCupShowPanelRequested, [this, id](const platform::Notification& note) {
                const auto& info = note.userInfo();
                // A request is meant for one widget: userInfo must be an object whose widgetID is
                // a string equal to this id. The kinds are checked first because reading a JSON
                // value of another kind as a string throws.
                if (!info.is_object()) return;
                const auto found = info.find("widgetID");
                if (found == info.end() || !found->is_string() || found->get<std::string>() != id) return;
                showPanel();
            }));
    // Comes last, as it uses the background made above; it also gives the cell its content before
    // the first show.
    rebuild();
}

WorldCupWidgetView::~WorldCupWidgetView() {
    // A cell destroyed while shown does not get its own hideEvent() from the base destructor, so
    // what showEvent() registered is taken back here.
    ShownWidgetViews<WorldCupWidgetView>::remove(widget_.id, this);
    // The live service knows cells by widget id, which another view of the same widget shares, so
    // a view that is not on screen must leave that entry alone.
    if (onScreen_) services_.panel.live.removeWidget(widget_.id);
    if (popup_) popup_->close();
}

WorldCupWidgetView* WorldCupWidgetView::shown(const Uuid& widget) {
    return ShownWidgetViews<WorldCupWidgetView>::find(widget);
}

// Resolved from the current time on each call and not cached; shownState_ is what the content was
// last drawn from.
WCCellState WorldCupWidgetView::cellState() const {
    return WCCellState::resolve(services_.panel.store.matches(), services_.panel.live.live(),
                                widget_.configuration, services_.panel.clock.now());
}

QString WorldCupWidgetView::summary() const {
    // A live match at 2 to 1 reads as the home name, "2–1", the away name, a dot and the live
    // label. A last match without a result gives just the two names.
    const WCCellState state = cellState();
    const auto names = [](const WCMatch& match, const QString& between) {
        return QString::fromStdString(match.home.displayName) + between +
               QString::fromStdString(match.away.displayName);
    };
    const QString dot = QString::fromUtf8(" \u00B7 ");
    return std::visit(
        WCCellVisitor{
            [&](const WCCellState::Live& live) {
                return names(live.match, " " + wcCellScore(live.live.home, live.live.away) + " ") + dot +
                       QString::fromStdString(liveShortLabel(live.live.status, live.live.minute));
            },
            [&](const WCCellState::Countdown& countdown) {
                return names(countdown.match, " vs ") + dot + "in " + QString::fromStdString(countdown.text);
            },
            [&](const WCCellState::NextFixture& next) {
                return names(next.match, " vs ") + dot +
                       QString::fromStdString(
                           kickoffLongText(next.match.kickoffUTC, widget_.configuration.twentyFourHourClock));
            },
            [&](const WCCellState::LastResult& last) {
                const auto& result = last.match.result;
                return result ? names(last.match, " " + wcCellScore(result->ftHome, result->ftAway) + " ")
                              : names(last.match, " ");
            },
            [&](const WCCellState::Empty&) { return QStringLiteral("World Cup 2026"); },
        },
        state.value);
}

double WorldCupWidgetView::badgeSize() const {
    const bool horizontal = dockState_.orientation() == DockOrientation::horizontal;
    // At icon size 48 a horizontal dock gives 20.16 and a vertical one 17.28. At 40 both products,
    // 16.8 and 14.4, fall below the floor, so both give 17.
    return std::max(17.0, dockState_.iconSize() * (horizontal ? 0.42 : 0.36));
}

double WorldCupWidgetView::rowSpacing() const {
    // The floor of 5 holds up to an icon size of 62.5; at 64 the spacing is 5.12.
    return std::max(dockState_.iconSize() * 0.08, 5.0);
}

double WorldCupWidgetView::sidePadding() const {
    // The floor of 8 holds up to an icon size of 50; at 64 the padding is 10.24.
    return std::max(dockState_.iconSize() * 0.16, 8.0);
}

// Sets center_ for a match and textLine_ for the empty state, never both. The other one must
// already be null, which rebuild() sees to, because refreshTexts() writes to whichever is set.
QWidget* WorldCupWidgetView::buildHorizontal(const WCCellState& state) {
    const double icon = dockState_.iconSize();
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    const int padding = int(std::lround(sidePadding()));
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(int(std::lround(rowSpacing())));
    const WCCellTexts texts = wcCellTexts(state, widget_.configuration.twentyFourHourClock);
    if (texts.match) {
        row->addWidget(new WorldCupCompactTeamBadge(texts.match->home, badgeSize(), content), 0,
                       Qt::AlignVCenter);
        center_ = new WorldCupCompactCenter(texts.status, texts.primary, paintColor(texts.accent), texts.ball,
                                            icon, content);
        // The stretch of 1 hands the middle the width that the two badges leave over.
        row->addWidget(center_, 1);
        row->addWidget(new WorldCupCompactTeamBadge(texts.match->away, badgeSize(), content), 0,
                       Qt::AlignVCenter);
        return content;
    }
    // Replaces the spacing set above: beside the trophy the gap is fixed and does not grow with
    // the icon size.
    row->setSpacing(8);
    row->addWidget(
        new WCIcon(QStringLiteral("wcicon-trophy"), std::max(icon * 0.4, 18.0), paintColor(kWCGold), content),
        0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addStretch(1);
    lines->addWidget(new WCTextLine(QStringLiteral("World Cup"),
                                    {std::max(icon * 0.22, 10.0), QFont::Bold, false}, Qt::white, 1.0,
                                    content));
    // std::get throws for any other alternative. It holds here because a null match comes only
    // from the empty state.
    textLine_ = new WCTextLine(QString::fromStdString(std::get<WCCellState::Empty>(state.value).text),
                               {std::max(icon * 0.17, 8.0), QFont::DemiBold, false},
                               QColor::fromRgbF(1, 1, 1, 0.68), 1.0, content);
    lines->addWidget(textLine_);
    lines->addStretch(1);
    row->addLayout(lines, 1);
    return content;
}

// The square has room for the primary text alone, so the status line is left out and center_ is
// not set. In the empty state it shows just the trophy, and textLine_ stays null as well.
QWidget* WorldCupWidgetView::buildVertical(const WCCellState& state) {
    const double icon = dockState_.iconSize();
    auto* content = new QWidget(this);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    stack->addStretch(1);
    const WCCellTexts texts = wcCellTexts(state, widget_.configuration.twentyFourHourClock);
    if (!texts.match) {
        stack->addWidget(
            new WCIcon(QStringLiteral("wcicon-trophy"), badgeSize(), paintColor(kWCGold), content), 0,
            Qt::AlignHCenter);
        stack->addStretch(1);
        return content;
    }
    auto* flags = new QHBoxLayout;
    flags->setSpacing(4);
    flags->addStretch(1);
    flags->addWidget(new FlagView(texts.match->home, badgeSize(), content, &services_.panel.flags));
    flags->addWidget(new FlagView(texts.match->away, badgeSize(), content, &services_.panel.flags));
    flags->addStretch(1);
    stack->addLayout(flags);
    // The text is 11.52 at icon size 48, while at 40 the product of 9.6 is raised to 10.
    textLine_ = new WCTextLine(texts.primary, {std::max(icon * 0.24, 10.0), QFont::Bold, true},
                               paintColor(texts.accent), 0.6, content);
    textLine_->setAlignment(Qt::AlignCenter);
    stack->addWidget(textLine_);
    stack->addStretch(1);
    return content;
}

bool WorldCupWidgetView::keepsPieces(const WCCellState& state) const {
    // shownState_ is tested before it is read, as nothing has been shown on the first call. A
    // change in the kind of state needs new pieces even for the same match: going from countdown
    // to live changes the accent and adds the ball.
    if (!content_ || !shownState_ || shownOrientation_ != dockState_.orientation() ||
        shownIconSize_ != dockState_.iconSize() || shownState_->value.index() != state.value.index())
        return false;
    // The same match (or none) in the same kind of state: its teams, accent and ball stay.
    const WCMatch* before = wcCellMatch(*shownState_);
    const WCMatch* now = wcCellMatch(state);
    // The first half makes sure both matches are there or both are missing, so now can be read
    // whenever before is set. A live score going from 1–0 to 2–0 passes, another match id does
    // not.
    return (before == nullptr) == (now == nullptr) && (!before || before->id == now->id);
}

void WorldCupWidgetView::refreshTexts(const WCCellState& state) {
    const WCCellTexts texts = wcCellTexts(state, widget_.configuration.twentyFourHourClock);
    if (!texts.match) {
        if (textLine_)
            textLine_->setText(QString::fromStdString(std::get<WCCellState::Empty>(state.value).text));
        return;
    }
    // Which pointer is set depends on the layout: a wide match row has center_, a square match and
    // the wide empty state have textLine_, and the square empty state has neither.
    if (center_) center_->setTexts(texts.status, texts.primary);
    if (textLine_) textLine_->setText(texts.primary);
}

void WorldCupWidgetView::rebuild() {
    // What the cell says, and why live scores fail when they do, also while the cell looks the same.
    QString text = summary();
    // A problem is added as a second line, and only when this cell's settings ask for live
    // updates.
    if (widget_.configuration.liveUpdatesEnabled)
        if (const auto problem = services_.panel.live.liveProblemText())
            text += '\n' + QString::fromStdString(*problem);
    setToolTip(text);
    setAccessibleName(text);
    const WCCellState state = cellState();
    // Orientation and icon size count besides the state, because the layout and sizes of the
    // pieces are worked out from them.
    if (content_ && shownState_ == state && shownOrientation_ == dockState_.orientation() &&
        shownIconSize_ == dockState_.iconSize())
        return;
    // A countdown's tick or a new score changes a text or two: those lines alone are drawn again.
    const bool inPlace = keepsPieces(state);
    // Stored only after keepsPieces() has run, since that compares the new state and dock values
    // with these old ones.
    shownState_ = state;
    shownOrientation_ = dockState_.orientation();
    shownIconSize_ = dockState_.iconSize();
    background_->setLive(std::holds_alternative<WCCellState::Live>(state.value));
    if (inPlace) {
        refreshTexts(state);
    } else {
        // Deleting the content deletes the badges, flags and text lines in it too. Both pointers
        // are then cleared, as the builder sets at most one of them.
        delete content_;
        center_ = nullptr;
        textLine_ = nullptr;
        content_ = dockState_.orientation() == DockOrientation::horizontal ? buildHorizontal(state)
                                                                           : buildVertical(state);
        // Presses go to the widget's host: a click is the widget's tap and a drag moves it like an icon.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The cell has no layout of its own, so new content gets its size here instead of waiting
        // for the next resize.
        content_->setGeometry(rect());
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        content_->show();
    }
}

// Nothing else sizes these two children, so both are stretched over the whole cell by hand.
void WorldCupWidgetView::resizeEvent(QResizeEvent*) {
    background_->setGeometry(rect());
    if (content_) content_->setGeometry(rect());
}

void WorldCupWidgetView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hover_->stop();
    // Starting from the present amount avoids a jump when the pointer returns during a fade: at
    // 0.4 it goes from 0.4 to 1, not from 0.
    hover_->setStartValue(background_->hoverAmount());
    hover_->setEndValue(1.0);
    hover_->start();
}

void WorldCupWidgetView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hover_->stop();
    // The fade out also starts where the fade in was stopped, and takes the full 160 ms however
    // short the way is.
    hover_->setStartValue(background_->hoverAmount());
    hover_->setEndValue(0.0);
    hover_->start();
}

void WorldCupWidgetView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt can send further show events to a widget that is already shown, for instance when its
    // window is restored, so the flag lets the registrations below happen once per showing.
    if (onScreen_) return;
    onScreen_ = true;
    // The dock may keep more than one view of a widget; taps go to the one on screen.
    ShownWidgetViews<WorldCupWidgetView>::add(widget_.id, this);
    services_.panel.store.start();
    countdown_->start(widget_.configuration.favoriteTeamISO);
    services_.panel.live.setWidget(widget_.id, widget_.configuration.liveUpdatesEnabled);
    // The countdown stands still while the cell is hidden, so the state is resolved again once
    // everything is running.
    rebuild();
}

void WorldCupWidgetView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!onScreen_) return;
    // Undoes showEvent() step by step, except for the schedule, which other cells share and which
    // keeps running.
    onScreen_ = false;
    ShownWidgetViews<WorldCupWidgetView>::remove(widget_.id, this);
    countdown_->stop();
    services_.panel.live.removeWidget(widget_.id);
}

void WorldCupWidgetView::togglePanel() {
    // A popup that exists but is not visible counts as closed, so the tap opens a new one.
    if (isPanelShown()) {
        popup_->close();
        return;
    }
    showPanel();
}

void WorldCupWidgetView::showPanel() {
    // Also reached by the notification, where a request for a panel that is already open leaves it
    // open instead of toggling it.
    if (isPanelShown()) return;
    popup_ = new WorldCupPanelPopup(widget_.configuration, services_.panel, this);
    // The popup is placed on the screen, so it gets the cell's rectangle in global coordinates.
    popup_->showBeside(QRect(mapToGlobal(QPoint(0, 0)), size()),
                       dockState_.orientation() == DockOrientation::vertical);
}

void WorldCupWidgetView::goalScored(const std::string& matchId) {
    const WorldCupConfiguration& c = widget_.configuration;
    if (!c.celebrateGoals) return;
    // With a favourite team a goal counts when that team plays in the match, whichever side
    // scored. A match the schedule does not know is passed over, as its teams cannot be checked.
    // Without a favourite each reported goal counts.
    if (c.favoriteTeamISO) {
        const auto match = services_.panel.store.match(matchId);
        if (!match || (match->home.isoCode != c.favoriteTeamISO && match->away.isoCode != c.favoriteTeamISO))
            return;
    }
    // The counter goes up before it is passed on, so two goals in a row arrive as 1 and 2 and the
    // second differs from the first.
    celebration_->setTrigger(++goalTrigger_);
}

void WorldCupWidgetView::openSettings() const {
    // Calling an empty std::function throws, so it is tested first. Outside a dock there is no
    // context or delegate, and the settings do not open.
    DockContext* context = services_.dockContext ? services_.dockContext() : nullptr;
    DockAppDelegate* delegate = context ? context->delegate : nullptr;
    if (!delegate) return;
    // The ids are copied so that the callback does not refer to this cell, which may be replaced
    // while the settings window is still open.
    const Uuid widget = widget_.id, dock = dockState_.id();
    // Saved and live changes alike go back into the dock, which makes the cell again from them.
    const auto apply = [delegate, widget, dock](const std::any& configuration) {
        delegate->updateWidgetConfiguration(configuration, widget, dock);
    };
    delegate->showWidgetConfigWindow(AnyDockWidget(widget_), widget, dock, apply, apply);
}

std::vector<MenuEntry> WorldCupWidgetView::menuEntries() const {
    std::vector<MenuEntry> entries;
    // The menu entry can outlive the cell, so it holds a guarded pointer and does nothing once the
    // cell is gone.
    entries.push_back({QString::fromUtf8("Configure World Cup\u2026").toStdString(), "slider.horizontal.3",
                       [self = QPointer<const WorldCupWidgetView>(this)] {
                           if (self) self->openSettings();
                       }});
    // Captures the store and not the cell, so the refresh does not depend on this view still
    // existing.
    entries.push_back(
        {"Refresh Schedule", "arrow.clockwise", [store = &services_.panel.store] { store->refresh(); }});
    if (services_.dockMenuEntries) {
        auto dock = services_.dockMenuEntries();
        // The blank entry sets the dock's entries apart from the widget's own, and is left out
        // when the dock has none to add.
        if (!dock.empty()) entries.push_back({});
        for (auto& entry : dock) entries.push_back(std::move(entry));
    }
    return entries;
}

void WorldCupWidgetView::popUpMenu(QPoint globalPosition) {
    execMenu(menuEntries(), globalPosition, dockState_.id());
}

}  // namespace wharfside
