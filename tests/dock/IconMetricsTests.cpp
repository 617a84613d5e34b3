/*
 * Checks the arithmetic behind a dock icon (label text, point sizes, bitmap pixels, badges,
 * running dot, hover and bounce) and then the pictures that arithmetic is applied to. The metric
 * tests call free functions with literal inputs and compare exact results, so a changed constant
 * or rounding rule shows up as a changed number. The image tests use tiny single-colour pictures,
 * where one pixel tells which source was used. The icon cache tests run on a manually advanced
 * clock and count loads, so reuse and expiry are seen without waiting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DockViewTestSupport.h"
#include "dock/views/IconImage.h"
#include "dock/views/IconMetrics.h"

namespace wharfside {
namespace {

using namespace IconMetrics;

// Builds a folder item whose path follows from its name, "Box" giving /home/user/Box. Nothing is
// created on disk.
DockItem folder(const std::string& name) {
    return DockItem(name, "/home/user/" + name, DockItemType::folder);
}

TEST(IconMetrics, LabelsAreCutAfterNineCharactersFromElevenOn) {
    struct Case {
        std::string name;
        std::optional<std::string> custom;
        std::string expected;
    };
    // Ten characters still fit: "Downloads1" stays whole, while the twelve of "Applications"
    // become nine and an ellipsis. A custom name is trimmed first, and one of only white space
    // counts as absent, so "Documents" shows. The flag row is six characters of "Trips " plus five
    // flags, eleven in all, and is cut after the third flag; counting code points would split a
    // flag in two.
    const Case cases[] = {
        {"Applications", {}, "Applicati\u2026"},
        {"Downloads1", {}, "Downloads1"},
        {"Documents", std::string("   \n "), "Documents"},
        {"Documents", std::string("  Work  "), "Work"},
        {"Caf\u00e9 Cr\u00e8me Br\u00fbl\u00e9e", {}, "Caf\u00e9 Cr\u00e8m\u2026"},  // characters, not bytes
        // Characters as a reader counts them: a letter with a combining accent, a flag.
        {"Cafe\u0301 Cre\u0300me", {}, "Cafe\u0301 Cre\u0300me"},
        {"Cafe\u0301 Cre\u0300me Bru\u0302le\u0301e", {}, "Cafe\u0301 Cre\u0300m\u2026"},
        {"Trips "
         "\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9\U0001F1EA\U0001F1F8\U0001F1E9\U0001F1EA\U0001F1EC"
         "\U0001F1E7",
         {},
         "Trips \U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9\U0001F1EA\U0001F1F8\u2026"},
    };
    for (const auto& c : cases) {
        DockItem item = folder(c.name);
        item.customVisibleName = c.custom;
        EXPECT_EQ(labelText(item), c.expected) << c.name;
    }
}

TEST(IconMetrics, IconSizesSitOnThePixelGrid) {
    DockItem labelled = folder("Projects");
    labelled.alwaysDisplayName = true;
    // On a 2x screen 44.8 points are 89.6 pixels, which round to 90 and so to 45.0 points.
    EXPECT_DOUBLE_EQ(displayIconSize(labelled, 64, 2.0), 45.0) << "64 x 0.7 = 44.8, aligned on the 2x grid";
    // 11.52 is 64 x 0.18. The same factor would give 5.4 for size 30, where 9.0 is expected as the
    // smallest font.
    EXPECT_DOUBLE_EQ(labelFontSize(64), 11.52);
    EXPECT_DOUBLE_EQ(labelFontSize(30), 9.0);
    EXPECT_DOUBLE_EQ(displayIconSize(folder("Projects"), 64, 2.0), 64.0);
    // A negative or infinite size gives 0, so neither can reach a layout or a bitmap allocation.
    EXPECT_DOUBLE_EQ(displayIconSize(folder("Projects"), -3, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(displayIconSize(folder("Projects"), INFINITY, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(alignedToPixels(44.3, 1.0), 44.0);

    EXPECT_DOUBLE_EQ(backingScale(1.0, 2.0), 1.0);
    EXPECT_DOUBLE_EQ(backingScale(std::nullopt, 3.0), 3.0);
    // The second argument is used when the first is absent, not when it is unusable: 0.5 gives 2
    // although a usable 1.0 stands beside it.
    EXPECT_DOUBLE_EQ(backingScale(0.5, 1.0), 2.0) << "a factor below 1 counts as 2";
    EXPECT_DOUBLE_EQ(backingScale(NAN, std::nullopt), 2.0);
    EXPECT_DOUBLE_EQ(backingScale(std::nullopt, std::nullopt), 2.0);
}

TEST(IconMetrics, TheBitmapHasPixelsForTheLargestMagnifiedSize) {
    struct Case {
        bool enabled;
        double maxScale;
        int pixels;
    };
    // Pixels are size x backing scale x growth, rounded up. Without magnification the growth is
    // 1.15, the scale under a drag: 64 x 2 x 1.15 = 147.2, so 148. That is also the least an
    // enabled magnification gets, as 1.0 and 0.5 show. A maximum of 8 ends at 512 instead of 1024,
    // and NaN counts as 1.5, giving 192.
    const Case cases[] = {{false, 2.0, 148}, {true, 2.0, 256}, {true, 8.0, 512},
                          {true, 1.0, 148},  {true, 0.5, 148}, {true, NAN, 192}};
    for (const auto& c : cases) {
        DockMagnificationSettings settings;
        settings.enabled = c.enabled;
        settings.maxScale = c.maxScale;
        EXPECT_EQ(renderPixels(64, renderPixelScale(2.0, settings)), c.pixels)
            << c.enabled << " " << c.maxScale;
    }
    DockMagnificationSettings off;
    EXPECT_EQ(renderPixels(45, renderPixelScale(2.0, off)), 104)
        << "a labelled folder at size 64 renders at 45";

    // The picture's pixels are left uninitialised, so only the size of the result may be compared.
    const QImage base(64, 64, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(IconImage::renderDisplayIcon(base, 64, renderPixelScale(2.0, off)).size(), QSize(148, 148));
}

TEST(IconMetrics, BadgesShowEnabledApplicationCountsAndCapAt99) {
    testing::ServicesFixture f;
    f.notificationSettings.setGlobalBadgesEnabled(true);
    f.notificationSettings.setShowFullNumber(false);
    DockItem mail = testing::application("Mail", "org.example.Mail");
    mail.notificationCount = 100;
    EXPECT_EQ(badge(mail, f.notificationSettings), BadgeValue::ofText("99+"));
    mail.notificationCount = 99;
    EXPECT_EQ(badge(mail, f.notificationSettings), BadgeValue::ofCount(99));
    // With full numbers on, the same 100 that read "99+" is passed on as a count.
    f.notificationSettings.setShowFullNumber(true);
    mail.notificationCount = 100;
    EXPECT_EQ(badge(mail, f.notificationSettings), BadgeValue::ofCount(100));

    mail.notificationCount = 0;
    EXPECT_FALSE(badge(mail, f.notificationSettings));
    DockItem anonymous("Tool", "/opt/tool/run", DockItemType::application);
    anonymous.notificationCount = 3;
    EXPECT_FALSE(badge(anonymous, f.notificationSettings)) << "neither identifier nor entry, no badge";
    // An entry stored without its identifier is known by its desktop id, as the badge observer knows
    // it: its count shows, and the setting of that id holds.
    DockItem notes("Notes", "/usr/share/applications/org.example.Notes.desktop", DockItemType::application);
    notes.notificationCount = 4;
    EXPECT_EQ(badge(notes, f.notificationSettings), BadgeValue::ofCount(4));
    f.notificationSettings.setBadgeEnabled(false, "org.example.Notes");
    EXPECT_FALSE(badge(notes, f.notificationSettings));
    // The count was set to 0 above. It has to be positive again here, or the badge would be
    // missing for that reason and the setting would go untested.
    mail.notificationCount = 3;
    f.notificationSettings.setBadgeEnabled(false, "org.example.Mail");
    EXPECT_FALSE(badge(mail, f.notificationSettings));
    // Mail's own setting is turned on again, which leaves the global switch as the one reason for
    // the missing badge.
    f.notificationSettings.setBadgeEnabled(true, "org.example.Mail");
    f.notificationSettings.setGlobalBadgesEnabled(false);
    EXPECT_FALSE(badge(mail, f.notificationSettings));

    EXPECT_DOUBLE_EQ(badgeScale(48), 1.0);
    // The scale is held between 0.7 and 1.3 around a base size of 48; 20 / 48 and 100 / 48 both
    // lie outside that range.
    EXPECT_DOUBLE_EQ(badgeScale(20), 0.7);
    EXPECT_DOUBLE_EQ(badgeScale(100), 1.3);
    EXPECT_EQ(badgeOffset(64, 64, 2.0), (Point{-2.0, 2.0}));
    // The gap is 2 percent of the size, 128 x 0.02 = 2.56, but at least 2 points: size 64 would
    // give only 1.28. For the icon of 45 in a slot of 64 half the difference, 9.5, is added to the
    // horizontal part alone.
    EXPECT_EQ(badgeOffset(128, 128, 2.0), (Point{-2.56, 2.56}));
    EXPECT_EQ(badgeOffset(64, 45, 2.0), (Point{-(2.0 + 9.5), 2.0})) << "a smaller icon pulls the badge in";
}

TEST(IconMetrics, RunningDotSidesHoverAndBounce) {
    using S = IndicatorSide;
    // Fixes a vertical dock on a screen 1920 wide, so a floating dock changes sides at x = 960.
    // With neither an edge nor a position the dot goes to the leading side.
    const auto side = [](DockMode mode, std::optional<DockEdge> edge, std::optional<Point> position) {
        return runningIndicatorSide(DockOrientation::vertical, mode, edge, position, 1920.0);
    };
    EXPECT_EQ(side(DockMode::fixed, DockEdge::right, {}), S::trailing);
    EXPECT_EQ(side(DockMode::fixed, DockEdge::left, {}), S::leading);
    EXPECT_EQ(side(DockMode::floating, {}, Point{1000, 10}), S::trailing);
    EXPECT_EQ(side(DockMode::floating, {}, Point{100, 10}), S::leading);
    EXPECT_EQ(side(DockMode::floating, {}, std::nullopt), S::leading);
    EXPECT_EQ(
        runningIndicatorSide(DockOrientation::vertical, DockMode::floating, {}, Point{961, 0}, std::nullopt),
        S::trailing)
        << "960 stands in for half a missing screen";
    EXPECT_EQ(runningIndicatorSide(DockOrientation::horizontal, DockMode::fixed, DockEdge::right, {}, 1920.0),
              S::bottom);

    EXPECT_DOUBLE_EQ(hoverScale(false, true, true), 1.0)
        << "a magnifying dock does not grow the hovered icon";
    EXPECT_DOUBLE_EQ(hoverScale(false, true, false), 1.1);
    // The first flag is the drag over the icon. It wins over the magnification, which suppresses
    // only the hover growth.
    EXPECT_DOUBLE_EQ(hoverScale(true, false, true), 1.15);
    // Screen coordinates grow downwards, so -10 lifts the icon of a horizontal dock; in a vertical
    // dock the icon moves left.
    EXPECT_EQ(bounceVector(DockOrientation::horizontal, 10), (Point{0, -10}));
    EXPECT_EQ(bounceVector(DockOrientation::vertical, 10), (Point{-10, 0}));

    // The first bounce is 64 x 0.35 = 22.4. Each later one loses 12 percent of that, 2.688, down
    // to a floor of 45 percent, 10.08: the sixth would be 8.96 and is raised to it.
    const double expected[] = {22.4, 19.712, 17.024, 14.336, 11.648, 10.08, 10.08, 10.08};
    for (int n = 0; n < 8; ++n) EXPECT_NEAR(bounceHeight(64, n), expected[n], 1e-9) << n;
}

TEST(IconImage, FoldersAreTintedAndApplicationsShowTheDesktopsIcon) {
    // The desktop's picture of a path, as an item's view read it.
    QImage desktops(8, 8, QImage::Format_ARGB32_Premultiplied);
    desktops.fill(Qt::blue);
    QImage stored(8, 8, QImage::Format_ARGB32_Premultiplied);
    stored.fill(Qt::transparent);
    // One opaque pixel in a transparent picture separates tinting the shape from filling the whole
    // square: (2, 2) must change colour and (5, 5) must stay transparent.
    stored.setPixelColor(2, 2, Qt::green);
    DockItem box = folder("Box");
    box.icon = stored;

    for (const std::string tint : {"#FF0000", "FF0000", "#FF0000FF"}) {
        box.iconTintColor = tint;
        const QImage tinted = IconImage::baseIconImage(box, desktops);
        EXPECT_EQ(tinted.pixelColor(2, 2), QColor(Qt::red)) << tint;
        EXPECT_EQ(tinted.pixelColor(5, 5).alpha(), 0) << "only the icon's own shape takes the tint";
    }
    // The three-digit form is not read as a colour, so the stored icon shows untinted.
    box.iconTintColor = "F00";
    EXPECT_EQ(IconImage::baseIconImage(box, desktops).pixelColor(2, 2), QColor(Qt::green));

    DockItem app = testing::application("Tool");
    app.icon = stored;
    app.iconTintColor = "#FF0000";
    EXPECT_EQ(IconImage::baseIconImage(app, desktops).pixelColor(2, 2), QColor(Qt::blue))
        << "applications show the desktop's icon and ignore a tint";
    // A chosen icon makes an application show its stored picture instead of the desktop's.
    app.customIconId = Uuid::generate();
    EXPECT_EQ(IconImage::baseIconImage(app, desktops).pixelColor(2, 2), QColor(Qt::green));
    DockItem bare = folder("Bare");
    EXPECT_TRUE(IconImage::baseIconImage(bare, QImage()).isNull());
    bare.iconTintColor = "#FF0000";
    EXPECT_EQ(IconImage::baseIconImage(bare, desktops).pixelColor(2, 2), QColor(Qt::red))
        << "a folder that keeps no picture shows its path's, tinted";

    EXPECT_EQ(IconImage::resizedImage(stored, Size{0, 10}, 2.0).size(), stored.size()) << "unusable sizes";
    EXPECT_EQ(IconImage::resizedImage(stored, Size{10, 10}, 0.2).size(), QSize(10, 10))
        << "scale raised to 1";
    // A scale that is not a number counts as 2, hence 20 pixels for 10 points.
    EXPECT_EQ(IconImage::resizedImage(stored, Size{10, 10}, NAN).size(), QSize(20, 20));
}

TEST(FileIcons, IconsAreReusedForFiveMinutes) {
    platform::sim::ManualScheduler scheduler;
    testing::FakeFileIcons icons(scheduler);
    icons.highResolutionIcon("/a");
    icons.highResolutionIcon("/a");
    EXPECT_EQ(icons.loads, 1);
    scheduler.advance(299);
    icons.highResolutionIcon("/a");
    EXPECT_EQ(icons.loads, 1);
    // The clock now stands at 301 seconds, just past the 300 for which "/a" is kept. One reload of
    // "/a" and the first load of "/b" bring the count to 3.
    scheduler.advance(2);
    icons.highResolutionIcon("/a");
    icons.highResolutionIcon("/b");
    EXPECT_EQ(icons.loads, 3);
}

TEST(FileIcons, AStandInForAMissingPictureIsAskedAgainSoonAndTheFoundOneKept) {
    platform::sim::ManualScheduler scheduler;
    testing::FakeFileIcons icons(scheduler);
    icons.missing = {"/late"};
    const QImage standIn = icons.highResolutionIcon("/late");
    EXPECT_EQ(standIn, platform::genericFileIcon(false));
    EXPECT_EQ(icons.highResolutionIcon("/late"), standIn) << "not asked again at once";
    EXPECT_EQ(icons.loads, 1);
    // The desktop has the picture now (its theme set up, the file arrived).
    icons.missing.clear();
    scheduler.advance(platform::FileIcons::kMissReuseSeconds + 0.1);
    EXPECT_EQ(icons.highResolutionIcon("/late").pixelColor(0, 0), QColor(Qt::blue));
    scheduler.advance(platform::FileIcons::kMissReuseSeconds + 0.1);
    icons.highResolutionIcon("/late");
    EXPECT_EQ(icons.loads, 2) << "a picture found is kept for its full time";
}

TEST(FileIcons, PathsAreKeptInTheirPlainFormAndForgottenAfterOurFileOperations) {
    platform::sim::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    testing::FakeFileIcons icons(scheduler, &notifications);
    QImage first = icons.highResolutionIcon("/a/b/c");
    // These spellings all reduce to /a/b/c, so they share one cache entry.
    for (const char* same : {"/a/./b//c", "/a/b/c/", "/a/x/../b/c"}) icons.highResolutionIcon(same);
    EXPECT_EQ(icons.loads, 1);
    // What a caller does to its copy stays with it.
    first.fill(Qt::red);
    EXPECT_EQ(icons.highResolutionIcon("/a/b/c").pixelColor(0, 0), QColor(Qt::blue));

    notifications.post(platform::FileIcons::kFileOperationNotification);
    icons.highResolutionIcon("/a/b/c");
    EXPECT_EQ(icons.loads, 2);

    // Beyond the limit the icon loaded longest ago is dropped.
    for (std::size_t n = 1; n < platform::FileIcons::kCountLimit; ++n) {
        // Gives each entry a load time of its own, so that which one is oldest is certain.
        // "/a/b/c" and the entries of this loop fill the cache exactly to its limit.
        scheduler.advance(0.01);
        icons.highResolutionIcon("/many/" + std::to_string(n));
    }
    const int loaded = icons.loads;
    icons.highResolutionIcon("/one/more");
    // "/one/more" pushed out "/a/b/c", the oldest, and not "/many/1", so this request adds no load
    // while the one for "/a/b/c" below does.
    icons.highResolutionIcon("/many/1");
    EXPECT_EQ(icons.loads, loaded + 1);
    icons.highResolutionIcon("/a/b/c");
    EXPECT_EQ(icons.loads, loaded + 2);
}

}  // namespace
}  // namespace wharfside
