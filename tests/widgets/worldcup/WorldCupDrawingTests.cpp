/*
 * Checks the drawing parts of the World Cup widget, from text lines, flags and icons up to match
 * rows and the hero card, by building real Qt widgets and reading back their sizes, texts, colours
 * and painted pixels. Small helpers feed the tests: team() and match() make the data, CountedFlags
 * takes the place of the picture lookup, and rendered() paints a widget onto a clear image. Where
 * child geometry is read, the widget is sized and shown first, because layouts place their
 * children on show. Many expected numbers come in tables with a small and a large size, since
 * several sizes do not simply scale.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../support/MeasuredContrast.h"
#include "../../support/Spin.h"
#include "WorldCupTestSupport.h"
#include "dock/views/Legibility.h"
#include "dock/views/PaintColor.h"
#include "widgets/worldcup/FlagAssetManager.h"
#include "widgets/worldcup/WCAssetViews.h"
#include "widgets/worldcup/WCDrawing.h"
#include "widgets/worldcup/WorldCupCompactPieces.h"
#include "widgets/worldcup/WorldCupHeroCard.h"
#include "widgets/worldcup/WorldCupPanelViews.h"

namespace wharfside {
namespace {

using testing::utc;

WCTeam team(const char* name, std::optional<std::string> code = std::nullopt, bool placeholder = false) {
    return WCTeam{name, std::move(code), placeholder};
}

// A manager over a lookup that counts what it is asked and finds only `present`.
struct CountedFlags {
    // Declared before `manager`, whose lookup writes to it through `this`. That captured pointer
    // also means a CountedFlags must stay where it was made: a copied manager would still record
    // into the first object.
    std::vector<std::string> asked;
    std::vector<std::string> present{"flag-de"};
    FlagAssetManager manager{
        WCTeamMapping::fromJsonText(R"({"confirmed": {"Scotland": "gb-sct", "Germany": "de"}})"),
        [this](const std::string& name) -> WCImage {
            // Recorded before the search, so that misses are counted as well as finds.
            asked.push_back(name);
            if (std::find(present.begin(), present.end(), name) == present.end()) return nullptr;
            return worldCupResourceImage(name);
        }};
};

// A line too wide for its box is drawn whole whenever it fits at its smallest size, whatever the
// rounding of font sizes between; only a text that does not fit even then is cut.
TEST(WCTextLine, ShrinksUntilItFitsBeforeItIsCut) {
    // Each style is paired with the smallest scale it may shrink to: the 28 style may go down to
    // 28 * 0.58 = 16.24.
    const std::pair<WCFontStyle, double> styles[] = {{wcCaptionStyle(), 0.7},
                                                     {{28, QFont::Bold, true}, 0.58}};
    for (const QString text : {"Mon, Dec 28, 4:23 PM", "Wed, Sep 30, 11:55 PM", "22:39:53", "2d 04:05:59"}) {
        for (const auto& [style, scale] : styles) {
            WCFontStyle smallest = style;
            smallest.size = style.size * scale;
            // Both limits are measured with the fonts at hand instead of being written down,
            // because text widths differ from one system's fonts to another's.
            const double fullWidth = QFontMetricsF(wcFont(style)).horizontalAdvance(text);
            const double smallestWidth = QFontMetricsF(wcFont(smallest)).horizontalAdvance(text);
            // Each whole width is tried, so the widths just beside both limits are among them,
            // where rounding of the font size would show.
            for (int width = 20; width <= 200; ++width) {
                SCOPED_TRACE(text.toStdString() + " in " + std::to_string(width));
                WCTextLine line(text, style, Qt::white, scale);
                line.resize(width, line.sizeHint().height());
                // An exact fit counts as fitting. If a text measured 120 at full size and 84 at
                // its smallest, it would stay at full size from 120 up, shrink from 119 down to
                // 84, and be cut from 83 down.
                if (smallestWidth <= width) {
                    EXPECT_EQ(line.shownText().toStdString(), text.toStdString());
                    // Compares two truths: the text is drawn smaller exactly when its full width
                    // exceeds the box, so needless shrinking fails as well.
                    EXPECT_EQ(line.shownSize() < style.size, fullWidth > width);
                } else {
                    // U+2026 is the single ellipsis character, the mark of a cut text.
                    EXPECT_TRUE(line.shownText().endsWith(QChar(0x2026))) << line.shownText().toStdString();
                }
            }
        }
    }
}

// Counts lookups to pin down the caching: a found picture is asked for once, a missing one anew on
// each call, and an unusable code not at all.
TEST(FlagAssetManager, KeepsWhatItFindsAsksAgainForWhatItMissesAndNeverForNoCode) {
    CountedFlags flags;
    EXPECT_EQ(flags.manager.image(std::nullopt), nullptr);
    EXPECT_EQ(flags.manager.image(std::string()), nullptr);
    EXPECT_TRUE(flags.asked.empty());

    // The code "de" reaches the lookup as "flag-de", the one name in `present`.
    const WCImage first = flags.manager.image(std::string("de"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(flags.manager.image(std::string("de")), first);
    // Two calls but one recorded name: the second answer came from what the manager kept.
    EXPECT_EQ(flags.asked, std::vector<std::string>{"flag-de"});

    flags.asked.clear();
    EXPECT_EQ(flags.manager.image(std::string("zz")), nullptr);
    EXPECT_EQ(flags.manager.image(std::string("zz")), nullptr);
    // A miss is not remembered, so a picture that turns up later can still be found.
    EXPECT_EQ(flags.asked, (std::vector<std::string>{"flag-zz", "flag-zz"}));

    // Nothing but letters, digits and "-" names a flag: no path leads out of the resources.
    flags.asked.clear();
    // Each code holds at least one character outside the permitted set, such as a dot, slash,
    // blank, line break, colon or the non-ASCII "é". The empty `asked` below shows that they are
    // refused before the lookup, not merely not found by it.
    for (const char* code : {"../x", "de/../de", "d e", "de\n", ":/worldcup/flag-de", "dé"})
        EXPECT_EQ(flags.manager.image(std::string(code)), nullptr) << code;
    EXPECT_TRUE(flags.asked.empty());

    // The mapping goes from name to code, and teamName() answers the other way round; a code that
    // is not in it gives nullopt.
    EXPECT_EQ(flags.manager.teamName("gb-sct"), "Scotland");
    EXPECT_EQ(flags.manager.teamName("zz"), std::nullopt);
}

// Runs over the shared manager and the real resources, so a mapping entry added without its
// picture fails here with the team's name and code.
TEST(FlagAssetManager, TheProgramShipsAFlagForEveryCodeOfItsMappingAndItsSixIcons) {
    auto& shared = FlagAssetManager::shared();
    // With an empty mapping the loop below would pass without checking a single flag.
    ASSERT_FALSE(shared.mapping().nameToISO.empty());
    for (const auto& [name, code] : shared.mapping().nameToISO) {
        // Found and read as a picture.
        ASSERT_NE(shared.image(code), nullptr) << name << " " << code;
    }
    for (const char* icon : {"wcicon-flag", "wcicon-ball-football", "wcicon-trophy", "wcicon-calendar-clock",
                             "wcicon-soccer-field", "wcicon-building-stadium"})
        EXPECT_TRUE(hasWCIcon(icon)) << icon;
    // The counter-check: hasWCIcon() must be able to say no, or the six checks above would prove
    // nothing.
    EXPECT_FALSE(hasWCIcon("wcicon-missing"));
}

// The icon is 0.58 of the diameter in both cases (5.8 of 10, 23.2 of 40). Ring and text do not
// shrink in step: a quarter of the diameter still gets half the ring (0.7 against 1.4) and more
// than half the text size (6 against 11.2).
TEST(FlagView, SizesItsRingPlaceholderAndIconFromItsDiameter) {
    struct Case {
        double size, ring, text, icon;
    };
    for (const Case& c : {Case{10, 0.7, 6, 5.8}, Case{40, 1.4, 11.2, 23.2}}) {
        const FlagView view(team("Atlantis"), c.size);
        EXPECT_DOUBLE_EQ(view.ringWidth(), c.ring) << c.size;
        EXPECT_DOUBLE_EQ(view.placeholderTextSize(), c.text) << c.size;
        EXPECT_DOUBLE_EQ(view.fallbackIconEdge(), c.icon) << c.size;
        EXPECT_EQ(view.size(), QSize(int(c.size), int(c.size)));
    }
}

// Paints a widget at its current size, so that a pixel it leaves alone has alpha 0. The widget
// needs its size before the call.
QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill the alpha checks would read leftovers.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the window's background,
    // which would make the corners opaque.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(FlagView, ShowsTheFlagInACircleOrAFallbackWithTheRightWords) {
    struct Case {
        WCTeam team;
        bool flag;
        const char* tooltip;
        const char* accessible;
    };
    // A known code, a code without a picture, no code, and an undecided team. For the last the
    // tooltip still names the slot while the accessible name stays general.
    const std::vector<Case> cases{
        {team("Germany", "de"), true, "Germany", "Germany"},
        {team("Atlantis", "zz"), false, "Atlantis", "Atlantis"},
        {team("Nowhere"), false, "Nowhere", "Nowhere"},
        {team("Winner Group A", std::nullopt, true), false, "To be decided: Winner Group A", "To be decided"},
    };
    for (const Case& c : cases) {
        FlagView view(c.team, 40);
        EXPECT_EQ(view.showsFlag(), c.flag) << c.team.displayName;
        EXPECT_EQ(view.toolTip(), c.tooltip);
        EXPECT_EQ(view.accessibleName(), c.accessible);
        // At diameter 40 the circle has its centre at (20, 20) and radius 20. The middle of pixel
        // (1, 1) is about 26 away from that centre, clearly outside even with a softened edge.
        const QImage image = rendered(view);
        // Round: the corners stay clear, the middle is painted.
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << c.team.displayName;
        EXPECT_GT(qAlpha(image.pixel(20, 20)), 0) << c.team.displayName;
        if (c.flag) {
            // Germany's middle band is red.
            const QColor middle = image.pixelColor(20, 20);
            // Loose bounds instead of an exact red, which leaves room for the picture's own shade
            // and for smooth scaling.
            EXPECT_GT(middle.red(), 150);
            EXPECT_LT(middle.green(), 80);
        }
    }
}

TEST(WCIcon, TintsItsShapeAndStaysEmptyWithoutAPicture) {
    WCIcon icon("wcicon-soccer-field", 28, QColor(0, 255, 0));
    const QImage image = rendered(icon);
    int tinted = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // QImage::pixel() gives the colour with the premultiplied alpha taken out, so a
            // half-covered edge pixel still reads as pure green.
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            // A fully clear pixel has no colour to judge.
            if (pixel.alpha() == 0) continue;
            (pixel.green() > 0 && pixel.red() == 0 && pixel.blue() == 0 ? tinted : other)++;
        }
    // Without a minimum of tinted pixels a blank picture would pass, since it has no wrongly
    // coloured ones either.
    EXPECT_GT(tinted, 20);
    EXPECT_EQ(other, 0);

    // An icon without a picture keeps its 13 by 13 box, so a layout around it does not shift.
    WCIcon missing("wcicon-missing", 13, Qt::white);
    EXPECT_EQ(missing.size(), QSize(13, 13));
    const QImage blank = rendered(missing);
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x) ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0);
}

// Drives the ball with a clock of its own and calls step() by hand, so the test neither waits nor
// depends on timers.
TEST(SpinningBallView, TurnsOncePerTurnTimeOnlyWhileShownAndReturnsToRest) {
    // Captured by reference below: raising it moves the ball's time. It is declared first so that
    // it outlives the ball.
    double now = 10;
    SpinningBallView ball(13, true, nullptr, [&] { return now; });
    EXPECT_FALSE(ball.isAnimating());
    ball.show();
    EXPECT_TRUE(ball.isAnimating());
    // A quarter of the turn time makes a quarter of 360 degrees, thus 90.
    now += SpinningBallView::kTurnSeconds / 4;
    ball.step();
    EXPECT_NEAR(ball.angle(), 90, 1e-6);
    ball.hide();
    EXPECT_FALSE(ball.isAnimating());

    ball.show();
    // Switching off does not stop the ball at once: it goes on animating until it is back at rest.
    ball.setSpinning(false);
    EXPECT_TRUE(ball.isAnimating());
    // Once the rest time has passed, the next step() puts the angle at exactly 0 and ends the
    // animation.
    now += SpinningBallView::kRestSeconds;
    ball.step();
    EXPECT_EQ(ball.angle(), 0);
    EXPECT_FALSE(ball.isAnimating());

    // The ball is still shown, so switching on again is enough to start it; no new show() is
    // needed.
    ball.setSpinning(true);
    EXPECT_TRUE(ball.isAnimating());
}

TEST(WorldCupCompactCenter, DerivesEverySizeFromTheIconSize) {
    struct Case {
        double icon, status, primary, ball, width;
    };
    for (const Case& c : {Case{48, 7.68, 15.36, 9, 54}, Case{64, 10.24, 20.48, 11.52, 70.4}}) {
        const WorldCupCompactCenter center("live 67'", "2–1", Qt::red, true, c.icon);
        EXPECT_NEAR(center.status().style().size, c.status, 1e-9) << c.icon;
        EXPECT_NEAR(center.primary().style().size, c.primary, 1e-9) << c.icon;
        ASSERT_NE(center.ball(), nullptr);
        EXPECT_NEAR(center.ball()->edge(), c.ball, 1e-9) << c.icon;
        EXPECT_NEAR(center.minimumCenterWidth(), c.width, 1e-9) << c.icon;
        // minimumWidth() is a whole number, so for 70.4 it must be at least 71: rounding down
        // would make the centre too narrow.
        EXPECT_GE(center.minimumWidth(), c.width);
        // The status is put in capitals, while the primary text stays as given.
        EXPECT_EQ(center.status().text(), "LIVE 67'");
        EXPECT_EQ(center.primary().text(), "2–1");
        EXPECT_DOUBLE_EQ(center.status().minimumScale(), 0.55);
        EXPECT_DOUBLE_EQ(center.primary().minimumScale(), 0.58);
    }
    const WorldCupCompactCenter countdown("Next kickoff", "2d 04:05", Qt::yellow, false, 48);
    EXPECT_EQ(countdown.ball(), nullptr);
}

// At 30 the font, code frame and badge are 0.36, 1.4 and 1.48 of the size. At 17 those shares
// would give 6.12, 23.8 and 25.16; the larger 7, 28 and 30 keep a small badge readable.
TEST(WorldCupCompactTeamBadge, SizesItsCodeAndFrames) {
    struct Case {
        double size, font, frame, badge;
    };
    for (const Case& c : {Case{17, 7, 28, 30}, Case{30, 10.8, 42, 44.4}}) {
        const WorldCupCompactTeamBadge badge(team("Germany", "de"), c.size);
        EXPECT_NEAR(badge.code().style().size, c.font, 1e-9) << c.size;
        EXPECT_NEAR(badge.codeFrameWidth(), c.frame, 1e-9) << c.size;
        EXPECT_NEAR(badge.badgeWidth(), c.badge, 1e-9) << c.size;
        // The widget's own width is the rounded one: 44.4 becomes 44.
        EXPECT_EQ(badge.width(), int(std::lround(c.badge)));
        EXPECT_EQ(badge.flag().diameter(), c.size);
    }
}

// Three views must agree on the short code. It is the part after the hyphen for "gb-sct", the
// whole code for "de", and without a code the first letters of the name, three at most, in
// capitals. An undecided team shows "TBD" even if it carries a code.
TEST(WorldCupTeamViews, ShowTheShortCodeAndNameLineOfEachKindOfTeam) {
    struct Case {
        WCTeam team;
        const char* code;
        const char* name;
    };
    const std::vector<Case> cases{
        {team("Scotland", "gb-sct"), "SCT", "Scotland"},
        {team("Germany", "de"), "DE", "Germany"},
        {team("Qatar"), "QAT", "Qatar"},
        {team("Al"), "AL", "Al"},
        {team("Winner Group A", std::string("xx"), true), "TBD", "To be decided"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorldCupCompactTeamBadge(c.team, 17).code().text(), c.code) << c.team.displayName;
        const WorldCupInlineTeam inlineTeam(c.team, false);
        EXPECT_EQ(inlineTeam.code().text(), c.code);
        EXPECT_EQ(inlineTeam.name().text(), c.name);
        const WorldCupPanelTeam panelTeam(c.team, true);
        EXPECT_EQ(panelTeam.code().text(), c.code);
        EXPECT_EQ(panelTeam.name().text(), c.name);
    }
}

// Runs both sides with a name too long for its box, which would push the flag off its edge if the
// name could claim more room.
TEST(WorldCupTeamViews, StandFlushToTheirSideWithTheFlagOutside) {
    const WCTeam longName = team("Bosnia and Herzegovina Football Federation", "ba");
    for (const bool trailing : {false, true}) {
        WorldCupInlineTeam inlineTeam(longName, trailing);
        inlineTeam.resize(inlineTeam.sizeHint());
        inlineTeam.show();
        EXPECT_EQ(inlineTeam.width(), 98);
        const QRect flag = inlineTeam.flag().geometry();
        EXPECT_EQ(flag.width(), 22);
        if (trailing) {
            // QRect::right() is the last pixel inside, left + width - 1. A flag 22 wide at the end
            // of a box 98 wide covers 76 to 97.
            EXPECT_EQ(flag.right(), 97);
            EXPECT_LT(inlineTeam.code().geometry().right(), flag.left());
        } else {
            EXPECT_EQ(flag.left(), 0);
            EXPECT_GT(inlineTeam.code().geometry().left(), flag.right());
        }
        // The long name is cut to one line inside the box.
        EXPECT_LE(inlineTeam.name().geometry().right(), 97);
        // The shown text differs from the full one because it was cut; text() still holds the
        // whole name.
        EXPECT_NE(inlineTeam.name().shownText(), inlineTeam.name().text());

        WorldCupPanelTeam panelTeam(longName, trailing);
        panelTeam.resize(panelTeam.sizeHint());
        panelTeam.show();
        EXPECT_EQ(panelTeam.width(), 92);
        EXPECT_EQ(panelTeam.flag().width(), 34);
        // The same edge rule in the 92 wide panel box: the flag ends at pixel 91 on the trailing
        // side or starts at 0 on the leading one.
        EXPECT_EQ(trailing ? panelTeam.flag().geometry().right() : panelTeam.flag().geometry().left(),
                  trailing ? 91 : 0);
    }
}

// The two flags act apart: `live` changes the border's colour, here seen in its red part, while
// `hovered` changes its opacity, its width and the veil.
TEST(WorldCupCompactBackground, HoverStrengthensTheBorderAndAddsTheVeil) {
    struct Case {
        bool live, hovered;
        double red, alpha, width;
    };
    for (const Case& c : {Case{true, true, 1.0, 0.72, 1.4}, Case{true, false, 1.0, 0.28, 0.8},
                          Case{false, true, 0.96, 0.72, 1.4}, Case{false, false, 0.96, 0.28, 0.8}}) {
        const WorldCupCompactBackground background(c.live, c.hovered);
        // QColor keeps its channels as integers, so fractions such as 0.72 come back slightly off;
        // hence the tolerance.
        EXPECT_NEAR(background.borderColor().redF(), c.red, 0.01);
        EXPECT_NEAR(background.borderColor().alphaF(), c.alpha, 0.01);
        EXPECT_DOUBLE_EQ(background.borderWidth(), c.width);
        EXPECT_EQ(background.showsVeil(), c.hovered);
    }
    // Leaving restores the plain look.
    WorldCupCompactBackground background(true, false);
    // Goes through the setter, as the pointer entering and leaving would, instead of the
    // constructor's flag used above.
    background.setHovered(true);
    background.setHovered(false);
    EXPECT_DOUBLE_EQ(background.borderWidth(), 0.8);
    EXPECT_FALSE(background.showsVeil());
}

// A group match without a result. Its venue and "Group C" are the texts that the hero card tests
// expect back, so they change together.
WCMatch match(const char* id, WCTeam home, WCTeam away) {
    WCMatch m{id,
              utc("2026-06-14T19:00:00Z"),
              "Matchday 1",
              WCStage{WCStage::Group{"C"}},
              "Group C",
              std::string("Estadio Azteca"),
              std::move(home),
              std::move(away),
              std::nullopt,
              std::nullopt};
    return m;
}

// Every line of a row, its teams' names and its group under the accent among them, reads at 4.5:1 on
// what the panel draws under it: the row's own fill over the panel.
TEST(WorldCupMatchRow, EveryLineReadsOnTheRowAsThePanelDrawsIt) {
    const WCMatch m = match("7", team("Brazil", "br"), team("Winner Group B", std::nullopt, true));
    for (const QColor accent : {QColor(Qt::red), paintColor(kWCGold), paintColor(kWCGreen)}) {
        SCOPED_TRACE(accent.name().toStdString());
        QWidget panel;
        // Without it the panel would not paint its palette colour, and the contrast would be
        // measured against some other ground.
        panel.setAutoFillBackground(true);
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, kWCPanelBackground);
        panel.setPalette(palette);
        // The panel owns the row as its parent and deletes it at the end of each round.
        auto* row = new WorldCupMatchRow(m, "2–1", "LIVE 67'", QString("Group C"), accent, false, &panel);
        // 400 wide and 8 higher than the row leaves a margin of 4 on each side of the 392 wide
        // row.
        panel.resize(400, row->sizeHint().height() + 8);
        row->setGeometry(4, 4, 392, row->sizeHint().height());
        panel.show();
        // Lets pending show and layout events run, so the lines are in their final places when the
        // picture is taken.
        QCoreApplication::processEvents();
        const QImage picture = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<const WCTextLine*> lines;
        // findChildren() matches through Qt's meta-object, the dynamic_cast by C++ type, so text
        // lines are found whether or not their class has a meta-object of its own.
        for (const QWidget* child : row->findChildren<QWidget*>())
            if (const auto* line = dynamic_cast<const WCTextLine*>(child)) lines.push_back(line);
        // Guards the loop below, which would pass on an empty list.
        ASSERT_GE(lines.size(), 6u);
        for (const WCTextLine* line : lines) {
            SCOPED_TRACE(line->text().toStdString());
            // A line may sit inside nested boxes, so its position is mapped to the panel, whose
            // picture is measured.
            const QRect area(line->mapTo(&panel, QPoint(0, 0)), line->size());
            const QColor ground = testing::measureContrast(picture, area).ground;
            // The ground is measured from the pixels but the text colour is taken from the line
            // itself, because smoothed letters contain blends of both.
            EXPECT_GE(contrastRatio(line->color(), ground), kLegibleContrast) << ground.name().toStdString();
        }
    }
}

// A null QString and a missing subtitle must both leave the subtitle out, and the ball exists just
// when the row is told to spin.
TEST(WorldCupMatchRow, LaysItsFixedBoxesOutInColumns) {
    const WCMatch m = match("7", team("Brazil", "br"), team("Winner Group B", std::nullopt, true));
    struct Case {
        std::optional<QString> subtitle;
        bool spinning;
        bool hasSubtitle;
    };
    for (const Case& c : {Case{QString("Group C"), true, true}, Case{QString(), false, false},
                          Case{std::nullopt, false, false}}) {
        WorldCupMatchRow row(m, c.spinning ? "2–1" : "vs", "LIVE 67'", c.subtitle, Qt::red, c.spinning);
        row.resize(392, row.sizeHint().height());
        row.show();
        // The four fixed boxes take 98 + 58 + 98 + 76 = 330 of these 390; the rest goes to what
        // stands around and between them.
        EXPECT_EQ(row.minimumSizeHint().width(), 390);
        EXPECT_EQ(row.home().width(), 98);
        EXPECT_EQ(row.scoreBox().width(), 58);
        EXPECT_EQ(row.away().width(), 98);
        EXPECT_EQ(row.trailingBox().width(), 76);
        // With a margin of 10 the last pixel of the trailing box is 381, since right() is
        // inclusive.
        EXPECT_EQ(row.trailingBox().geometry().right(), 392 - 10 - 1);
        EXPECT_EQ(row.trailingSubtitle() != nullptr, c.hasSubtitle);
        EXPECT_EQ(row.ball() != nullptr, c.spinning);
        if (c.spinning) {
            EXPECT_GT(row.ball()->geometry().left(), row.middle().geometry().right());
        }
        EXPECT_EQ(row.middle().style().size, 13);
        EXPECT_EQ(row.away().code().text(), "TBD");
        EXPECT_EQ(row.away().name().text(), "To be decided");
    }
}

TEST(WorldCupPanelEmptyState, CentresItsMessageUnderThePitch) {
    WorldCupPanelEmptyState empty("Loading schedule...\nThe second line");
    // heightForWidth() gives -1 for a widget whose height does not depend on its width; the size
    // hint is used then.
    empty.resize(392, empty.heightForWidth(392) > 0 ? empty.heightForWidth(392) : empty.sizeHint().height());
    empty.show();
    EXPECT_EQ(empty.message().text(), "Loading schedule...\nThe second line");
    // Taller than one line of its font, so the box has room beyond the first line of the message.
    EXPECT_GT(empty.message().height(), empty.message().fontMetrics().height());
}

// One state of the card with what it should show. `small` may be a kickoff text worked out at run
// time, so the cases are built inside the test.
struct HeroCase {
    const char* name;
    WCCellState state;
    QString status;
    Color accent;
    QString big;
    QString small;
    bool ball;
};

TEST(WorldCupHeroCard, FillsTheMatchLookOfEachState) {
    WCMatch m = match("12", team("Brazil", "br"), team("Argentina", "ar"));
    WCMatch played = m;
    // Set on the copy alone: `m` keeps no result and serves the "no result" case, where "FT" takes
    // the place of the score.
    played.result = WCResult{3, 0, std::nullopt, std::nullopt, {}, {}};
    // Worked out with the formatter instead of written down. The `false` matches the 12-hour clock
    // of the default configuration used for the cards.
    const QString longKickoff = QString::fromStdString(kickoffLongText(m.kickoffUTC, false));
    // At half time "HT" wins over the minute 45 that the status also carries.
    const std::vector<HeroCase> cases{
        {"live",
         {WCCellState::Live{m, {WCLiveStatus::secondHalf, 67, 2, 1}}},
         "LIVE 67'",
         kWCRed,
         "2–1",
         "In play",
         true},
        {"first half",
         {WCCellState::Live{m, {WCLiveStatus::firstHalf, std::nullopt, 0, 0}}},
         "LIVE LIVE",
         kWCRed,
         "0–0",
         "In play",
         true},
        {"half time",
         {WCCellState::Live{m, {WCLiveStatus::halftime, 45, 1, 1}}},
         "LIVE HT",
         kWCRed,
         "1–1",
         "In play",
         true},
        {"countdown",
         {WCCellState::Countdown{m, "2d 04:05"}},
         "NEXT KICKOFF",
         kWCGold,
         "2d 04:05",
         longKickoff,
         false},
        {"next", {WCCellState::NextFixture{m}}, "NEXT MATCH", kWCGreen, "vs", longKickoff, false},
        {"result", {WCCellState::LastResult{played}}, "LATEST RESULT", kWCGold, "3–0", "Group C", false},
        {"no result", {WCCellState::LastResult{m}}, "LATEST RESULT", kWCGold, "FT", "Group C", false},
    };
    for (const HeroCase& c : cases) {
        WorldCupHeroCard card(c.state, WorldCupConfiguration{});
        // The card leaves parts out as null pointers, so presence is asserted before the label is
        // used.
        ASSERT_NE(card.statusLabel(), nullptr) << c.name;
        EXPECT_EQ(card.statusLabel()->text(), c.status) << c.name;
        // The accent as it reads on the card's lightest end: red is lightened, gold and green kept.
        EXPECT_EQ(card.statusLabel()->color(), wcOnPanel(paintColor(c.accent))) << c.name;
        EXPECT_GE(contrastRatio(card.statusLabel()->color(), kWCHeroSurfaceEnd), kLegibleContrast) << c.name;
        // The border takes the plain accent at 0.38 opacity, not the colour adjusted for legible
        // text.
        EXPECT_EQ(card.borderColor(), paintColor(c.accent, 0.38)) << c.name;
        EXPECT_EQ(card.bigText()->text(), c.big) << c.name;
        EXPECT_EQ(card.smallText()->text(), c.small) << c.name;
        EXPECT_EQ(card.ball() != nullptr, c.ball) << c.name;
        EXPECT_EQ(card.stageLabel()->text(), "Group C");
        ASSERT_NE(card.venueText(), nullptr);
        EXPECT_EQ(card.venueText()->text(), "Estadio Azteca");
        EXPECT_EQ(card.scoreBlock()->width(), 104);
        EXPECT_EQ(card.title(), nullptr);
    }
}

TEST(WorldCupHeroCard, LeavesOutAnEmptyVenueAndFollowsTheClockSetting) {
    // A missing venue and an empty one are treated alike: no label is made, so no blank line is
    // left on the card.
    for (const std::optional<std::string>& venue :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        WCMatch m = match("3", team("Spain", "es"), team("Japan", "jp"));
        m.venue = venue;
        const WorldCupHeroCard card({WCCellState::NextFixture{m}}, WorldCupConfiguration{});
        EXPECT_EQ(card.venueText(), nullptr);
    }
    const WCMatch m = match("3", team("Spain", "es"), team("Japan", "jp"));
    WorldCupConfiguration twentyFour;
    twentyFour.twentyFourHourClock = true;
    const WorldCupHeroCard twelve({WCCellState::Countdown{m, "1:05:09"}}, WorldCupConfiguration{});
    const WorldCupHeroCard full({WCCellState::Countdown{m, "1:05:09"}}, twentyFour);
    EXPECT_EQ(full.smallText()->text().toStdString(), kickoffLongText(m.kickoffUTC, true));
    // Shows that the setting really changes the text; the check above would also hold if both
    // clocks wrote the same.
    EXPECT_NE(full.smallText()->text(), twelve.smallText()->text());
    // The countdown is a span of time and does not follow the clock setting.
    EXPECT_EQ(full.bigText()->text(), twelve.bigText()->text());
}

// Without a match the card has a fixed title, the text carried by the state, and a pitch icon. The
// status label is absent, the reverse of the match look, where the title is.
TEST(WorldCupHeroCard, ShowsTheTitleLookWithoutAMatch) {
    const WorldCupHeroCard card({WCCellState::Empty{"World Cup"}}, WorldCupConfiguration{});
    EXPECT_EQ(card.statusLabel(), nullptr);
    ASSERT_NE(card.title(), nullptr);
    EXPECT_EQ(card.title()->text(), "World Cup 2026");
    EXPECT_EQ(card.emptyText()->text(), "World Cup");
    ASSERT_NE(card.icon(), nullptr);
    EXPECT_EQ(card.icon()->name(), "wcicon-soccer-field");
    EXPECT_EQ(card.borderColor(), paintColor(kWCGreen, 0.38));
}

}  // namespace
}  // namespace wharfside
