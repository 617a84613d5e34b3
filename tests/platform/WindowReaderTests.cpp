/*
 * Covers turning window frames from top-left to global coordinates, reading them through a
 * simulated reader, and the notice that follows a request for screen recording access. The
 * permission tests share a fixture that counts notices and drives time by hand, so no test really
 * waits.
 */
#include <gtest/gtest.h>

#include "platform/NotificationCenter.h"
#include "platform/PlatformInfo.h"
#include "platform/ScreenRecordingPermission.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimScreenRecordingPermission.h"
#include "platform/sim/SimWindowReader.h"

namespace wharfside::platform {
namespace {

TEST(WindowReader, FramesTurnFromTopLeftToGlobal) {
    struct Case {
        const char* name;
        Rect topLeft;
        double reference;
        Rect expected;
    };
    // The new y is the reference less the old y and the height: 1117 - 25 - 600 = 492. For the
    // screen above, 900 + 500 - 400 = 1000. The negative size is first turned into the rectangle
    // from (100, 25), which gives 492 again.
    const Case cases[] = {
        {"a window below the top of the primary screen", Rect(100, 25, 800, 600), 1117,
         Rect(100, 492, 800, 600)},
        {"at the very top", Rect(0, 0, 1440, 900), 900, Rect(0, 0, 1440, 900)},
        {"on a screen above the primary", Rect(200, -500, 300, 400), 900, Rect(200, 1000, 300, 400)},
        {"a negative size counts by its magnitude", Rect(900, 625, -800, -600), 1117,
         Rect(100, 492, 800, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameFromTopLeft(c.topLeft, c.reference), c.expected);
    }
}

TEST(WindowReader, ReadingAFrameFailsAsAbsent) {
    SimWindowReader reader;
    const auto window = [](int pid, std::optional<Rect> frame) {
        SimWindowReader::Window w;
        w.pid = pid;
        w.topLeftFrame = frame;
        return w;
    };
    reader.windowsByHandle[7] = window(300, Rect(100, 25, 800, 600));
    reader.windowsByHandle[8] = window(300, std::nullopt);
    reader.windowsByHandle[9] = window(301, Rect(0, 0, 10, 10));
    EXPECT_EQ(readFrame(reader, 7, 1117), Rect(100, 492, 800, 600));
    EXPECT_EQ(readFrame(reader, 8, 1117), std::nullopt);   // its frame cannot be read
    EXPECT_EQ(readFrame(reader, 42, 1117), std::nullopt);  // gone
    // Window 8 is listed although its frame cannot be read; window 9 belongs to another process.
    EXPECT_EQ(reader.windows(300), (std::vector<WindowHandle>{7, 8}));
    reader.listReadable = false;
    // A failed listing is told apart from an empty one.
    EXPECT_EQ(reader.windows(300), std::nullopt);
}

class ScreenRecording : public ::testing::Test {
  protected:
    ScreenRecording() {
        registration_ = ObserverRegistration(
            center_, center_.addObserver(ScreenRecordingPermissionManager::kPermissionChanged,
                                         [this](const Notification&) { ++notices; }));
    }
    // The version is set through a static call and would otherwise carry over into later tests.
    ~ScreenRecording() override { PlatformInfo::setMajorVersion(std::nullopt); }

    NotificationCenter center_;
    sim::ManualScheduler scheduler;
    SimScreenRecordingPermission permission;
    ScreenRecordingPermissionManager manager{permission, center_, scheduler};
    int notices = 0;

  private:
    // Declared last, so it is destroyed first, while the center and the counter its callback uses
    // still exist.
    ObserverRegistration registration_;
};

TEST_F(ScreenRecording, VersionTwentySixAndLaterTellViewsToReadAgainAfterAMoment) {
    PlatformInfo::setMajorVersion(26);
    permission.granted = true;
    EXPECT_TRUE(manager.requestAccess());
    EXPECT_EQ(notices, 0);
    // The two steps, 0.49 and then 0.51 in total, bracket the delay; the long one after them shows
    // that the notice is not repeated.
    scheduler.advance(0.49);
    EXPECT_EQ(notices, 0);
    scheduler.advance(0.02);
    EXPECT_EQ(notices, 1);
    scheduler.advance(5);
    EXPECT_EQ(notices, 1);
}

TEST_F(ScreenRecording, EarlierVersionsPostNothingAndTheAnswerIsTheDesktops) {
    PlatformInfo::setMajorVersion(15);
    EXPECT_FALSE(manager.requestAccess());
    scheduler.advance(5);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(permission.requests, 1);
    EXPECT_TRUE(X11ScreenRecordingPermission().requestAccess());
}

}  // namespace
}  // namespace wharfside::platform
