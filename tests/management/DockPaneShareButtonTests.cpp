/*
 * Builds a DockDetailView from a snapshot in the manager's list and checks how it depends on its
 * surroundings. The share button exists if the context offers a shareDock callback when the pane
 * is built, and the items tab finds its model by dock id, so it survives the replacement of that
 * model.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "ManagementTestSupport.h"
#include "ui/management/DockDetailView.h"
#include "ui/management/DockItemsTab.h"
#include "ui/management/MoorpostHeaderButtonLabel.h"

namespace wharfside::testing {
namespace {

TEST(DockPaneShareButton, OpensTheSheetForThePanesDockOnlyWhenSharingIsOffered) {
    ManagementHarness h;
    h.addDock("Shared");
    h.manager.updateDocksList();
    const DockInfo shown = h.manager.docks().front();
    {
        // The context has no shareDock yet. The inner scope ends this pane before the callback is
        // set.
        DockDetailView pane(h.context, shown, DockManagementDestination::items);
        EXPECT_EQ(pane.findChild<QPushButton*>("management.shareButton"), nullptr);
    }
    std::vector<Uuid> shared;
    h.context.shareDock = [&shared](const DockInfo& dock) { shared.push_back(dock.id); };
    DockDetailView pane(h.context, shown, DockManagementDestination::items);
    auto* button = pane.findChild<QPushButton*>("management.shareButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Share this dock with the Moorpost community");
    EXPECT_NE(button->findChild<MoorpostHeaderButtonLabel*>(), nullptr);
    button->click();
    EXPECT_EQ(shared, std::vector<Uuid>{shown.id});
}

// A restore or an import rebuilds every dock: the pane of a dock kept by id shows its new items, not
// the empty list of the model the rebuild threw away.
TEST(DockPaneItems, FollowARebuildOfEveryDock) {
    ManagementHarness h;
    CustomWindow& window = h.addDock("Work");
    // The id is what outlasts the import: the new model is looked up with it, and the window is
    // not used again.
    const Uuid id = window.dockState().id();
    h.delegate->itemsModel(id)->setElements(
        {DockElement(DockItem("Mail", "/usr/share/applications/mail.desktop", DockItemType::application)),
         DockElement(DockItem("Files", "/usr/share/applications/files.desktop", DockItemType::application))});
    h.manager.updateDocksList();
    DockDetailView pane(h.context, h.manager.docks().front(), DockManagementDestination::items);
    h.settle(1);
    ASSERT_NE(pane.itemsTab(), nullptr);
    ASSERT_EQ(pane.itemsTab()->elementList()->count(), 2);

    // Starting from the present configuration keeps the dock's id; dropping the last element
    // leaves Mail alone, so the count must go from 2 to 1.
    DockDataV5 rebuilt = h.delegate->makeDockConfigurations();
    rebuilt.docks[0].elements.pop_back();
    h.delegate->applyImportedConfiguration(rebuilt);
    h.settle(1);

    EXPECT_EQ(pane.itemsTab()->elementList()->count(), 1);
    // The count alone would also be right for a list hidden behind another state of the tab.
    EXPECT_EQ(pane.itemsTab()->currentState(), pane.itemsTab()->elementList());
    // And it goes on following the new model.
    h.delegate->itemsModel(id)->setElements({});
    // Read without settling: the tab must follow the new model as soon as setElements returns.
    EXPECT_EQ(pane.itemsTab()->elementList()->count(), 0);
}

}  // namespace
}  // namespace wharfside::testing
