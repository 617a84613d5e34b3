/*
 * Builds one dock on a scripted screen and compares the troubleshooting report with the text it
 * must contain. The screen's identity, the clock, the version strings and the permissions are all
 * supplied by the fixture, so those parts of the text do not depend on the machine. A test first
 * changes the dock's state or the screens and then calls lines(), which composes the report anew
 * and splits it; lines taken earlier do not follow later changes.
 */
#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/settings/DockTroubleshootingSummary.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "platform/JsonCoding.h"
#include "platform/sim/ManualClock.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

// One connected screen with a fully scripted identity; every fingerprint resolves as scripted.
class ScriptedScreens final : public ScreenResolving {
  public:
    ScriptedScreens() {
        screen = platform::simScreen(1, "DP-1", Rect(0, 0, 1440, 900), true);
        screen.visibleFrame = Rect(0, 25, 1440, 875);
        snapshot.runtimeID = "1";
        snapshot.stableID = "stable-1";
        snapshot.enhancedStableID = "enhanced-1";
        snapshot.friendlyName = "Studio Display";
        snapshot.fingerprint = "edid-v1:AAA";
        snapshot.fingerprintAliases = {"edid-v1:AAA"};
        snapshot.baseFingerprint = "base-AAA";
        snapshot.instanceKey = "port-1";
        // Only a path hash and a port are filled in, which is why the report prints nil for the
        // location and the index.
        DisplayTopologyAnchor anchor;
        anchor.stableServicePathHash = "h1";
        anchor.portID = 3;
        anchor.confidence = TopologyAnchorConfidence::portID;
        snapshot.topologyAnchor = anchor;
        // Assigned last, after the visible frame was narrowed, so the snapshot and the list of
        // connected screens describe the same screen.
        snapshot.screen = screen;
    }
    std::vector<platform::ScreenInfo> connectedScreens() const override {
        // Clearing connected empties this list and makes the lookups fail, while the queries for
        // names and keys below go on answering. A test can thus unplug the screen without building
        // a new fixture.
        return connected ? std::vector{screen} : std::vector<platform::ScreenInfo>{};
    }
    std::vector<DisplayIdentitySnapshot> makeDisplayIdentitySnapshots(
        const std::vector<platform::ScreenInfo>& list) const override {
        // Gives the same identity to whatever is in the list. This is enough for one screen; two
        // would look like duplicates of each other.
        return std::vector<DisplayIdentitySnapshot>(list.size(), snapshot);
    }
    ScreenResolutionResult resolveScreen(const std::string& fingerprint,
                                         const std::vector<DisplayIdentitySnapshot>&,
                                         const LegacyScreenHints&, ScreenResolutionContext) const override {
        // The snapshots, hints and context are ignored; the fingerprint and the connected flag
        // decide alone. edid-v1:AAA resolves while connected and edid-v1:ZZZ never does, so one
        // report can show both outcomes. The final true appears there as "commit Yes".
        if (fingerprint == "edid-v1:AAA" && connected)
            return ScreenResolved{screen, snapshot, ScreenIdentityConfidence::authoritativeEDID,
                                  ScreenResolutionReason::edidExactMatch, true};
        return ScreenMissing{ScreenResolutionReason::edidMissingNoFallback};
    }
    // A fingerprint is equivalent to itself alone, so an outdated one is not linked to the present
    // one by this query.
    std::vector<std::string> equivalentFingerprints(const std::string& f) const override { return {f}; }
    std::vector<platform::ScreenInfo> screensMatchingFingerprint(const std::string& f) const override {
        return f == "edid-v1:AAA" ? connectedScreens() : std::vector<platform::ScreenInfo>{};
    }
    std::optional<platform::ScreenInfo> screenBestMatching(const Rect&) const override {
        // The rectangle plays no part: wherever the window stands, it is matched to the one screen
        // while that is connected.
        return connected ? std::optional(screen) : std::nullopt;
    }
    std::string enhancedStableID(const platform::ScreenInfo&) const override { return "enhanced-1"; }
    std::string uniqueName(const platform::ScreenInfo&) const override { return "Studio Display"; }
    std::optional<std::string> edidFingerprint(const platform::ScreenInfo&) const override {
        return "edid-v1:AAA";
    }
    std::optional<std::string> instanceKey(const platform::ScreenInfo&) const override { return "port-1"; }

    platform::ScreenInfo screen;
    DisplayIdentitySnapshot snapshot;
    bool connected = true;
};

// A complete small world around one window: state, items, delegate, clock and the summary under
// test. The window is created on a connected screen, and a test that needs none unplugs it
// afterwards.
struct SummaryFixture {
    SummaryFixture() : registry(screens), clock(Date::fromUnixSeconds(1781000000)) {
        // Has to be set before the window is created from this context below.
        context.environment.screens = &screens;
        DockStateServices services;
        services.screens = &screens;
        // The blanks around the name must be gone in the report, which prints "Main Dock". The ID
        // is fixed because the report prints it too.
        state = std::make_shared<DockState>(*Uuid::parse("6F1C2B3A-0000-4000-8000-00000000ABCD"),
                                            DockOrientation::horizontal, Color{0, 0.48, 0.8, 1},
                                            "  Main Dock ", services);
        window = CustomWindow::create(Rect(100, 50, 300, 60), state, factory, context);
        delegate.primaryWindows.push_back(window);
        // Two items and two spacers of the same kind, so the report must count 2 items and 2
        // widgets and also group the spacers as "x2".
        delegate.models[state->id()] = std::make_shared<DockItemsModel>(
            std::vector<DockElement>{testing::appItem("a"), testing::appItem("b"),
                                     AnyDockWidget(SpacerWidget{Uuid::generate(), SpacerConfiguration{}}),
                                     AnyDockWidget(SpacerWidget{Uuid::generate(), SpacerConfiguration{}})},
            window);
        // No build number is set, hence "build Unknown" in the report. One permission is granted
        // and the other refused, so mixing up the two would show in the text.
        TroubleshootingSources sources;
        sources.clock = &clock;
        sources.formatDate = [](Date d) { return "date " + d.iso8601(); };
        sources.shortVersion = "1.4.0";
        sources.operatingSystem = "Debian GNU/Linux 12 (bookworm)";
        sources.accessibilityTrusted = [] { return true; };
        sources.screenRecordingAllowed = [] { return false; };
        sources.screens = &screens;
        sources.registry = &registry;
        summary = std::make_unique<DockTroubleshootingSummary>(sources);
    }
    // The delegate is declared before the factory and so is destroyed after it. A window left in
    // the delegate's list would still be referenced once the factory it was created with is gone,
    // so it is closed and removed here first.
    ~SummaryFixture() {
        window->close();
        delegate.primaryWindows.clear();
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::string text = summary->summary(*window);
        // Without a trailing newline the last element is the last printed line, which the tests
        // read through back(). EXPECT is used because ASSERT needs a function returning void.
        EXPECT_NE(text.back(), '\n');
        std::size_t start = 0;
        while (true) {
            const auto end = text.find('\n', start);
            // For the last line end is npos; the count is then larger than what remains and
            // substr() stops at the end of the text. Blank lines are kept as empty strings, so the
            // index matches the line in the report.
            result.push_back(text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return result;
    }

    // Members are initialised in the order of declaration: screens must come before registry and
    // context before delegate, since the later one of each pair is built from the earlier.
    ScriptedScreens screens;
    ConnectedScreenRegistry registry;
    platform::sim::ManualClock clock;
    DockContext context;
    testing::FakeAppDelegate delegate{context};
    platform::SimDockWindowFactory factory;
    std::shared_ptr<DockState> state;
    std::shared_ptr<CustomWindow> window;
    std::unique_ptr<DockTroubleshootingSummary> summary;
};

TEST(DockTroubleshootingSummary, TheWholeReportLineByLine) {
    SummaryFixture f;
    // The first assignment carries a name and an instance key and matches the connected screen;
    // the second has a fingerprint alone and is reported as offline under that fingerprint.
    f.state->setScreenAssignments({{"edid-v1:AAA", std::string("Desk"), std::string("port-1"), {}, {}},
                                   {"edid-v1:ZZZ", {}, {}, {}, {}}});
    f.state->preferredScreenID = "enhanced-1";
    // The scripted resolver finds nothing for this fingerprint. The report therefore has to name
    // the screen's present one and add the stored one in brackets.
    f.state->preferredScreenFingerprint = "edid-v1:OLD";
    // A blank name counts as no name, so the section on display IDs has no line for it.
    f.state->preferredScreenName = "  ";
    // Read back from the window instead of repeating the rectangle given at creation, so the
    // expected text follows the frame the window really has.
    const Rect frame = f.window->frame();
    const std::string spacer = SpacerWidget::metadata().displayName;
    // Colours are printed as RGBA bytes in hex: the accent's 0.48 * 255 = 122.4 becomes 7A and 0.8
    // * 255 = 204 becomes CC, giving #007ACCFF. Coordinates are cut to whole numbers by int(), as
    // the report does. The dock counts as shown by hand yet not visible to the user, because its
    // window is not on screen.
    const std::vector<std::string> expected{
        "Wharfside Settings Summary",
        "Generated: date " + f.clock.now().iso8601(),
        "App Version: 1.4.0 (build Unknown)",
        "System: Debian GNU/Linux 12 (bookworm)",
        "",
        "Window Manager",
        "- Window list (_NET_CLIENT_LIST): Yes",
        "- Window pictures: No",
        "",
        "Selected Dock",
        "- Name: Main Dock",
        "- Dock ID: 6F1C2B3A-0000-4000-8000-00000000ABCD",
        "- Visible to User: No",
        "- Manual Visibility: Shown",
        "- Window On Screen: No, alpha 1.00",
        "- Hidden Reason: None",
        "- Current Screen: Studio Display",
        "- Allowed Screens: Desk (runtime 1, stable stable-1, fingerprint edid-v1:AAA, instance port-1, "
        "connected), "
        "edid-v1:ZZZ (offline)",
        "- Contents: 2 items, 2 widgets",
        "- Widgets: " + spacer + " x2",
        "- Orientation: Horizontal",
        "- Mode: Floating",
        "- Position: Floating at x " + std::to_string(int(frame.minX())) + ", y " +
            std::to_string(int(frame.minY())) + " (" + std::to_string(int(frame.width())) + " x " +
            std::to_string(int(frame.height())) + "), drag handle No, position locked No",
        "- Icon Size: 45 px",
        "- Accent Color: #007ACCFF",
        "- Background: Blur (Medium), opacity 95%, fallback color #4A4A4AFF",
        "- Border: On, 1.0 px, #FFFFFF26",
        "- Collapse: Left to Right, collapsed No, hover to expand No, button Arrow",
        "- Auto-hide: Off",
        "- Hide on Fullscreen: Yes",
        "- Hide on Window Hover: No",
        "- Desktop Widget Mode: No",
        "- Hotkey: Off",
        "- Snow Effect: No",
        "- Fireworks Effect: No",
        "- Aurora Effect: No",
        "- Magnification: Off",
        "- Resting Frame: x " + std::to_string(int(frame.minX())) + ", y " +
            std::to_string(int(frame.minY())) + " (" + std::to_string(int(frame.width())) + " x " +
            std::to_string(int(frame.height())) + ")",
        "- Canvas Frame: none",
        "",
        "App Settings",
        "- Launch at Startup: No",
        "- App Mode: Status Icon Only",
        "- Notch Docks on the Bottom Edge: No",
        "- Show Management Window on Launch: Yes",
        "- Left Click Behavior: Normal",
        "- Magnetic Snapping Disabled: No",
        "- Reserve Dock Space: No",
        "- Reserve Dock Space Active on Drag: No",
        "- App Previews: Off",
        "- Notification Badges: Off (not opted in)",
        "",
        "Screen Resolver",
        "- Studio Display: connected, reason edidExactMatch, anchor assignment instance, Studio Display, "
        "port-1",
        "- edid-v1:ZZZ: missing, reason edidMissingNoFallback, anchor dock-level legacy",
        "- Connected Screen Snapshots:",
        "  - Studio Display: runtime 1, stable stable-1, enhanced enhanced-1, fingerprint edid-v1:AAA, layer "
        "edid-v1, "
        "base base-AAA, instance port-1, path h1, location nil, port 3, index nil, confidence portID, "
        "built-in No, "
        "virtual/mirrored No, duplicate candidates 1, resolver resolved authoritativeEDID, reason "
        "edidExactMatch, "
        "commit Yes",
        "",
        "Display IDs",
        "- Preferred Screen ID: enhanced-1",
        "- Preferred Screen Fingerprint: edid-v1:AAA (resolved from edid-v1:OLD)",
    };
    const auto actual = f.lines();
    // Stops here if the lengths differ, since the loop indexes both lists by the size of one.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
}

TEST(DockTroubleshootingSummary, EdgeCasesOfTheDockLines) {
    SummaryFixture f;
    f.state->setCustomName("   ");
    // These values sit on the edges of the formatting. 44.5 is rounded up to 45 and 12.5 percent
    // to 13; the magnification of 9 is limited to 4.0 and the radius of 1000 to 400. A name made
    // of blanks counts as none.
    f.state->setIconSize(44.5);
    f.state->setBlurEnabled(false);
    f.state->setBackgroundOpacity(0.125);
    f.state->setMagnification({true, 9, 1000, true});
    f.state->setMode(DockMode::floating);
    f.state->setLayoutMode(DockLayoutMode::notch);
    // With no model for the dock the report must still be written, with counts of 0 and no
    // widgets.
    f.delegate.models.clear();
    const auto lines = f.lines();
    // Finds the first line that starts with the prefix; rfind() from position 0 can match only at
    // the start. A missing line gives an empty string, so the comparison fails with a readable
    // message.
    auto line = [&](const std::string& prefix) {
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) return l;
        return std::string();
    };
    EXPECT_EQ(line("- Name: "), "- Name: Unnamed Dock");
    EXPECT_EQ(line("- Icon Size: "), "- Icon Size: 45 px");
    EXPECT_EQ(line("- Background: "), "- Background: Solid #4A4A4AFF, opacity 13%");
    EXPECT_EQ(line("- Magnification: "), "- Magnification: On, 4.0\u00d7, radius 400");
    EXPECT_EQ(line("- Contents: "), "- Contents: 0 items, 0 widgets");
    EXPECT_EQ(line("- Widgets: "), "- Widgets: None");
    // The notch layout line follows the floating position line.
    const auto position = std::find_if(lines.begin(), lines.end(),
                                       [](const auto& l) { return l.rfind("- Position: ", 0) == 0; });
    // The iterator is dereferenced and advanced below, so the line has to exist.
    ASSERT_NE(position, lines.end());
    EXPECT_EQ(position->rfind("- Position: Floating at x ", 0), 0u);
    EXPECT_EQ(*std::next(position), "- Layout: Notch (idle: pill)");
    // Without assignments: no resolver section; without preferred ids: no display section.
    EXPECT_EQ(lines.back(), "- Notification Badges: Off (not opted in)");

    // The last flag tells whether the radius is the dock's own. When it is false, "(default)" is
    // added after the same limited values.
    f.state->setMagnification({true, 9, 1000, false});
    EXPECT_EQ(DockTroubleshootingSummary::magnificationSummary(*f.state),
              "On, 4.0\u00d7, radius 400 (default)");
    // A preferred name alone does not open the section on display IDs, so the report still ends
    // with the app settings.
    f.state->preferredScreenName = "Only a name";
    EXPECT_EQ(f.lines().back(), "- Notification Badges: Off (not opted in)");
}

TEST(DockTroubleshootingSummary, ResolverLinesWithoutConnectedScreens) {
    SummaryFixture f;
    // Both the dock's lines and the resolver section must now cope with an empty list of screens.
    f.screens.connected = false;
    f.state->setScreenAssignments({{"edid-v1:AAA", {}, {}, {}, {}}});
    const auto lines = f.lines();
    EXPECT_EQ(lines.back(), "- Connected Screen Snapshots: none");
    // No name is stored with the assignment, so the fingerprint serves as its label. Without
    // preferred IDs the resolver section is the last one, which fixes these two positions from the
    // end.
    EXPECT_EQ(lines[lines.size() - 2],
              "- edid-v1:AAA: missing, reason edidMissingNoFallback, anchor dock-level legacy");
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "- Hidden Reason: No assigned screen connected") !=
                lines.end());
}

TEST(DockTroubleshootingSummary, PreviewPermissionsNameWhatIsMissing) {
    SummaryFixture f;
    // The fixture grants the window list and refuses pictures, so only pictures are named.
    EXPECT_EQ(f.summary->previewPermissionSummary(), "On (missing window pictures)");
    // Sources left at their defaults have no permission callbacks; both permissions then count as
    // missing instead of the call failing.
    TroubleshootingSources none;
    EXPECT_EQ(DockTroubleshootingSummary(none).previewPermissionSummary(),
              "On (missing window pictures + window list)");
    EXPECT_EQ(DockTroubleshootingSummary::appModeSummary("withDockIcon"), "Status Icon + Taskbar");
    // A mode the summary does not know is printed as it is, so a new setting still shows up in the
    // report.
    EXPECT_EQ(DockTroubleshootingSummary::appModeSummary("somethingNew"), "somethingNew");
    // Numbers are cut towards zero, not rounded: -10.7 gives -10 rather than -11, and 5.9 gives 5.
    EXPECT_EQ(DockTroubleshootingSummary::frameSummary(Rect(-10.7, 5.9, 300.2, 60)), "x -10, y 5 (300 x 60)");
}

}  // namespace
}  // namespace wharfside
