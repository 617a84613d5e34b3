/*
 * Checks that a dock's settings survive being written as a property list and read back, and that
 * the bytes are ordinary property lists. Python's plistlib serves as the independent other side:
 * it reads what encodePropertyList writes and produces the input for decodePropertyList, so
 * python3 must be on the path. Payloads are described as Python dictionary literals, which the
 * tests vary by editing the text. The last test looks at the table of colour themes and needs no
 * Python.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <set>

#include "DockStateTestSupport.h"
#include "model/CopyableDockSettings.h"

namespace wharfside {
namespace {

// Runs a Python script with the payload on standard input; gives its standard output.
std::string python(const std::string& script, const Bytes& input = {}) {
    QProcess process;
    process.start("python3", {"-c", QString::fromStdString(script)});
    process.write(reinterpret_cast<const char*>(input.data()), qint64(input.size()));
    // Sends end of file. A script that reads its whole input would otherwise wait for more until
    // the time limit.
    process.closeWriteChannel();
    // False also when the process could not be started, so a machine without python3 ends here
    // too.
    if (!process.waitForFinished(10000)) return "timeout";
    // A failing script is recorded with its error text, but the test goes on with whatever was
    // printed.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// The dictionary is pasted into the script as Python source, and the format is the name of a
// plistlib constant. The bytes travel as base64 because standard output is written as text here.
Bytes pythonPayload(const std::string& dictionary, const std::string& format = "FMT_BINARY") {
    const std::string out = python(
        "import plistlib, sys, base64\n"
        "sys.stdout.write(base64.b64encode(plistlib.dumps(" +
        dictionary + ", fmt=plistlib." + format + ")).decode())");
    // Output that is not base64 becomes an empty payload, which decodePropertyList refuses.
    return base64Decode(out).value_or(Bytes{});
}

// Holds none of the optional keys. The closing brace must stay the last character, since other
// tests cut it off to append entries.
const std::string kRequiredOnly =
    "{'iconSizeRatio': 1.5, 'showDragIcon': True, 'autohideEnabled': True, 'autohideDelay': 2.5, "
    "'hideOnFullscreen': False, 'hoverToExpand': True, 'version': 1}";

TEST(CopyableDockSettings, TakesTheBehaviourOfADock) {
    auto state = testing::makeDockState();
    state->setIconSize(45);
    state->setDragHandleSide(DockDragHandleSide::inward);
    state->setAutohideRevealDelay(0.3);
    state->setHideOnWindowHover(true);
    const auto s = CopyableDockSettings::from(*state);
    // The ratio is relative to an icon size of 45: 45 gives 1.0 here, and 90 gives 2.0 in the next
    // test.
    EXPECT_EQ(s.iconSizeRatio, 1.0);
    EXPECT_EQ(s.dragHandleSide, DockDragHandleSide::inward);
    EXPECT_EQ(s.magnification, state->magnification());
    // An optional compared with a plain value is unequal when empty, so these lines also prove
    // that from() fills the optional fields.
    EXPECT_EQ(s.hideOnWindowHover, true);
    EXPECT_EQ(s.autohideRevealDelay, 0.3);
    EXPECT_EQ(s.actAsDesktopWidget, false);
    EXPECT_EQ(s.showOnAllScreens, false);
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(decodePropertyList(encodePropertyList(s)), s);
}

TEST(CopyableDockSettings, TheBinaryPayloadReadsWithPlistlib) {
    auto state = testing::makeDockState();
    state->setIconSize(90);
    state->setMagnification({true, 2.0, 120, true});
    const Bytes payload = encodePropertyList(CopyableDockSettings::from(*state));
    // Guards the next line, which would run past the end of a shorter payload.
    ASSERT_GE(payload.size(), 8u);
    EXPECT_EQ(stringFromBytes(Bytes(payload.begin(), payload.begin() + 8)), "bplist00");
    // Sorted keys make the output one fixed text. Comparing all of it also catches surplus keys
    // and number types: the radius 120 must arrive as the real 120.0, the version as the integer
    // 1.
    const std::string read = python(
        "import plistlib, sys, json\n"
        "d = plistlib.loads(sys.stdin.buffer.read(), fmt=plistlib.FMT_BINARY)\n"
        "print(json.dumps(d, sort_keys=True))",
        payload);
    EXPECT_EQ(
        read,
        "{\"actAsDesktopWidget\": false, \"autohideDelay\": 1.0, \"autohideEnabled\": false, "
        "\"autohideRevealDelay\": 0.16, \"dragHandleSide\": \"automatic\", \"hideOnFullscreen\": true, "
        "\"hideOnWindowHover\": false, \"hoverToExpand\": false, \"iconSizeRatio\": 2.0, "
        "\"magnification\": {\"enabled\": true, \"falloffRadius\": 120.0, \"maxScale\": 2.0, "
        "\"userConfigured\": true}, \"showDragIcon\": false, \"showOnAllScreens\": false, \"version\": 1}\n");
}

TEST(CopyableDockSettings, APayloadWithOnlyTheRequiredKeysReads) {
    for (const char* format : {"FMT_BINARY", "FMT_XML"}) {
        const auto s = decodePropertyList(pythonPayload(kRequiredOnly, format));
        EXPECT_EQ(s.iconSizeRatio, 1.5) << format;
        EXPECT_TRUE(s.showDragIcon);
        EXPECT_EQ(s.autohideDelay, 2.5);
        // These checks ask whether a value is present: an optional holding false would fail them.
        // Missing keys must stay empty and not turn into defaults.
        EXPECT_FALSE(s.dragHandleSide);
        EXPECT_FALSE(s.magnification);
        EXPECT_FALSE(s.hideOnWindowHover);
        EXPECT_FALSE(s.autohideRevealDelay);
        EXPECT_FALSE(s.actAsDesktopWidget);
        EXPECT_FALSE(s.showOnAllScreens);
    }
}

TEST(CopyableDockSettings, AnyVersionAndUnknownKeysAreAccepted) {
    for (const char* version : {"0", "2", "-3"}) {
        std::string dict = kRequiredOnly;
        // The text 'version': 1 is 12 characters long. The closing brace after it stays, so the
        // extra key lands inside the dictionary.
        dict.replace(dict.find("'version': 1"), 12,
                     std::string("'version': ") + version + ", 'extra': [1, 2]");
        EXPECT_EQ(decodePropertyList(pythonPayload(dict)).version, std::stoll(version));
    }
}

TEST(CopyableDockSettings, MalformedPayloadsAreRefusedWhole) {
    // One bad key is enough to refuse the payload. An optional key may be missing, but once there
    // it must have the right type, and the integer 1 does not pass for a bool. The truncated case
    // loses its second half and with it the trailer at the end, without which a binary property
    // list cannot be read.
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"empty", {}},
        {"not a property list", bytesFromString("hello, clipboard")},
        {"truncated",
         [] {
             Bytes b = pythonPayload(kRequiredOnly);
             b.resize(b.size() / 2);
             return b;
         }()},
        {"an array", pythonPayload("[1, 2, 3]")},
        {"missing hoverToExpand",
         pythonPayload("{'iconSizeRatio': 1.0, 'showDragIcon': True, 'autohideEnabled': True, "
                       "'autohideDelay': 2.5, 'hideOnFullscreen': False, 'version': 1}")},
        {"a string for a number",
         pythonPayload(
             "{'iconSizeRatio': 'big', 'showDragIcon': True, 'autohideEnabled': True, 'autohideDelay': 2.5, "
             "'hideOnFullscreen': False, 'hoverToExpand': True, 'version': 1}")},
        {"a number for a bool",
         pythonPayload(
             "{'iconSizeRatio': 1.0, 'showDragIcon': 1, 'autohideEnabled': True, 'autohideDelay': 2.5, "
             "'hideOnFullscreen': False, 'hoverToExpand': True, 'version': 1}")},
        {"an optional of the wrong type",
         pythonPayload(kRequiredOnly.substr(0, kRequiredOnly.size() - 1) + ", 'magnification': 'big'}")},
        {"an unknown handle side", pythonPayload(kRequiredOnly.substr(0, kRequiredOnly.size() - 1) +
                                                 ", 'dragHandleSide': 'sideways'}")},
        {"too large", Bytes(65 * 1024, 'x')},
    };
    for (const auto& [name, payload] : cases)
        EXPECT_THROW(decodePropertyList(payload), PropertyListError) << name;
}

TEST(CopyableDockSettings, NestedMagnificationFollowsTheStoredRules) {
    const std::string base = kRequiredOnly.substr(0, kRequiredOnly.size() - 1);
    const auto untouched = decodePropertyList(
        pythonPayload(base + ", 'magnification': {'enabled': True, 'userConfigured': False}}"));
    ASSERT_TRUE(untouched.magnification);
    EXPECT_FALSE(untouched.magnification->enabled);  // a default stored as enabled reads as disabled
    EXPECT_EQ(untouched.magnification->maxScale, 1.5);
    // No userConfigured here: when that key is missing, the stored "enabled" is believed. The
    // integer 2 is accepted where a real number is expected.
    const auto chosen =
        decodePropertyList(pythonPayload(base + ", 'magnification': {'enabled': True, 'maxScale': 2}}"));
    EXPECT_TRUE(chosen.magnification->enabled);
    EXPECT_EQ(chosen.magnification->maxScale, 2.0);
}

TEST(ColorThemes, TwentyOneNamedColoursBeginningWithNone) {
    const auto& themes = colorThemes();
    // Must hold before front(), back() and the index below may be used.
    ASSERT_EQ(themes.size(), 21u);
    EXPECT_EQ(themes.front().name, "None");
    EXPECT_EQ(themes.front().color.alpha, 0);
    EXPECT_EQ(themes[1].name, "Ocean Blue");
    EXPECT_EQ(themes[1].color, (Color{0.0, 0.48, 0.8, 1}));
    EXPECT_EQ(themes.back().name, "Retro Cyan");
    std::set<std::string> names;
    for (const auto& theme : themes) names.insert(theme.name);
    // As many different names as themes, so no name occurs twice.
    EXPECT_EQ(names.size(), 21u);
}

}  // namespace
}  // namespace wharfside
