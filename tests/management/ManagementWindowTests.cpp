/*
 * Drives the dock list, its detail pane and the manager window with real dock objects from
 * ManagementHarness. A change starts at a dock's state, its items model, the delegate or the
 * shared notification centre, and the widgets are then read back to see what reached them. Much of
 * that travels through queued Qt events and the simulated scheduler, so tests settle the harness,
 * or advance its scheduler, before they look. Where a check follows with no such step, the
 * immediate effect is part of what is tested.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "../support/OutsideNames.h"
#include "ManagementTestSupport.h"
#include "controls/ColorIndicatorView.h"
#include "controls/IconSizeBadgeView.h"
#include "controls/OrientationIndicatorView.h"
#include "model/DockNotifications.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/Notification.h"
#include "ui/management/DockDetailView.h"
#include "ui/management/DockItemsTab.h"
#include "ui/management/DockListView.h"
#include "ui/management/ManagementWindowController.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

// Posts with no sender, so the user info is all a receiver has to go on. Callers look at the view
// straight after this returns, without settling, so they count on the request being handled before
// post comes back.
void requestSelection(const nlohmann::json& userInfo) {
    platform::NotificationCenter::shared().post(DockNotifications::managementDockSelectionRequested, nullptr,
                                                userInfo);
}

// The refused requests run first, while nothing is selected, so a wrongly accepted one would show
// as a selection or a pane.
TEST(ManagementWindow, SelectionRequestsOpenTheNamedDockOnTheNamedTabOnly) {
    ManagementHarness h;
    h.addDock("A");
    const Uuid second = h.addDock("B").dockState().id();
    DockListView view(h.context);
    ASSERT_EQ(view.list()->count(), 2);
    EXPECT_FALSE(view.detailView()) << "nothing is selected at first";

    struct Case {
        nlohmann::json userInfo;
        bool accepted;
    };
    // Each entry spoils one part of a good request. "Properties" differs from the accepted
    // "properties" only by its capital, so the match is case sensitive; the second has no
    // destination, the third has an id that does not parse, and the last has a number where text
    // is expected.
    const std::vector<Case> refused{
        {{{"dockId", second.toString()}, {"destination", "Properties"}}, false},
        {{{"dockId", second.toString()}}, false},
        {{{"dockId", "not a uuid"}, {"destination", "properties"}}, false},
        {{{"dockId", 7}, {"destination", "items"}}, false},
    };
    for (const auto& c : refused) {
        requestSelection(c.userInfo);
        EXPECT_FALSE(view.selectedDockID()) << c.userInfo.dump();
        EXPECT_FALSE(view.detailView());
    }

    // The second dock sits at index 1, so the list's current row has to move along with the
    // selection.
    requestSelection({{"dockId", second.toString()}, {"destination", "properties"}});
    EXPECT_EQ(view.selectedDockID(), second);
    ASSERT_TRUE(view.detailView());
    EXPECT_EQ(view.detailView()->dock().id, second);
    EXPECT_EQ(view.detailView()->selectedTab(), DockManagementDestination::properties);
    EXPECT_EQ(view.list()->currentRow(), 1);

    // A new request for the shown dock opens it afresh on the tab it names.
    DockDetailView* first = view.detailView();
    // The dock stays the same and only the tab differs. Comparing pointers tells a newly built
    // pane from the old one merely switched to another tab.
    requestSelection({{"dockId", second.toString()}, {"destination", "items"}});
    ASSERT_TRUE(view.detailView());
    EXPECT_NE(view.detailView(), first);
    EXPECT_EQ(view.detailView()->selectedTab(), DockManagementDestination::items);
}

TEST(ManagementWindow, MovingARowReordersTheDocksAndTheListFollows) {
    ManagementHarness h;
    for (const char* name : {"A", "B", "C"}) h.addDock(name);
    DockListView view(h.context);
    // Qt counts the destination as the row to insert before, numbered as it was before the move.
    // Moving row 0 to 2 therefore puts A in front of C and gives B, A, C; a destination of 1 would
    // mean no move at all.
    ASSERT_TRUE(view.list()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 2));
    // A step of zero lets work that is already due run without any time passing.
    h.app.scheduler.advance(0);
    EXPECT_EQ(h.dockNames(), (std::vector<std::string>{"B", "A", "C"}));
    ASSERT_EQ(view.list()->count(), 3);
    // The row widget's object name carries its dock's id, so this ties row 0 to the dock the
    // delegate now holds first. A matching count alone would not show that the list took the new
    // order.
    EXPECT_EQ(view.list()->itemWidget(view.list()->item(0))->objectName().toStdString(),
              "management.dockRow." + h.delegate->docks()[0]->dockState().id().toString());
}

TEST(ManagementWindow, ARowHasADragHandleAndTheDocksShortcutOnlyWhenItsHotKeyIsOnAndRecorded) {
    struct Case {
        bool enabled;
        bool recorded;
        std::optional<std::string> badge;
    };
    // A badge is expected only with both flags set; the other two cases each drop one of them.
    const Case cases[] = {
        {true, true, "Ctrl+Alt+K"}, {true, false, std::nullopt}, {false, true, std::nullopt}};
    for (const auto& c : cases) {
        // A fresh harness for each case keeps a shortcut recorded in one from showing up in the
        // next.
        ManagementHarness h;
        // Points the dock services at the same shortcut store that setShortcut writes to below.
        h.app.dock.services.keyboardShortcuts = &h.app.shortcuts;
        CustomWindow& window = h.addDock("Keys");
        window.dockState().setHotkeyEnabled(c.enabled);
        // The expected badge shows how this shortcut reads: control as Ctrl, option as Alt and key
        // 40 as K.
        if (c.recorded)
            h.app.shortcuts.setShortcut(window.dockState().hotkeyShortcutName(),
                                        platform::KeyboardShortcut{40, {.control = true, .option = true}});
        // The view is built after this, so its first row is made from a mirror that has had time
        // to take in the hotkey settings.
        h.settle(0.3);
        DockListView view(h.context);
        const auto* row = view.list()->itemWidget(view.list()->item(0));
        ASSERT_TRUE(row);
        const auto* handle = row->findChild<QLabel*>("management.dockRow.dragHandle");
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->toolTip(), "Drag to reorder dock");
        // A missing badge is a null pointer here, turned into nullopt so that one comparison
        // covers both its absence and its text.
        const auto* badge = row->findChild<QLabel*>("management.dockRow.hotkey");
        EXPECT_EQ(badge ? std::optional(badge->text().toStdString()) : std::nullopt, c.badge)
            << c.enabled << c.recorded;
    }
}

TEST(ManagementWindow, TheDetailPaneCountsItemsAndWidgetsWithTheirPluralsAsTheDockChanges) {
    ManagementHarness h;
    CustomWindow& window = h.addDock("Mixed");
    const Uuid id = window.dockState().id();
    DockListView view(h.context);
    view.select(id);
    ASSERT_TRUE(view.detailView());
    // The items share a path but have ids of their own, a0, a1 and so on, so they stay distinct
    // elements.
    const auto items = [](int count) {
        std::vector<DockElement> elements;
        for (int i = 0; i < count; ++i)
            elements.emplace_back(DockItem("a" + std::to_string(i), "/apps/a", DockItemType::application));
        return elements;
    };
    // Takes the list by value and appends to it, so calls can be nested: widgets(items(2), 1)
    // yields two items and one spacer, three elements in all.
    const auto widgets = [](std::vector<DockElement> elements, int count) {
        for (int i = 0; i < count; ++i)
            elements.emplace_back(AnyDockWidget(SpacerWidget{Uuid::generate(), SpacerConfiguration{}}));
        return elements;
    };
    // With no widgets the count is worded in items, zero included; a single widget turns the whole
    // count into elements. Only a count of exactly 1 takes the singular in either wording.
    const struct {
        std::vector<DockElement> elements;
        const char* subtitle;
    } cases[] = {
        {{}, "0 items"},
        {items(1), "1 item"},
        {items(3), "3 items"},
        {widgets({}, 5), "5 elements"},
        {widgets({}, 1), "1 element"},
        {widgets(items(2), 1), "3 elements"},
    };
    // One dock and one view serve all the cases, each replacing the elements before it, so the
    // header has to change its wording as well as its number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtitle);
        h.delegate->itemsModel(id)->setElements(c.elements);
        // The dock lays itself out again, and the mirror syncs on the turn after what it heard of.
        h.settle(0.2);
        h.settle(0.2);
        // The pane is fetched from the view again in each round, as a pointer kept from before the
        // change might no longer be the pane on show.
        ASSERT_TRUE(view.detailView());
        EXPECT_EQ(view.detailView()->subtitle(), c.subtitle) << "the header follows widgets too";
    }
}

TEST(ManagementWindow, AddDockSelectsTheNewDockOnceItIsListed) {
    ManagementHarness h;
    h.delegate->makeNewDock(false);
    DockListView view(h.context);
    view.addDock();
    // Advances by exactly the view's own delay, so the test still holds if that constant changes.
    h.app.scheduler.advance(DockListView::kSelectNewDockDelay);
    ASSERT_EQ(h.delegate->docks().size(), 2u);
    // The delegate puts a new dock at the end, so the last one must be the one selected, not the
    // dock that was there before.
    EXPECT_EQ(view.selectedDockID(), h.delegate->docks().back()->dockState().id());
    ASSERT_TRUE(view.detailView());
    // Neither dock was given a name, and the second comes out as "Dock 2".
    EXPECT_EQ(view.detailView()->dock().name, "Dock 2");
}

TEST(ManagementWindow, TheDetailPaneRenamesWithTheTrimmedNameAndCountsItemsInOneWording) {
    ManagementHarness h;
    CustomWindow& window = h.addDock("Old");
    const Uuid id = window.dockState().id();
    h.delegate->itemsModel(id)->setElements(
        {DockElement(DockItem("a", "/apps/a", DockItemType::application))});
    DockListView view(h.context);
    view.select(id);
    ASSERT_TRUE(view.detailView());
    EXPECT_EQ(view.detailView()->subtitle(), "1 item");

    // A null string, spaces alone and a newline with a tab all trim to nothing. Such a rename is
    // dropped and the old name stays.
    for (const QString& refused : {QString(), QString("   "), QString("\n\t")}) {
        view.detailView()->applyRename(refused);
        h.settle(0.2);
        EXPECT_EQ(window.dockState().customName(), "Old");
    }
    view.detailView()->applyRename("  Work  ");
    h.settle(0.2);
    EXPECT_EQ(window.dockState().customName(), "Work");
    // The dock's own name was checked just before; this checks the pane's copy, which changes only
    // once the new name has come back to it.
    ASSERT_TRUE(view.detailView());
    EXPECT_EQ(view.detailView()->dock().name, "Work") << "the pane follows the mirror";
}

TEST(ManagementWindow, TheRowAndTheHeaderShowTheDocksColourOrientationAndSizeAndFollowChanges) {
    ManagementHarness h;
    CustomWindow& window = h.addDock("Tools");
    const Uuid id = window.dockState().id();
    const Color teal{0.1, 0.6, 0.5, 0.8};
    // Colour and size are set before the view exists, so the first half checks what a new row and
    // header show, and the second half how they follow a change.
    window.dockState().setColor(teal);
    // The fraction is cut off, not rounded: 47.9 reads as 47px below, where rounding would give
    // 48px.
    window.dockState().setIconSize(47.9);
    h.settle(0.3);
    DockListView view(h.context);
    view.select(id);
    ASSERT_TRUE(view.detailView());

    const auto* row = view.list()->itemWidget(view.list()->item(0));
    ASSERT_TRUE(row);
    const auto* dot = row->findChild<ColorIndicatorView*>();
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->diameter(), 16);
    EXPECT_EQ(dot->color(), teal);

    // Looks the three indicators up anew on each call, since a change to the dock may replace the
    // header's widgets.
    const auto header = [&] {
        return std::tuple{view.detailView()->findChild<ColorIndicatorView*>(),
                          view.detailView()->findChild<OrientationIndicatorView*>(),
                          view.detailView()->findChild<IconSizeBadgeView*>()};
    };
    auto [bigDot, orientation, size] = header();
    ASSERT_TRUE(bigDot && orientation && size);
    EXPECT_EQ(bigDot->diameter(), 48);
    EXPECT_EQ(bigDot->color(), teal);
    EXPECT_EQ(orientation->orientation(), DockOrientation::horizontal);
    EXPECT_EQ(size->text(), "Medium (47px)");

    // Moves the size from the Medium label to the Large one: 47.9 and 50 fall on different sides
    // of the step between them.
    window.dockState().setIconSize(50);
    window.dockState().setOrientation(DockOrientation::vertical);
    // As the settings service announces a change it made.
    platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged, &window);
    h.settle(0.3);
    ASSERT_TRUE(view.detailView());
    // Overwrites the earlier pointers, so the checks below read the header now on show and not
    // widgets from before the change.
    std::tie(bigDot, orientation, size) = header();
    ASSERT_TRUE(orientation && size);
    EXPECT_EQ(orientation->orientation(), DockOrientation::vertical);
    EXPECT_EQ(size->text(), "Large (50px)");
}

// A name from a bundle, a share package or the assistant reads as one line, as written, in the list's
// row and the pane's header.
TEST(ManagementWindow, TheRowAndTheHeaderShowANameFromOutsideOnOneLine) {
    ManagementHarness h;
    CustomWindow& window = h.addDock("Start");
    DockListView view(h.context);
    // Gathers the text of each label at any depth under the widget, so the check does not depend
    // on which label holds the name.
    const auto labelTexts = [](const QWidget* widget) {
        QStringList texts;
        for (const auto* label : widget->findChildren<QLabel*>()) texts << label->text();
        return texts;
    };
    for (const auto& outside : kOutsideNames) {
        SCOPED_TRACE(outside.shown);
        window.dockState().setCustomName(outside.name);
        // The name was set directly on the dock's state, so the change is announced by hand before
        // settling.
        platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged, &window);
        h.settle(0.3);
        view.select(window.dockState().id());
        const QString shown = QString::fromUtf8(outside.shown);
        const auto* row = view.list()->itemWidget(view.list()->item(0));
        ASSERT_TRUE(row && view.detailView());
        // The list must contain an entry equal to the expected text, so a label with the name plus
        // a line break or other extra text does not pass. On failure the labels found are printed,
        // joined by bars.
        EXPECT_TRUE(labelTexts(row).contains(shown)) << labelTexts(row).join('|').toStdString();
        EXPECT_TRUE(labelTexts(view.detailView()).contains(shown));
    }
}

TEST(ManagementWindow, ThePaneLoadsTheDocksModelAndShowsItsStates) {
    ManagementHarness h;
    CustomWindow& window = h.addDock("Tools");
    const Uuid id = window.dockState().id();
    DockListView view(h.context);
    view.select(id);
    DockDetailView* pane = view.detailView();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->itemsTab());
    // Selecting a dock builds the pane but does not finish its load; the loading state lasts until
    // the harness settles.
    EXPECT_TRUE(pane->isLoading());
    EXPECT_EQ(pane->itemsTab()->currentState()->objectName(), "dockItems.loading");
    h.settle(0.2);
    EXPECT_FALSE(pane->isLoading());
    EXPECT_EQ(pane->itemsTab()->currentState()->objectName(), "dockItems.empty");

    // No settle follows, so the pane must pick up elements set through the delegate at once.
    h.delegate->updateDockElements(
        {DockElement(DockItem("Notes.txt", "/tmp/Notes.txt", DockItemType::application))}, id);
    EXPECT_EQ(pane->loadedElementCount(), 1u);
    EXPECT_EQ(pane->itemsTab()->currentState()->objectName(), "dockItems.list");
    ASSERT_EQ(pane->itemsTab()->elementList()->count(), 1);
    EXPECT_EQ(pane->itemsTab()->elementList()->item(0)->text(), "Notes.txt");

    // The model changes unannounced: a notice from another dock's window with another dock's id
    // leaves the pane as it was; one with this dock's id text refreshes it.
    CustomWindow& other = h.addDock("Other");
    // The model's callback is taken off while the elements are emptied and then put back. The pane
    // goes on counting 1 while the model holds none, so the count shows exactly when the pane
    // reads the model again.
    auto* model = h.delegate->itemsModel(id);
    const auto announce = model->itemsDidChange;
    model->itemsDidChange = nullptr;
    model->setElements({});
    model->itemsDidChange = announce;
    auto& center = platform::NotificationCenter::shared();
    // Both notices come from the other dock's window, so the sender cannot decide the matter; only
    // the id in the user info differs.
    center.post(DockNotifications::dockItemsChanged, &other, {{"dockId", other.dockState().id().toString()}});
    EXPECT_EQ(pane->loadedElementCount(), 1u);
    center.post(DockNotifications::dockItemsChanged, &other, {{"dockId", id.toString()}});
    EXPECT_EQ(pane->loadedElementCount(), 0u);
}

TEST(ManagementWindow, LoadingWinsOverAnErrorAndRetryEndsInThePanesNextLoad) {
    ManagementHarness h;
    const Uuid id = h.addDock("Tools").dockState().id();
    DockListView view(h.context);
    view.select(id);
    DockDetailView* pane = view.detailView();
    ASSERT_TRUE(pane && pane->itemsTab());
    DockItemsTab* tab = pane->itemsTab();
    // Lets the pane's own first load end, so that it cannot later overwrite the states set by hand
    // below.
    h.settle(0.2);
    const auto shown = [&] { return tab->currentState()->objectName().toStdString(); };

    // Gives both the loading flag and an error message; loading is what shows. Once the flag is
    // cleared, the same message comes through.
    tab->setLoadState(true, "Disk unreadable");
    EXPECT_EQ(shown(), "dockItems.loading");
    h.delegate->updateDockElements({DockElement(DockItem("A", "/opt/A", DockItemType::application))}, id);
    tab->setLoadState(false, "Disk unreadable");
    EXPECT_EQ(shown(), "dockItems.error") << "the error shows even when the dock has elements";
    EXPECT_EQ(tab->findChild<QLabel*>("dockItems.errorMessage")->text(), "Disk unreadable");

    // The pane's load fails while the delegate cannot be reached: Retry shows loading, then the new error.
    DockAppDelegate* delegate = h.app.dock.delegate;
    h.app.dock.delegate = nullptr;
    // Counts item notices with neither a sender nor user info, the kind Retry posts. The
    // registration below is declared after the counter, so it is destroyed first and its callback
    // never outlives the variable it writes to.
    int unnamed = 0;
    platform::ObserverRegistration counting(
        h.context.notifications,
        h.context.notifications.addObserver(DockNotifications::dockItemsChanged,
                                            [&](const platform::Notification& n) {
                                                if (!n.object && n.userInfo().empty()) ++unnamed;
                                            }));
    auto* retry = tab->findChild<QPushButton*>("dockItems.retryButton");
    ASSERT_TRUE(retry);
    retry->click();
    // Checked before settling: the click itself must bring loading back, and the failure arrives
    // only with the load that follows.
    EXPECT_EQ(shown(), "dockItems.loading");
    EXPECT_EQ(unnamed, 1);
    h.settle(0.2);
    EXPECT_EQ(shown(), "dockItems.error");
    EXPECT_EQ(tab->findChild<QLabel*>("dockItems.errorMessage")->text(),
              "Unable to access application delegate");

    // Once it can load, Retry ends on the dock's elements, never staying on loading.
    h.app.dock.delegate = delegate;
    // The element added earlier is still in the dock, so a load that succeeds ends on the list and
    // not on the empty state.
    retry->click();
    EXPECT_TRUE(pane->isLoading());
    h.settle(0.2);
    EXPECT_FALSE(pane->isLoading());
    EXPECT_EQ(shown(), "dockItems.list");
}

TEST(ManagementWindow, EachShowingAnnouncesItselfAndRefreshesTheList) {
    ManagementHarness h;
    // Building the controller does not fill the mirror, which the empty list of docks below
    // confirms.
    ManagementWindowController controller(h.context);
    EXPECT_EQ(controller.window()->windowTitle(), "Wharfside Manager");
    EXPECT_GE(controller.window()->minimumWidth(), 1000);
    EXPECT_GE(controller.window()->minimumHeight(), 700);
    EXPECT_TRUE(h.manager.docks().empty());
    h.delegate->makeNewDock(false);
    h.app.scheduler.advance(1);
    // Capturing begins after the controller is built, so the two lines counted at the end can only
    // come from the two showings.
    platform::LogCapture log;
    controller.showWindow();
    EXPECT_TRUE(log.contains("Management UI opened, performing initial sync", "DockManager"));
    EXPECT_EQ(h.manager.docks().size(), 1u);
    EXPECT_EQ(controller.listView()->list()->count(), 1);
    // The same controller is shown again after closing, so the initial sync must belong to each
    // showing and not to the first one alone.
    controller.window()->close();
    controller.showWindow();
    const auto lines = log.messages("DockManager");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Management UI opened, performing initial sync"), 2)
        << "every showing asks again";
}

}  // namespace
}  // namespace wharfside::testing
