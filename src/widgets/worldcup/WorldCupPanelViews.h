#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "widgets/worldcup/WCMatch.h"

namespace wharfside {

class FlagView;
class SpinningBallView;
class WCTextLine;

// One team of a match row: a small flag on the outer side of its code and name, in a 98-point box
// flush to its side.
class WorldCupInlineTeam : public QWidget {
  public:
    static constexpr int kWidth = 98;
    static constexpr double kFlagSize = 22;

    WorldCupInlineTeam(const WCTeam& team, bool isTrailing, QWidget* parent = nullptr);

    bool isTrailing() const { return isTrailing_; }
    const FlagView& flag() const { return *flag_; }
    const WCTextLine& code() const { return *code_; }
    const WCTextLine& name() const { return *name_; }

  private:
    bool isTrailing_;
    FlagView* flag_;
    WCTextLine* code_;
    WCTextLine* name_;
};

// One team of the hero card: a large flag over its code and name, in a 92-point box flush to its
// side.
class WorldCupPanelTeam : public QWidget {
  public:
    static constexpr int kWidth = 92;
    static constexpr double kFlagSize = 34;

    WorldCupPanelTeam(const WCTeam& team, bool isTrailing, QWidget* parent = nullptr);

    bool isTrailing() const { return isTrailing_; }
    const FlagView& flag() const { return *flag_; }
    const WCTextLine& code() const { return *code_; }
    const WCTextLine& name() const { return *name_; }

  private:
    bool isTrailing_;
    FlagView* flag_;
    WCTextLine* code_;
    WCTextLine* name_;
};

// What stands in the panel when no section has anything to list: a pitch over the message.
class WorldCupPanelEmptyState : public QWidget {
  public:
    explicit WorldCupPanelEmptyState(const QString& message, QWidget* parent = nullptr);

    const WCTextLine& message() const { return *message_; }

  private:
    WCTextLine* message_;
};

// One line of a panel section: the teams around a score box, then a title and a subtitle. Every box
// has a fixed width, so the rows of a section line up in columns.
class WorldCupMatchRow : public QWidget {
  public:
    static constexpr int kScoreWidth = 58;
    static constexpr int kTrailingWidth = 76;
    // Padding left and right, the gap between boxes, and the flexible space's least length with its
    // own gap.
    static constexpr int kPadding = 10;
    static constexpr int kGap = 9;
    static constexpr int kSpace = 4 + kGap;

    WorldCupMatchRow(const WCMatch& match, const QString& middle, const QString& trailingTitle,
                     const std::optional<QString>& trailingSubtitle, QColor accent, bool spinning,
                     QWidget* parent = nullptr);

    const WCMatch& match() const { return match_; }
    const WorldCupInlineTeam& home() const { return *home_; }
    const WorldCupInlineTeam& away() const { return *away_; }
    const QWidget& scoreBox() const { return *scoreBox_; }
    const QWidget& trailingBox() const { return *trailingBox_; }
    const WCTextLine& middle() const { return *middle_; }
    const WCTextLine& trailingTitle() const { return *title_; }
    // The second trailing line, when the row has one.
    const WCTextLine* trailingSubtitle() const { return subtitle_; }
    const SpinningBallView* ball() const { return ball_; }
    // How wide the trailing lines are in the font they are drawn with.
    int trailingTextWidth() const;
    // The widths of the team boxes and of the trailing box; a panel gives every row the same, so
    // that they line up.
    void setColumnWidths(int team, int trailing);
    // The row's width for these columns.
    static int widthFor(int team, int trailing) {
        return 2 * kPadding + 2 * team + kScoreWidth + trailing + 2 * kGap + kSpace;
    }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    WCMatch match_;
    WorldCupInlineTeam* home_;
    WorldCupInlineTeam* away_;
    QWidget* scoreBox_;
    QWidget* trailingBox_;
    WCTextLine* middle_;
    WCTextLine* title_;
    WCTextLine* subtitle_ = nullptr;
    SpinningBallView* ball_ = nullptr;
};

}  // namespace wharfside
