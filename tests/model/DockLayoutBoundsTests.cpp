// A layout past the bounds: what is left out of it, put back whole after the docks that stayed
// changed, and the sentence that names it.
#include <gtest/gtest.h>

#include "../support/OutsideNames.h"
#include "DockStoreFixture.h"
#include "model/DockLayoutBounds.h"

namespace wharfside::testing {
namespace {

using dockstore::configurationWithDocks;

// Each call draws a fresh id, so elements that share a name still differ, and the tests can check
// order by comparing ids alone.
DockDataV5::DockElementData element(const std::string& name) {
    DockDataV5::DockItem item;
    item.id = Uuid::generate();
    item.name = name;
    item.path = "/apps/" + name;
    return {item};
}

// std::get throws if an element holds anything but a DockItem, so this suits only docks filled
// through element().
std::vector<Uuid> elementIds(const DockDataV5::DockConfiguration& dock) {
    std::vector<Uuid> ids;
    for (const auto& e : dock.elements) ids.push_back(std::get<DockDataV5::DockItem>(e.value).id);
    return ids;
}

TEST(LayoutOverflow, WhatWasLeftOutGoesBackAfterWhatStayedAndIsNamed) {
    // One dock past the limit. The sentence expected below names it "Dock 65", which puts the
    // limit at 64.
    auto data = configurationWithDocks(int(kMaximumDocks) + 1);
    data.docks[1].metadata.name = "Work";
    for (std::size_t i = 0; i < kMaximumElementsPerDock + 3; ++i)
        data.docks[1].elements.push_back(element("Item " + std::to_string(i)));
    // Taken from the full layout: once the layout is cut to the bounds, the cut part is no longer
    // in it.
    const auto overflow = layoutOverflow(data);
    ASSERT_EQ(overflow.docks.size(), 1u);
    EXPECT_EQ(overflow.docks.front().id, data.docks.back().id);
    EXPECT_EQ(overflow.elementCount(data.docks[1].id), 3u);
    EXPECT_EQ(overflow.elementCount(data.docks[0].id), 0u);

    auto opened = withinLayoutBounds(data);
    EXPECT_EQ(
        overflowSentence(overflow, opened),
        "The dock \"Dock 65\" was not opened. Of \"Work\", the last 3 items and widgets were left out.");
    EXPECT_TRUE(layoutBoundProblem(withOverflow(opened, overflow))) << "all of it again: too large";

    // The user removes a dock and three items while the rest waits: it comes back whole, in order.
    opened.docks.erase(opened.docks.begin() + 2);
    // "Work" is still at index 1, since the erased dock came after it. Taking three elements from
    // its front makes exactly the room that the three left out need.
    opened.docks[1].elements.erase(opened.docks[1].elements.begin(), opened.docks[1].elements.begin() + 3);
    const auto whole = withOverflow(opened, overflow);
    EXPECT_FALSE(layoutBoundProblem(whole));
    // 64 opened, one removed, one put back: 64 again.
    ASSERT_EQ(whole.docks.size(), kMaximumDocks);
    EXPECT_EQ(whole.docks.back().id, data.docks.back().id);
    // Of the limit + 3 original ids only the first three are gone, so those put back must follow
    // the ones that stayed.
    auto expected = elementIds(data.docks[1]);
    expected.erase(expected.begin(), expected.begin() + 3);
    EXPECT_EQ(elementIds(whole.docks[1]), expected);
}

TEST(LayoutOverflow, NamesThreeDocksAndCountsTheRest) {
    // Five docks too many: three are named and the other two are only counted.
    const auto data = configurationWithDocks(int(kMaximumDocks) + 5);
    EXPECT_EQ(overflowSentence(layoutOverflow(data), withinLayoutBounds(data)),
              "The docks \"Dock 65\", \"Dock 66\", \"Dock 67\" and 2 more were not opened.");
}

TEST(LayoutOverflow, ALayoutWithinTheBoundsLeavesNothingOut) {
    auto data = configurationWithDocks(int(kMaximumDocks));
    // Both limits are met exactly, so the bounds themselves still count as within.
    for (std::size_t i = 0; i < kMaximumElementsPerDock; ++i) data.docks[0].elements.push_back(element("x"));
    EXPECT_TRUE(layoutOverflow(data).empty());
    EXPECT_EQ(overflowSentence(layoutOverflow(data), data), "");
}

TEST(LayoutBoundSentences, QuoteADockNameAsTheListsShowIt) {
    for (const auto& name : kOutsideNames) {
        const std::string quoted = std::string("\"") + name.shown + "\"";
        EXPECT_NE(elementBoundSentence(name.name).find(quoted), std::string::npos) << name.shown;
        EXPECT_NE(partlyAddedSentence(name.name, 1, 3).find(quoted), std::string::npos) << name.shown;
    }
}

}  // namespace
}  // namespace wharfside::testing
