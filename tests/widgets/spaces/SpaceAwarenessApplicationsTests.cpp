/*
 * Checks the functions of SpaceAwarenessApplications without a data source: running applications
 * go in as plain records, and lookups, items, badge counts and merged lists come out. The two
 * helpers build the inputs. The tests follow the stages in order: finding an application, turning
 * it into an item, then merging and comparing the items of several contexts. The tests share no
 * state; badge lookups and the icon cache are handed in through SpaceAwarenessItemSources.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "widgets/core/WidgetIconCache.h"
#include "widgets/spaces/SpaceAwarenessApplications.h"

namespace wharfside {
namespace {

using Apps = SpaceAwarenessApplications;

// Marks the application as regular, since the lookup leaves others out; a test that needs the
// opposite clears the flag afterwards. A missing bundle identifier and an empty one are different
// inputs, and the tests use both.
SpaceAwarenessRunningApplication runningApp(std::int32_t pid, std::optional<std::string> bundleID,
                                            std::optional<std::string> path, std::string name = "App") {
    SpaceAwarenessRunningApplication app;
    app.processIdentifier = pid;
    app.bundleIdentifier = std::move(bundleID);
    app.bundlePath = std::move(path);
    app.localizedName = std::move(name);
    app.isRegular = true;
    return app;
}

// Takes a fresh id on each call, so two items of one application share the stableID but not the
// id. Process and window number stay at their defaults.
SpaceAwarenessItem shownItem(const std::string& stableID, const std::string& name) {
    SpaceAwarenessItem item;
    item.id = Uuid::generate();
    item.stableID = stableID;
    item.name = name;
    item.path = "/apps/" + name + ".desktop";
    return item;
}

TEST(SpaceAwarenessLookup, IndexesRegularApplicationsButThisOneAndFindsARelaunchedOne) {
    auto noIdentifier = runningApp(1, std::string(), "/apps/tool.desktop");
    auto first = runningApp(2, "org.example.Mail", "/apps/mail.desktop");
    auto second = runningApp(3, "org.example.Mail", "/apps/mail.desktop");
    auto unmatched = runningApp(4, std::nullopt, std::nullopt, "xclock");
    unmatched.isRegular = false;
    auto own = runningApp(5, "wharfside", "/apps/wharfside.desktop");
    own.isThisApplication = true;

    const auto lookup = Apps::runningAppLookup({noIdentifier, first, second, unmatched, own});
    // Five go in; 4, which is not regular, and 5, which is this program, drop out. Both Mail
    // processes keep their own entry here although they share an identifier.
    EXPECT_EQ(lookup.appsByPID.size(), 3u);
    EXPECT_FALSE(lookup.appsByPID.contains(4));
    EXPECT_FALSE(lookup.appsByPID.contains(5));
    // An empty identifier: the entry file is the stable id, and no bundle entry is made.
    EXPECT_EQ(lookup.appsByStableID.at("/apps/tool.desktop").processIdentifier, 1);
    EXPECT_FALSE(lookup.appsByBundleID.contains(""));
    // Two copies of one application: the later one wins.
    EXPECT_EQ(lookup.appsByStableID.at("org.example.Mail").processIdentifier, 3);
    EXPECT_EQ(lookup.appsByBundleID.at("org.example.Mail").processIdentifier, 3);
    EXPECT_EQ(lookup.appsByResolvedPath.at("/apps/mail.desktop").processIdentifier, 3);

    SpaceFetchResult result;
    // Flattens the lookup into a set of pids and a map from stable id to pid, where the later Mail
    // wins as well.
    lookup.fillProcessMaps(result);
    EXPECT_EQ(result.runningProcessIDs, (std::set<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(result.processIDByStableID.at("org.example.Mail"), 3);
    {  // A relaunched application is found again.
        SpaceAwarenessItem item = shownItem("org.example.Mail", "Mail");
        // The item still holds pid 40, and the only candidate runs as 41 from another entry file,
        // so the shared identifier alone can make the match.
        item.processIdentifier = 40;
        const auto found =
            Apps::runningApplication(item, {runningApp(41, "org.example.Mail", "/x/mail.desktop")});
        ASSERT_TRUE(found);
        EXPECT_EQ(found->processIdentifier, 41);
        // By the bundle identifier, then by the entry file.
        SpaceAwarenessItem byPath = shownItem("/gone", "Files");
        byPath.path = "/x/files.desktop";
        EXPECT_EQ(Apps::runningApplication(byPath, {runningApp(7, std::nullopt, "/x/files.desktop")})
                      ->processIdentifier,
                  7);
        // Neither identifier nor entry file agrees, so the answer is empty rather than some other
        // application.
        EXPECT_FALSE(Apps::runningApplication(byPath, {runningApp(8, "org.other", "/x/other.desktop")}));
    }
}

TEST(SpaceAwarenessItems, AreMadeFromTheApplicationOrTheRetainedSnapshotAndCountBadgesWithTheSwitchOn) {
    const SpaceAwarenessItemSources noBadges;
    const auto made = Apps::makeItem(runningApp(9, "org.example.Mail", "/apps/mail.desktop", "Mail"), 77,
                                     true, nullptr, noBadges);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->stableID, "org.example.Mail");
    EXPECT_EQ(made->name, "Mail");
    EXPECT_EQ(made->processIdentifier, 9);
    EXPECT_EQ(made->preferredWindowNumber, 77);
    EXPECT_TRUE(made->isMinimized);
    const auto again = Apps::makeItem(runningApp(9, "org.example.Mail", "/apps/mail.desktop", "Mail"), 77,
                                      true, nullptr, noBadges);
    // Equal input still gives different ids, so two snapshots cannot be compared by id.
    EXPECT_NE(made->id, again->id);

    // Without an entry file only a retained snapshot gives the path, and its name and id fill in.
    auto bare = runningApp(10, std::nullopt, std::nullopt);
    bare.localizedName.reset();
    // A pid alone is not enough: with no path from the application or a snapshot, no item is made.
    EXPECT_FALSE(Apps::makeItem(bare, std::nullopt, false, nullptr, noBadges));
    RetainedAppSnapshot retained{"org.example.Notes", "Notes", "/apps/notes.desktop", "/apps/notes.desktop",
                                 "org.example.Notes", 10,      std::nullopt};
    const auto fromRetained = Apps::makeItem(bare, std::nullopt, false, &retained, noBadges);
    ASSERT_TRUE(fromRetained);
    EXPECT_EQ(fromRetained->path, "/apps/notes.desktop");
    EXPECT_EQ(fromRetained->name, "Notes");
    EXPECT_EQ(fromRetained->bundleID, "org.example.Notes");
    // The snapshot's identifier fills bundleID, yet the stable id is the entry file, because the
    // application itself gave no identifier.
    EXPECT_EQ(fromRetained->stableID, "/apps/notes.desktop");
    // With no name anywhere, the entry file's name stands in.
    auto unnamed = runningApp(11, std::nullopt, "/apps/org.example.Calc.desktop");
    unnamed.localizedName.reset();
    // Only the last suffix is cut: org.example.Calc.desktop gives org.example.Calc, not org.
    EXPECT_EQ(Apps::makeItem(unnamed, std::nullopt, false, nullptr, noBadges)->name, "org.example.Calc");

    auto own = runningApp(12, "wharfside", "/apps/wharfside.desktop");
    own.isThisApplication = true;
    // Identifier, entry file and name are all there, so the flag is what rules it out.
    EXPECT_FALSE(Apps::makeItem(own, std::nullopt, false, nullptr, noBadges));

    // The icon comes from the shared cache.
    auto cache = std::make_shared<WidgetIconCache>();
    auto picture = std::make_shared<const QImage>(2, 2, QImage::Format_ARGB32);
    cache->store("/apps/mail.desktop", picture);
    SpaceAwarenessItemSources withCache;
    withCache.iconCache = cache;
    // Icons are found by entry file. The comparison is between pointers, so it must be the very
    // image that was stored, not an equal one.
    EXPECT_EQ(Apps::makeItem(runningApp(9, "org.example.Mail", "/apps/mail.desktop"), std::nullopt, false,
                             nullptr, withCache)
                  ->icon,
              picture);
    {  // Badge counts.
        std::map<std::string, BadgeValue> badges = {{"count", BadgeValue::ofCount(4)},
                                                    {"dot", BadgeValue::dot()},
                                                    {"text", BadgeValue::ofText("12 new")},
                                                    {"words", BadgeValue::ofText("new")}};
        SpaceAwarenessItemSources sources;
        // Captures the badges by reference, which holds because both live until the end of this
        // block.
        sources.cachedBadge = [&](const std::string& id) -> std::optional<BadgeValue> {
            const auto found = badges.find(id);
            if (found == badges.end()) return std::nullopt;
            return found->second;
        };
        // A dot counts as 1. A text counts by its number, so "12 new" gives 12 and "new" gives 0,
        // as do an unknown id and no id.
        const std::vector<std::pair<std::optional<std::string>, std::int64_t>> cases = {
            {"count", 4}, {"dot", 1}, {"text", 12}, {"words", 0}, {"none", 0}, {std::nullopt, 0}};
        for (const auto& [id, expected] : cases) {
            sources.badgesEnabled = true;
            EXPECT_EQ(Apps::notificationCount(id, sources), expected) << id.value_or("(no id)");
            sources.badgesEnabled = false;
            EXPECT_EQ(Apps::notificationCount(id, sources), 0) << id.value_or("(no id)");
        }
    }
}

TEST(SpaceAwarenessResults, MergeEachApplicationOnceAndCompareWhatIsShown) {
    SpaceAwarenessItem mailLeft = shownItem("org.example.Mail", "Mail");
    mailLeft.preferredWindowNumber = 1;
    SpaceAwarenessItem mailRight = shownItem("org.example.Mail", "Mail");
    mailRight.preferredWindowNumber = 2;
    // Mail is in both contexts with different window numbers, so the merge must drop one. The
    // names are out of order and of mixed case.
    const std::map<std::string, std::vector<SpaceAwarenessItem>> byContext = {
        {"A", {shownItem("z", "Zed"), mailLeft}}, {"B", {mailRight, shownItem("a", "alpha")}}};
    const auto merged = Apps::mergedItems(byContext);
    ASSERT_EQ(merged.size(), 3u);
    // Sorted without regard to case: by plain character codes "alpha" would come after "Zed".
    EXPECT_EQ(merged[0].name, "alpha");
    EXPECT_EQ(merged[1].name, "Mail");
    // The contexts are taken in key order, so Mail from A, with window 1, stays and the one from B
    // goes.
    EXPECT_EQ(merged[1].preferredWindowNumber, 1);
    EXPECT_EQ(merged[2].name, "Zed");

    // A new snapshot of the same applications: new ids, paths, processes and bundle ids still match.
    auto renewed = byContext;
    for (auto& [key, items] : renewed)
        for (auto& item : items) {
            item.id = Uuid::generate();
            item.path += ".moved";
            item.processIdentifier = 99;
            item.bundleID = "changed";
        }
    EXPECT_TRUE(Apps::itemsByContextMatch(byContext, renewed));
    EXPECT_TRUE(Apps::itemListsMatch(Apps::mergedItems(byContext), Apps::mergedItems(renewed)));

    auto otherKeys = byContext;
    // A context more is a difference even when it has no items.
    otherKeys["C"] = {};
    EXPECT_FALSE(Apps::itemsByContextMatch(byContext, otherKeys));
    auto renamedKey = byContext;
    renamedKey.erase("B");
    // The same number of contexts with the same lists, but one under another key: lists are
    // compared key by key, not by position.
    renamedKey["C"] = byContext.at("B");
    EXPECT_FALSE(Apps::itemsByContextMatch(byContext, renamedKey));
    auto minimized = byContext;
    // Unlike the fields renewed above, the minimized state is part of what is shown.
    minimized["A"][1].isMinimized = true;
    EXPECT_FALSE(Apps::itemsByContextMatch(byContext, minimized));
    auto reordered = byContext;
    // The order of the items counts too, not just which ones there are.
    std::swap(reordered["A"][0], reordered["A"][1]);
    EXPECT_FALSE(Apps::itemsByContextMatch(byContext, reordered));
    auto shorter = byContext;
    shorter["B"].pop_back();
    EXPECT_FALSE(Apps::itemsByContextMatch(byContext, shorter));
}

}  // namespace
}  // namespace wharfside
