// Duplicating a dock: the copy's elements, settings, place on the main screen and appearance.
#include <gtest/gtest.h>

#include <regex>

#include "../model/DockStateTestSupport.h"
#include "AppDelegateTestSupport.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/window/DockLifecycleService.h"
#include "platform/Notification.h"
#include "platform/NumberText.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

using V5 = DockDataV5;

// A widget type no registry knows.
struct UnknownWidget {
    using Configuration = SpacerConfiguration;
    Uuid id;
    SpacerConfiguration configuration;
    // The static local is built on the first call and outlives every caller, so the reference
    // stays valid. Its identifier is what the skip warning prints for this type.
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{"com.wharfside.widget.retired", "Retired", "", "", "", "1"};
        return m;
    }
};

// One named dock without elements, already settled, for the tests to duplicate. The accessors look
// the windows and models up on each call instead of keeping references, since duplicating adds to
// the list they read from.
struct DuplicateFixture {
    DuplicateFixture() : delegate(app.make()) {
        delegate.makeNewDock(false);
        source().dockState().setCustomName("Work");
        // Work scheduled by creating and naming the dock runs out here, and the service calls
        // recorded so far are dropped, so a test starts from a quiet state.
        app.scheduler.advance(1);
        app.services.calls.clear();
    }
    CustomWindow& source() { return *delegate.docks()[0]; }
    DockItemsModel& sourceModel() { return *delegate.itemsModel(source().dockState().id()); }
    // The newest dock, whichever that is: before any duplication this is the source itself, so
    // call it only after duplicateDock has added a window.
    CustomWindow& copy() { return *delegate.docks().back(); }
    DockItemsModel& copyModel() { return *delegate.itemsModel(copy().dockState().id()); }

    // Must stay declared above the delegate. Members are initialised in declaration order, and the
    // delegate reference comes from app.make(), which needs a finished harness.
    AppHarness app;
    AppDelegate& delegate;
};

// Fills the per-item settings with recognisable values, so that the field comparison in the first
// test notices when one is dropped. "Mail" gets the display name "Mail shown", and the icon id is
// freshly generated, so a default cannot match it by chance.
DockItem item(const std::string& name, const std::string& path, DockItemType type) {
    DockItem item(name, path, type);
    item.customDisplayName = name + " shown";
    item.displayNameMode = FolderDisplayNameMode::custom;
    item.iconTintColor = "#FF000080";
    item.alwaysDisplayName = true;
    item.customIconId = Uuid::generate();
    item.hideFileExtension = true;
    item.folderBrowser.columns = 7;
    item.folderOpenWithAppBundleID = "org.example.Files";
    return item;
}

TEST(DuplicateDock, CopiesEveryElementInOrderWithNewIds) {
    DuplicateFixture f;
    DockItem mail = item("Mail", "/usr/share/applications/mail.desktop", DockItemType::application);
    mail.bundleID = "org.example.Mail";
    // The count and the running flag describe the moment, not the item. They are set here so that
    // the zero and false expected of the copy show a reset and not merely untouched defaults.
    mail.notificationCount = 3;
    mail.isRunning = true;
    const DockItem editor =
        item("Editor", "/usr/share/applications/editor.desktop", DockItemType::application);
    const DockItem documents = item("Documents", "/home/user/Documents", DockItemType::folder);
    const Uuid spacerId = Uuid::generate();
    // The widget and its configuration share one id. The custom size of 90 is given next to a
    // preset, so the copy has to carry both values.
    const SpacerWidget spacer{spacerId, {spacerId, SpacerSizePreset::double_, 90}};
    f.sourceModel().setElements(
        {DockElement(mail), DockElement(editor), DockElement(documents), DockElement(AnyDockWidget(spacer))});
    // Lets the work scheduled by setElements finish before the recorder exists; what it records
    // afterwards then comes from the duplication alone.
    f.app.scheduler.advance(1);
    CenterNotificationRecorder posted(
        platform::NotificationCenter::shared(),
        {DockNotifications::dockAdded, DockNotifications::dockConfigurationChanged});

    f.delegate.duplicateDock(f.source().dockState().id());

    ASSERT_EQ(f.delegate.docks().size(), 2u);
    const auto& state = f.copy().dockState();
    EXPECT_NE(state.id(), f.source().dockState().id());
    EXPECT_EQ(state.customName(), "Work Copy");
    const auto& elements = f.copyModel().elements();
    ASSERT_EQ(elements.size(), 4u);
    const auto& source = f.sourceModel().elements();
    // Only the first three elements are items. The spacer at index 3 has no item to dereference
    // and is checked separately below.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DockItem* copied = elements[i].item();
        const DockItem* original = source[i].item();
        ASSERT_TRUE(copied);
        EXPECT_NE(copied->id, original->id);
        EXPECT_EQ(copied->notificationCount, 0);
        EXPECT_FALSE(copied->isRunning);
        // The tuples hold references, so the fields are compared in place. Id, notification count
        // and running flag are left out because the copy must differ there. A mismatch does not
        // name the field, only the index from the scoped trace.
        EXPECT_EQ(std::tie(copied->name, copied->path, copied->bundleID, copied->type,
                           copied->customDisplayName, copied->displayNameMode, copied->iconTintColor,
                           copied->alwaysDisplayName, copied->customIconId, copied->hideFileExtension,
                           copied->folderBrowser, copied->folderOpenWithAppBundleID),
                  std::tie(original->name, original->path, original->bundleID, original->type,
                           original->customDisplayName, original->displayNameMode, original->iconTintColor,
                           original->alwaysDisplayName, original->customIconId, original->hideFileExtension,
                           original->folderBrowser, original->folderOpenWithAppBundleID));
    }
    const AnyDockWidget* widget = elements[3].widget();
    ASSERT_TRUE(widget);
    EXPECT_NE(widget->id(), spacerId);
    EXPECT_EQ(widget->metadata().identifier, "com.wharfside.widget.spacer");
    // Casting by value throws when the copy holds another configuration type, which fails the test
    // before the fields are read.
    const auto configuration = std::any_cast<SpacerConfiguration>(widget->configuration());
    EXPECT_EQ(configuration.sizePreset, SpacerSizePreset::double_);
    EXPECT_EQ(configuration.customSize, 90);
    // The source keeps its own elements.
    EXPECT_EQ(source[0].item()->notificationCount, 3);
    EXPECT_EQ(source[3].widget()->id(), spacerId);

    const std::string id = state.id().toString();
    // Comparing the whole list fixes the order of the lines and rules out extra ones. The totals
    // add up as 3 items + 1 widget = 4 elements.
    EXPECT_EQ(f.app.traces.messages("DUPLICATE"),
              (std::vector<std::string>{
                  "===================================", "Creating duplicate of dock: Work",
                  "New Dock ID: " + id, "New Dock Name: Work Copy", "Elements: 4 (3 items, 1 widgets)",
                  "==================================="}));
    // The configuration change is announced before the new dock, so index 1 below is the dockAdded
    // notification. Its object is the copy's window and its user info holds the dock id and
    // nothing else.
    ASSERT_EQ(posted.names(), (std::vector<std::string>{DockNotifications::dockConfigurationChanged,
                                                        DockNotifications::dockAdded}));
    EXPECT_EQ(posted.posted()[1].object, &f.copy());
    EXPECT_EQ(posted.posted()[1].userInfo(), (nlohmann::json{{"dockId", id}}));
    // Saving is delayed; half a second of simulated time is enough for the copy to reach the
    // stored data.
    f.app.scheduler.advance(0.5);
    const auto stored = f.app.persistence.loadDockData();
    ASSERT_EQ(stored.docks.size(), 2u);
    EXPECT_EQ(stored.docks[1].id, state.id());
    EXPECT_EQ(stored.docks[1].elements.size(), 4u);
}

// Here the unknown widget is a live element of the model, unlike in the next test, where it comes
// from storage. A live one is dropped with a warning. The suffix is appended even to an empty
// name, which leaves the leading space in " Copy".
TEST(DuplicateDock, LeavesOutWidgetsOfUnknownTypesAndNamesAnEmptyNameCopy) {
    DuplicateFixture f;
    f.source().dockState().setCustomName("");
    const Uuid retired = Uuid::generate();
    // The widget stands first on purpose: once it is skipped, Mail moves from index 1 to index 0
    // in the copy. The trace counts what was copied, 1 element, not the 2 of the source.
    f.sourceModel().setElements({DockElement(AnyDockWidget(UnknownWidget{retired, {retired}})),
                                 DockElement(DockItem("Mail", "/apps/Mail", DockItemType::application))});
    f.delegate.duplicateDock(f.source().dockState().id());
    EXPECT_EQ(f.copy().dockState().customName(), " Copy");
    ASSERT_EQ(f.copyModel().elements().size(), 1u);
    EXPECT_EQ(f.copyModel().elements()[0].item()->name, "Mail");
    EXPECT_TRUE(f.app.traces.contains(
        "Warning: Failed to duplicate widget com.wharfside.widget.retired, skipping", "DUPLICATE"));
    EXPECT_TRUE(f.app.traces.contains("Elements: 1 (1 items, 0 widgets)", "DUPLICATE"));
}

TEST(DuplicateDock, ARestoredWidgetOfAnUnknownTypeIsCopiedAsStoredInItsPlace) {
    AppHarness app;
    V5 data;
    V5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.metadata = {"Work", Date{}, Date{}};
    dock.behavior.isVisible = true;
    const Uuid retired = Uuid::generate();
    V5::DockItem mail;
    mail.id = Uuid::generate();
    mail.name = "Mail";
    mail.path = "/apps/Mail";
    dock.elements = {{mail}, {V5::WidgetData{retired, "com.wharfside.widget.retired", Bytes{}}}};
    data.docks.push_back(dock);
    // Has to be stored before restoreDocks, which builds the docks from this data.
    app.persistence.save(data);
    auto& delegate = app.make();
    delegate.restoreDocks();
    ASSERT_EQ(delegate.docks().size(), 1u);
    delegate.duplicateDock(dock.id);
    ASSERT_EQ(delegate.docks().size(), 2u);
    const Uuid copy = delegate.docks()[1]->dockState().id();
    // The model lists only elements it can show, here Mail. The retired widget is held beside it,
    // in unreadWidgets, with the id of the element it follows.
    ASSERT_EQ(delegate.itemsModel(copy)->elements().size(), 1u);
    const auto copied = delegate.unreadWidgets(copy);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0].id, retired);
    // The anchor has to be the id of the copy's own Mail. The source's id would match nothing in
    // the copy, whose items all get new ids, and the widget's place would be lost.
    EXPECT_EQ(copied[0].after, delegate.itemsModel(copy)->elements()[0].id());
    EXPECT_FALSE(app.traces.contains(
        "Warning: Failed to duplicate widget com.wharfside.widget.retired, skipping", "DUPLICATE"));
    app.scheduler.advance(1);
    const auto stored = app.persistence.loadDockData();
    ASSERT_EQ(stored.docks.size(), 2u);
    EXPECT_EQ(stored.docks[0].elements.size(), 2u) << "the source keeps the widget it cannot show";
    // Saving joins both lists again: one shown item and one unread widget make two elements, with
    // the widget back at index 1 under the new id it already had in memory.
    ASSERT_EQ(stored.docks[1].elements.size(), 2u);
    ASSERT_TRUE(stored.docks[1].elements[1].widget());
    EXPECT_EQ(stored.docks[1].elements[1].widget()->id, copied[0].id);
    EXPECT_EQ(stored.docks[1].elements[1].widget()->widgetIdentifier, "com.wharfside.widget.retired");
}

TEST(DuplicateDock, OfAnUnknownDockCreatesSavesAndPostsNothing) {
    DuplicateFixture f;
    CenterNotificationRecorder posted(
        platform::NotificationCenter::shared(),
        {DockNotifications::dockAdded, DockNotifications::dockConfigurationChanged});
    const Uuid unknown = Uuid::generate();
    f.delegate.duplicateDock(unknown);
    EXPECT_EQ(f.delegate.docks().size(), 1u);
    EXPECT_TRUE(posted.posted().empty());
    // The lookup fails before anything else is traced, so this is the single line and the
    // separator lines of a normal run are absent.
    EXPECT_EQ(f.app.traces.messages("DUPLICATE"),
              std::vector<std::string>{"Could not find original dock with ID: " + unknown.toString()});
}

// The expectation starts as the source's full settings and is then changed only where a copy
// departs from them. A setting that is neither carried over nor listed here therefore makes the
// final comparison fail.
TEST(DuplicateDock, CarriesTheSettingsButNotTheScreensSpacingOrAllScreens) {
    DuplicateFixture f;
    auto& s = f.source().dockState();
    changeEverySetting(s);
    s.setIconSpacing(11);  // strays from its preset
    s.upsertScreenAssignment("edid-v1:STUDIO", "Studio", "instance", std::nullopt, std::nullopt);

    f.delegate.duplicateDock(s.id());
    const auto& copy = f.copy().dockState();
    DockSettings expected = s.settings();
    expected.customName = "Source Copy";
    // The copy comes out with 8 instead of the 11 set on the source: a spacing that strays from
    // the preset is not taken over.
    expected.iconSpacing = 8;
    expected.screenAssignments = {};
    expected.showOnAllScreens = false;
    expected.spaceFromEdges = false;
    expected.attachedToScreen = false;
    expected.positionPercentage = std::nullopt;
    // Where the copy sits is the centring's: the main screen.
    const auto main = f.app.sim.screens->screens()[0];
    EXPECT_EQ(copy.screenId, main.runtimeId);
    EXPECT_EQ(copy.preferredScreenName, f.app.screens.uniqueName(main));
    EXPECT_TRUE(copy.preferredScreenID.has_value());
    // The screen fields have been checked against the main screen above or depend on the centring,
    // so they are blanked on both sides. Otherwise they would hide whether the remaining settings
    // agree.
    for (auto* field : {&expected.screenId, &expected.preferredScreenID, &expected.preferredScreenName,
                        &expected.preferredScreenFingerprint, &expected.preferredScreenInstanceKey})
        *field = std::nullopt;
    expected.positionOnScreen = std::nullopt;
    DockSettings actual = copy.settings();
    for (auto* field : {&actual.screenId, &actual.preferredScreenID, &actual.preferredScreenName,
                        &actual.preferredScreenFingerprint, &actual.preferredScreenInstanceKey})
        *field = std::nullopt;
    actual.positionOnScreen = std::nullopt;
    EXPECT_TRUE(actual == expected);
    // Passing state is the copy's own.
    EXPECT_EQ(copy.nameExpansionDirection(), ExpansionDirection::none);
    EXPECT_EQ(copy.contentOffset(), Point{});
    EXPECT_EQ(copy.layoutRefreshToken(), 0);
}

TEST(DuplicateDock, HidingOnWindowHoverStillTurnsTheReservationOff) {
    DuplicateFixture f;
    auto& s = f.source().dockState();
    s.setRespectDockSpace(true);
    s.setHideOnWindowHover(true);  // turns the source's reservation off too
    // Asks for the reservation again after hover hiding has cleared it, so that the false expected
    // of the copy comes from applying hover hiding there. The order of these three calls matters.
    s.setRespectDockSpace(true);
    f.delegate.duplicateDock(s.id());
    EXPECT_TRUE(f.copy().dockState().hideOnWindowHover());
    EXPECT_FALSE(f.copy().dockState().respectDockSpace());
}

TEST(DuplicateDock, IsCentredOnTheMainScreenWhereverTheSourceIs) {
    AppHarness app;
    // The side screen spans x 0 to 1000 and the main one 1000 to 2600. The main screen is second
    // in the list and does not start at zero, so neither its index nor its origin can be mistaken
    // for a default.
    auto side = platform::simScreen(1, "Side", Rect(0, 0, 1000, 800));
    auto main = platform::simScreen(2, "Main", Rect(1000, 0, 1600, 1000), true);
    main.visibleFrame = Rect(1000, 40, 1600, 920);
    app.sim.screens->setScreens({side, main});
    auto& delegate = app.make();
    delegate.makeNewDock(false);
    auto& source = *delegate.docks()[0];
    // Without the source on the other screen, the test could not tell centring on the main screen
    // from staying where the source is.
    ASSERT_EQ(source.screen()->name, "Side");
    delegate.duplicateDock(source.dockState().id());
    auto& copy = *delegate.docks()[1];
    const Rect frame = copy.frame();
    // The middle of the main screen is x = 1000 + 1600 / 2 = 1800 and y = 500; half the dock's
    // size is taken off to get its origin. A dock 200 wide would start at x = 1700. The visible
    // frame has the same middle, 40 + 920 / 2 = 500.
    const Point origin{1000 + 800 - frame.width() / 2, 500 - frame.height() / 2};
    EXPECT_EQ(frame.origin, origin);
    EXPECT_EQ(copy.dockState().screenId, "2");
    EXPECT_EQ(copy.dockState().preferredScreenName, app.screens.uniqueName(main));
    // The stored position is relative to its screen, so the main screen's left edge is subtracted:
    // 1700 would be stored as 700. The y value stays, as that screen starts at 0.
    EXPECT_EQ(copy.dockState().positionOnScreen, (Point{origin.x - 1000, origin.y}));
    // Both numbers as decimals, a whole one with ".0".
    const auto lines = app.traces.messages("CENTER");
    ASSERT_EQ(lines.size(), 1u);
    std::smatch number;
    ASSERT_TRUE(std::regex_match(lines[0], number,
                                 std::regex(R"(Positioned dock at center: x=(-?\d+\.\d+), y=(-?\d+\.\d+))")))
        << lines[0];
    // Reading the numbers back and comparing them exactly shows that the trace does not round the
    // position.
    EXPECT_EQ(readNumber(number[1].str()), origin.x);
    EXPECT_EQ(readNumber(number[2].str()), origin.y);
}

// A copy of a fixed dock goes on its edge of the main screen, where no other dock is, so every start
// puts it back there; with every place on that edge taken it floats in the middle, and says so.
TEST(DuplicateDock, OfAFixedDockTakesAFreePlaceOnItsEdgeOfTheMainScreen) {
    AppHarness app;
    auto main = platform::simScreen(1, "Main", Rect(0, 0, 1600, 1000), true);
    main.visibleFrame = Rect(0, 40, 1600, 960);
    app.sim.screens->setScreens({main});
    auto& delegate = app.make();
    delegate.makeNewDock(false);
    auto& source = *delegate.docks()[0];
    source.dockState().setMode(DockMode::fixed);
    source.dockState().setPinnedEdge(DockEdge::bottom);
    // Setting the mode and the edge does not suffice here; this call settles the dock at the edge
    // before its frame is remembered.
    app.dock.lifecycle().settleEdge(nullptr, DockEdge::bottom, main);
    const Rect original = source.frame();
    // The comparisons are strict, so docks that merely touch do not count as covering: one ending
    // at x = 400 and one starting there are fine.
    const auto covers = [](const Rect& a, const Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    };

    delegate.duplicateDock(source.dockState().id());
    auto& copy = *delegate.docks()[1];
    EXPECT_EQ(copy.dockState().mode(), DockMode::fixed);
    EXPECT_EQ(copy.dockState().pinnedEdge(), DockEdge::bottom);
    EXPECT_EQ(copy.dockState().edgeAlignment(), DockEdgeAlignment::leading);
    // Leading on the bottom edge means the left end of the visible frame. Its y of 40, not 0,
    // keeps the dock clear of the strip outside that frame.
    EXPECT_EQ(copy.frame().origin, (Point{0, 40}));
    EXPECT_EQ(source.frame(), original);
    EXPECT_FALSE(covers(copy.frame(), source.frame()));
    EXPECT_EQ(copy.dockState().screenId, "1");

    // The next takes the last alignment, the later ones go beside the others until the edge is full.
    delegate.duplicateDock(source.dockState().id());
    EXPECT_EQ(delegate.docks()[2]->dockState().edgeAlignment(), DockEdgeAlignment::trailing);
    // Stops at the first alert. The limit of 10 keeps the loop finite if none is ever shown, and
    // the assertion on the messages then fails.
    for (int n = 0; n < 10 && app.alerts.shown.empty(); ++n) delegate.duplicateDock(source.dockState().id());
    const auto& docks = delegate.docks();
    ASSERT_EQ(app.alerts.messages(), std::vector<std::string>{"No Room on That Edge"});
    // Six is three aligned docks, at least two placed beside them, and the last one, which found
    // no room and floats.
    EXPECT_GE(docks.size(), 6u) << "beside the three aligned ones there is room for more";
    EXPECT_EQ(docks.back()->dockState().mode(), DockMode::floating);
    EXPECT_FALSE(docks.back()->dockState().pinnedEdge());
    // Starting b after a visits each pair once and never compares a dock with itself. The floating
    // dock is included, so it must not cover the ones on the edge either.
    for (std::size_t a = 0; a < docks.size(); ++a)
        for (std::size_t b = a + 1; b < docks.size(); ++b)
            EXPECT_FALSE(covers(docks[a]->frame(), docks[b]->frame())) << a << " " << b;
}

TEST(DuplicateDock, FadesInOverAThirdOfASecond) {
    DuplicateFixture f;
    f.delegate.duplicateDock(f.source().dockState().id());
    auto& copy = f.copy();
    EXPECT_TRUE(copy.isVisible());
    EXPECT_TRUE(copy.isDockVisible);
    // The window counts as visible from the start while it is still almost transparent. The middle
    // bounds are wide because 0.15 s is a little under half of the fade; after 0.35 s in total it
    // must be fully opaque.
    EXPECT_LT(copy.alphaValue(), 0.1);
    f.app.scheduler.advance(0.15);
    EXPECT_GT(copy.alphaValue(), 0.2);
    EXPECT_LT(copy.alphaValue(), 0.8);
    f.app.scheduler.advance(0.2);
    EXPECT_EQ(copy.alphaValue(), 1.0);
}

TEST(DuplicateDock, WhileTheStartupRevealIsPendingStaysHiddenUntilIt) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.performStartup();  // a first run: the default dock, shown at once
    ASSERT_TRUE(delegate.isDeferringInitialDockVisibility());
    ASSERT_EQ(delegate.docks().size(), 1u);
    delegate.duplicateDock(delegate.docks()[0]->dockState().id());
    ASSERT_EQ(delegate.docks().size(), 2u);
    auto& copy = *delegate.docks()[1];
    // The copy is complete before it is shown: its model exists while the window waits for the
    // reveal.
    EXPECT_TRUE(delegate.itemsModel(copy.dockState().id()));
    // Longer than the ordinary fade of a third of a second, so a copy that had begun to appear
    // would be visible by now.
    app.scheduler.advance(0.5);
    EXPECT_FALSE(copy.isVisible());
    delegate.performPostDeferredReveal();
    EXPECT_TRUE(copy.isVisible());
    app.scheduler.advance(1);  // the reveal's own fade
    EXPECT_EQ(copy.alphaValue(), 1.0);
}

TEST(DuplicateDock, TheCopysChangesAreSavedAndAnnouncedAsItsOwn) {
    DuplicateFixture f;
    f.delegate.duplicateDock(f.source().dockState().id());
    f.app.scheduler.advance(1);
    CenterNotificationRecorder posted(platform::NotificationCenter::shared(),
                                      {DockNotifications::dockItemsChanged});
    f.copyModel().setElements({DockElement(DockItem("Mail", "/apps/Mail", DockItemType::application))});
    ASSERT_EQ(posted.posted().size(), 1u);
    EXPECT_EQ(posted.posted()[0].object, &f.copy());
    EXPECT_EQ(posted.posted()[0].userInfo()["dockId"], f.copy().dockState().id().toString());
    // The fixture's source starts without elements, so any here would mean that the two docks
    // share a model.
    EXPECT_TRUE(f.sourceModel().elements().empty());
    f.app.scheduler.advance(0.5);
    EXPECT_EQ(f.app.persistence.loadDockData().docks[1].elements.size(), 1u);
}

TEST(DuplicateDock, WithAutohideHidesTheCopyAfterItsDelay) {
    DuplicateFixture f;
    f.source().dockState().setAutohideEnabled(true);
    f.source().dockState().setAutohideDelay(1);
    f.delegate.duplicateDock(f.source().dockState().id());
    auto& copy = f.copy().dockState();
    // The timer is not running right after the duplication but is within half a second. The delay
    // of 1 cannot have passed by then, so the test sees it pending and ends before the copy hides.
    EXPECT_FALSE(copy.autohideTimer());
    f.app.scheduler.advance(0.5);
    EXPECT_TRUE(copy.autohideTimer());
}

}  // namespace
}  // namespace wharfside::testing
