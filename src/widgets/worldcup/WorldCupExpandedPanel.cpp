/*
 * Shows the world cup panel and the popup that carries it: a header, a scrolling list with a hero
 * card above the live, upcoming and recent matches, and a line naming the sources. The constructor
 * builds the lasting frame once; rebuild then replaces the header's changing lines and the whole
 * list whenever the schedule store or the live service reports a change. Between those signals a
 * one-second ticker, running only while the panel is visible, swaps just the hero card when its
 * resolved state differs. Each of these changes ends by fitting the panel's height, which the
 * popup's layout follows.
 */
#include "widgets/worldcup/WorldCupExpandedPanel.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "dock/views/PaintColor.h"
#include "dock/views/SymbolPainter.h"
#include "platform/Clock.h"
#include "widgets/worldcup/FlagAssetManager.h"
#include "widgets/worldcup/LiveMatchService.h"
#include "widgets/worldcup/ScheduleStore.h"
#include "widgets/worldcup/WCAssetViews.h"
#include "widgets/worldcup/WCCellState.h"
#include "widgets/worldcup/WCDrawing.h"
#include "widgets/worldcup/WorldCupHeroCard.h"
#include "widgets/worldcup/WorldCupPanelViews.h"

namespace wharfside {

namespace {

// The header's band: a gradient from the top-leading to the bottom-trailing corner.
class WCPanelHeaderBand final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The gradient is made from the current rectangle at every paint, so it spans the corners
        // at whatever size the header's layout gives the band.
        QLinearGradient band(rect().topLeft(), rect().bottomRight());
        band.setColorAt(0, QColor::fromRgbF(0.12, 0.15, 0.13));
        band.setColorAt(1, QColor::fromRgbF(0.07, 0.22, 0.14));
        painter.fillRect(rect(), band);
    }
};

// The trophy on a faint gold disc.
class WCTrophyBadge final : public QWidget {
  public:
    explicit WCTrophyBadge(QWidget* parent) : QWidget(parent) { setFixedSize(34, 34); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paintColor(kWCGold, 0.18));
        painter.drawEllipse(QRectF(0, 0, 34, 34));
        // The icon is centred on the disc: 8 pixels of margin, 18 of icon and 8 of margin make the
        // 34 of the fixed size.
        paintWCIcon(painter, QStringLiteral("wcicon-trophy"), QRectF(8, 8, 18, 18), paintColor(kWCGold));
    }
};

// A line across the panel, as the platform's dividers at 0.55.
QWidget* wcPanelDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain widget paints its palette's window colour only with this set; without it the line
    // would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, 0.14 * 0.55));
    line->setPalette(palette);
    return line;
}

// Joins the goals with an en dash, not a hyphen, so 2 and 1 read "2–1".
QString wcScore(std::int64_t home, std::int64_t away) {
    return QString::number(home) + QChar(0x2013) + QString::number(away);
}

// Without a team every match counts; with one, either side may carry its code, so home and away
// matches are both kept.
bool wcInScope(const WCMatch& match, const std::optional<std::string>& team) {
    return !team || match.home.isoCode == team || match.away.isoCode == team;
}

QString wcStage(const WCMatch& match) {
    return QString::fromStdString(match.stage.displayName());
}

}  // namespace

WorldCupPanelServices WorldCupPanelServices::shared() {
    return {ScheduleStore::shared(), LiveMatchService::shared(), platform::Clock::system(),
            FlagAssetManager::shared()};
}

// Words the age of a time in its largest whole unit, rounded down: 59 seconds stay seconds, 150
// seconds become 2 minutes and 5400 seconds become 1 hour. A date later than now counts as zero
// seconds ago, so a clock set back never yields a time in the future. The result is empty when ICU
// reports a failure.
QString wcRelativeShortText(Date date, Date now) {
    const double seconds = std::max(0.0, now.secondsSinceReferenceDate - date.secondsSinceReferenceDate);
    double amount = std::floor(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    if (seconds >= 86400) {
        amount = std::floor(seconds / 86400);
        unit = UDAT_REL_UNIT_DAY;
    } else if (seconds >= 3600) {
        amount = std::floor(seconds / 3600);
        unit = UDAT_REL_UNIT_HOUR;
    } else if (seconds >= 60) {
        amount = std::floor(seconds / 60);
        unit = UDAT_REL_UNIT_MINUTE;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale::getDefault(), nullptr, UDAT_STYLE_SHORT,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    // The sign gives the direction: a negative amount makes ICU word it as past, so 2 minutes go
    // in as -2. The formatter may only be used once its construction has succeeded.
    if (U_SUCCESS(status)) formatter.formatNumeric(-amount, unit, text, status);
    if (U_FAILURE(status)) return {};
    std::string utf8;
    text.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

// Builds the parts that last as long as the panel. The store and the live service are used by
// reference and must outlive it, as the ticker, the refresh button and rebuild reach them at any
// time.
WorldCupExpandedPanel::WorldCupExpandedPanel(WorldCupConfiguration config, WorldCupPanelServices services,
                                             QWidget* parent)
    : QFrame(parent), config_(std::move(config)), services_(services) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWCPanelBackground);
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setFixedWidth(kWidth);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    buildHeader(*frame);
    frame->addWidget(wcPanelDivider(this));
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the panel's own dark background show through behind the list.
    scroll_->viewport()->setAutoFillBackground(false);
    // The desktop style's bar is drawn for light windows: on the dark panel it would be light strips.
    scroll_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90); border-radius: 3px; min-height: "
        "28px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 130); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    frame->addWidget(scroll_, 1);
    frame->addWidget(wcPanelDivider(this));
    attribution_ = new WCTextLine(
        QString::fromUtf8(
            "Flags: circle-flags / flag-icons (MIT) \u00B7 Data: openfootball (CC0) + API-Football"),
        {10, QFont::Normal, false}, wcOnPanel(0.46), 1.0, this);
    attribution_->setWraps(true);
    auto* attributionBox = new QVBoxLayout;
    attributionBox->setContentsMargins(16, 9, 16, 9);
    attributionBox->addWidget(attribution_);
    frame->addLayout(attributionBox);

    ticker_ = new QTimer(this);
    // The ticker is only set up here; showEvent starts it and hideEvent stops it, so a hidden
    // panel does no work each second.
    ticker_->setInterval(1000);
    connect(ticker_, &QTimer::timeout, this, &WorldCupExpandedPanel::tick);
    connect(&services_.store, &ScheduleStore::changed, this, &WorldCupExpandedPanel::rebuild);
    connect(&services_.live, &LiveMatchService::changed, this, &WorldCupExpandedPanel::rebuild);
    // Must come last: rebuild adds lines to the header's layouts, fills the scroll area and
    // measures the attribution line, so all of them have to exist by now.
    rebuild();
}

// Builds the fixed part of the header. The title column and the refresh column are kept as members
// because rebuild appends the scope line, a live problem and the fetch time to them later.
void WorldCupExpandedPanel::buildHeader(QVBoxLayout& frame) {
    header_ = new WCPanelHeaderBand(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(new WCTrophyBadge(header_), 0, Qt::AlignVCenter);
    headerTitle_ = new QVBoxLayout;
    headerTitle_->setSpacing(3);
    headerTitle_->addWidget(
        new WCTextLine(QStringLiteral("World Cup 2026"), wcHeadlineStyle(), Qt::white, 1.0, header_));
    row->addLayout(headerTitle_);
    row->addStretch(1);
    refreshBlock_ = new QVBoxLayout;
    refreshBlock_->setSpacing(5);
    auto* refresh = new QToolButton(header_);
    refresh->setText(QStringLiteral("Refresh Schedule"));
    refresh->setAccessibleName(QStringLiteral("Refresh Schedule"));
    refresh->setToolTip(QStringLiteral("Refresh schedule"));
    refresh->setToolButtonStyle(Qt::ToolButtonIconOnly);
    refresh->setAutoRaise(true);
    refresh->setFocusPolicy(Qt::NoFocus);
    refresh->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // Drawn at 32 pixels for an icon shown at 16, which leaves detail for a screen scaled by two.
    QPixmap icon(QSize(32, 32));
    icon.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is copied into the icon below; a pixmap
        // should not be copied while a painter is still active on it.
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, Symbol::arrowClockwise, QRectF(2, 2, 28, 28), QColor::fromRgbF(1, 1, 1, 0.75),
                    1.2);
    }
    refresh->setIcon(QIcon(icon));
    refresh->setIconSize(QSize(16, 16));
    // The click only asks the store to refresh; the panel itself is redrawn when the store emits
    // its changed signal.
    connect(refresh, &QToolButton::clicked, this, [this] { services_.store.refresh(); });
    refresh_ = refresh;
    refreshBlock_->addWidget(refresh, 0, Qt::AlignRight);
    row->addLayout(refreshBlock_);
    frame.addWidget(header_);
}

// Replaces everything that depends on the store, the live service or the configuration, then fits
// the height again. It serves both as the last step of construction and as the slot of the two
// changed signals, so it must work with no earlier lines as well as with old ones.
void WorldCupExpandedPanel::rebuild() {
    // The scope line and the fetch time change with the store and the configuration. A flag's line
    // holds its name.
    delete (scopeFlag_ ? scopeFlag_ : static_cast<QWidget*>(scope_));
    delete updated_;
    delete liveProblem_;
    // Cleared because not every line is made again below, and the text getters and the next
    // rebuild would otherwise use a deleted widget.
    scopeFlag_ = nullptr;
    scope_ = nullptr;
    updated_ = nullptr;
    liveProblem_ = nullptr;
    const QColor scopeColor = wcOnPanel(0.72);
    const auto teamName =
        config_.favoriteTeamISO ? services_.flags.teamName(*config_.favoriteTeamISO) : std::nullopt;
    // Both a configured team and a name for its code are needed for the flag line; otherwise the
    // plain text line is used. Here the scope text is a child of the flag's line, which is why
    // deleting that line also removes the text.
    if (teamName) {
        auto* line = new QWidget(header_);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(
            new FlagView(WCTeam{*teamName, config_.favoriteTeamISO, false}, 16, line, &services_.flags));
        scope_ = new WCTextLine(QString::fromStdString(*teamName), wcCaptionStyle(), scopeColor, 1.0, line);
        row->addWidget(scope_, 1);
        scopeFlag_ = line;
        headerTitle_->addWidget(line);
    } else {
        scope_ =
            new WCTextLine(QStringLiteral("Whole tournament"), wcCaptionStyle(), scopeColor, 1.0, header_);
        headerTitle_->addWidget(scope_);
    }
    // A live feed that fails says why (a bad key, a rate limit, the day's calls used up).
    if (config_.liveUpdatesEnabled)
        if (const auto problem = services_.live.liveProblemText()) {
            liveProblem_ = new WCTextLine(QString::fromStdString(*problem), wcCaptionStyle(),
                                          wcOnPanel(paintColor(kWCGold)), 1.0, header_);
            liveProblem_->setWraps(true);
            headerTitle_->addWidget(liveProblem_);
        }
    const Date now = services_.clock.now();
    // Before the first fetch time is known there is no such line, and updatedText() answers with
    // an empty string. The text is worded once for each rebuild, not by the ticker.
    if (const auto& fetched = services_.store.lastUpdated()) {
        updated_ = new WCTextLine(wcRelativeShortText(*fetched, now), wcCaptionStyle(), wcOnPanel(0.55), 1.0,
                                  header_);
        updated_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        refreshBlock_->addWidget(updated_, 0, Qt::AlignRight);
    }
    buildList();
    fitHeight();
}

// Builds a complete new list beside the old one and swaps it in at the end. Sections come in the
// order live, upcoming, results, and one without matches is left out entirely, heading included.
void WorldCupExpandedPanel::buildList() {
    const Date now = services_.clock.now();
    const auto& team = config_.favoriteTeamISO;
    const WCLiveMap& live = services_.live.live();
    // These point into the old list, which is deleted further down; they are emptied first so that
    // fitColumns and tick only meet widgets of the new one.
    sections_.clear();
    hero_ = nullptr;
    empty_ = nullptr;
    // Made without a parent, since the scroll area takes ownership of it in setWidget.
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(list);
    stack->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    stack->setSpacing(14);
    // The state is kept beside the card so that tick can resolve it again from the same sources
    // and tell whether the card is out of date.
    heroState_ = WCCellState::resolve(services_.store.matches(), live, config_, now);
    hero_ = new WorldCupHeroCard(heroState_, config_, list);
    stack->addWidget(hero_);

    // Adds one titled section, with rowFor making the row for a match. A null row is skipped, and
    // the rows that were made are also recorded in sections_, from which fitColumns later sets
    // their widths.
    const auto addSection = [&](const QString& title, const QString& icon,
                                const std::vector<WCMatch>& matches, const auto& rowFor) {
        if (matches.empty()) return;
        auto* section = new QWidget(list);
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(6);
        heading->addWidget(new WCIcon(icon, 13, paintColor(kWCGold), section));
        heading->addWidget(
            new WCTextLine(title.toUpper(), {11, QFont::Bold, false}, wcOnPanel(0.62), 1.0, section), 1);
        column->addLayout(heading);
        auto* rows = new QVBoxLayout;
        rows->setSpacing(7);
        Section built{title.toUpper(), {}};
        for (const WCMatch& match : matches)
            if (WorldCupMatchRow* row = rowFor(match, section)) {
                rows->addWidget(row);
                built.rows.push_back(row);
            }
        column->addLayout(rows);
        stack->addWidget(section);
        sections_.push_back(std::move(built));
    };

    // The live map is keyed by match id and the order comes from the store, so live rows follow
    // the schedule's order rather than the map's.
    std::vector<WCMatch> liveMatches;
    for (const WCMatch& match : services_.store.matches())
        if (live.count(match.id) && wcInScope(match, team)) liveMatches.push_back(match);
    addSection(QStringLiteral("Live now"), QStringLiteral("wcicon-ball-football"), liveMatches,
               [&](const WCMatch& match, QWidget* parent) -> WorldCupMatchRow* {
                   const auto found = live.find(match.id);
                   // The matches were picked from this same map, so this is a guard against
                   // dereferencing the end, not an expected case.
                   if (found == live.end()) return nullptr;
                   const WCLive& state = found->second;
                   return new WorldCupMatchRow(
                       match, wcScore(state.home, state.away),
                       QString::fromStdString(liveShortLabel(state.status, state.minute)), wcStage(match),
                       paintColor(kWCRed), true, parent);
               });
    const auto upcoming = services_.store.upcomingMatches(team, now, kUpcomingLimit);
    addSection(QStringLiteral("Upcoming"), QStringLiteral("wcicon-calendar-clock"), upcoming,
               [&](const WCMatch& match, QWidget* parent) -> WorldCupMatchRow* {
                   return new WorldCupMatchRow(match, QStringLiteral("vs"),
                                               QString::fromStdString(kickoffShortText(
                                                   match.kickoffUTC, config_.twentyFourHourClock)),
                                               wcStage(match), paintColor(kWCGreen), false, parent);
               });
    const auto results = services_.store.recentResults(team, kResultsLimit);
    addSection(QStringLiteral("Recent results"), QStringLiteral("wcicon-trophy"), results,
               [&](const WCMatch& match, QWidget* parent) -> WorldCupMatchRow* {
                   // The full-time goals are shown when the match carries a result; without one
                   // the row says "FT" in place of a score.
                   const QString score = match.result ? wcScore(match.result->ftHome, match.result->ftAway)
                                                      : QStringLiteral("FT");
                   std::optional<QString> venue;
                   if (match.venue) venue = QString::fromStdString(*match.venue);
                   return new WorldCupMatchRow(match, score, wcStage(match), venue, paintColor(kWCGold),
                                               false, parent);
               });
    // With no section at all, the store's load error is shown if there is one, else the loading
    // text. The hero card stays above it in either case.
    if (sections_.empty()) {
        const auto& error = services_.store.loadError();
        empty_ = new WorldCupPanelEmptyState(
            error ? QString::fromStdString(*error) : QStringLiteral("Loading schedule..."), list);
        stack->addWidget(empty_);
    }
    // The scroll area stretches the list to its own height; this takes up the spare room at the
    // bottom so that the cards are not pulled apart.
    stack->addStretch(1);
    // Needs the rows recorded above, and runs before the list's height is measured in fitHeight.
    fitColumns();
    // Takes out and deletes the previous list with its hero card and rows. On the first build
    // there is none, and deleting null does nothing.
    delete scroll_->takeWidget();
    scroll_->setWidget(list);
    list_ = list;
}

void WorldCupExpandedPanel::fitColumns() {
    // The trailing lines as wide as the desktop's font draws them (a kickoff "Mon 12:55" takes more
    // than the default column in some fonts), the teams giving up what that takes, the whole row
    // inside the list beside its scroll bar.
    int trailing = WorldCupMatchRow::kTrailingWidth;
    // The widest trailing text of all sections sets the column, and every row gets the same two
    // widths, so the columns line up from one section to the next.
    for (const Section& section : sections_)
        for (const WorldCupMatchRow* row : section.rows)
            trailing = std::max(trailing, row->trailingTextWidth());
    // Room for the scroll bar is set aside whether or not it shows, so rows keep their width when
    // the list grows past the panel.
    const int available = kWidth - scroll_->verticalScrollBar()->sizeHint().width() - 2 * kListMargin;
    // Team columns shrink a pixel at a time, and only as far as kNarrowestTeam. If the row is
    // still too wide then, the trailing column is cut to what the rest of the row leaves.
    int team = WorldCupInlineTeam::kWidth;
    while (team > kNarrowestTeam && WorldCupMatchRow::widthFor(team, trailing) > available) --team;
    trailing = std::min(trailing, available - WorldCupMatchRow::widthFor(team, 0));
    for (const Section& section : sections_)
        for (WorldCupMatchRow* row : section.rows) row->setColumnWidths(team, trailing);
}

// Needs list_ and the header's current lines in place, so rebuild calls it after buildList and
// tick after exchanging the card.
void WorldCupExpandedPanel::fitHeight() {
    // The header and the sources' line keep their heights; the list takes what is left of 540.
    layout()->activate();
    const int inner = kWidth - scroll_->verticalScrollBar()->sizeHint().width();
    // Wrapped text makes the height depend on the width, so a list that reports this is measured
    // at the width left beside the scroll bar, and any other by its size hint.
    const int listHeight = list_->layout()->hasHeightForWidth() ? list_->layout()->totalHeightForWidth(inner)
                                                                : list_->layout()->totalSizeHint().height();
    // The 32 are the attribution box's side margins of 16 each, the 18 its top and bottom margins
    // of 9 each.
    const int attributionHeight = attribution_->heightForWidth(kWidth - 32) + 18;
    // The 2 are the two one-pixel dividers. A header of 70, a list of 300 and an attribution of 48
    // give 420, which is used as it is; with a list of 600 the sum is 720, so the panel stops at
    // its maximum and the list scrolls.
    const int natural = header_->sizeHint().height() + 2 + listHeight + attributionHeight;
    setFixedHeight(std::min(kMaxHeight, natural));
}

QString WorldCupExpandedPanel::scopeText() const {
    return scope_ ? scope_->text() : QString();
}

QString WorldCupExpandedPanel::updatedText() const {
    return updated_ ? updated_->text() : QString();
}

QString WorldCupExpandedPanel::liveProblemText() const {
    return liveProblem_ ? liveProblem_->text() : QString();
}

QString WorldCupExpandedPanel::attribution() const {
    return attribution_->text();
}

// The ticker rests while the panel is hidden, so the hero card may be behind; the direct tick
// brings it up to date at once instead of a second later.
void WorldCupExpandedPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    services_.store.start();
    tick();
    ticker_->start();
}

void WorldCupExpandedPanel::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    ticker_->stop();
}

// Resolves the hero's state for the present time and changes nothing when it equals the one shown,
// so most seconds need no new widget or layout. The match rows are left to rebuild.
void WorldCupExpandedPanel::tick() {
    if (!hero_ || !list_) return;
    WCCellState state = WCCellState::resolve(services_.store.matches(), services_.live.live(), config_,
                                             services_.clock.now());
    if (state == heroState_) return;
    auto* fresh = new WorldCupHeroCard(state, config_, list_);
    // replaceWidget hands back the old layout item, which the caller must delete. The old card is
    // not deleted with it: it is still a child of the list and goes on the next line.
    if (QLayoutItem* replaced = list_->layout()->replaceWidget(hero_, fresh)) delete replaced;
    delete hero_;
    hero_ = fresh;
    heroState_ = std::move(state);
    // The new card may be taller or shorter than the old one.
    fitHeight();
}

WorldCupPanelPopup::WorldCupPanelPopup(WorldCupConfiguration config, WorldCupPanelServices services,
                                       QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    // The popup deletes itself when closed, so it must be created with new, and a pointer kept to
    // it is no longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The click that closes the popup is not also a tap on the cell beneath, which would open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    panel_ = new WorldCupExpandedPanel(std::move(config), services, this);
    box->addWidget(panel_);
    // Keeps the popup exactly as large as the panel, also when fitHeight changes the panel's
    // height while it is open.
    box->setSizeConstraint(QLayout::SetFixedSize);
}

// Finds the popup's place 8 pixels from the cell, centred on it along the dock. On a 1920 by 1080
// screen at the origin, a 360 by 540 popup for a 64 by 64 cell at (0, 100) of a vertical dock goes
// right, to x 63 + 8 = 71; centring gives y 131 - 270 = -139, which the clamp raises to 0.
QRect WorldCupPanelPopup::placement(const QRect& cell, const QSize& size, bool verticalDock,
                                    const QRect& screen) {
    QRect frame(QPoint(0, 0), size);
    if (verticalDock) {
        // Beside the cell, on the side with room.
        const bool right = cell.right() + size.width() + 8 <= screen.right() ||
                           cell.left() - size.width() - 8 < screen.left();
        frame.moveTopLeft(QPoint(right ? cell.right() + 8 : cell.left() - 8 - size.width(),
                                 cell.center().y() - size.height() / 2));
    } else {
        // Above the cell, or below it when the cell is at the top of its screen.
        const bool above = cell.top() - size.height() - 8 >= screen.top();
        frame.moveTopLeft(QPoint(cell.center().x() - size.width() / 2,
                                 above ? cell.top() - 8 - size.height() : cell.bottom() + 8));
    }
    // QRect's right and bottom edges lie inside the rectangle, hence the + 1. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow; a popup
    // larger than the screen is then held at the screen's left or top edge.
    frame.moveLeft(
        std::clamp(frame.left(), screen.left(), std::max(screen.left(), screen.right() - size.width() + 1)));
    frame.moveTop(
        std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() - size.height() + 1)));
    return frame;
}

void WorldCupPanelPopup::showBeside(const QRect& cell, bool verticalDock) {
    // The size must be settled first, since the placement is computed from it.
    adjustSize();
    // screenAt gives null when the cell's centre is on no screen, so the primary screen steps in.
    // With no screen at all, the area is the popup's own size at the cell's corner, and the clamp
    // puts the popup exactly there.
    QScreen* screen = QGuiApplication::screenAt(cell.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(cell.topLeft(), size());
    setGeometry(placement(cell, size(), verticalDock, area));
    show();
}

}  // namespace wharfside
