/*
 * Drives FullscreenDetectionService with scripted windows, simulated screens and a hand-advanced
 * scheduler, so that no real time passes. A test sets the windows snapshot, runs a pass, and then
 * compares the service's answers, the number of reads and the notifications collected by the
 * fixture. Reading happens within the request, as the fixture runs the handed-over work inline,
 * while the tests pump the scheduler before they look at the resulting states. The service is
 * created at its first use, which lets a test arrange its screens beforehand.
 */
#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/screens/FullscreenDetectionService.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimScreens.h"

namespace wharfside {
namespace {

using testing::ManualScheduler;

// Full-screen windows as a test sets them; counts the reads.
class ScriptedFullscreenWindows final : public platform::FullscreenWindows {
  public:
    // Works on a copy, so a read without process windows does not wipe the frames the test has
    // set. The geometry is ignored; a test writes its frames in the coordinates of its screens.
    platform::FullscreenWindowsSnapshot read(const platform::ScreenGeometry&, bool processWindows) override {
        ++reads;
        auto result = snapshot;
        if (!processWindows) result.processFullscreenFrames.clear();
        return result;
    }
    platform::FullscreenWindowsSnapshot snapshot{true, std::nullopt, {}, "XTerm"};
    int reads = 0;
};

// Vendor and model are the same for every screen made here, so the serial alone tells their keys
// apart. In decimal they are 7789 and 23305, which makes the key of serial 2 "7789-23305-2". Equal
// serials give equal keys even when the screen numbers differ.
platform::ScreenInfo screenWithSerial(int number, const Rect& frame, std::uint32_t serial) {
    auto screen = platform::simScreen(number, "Screen " + std::to_string(number), frame, number == 1);
    screen.vendorNumber = 0x1e6d;
    screen.modelNumber = 0x5b09;
    screen.serialNumber = serial;
    return screen;
}

class FullscreenDetection : public ::testing::Test {
  protected:
    FullscreenDetection() {
        observer_ = platform::ObserverRegistration(
            center_, center_.addObserver("FullscreenStateDidChange", [this](const platform::Notification& n) {
                published.push_back(n);
            }));
    }
    // Tests that depend on the service already listening must call this before they change the
    // screens.
    FullscreenDetectionService& service() {
        if (!service_)
            service_ = std::make_unique<FullscreenDetectionService>(FullscreenDetectionService::Collaborators{
                windows, screens, scheduler.manual, clock, center_, nullptr,
                [](std::function<void()> work) { work(); }});
        return *service_;
    }
    // A pass as the poll asks for it, once the throttle lets it through.
    void pass() {
        // The extra hundredth puts the request clearly beyond the interval, so it does not hinge
        // on a comparison at the exact limit.
        scheduler.advance(FullscreenDetectionService::minimumDetectionInterval + 0.01);
        service().scheduleDetection();
        ManualScheduler::pump();
    }

    ScriptedFullscreenWindows windows;
    platform::SimScreens screens{
        {screenWithSerial(1, Rect(0, 0, 1440, 900), 1), screenWithSerial(2, Rect(1440, 0, 1920, 1080), 2)}};
    ManualScheduler scheduler;
    platform::sim::ManualClock clock{Date{5000}};
    std::vector<platform::Notification> published;

  private:
    // Members are destroyed in reverse order: the service goes first, then the observer, then the
    // center, and last the public collaborators the service was built with. Moving the service
    // further up would let it outlive things it uses.
    platform::NotificationCenter center_;
    platform::ObserverRegistration observer_;
    std::unique_ptr<FullscreenDetectionService> service_;
};

TEST_F(FullscreenDetection, RequestsCloserThanThreeTenthsOfASecondAreDropped) {
    service().scheduleDetection();
    scheduler.advance(0.1);
    service().scheduleDetection();
    EXPECT_EQ(windows.reads, 1);
    // Now 0.3 seconds after the accepted request but just 0.2 after the dropped one, so this read
    // also shows that a dropped request does not restart the interval.
    scheduler.advance(0.2);
    service().scheduleDetection();
    EXPECT_EQ(windows.reads, 2);
    // The poll asks every five seconds.
    scheduler.advance(5);
    EXPECT_EQ(windows.reads, 3);
}

TEST_F(FullscreenDetection, TheActiveWindowDecidesFirstThenTheWindowsOfItsProcessByTheirLeftEdge) {
    struct Case {
        const char* name;
        std::optional<Rect> active;
        std::vector<Rect> process;
        std::pair<bool, bool> fullscreen;  // first screen, second screen
        DetectionMethod secondMethod;
    };
    // The second screen's left edge is at 1440. A window at 1449 is 9 points off and counts, one
    // at 1450 is 10 off and does not, so the limit itself is excluded. In the second row both
    // sources match, and the method shows that the active window was taken.
    const std::vector<Case> cases = {
        {"nothing full screen", std::nullopt, {}, {false, false}, DetectionMethod::none},
        {"active on the second",
         Rect(1440, 0, 1920, 1080),
         {Rect(1440, 0, 1920, 1080)},
         {false, true},
         DetectionMethod::spaceType},
        {"another window of the process at x = 1440",
         std::nullopt,
         {Rect(1440, 0, 1920, 1080)},
         {false, true},
         DetectionMethod::axFullscreen},
        {"within 10 points of the left edge",
         std::nullopt,
         {Rect(1449, 0, 1920, 1080)},
         {false, true},
         DetectionMethod::axFullscreen},
        {"10 points off", std::nullopt, {Rect(1450, 0, 1920, 1080)}, {false, false}, DetectionMethod::none},
    };
    for (const auto& c : cases) {
        // From nothing full screen each time: a change of method alone is not published.
        windows.snapshot.activeFullscreenFrame.reset();
        windows.snapshot.processFullscreenFrames.clear();
        pass();
        windows.snapshot.activeFullscreenFrame = c.active;
        windows.snapshot.processFullscreenFrames = c.process;
        pass();
        const auto all = screens.screens();
        EXPECT_EQ(service().isFullscreen(all[0]), c.fullscreen.first) << c.name;
        EXPECT_EQ(service().isFullscreen(all[1]), c.fullscreen.second) << c.name;
        EXPECT_EQ(service().detectionMethod(all[1]), c.secondMethod) << c.name;
        // The frontmost application is stored for the second screen in the rows without full
        // screen too. A missing key would make at() throw and fail the test.
        EXPECT_EQ(service().fullscreenStates().at("7789-23305-2").frontmostApp, "XTerm") << c.name;
    }
    // Without a window manager to ask, nothing is full screen.
    windows.snapshot = {false, Rect(0, 0, 1440, 900), {}, std::nullopt};
    pass();
    EXPECT_FALSE(service().isFullscreen(screens.screens()[0]));
}

TEST_F(FullscreenDetection, OnlyAChangedFlagOrScreenCountIsPublished) {
    platform::LogCapture log;
    pass();
    // No screen is full screen yet; going from no entries to two is what gets the first pass
    // published.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_TRUE(log.contains("Fullscreen states updated: 2 screens", "FullscreenDetection"));
    EXPECT_EQ(published[0].userInfo()["states"].size(), 2u);

    windows.snapshot.activeFullscreenFrame = Rect(0, 0, 1440, 900);
    pass();
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1].userInfo()["states"]["7789-23305-1"]["detectionMethod"],
              "Space Type (CGSSpaceGetType)");

    // The method changes, the flag does not: nothing is published.
    windows.snapshot.activeFullscreenFrame.reset();
    // This frame matches the first screen's left edge, so the screen remains full screen although
    // the active window no longer says so.
    windows.snapshot.processFullscreenFrames = {Rect(0, 0, 1440, 900)};
    pass();
    EXPECT_EQ(published.size(), 2u);
    // The earlier method is still the answer, because a pass that publishes nothing leaves the
    // stored states as they were.
    EXPECT_EQ(service().detectionMethod(screens.screens()[0]), DetectionMethod::spaceType);

    // A screen goes: one entry fewer is news even with no flag changed.
    screens.remove("2");
    pass();
    EXPECT_EQ(published.size(), 3u);
    EXPECT_EQ(service().fullscreenStates().size(), 1u);
}

TEST_F(FullscreenDetection, AScreenChangeAsksForAPassHalfASecondLater) {
    // Creates the service, so that it exists when the screen is added below.
    service();
    scheduler.advance(1);
    // Taken after a second has gone by, so reads made around the start do not count towards the
    // comparison.
    const int reads = windows.reads;
    screens.add(screenWithSerial(3, Rect(3360, 0, 1280, 1024), 3));
    scheduler.advance(0.4);
    EXPECT_EQ(windows.reads, reads);
    // Completes the half second, 0.4 + 0.1, and exactly one more read must have happened.
    scheduler.advance(0.1);
    EXPECT_EQ(windows.reads, reads + 1);
    ManualScheduler::pump();
    EXPECT_EQ(service().fullscreenStates().size(), 3u);
}

TEST_F(FullscreenDetection, IdenticalMonitorsGiveOneEntryAndAScreenConnectedSinceAnswersNo) {
    screens.setScreens(
        {screenWithSerial(1, Rect(0, 0, 1440, 900), 7), screenWithSerial(2, Rect(1440, 0, 1440, 900), 7)});
    // Lies on the second screen alone, so the two screens sharing a key give different answers: no
    // for the first, yes for the second.
    windows.snapshot.activeFullscreenFrame = Rect(1440, 0, 1440, 900);
    pass();
    ASSERT_EQ(service().fullscreenStates().size(), 1u);
    // The later screen's answer stands.
    EXPECT_TRUE(service().fullscreenStates().begin()->second.isFullscreen);
    EXPECT_FALSE(service().isFullscreen(screenWithSerial(4, Rect(0, 900, 800, 600), 9)));
    // No value at all, unlike DetectionMethod::none, which is the answer for a screen that a pass
    // has looked at and found not full screen.
    EXPECT_EQ(service().detectionMethod(screenWithSerial(4, Rect(0, 900, 800, 600), 9)), std::nullopt);
}

TEST(DetectionMethodText, ReadsExactlyTheFourTexts) {
    for (const auto method : {DetectionMethod::spaceType, DetectionMethod::axFullscreen,
                              DetectionMethod::dockWindows, DetectionMethod::none})
        EXPECT_EQ(detectionMethodFromRaw(toRaw(method)), method);
    EXPECT_EQ(toRaw(DetectionMethod::none), "Not Detected");
    // Matching is case-sensitive, and an unknown text gives no value rather than falling back to
    // none.
    EXPECT_EQ(detectionMethodFromRaw("not detected"), std::nullopt);
}

}  // namespace
}  // namespace wharfside
