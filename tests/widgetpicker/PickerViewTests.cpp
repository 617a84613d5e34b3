/*
 * Checks the picker's smaller views one by one: category badges, widget cards and the Live Dock
 * notice, each built directly without a sheet around it. Colours are tested as contrast against
 * the ground they are drawn on, under both a light and a dark palette. Hover effects run on real
 * time and are awaited with waitUntil(), while the notice runs on a manual scheduler that the test
 * moves forward by hand. The notice's cases set the simulated trust first, then show the view and
 * read its state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <cstdlib>

#include "../support/MeasuredContrast.h"
#include "PickerTestSupport.h"
#include "dock/views/Legibility.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "ui/widgetpicker/LiveDockAccessibilityNotice.h"
#include "ui/widgetpicker/WidgetPickerCards.h"

namespace wharfside::testing {
namespace {

// Each badge's title reads at 4.5:1 or more on what lies under it (its own fill over the card) on
// light and dark cards alike.
TEST(WidgetPickerBadges, EachBadgesTitleIsLegibleOnLightAndDarkCards) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QPalette palette;
        // The card colour is also the palette's Base, so the badge picks its text colour for the
        // same ground the contrast is computed on.
        const QColor card = dark ? QColor(30, 30, 30) : QColor(255, 255, 255);
        palette.setColor(QPalette::Base, card);
        palette.setColor(QPalette::Window, dark ? QColor(40, 40, 40) : QColor(239, 239, 239));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        // One featured and one beta type, so both badge styles are measured on both cards.
        for (const char* identifier : {"com.wharfside.widget.clock", "com.wharfside.widget.folderstack"}) {
            SCOPED_TRACE(identifier);
            WidgetCategoryBadge badge({identifier, "Name", "", "clock", "Time", "1"});
            badge.setPalette(palette);
            // The badge's fill is laid over the card first, because the title is seen against the
            // mixture and not against the fill alone.
            const QColor ground = drawnOver(badge.style()->background, card);
            EXPECT_GE(contrastRatio(badge.textColor(), ground), 4.5);
        }
    }
}

// A card's texts, its accent-coloured "Select" among them, read at 4.5:1 on the card as drawn, light
// or dark; so does the detail page's "Add Widget" on its accent capsule.
TEST(WidgetPickerCards, EveryTextOfACardReadsOnTheCardAsDrawn) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The light round uses the application's own palette unchanged; only the dark round
        // replaces colours, among them the Highlight that serves as the accent.
        QPalette palette = QApplication::palette();
        if (dark) {
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            palette.setColor(QPalette::Window, QColor(40, 40, 40));
            palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
            palette.setColor(QPalette::Highlight, QColor(0, 88, 208));
        }
        // The palette is set for the whole application, so the old one is kept and put back after
        // each round. The inner block destroys the card before that happens.
        const QPalette saved = QApplication::palette();
        QApplication::setPalette(palette);
        {
            WidgetPickerCard card({"com.wharfside.widget.trash", "Trash", "Empty it from the dock.", "trash",
                                   "Files", "1.0.0"});
            card.resize(300, 220);
            card.show();
            // Lets the pending show and layout events run, so the texts are measured where they
            // are finally drawn.
            QCoreApplication::processEvents();
            const auto shown = testing::measureShownTexts(card);
            ASSERT_FALSE(shown.empty());
            bool select = false;
            for (const auto& text : shown) {
                // Remembers whether "Select" was among the measured texts. Without this, the loop
                // would also pass if that label were not found at all.
                select = select || text.text == "QLabel \"Select\"";
                EXPECT_GE(text.contrast.ratio, kLegibleContrast)
                    << text.text << ": " << text.contrast.ink.name().toStdString() << " on "
                    << text.contrast.ground.name().toStdString();
            }
            EXPECT_TRUE(select);
        }
        QApplication::setPalette(saved);
    }
}

TEST(WidgetPickerBadges, FeaturedAndBetaTypesAreMarkedByTheirExactIdentifier) {
    struct Case {
        std::string identifier;
        QString badge;  // empty: none
        bool goldBorder;
    };
    // Identifiers are compared whole and with their case: "Clock" with a capital gets no badge
    // although "clock" is featured, and "shelf" and "shelf.cloud" are separate entries.
    const std::vector<Case> cases{
        {"com.wharfside.widget.livedock", "Featured", true},
        {"com.wharfside.widget.shelf", "Featured", true},
        {"com.wharfside.widget.shelf.cloud", "Featured", true},
        {"com.wharfside.widget.clock", "Featured", true},
        {"com.wharfside.widget.spaceawareness", "Beta", false},
        {"com.wharfside.widget.folderstack", "Beta", false},
        {"com.wharfside.widget.trash", "", false},
        {"com.wharfside.widget.Clock", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        const auto style = WidgetCategoryBadge::badgeStyle(c.identifier);
        // A type without a style yields a null string, which Qt treats as equal to the empty one
        // in the table.
        EXPECT_EQ(style ? style->title : QString(), c.badge);
        // The badge also decides the place in the grid: 0 for featured, 1 for beta and 2 for the
        // rest, with lower numbers first.
        EXPECT_EQ(WidgetPickerSheet::sortPriority(c.identifier), c.badge == "Featured" ? 0
                                                                 : c.badge == "Beta"   ? 1
                                                                                       : 2);
        WidgetPickerCard card({c.identifier, "Name", "Text", "star.fill", "Fun", "1.0.0"});
        EXPECT_EQ(card.findChild<WidgetCategoryBadge*>()->isVisibleTo(&card), !c.badge.isEmpty());
        // The wider border of 1.2 goes with the gold of featured types. A beta card keeps the
        // plain 1.0 in spite of its badge.
        EXPECT_EQ(card.borderWidth(), c.goldBorder ? 1.2 : 1.0);
    }
    const auto featured = WidgetCategoryBadge::badgeStyle("com.wharfside.widget.clock");
    EXPECT_EQ(featured->icon, "star.fill");
    EXPECT_EQ(featured->iconForeground, WidgetPickerStyle::gold());
    const auto beta = WidgetCategoryBadge::badgeStyle("com.wharfside.widget.folderstack");
    EXPECT_EQ(beta->icon, "flask.fill");
    // The beta style sets no icon colour of its own, so the optional is empty, unlike the gold of
    // the featured star.
    EXPECT_FALSE(beta->iconForeground);
}

TEST(WidgetPickerCards, HoverRaisesTheBorderAndShadowAndLongTextStopsAfterThreeLines) {
    WidgetPickerCard featured(builtIn("clock"));
    // A height of 100 is asked for on purpose: the card's own minimum of at least 210 has to be
    // there regardless.
    featured.resize(240, 100);
    EXPECT_GE(featured.minimumHeight(), 210);
    EXPECT_NEAR(featured.borderColor().alphaF(), 0.48, 0.01);
    EXPECT_EQ(featured.shadowColor().alpha(), 0);
    featured.setHovered(true);
    // Hover progress is animated from 0 to 1, so the colours are read only after it has arrived at
    // its end value.
    EXPECT_TRUE(waitUntil([&] { return featured.hoverProgress() == 1.0; }));
    EXPECT_NEAR(featured.borderColor().alphaF(), 0.72, 0.01);
    EXPECT_NEAR(featured.shadowColor().alphaF(), 0.12, 0.01);

    WidgetPickerCard plain(builtIn("trash"));
    EXPECT_NEAR(plain.borderColor().alphaF(), 0.06, 0.01);
    // rgb() leaves the opacity out, so hue and alpha are checked apart: at rest the border is
    // white at 0.06.
    EXPECT_EQ(plain.borderColor().rgb(), QColor(Qt::white).rgb());
    plain.setHovered(true);
    EXPECT_TRUE(waitUntil([&] { return plain.hoverProgress() == 1.0; }));
    const QColor accent = plain.palette().color(QPalette::Highlight);
    EXPECT_EQ(plain.borderColor().rgb(), accent.rgb());
    // The hover opacity multiplies the accent's own alpha: an opaque accent gives 0.35, a half
    // transparent one 0.175.
    EXPECT_NEAR(plain.borderColor().alphaF(), 0.35 * accent.alphaF(), 0.01);
    plain.setHovered(false);
    EXPECT_TRUE(waitUntil([&] { return plain.hoverProgress() == 0.0; }));

    std::string words;
    // Forty repeats of 17 characters make 680, far more than three lines hold at a card width of
    // 240.
    for (int i = 0; i < 40; ++i) words += "words that go on ";
    WidgetPickerCard wordy({"com.wharfside.widget.x", "Wordy", words, "star.fill", "Fun", "1.0.0"});
    wordy.resize(240, 210);
    wordy.show();
    QLabel* description = wordy.descriptionLabel();
    // U+2026 is the ellipsis, which shows that the label's text itself was shortened and not
    // merely clipped.
    EXPECT_TRUE(description->text().endsWith(QChar(0x2026))) << description->text().toStdString();
    // Turns the label's height into a line count by whole division: with a line spacing of 16, a
    // height of 48 gives 3 and 64 gives 4.
    const int lines =
        description->heightForWidth(description->width()) / description->fontMetrics().lineSpacing();
    EXPECT_LE(lines, 3);
}

TEST(LiveDockNotice, StatesFollowTheTrustAndTheLayout) {
    // The first four flags go in: the trust and the notice's three options. The rest is expected:
    // whether it shows, its texts in order and whether it has a button.
    struct Case {
        const char* name;
        bool trusted, compact, button, showAuthorized;
        bool shown;
        QStringList texts;
        bool hasButton;
    };
    const QString why =
        "The Live Dock widget marks the apps that run from the window manager's list of app windows "
        "(<b>_NET_CLIENT_LIST</b>), which this window manager does not publish.";
    const QStringList explanation{
        "Window List Needed",
        "Why is this needed?",
        why,
        "What happens without it?",
        "Full Dock still shows the apps your dock keeps, unmarked; Running Apps shows none.",
        "Wharfside only reads the list of windows. Nothing else."};
    // The compact layout has no button even when one is allowed, and a trusted state never has
    // one. The full explanation appears only when trust is missing and the layout is not compact.
    const std::vector<Case> cases{
        {"trusted, hidden once granted", true, false, true, false, false, {}, false},
        {"trusted, full",
         true,
         false,
         true,
         true,
         true,
         {"Window List Available",
          "The window manager lists app windows: running apps show as they start and quit."},
         false},
        {"trusted, compact", true, true, true, true, true, {"Window List Available"}, false},
        {"not trusted, compact",
         false,
         true,
         true,
         true,
         true,
         {"Window List Needed", "Running apps are not marked: the window manager lists no windows."},
         false},
        {"not trusted, full without button", false, false, false, true, true, explanation, false},
        {"not trusted, full", false, false, true, true, true, explanation, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SimAccessibilityManager accessibility;
        accessibility.trusted = c.trusted;
        platform::sim::ManualScheduler scheduler;
        LiveDockAccessibilityNotice notice(c.compact, c.button, c.showAuthorized, &accessibility, scheduler);
        // The trust is already set at this point but is read only on show(), so even a trusted
        // case starts out as needing access.
        EXPECT_FALSE(notice.hasAccessibility()) << "built in its needed state";
        notice.show();
        EXPECT_EQ(notice.hasAccessibility(), c.trusted);
        EXPECT_EQ(notice.isShown(), c.shown);
        if (!c.shown) {
            // A hidden notice must ask for no height, or the page around it would keep an empty
            // gap.
            EXPECT_EQ(notice.sizeHint().height(), 0);
        }
        EXPECT_EQ(visibleTexts(notice), c.texts);
        EXPECT_EQ(notice.findChild<QPushButton*>("widgetPicker.grantAccessibilityButton") != nullptr,
                  c.hasButton);
        // Showing the notice only reads the state; a request may come from nothing but the button.
        EXPECT_EQ(accessibility.requests, 0);
    }
}

// Trust is granted between the click and the re-check, so the notice can learn of it only by
// reading again. The scheduler's time is moved by hand, which makes the half second exact and
// costs no waiting.
TEST(LiveDockNotice, TheButtonAsksOnceAndReadsTheStateAgainHalfASecondLater) {
    for (const bool showAuthorized : {true, false}) {
        SCOPED_TRACE(showAuthorized);
        platform::SimAccessibilityManager accessibility;
        platform::sim::ManualScheduler scheduler;
        LiveDockAccessibilityNotice notice(false, true, showAuthorized, &accessibility, scheduler);
        notice.show();
        notice.findChild<QPushButton*>("widgetPicker.grantAccessibilityButton")->click();
        EXPECT_EQ(accessibility.requests, 1);
        accessibility.trusted = true;
        scheduler.advance(0.49);
        EXPECT_FALSE(notice.hasAccessibility()) << "no polling before the re-check";
        // 0.49 and 0.01 add up to the 0.5 seconds after which the state is read again.
        scheduler.advance(0.01);
        EXPECT_TRUE(notice.hasAccessibility());
        EXPECT_EQ(notice.isShown(), showAuthorized);
        // With showAuthorized off the notice hides once trusted and has no texts; value(0) then
        // returns a null string instead of reading past the end.
        EXPECT_EQ(visibleTexts(notice).value(0), showAuthorized ? "Window List Available" : QString());
        EXPECT_FALSE(notice.findChild<QPushButton*>("widgetPicker.grantAccessibilityButton"));
        // The second look reads the state without sending another request.
        EXPECT_EQ(accessibility.requests, 1);
    }
}

}  // namespace
}  // namespace wharfside::testing
