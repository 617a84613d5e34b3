/*
 * Checks the simulated platform that other tests script: the window factory's list follows the
 * windows' lifetimes, and what is done through the simulation's own pointers shows through the
 * platform interface and the other way round.
 */
#include <gtest/gtest.h>

#include "platform/sim/SimPlatform.h"

namespace wharfside::platform {
namespace {

TEST(SimDockWindowFactory, ListsTheWindowsStillAliveAndSurvivesThem) {
    auto factory = std::make_unique<SimDockWindowFactory>();
    auto first = factory->create("First");
    auto second = factory->create("Second");
    ASSERT_EQ(factory->windows().size(), 2u);
    EXPECT_EQ(factory->windows()[0]->title(), "First");
    EXPECT_EQ(factory->windows()[1], second.get());

    // The caller owns the window, and destroying it takes it off the factory's list, so "Second"
    // moves from index 1 to 0.
    first.reset();
    ASSERT_EQ(factory->windows().size(), 1u);
    EXPECT_EQ(factory->windows()[0]->title(), "Second");

    // A window outliving its factory must not reach back into it.
    factory.reset();
    second.reset();
}

TEST(SimPlatform, HandsOutTheStandInsItLetsTestsScript) {
    SimPlatform sim = makeSimPlatform();
    EXPECT_EQ(sim.platform.screens.get(), sim.screens);
    EXPECT_EQ(sim.platform.dockWindows.get(), sim.dockWindows);
    EXPECT_EQ(sim.platform.applications.get(), sim.applications);
    EXPECT_EQ(sim.platform.pointer.get(), sim.pointer);
    EXPECT_EQ(sim.platform.power.get(), sim.power);
    const auto main = sim.platform.screens->mainScreen();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->frame, Rect(0, 0, 1920, 1080));

    sim.pointer->moveTo({5, 6});
    EXPECT_EQ(sim.platform.pointer->location(), (Point{5, 6}));
    auto window = sim.platform.dockWindows->create("Dock");
    window->setReservedSpace(ReservedSpace{ScreenEdge::left, Rect(0, 0, 80, 1080)});
    EXPECT_EQ(sim.dockWindows->windows().at(0)->reservedSpace(), window->reservedSpace());
    // An unknown application is reported by an exception, not by a return value.
    EXPECT_THROW(sim.platform.applications->launch("missing.desktop"), LaunchError);
}

}  // namespace
}  // namespace wharfside::platform
