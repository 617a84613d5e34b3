// The hover preview's content: its layout rules, cards, rows, badges and window buttons, offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>

#include "../platform/ServiceTestSupport.h"
#include "../support/OutsideNames.h"
#include "dock/previews/DockHoverPreviewViews.h"
#include "dock/views/MenuEntries.h"

namespace wharfside {
namespace {

// A window that may be closed, minimised and maximised; tests take away the permissions they want
// missing.
DockHoverPreviewWindow previewWindow(std::uint32_t id, std::string title = "Window") {
    DockHoverPreviewWindow w;
    w.id = id;
    w.title = std::move(title);
    w.frame = Rect(0, 0, 800, 600);
    w.canClose = w.canMinimize = w.canMaximize = true;
    return w;
}

// Ids run from 1 to count in list order, so the card at index 4 belongs to window 5.
std::vector<DockHoverPreviewWindow> previewWindows(std::size_t count) {
    std::vector<DockHoverPreviewWindow> list;
    for (std::size_t i = 1; i <= count; ++i) list.push_back(previewWindow(static_cast<std::uint32_t>(i)));
    return list;
}

// What the content's callbacks reported, in the order they were called.
struct Recorded {
    std::vector<std::pair<std::uint32_t, DockHoverPreviewAction>> actions;
    std::vector<bool> hovers;
    int refreshes = 0;
};

// The callbacks hold a reference to recorded, so it must outlive the view built from this content;
// the tests declare it before the view. With withRefresh false onRefresh stays unset, and the view
// then has no refresh button.
DockHoverPreviewContent contentOf(std::vector<DockHoverPreviewWindow> windows, Recorded& recorded,
                                  bool withRefresh = true) {
    DockHoverPreviewContent content;
    content.appName = "Terminal";
    content.windows = std::move(windows);
    content.onWindowAction = [&recorded](const DockHoverPreviewWindow& w, DockHoverPreviewAction a) {
        recorded.actions.emplace_back(w.id, a);
    };
    content.onHoverChanged = [&recorded](bool inside) { recorded.hovers.push_back(inside); };
    if (withRefresh) content.onRefresh = [&recorded] { ++recorded.refreshes; };
    return content;
}

// Sends the event straight to the widget, so no real pointer has to move and the tests run
// offscreen.
void enter(QWidget* widget) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(widget, &event);
}

// A press and a release delivered directly to the widget. Nothing looks up which child lies under
// the point, so a click given to a card reaches the card itself even where a child covers it.
void click(QWidget* widget, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // As in real Qt events, the held buttons include the left one during the press but no
        // longer at the release.
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// A threshold of 0 or less turns the compact layout off however many windows there are, while
// switching pictures off forces it even for one window. Otherwise it starts when the count reaches
// the threshold: with 3, two windows are cards and three are rows.
TEST(HoverPreviewLayout, CompactRowsFromTheThresholdCountingEveryWindow) {
    const struct {
        bool disableImages;
        std::int64_t threshold;
        std::size_t windows;
        bool compact;
    } cases[] = {
        {false, 0, 50, false}, {false, -3, 50, false}, {false, 3, 2, false},  {false, 3, 3, true},
        {true, 0, 1, true},    {false, 1, 1, true},    {false, 10, 12, true},
    };
    for (const auto& c : cases) {
        DockHoverPreviewViewSettings settings;
        settings.disableImagePreview = c.disableImages;
        settings.compactThreshold = c.threshold;
        EXPECT_EQ(usesCompactLayout(settings, c.windows), c.compact)
            << c.disableImages << " " << c.threshold << " " << c.windows;
    }
}

// A card is 300 wide by default and, with titles, 32 taller than its picture, without them 8
// taller; gaps are 10. Three columns are thus 3 * 300 + 2 * 10 = 920 wide, and two rows at height
// 150 are 2 * 182 + 10 = 374 high. Columns never drop below one, so an empty grid keeps a width of
// 300 with a height of 0.
TEST(HoverPreviewLayout, GridArithmetic) {
    const struct {
        const char* what;
        std::int64_t rows, columns;
        double height;
        bool titles;
        std::size_t shown;
        int expectedColumns, expectedRows;
        double width, gridHeight, frameHeight;
        bool scrolls;
    } cases[] = {
        {"one window with titles", 3, 3, 150, true, 1, 1, 1, 300, 182, 182, false},
        {"no window still one column", 3, 3, 150, true, 0, 1, 0, 300, 0, 0, false},
        {"three in a row", 3, 3, 150, false, 3, 3, 1, 920, 158, 158, false},
        {"four in three columns", 3, 3, 150, true, 4, 3, 2, 920, 374, 374, true},
        {"nine fill the grid", 3, 3, 187.5, true, 9, 3, 3, 920, 3 * 219.5 + 20, 3 * 219.5 + 20, true},
        {"the frame stops at the rows allowed", 1, 2, 150, true, 4, 2, 2, 610, 374, 190, true},
    };
    for (const auto& c : cases) {
        DockHoverPreviewViewSettings settings;
        settings.maxRows = c.rows;
        settings.maxColumns = c.columns;
        settings.previewHeight = c.height;
        settings.showWindowTitle = c.titles;
        // The grid height covers the rows needed and the frame height what is visible. With one
        // row allowed and four windows in two columns, the grid is 374 high but the frame ends at
        // 190, which is 8 more than one card. In these cases a grid scrolls as soon as it has a
        // second row, even if the frame holds it whole.
        const auto g = DockHoverPreviewGridGeometry::of(settings, c.shown);
        EXPECT_EQ(g.columns, c.expectedColumns) << c.what;
        EXPECT_EQ(g.rows, c.expectedRows) << c.what;
        EXPECT_DOUBLE_EQ(g.gridWidth, c.width) << c.what;
        EXPECT_DOUBLE_EQ(g.gridHeight, c.gridHeight) << c.what;
        EXPECT_DOUBLE_EQ(g.frameHeight, c.frameHeight) << c.what;
        EXPECT_EQ(g.scrolls, c.scrolls) << c.what;
    }
}

// The font is 0.42 of the row height but at least 11. A row of 32 gives 13.44, while 26 would give
// 10.92 and 20 would give 8.4, so both are raised to 11.
TEST(HoverPreviewLayout, CompactRowsSizeTheirTextByTheirHeight) {
    const struct {
        CompactModeItemSize size;
        double height, font;
    } cases[] = {
        {CompactModeItemSize::xSmall, 20, 11},    {CompactModeItemSize::small, 26, 11},
        {CompactModeItemSize::medium, 32, 13.44}, {CompactModeItemSize::large, 40, 16.8},
        {CompactModeItemSize::xLarge, 48, 20.16},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(compactRowHeight(c.size), c.height);
        EXPECT_DOUBLE_EQ(compactRowFontSize(c.height), c.font) << c.height;
    }
    EXPECT_EQ(compactRowText(CompactModeTitleFormat::appNameAndTitle, "Terminal", "~/src"),
              "Terminal \u2014 ~/src");
    EXPECT_EQ(compactRowText(CompactModeTitleFormat::titleOnly, "Terminal", "~/src"), "~/src");
    EXPECT_EQ(compactRowText(CompactModeTitleFormat::appNameOnly, "Terminal", "~/src"), "Terminal");
}

// The cached badge is independent of the other two and comes first. Hidden wins over minimised, so
// a window that is both shows only the hidden badge.
TEST(HoverPreviewBadges, CachedThenHiddenOrMinimised) {
    using Badge = DockHoverPreviewStateBadge::Badge;
    const Badge cached{"Last state", "eye.slash"}, hidden{"Hidden", std::nullopt},
        minimized{"Minimized", std::nullopt};
    const struct {
        bool cached, hidden, minimized;
        std::vector<Badge> badges;
    } cases[] = {
        {false, false, false, {}},
        {false, false, true, {minimized}},
        {false, true, true, {hidden}},
        {true, true, true, {cached, hidden}},
        {true, false, true, {cached, minimized}},
        {true, false, false, {cached}},
    };
    for (const auto& c : cases) {
        auto w = previewWindow(1);
        w.isUsingCachedSnapshot = c.cached;
        w.isHidden = c.hidden;
        w.isMinimized = c.minimized;
        EXPECT_EQ(DockHoverPreviewStateBadge::badges(w), c.badges) << c.cached << c.hidden << c.minimized;
        const DockHoverPreviewWindowCard card(w, DockHoverPreviewViewSettings{}, {});
        EXPECT_EQ(card.badges()->shownBadges(), c.badges);
        // The card is never shown here, so isVisible() would be false in any case; isHidden()
        // tells the state of the badge strip itself.
        EXPECT_EQ(card.badges()->isHidden(), c.badges.empty()) << "nothing drawn without a badge";
    }
}

// The order close, minimise, maximise is fixed, and a missing permission removes its button
// without leaving a gap: with only canMinimize left, minimise moves to index 0.
TEST(HoverPreviewButtons, OnlyTheAllowedButtonsAndNoStripWithoutAny) {
    auto w = previewWindow(1);
    const auto all = DockHoverPreviewActionButtons::buttons(w);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].action, DockHoverPreviewAction::close);
    EXPECT_EQ(all[0].symbol, "xmark");
    EXPECT_EQ(all[1].action, DockHoverPreviewAction::minimize);
    EXPECT_EQ(all[2].action, DockHoverPreviewAction::maximize);
    EXPECT_EQ(all[2].symbol, "arrow.up.left.and.arrow.down.right");

    w.canClose = w.canMaximize = false;
    const auto one = DockHoverPreviewActionButtons::buttons(w);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].action, DockHoverPreviewAction::minimize);

    // Close and maximise were already taken away above, so the window now permits nothing.
    w.canMinimize = false;
    DockHoverPreviewViewSettings settings;
    const DockHoverPreviewWindowCard card(w, settings, {});
    EXPECT_TRUE(card.buttons()->buttonWidgets().empty());
    EXPECT_TRUE(card.buttons()->isHidden()) << "no strip, not even its capsule";
}

// Opacity and click handling change separately. On entering, the strip takes clicks at once while
// its opacity is still rising; on leaving, it stops taking them at once while it is still fading
// out.
TEST(HoverPreviewCard, HoverFadesTheButtonsInAndOnlyThenTheyTakeClicks) {
    DockHoverPreviewViewSettings settings;
    std::vector<DockHoverPreviewAction> actions;
    DockHoverPreviewWindowCard card(previewWindow(7, "Logs"), settings,
                                    [&actions](DockHoverPreviewAction a) { actions.push_back(a); });
    card.show();
    auto* strip = card.buttons();
    EXPECT_FALSE(card.isTitleShown());
    EXPECT_DOUBLE_EQ(strip->opacity(), 0);
    // An invisible strip that still took the mouse would swallow clicks meant for the picture
    // beneath it.
    EXPECT_TRUE(strip->testAttribute(Qt::WA_TransparentForMouseEvents));

    enter(&card);
    EXPECT_TRUE(card.isCardHovered());
    EXPECT_TRUE(card.isTitleShown());
    EXPECT_FALSE(strip->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_LT(strip->opacity(), 1.0) << "the strip fades in, it does not jump";
    // Compared exactly, so the animation has to end on 1.0 itself and not merely close to it; the
    // same goes for 0.0 after leaving.
    EXPECT_TRUE(testing::spinUntil([&] { return strip->opacity() == 1.0; }, 2000));

    // Index 1 is the minimise button. Its click reports only minimise and does not also activate
    // the window, as the list of actions below shows.
    strip->buttonWidgets()[1]->click();
    click(&card, QPoint(150, 100));
    // Below the picture, on the title: no click.
    click(&card, QPoint(150, card.height() - 4));
    EXPECT_EQ(actions, (std::vector{DockHoverPreviewAction::minimize, DockHoverPreviewAction::activate}));

    leave(&card);
    EXPECT_FALSE(card.isTitleShown());
    EXPECT_TRUE(strip->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(testing::spinUntil([&] { return strip->opacity() == 0.0; }, 2000));

    // Title visibility only matters while titles are switched on: alwaysVisible shows the title
    // without a hover, but showWindowTitle set to false overrules it.
    settings.windowTitleVisibility = WindowTitleVisibility::alwaysVisible;
    EXPECT_TRUE(DockHoverPreviewWindowCard(previewWindow(8), settings, {}).isTitleShown());
    settings.showWindowTitle = false;
    EXPECT_FALSE(DockHoverPreviewWindowCard(previewWindow(8), settings, {}).isTitleShown());
}

// Twelve windows meet the default grid of three by three, so the first nine in list order get
// cards and the rest are left out. The grid may scroll because it has three rows.
TEST(HoverPreviewContent, AGridOfCardsWithHeaderHintsAndCallbacks) {
    DockHoverPreviewViewSettings settings;
    settings.previewHeight = 150;
    Recorded recorded;
    auto content = contentOf(previewWindows(12), recorded);
    content.showScreenRecordingHint = true;
    content.showAccessibilityHint = true;
    DockHoverPreviewContentView view(std::move(content), settings);

    EXPECT_FALSE(view.usesCompactLayout());
    ASSERT_EQ(view.cards().size(), 9u) << "3 x 3 shows nine of twelve";
    EXPECT_EQ(view.cards().back()->window().id, 9u);
    EXPECT_EQ(view.gridGeometry().rows, 3);
    EXPECT_EQ(view.gridScrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The hints keep a fixed order, pictures before window controls, whichever order the flags
    // were set in.
    EXPECT_EQ(view.hintTexts(),
              (QStringList{"Window pictures need a window manager that lists its windows (_NET_CLIENT_LIST).",
                           "Window controls such as minimize, maximize, and close need a window manager that "
                           "sets the _NET_WM window properties."}));
    ASSERT_TRUE(view.refreshButton());
    EXPECT_EQ(view.refreshButton()->toolTip(), "Refresh windows");

    view.refreshButton()->click();
    EXPECT_EQ(recorded.refreshes, 1);
    // Brings the button strip up without a hover, so that its button can be clicked.
    view.cards()[4]->buttons()->setShown(true);
    view.cards()[4]->buttons()->buttonWidgets()[0]->click();
    // The callback gets the window of the card that was clicked: index 4 holds id 5.
    EXPECT_EQ(recorded.actions, (std::vector{std::pair{5u, DockHoverPreviewAction::close}}));
    enter(&view);
    leave(&view);
    EXPECT_EQ(recorded.hovers, (std::vector<bool>{true, false}));
}

// The panel's window may be translucent for the sake of its rounded corners, so a part that no
// widget paints would let other windows show through. Both layouts are tried: threshold 0 gives
// cards, threshold 1 gives rows for the four windows.
TEST(HoverPreviewContent, ThePlateIsOpaqueEverywhereInsideItsCornersAlsoBehindTheCards) {
    for (const int threshold : {0, 1}) {
        SCOPED_TRACE(threshold ? "compact rows" : "a grid of cards");
        DockHoverPreviewViewSettings settings;
        settings.compactThreshold = threshold;
        Recorded recorded;
        DockHoverPreviewContentView view(contentOf(previewWindows(4), recorded), settings);
        view.show();
        // Rendered over nothing, as a compositing manager lays the panel over other windows.
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        // Starts with alpha 0 everywhere, so a pixel the view leaves unpainted stays recognisable.
        image.fill(Qt::transparent);
        // DrawWindowBackground is left out on purpose of the check: with it Qt would fill in the
        // background itself and cover up the gaps being looked for.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The margin of one corner radius on each side leaves out the rounded corners, where
        // transparent pixels are expected.
        const int corner = static_cast<int>(DockHoverPreviewContentView::cornerRadius);
        // Counting the pixels gives one failure with a total instead of one for each pixel.
        int seeThrough = 0;
        for (int y = corner; y < image.height() - corner; ++y)
            for (int x = corner; x < image.width() - corner; ++x)
                if (qAlpha(image.pixel(x, y)) != 255) ++seeThrough;
        EXPECT_EQ(seeThrough, 0) << "of " << image.width() << " x " << image.height();
    }
}

// The panel shrinks to a single card instead of keeping room for the full grid. Height 182 is the
// picture's 150 plus 32, and with one row there is nothing to scroll, so the scroll bar is off and
// takes no width from the card.
TEST(HoverPreviewContent, OneWindowSizesThePanelToItsCard) {
    DockHoverPreviewViewSettings settings;
    settings.previewHeight = 150;
    Recorded recorded;
    DockHoverPreviewContentView view(contentOf(previewWindows(1), recorded, false), settings);
    EXPECT_DOUBLE_EQ(view.gridGeometry().gridHeight, 182);
    EXPECT_EQ(view.gridScrollArea()->size(), QSize(300, 182));
    EXPECT_EQ(view.gridScrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(view.refreshButton());
    EXPECT_TRUE(view.hintTexts().isEmpty());
    const QSize size = view.fittingSize();
    EXPECT_EQ(size.width(), 300 + 24);
    // From the outside in: 24 of margins, the header as high as its name label, a gap of 10 and
    // the card.
    EXPECT_EQ(size.height(), 24 + view.nameLabel()->sizeHint().height() + 10 + 182);
    // The view takes its fitting size when it is built, without having been shown.
    EXPECT_EQ(view.size(), size);

    // Without the name and the refresh button the header keeps only its spacer.
    settings.showAppName = false;
    DockHoverPreviewContentView bare(contentOf(previewWindows(1), recorded, false), settings);
    EXPECT_FALSE(bare.nameLabel());
    EXPECT_FALSE(bare.refreshButton());
}

// Two windows stay below the threshold of 3 and get cards; three reach it and get rows, and then
// no cards are built at all.
TEST(HoverPreviewContent, CompactRowsFromTheThreshold) {
    DockHoverPreviewViewSettings settings;
    settings.compactThreshold = 3;
    Recorded recorded;
    EXPECT_FALSE(
        DockHoverPreviewContentView(contentOf(previewWindows(2), recorded), settings).usesCompactLayout());

    settings.compactItemSize = CompactModeItemSize::xSmall;
    DockHoverPreviewContentView view(contentOf(previewWindows(3), recorded), settings);
    ASSERT_TRUE(view.usesCompactLayout());
    ASSERT_EQ(view.rows().size(), 3u);
    EXPECT_TRUE(view.cards().empty());
    auto* row = view.rows()[1];
    EXPECT_EQ(row->height(), 20);
    // The smallest row is 20 high, where the lower limit of 11 applies to the font.
    EXPECT_EQ(row->textFont().pixelSize(), 11);
    EXPECT_EQ(row->text(), QString::fromUtf8("Terminal \u2014 Window"));
    EXPECT_EQ(row->width(), 300) << "the list is as wide as a card";

    view.show();
    click(row, QPoint(40, 10));
    // Clicking the row outside its buttons activates its window; index 1 holds id 2.
    EXPECT_EQ(recorded.actions, (std::vector{std::pair{2u, DockHoverPreviewAction::activate}}));
    enter(row);
    EXPECT_TRUE(row->isRowHovered());
    EXPECT_TRUE(row->buttons()->isShown());

    // With the buttons switched off the row has no strip at all, so buttons() returns null and
    // callers must check it.
    settings.compactHideTrafficLights = true;
    settings.compactItemSize = CompactModeItemSize::xLarge;
    settings.previewWidth = 200;
    DockHoverPreviewContentView plain(contentOf(previewWindows(3), recorded), settings);
    EXPECT_FALSE(plain.rows()[0]->buttons());
    EXPECT_EQ(plain.rows()[0]->height(), 48);
    // A row of 48 works out at 20.16, and a pixel size is a whole number, so 20 remains.
    EXPECT_EQ(plain.rows()[0]->textFont().pixelSize(), 20);
    EXPECT_EQ(plain.rows()[0]->width(), 240) << "never narrower than 240";
}

// Another program's window title reads as one line, as written, on its card, in its compact row and
// in the item menu's window entries.
TEST(DockHoverPreviewViews, AWindowTitleFromOutsideShowsOnOneLine) {
    DockHoverPreviewViewSettings settings;
    settings.compactTitleFormat = CompactModeTitleFormat::appNameAndTitle;
    for (const auto& outside : testing::kOutsideNames) {
        SCOPED_TRACE(outside.shown);
        const QString shown = QString::fromUtf8(outside.shown);
        const DockHoverPreviewWindowCard card(previewWindow(1, outside.name), settings, {});
        EXPECT_EQ(card.title(), shown);
        // The outside name is passed both as the title and as the application's name, so both
        // halves of the row's text have to be brought onto one line.
        const DockHoverPreviewCompactRow row(previewWindow(1, outside.name), outside.name, settings, {});
        EXPECT_EQ(row.text(), QString::fromStdString(compactRowText(CompactModeTitleFormat::appNameAndTitle,
                                                                    outside.shown, outside.shown)));
        QMenu menu;
        fillMenu(menu,
                 {MenuEntry{outside.name, {}, {}}, MenuEntry{std::string(outside.name) + " & co", {}, {}}});
        ASSERT_EQ(menu.actions().size(), 2);
        EXPECT_EQ(menu.actions()[0]->text(), shown);
        // In a Qt menu text a single "&" underlines the next letter as a shortcut, and "&&" draws
        // one "&". The doubling has to happen when the menu is filled, since the title may contain
        // any character.
        EXPECT_EQ(menu.actions()[1]->text(), shown + " && co") << "an \"&\" marks no shortcut";
    }
}

}  // namespace
}  // namespace wharfside
