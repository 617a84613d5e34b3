/*
 * Drives the whole picker sheet as a user would, by card clicks, typed searches and key presses,
 * and checks what reaches the harness. The path runs from the catalogue through search to a type's
 * page, and from there to adding, which hands the identifier over and closes the sheet. Adding the
 * Bluetooth type takes a detour through an alert while access is undecided, so those tests queue
 * the alert's answers before they click. The last test covers the permission manager alone,
 * without a sheet.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "../support/MeasuredContrast.h"
#include "PickerTestSupport.h"
#include "model/AppSettings.h"
#include "ui/widgetpicker/LiveDockAccessibilityNotice.h"
#include "ui/widgetpicker/WidgetPickerCards.h"

namespace wharfside::testing {
namespace {

// Finds a card by its object name, which ends in the full identifier. The result is null when the
// grid holds no such card, for instance after a search has filtered it out.
QAbstractButton* cardButton(WidgetPickerSheet& sheet, const std::string& name) {
    return sheet.findChild<QAbstractButton*>(
        QString::fromStdString("widgetPicker.widgetButton.com.wharfside.widget." + name));
}

QPushButton* addButton(WidgetPickerSheet& sheet) {
    return sheet.findChild<QPushButton*>("widgetPicker.addSelectedWidgetButton");
}

// The Close button of the header shown now.
QToolButton* visibleClose(WidgetPickerSheet& sheet) {
    // More than one header can exist in the sheet, each with a Close button of the same name, so
    // the visible one is picked. Nothing is found while the sheet is hidden.
    for (auto* button : sheet.findChildren<QToolButton*>("widgetPicker.closeButton"))
        if (button->isVisible()) return button;
    return nullptr;
}

// The grid's texts and a type's page, its "Add Widget" on the accent capsule among them, read at
// 4.5:1 on what the sheet draws under them.
TEST(WidgetPickerCatalogue, EveryTextOfTheGridAndOfATypesPageReads) {
    PickerHarness h;
    WidgetPickerSheet& sheet = h.shown();
    sheet.resize(900, 700);
    QCoreApplication::processEvents();
    // The grid is measured first, then the pages of one featured type and one without a badge.
    for (const char* page : {"grid", "clock", "ip"}) {
        SCOPED_TRACE(page);
        if (std::string(page) != "grid") cardButton(sheet, page)->click();
        QCoreApplication::processEvents();
        int measured = 0;
        for (const auto& shown : testing::measureShownTexts(sheet)) {
            ++measured;
            EXPECT_GE(shown.contrast.ratio, kLegibleContrast)
                << shown.text << ": " << shown.contrast.ink.name().toStdString() << " on "
                << shown.contrast.ground.name().toStdString();
        }
        // Guards against a loop that measured nothing and so passed without checking a single
        // text.
        EXPECT_GT(measured, 5);
        if (std::string(page) != "grid") {
            ASSERT_TRUE(addButton(sheet)->isVisible());
            // Clearing the selection goes back to the grid, where the next round finds its card to
            // click.
            sheet.selectWidget(std::nullopt);
        }
    }
}

TEST(WidgetPickerCatalogue, FeaturedTypesLeadThenBetaThenTheRestByNameAndEachShowingReloads) {
    PickerHarness h;
    ::testing::internal::CaptureStdout();
    // The catalogue is loaded when the sheet is shown, so the output has to be captured around
    // this call.
    WidgetPickerSheet& sheet = h.shown();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[WidgetPickerSheet] Loaded 24 widgets\n"), std::string::npos) << printed;
    // Four featured types come first, then two beta ones, then the other eighteen, each group
    // sorted by name without regard to case: "Clicker" stands before "CPU Usage" because l comes
    // before p.
    const std::vector<std::string> expected{"Clock",
                                            "Live Dock",
                                            "Shelf (Cloud)",
                                            "Shelf (Personal)",
                                            "Folder Stack",
                                            "Space Awareness",
                                            "App stack",
                                            "Battery",
                                            "Bluetooth Battery",
                                            "Clicker",
                                            "CPU Usage",
                                            "Divider",
                                            "Finder",
                                            "GPU Usage",
                                            "IP Address",
                                            "Memory Usage",
                                            "Metronome",
                                            "PixiePaw",
                                            "Spacer",
                                            "Stripe Balance",
                                            "Timer",
                                            "Trash",
                                            "URL",
                                            "World Cup 2026"};
    EXPECT_EQ(h.names(), expected);
    // The catalogue itself is in plain name order: upper case before lower case.
    EXPECT_EQ(sheet.widgets().front().displayName, "App stack");
    // In plain order the first four are "App stack", "Battery", "Bluetooth Battery" and "CPU
    // Usage", since the capital P sorts before the small l of "Clicker". The two lists are
    // therefore sorted by different rules.
    EXPECT_EQ(sheet.widgets()[3].displayName, "CPU Usage") << "before \"Clicker\" in plain order";

    // The grid shows one card per type in that order, with three columns of 220 to 260.
    EXPECT_EQ(sheet.currentContent()->objectName(), "widgetPicker.grid");
    auto* clock = cardButton(sheet, "clock");
    auto* liveDock = cardButton(sheet, "livedock");
    auto* shelfCloud = cardButton(sheet, "shelf.cloud");
    auto* shelf = cardButton(sheet, "shelf");
    // Stops here if a card is missing, because the position checks below would follow a null
    // pointer.
    ASSERT_TRUE(clock && liveDock && shelfCloud && shelf);
    // The first three cards share a row from left to right. "Shelf (Personal)", fourth in the
    // order, wraps to the next one.
    EXPECT_EQ(clock->y(), shelfCloud->y());
    EXPECT_LT(clock->x(), liveDock->x());
    EXPECT_LT(liveDock->x(), shelfCloud->x());
    EXPECT_GT(shelf->y(), clock->y()) << "the fourth card starts the second row";
    EXPECT_GE(clock->width(), 220);
    EXPECT_LE(clock->width(), 260);

    // A type registered later is there the next time the sheet is shown.
    h.registry->registerType(
        {"com.wharfside.widget.extra", "Aardvark", "New", "star.fill", "Fun", "1.0.0"},
        [](const Uuid& id, const std::optional<Bytes>&) {
            return AnyDockWidget(SpacerWidget{id, {}});
        },
        [] { return Json::object(); });
    // The registry is read again on each showing, so the open sheet must be hidden and shown once
    // before the new type appears.
    sheet.hide();
    sheet.show();
    EXPECT_EQ(sheet.widgets().size(), 25u);
    // Index 6 is the first place after the four featured and two beta types, and "Aardvark" sorts
    // ahead of "App stack" there.
    EXPECT_EQ(h.names()[6], "Aardvark");
}

TEST(WidgetPickerSearch, TextMatchesNameDescriptionOrCategoryIgnoringCaseAndKeepsTheOrder) {
    struct Case {
        QString text;
        std::vector<std::string> names;
    };
    // "dock" finds Folder Stack and PixiePaw through their descriptions alone, and "music" finds
    // Metronome through its category. Where several types match, they keep the grid's order, so
    // "spa" lists the beta Space Awareness before Spacer.
    const std::vector<Case> cases{
        {"SPACER", {"Spacer"}},
        {"spa", {"Space Awareness", "Spacer"}},
        {"finance", {"Stripe Balance"}},  // only its category
        {"music", {"Metronome"}},
        {"dock", {"Live Dock", "Folder Stack", "PixiePaw"}},  // featured and beta lead inside results
        {"ShElF", {"Shelf (Cloud)", "Shelf (Personal)"}},
        {"  ", {}},             // spaces are searched as they are, not trimmed away
        {"com.wharfside", {}},  // identifiers are not searched
        {"zz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        std::vector<std::string> names;
        // This overload works on a given list and text, so the matching is checked without a sheet
        // or a registry.
        for (const auto& metadata : WidgetPickerSheet::filteredWidgets(builtInMetadata(), c.text))
            names.push_back(metadata.displayName);
        EXPECT_EQ(names, c.names);
    }
    // One space is a real search text that matches inside the descriptions, while the two spaces
    // above match nothing, so neither is treated as an empty search.
    EXPECT_EQ(WidgetPickerSheet::filteredWidgets(builtInMetadata(), " ").size(), 24u)
        << "every description holds a space";
}

TEST(WidgetPickerSearch, EmptyStatesSayWhetherNothingIsRegisteredOrNothingMatches) {
    PickerHarness h;
    WidgetPickerSheet& sheet = h.shown();
    // The text goes in through the search field here and through setSearchText() further down, so
    // both ways must lead to the same filtering.
    sheet.findChild<QLineEdit*>("widgetPicker.searchField")->setText("zz");
    ASSERT_EQ(sheet.currentContent()->objectName(), "widgetPicker.noResults");
    EXPECT_EQ(visibleTexts(*sheet.currentContent()), (QStringList{"No Results", "No widgets match 'zz'"}));
    sheet.setSearchText("spa");
    EXPECT_EQ(sheet.currentContent()->objectName(), "widgetPicker.grid");
    EXPECT_TRUE(cardButton(sheet, "spacer")->isVisible());
    // A card that does not match is absent from the grid, not just hidden: the lookup returns
    // null.
    EXPECT_FALSE(cardButton(sheet, "clock"));

    // An empty registry takes precedence over the search: although "zz" matches nothing here
    // either, the page says that there are no widgets and does not blame the search text.
    PickerHarness empty(std::vector<WidgetMetadata>{});
    WidgetPickerSheet& nothing = empty.shown();
    nothing.setSearchText("zz");
    ASSERT_EQ(nothing.currentContent()->objectName(), "widgetPicker.noWidgets");
    EXPECT_EQ(visibleTexts(*nothing.currentContent()),
              (QStringList{"No Widgets Available", "No widgets found."}));
}

TEST(WidgetPickerDetail, TextsComeFromTheTablesElseTheTypesOwnDescription) {
    struct Case {
        std::string type;
        QString whatItDoes;
        QString greatFor;
    };
    // The two texts are looked up separately. Spacer and divider have their own first text but
    // share the second, while cpu has an entry for neither and shows its metadata description in
    // both places.
    const std::vector<Case> cases{
        {"spacer", "Adds empty space between items. Good for grouping.",
         "People who want to organize a cluttered dock into clean sections."},
        {"divider", "Adds a line between items so you can group them.",
         "People who want to organize a cluttered dock into clean sections."},
        {"stripe", "Shows your Stripe balance in the dock, so you don't have to open the dashboard.",
         "People who want to glance at live info without opening another app."},
        {"cpu", "Live processor load as a clean gauge ring. Turns amber then red as your Mac heats up.",
         "Live processor load as a clean gauge ring. Turns amber then red as your Mac heats up."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(WidgetPickerSheet::detailDescription(builtIn(c.type)), c.whatItDoes);
        EXPECT_EQ(WidgetPickerSheet::audienceDescription(builtIn(c.type)), c.greatFor);
    }

    // The page shows them under their titles below the hero, with the type's name in the header.
    PickerHarness h;
    WidgetPickerSheet& sheet = h.shown();
    cardButton(sheet, "spacer")->click();
    ASSERT_EQ(sheet.currentContent()->objectName(), "widgetPicker.detail");
    EXPECT_EQ(sheet.findChild<QLabel*>("widgetPicker.detailTitle")->text(), "Spacer");
    QStringList sections;
    // Joins title and text into one string per section, so a single comparison covers the number
    // of sections, their order and which text belongs to which title.
    for (const auto* section : sheet.currentContent()->findChildren<WidgetDetailSection*>())
        sections << section->title() + ": " + section->text();
    EXPECT_EQ(sections,
              (QStringList{"What it does: Adds empty space between items. Good for grouping.",
                           "Great for: People who want to organize a cluttered dock into clean sections."}));
    EXPECT_TRUE(h.selected.empty()) << "a card only opens the page";
}

TEST(WidgetPickerDetail, NoticesFollowTheTypeTheStripeKeyAndTheTrust) {
    PickerHarness h;
    WidgetPickerSheet& sheet = h.shown();
    // Both lookups search the current page anew each time, because a page change or a saved key
    // can remove these views and a stored pointer would then be stale.
    const auto requirement = [&] { return sheet.currentContent()->findChild<WidgetRequirementCard*>(); };
    const auto notice = [&] { return sheet.currentContent()->findChild<LiveDockAccessibilityNotice*>(); };

    sheet.selectWidget(builtIn("stripe"));
    ASSERT_TRUE(requirement());
    EXPECT_EQ(visibleTexts(*requirement()),
              (QStringList{"Stripe Setup Needed",
                           "Add your Stripe API key in Integrations to see your real balance."}));
    EXPECT_FALSE(notice());
    // A key saved while the page is open takes the card away at once.
    h.app.settings().setHasStripeAPIKey(true);
    EXPECT_FALSE(requirement());
    EXPECT_TRUE(addButton(sheet)->isEnabled()) << "notices never block adding";

    // Trust is set before the page opens because the notice reads it when it is shown.
    h.app.sim.accessibility->trusted = true;
    sheet.selectWidget(builtIn("livedock"));
    ASSERT_TRUE(notice());
    EXPECT_TRUE(notice()->hasAccessibility());
    EXPECT_TRUE(visibleTexts(*notice()).contains("Window List Available"));
    EXPECT_FALSE(requirement());
    // Moving straight from one type's page to another must leave nothing of the previous notice
    // behind.
    sheet.selectWidget(builtIn("clock"));
    EXPECT_FALSE(notice());
}

TEST(WidgetPickerAdding, OnlyAddWidgetOrReturnHandsTheTypeOverOnceAndCloses) {
    // Each action starts on the open spacer page. The expectation is the complete list of types
    // handed over and whether the sheet is still open afterwards.
    struct Case {
        const char* name;
        std::function<void(WidgetPickerSheet&)> act;
        std::vector<std::string> selected;
        bool open;
    };
    const std::string spacer = "com.wharfside.widget.spacer";
    const std::vector<Case> cases{
        {"Add Widget", [](WidgetPickerSheet& s) { addButton(s)->click(); }, {spacer}, false},
        {"Return twice",
         [](WidgetPickerSheet& s) {
             // The first Return adds and closes. The second reaches a sheet that is already closed
             // and must not hand the type over again, so the expected list holds spacer once.
             pressKey(&s, Qt::Key_Return);
             pressKey(&s, Qt::Key_Return);
         },
         {spacer},
         false},
        {"Escape on the page", [](WidgetPickerSheet& s) { pressKey(&s, Qt::Key_Escape); }, {}, false},
        {"Close on the page", [](WidgetPickerSheet& s) { visibleClose(s)->click(); }, {}, false},
        {"Back",
         [](WidgetPickerSheet& s) { s.findChild<QPushButton*>("widgetPicker.backButton")->click(); },
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case, so choices recorded by one action cannot appear in the
        // next.
        PickerHarness h;
        WidgetPickerSheet& sheet = h.shown();
        sheet.setSearchText("spa");
        cardButton(sheet, "spacer")->click();
        // Confirms that the card click opened the page; otherwise the cases that expect no choice
        // would pass without having tested anything.
        ASSERT_TRUE(sheet.selectedWidget());
        c.act(sheet);
        EXPECT_EQ(h.selected, c.selected);
        EXPECT_EQ(sheet.isVisible(), c.open);
    }

    // From the grid: Return adds nothing, Close closes without a choice; Back kept the search.
    PickerHarness h;
    WidgetPickerSheet& sheet = h.shown();
    sheet.setSearchText("spa");
    cardButton(sheet, "spacer")->click();
    sheet.findChild<QPushButton*>("widgetPicker.backButton")->click();
    EXPECT_EQ(sheet.searchText(), "spa");
    EXPECT_EQ(h.names(), (std::vector<std::string>{"Space Awareness", "Spacer"}));
    EXPECT_EQ(sheet.currentContent()->objectName(), "widgetPicker.grid");
    // No type is selected on the grid, so Return in the search field has nothing to add and must
    // leave the sheet open, even with matches listed.
    pressKey(sheet.findChild<QLineEdit*>("widgetPicker.searchField"), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    visibleClose(sheet)->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(h.selected.empty());
}

TEST(WidgetPickerBluetooth, UndecidedAccessAsksFirstAndEitherAnswerAdds) {
    using Authorization = platform::BluetoothAccess::Authorization;
    const std::string bluetooth = "com.wharfside.widget.bluetooth";

    // "Not Now" adds, closes and asks the system nothing; the next add asks again.
    PickerHarness h;
    // The answers are button positions, one per alert in order, so {1, 1} picks "Not Now" in both
    // rounds.
    h.app.alerts.answers = {1, 1};
    for (int round = 0; round < 2; ++round) {
        // Each round builds a new sheet on the same harness, so the alerts and choices of both
        // rounds add up to two each.
        WidgetPickerSheet& sheet = h.shown();
        sheet.selectWidget(builtIn("bluetooth"));
        addButton(sheet)->click();
        // Gives anything still scheduled a full second to run, so the count of zero requests below
        // also rules out a delayed one.
        h.app.scheduler.advance(1);
        EXPECT_FALSE(sheet.isVisible());
        // The type waiting for the answer and the flag for the open question are both cleared, or
        // the next add could start from a stale state.
        EXPECT_FALSE(sheet.pendingBluetoothWidget());
        EXPECT_FALSE(sheet.isShowingBluetoothPermissionPreflight());
    }
    // Must hold before the first alert is read by its index.
    ASSERT_EQ(h.app.alerts.shown.size(), 2u);
    const DockAlert& alert = h.app.alerts.shown[0];
    EXPECT_EQ(alert.message, "Improve Bluetooth Battery Accuracy?");
    EXPECT_EQ(alert.informativeText,
              "Bluetooth access lets Wharfside read more accurate battery levels from connected keyboards, "
              "mice, and "
              "headphones. Without it, the widget still works with the basic data the system provides.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Enable Bluetooth Access", "Not Now"}));
    // Position 1 is "Not Now", so the alert's cancel button is the choice that leaves the system
    // unasked.
    EXPECT_EQ(alert.cancelButton, 1);
    EXPECT_EQ(h.selected, (std::vector<std::string>{bluetooth, bluetooth}));
    // Declining leaves both the system request and the device scan untouched, although the widget
    // was added twice.
    EXPECT_EQ(h.app.sim.bluetooth->requests, 0);
    EXPECT_EQ(h.refreshes, 0);

    // "Enable Bluetooth Access" adds and closes first, asks on a later turn, and rescans once answered.
    PickerHarness e;
    e.app.alerts.answers = {0};
    WidgetPickerSheet& sheet = e.shown();
    sheet.selectWidget(builtIn("bluetooth"));
    // Return takes the same path through the question as the "Add Widget" button used in the
    // rounds above.
    pressKey(&sheet, Qt::Key_Return);
    EXPECT_EQ(e.selected, (std::vector<std::string>{bluetooth}));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(e.app.sim.bluetooth->requests, 0) << "not before the action has finished";
    // Advancing by zero runs what is already due, which shows that the request was put off to the
    // next turn and not by a span of time.
    e.app.scheduler.advance(0);
    EXPECT_EQ(e.app.sim.bluetooth->requests, 1);
    // Asking alone does not rescan; the refresh waits for the system's answer.
    EXPECT_EQ(e.refreshes, 0);
    e.app.sim.bluetooth->answer(Authorization::allowedAlways);
    EXPECT_EQ(e.refreshes, 1);
    EXPECT_FALSE(e.bluetooth.isAsking());

    // Decided either way: no question, added at once.
    for (const auto decided :
         {Authorization::denied, Authorization::restricted, Authorization::allowedAlways}) {
        PickerHarness d;
        // The state is set before the add, so the manager finds the matter decided. Denied and
        // restricted count as decided just like allowed, and none of them blocks the widget.
        d.app.sim.bluetooth->state = decided;
        WidgetPickerSheet& s = d.shown();
        s.selectWidget(builtIn("bluetooth"));
        addButton(s)->click();
        EXPECT_TRUE(d.app.alerts.shown.empty());
        EXPECT_EQ(d.selected, (std::vector<std::string>{bluetooth}));
    }
}

TEST(BluetoothPermissions, OneQuestionAtATimeAndWaitingHandlersRunInOrderOnceDecided) {
    using Authorization = platform::BluetoothAccess::Authorization;
    platform::SimBluetoothAccess access;
    std::vector<std::string> ran;
    {
        // The inner block ends the manager's life while the simulated access lives on, so a second
        // manager can be tried on the same access.
        BluetoothPermissionManager manager(access);
        manager.whenDecided([&] { ran.push_back("first"); });
        manager.whenDecided([&] { ran.push_back("second"); });
        // The second handler joins the question already open: two handlers wait, yet only one
        // request was sent.
        EXPECT_EQ(access.requests, 1);
        EXPECT_EQ(manager.waitingHandlers(), 2u);
        // A report that leaves the question open changes nothing.
        access.answer(Authorization::notDetermined);
        // An undecided report neither runs nor drops the handlers, and the question stays open for
        // the next answer.
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(manager.isAsking());
        access.answer(Authorization::denied);
        // A denial releases the handlers as well: they wait for a decision, not for permission,
        // and run in the order they were added.
        EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
        // The queue is emptied once its handlers have run, so a later report cannot run them a
        // second time.
        EXPECT_EQ(manager.waitingHandlers(), 0u);
        EXPECT_FALSE(access.isAsking());
        // Decided now: a new handler runs at once without a question.
        manager.whenDecided([&] { ran.push_back("third"); });
        EXPECT_EQ(ran.back(), "third");
        // Still the single request from the start, since the third handler needed no question.
        EXPECT_EQ(access.requests, 1);
    }
    // A manager that goes while asking withdraws its question.
    access.state = Authorization::notDetermined;
    {
        BluetoothPermissionManager manager(access);
        // The handler does nothing; it is there only to open a question that is still unanswered
        // when the manager is destroyed.
        manager.whenDecided([] {});
        EXPECT_TRUE(access.isAsking());
    }
    // The access outlives the manager, so a question left open would later report to an object
    // that no longer exists.
    EXPECT_FALSE(access.isAsking());
}

}  // namespace
}  // namespace wharfside::testing
