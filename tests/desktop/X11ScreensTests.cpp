#include <QGuiApplication>
#include <QScreen>

#include "DesktopTestSupport.h"
#include "platform/linux/QtScreens.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::runTool;
using wharfside::testing::spinUntil;
using wharfside::testing::TempFolder;
using wharfside::testing::writeText;
using wharfside::testing::XServerTest;

// An EDID base block for "ACME Panel" with serial "A1B2C3".
Bytes acmeEdid() {
    Bytes edid(128, 0);
    const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), edid.begin());
    edid[8] = 0x04;  // "ACM": A=1, C=3, M=13
    edid[9] = 0x6D;
    edid[10] = 0x34;
    edid[11] = 0x12;
    edid[12] = 0x78;
    edid[13] = 0x56;
    const std::string name = "ACME Panel\n  ";
    edid[90 + 3] = 0xFC;
    std::copy(name.begin(), name.end(), edid.begin() + 95);
    return edid;
}

class X11ScreensTest : public XServerTest {
  protected:
    TempFolder drm;
    std::vector<ScreenChanges> reports;

    void watch(QtScreens& screens) {
        QObject::connect(&screens, &Screens::screensChanged,
                         [this](const ScreenChanges& changes) { reports.push_back(changes); });
    }

    void TearDown() override {
        // Leaves the server as it was for the next test in this process.
        for (const char* name : {"WHARF-1", "HDMI-1"}) {
            QProcess process;
            process.start("xrandr", {"--delmonitor", name});
            process.waitForFinished();
        }
    }
};

TEST_F(X11ScreensTest, ReportsTheServersScreenInGlobalCoordinates) {
    QtScreens screens(drm.path());
    const auto all = screens.screens();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].frame, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(all[0].visibleFrame, Rect(0, 0, 1920, 1080));
    EXPECT_TRUE(all[0].isPrimary);
    EXPECT_FALSE(all[0].name.empty());
    EXPECT_EQ(all[0].displayName, all[0].name) << "Xvfb reports no monitor name";
    EXPECT_FALSE(all[0].runtimeId.empty());
    EXPECT_TRUE(all[0].edid.empty());
    EXPECT_EQ(screens.mainScreen(), all[0]);
}

TEST_F(X11ScreensTest, VirtualMonitorsComeAndGoWithAChangeEach) {
    QtScreens screens(drm.path());
    watch(screens);
    const std::string primaryId = screens.screens().at(0).runtimeId;

    // 800 x 600 to the right of the primary screen, top-aligned with it.
    runTool("xrandr", {"--setmonitor", "WHARF-1", "800/200x600/150+1920+0", "none"});
    ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
    ASSERT_EQ(reports.size(), 1u) << "one report for one change";
    ASSERT_EQ(reports[0].added.size(), 1u);
    EXPECT_TRUE(reports[0].removed.empty());
    const ScreenInfo added = reports[0].added[0];
    EXPECT_EQ(added.name, "WHARF-1");
    EXPECT_EQ(added.frame, Rect(1920, 480, 800, 600));
    EXPECT_EQ(added.physicalSizeMillimetres, (Size{200, 150}));
    EXPECT_FALSE(added.isPrimary);
    EXPECT_NE(added.runtimeId, primaryId);
    ASSERT_EQ(screens.screens().size(), 2u);
    EXPECT_EQ(screens.screens()[0].runtimeId, primaryId) << "the primary screen comes first";
    EXPECT_EQ(screens.screens()[1], added);

    reports.clear();
    runTool("xrandr", {"--delmonitor", "WHARF-1"});
    ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
    ASSERT_EQ(reports[0].removed.size(), 1u);
    EXPECT_EQ(reports[0].removed[0].runtimeId, added.runtimeId);
    EXPECT_TRUE(reports[0].added.empty());
    EXPECT_EQ(screens.screens().size(), 1u);
}

TEST_F(X11ScreensTest, AMonitorOnAKnownConnectorCarriesItsEdid) {
    const Bytes edid = acmeEdid();
    std::filesystem::create_directories(drm / "card0-HDMI-A-1");
    writeText(drm / "card0-HDMI-A-1" / "status", "connected\n");
    writeText(drm / "card0-HDMI-A-1" / "edid", stringFromBytes(edid));
    QtScreens screens(drm.path());
    watch(screens);

    runTool("xrandr", {"--setmonitor", "HDMI-1", "1280/340x1024/270+1920+56", "none"});
    ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
    ASSERT_EQ(reports[0].added.size(), 1u);
    const ScreenInfo hdmi = reports[0].added[0];
    EXPECT_EQ(hdmi.frame, Rect(1920, 0, 1280, 1024));
    EXPECT_EQ(hdmi.edid, edid);
    EXPECT_EQ(hdmi.vendorNumber, 0x046Du);
    EXPECT_EQ(hdmi.modelNumber, 0x1234u);
    EXPECT_EQ(hdmi.serialNumber, 0x5678u);
    EXPECT_TRUE(screens.screens()[0].edid.empty()) << "the other screen has no EDID to show";
}

}  // namespace
}  // namespace wharfside::platform
