#include <gtest/gtest.h>

#include <QPushButton>

#include "ManagementTestSupport.h"
#include "ui/management/DockDetailView.h"
#include "ui/management/MoorpostHeaderButtonLabel.h"

namespace wharfside::testing {
namespace {

TEST(DockPaneShareButton, OpensTheSheetForThePanesDockOnlyWhenSharingIsOffered) {
    ManagementHarness h;
    h.addDock("Shared");
    h.manager.updateDocksList();
    const DockInfo shown = h.manager.docks().front();
    {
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

}  // namespace
}  // namespace wharfside::testing
