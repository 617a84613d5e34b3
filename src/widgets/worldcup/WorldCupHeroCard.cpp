/*
 * Turns a cell state into plain display content, then lays that content out once, in the
 * constructor. Whether the content holds a match decides between two looks, and the widget
 * pointers of the look not built stay null, so users of the accessors must check them. Painting
 * adds just the rounded background and border; the child widgets draw the texts and flags. The
 * content has no setter, so showing another state takes a new card.
 */
#include "widgets/worldcup/WorldCupHeroCard.h"

#include <QBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include "dock/views/PaintColor.h"
#include "widgets/worldcup/WCAssetViews.h"
#include "widgets/worldcup/WCDrawing.h"
#include "widgets/worldcup/WorldCupPanelViews.h"

namespace wharfside {

namespace {

constexpr double kHeroRadius = 8;

// Joins the goals with an en dash and no spaces: 2 and 1 give "2–1".
QString wcHeroScore(std::int64_t home, std::int64_t away) {
    return QString::number(home) + QChar(0x2013) + QString::number(away);
}

// Merges several lambdas into one overload set, so std::visit picks the lambda by the type the
// state holds. A state type that no lambda accepts fails to compile instead of being passed over.
template <class... Cases>
struct WCHeroVisitor : Cases... {
    using Cases::operator()...;
};
// Lets the compiler work out the lambdas' types from the braces, since they can't be written out
// by hand.
template <class... Cases>
WCHeroVisitor(Cases...) -> WCHeroVisitor<Cases...>;

}  // namespace

// Each case fills the fields its look needs and leaves the others at their defaults. Only the
// empty case leaves `match` unset, and that is what sends the card to the title look.
WorldCupHeroContent WorldCupHeroContent::of(const WCCellState& state, bool twentyFourHour) {
    WorldCupHeroContent content;
    const auto matchLook = [&](const WCMatch& match, QString status, Color accent) {
        // A copy, so the content stays valid after the state it came from is gone.
        content.match = match;
        // Built whole, then upper-cased as drawn: "Live " and "67'" read LIVE 67'.
        content.status = status.toUpper();
        content.accent = accent;
        content.stage = QString::fromStdString(match.stage.displayName());
        // A missing venue and an empty one both leave the field unset, so the card builds no blank
        // venue row.
        if (match.venue && !match.venue->empty()) content.venue = QString::fromStdString(*match.venue);
    };
    const auto longKickoff = [&](const WCMatch& match) {
        return QString::fromStdString(kickoffLongText(match.kickoffUTC, twentyFourHour));
    };
    std::visit(WCHeroVisitor{
                   [&](const WCCellState::Live& live) {
                       matchLook(live.match,
                                 QStringLiteral("Live ") + QString::fromStdString(liveShortLabel(
                                                               live.live.status, live.live.minute)),
                                 kWCRed);
                       content.ball = true;
                       content.big = wcHeroScore(live.live.home, live.live.away);
                       content.small = QStringLiteral("In play");
                   },
                   [&](const WCCellState::Countdown& countdown) {
                       matchLook(countdown.match, QStringLiteral("Next kickoff"), kWCGold);
                       content.big = QString::fromStdString(countdown.text);
                       content.small = longKickoff(countdown.match);
                   },
                   [&](const WCCellState::NextFixture& next) {
                       matchLook(next.match, QStringLiteral("Next match"), kWCGreen);
                       content.big = QStringLiteral("vs");
                       content.small = longKickoff(next.match);
                   },
                   [&](const WCCellState::LastResult& last) {
                       // A latest match can arrive without a result; the large text is then "FT"
                       // in place of a score such as "3–1".
                       matchLook(last.match, QStringLiteral("Latest result"), kWCGold);
                       content.big = last.match.result
                                         ? wcHeroScore(last.match.result->ftHome, last.match.result->ftAway)
                                         : QStringLiteral("FT");
                       // Reads the stage that matchLook has just stored, so that call has to come
                       // first. The stage then appears twice on the card: in the status row and
                       // under the score.
                       content.small = content.stage;
                   },
                   [&](const WCCellState::Empty& empty) {
                       content.accent = kWCGreen;
                       content.emptyText = QString::fromStdString(empty.text);
                   },
               },
               state.value);
    return content;
}

// The content is built in the initialiser list because the body already reads it to choose the
// look. The clock format is taken from the configuration here and fixed into the kickoff text, so
// a later change to the setting doesn't reach this card.
WorldCupHeroCard::WorldCupHeroCard(const WCCellState& state, const WorldCupConfiguration& config,
                                   QWidget* parent)
    : QWidget(parent), content_(WorldCupHeroContent::of(state, config.twentyFourHourClock)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (content_.match)
        buildMatchLook();
    else
        buildTitleLook();
}

// Stacks up to three rows: status with stage, the two teams around the score, and the venue if
// there is one.
void WorldCupHeroCard::buildMatchLook() {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(11);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    if (content_.ball) {
        ball_ = new SpinningBallView(13, true, this);
        statusRow->addWidget(ball_, 0, Qt::AlignVCenter);
    }
    status_ = new WCTextLine(content_.status, {11, QFont::Bold, false},
                             wcOnPanel(paintColor(content_.accent)), 1.0, this);
    // Keeps the status at the full width of its text, so a long stage name in the same row can't
    // squeeze it.
    status_->setMinimumWidth(status_->sizeHint().width());
    statusRow->addWidget(status_, 0, Qt::AlignVCenter);
    statusRow->addStretch(1);
    stage_ = new WCTextLine(content_.stage, wcCaptionStyle(), wcOnPanel(0.56), 1.0, this);
    stage_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusRow->addWidget(stage_, 1, Qt::AlignVCenter);
    stack->addLayout(statusRow);

    auto* teams = new QHBoxLayout;
    teams->setSpacing(12);
    home_ = new WorldCupPanelTeam(content_.match->home, false, this);
    teams->addWidget(home_, 0, Qt::AlignVCenter);
    // The same spacer stands on each side of the score block. As both team boxes start at one
    // fixed width, the spare room is split evenly and the score stays in the middle.
    teams->addSpacerItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    scoreBlock_ = new QWidget(this);
    // A fixed width keeps the teams in place whatever the text's length, be it "vs", a score or a
    // countdown.
    scoreBlock_->setFixedWidth(kScoreWidth);
    auto* score = new QVBoxLayout(scoreBlock_);
    score->setContentsMargins(0, 0, 0, 0);
    score->setSpacing(3);
    big_ = new WCTextLine(content_.big, {28, QFont::Bold, true}, Qt::white, 0.58, scoreBlock_);
    small_ = new WCTextLine(content_.small, wcCaptionStyle(), wcOnPanel(0.58), 0.7, scoreBlock_);
    for (WCTextLine* line : {big_, small_}) {
        line->setAlignment(Qt::AlignCenter);
        score->addWidget(line);
    }
    teams->addWidget(scoreBlock_, 0, Qt::AlignVCenter);
    teams->addSpacerItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    away_ = new WorldCupPanelTeam(content_.match->away, true, this);
    teams->addWidget(away_, 0, Qt::AlignVCenter);
    stack->addLayout(teams);

    if (content_.venue) {
        auto* venueRow = new QHBoxLayout;
        venueRow->setSpacing(6);
        venueRow->addWidget(
            new WCIcon(QStringLiteral("wcicon-building-stadium"), 13, QColor::fromRgbF(1, 1, 1, 0.48), this),
            0, Qt::AlignVCenter);
        venue_ = new WCTextLine(*content_.venue, wcCaptionStyle(), wcOnPanel(0.56), 1.0, this);
        venueRow->addWidget(venue_, 1, Qt::AlignVCenter);
        stack->addLayout(venueRow);
    }
}

// The look without a match: an icon beside two lines that may wrap, as the text from the state can
// be of any length.
void WorldCupHeroCard::buildTitleLook() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    icon_ = new WCIcon(QStringLiteral("wcicon-soccer-field"), 28, paintColor(kWCGreen), this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    title_ = new WCTextLine(QStringLiteral("World Cup 2026"), wcHeadlineStyle(), Qt::white, 1.0, this);
    emptyText_ = new WCTextLine(content_.emptyText, wcCaptionStyle(), wcOnPanel(0.62), 1.0, this);
    for (WCTextLine* line : {title_, emptyText_}) {
        line->setWraps(true);
        lines->addWidget(line);
    }
    row->addLayout(lines, 1);
}

// The border follows the state through its accent: red for a live match, gold for a countdown or a
// latest result, green for a next match or none.
QColor WorldCupHeroCard::borderColor() const {
    return paintColor(content_.accent, 0.38);
}

void WorldCupHeroCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Made anew on each paint from the current bounds, so the gradient still runs from corner to
    // corner after a resize.
    QLinearGradient surface(bounds.topLeft(), bounds.bottomRight());
    surface.setColorAt(0, kWCHeroSurfaceStart);
    surface.setColorAt(1, kWCHeroSurfaceEnd);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface);
    painter.drawRoundedRect(bounds, kHeroRadius, kHeroRadius);
    // Drawn after the fill, which would otherwise cover it, and with the same radius so that both
    // follow one curve.
    wcStrokeInside(painter, bounds, kHeroRadius, borderColor(), 1);
}

}  // namespace wharfside
