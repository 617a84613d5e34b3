/*
 * Draws the pieces of the compact match cell: the rounded ground, a team's flag with its code, and
 * the middle with status and main text. The ground repaints from a cached picture keyed by its
 * look, and its setters ask for a repaint only when that look changes. The badge and the middle
 * derive their sizes from one number given at construction, with lower bounds that keep small
 * cells legible. All three let mouse events through to what lies beneath them.
 */
#include "widgets/worldcup/WorldCupCompactPieces.h"

#include <QBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "dock/views/PaintColor.h"
#include "widgets/worldcup/WCAssetViews.h"
#include "widgets/worldcup/WCDrawing.h"

namespace wharfside {

// The amount starts at its end value, so a cell built under the pointer shows the full hover look
// at once.
WorldCupCompactBackground::WorldCupCompactBackground(bool isLive, bool isHovered, QWidget* parent)
    : QWidget(parent), isLive_(isLive), isHovered_(isHovered), hoverAmount_(isHovered ? 1 : 0) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WorldCupCompactBackground::setLive(bool isLive) {
    if (isLive == isLive_) return;
    isLive_ = isLive;
    update();
}

// isHovered_ and the amount are set together here, while setHoverAmount() leaves isHovered_ alone.
// During a fade the two can therefore differ.
void WorldCupCompactBackground::setHovered(bool isHovered) {
    isHovered_ = isHovered;
    setHoverAmount(isHovered ? 1 : 0);
}

void WorldCupCompactBackground::setHoverAmount(double amount) {
    amount = std::clamp(amount, 0.0, 1.0);
    // Compared after clamping, so pushing past an end, such as 1.2 when the amount is already 1,
    // causes no repaint.
    if (amount == hoverAmount_) return;
    hoverAmount_ = amount;
    update();
}

QColor WorldCupCompactBackground::borderColor() const {
    return paintColor(isLive_ ? kWCRed : kWCGold, 0.28 + (0.72 - 0.28) * hoverAmount_);
}

// Runs from 0.8 to 1.4 with the hover amount, so 0.5 gives 1.1.
double WorldCupCompactBackground::borderWidth() const {
    return 0.8 + (1.4 - 0.8) * hoverAmount_;
}

void WorldCupCompactBackground::paintEvent(QPaintEvent*) {
    // A countdown's tick redraws a line over the ground every second: the ground itself is copied.
    QPainter painter(this);
    // The pair is the key of the cached picture. Whatever paintGround() reads besides size and
    // pixel ratio must be part of it, or an outdated ground would be shown.
    drawn_.draw(painter, QPointF(0, 0), size(), devicePixelRatioF(), std::make_pair(isLive_, hoverAmount_),
                [this](QPainter& ground) { paintGround(ground); });
}

void WorldCupCompactBackground::paintGround(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
    const auto stop = [&](double at, double r, double g, double b) {
        gradient.setColorAt(at, QColor::fromRgbF(r, g, b));
    };
    if (isLive_) {
        stop(0, 0.26, 0.07, 0.08);
        stop(0.5, 0.08, 0.12, 0.10);
        stop(1, 0.04, 0.24, 0.15);
    } else {
        stop(0, 0.08, 0.10, 0.10);
        stop(0.5, 0.05, 0.23, 0.14);
        stop(1, 0.13, 0.11, 0.07);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bounds, kCornerRadius, kCornerRadius);
    // Drawn over the fill and inside the bounds, so the thicker hover border does not spill past
    // the widget's edge.
    wcStrokeInside(painter, bounds, kCornerRadius, borderColor(), borderWidth());
    // The veil comes last and so also lightens the border. Its opacity reaches 0.06 at full hover
    // and is 0.03 halfway.
    if (showsVeil()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.06 * hoverAmount_));
        painter.drawRoundedRect(bounds, kCornerRadius, kCornerRadius);
    }
}

// size_ is set before the body because the size methods called there read it. At size 24 the code
// text is 8.64, its frame 33.6, rounded to 34, and the badge 35.52, rounded to 36.
WorldCupCompactTeamBadge::WorldCupCompactTeamBadge(const WCTeam& team, double size, QWidget* parent)
    : QWidget(parent), size_(size) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    flag_ = new FlagView(team, size_, this);
    code_ = new WCTextLine(wcTeamCode(team), {codeSize(), QFont::Bold, true}, QColor::fromRgbF(1, 1, 1, 0.9),
                           0.55, this);
    code_->setAlignment(Qt::AlignCenter);
    code_->setFixedWidth(int(std::lround(codeFrameWidth())));
    stack->addWidget(flag_, 0, Qt::AlignHCenter);
    stack->addWidget(code_, 0, Qt::AlignHCenter);
    setFixedWidth(int(std::lround(badgeWidth())));
}

// The lower bound takes over below a size of about 19.4: at 16 the product is 5.76, so 7 is used.
double WorldCupCompactTeamBadge::codeSize() const {
    return std::max(size_ * 0.36, 7.0);
}

double WorldCupCompactTeamBadge::codeFrameWidth() const {
    return std::max(size_ * 1.4, 28.0);
}

// Slightly wider than the code's frame in both the factor and the lower bound, so the code fits
// inside: 30 against 28 at size 16.
double WorldCupCompactTeamBadge::badgeWidth() const {
    return std::max(size_ * 1.48, 30.0);
}

// Whether there is a ball is settled here for good; without one ball_ stays null. The stretches
// around the row and the column keep the texts centred when the cell gives more room.
WorldCupCompactCenter::WorldCupCompactCenter(const QString& status, const QString& primary, QColor accent,
                                             bool showBall, double iconSize, QWidget* parent)
    : QWidget(parent), iconSize_(iconSize) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    stack->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch(1);
    if (showBall) {
        ball_ = new SpinningBallView(ballSize(), true, this);
        row->addWidget(ball_, 0, Qt::AlignVCenter);
    }
    status_ = new WCTextLine(status.toUpper(), {statusSize(), QFont::Bold, false}, accent, 0.55, this);
    status_->setAlignment(Qt::AlignCenter);
    row->addWidget(status_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    stack->addLayout(row);
    primary_ = new WCTextLine(primary, {primarySize(), QFont::Bold, true}, Qt::white, 0.58, this);
    primary_->setAlignment(Qt::AlignCenter);
    stack->addWidget(primary_);
    stack->addStretch(1);
    // Rounded up, so the whole-pixel minimum never falls below the computed width.
    setMinimumWidth(int(std::ceil(minimumCenterWidth())));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void WorldCupCompactCenter::setTexts(const QString& status, const QString& primary) {
    // Upper case is applied here as in the constructor, so callers pass the status as it is.
    // Colour and ball stay as they were built.
    status_->setText(status.toUpper());
    primary_->setText(primary);
}

double WorldCupCompactCenter::statusSize() const {
    return std::max(iconSize_ * 0.16, 7.0);
}

// At an icon size of 60 this gives 19.2; at 40 the product is 12.8 and the lower bound of 13
// applies.
double WorldCupCompactCenter::primarySize() const {
    return std::max(iconSize_ * 0.32, 13.0);
}

double WorldCupCompactCenter::ballSize() const {
    return std::max(iconSize_ * 0.18, 9.0);
}

// At an icon size of 60 this gives 66; at 40 the product is 44, so 54 is kept.
double WorldCupCompactCenter::minimumCenterWidth() const {
    return std::max(iconSize_ * 1.1, 54.0);
}

}  // namespace wharfside
