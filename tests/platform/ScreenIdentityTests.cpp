#include <gtest/gtest.h>

#include <QObject>
#include <filesystem>

#include "TestSupport.h"
#include "platform/Edid.h"
#include "platform/linux/DrmScreenIdentity.h"
#include "platform/sim/SimScreens.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::TempFolder;
using wharfside::testing::writeText;

void putDescriptor(Bytes& edid, std::size_t offset, std::uint8_t kind, const std::string& text) {
    edid[offset + 3] = kind;
    for (std::size_t i = 0; i < 13; ++i) edid[offset + 5 + i] = i < text.size() ? text[i] : ' ';
}

// A base EDID block: manufacturer "DEL", the product code and serial number given, and optional
// name and serial descriptors written as monitors do (text, a line feed, spaces).
Bytes makeEdid(std::uint16_t product, std::uint32_t serial, const std::string& name = {},
               const std::string& serialText = {}) {
    Bytes edid(128, 0);
    const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), edid.begin());
    // D=4, E=5, L=12 in five bits each.
    const std::uint16_t vendor = (4 << 10) | (5 << 5) | 12;
    edid[8] = vendor >> 8;
    edid[9] = vendor & 0xFF;
    edid[10] = product & 0xFF;
    edid[11] = product >> 8;
    for (int i = 0; i < 4; ++i) edid[12 + i] = (serial >> (8 * i)) & 0xFF;
    // The first descriptor holds the preferred timing, which is no display descriptor.
    edid[54] = 0x01;
    if (!serialText.empty()) putDescriptor(edid, 72, 0xFF, serialText + "\n");
    if (!name.empty()) putDescriptor(edid, 90, 0xFC, name + "\n");
    return edid;
}

TEST(Edid, ReadsTheIdentityOfTheBaseBlock) {
    const auto identity = parseEdid(makeEdid(0x4123, 0x01020304, "DELL U2720Q", "  7XK1T93 "));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->vendorCode, "DEL");
    EXPECT_EQ(identity->vendorNumber, 0x10ACu);
    EXPECT_EQ(identity->productCode, 0x4123u);
    EXPECT_EQ(identity->serialNumber, 0x01020304u);
    EXPECT_EQ(identity->productName, "DELL U2720Q");
    EXPECT_EQ(identity->serialText, "7XK1T93");

    const auto plain = parseEdid(makeEdid(1, 0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->productName, "");
    EXPECT_EQ(plain->serialText, "");
}

TEST(Edid, RefusesWhatIsNoBaseBlock) {
    Bytes shortBlock = makeEdid(1, 2, "X");
    shortBlock.resize(127);
    Bytes badHeader = makeEdid(1, 2, "X");
    badHeader[0] = 0x01;
    EXPECT_FALSE(parseEdid(shortBlock));
    EXPECT_FALSE(parseEdid(badHeader));
    EXPECT_FALSE(parseEdid({}));
    // Extension blocks after the base block are no reason to refuse it.
    Bytes extended = makeEdid(1, 2, "X");
    extended.resize(256, 0x70);
    EXPECT_TRUE(parseEdid(extended));
}

TEST(DrmConnectors, MatchesOutputNamesAcrossDriverSpellings) {
    const Bytes dell = makeEdid(1, 11, "DELL U2720Q", "AAA");
    const Bytes otherDell = makeEdid(1, 12, "DELL U2720Q", "BBB");
    const Bytes laptop = makeEdid(2, 0, "", "");
    const Bytes lg = makeEdid(3, 13, "LG HDR 4K", "CCC");
    const std::vector<DrmConnector> connectors{
        {"DP-1", dell}, {"DP-2", otherDell}, {"HDMI-A-1", lg}, {"eDP-1", laptop}};
    struct Case {
        const char* output;
        const char* model;
        const char* serial;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"HDMI-1", "", "", 2},    // the kernel's "HDMI-A" is X's "HDMI"
        {"HDMI1", "", "", 2},     // some drivers drop the dash
        {"HDMI-A-0", "", "", 2},  // ... or count from 0
        {"eDP-1", "", "", 3},
        {"eDP1", "", "", 3},
        {"DP-1", "", "", 0},
        {"DP-2", "", "", 1},
        // Counted from 0, "DisplayPort-1" is the kernel's DP-2; by name alone the same number wins,
        // and only the monitor's identity can tell.
        {"DisplayPort-1", "", "", 0},
        {"DisplayPort-1", "DELL U2720Q", "AAA", 0},
        {"DisplayPort-1", "DELL U2720Q", "BBB", 1},
        {"DP-1-1", "DELL U2720Q", "BBB", 1},      // a multi-stream output, found by its monitor alone
        {"DP-1-1", "", "", std::nullopt},         // two DisplayPort monitors and nothing to tell them apart
        {"DP-1", "LG HDR 4K", "", std::nullopt},  // the connector of that name drives another monitor
        {"DP-1", "DELL U2720Q", "11", 0},         // the serial number as digits counts as well
        {"VGA-1", "", "", std::nullopt},
        {"screen", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.output << " " << c.model << " " << c.serial);
        EXPECT_EQ(matchDrmConnector(c.output, c.model, c.serial, connectors), c.expected);
    }
    EXPECT_EQ(matchDrmConnector("HDMI-1", "", "", {}), std::nullopt);
}

TEST(DrmConnectors, ReadsConnectedOutputsWithAnEdid) {
    TempFolder drm;
    auto connector = [&](const std::string& name, const char* status, const Bytes& edid) {
        const auto folder = drm / name;
        std::filesystem::create_directories(folder);
        writeText(folder / "status", std::string(status) + "\n");
        writeText(folder / "edid", stringFromBytes(edid));
    };
    const Bytes edid = makeEdid(7, 8, "Panel");
    connector("card0-eDP-1", "connected", edid);
    connector("card0-HDMI-A-1", "disconnected", edid);
    connector("card0-DP-1", "connected", {});  // connected but silent: no identity to offer
    connector("card1-DP-3", "connected", makeEdid(9, 9));
    std::filesystem::create_directories(drm / "card0");  // the card itself
    std::filesystem::create_directories(drm / "renderD128");

    const auto found = readDrmConnectors(drm.path());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "DP-3");
    EXPECT_EQ(found[1].name, "eDP-1");
    EXPECT_EQ(found[1].edid, edid);
    EXPECT_TRUE(readDrmConnectors(drm / "missing").empty());
}

TEST(DrmConnectors, RuntimeIdsFollowOutputAndMonitor) {
    const Bytes one = makeEdid(1, 1), two = makeEdid(1, 2);
    EXPECT_EQ(screenRuntimeId("HDMI-1", one), screenRuntimeId("HDMI-1", one));
    EXPECT_NE(screenRuntimeId("HDMI-1", one), screenRuntimeId("HDMI-1", two));
    EXPECT_NE(screenRuntimeId("HDMI-1", one), screenRuntimeId("HDMI-2", one));
    EXPECT_NE(screenRuntimeId("HDMI-1", {}), screenRuntimeId("HDMI-2", {}));
    // Decimal text of a 32-bit number, the same on every run and machine.
    EXPECT_EQ(screenRuntimeId("", {}), "84696351");
}

TEST(ScreenChanges, TellsAddedRemovedAndChangedScreensApartByRuntimeId) {
    const ScreenInfo left = simScreen(1, "Left", Rect(0, 0, 1920, 1080), true);
    const ScreenInfo right = simScreen(2, "Right", Rect(1920, 0, 1920, 1080));
    ScreenInfo movedRight = right;
    movedRight.frame = Rect(1920, 200, 1920, 1080);
    ScreenInfo renamedLeft = left;
    renamedLeft.displayName = "Left (2)";
    const ScreenInfo third = simScreen(3, "Third", Rect(-1280, 0, 1280, 1024));

    const auto none = compareScreens({left, right}, {right, left});
    EXPECT_TRUE(none.isEmpty()) << "the order alone is no change";

    const auto changes = compareScreens({left, right}, {renamedLeft, third});
    ASSERT_EQ(changes.added.size(), 1u);
    EXPECT_EQ(changes.added[0], third);
    ASSERT_EQ(changes.removed.size(), 1u);
    EXPECT_EQ(changes.removed[0], right);
    ASSERT_EQ(changes.changed.size(), 1u);
    EXPECT_EQ(changes.changed[0], renamedLeft);

    EXPECT_EQ(compareScreens({right}, {movedRight}).changed, std::vector<ScreenInfo>{movedRight});
}

TEST(SimScreens, ReportsEachChangeOnceAndNothingWhenNothingChanged) {
    const ScreenInfo main = simScreen(1, "Main", Rect(0, 0, 1920, 1080), true);
    const ScreenInfo side = simScreen(2, "Side", Rect(1920, 0, 800, 600));
    SimScreens screens({main});
    std::vector<ScreenChanges> reports;
    QObject::connect(&screens, &Screens::screensChanged,
                     [&](const ScreenChanges& changes) { reports.push_back(changes); });

    screens.add(side);
    ScreenInfo moved = side;
    moved.frame.origin = {1920, 480};
    screens.update(moved);
    screens.update(moved);
    screens.remove("2");
    screens.remove("2");

    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].added, std::vector<ScreenInfo>{side});
    EXPECT_EQ(reports[1].changed, std::vector<ScreenInfo>{moved});
    EXPECT_EQ(reports[2].removed, std::vector<ScreenInfo>{moved});
    ASSERT_TRUE(screens.mainScreen());
    EXPECT_EQ(screens.mainScreen()->name, "Main");
    EXPECT_FALSE(SimScreens().mainScreen());
}

}  // namespace
}  // namespace wharfside::platform
