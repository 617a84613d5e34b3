/*
 * Builds the panel's smaller pieces: two forms of a team box, the message for an empty panel, and
 * the row for one match. A match row is made of two inline team boxes, a score box and a trailing
 * box, each with a fixed width so that rows stacked in a list line up. Its owner can measure the
 * trailing texts of the rows and then set new column widths. The child widgets belong to their Qt
 * parents, so the stored pointers need no deleting.
 */
#include "widgets/worldcup/WorldCupPanelViews.h"

#include <QBoxLayout>
#include <QPainter>

#include "dock/views/PaintColor.h"
#include "widgets/worldcup/WCAssetViews.h"
#include "widgets/worldcup/WCDrawing.h"

namespace wharfside {

namespace {

// Home pieces hug the left edge and away pieces the right, so the two teams mirror each other.
Qt::Alignment wcSide(bool isTrailing) {
    return isTrailing ? Qt::AlignRight : Qt::AlignLeft;
}

}  // namespace

// The compact form for list rows, with the flag beside the code and name. The width set here is a
// starting value that the match row may replace.
WorldCupInlineTeam::WorldCupInlineTeam(const WCTeam& team, bool isTrailing, QWidget* parent)
    : QWidget(parent), isTrailing_(isTrailing) {
    setFixedWidth(kWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    flag_ = new FlagView(team, kFlagSize, this);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    code_ = new WCTextLine(wcTeamCode(team), {11, QFont::Bold, true}, Qt::white, 1.0, this);
    name_ = new WCTextLine(wcTeamNameLine(team), {9, QFont::Normal, false}, wcOnPanel(0.48), 1.0, this);
    for (WCTextLine* line : {code_, name_}) {
        line->setAlignment(wcSide(isTrailing) | Qt::AlignVCenter);
        texts->addWidget(line);
    }
    // The flag on the outer side; the box's slack on the inner one.
    if (isTrailing) {
        row->addStretch(1);
        row->addLayout(texts);
        row->addWidget(flag_, 0, Qt::AlignVCenter);
    } else {
        row->addWidget(flag_, 0, Qt::AlignVCenter);
        row->addLayout(texts);
        row->addStretch(1);
    }
}

// The large form for the hero card, with the flag above the code and name. Every piece is aligned
// to the team's outer side.
WorldCupPanelTeam::WorldCupPanelTeam(const WCTeam& team, bool isTrailing, QWidget* parent)
    : QWidget(parent), isTrailing_(isTrailing) {
    setFixedWidth(kWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    flag_ = new FlagView(team, kFlagSize, this);
    code_ = new WCTextLine(wcTeamCode(team), {14, QFont::Bold, true}, Qt::white, 1.0, this);
    name_ = new WCTextLine(wcTeamNameLine(team), wcCaptionStyle(), wcOnPanel(0.6), 1.0, this);
    stack->addWidget(flag_, 0, wcSide(isTrailing));
    for (WCTextLine* line : {code_, name_}) {
        line->setAlignment(wcSide(isTrailing) | Qt::AlignVCenter);
        stack->addWidget(line);
    }
}

WorldCupPanelEmptyState::WorldCupPanelEmptyState(const QString& message, QWidget* parent) : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 24, 0, 24);
    stack->setSpacing(8);
    stack->addWidget(new WCIcon(QStringLiteral("wcicon-soccer-field"), 28, paintColor(kWCGreen), this), 0,
                     Qt::AlignHCenter);
    message_ = new WCTextLine(message, wcCaptionStyle(), wcOnPanel(0.58), 1.0, this);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Lets a long message take several lines instead of asking for more width.
    message_->setWraps(true);
    stack->addWidget(message_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The texts and accent come ready made, so the row itself doesn't know whether its match is live,
// upcoming or finished. The match is copied, and the team boxes are built from that copy.
WorldCupMatchRow::WorldCupMatchRow(const WCMatch& match, const QString& middle, const QString& trailingTitle,
                                   const std::optional<QString>& trailingSubtitle, QColor accent,
                                   bool spinning, QWidget* parent)
    : QWidget(parent), match_(match) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, 8, kPadding, 8);
    row->setSpacing(kGap);
    home_ = new WorldCupInlineTeam(match_.home, false, this);
    row->addWidget(home_);

    scoreBox_ = new QWidget(this);
    scoreBox_->setFixedWidth(kScoreWidth);
    auto* score = new QHBoxLayout(scoreBox_);
    score->setContentsMargins(0, 0, 0, 0);
    score->setSpacing(4);
    // This stretch and the one after the ball centre the contents of the fixed box. With a ball,
    // text and ball are centred as a pair, so the text sits left of the middle.
    score->addStretch(1);
    middle_ = new WCTextLine(middle, {13, QFont::Bold, true}, Qt::white, 1.0, scoreBox_);
    middle_->setAlignment(Qt::AlignCenter);
    score->addWidget(middle_);
    if (spinning) {
        ball_ = new SpinningBallView(11, true, scoreBox_);
        score->addWidget(ball_, 0, Qt::AlignVCenter);
    }
    score->addStretch(1);
    row->addWidget(scoreBox_);

    away_ = new WorldCupInlineTeam(match_.away, true, this);
    row->addWidget(away_);
    // A flexible space of at least 4 points between two of the row's gaps: the layout sets one gap
    // beside a space, the other is the space's own.
    row->addSpacerItem(new QSpacerItem(kSpace, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    trailingBox_ = new QWidget(this);
    trailingBox_->setFixedWidth(kTrailingWidth);
    auto* trailing = new QVBoxLayout(trailingBox_);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(2);
    title_ = new WCTextLine(trailingTitle, {11, QFont::Bold, false}, wcOnPanel(accent), 1.0, trailingBox_);
    title_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    trailing->addWidget(title_);
    // A missing or empty subtitle creates no label, so `subtitle_` stays null and must be checked
    // before use.
    if (trailingSubtitle && !trailingSubtitle->isEmpty()) {
        subtitle_ =
            new WCTextLine(*trailingSubtitle, {9, QFont::Normal, false}, wcOnPanel(0.46), 1.0, trailingBox_);
        subtitle_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        trailing->addWidget(subtitle_);
    }
    row->addWidget(trailingBox_);
}

// The width the trailing column needs to show both lines in full: size hints of 40 for the title
// and 62 for the subtitle give 62. It looks at the texts, not at the width the box has now.
int WorldCupMatchRow::trailingTextWidth() const {
    int width = title_->sizeHint().width();
    if (subtitle_) width = std::max(width, subtitle_->sizeHint().width());
    return width;
}

// Replaces the fixed widths set at construction; the score box keeps its own. Both teams get the
// same width, and rows in one list need the same two values for their columns to line up. The
// values are applied as given, so any lower limit is up to the caller.
void WorldCupMatchRow::setColumnWidths(int team, int trailing) {
    home_->setFixedWidth(team);
    away_->setFixedWidth(team);
    trailingBox_->setFixedWidth(trailing);
}

void WorldCupMatchRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    // Nearly transparent white, so the row lightens whatever lies behind it instead of hiding it.
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.055));
    painter.drawRoundedRect(bounds, 7, 7);
    wcStrokeInside(painter, bounds, 7, QColor::fromRgbF(1, 1, 1, 0.08), 1);
}

}  // namespace wharfside
