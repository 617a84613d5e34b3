/*
 * Pins the exact wording and order of the display fingerprint report: a banner of three lines, a
 * block for each screen that a light rule closes, then warnings about keys that screens share. The
 * tests build monitors from synthetic EDID blocks, run displayFingerprintReport on them, cut out
 * one screen's block where needed, and compare lines exactly or count them by prefix. The last
 * test feeds the same input to logDisplayFingerprintBanner and expects the log to hold the same
 * lines. A constant Date{0} goes into every call.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DisplaysTestSupport.h"
#include "displays/DisplayFingerprintReport.h"
#include "displays/ScreenIdentityKeys.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using testing::makeEdid;
using testing::monitor;

// The lambda runs at once to build the rule. U+2550 takes three bytes in UTF-8, so it is appended
// as a string 47 times; std::string's count-and-char constructor could not repeat it.
const std::string kHeavy = "[wharfSide] " + [] {
    std::string s;
    for (int i = 0; i < 47; ++i) s += "\u2550";
    return s;
}();

// The lines of display i's block, from its first line to its light separator.
std::vector<std::string> block(const std::vector<std::string>& report, std::size_t i) {
    // The ": " after the number keeps display 1 from also matching a line for display 10.
    const std::string first = "[wharfSide] Display " + std::to_string(i) + ": ";
    // If no line matches, begin equals the end of the report and the returned block is empty.
    auto begin =
        std::find_if(report.begin(), report.end(), [&](const auto& l) { return l.starts_with(first); });
    // Starting at begin skips the separators of earlier blocks. The light rule is U+2500, so the
    // heavy banner rule of U+2550 does not match.
    auto end =
        std::find_if(begin, report.end(), [](const auto& l) { return l.starts_with("[wharfSide] \u2500"); });
    // The separator belongs to the block, hence end + 1. When none was found, end is already past
    // the last line and must not be advanced.
    return {begin, end == report.end() ? end : end + 1};
}

// Counting by prefix fixes how often a line occurs without fixing its place in the block.
std::size_t countStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(prefix); }));
}

// With no screens there is no block, no light rule and no warning.
TEST(DisplayFingerprintReport, WithoutScreensOnlyTheHeaderIsWritten) {
    EXPECT_EQ(displayFingerprintReport({}, Date{0}),
              (std::vector<std::string>{kHeavy, "[wharfSide] DISPLAY FINGERPRINTS (EDID)", kHeavy}));
}

TEST(DisplayFingerprintReport, AMonitorWithAnEdidShowsEveryLayer) {
    auto screen =
        monitor("3", "DP-2", Rect(0, 0, 2560, 1440), makeEdid(16674, 77, "DELL U2720Q", "ABC123"), true);
    // monitor() copies only the numbers out of the EDID, so the serial text reported by the
    // platform has to be set by hand. Layer 1 prints this field.
    screen.serial = "ABC123";
    const auto report = displayFingerprintReport({screen}, Date{0});
    const auto lines = block(report, 0);
    // An assertion, since the checks below index up to lines[15]; on a mismatch the whole report
    // is printed.
    ASSERT_EQ(lines.size(), 16u) << ::testing::PrintToString(report);
    EXPECT_EQ(lines[0], "[wharfSide] Display 0: DELL U2720Q");
    EXPECT_EQ(lines[1], "[wharfSide]   Runtime ID:    3");
    EXPECT_EQ(lines[2], "[wharfSide]   Stable ID:     " + stableID(screen));
    // A lone screen has no twin to be numbered against, so its enhanced id equals the stable id.
    EXPECT_EQ(lines[3], "[wharfSide]   Enhanced ID:   " + stableID(screen));
    EXPECT_TRUE(lines[4].starts_with("[wharfSide]   Instance Key:  instance-v1:")) << lines[4];
    // People read this position counted from 1, while the block title and the topology index count
    // from 0: the same screen is "Display 0", "index=0" and "Display 1".
    EXPECT_TRUE(lines[4].ends_with("(Port DP-2, Display 1, x 0 y 0 2560x1440, ID 3)")) << lines[4];
    // The path is the hash of the connector name and the location is the name itself. Without a
    // port id the confidence stays at servicePath.
    EXPECT_EQ(lines[5], "[wharfSide]   Topology:      path=" + shortSHA256Hex("DP-2") +
                            " location=DP-2 port=nil index=0 confidence=servicePath");
    // Lines 2 to 6: the value begins in column 30.
    for (std::size_t i = 1; i <= 5; ++i) {
        // Column 30 is index 29. For the runtime id, 11 characters of tag, 3 spaces, 11 of label
        // and 4 spaces make 29, so the value follows directly.
        EXPECT_NE(lines[i][29], ' ') << lines[i];
        EXPECT_EQ(lines[i][28], ' ') << lines[i];
    }
    EXPECT_EQ(lines[6], "[wharfSide]   CG Display UUID: nil");
    EXPECT_EQ(lines[7], "[wharfSide]   IOKit EDID UUID: nil");
    EXPECT_EQ(lines[8],
              "[wharfSide]   Classification: built-in=false mirrored=false virtualOrMirrored=false");
    EXPECT_EQ(lines[9], "[wharfSide]   Base Identity: edid-v1:DEL-16674-ABC123");
    EXPECT_EQ(lines[10], "[wharfSide]   Layer 1 (Public API):  Serial = ABC123");
    // The EDID stores week 14 and year 31 counted from 1990, which gives W14/2021.
    EXPECT_EQ(lines[11],
              "[wharfSide]   Layer 2 (Private API): DELL U2720Q | DEL-16674 | Serial: ABC123 | Numeric: 77 | "
              "Mfg: W14/2021");
    EXPECT_EQ(lines[12], "[wharfSide]   FINGERPRINT (Layer 1): edid-v1:DEL-16674-ABC123");
    // The older keys of the same monitor.
    EXPECT_EQ(lines[13], "[wharfSide]   Legacy heuristic alias: " + *heuristicFingerprintV2(screen));
    // The second heuristic key comes before the first, the order fingerprintAliases also uses.
    EXPECT_EQ(lines[14], "[wharfSide]   Legacy heuristic alias: " + *heuristicFingerprintV1(screen));
    EXPECT_TRUE(lines[15].starts_with("[wharfSide] \u2500"));
}

TEST(DisplayFingerprintReport, MissingLayersHaveTheirReplacementTexts) {
    // An EDID without name or serial descriptors; the serial number alone gives a heuristic key.
    auto plain = monitor("4", "HDMI-1", Rect(0, 0, 1920, 1080), makeEdid(40, 9), true);
    // monitor() leaves the serial text unset and the EDID has no descriptors, so only the number 9
    // is left as a serial.
    const auto lines = block(displayFingerprintReport({plain}, Date{0}), 0);
    EXPECT_EQ(
        countStartingWith(lines, "[wharfSide]   Layer 1 (Public API):  No serial (normal for many screens)"),
        1u);
    EXPECT_EQ(countStartingWith(
                  lines, "[wharfSide]   Layer 2 (Private API): N/A | DEL-40 | Serial: N/A | Numeric: 9"),
              1u);
    // The number 9 does not count as a serial for an edid-v1 key, so the third heuristic key is
    // used instead.
    EXPECT_EQ(countStartingWith(lines, "[wharfSide]   FINGERPRINT (Layer 3 (heuristic)): heuristic-v3:"), 1u);
    // The prefix stops before the version digit and so covers both older keys; the v3 fingerprint
    // itself is not listed again as an alias.
    EXPECT_EQ(countStartingWith(lines, "[wharfSide]   Legacy heuristic alias: heuristic-v"), 2u);

    // Nothing known of the monitor: no fingerprint, so no aliases and no base identity.
    auto bare = platform::ScreenInfo{};
    // A runtime id is set on purpose: without one there would be no fingerprint either, and the
    // missing EDID would not be what is tested.
    bare.runtimeId = "5";
    bare.name = bare.displayName = "VIRTUAL-1";
    bare.frame = bare.visibleFrame = Rect(0, 0, 800, 600);
    const auto bareLines = block(displayFingerprintReport({bare}, Date{0}), 0);
    EXPECT_EQ(countStartingWith(bareLines,
                                "[wharfSide]   No fingerprint (built-in display \u2014 using legacy "
                                "identification)"),
              1u);
    EXPECT_EQ(countStartingWith(bareLines,
                                "[wharfSide]   Layer 2 (Private API): No ProductAttributes (built-in "
                                "or unsupported)"),
              1u);
    // An empty block would also give zero here; the two counts of one above prove that the block
    // was found.
    EXPECT_EQ(countStartingWith(bareLines, "[wharfSide]   Legacy heuristic alias"), 0u);
    EXPECT_EQ(countStartingWith(bareLines, "[wharfSide]   Base Identity"), 0u);
}

TEST(DisplayFingerprintReport, SharedKeysAreWarnedAbout) {
    // Two identical monitors with the same EDID serial: one duplicate identity, no collision.
    const auto edid = makeEdid(16674, 77, "DELL U2720Q", "ABC123");
    auto left = monitor("1", "DP-1", Rect(0, 0, 2560, 1440), edid, true);
    auto right = monitor("2", "DP-2", Rect(2560, 0, 2560, 1440), edid);
    left.serial = right.serial = "ABC123";
    const auto twins = displayFingerprintReport({left, right}, Date{0});
    // Warnings follow the blocks of all displays, so a single one is the report's last line.
    EXPECT_EQ(twins.back(),
              "[wharfSide] \u26A0\uFE0F DUPLICATE DISPLAY IDENTITY: Base fingerprint "
              "edid-v1:DEL-16674-ABC123 shared "
              "by displays [0, 1]. Instance keys will be used as live tiebreakers.");
    // The shared key is an edid-v1 key, which is reported as a duplicate identity and not a second
    // time as a heuristic collision.
    EXPECT_EQ(countStartingWith(twins, "[wharfSide] \u26A0\uFE0F HEURISTIC COLLISION"), 0u);

    // Three monitors, the first and the last alike without a serial text: their heuristic key collides.
    const auto plain = makeEdid(40, 9);
    // The first and third differ in runtime id, connector and position, yet get one key. The
    // middle one takes its serial from the EDID descriptor and stays out, so the indexes are [0,
    // 2].
    auto a = monitor("1", "DP-1", Rect(0, 0, 1920, 1080), plain, true);
    auto b = monitor("2", "DP-2", Rect(1920, 0, 2560, 1440), edid);
    auto c = monitor("3", "DP-3", Rect(4480, 0, 1920, 1080), plain);
    const auto report = displayFingerprintReport({a, b, c}, Date{0});
    const auto key = *edidFingerprint(a);
    EXPECT_EQ(
        countStartingWith(report, "[wharfSide] \u26A0\uFE0F HEURISTIC COLLISION: Key " + key +
                                      " shared by displays [0, 2] \u2014 falling back to stableDisplayID for "
                                      "these displays"),
        1u);
}

TEST(DisplayFingerprintReport, TheBannerIsWrittenLineByLineAsPlainText) {
    platform::LogCapture log;
    // The percent sign in the name would be read as a conversion if a line were ever passed on as
    // a printf format.
    auto screen = monitor("3", "DP-2", Rect(0, 0, 2560, 1440), makeEdid(16674, 77, "100% Panel"), true);
    logDisplayFingerprintBanner({screen}, Date{0});
    const auto lines = log.messages("DisplayFingerprints");
    EXPECT_EQ(lines, displayFingerprintReport({screen}, Date{0}));
    // Index 3 is the first line after the three banner lines.
    EXPECT_EQ(lines.at(3), "[wharfSide] Display 0: 100% Panel");
}

}  // namespace
}  // namespace wharfside
