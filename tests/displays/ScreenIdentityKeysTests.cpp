/*
 * Pins the keys, names and classifications computed from a ScreenInfo, many of them as literal
 * text, because a key that changes its form no longer matches one remembered earlier. The first
 * tests cover the hash and the serial clean-up that the keys build on; the next ones cover ids,
 * fingerprints, aliases, names, instance keys and anchors one at a time. The last tests put them
 * together as snapshots, once under a Turkish locale and once for several screens with differing
 * amounts of EDID data. Functions that take a list of screens judge a screen against the others in
 * it, so the same screen can give another answer in another list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../support/Locales.h"
#include "DisplaysTestSupport.h"
#include "displays/ScreenIdentityKeys.h"

namespace wharfside {
namespace {

using testing::makeEdid;
using testing::monitor;

// One fixed capture time: anchors carry it in capturedAt, so anchors made at different times would
// not compare equal.
const Date kNow{736250400};

TEST(ShortSHA256Hex, FirstEightBytesOfTheDigestInLowercaseHex) {
    // Eight bytes make 16 hex digits, the length that the heuristic keys rely on below.
    EXPECT_EQ(shortSHA256Hex("abc"), "ba7816bf8f01cfea");
    EXPECT_EQ(shortSHA256Hex(""), "e3b0c44298fc1c14");
    // The hash runs over UTF-8 bytes: U+00D7 is C3 97, however the literal is spelled.
    EXPECT_EQ(shortSHA256Hex("\u00D7"), shortSHA256Hex("\xC3\x97"));
}

TEST(NormalizedDisplaySerial, PlaceholdersAndZerosAreNoSerial) {
    // Outer white space is trimmed, while inner dashes, spaces and letter case stay. Placeholder
    // words are matched in any case but only as the whole text, so "N/A" is dropped and "NA1"
    // kept. Text of nothing but zeros and dashes is no serial, yet "0001" is one and keeps its
    // leading zeros.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> table = {
        {"  7XK1T93 \n", "7XK1T93"},  {"ab-12 cd", "ab-12 cd"}, {"0000", std::nullopt},
        {"0-0-0", std::nullopt},      {"N/A", std::nullopt},    {"unknown", std::nullopt},
        {"Unkn", std::nullopt},       {"none", std::nullopt},   {"Default", std::nullopt},
        {"SERIAL", std::nullopt},     {"---", std::nullopt},    {" \t", std::nullopt},
        {std::nullopt, std::nullopt}, {"NA1", "NA1"},           {"0001", "0001"}};
    for (const auto& [input, expected] : table)
        EXPECT_EQ(normalizedDisplaySerial(input), expected) << input.value_or("(none)");
}

TEST(ScreenIdentityKeys, IdenticalTwinsWithoutSerialsAreToldApartByOrderAndConnector) {
    // Serial number 0 and no serial descriptor leave nothing in the EDID that could tell the two
    // apart.
    const Bytes edid = makeEdid(0x4123, 0, "DELL U2720Q");
    const std::vector<platform::ScreenInfo> screens = {
        monitor("11", "DP-1", Rect(0, 0, 2560, 1440), edid, true),
        monitor("12", "DP-2", Rect(2560, 0, 2560, 1440), edid)};
    // The names bind to a pair holding copies of both screens; the reference keeps that temporary
    // alive until the end of the test.
    const auto& [left, right] = std::pair(screens[0], screens[1]);

    // Vendor, model and serial number in decimal: 0x10AC is 4268 and 0x4123 is 16675.
    EXPECT_EQ(stableID(left), "4268-16675-0");
    EXPECT_EQ(stableID(right), stableID(left));
    // The suffix of the id counts from 0 and that of the name, below, from 1: the left twin is
    // "#0" and "(1)".
    EXPECT_EQ(enhancedStableID(left, screens), "4268-16675-0#0");
    EXPECT_EQ(enhancedStableID(right, screens), "4268-16675-0#1");
    EXPECT_EQ(uniqueName(left, screens), "DELL U2720Q (1)");
    EXPECT_EQ(uniqueName(right, screens), "DELL U2720Q (2)");
    // Checked first because the next line dereferences the optional.
    ASSERT_TRUE(edidFingerprint(left));
    EXPECT_TRUE(edidFingerprint(left)->starts_with("heuristic-v3:"));
    EXPECT_EQ(edidFingerprint(left), edidFingerprint(right));
    // Unlike the fingerprint, the instance key takes in the connector and the runtime id, so it
    // tells twins apart.
    EXPECT_NE(instanceKey(left, screens), instanceKey(right, screens));

    // Alone, each keeps its plain stable id and name.
    EXPECT_EQ(enhancedStableID(left, {left}), "4268-16675-0");
    // The list passed in decides: next to its twin the right screen is "(2)", and by itself it has
    // no number.
    EXPECT_EQ(uniqueName(right, {left, right}), "DELL U2720Q (2)");
    EXPECT_EQ(uniqueName(right, {right}), "DELL U2720Q");
}

TEST(ScreenIdentityKeys, EdidFingerprintTakesTheFirstSerialFound) {
    // Each row alters a fresh copy of the baseline screen, so rows do not depend on one another.
    struct Case {
        const char* what;
        std::function<void(platform::ScreenInfo&)> change;
        std::optional<std::string> expected;  // "heuristic-v3:" stands for any key of that form
    };
    // The order of sources is the reported serial, then the EDID serial descriptor, then a
    // heuristic key. A placeholder counts as missing, so "Unknown" gives way to CN0ABC. The
    // maker's letters come from the EDID: once it is cleared, the vendor number left in the record
    // is written instead, as 4268. The EDID serial number 77 alone gives no edid-v1 key. A runtime
    // id that is not a number, such as "HDMI", means there is no display id and hence no
    // fingerprint.
    const std::vector<Case> cases = {
        {"reported serial", [](auto& s) { s.serial = " 7XK1T93 "; }, "edid-v1:DEL-16675-7XK1T93"},
        {"EDID serial descriptor", [](auto&) {}, "edid-v1:DEL-16675-CN0ABC"},
        {"placeholder reported serial falls to the descriptor", [](auto& s) { s.serial = "Unknown"; },
         "edid-v1:DEL-16675-CN0ABC"},
        {"no EDID: CoreGraphics numbers and the model as product",
         [](auto& s) { s.edid.clear(), s.serial = "X1"; }, "edid-v1:4268-16675-X1"},
        {"no EDID and no serial: nothing",
         [](auto& s) { s.edid.clear(), s.vendorNumber = 0, s.modelNumber = 0, s.serialNumber = 0; },
         std::nullopt},
        {"no serial anywhere: the third heuristic key",
         [](auto& s) { s.edid = makeEdid(0x4123, 77, "DELL U2720Q"); }, "heuristic-v3:"},
        {"no display id", [](auto& s) { s.runtimeId = "HDMI"; }, std::nullopt},
    };
    for (const auto& c : cases) {
        auto screen =
            monitor("11", "DP-1", Rect(0, 0, 1920, 1080), makeEdid(0x4123, 77, "DELL U2720Q", "CN0ABC"));
        c.change(screen);
        const auto fingerprint = edidFingerprint(screen);
        // For a hashed key the row fixes just the prefix; the digits are checked by their count,
        // 16.
        if (c.expected && c.expected->starts_with("heuristic-v3:")) {
            ASSERT_TRUE(fingerprint) << c.what;
            EXPECT_TRUE(fingerprint->starts_with("heuristic-v3:")) << c.what;
            EXPECT_EQ(fingerprint->size(), std::string("heuristic-v3:").size() + 16) << c.what;
        } else {
            // Compares optionals, so a row that expects no fingerprint fails if one is produced.
            EXPECT_EQ(fingerprint, c.expected) << c.what;
        }
    }
}

TEST(ScreenIdentityKeys, AliasesCarryFingerprintThenSecondThenFirstHeuristicKey) {
    // The empty name means the EDID has no name descriptor, which leaves an empty field in the
    // hashed text below.
    const auto screen = monitor("11", "DP-1", Rect(0, 0, 1920, 1080), makeEdid(0x4123, 77, "", "CN0ABC"));
    const auto aliases = fingerprintAliases(screen);
    // The checks below index all three entries.
    ASSERT_EQ(aliases.size(), 3u);
    EXPECT_EQ(aliases[0], "edid-v1:DEL-16675-CN0ABC");
    EXPECT_EQ(aliases[1], heuristicFingerprintV2(screen));
    EXPECT_EQ(aliases[2], heuristicFingerprintV1(screen));
    EXPECT_TRUE(aliases[1].starts_with("heuristic-v2:"));
    // Both prefixes are 13 characters long, so this compares the digests alone: for this screen
    // the two older keys differ only in their version.
    EXPECT_EQ(aliases[1].substr(13), aliases[2].substr(13));
    // The hashed text is vendor, model, serial number, an empty field, year, week, width, height
    // and the size in centimetres. An empty field keeps its separators, or later values would
    // shift. The serial text CN0ABC does not enter the key.
    EXPECT_EQ(aliases[2], "heuristic-v1:" + shortSHA256Hex("4268|16675|77||2021|14|1920|1080|60|34"));

    auto resized = screen;
    // The scale factor counts even though the frame is unchanged, so a user who changes scaling
    // gets another first heuristic key.
    resized.scaleFactor = 2;
    EXPECT_NE(heuristicFingerprintV1(resized), heuristicFingerprintV1(screen));
    // Plugging the monitor into another connector changes its output name and runtime id; the
    // aliases must survive that, so neither may enter them.
    auto moved = screen;
    moved.name = "HDMI-1";
    moved.runtimeId = "99";
    EXPECT_EQ(fingerprintAliases(moved), aliases);

    auto noDisplayID = screen;
    // Without a display id there are no aliases at all, although the EDID is still complete.
    noDisplayID.runtimeId.clear();
    EXPECT_TRUE(fingerprintAliases(noDisplayID).empty());
}

TEST(ScreenIdentityKeys, FriendlyNameFromTheProductNameElseTheSize) {
    struct Case {
        std::function<void(platform::ScreenInfo&)> change;
        std::string name;
    };
    // The size is the frame times the scale: 1920 at 2 gives 3840, at 1.5 gives 2880. Fractions
    // are cut and not rounded, so 1919.7 becomes 1919 and the label for 1.5 reads "@1x"; at scale
    // 1 there is no label. A primary screen is called that in place of its number, and without a
    // runtime id the number is dropped.
    const std::vector<Case> cases = {
        {[](auto&) {}, "Display 7 (1920\u00D71080)"},
        {[](auto& s) { s.edid = makeEdid(1, 2, "LG HDR 4K"); }, "LG HDR 4K"},
        {[](auto& s) { s.isPrimary = true, s.scaleFactor = 2; }, "Primary Display (3840\u00D72160 @2x)"},
        {[](auto& s) { s.scaleFactor = 1.5; }, "Display 7 (2880\u00D71620 @1x)"},
        {[](auto& s) {
             s.runtimeId.clear(), s.frame.size = {1919.7, 1080.2};
         },
         "Display (1919\u00D71080)"},
    };
    for (const auto& c : cases) {
        // The baseline EDID has no name descriptor, which is what sends the name to the size form.
        auto screen = monitor("7", "HDMI-1", Rect(0, 0, 1920, 1080), makeEdid(1, 2));
        c.change(screen);
        EXPECT_EQ(friendlyName(screen), c.name);
    }
}

TEST(ScreenIdentityKeys, InstanceKeyAndAnchorDescribeTheConnector) {
    auto screen = monitor("7", "HDMI-1", Rect(1920, 0, 2560, 1440), makeEdid(1, 2));
    screen.visibleFrame = Rect(1920, 0, 2560, 1400);
    const std::vector<platform::ScreenInfo> screens = {
        monitor("3", "eDP-1", Rect(0, 0, 1920, 1080), {}, true), screen};
    // The parts are joined by "|" in the order class, location, path, runtime. Changing the order
    // or a label would change every instance key.
    EXPECT_EQ(instanceKey(screen, screens),
              "instance-v1:" + shortSHA256Hex("class=DRMConnector|location=HDMI-1|path=HDMI-1|runtime=7"));
    const auto anchor = topologyAnchor(screen, screens, kNow);
    EXPECT_EQ(anchor.serviceLocation, "HDMI-1");
    // There is no port id here, so the confidence below is servicePath.
    EXPECT_EQ(anchor.portID, std::nullopt);
    EXPECT_EQ(anchor.stableServicePathHash, shortSHA256Hex("HDMI-1"));
    EXPECT_EQ(anchor.displayIndex, 1);
    EXPECT_EQ(anchor.frame, screen.frame);
    EXPECT_EQ(anchor.visibleFrame, screen.visibleFrame);
    EXPECT_EQ(anchor.runtimeID, "7");
    EXPECT_EQ(anchor.capturedAt, kNow);
    EXPECT_EQ(anchor.confidence, TopologyAnchorConfidence::servicePath);
    // The index 1 found above is shown as "Display 2".
    EXPECT_EQ(identityDiagnosticsLine(anchor), "Port HDMI-1, Display 2, x 1920 y 0 2560x1440, ID 7");

    auto unnamed = screen;
    // Without a connector name the class, location and path parts are all left out, not hashed as
    // empty values. The screen is still found in the list by its runtime id, so the index stays 1.
    unnamed.name.clear();
    EXPECT_EQ(instanceKey(unnamed, screens), "instance-v1:" + shortSHA256Hex("runtime=7"));
    const auto runtimeOnly = topologyAnchor(unnamed, screens, kNow);
    EXPECT_EQ(runtimeOnly.confidence, TopologyAnchorConfidence::runtimeOnly);
    EXPECT_EQ(identityDiagnosticsLine(runtimeOnly), "Display 2, x 1920 y 0 2560x1440, ID 7");

    // With the runtime id gone too, the key falls back to the stable id. That is now "HDMI-1",
    // which this record still holds in displayName, and not the vendor and model numbers.
    unnamed.runtimeId.clear();
    EXPECT_EQ(instanceKey(unnamed, screens), "instance-v1:" + shortSHA256Hex("stable=HDMI-1"));
    const auto bare = topologyAnchor(unnamed, screens, kNow);
    EXPECT_EQ(bare.confidence, TopologyAnchorConfidence::frameAndDisplayIndex);
    // The screen can no longer be found in the list, and the index is then 0.
    EXPECT_EQ(bare.displayIndex, 0);
}

TEST(ScreenIdentityKeys, VirtualAndPhysicalAreSeparateTests) {
    struct Case {
        const char* what;
        std::function<void(platform::ScreenInfo&)> change;
        bool virtualOrMirrored;
        bool physical;
    };
    // The two answers are not opposites. A DisplayLink adapter, an output named VIRTUAL1 and a
    // screen without numbers are both virtual and physical; a dummy plug and the last row are
    // neither. The mirror row gives the screen exactly the panel's frame, which makes it virtual
    // or mirrored and not physical.
    const std::vector<Case> cases = {
        {"a monitor", [](auto&) {}, false, true},
        {"no display id", [](auto& s) { s.runtimeId.clear(); }, true, false},
        {"mirrors the laptop panel", [](auto& s) { s.frame = Rect(0, 0, 1920, 1080); }, true, false},
        {"DisplayLink adapter", [](auto& s) { s.displayName = "DisplayLink Dock"; }, true, true},
        {"virtual output", [](auto& s) { s.name = "VIRTUAL1"; }, true, true},
        {"virtual display by name", [](auto& s) { s.displayName = "Virtual Display"; }, true, false},
        {"dummy plug", [](auto& s) { s.displayName = "Dummy Display"; }, false, false},
        {"no numbers", [](auto& s) { s.vendorNumber = s.modelNumber = s.serialNumber = 0; }, true, true},
        {"unknown virtual codes", [](auto& s) { s.vendorNumber = 0x756E6B6E, s.modelNumber = 0x76697274; },
         false, false},
    };
    const auto panel = monitor("3", "eDP-1", Rect(0, 0, 1920, 1080), {}, true);
    for (const auto& c : cases) {
        auto screen = monitor("7", "HDMI-1", Rect(1920, 0, 2560, 1440), makeEdid(1, 2));
        c.change(screen);
        // The list is built after the change, so the screen is compared with the panel in its
        // altered form.
        const std::vector<platform::ScreenInfo> screens = {panel, screen};
        EXPECT_EQ(isVirtualOrMirrored(screen, screens), c.virtualOrMirrored) << c.what;
        EXPECT_EQ(isPhysicalDisplay(screen, screens), c.physical) << c.what;
    }
    // The built-in panel has no EDID numbers here and is still real.
    EXPECT_TRUE(isBuiltIn(panel));
    // An external screen without numbers counts as virtual in the table above; being built in
    // exempts the panel from that.
    EXPECT_FALSE(isVirtualOrMirrored(panel, {panel}));
    EXPECT_TRUE(isPhysicalDisplay(panel, {panel}));
}

// A dock's display is remembered by these keys across sessions in any language: a Turkish one,
// where the C library folds neither "I" nor "i", computes the same keys and sorts the same screens
// as virtual, built in or physical as any other.
TEST(ScreenIdentityKeys, TheSameInATurkishSessionAsInAnyOther) {
    const char* turkish = testing::turkishLocale();
    if (!turkish) GTEST_SKIP() << "no Turkish locale here (the suite's locale pass makes one)";
    // Each screen hinges on a word with an "I" in it: DSI for built in, VIRTUAL for virtual,
    // "serial" for a placeholder, DISPLAY for a dummy. A comparison that folds case through the
    // locale would miss them in Turkish.
    const std::vector<platform::ScreenInfo> screens = {
        monitor("1", "DSI-1", Rect(0, 0, 1920, 1080), {}, true),
        monitor("2", "VIRTUAL1", Rect(1920, 0, 1920, 1080), makeEdid(1, 2)),
        monitor("3", "HDMI-1", Rect(3840, 0, 2560, 1440), makeEdid(3, 4, "LG ULTRAFINE", "serial")),
        monitor("4", "DP-1", Rect(6400, 0, 2560, 1440), makeEdid(5, 6, "DUMMY DISPLAY", "7XK1T93I")),
    };
    // A lambda, so that the same work can be done again after the locale has changed.
    const auto snapshots = [&] {
        std::vector<DisplayIdentitySnapshot> all;
        for (const auto& screen : screens) all.push_back(makeDisplayIdentitySnapshot(screen, screens, kNow));
        return all;
    };
    const auto english = snapshots();
    // These checks show that the words were recognised at all; otherwise two runs that both missed
    // them would compare equal.
    ASSERT_TRUE(english[0].isBuiltIn);
    ASSERT_TRUE(english[1].isVirtualOrMirrored);
    ASSERT_TRUE(english[2].fingerprint);
    EXPECT_TRUE(english[2].fingerprint->starts_with("heuristic-v3:")) << "\"serial\" is no serial";
    const testing::PinnedLocale pinned(turkish);
    // If the locale did not take hold, both runs would use the same one and prove nothing.
    ASSERT_TRUE(pinned.isSet());
    const auto inTurkish = snapshots();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE(screens[i].name);
        EXPECT_EQ(inTurkish[i], english[i]);
        // Screen 3, the dummy display, is the one that is not physical. VIRTUAL1 still counts as
        // physical, as in the table above.
        EXPECT_EQ(isPhysicalDisplay(screens[i], screens), i != 3);
    }
}

TEST(DisplayIdentitySnapshots, OnePerScreenWithConfidenceFromTheFingerprint) {
    // One screen for each level of knowledge: a name but no serial, a full EDID with serial, and
    // no EDID.
    const std::vector<platform::ScreenInfo> screens = {
        monitor("3", "eDP-1", Rect(0, 0, 1920, 1080), makeEdid(7, 0, "Panel"), true),
        monitor("7", "DP-1", Rect(1920, 0, 2560, 1440), makeEdid(1, 2, "U2720Q", "CN0ABC")),
        monitor("8", "HDMI-1", Rect(4480, 0, 1920, 1080), {})};
    const auto snapshots = makeDisplayIdentitySnapshots(screens, kNow);
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_TRUE(makeDisplayIdentitySnapshots({}, kNow).empty());

    const auto& panel = snapshots[0];
    EXPECT_EQ(panel.sourceConfidence, ScreenIdentityConfidence::uniqueHeuristic);
    EXPECT_TRUE(panel.fingerprint->starts_with("heuristic-v3:"));
    // Without a serial the base fingerprint is the first heuristic key, while the fingerprint
    // itself is the third, so the two differ for one screen.
    EXPECT_EQ(panel.baseFingerprint, heuristicFingerprintV1(screens[0]));
    EXPECT_TRUE(panel.isBuiltIn);
    EXPECT_EQ(panel.friendlyName, "Panel");

    const auto& external = snapshots[1];
    EXPECT_EQ(external.sourceConfidence, ScreenIdentityConfidence::authoritativeEDID);
    // With a serial the base is the edid-v1 key, here for product 1.
    EXPECT_EQ(external.baseFingerprint, "edid-v1:DEL-1-CN0ABC");
    EXPECT_EQ(external.fingerprintAliases.size(), 3u);
    EXPECT_EQ(external.runtimeID, "7");
    EXPECT_EQ(external.instanceKey, instanceKey(screens[1], screens));
    // Equal only because both anchors are made with the same list and the same time.
    EXPECT_EQ(external.topologyAnchor, topologyAnchor(screens[1], screens, kNow));
    EXPECT_EQ(external.alternateIDs, std::set<std::string>{"DP-1"});
    EXPECT_EQ(external.screen, screens[1]);
    EXPECT_FALSE(external.isVirtualOrMirrored);

    const auto& unknown = snapshots[2];
    EXPECT_EQ(unknown.sourceConfidence, ScreenIdentityConfidence::lowConfidenceHeuristic);
    EXPECT_EQ(unknown.fingerprint, std::nullopt);
    EXPECT_EQ(unknown.baseFingerprint, std::nullopt);
    EXPECT_TRUE(unknown.fingerprintAliases.empty());
    // With no numbers to build an id from, the connector name serves as the stable id.
    EXPECT_EQ(unknown.stableID, "HDMI-1");
    EXPECT_TRUE(unknown.isVirtualOrMirrored);
}

}  // namespace
}  // namespace wharfside
