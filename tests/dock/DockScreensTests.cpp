#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/screens/DockScreens.h"

namespace wharfside {
namespace {

using testing::DockWorld;

// A screen that reports the monitor's numbers, so that its stable id is "vendor-model-serial".
platform::ScreenInfo numbered(int runtime, const std::string& name, double x, std::uint32_t serial) {
    auto screen = platform::simScreen(runtime, name, Rect(x, 0, 1000, 800), runtime == 1);
    screen.vendorNumber = 4268;
    screen.modelNumber = 16674;
    screen.serialNumber = serial;
    return screen;
}

// A screen without numbers: its stable id is its display name.
platform::ScreenInfo unnumbered(int runtime, const std::string& name, double x) {
    return platform::simScreen(runtime, name, Rect(x, 0, 1000, 800));
}

TEST(DockScreens, AnIdentifierFindsItsScreenThroughTheFirstPassThatMatches) {
    struct Case {
        const char* what;
        std::vector<platform::ScreenInfo> screens;
        std::string identifier;
        std::optional<std::string> found;  // runtime id
    };
    const Case cases[] = {
        // Screen 7's runtime id is the stable id of 8 and 9, whose enhanced ids carry "#index": the
        // stable id pass runs before the runtime id pass, whatever the list order.
        {"stable id before runtime id",
         {numbered(7, "A", 0, 1), unnumbered(8, "7", 1000), unnumbered(9, "7", 2000)},
         "7",
         "8"},
        {"enhanced stable id", {unnumbered(8, "7", 0), unnumbered(9, "7", 1000)}, "7#1", "9"},
        {"runtime id", {numbered(1, "A", 0, 1), numbered(2, "B", 1000, 2)}, "2", "2"},
        {"stable id with a suffix finds its base",
         {numbered(1, "A", 0, 1), numbered(2, "B", 1000, 2)},
         "4268-16674-2#7",
         "2"},
        {"the name only when no identifier pass matched",
         {numbered(1, "Studio", 0, 1), numbered(2, "B", 1000, 2)},
         "Studio",
         "1"},
        {"a name that is another screen's runtime id loses to it",
         {numbered(1, "2", 0, 1), numbered(2, "B", 1000, 2)},
         "2",
         "2"},
        {"compared exactly, without trimming", {numbered(1, "Studio", 0, 1)}, " Studio", std::nullopt},
        {"nothing matches", {numbered(1, "A", 0, 1)}, "4268-16674-9", std::nullopt},
        {"no screens", {}, "A", std::nullopt},
    };
    for (const auto& c : cases) {
        DockWorld world(c.screens);
        const auto screen = world.context.screens().withIdentifier(c.identifier);
        EXPECT_EQ(screen ? std::optional(screen->runtimeId) : std::nullopt, c.found) << c.what;
    }
}

TEST(DockScreens, ADockWindowIsFoundByIdentityNotByEquality) {
    DockWorld world;
    auto& first = world.addDock();
    auto& second = world.addDock();
    const auto& list = world.delegate.primaryWindows;
    EXPECT_EQ(indexOfDockWindow(*second.window, list), 1u);
    EXPECT_EQ(indexOfDockWindow(*first.window, list), 0u);
    auto& outside = world.addDock({}, {}, Rect(0, 0, 200, 100), false);
    EXPECT_EQ(indexOfDockWindow(*outside.window, list), std::nullopt);
    EXPECT_EQ(indexOfDockWindow(*first.window, {}), std::nullopt);
}

}  // namespace
}  // namespace wharfside
