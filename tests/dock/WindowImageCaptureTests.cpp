// Window pictures and the listing of capturable windows, on the stand-in window manager.
#include <gtest/gtest.h>

#include "dock/previews/WindowImageCapture.h"
#include "platform/PlatformInfo.h"
#include "platform/sim/SimWindowCapture.h"
#include "platform/sim/SimWindowReader.h"

namespace wharfside {
namespace {

using platform::WindowListEntry;

// The defaults describe a titled window that is on screen in layer 0, so a row spells out just the
// property it varies.
WindowListEntry entry(std::uint32_t number, int pid, Rect frame, std::string name = "Title",
                      bool onScreen = true, int layer = 0) {
    WindowListEntry e;
    e.number = number;
    e.ownerPid = pid;
    e.layer = layer;
    e.name = std::move(name);
    e.topLeftFrame = frame;
    e.isOnscreen = onScreen;
    return e;
}

// Keeps the listed order, so comparing the result with a vector checks the order as well as which
// windows are there.
std::vector<std::uint32_t> numbers(const std::vector<ShareableWindowCandidate>& candidates) {
    std::vector<std::uint32_t> result;
    for (const auto& candidate : candidates) result.push_back(candidate.windowID);
    return result;
}

// The version is set through a static call and would outlive the test that set it. Clearing it in
// a destructor also works when an ASSERT returns early.
struct VersionReset {
    ~VersionReset() { platform::PlatformInfo::setMajorVersion(std::nullopt); }
};

TEST(ShareableWindowListing, ProcessListsRunLargestFirstThenOnScreenThenTitledThenSmallerId) {
    // 200 x 200 = 40,000.0 and 160 x 250.003125 = 40,000.5: equally large.
    const Rect equal(0, 0, 200, 200), halfPointMore(0, 0, 160, 250.003125), larger(0, 0, 300, 300);
    // Every row gives its windows in the reverse of the expected order, so a listing that merely
    // passed its input through would fail. In the first three rows id 5 would also win on the
    // smaller id, which shows that being on screen and having a title are weighed before the id.
    // In the last row 90,000 beats 40,000 although that window is off screen, untitled and has the
    // larger id.
    const struct {
        const char* what;
        std::vector<WindowListEntry> windows;
        std::vector<std::uint32_t> order;
    } cases[] = {
        {"the window on screen before the larger-by-half-a-point one off screen",
         {entry(5, 7, halfPointMore, "Off", false), entry(9, 7, equal, "On", true)},
         {9, 5}},
        {"both on screen: the titled one",
         {entry(5, 7, halfPointMore, ""), entry(9, 7, equal, "Titled")},
         {9, 5}},
        {"a title of only spaces counts as none",
         {entry(5, 7, equal, "   \n"), entry(9, 7, equal, "Titled")},
         {9, 5}},
        {"both titled: the smaller id", {entry(9, 7, equal, "B"), entry(5, 7, halfPointMore, "A")}, {5, 9}},
        {"more than a point larger wins over all else",
         {entry(5, 7, equal, "On", true), entry(9, 7, larger, "", false)},
         {9, 5}},
    };
    for (const auto& c : cases) {
        const auto listed = WindowImageCapture::shareableWindowsByPID(c.windows);
        ASSERT_EQ(listed.size(), 1u) << c.what;
        EXPECT_EQ(numbers(listed.at(7)), c.order) << c.what;
    }
}

// Windows 1 to 4 each break one rule and are otherwise acceptable. Window 5 measures exactly 100
// by 100, so the size limit is inclusive, and 99.5 is not rounded up to it. Being off screen does
// not exclude a window.
TEST(ShareableWindowListing, LeavesOutSmallForeignLayerAndOwnerlessWindowsAndGroupsByProcess) {
    const auto listed = WindowImageCapture::shareableWindowsByPID({
        entry(1, 7, Rect(0, 0, 99, 400)),                     // too narrow
        entry(2, 7, Rect(0, 0, 400, 99.5)),                   // too low
        entry(3, 7, Rect(0, 0, 400, 400), "Panel", true, 1),  // another layer
        entry(4, 0, Rect(0, 0, 400, 400)),                    // no owning process
        entry(5, 7, Rect(10, 20, 100, 100), "  Shell  ", false),
        entry(6, 8, Rect(0, 0, 500, 500)),
    });
    // Processes 7 and 8 remain; the window of pid 0 must not form a group of its own.
    ASSERT_EQ(listed.size(), 2u);
    ASSERT_EQ(listed.at(7).size(), 1u);
    // The title comes out trimmed, while the frame and the off-screen flag are passed on as they
    // were read.
    EXPECT_EQ(listed.at(7)[0], (ShareableWindowCandidate{5, "Shell", Rect(10, 20, 100, 100), false}));
    EXPECT_EQ(numbers(listed.at(8)), std::vector<std::uint32_t>{6});
}

class WindowCaptureTest : public ::testing::Test {
  protected:
    WindowCaptureTest() {
        platform::SimWindowReader::Window w;
        w.pid = 7;
        w.topLeftFrame = Rect(0, 0, 300, 200);
        w.title = "Shell";
        reader.windowsByHandle[11] = w;
        // The picture is stored under the number the reader uses for the window, so a capture of
        // 11 finds both.
        sim.images[11] = QImage(300, 200, QImage::Format_RGB32);
    }
    VersionReset reset;
    platform::SimWindowReader reader;
    platform::SimWindowCapture sim;
    WindowImageCapture capture{{&sim, &reader, {}}};
};

TEST_F(WindowCaptureTest, CapturesOnlyWhenAllowedAndFromVersion26WithSomethingOnScreen) {
    // From version 26 both the permission and a window on screen are needed. At version 15 the
    // permission alone decides: the fourth row is captured with nothing on screen.
    const struct {
        bool allowed;
        int version;
        bool onScreen;
        bool captured;
    } cases[] = {{true, 26, true, true},
                 {true, 26, false, false},
                 {false, 26, true, false},
                 {true, 15, false, true},
                 {false, 15, true, false}};
    for (const auto& c : cases) {
        sim.allowed = c.allowed;
        platform::PlatformInfo::setMajorVersion(c.version);
        reader.windowsByHandle[11].mapped = c.onScreen;
        // Without this, the capture recorded in the first row would still be there when the second
        // row expects none.
        sim.captures.clear();
        const auto image = capture.captureWindowImage(11, true);
        EXPECT_EQ(image.has_value(), c.captured) << c.allowed << " " << c.version << " " << c.onScreen;
        // Nothing is asked of the desktop when capturing is not usable.
        EXPECT_EQ(sim.captures.empty(), !c.allowed || (c.version >= 26 && !c.onScreen));
    }
    EXPECT_EQ(capture.captureWindowImage(12, true), std::nullopt);  // no such window

    // Given a snapshot's answer, that decides instead of a new read of the list.
    sim.allowed = true;
    platform::PlatformInfo::setMajorVersion(26);
    reader.windowsByHandle[11].mapped = true;
    bool snapshotShowsAny = false;
    // The lambda refers to the local flag, so changing the flag changes the answer of the same
    // object. The reader says the window is mapped throughout, so the first, negative answer can
    // come only from the snapshot.
    const WindowImageCapture fromSnapshot{{&sim, &reader, [&] { return snapshotShowsAny; }}};
    EXPECT_FALSE(fromSnapshot.isCaptureUsable());
    snapshotShowsAny = true;
    EXPECT_TRUE(fromSnapshot.isCaptureUsable());
}

TEST_F(WindowCaptureTest, PassesTheQualityOnAndListsOnlyWhileAllowed) {
    capture.captureWindowImage(11, true);
    capture.captureWindowImage(11, false);
    EXPECT_EQ(sim.captures, (std::vector<platform::SimWindowCapture::Capture>{{11, true}, {11, false}}));

    const auto listed = capture.fetchShareableWindowsByPID();
    ASSERT_TRUE(listed);
    EXPECT_EQ(numbers(listed->at(7)), std::vector<std::uint32_t>{11});
    sim.allowed = false;
    EXPECT_EQ(capture.fetchShareableWindowsByPID(), std::nullopt);
    sim.allowed = true;
    // The permission is given back first, so the unreadable list alone causes the missing result.
    // It is nullopt and not an empty listing, which keeps "could not be read" apart from "no
    // windows".
    reader.listReadable = false;
    EXPECT_EQ(capture.fetchShareableWindowsByPID(), std::nullopt);
}

}  // namespace
}  // namespace wharfside
