/*
 * Drives the dock properties tab's screen list, its add and forget menus and the rename editor,
 * and checks both the texts shown and the state left behind. Small builders make screens and
 * assignments that are joined by fingerprint, so a test decides whether an assigned screen counts
 * as connected by choosing matching or unmatched strings. Some tests run the real registry over
 * simulated monitors, others a scripted registry with fixed contents. A test changes dock state or
 * acts on a widget, calls settle() on the harness, then looks the widgets up again before checking
 * them.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "PropertiesTestSupport.h"
#include "model/DockNotifications.h"
#include "platform/sim/SimScreens.h"
#include "ui/management/DockDetailView.h"
#include "ui/properties/ScreenAssignmentRow.h"

namespace wharfside::testing {
namespace {

// The fingerprint doubles as the id, which is enough while fingerprints are unique; a test with
// two screens of one fingerprint must set distinct ids itself.
KnownScreen known(std::string fingerprint, std::string label, bool connected, bool builtIn = false) {
    KnownScreen screen;
    // The id has to be copied before the next line moves the string away, or it would be taken
    // from a moved-from value.
    screen.id = fingerprint;
    screen.fingerprint = std::move(fingerprint);
    screen.label = std::move(label);
    screen.isConnected = connected;
    screen.isBuiltIn = builtIn;
    return screen;
}

// The label starts out equal to the fingerprint, so a test can tell an assignment that was never
// renamed from one that was. Leaving out the instance gives an assignment that names no particular
// one of several identical monitors.
ScreenAssignment assignment(const std::string& fingerprint, std::optional<std::string> instance = {}) {
    return {fingerprint, fingerprint, std::move(instance), std::nullopt, std::nullopt};
}

// Monitors with an identity of their own, as their EDID gives it.
platform::ScreenInfo monitor(int number, const std::string& name, const Rect& frame) {
    auto screen = platform::simScreen(number, name, frame, number == 1);
    screen.manufacturer = "ACME";
    screen.model = name;
    // Serial and model number both derive from the number, so monitors 1 and 2 get SN-1001 and
    // SN-2002 and cannot be taken for twins.
    screen.serial = "SN-" + std::to_string(number * 1001);
    screen.vendorNumber = 0x0421;
    screen.modelNumber = 40 + number;
    return screen;
}

// The frames sit side by side without overlapping: the first covers x from 0 to 1920 and the
// second starts at 1920.
void connectTwoMonitors(PropertiesHarness& h) {
    h.app.sim.screens->setScreens({monitor(1, "Left View", Rect(0, 0, 1920, 1080)),
                                   monitor(2, "Right View", Rect(1920, 0, 2560, 1440))});
}

// Finds the list by object name at the time of the call. The result is null if no widget has that
// name, and callers use it unchecked.
QWidget* allowedScreens(PropertiesHarness& h) {
    return h.content().findChild<QWidget*>("dockProperties.allowedScreens");
}

// Keeps the order of the menu, so comparing the whole vector checks order and count as well as
// wording.
std::vector<QString> menuTexts(QMenu* menu) {
    std::vector<QString> texts;
    for (QAction* action : menu->actions()) texts.push_back(action->text());
    return texts;
}

TEST(DockPropertiesScreens, TextsOfTheListAndTheMenu) {
    // The noun, the verb and the number all change between one and several.
    EXPECT_EQ(DockPropertiesContent::missingAssignmentsText(1),
              "1 assigned screen is disconnected / unrecognized");
    EXPECT_EQ(DockPropertiesContent::missingAssignmentsText(3),
              "3 assigned screens are disconnected / unrecognized");

    EXPECT_EQ(DockPropertiesContent::forgetMessage("Studio", {}),
              QString::fromUtf8("This will remove \u201cStudio\u201d from your saved screens list.\n\n"
                                "No docks are currently assigned to this screen."));
    EXPECT_EQ(DockPropertiesContent::forgetMessage("Studio", {"Alpha", "Beta"}),
              QString::fromUtf8("This will remove \u201cStudio\u201d from your saved screens list.\n\n"
                                "Any docks assigned to this screen will lose that screen assignment.\n\n"
                                "Currently attached to:\nAlpha\nBeta\n\nNo docks or items will be deleted."));

    // A screen's label and the docks' names come from outside: each keeps to its own line.
    EXPECT_EQ(
        DockPropertiesContent::forgetMessage(QString::fromUtf8("Studio\u202e\nX"), {"A\nB"}),
        QString::fromUtf8("This will remove \u201cStudio\\u202e\\nX\u201d from your saved screens list.\n\n"
                          "Any docks assigned to this screen will lose that screen assignment.\n\n"
                          "Currently attached to:\nA\\nB\n\nNo docks or items will be deleted."));

    // The cases cover a pending screen, a disconnected one with a detail and a plain connected
    // one. The green mark follows isConnected, and brackets appear only where there is something
    // to add to the title.
    KnownScreen pending = known("edid-v1:P", "Monitor", true);
    pending.registrationState = KnownScreenRegistrationState::pending;
    KnownScreen detailed = known("edid-v1:D", "Studio", false);
    detailed.detail = "port 2";
    struct Case {
        KnownScreen screen;
        QString title;
    } cases[] = {{pending, QString::fromUtf8("\U0001F7E2 Identifying screen... (Monitor)")},
                 {detailed, QString::fromUtf8("\u26AA\uFE0F Studio (port 2)")},
                 {known("edid-v1:E", "Plain", true), QString::fromUtf8("\U0001F7E2 Plain")}};
    // Without a status text a pending screen falls back to "Identifying screen...". The array
    // holds copies, so setting "Waiting" on the original afterwards does not touch this case.
    cases[0].screen.statusText = std::nullopt;
    for (const auto& c : cases) EXPECT_EQ(DockPropertiesContent::screenMenuTitle(c.screen), c.title);
    pending.statusText = "Waiting";
    EXPECT_EQ(DockPropertiesContent::screenMenuTitle(pending),
              QString::fromUtf8("\U0001F7E2 Waiting (Monitor)"));

    ScreenAssignmentDiagnostic diagnostic;
    EXPECT_EQ(ScreenAssignmentRow({}, {}, {}).statusHelpText(), "unknown");
    diagnostic.reason = ScreenResolutionReason::edidExactMatch;
    diagnostic.detail = "";
    EXPECT_EQ(ScreenAssignmentRow(diagnostic, {}, {}).statusHelpText(), "edidExactMatch");
    diagnostic.detail = "DP-1";
    EXPECT_EQ(ScreenAssignmentRow(diagnostic, {}, {}).statusHelpText(), "edidExactMatch: DP-1");
}

TEST(DockPropertiesScreens, TwoConnectedAssignmentsWarnThatTheDockShowsOnOneScreenAtATime) {
    PropertiesHarness h;
    connectTwoMonitors(h);
    // A second registry over the same simulated screens supplies the fingerprints, so the test
    // need not spell out how they are computed.
    ConnectedScreenRegistry registry(h.app.screens);
    const auto connected = registry.knownScreens();
    // An assertion rather than an expectation, because the code below indexes both elements.
    ASSERT_EQ(connected.size(), 2u);
    // Searches afresh on each call, as banners come and go with the state.
    auto banners = [&] { return allowedScreens(h)->findChildren<ScreenAssignmentWarningBanner*>(); };

    h.state().setScreenAssignments({assignment(connected[0].fingerprint)});
    h.settle();
    EXPECT_TRUE(banners().empty());
    const auto rows = allowedScreens(h)->findChildren<ScreenAssignmentRow*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->badgeText(), "Connected");
    EXPECT_EQ(rows[0]->replaceMenuButton(), nullptr);

    // The third fingerprint belongs to neither monitor. That gives two connected assignments,
    // which bring up the banner, and one missing, which brings up the singular note.
    h.state().setScreenAssignments({assignment(connected[0].fingerprint),
                                    assignment(connected[1].fingerprint), assignment("edid-v1:GONE")});
    h.settle();
    ASSERT_EQ(banners().size(), 1);
    EXPECT_EQ(banners()[0]->title(), "This dock can only appear on one screen at a time.");
    std::vector<QString> notes;
    // Restricting the search to direct children keeps out labels nested inside the rows and the
    // banner.
    for (auto* label : allowedScreens(h)->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        notes.push_back(label->text());
    EXPECT_EQ(notes, (std::vector<QString>{"1 assigned screen is disconnected / unrecognized",
                                           "Hides when no assigned screen is connected"}));
    // Rows follow the order of the assignments, so index 2 is the missing screen. It has no badge
    // but does have a replace menu, the reverse of a connected row.
    auto* missing = allowedScreens(h)->findChildren<ScreenAssignmentRow*>().at(2);
    EXPECT_EQ(missing->badgeText(), "");
    ASSERT_NE(missing->replaceMenuButton(), nullptr);
    // Both connected screens are assigned elsewhere in the list: nothing to offer.
    EXPECT_EQ(menuTexts(missing->replaceMenuButton()->menu()),
              std::vector<QString>{"No replacement screens"});

    // Showing on all screens overrides the assignments: rows and banner disappear and no screen
    // can be added.
    h.state().setShowOnAllScreens(true);
    h.settle();
    EXPECT_TRUE(banners().empty());
    EXPECT_TRUE(allowedScreens(h)->findChildren<ScreenAssignmentRow*>().empty());
    EXPECT_FALSE(h.content().findChild<QToolButton*>("dockProperties.addScreen")->isEnabled());
}

TEST(DockPropertiesScreens, RenamingAScreenNamesItInTheRegistryAndInEveryDocksAssignments) {
    PropertiesHarness h;
    connectTwoMonitors(h);
    ConnectedScreenRegistry probe(h.app.screens);
    const std::string fingerprint = probe.knownScreens().at(0).fingerprint;
    // This dock shares one screen with the edited dock and has one of its own, to show that a
    // rename reaches other docks but only the matching assignment in them.
    DockState& other = h.addDock("Other").dockState();
    other.setScreenAssignments({assignment(fingerprint), assignment("edid-v1:ELSEWHERE")});
    h.state().setScreenAssignments({assignment(fingerprint)});
    h.settle();
    // Fetches the first row on every use, since a pointer kept across settle() could refer to a
    // row that has been replaced.
    auto row = [&] { return allowedScreens(h)->findChildren<ScreenAssignmentRow*>().at(0); };

    row()->beginEditing();
    EXPECT_TRUE(row()->isEditing());
    EXPECT_EQ(row()->badgeText(), "Connected");
    row()->nameEditor()->setText("   ");
    row()->commitRename();
    EXPECT_FALSE(row()->isEditing());
    h.settle();
    EXPECT_EQ(h.state().screenAssignments()[0].label, fingerprint) << "a blank name stores nothing";

    row()->beginEditing();
    row()->nameEditor()->setText("Typed");
    pressKey(row()->nameEditor(), Qt::Key_Escape);
    EXPECT_FALSE(row()->isEditing());
    // Editing again must start from the stored label; finding "Typed" here would mean that Escape
    // had only hidden the editor.
    row()->beginEditing();
    EXPECT_EQ(row()->nameEditor()->text().toStdString(), row()->diagnostic().label)
        << "Escape dropped the text";
    // The surrounding spaces are trimmed on commit, so "Desk" is what gets stored.
    row()->nameEditor()->setText("  Desk  ");
    pressKey(row()->nameEditor(), Qt::Key_Return, "\r");
    h.settle();
    EXPECT_EQ(h.state().screenAssignments()[0].label, "Desk");
    EXPECT_EQ(other.screenAssignments()[0].label, "Desk");
    EXPECT_EQ(other.screenAssignments()[1].label, "edid-v1:ELSEWHERE");
    EXPECT_EQ(row()->name(), "Desk");
}

TEST(DockPropertiesScreens, TheMenuAssignsAndUnassignsAndTellsIdenticalMonitorsApart) {
    PropertiesHarness h;
    ScriptedScreenRegistry registry;
    // The twins share a fingerprint and differ only in id and instance key, so the instance key
    // alone can tell which one an assignment means.
    KnownScreen first = known("edid-v1:TWIN", "Twin", true), second = first;
    first.id = "a";
    first.instanceKey = "port-1";
    second.id = "b";
    second.instanceKey = "port-2";
    first.hasDuplicateIdentity = second.hasDuplicateIdentity = true;
    KnownScreen pending = known("heuristic-v1:X", "New Monitor", true);
    pending.registrationState = KnownScreenRegistrationState::pending;
    registry.known = {first, second, pending};
    h.reopen({&registry, nullptr});
    // Naming port-2 must match the second twin only, although the fingerprint fits both.
    h.state().setScreenAssignments({assignment("edid-v1:TWIN", "port-2")});
    h.settle();

    EXPECT_FALSE(h.content().isScreenAssigned(first));
    EXPECT_TRUE(h.content().isScreenAssigned(second));
    EXPECT_NE(h.content().findChild<QLabel*>("dockProperties.duplicateMonitors"), nullptr);
    QMenu* menu = h.content().findChild<QToolButton*>("dockProperties.addScreen")->menu();
    // The entries come in the registry's order, twins first and then the pending screen; further
    // entries may follow, hence at least three.
    ASSERT_GE(menu->actions().size(), 3);
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    EXPECT_FALSE(menu->actions()[2]->isEnabled()) << "a pending screen";

    // Without an instance of its own in the assignment, the dock's last placement decides.
    h.state().setScreenAssignments({assignment("edid-v1:TWIN")});
    // With port-1 as the last placement, the assignment without an instance counts for the first
    // twin. Unassigning the second must therefore leave it in place, and unassigning the first
    // removes it.
    h.state().preferredScreenInstanceKey = "port-1";
    EXPECT_TRUE(h.content().isScreenAssigned(first));
    EXPECT_FALSE(h.content().isScreenAssigned(second));
    h.content().setScreen(second, false);
    h.settle();
    EXPECT_EQ(h.state().screenAssignments().size(), 1u) << "no assignment of the second twin to remove";
    h.content().setScreen(first, false);
    h.settle();
    EXPECT_TRUE(h.state().screenAssignments().empty());
    // A pending screen is refused here too, not just disabled in the menu.
    h.content().setScreen(pending, true);
    h.settle();
    EXPECT_TRUE(h.state().screenAssignments().empty());
}

TEST(DockPropertiesScreens, ForgettingAScreenAsksListingItsDocksThenForgetsItEverywhere) {
    PropertiesHarness h;
    ScriptedScreenRegistry registry;
    registry.known = {known("edid-v1:IN", "Built-in Display", true, true), known("edid-v1:ON", "Desk", true),
                      known("edid-v1:OLD", "Old Monitor", false)};
    h.state().setScreenAssignments({assignment("edid-v1:OLD")});
    h.addDock("Alpha").dockState().setScreenAssignments({assignment("edid-v1:OLD")});
    h.reopen({&registry, nullptr});
    h.settle();

    QMenu* menu = h.content().findChild<QToolButton*>("dockProperties.addScreen")->menu();
    // The forget submenu hangs on the last action of the add menu.
    QMenu* forget = menu->actions().back()->menu();
    ASSERT_NE(forget, nullptr);
    EXPECT_EQ(menu->actions().back()->text(), QString::fromUtf8("Forget Screen\u2026"));
    const auto entries = forget->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), "Built-in Display (Cannot forget built-in screen)");
    EXPECT_FALSE(entries[0]->isEnabled());
    EXPECT_EQ(entries[1]->text(), "Desk (Cannot forget connected screen)");
    EXPECT_FALSE(entries[1]->isEnabled());

    // Answers the coming alert with button 0, "Forget Screen", so it must be queued before the
    // entry is triggered.
    h.app.alerts.answers = {0};
    entries[2]->trigger();
    h.settle();
    ASSERT_EQ(h.app.alerts.shown.size(), 1u);
    EXPECT_EQ(h.app.alerts.shown[0].message, "Forget This Screen?");
    EXPECT_EQ(h.app.alerts.shown[0].buttons, (std::vector<std::string>{"Forget Screen", "Cancel"}));
    // Alpha is listed ahead of Edited although it was added later, so the names do not follow the
    // order in which docks were added.
    EXPECT_NE(h.app.alerts.shown[0].informativeText.find("Currently attached to:\nAlpha\nEdited\n\n"),
              std::string::npos);
    EXPECT_EQ(registry.forgotten, std::vector<std::string>{"edid-v1:OLD"});
    EXPECT_EQ(registry.autoRegistrations, 1);
    // One forget causes exactly one refresh, which makes this the baseline for the count of 2
    // below.
    EXPECT_EQ(h.content().screenRefreshToken(), 1);
    // The assignment has to be gone from both docks, not just from the one being edited.
    for (const auto& window : h.delegate->docks())
        EXPECT_TRUE(window->dockState().screenAssignments().empty());
    EXPECT_FALSE(h.content().activeAlert());

    // Any change of the registry made elsewhere makes the list anew.
    platform::NotificationCenter::shared().post(DockNotifications::screenRegistryChanged);
    h.settle();
    EXPECT_EQ(h.content().screenRefreshToken(), 2);
}

}  // namespace

TEST(DockPropertiesScreens, TheManagementWindowHandsItsKnownScreensToTheTab) {
    PropertiesHarness h;
    ScriptedScreenRegistry registry;
    registry.known = {known("edid-v1:OLD", "Old Monitor", false)};
    // The context must carry the registry before the detail view is built from it.
    h.context.knownScreens = &registry;
    ASSERT_EQ(h.manager.docks().size(), 1u);
    DockDetailView detail(h.context, h.manager.docks()[0], DockManagementDestination::properties);
    h.settle();

    auto* add = detail.findChild<QToolButton*>("dockProperties.addScreen");
    ASSERT_NE(add, nullptr);
    QMenu* forget = add->menu()->actions().back()->menu();
    ASSERT_NE(forget, nullptr);
    ASSERT_EQ(forget->actions().size(), 1);
    // A disconnected screen that is not built in is listed under its bare label, without a
    // bracketed reason against forgetting it.
    EXPECT_EQ(forget->actions()[0]->text(), "Old Monitor");
}

}  // namespace wharfside::testing
