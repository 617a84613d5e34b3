/*
 * Drives a dock's items tab through the buttons a user would press and checks what reaches the
 * dock's items model. Each test builds its own dock and tab, acts on the tab, then reads the
 * elements back through the harness's delegate by dock id, so a change that stayed in the tab
 * alone would fail. The order of captured log lines and the rows found by object name show how far
 * each action got.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "../management/ManagementTestSupport.h"
#include "ui/management/DockItemsTab.h"
#include "ui/management/WidgetRow.h"
#include "ui/widgetpicker/WidgetPickerSheet.h"
#include "widgets/livedock/LiveDockModel.h"

namespace wharfside::testing {
namespace {

struct TabWithPicker {
    TabWithPicker() {
        CustomWindow& window = h.addDock("Tools");
        id = window.dockState().id();
        // Comes before docks() is read: the tab is built from the first entry of that list.
        h.manager.updateDocksList();
        tab = std::make_unique<DockItemsTab>(h.context, h.manager.docks()[0], *h.delegate->itemsModel(id));
        tab->setLoadState(false, std::nullopt);
    }
    std::vector<std::string> widgetTypes() const {
        std::vector<std::string> types;
        // Elements that hold no widget give null here and are skipped, so an application counts in
        // elements() but not in this list.
        for (const auto& element : h.delegate->itemsModel(id)->elements())
            if (const auto* widget = element.widget()) types.push_back(widget->metadata().identifier);
        return types;
    }

    // Declared before the tab and so destroyed after it, since the tab is built on this harness's
    // context and items model.
    ManagementHarness h;
    Uuid id;
    std::unique_ptr<DockItemsTab> tab;
};

TEST(ItemsTabWidgets, AddWidgetOpensThePickerWhoseChoiceIsAppendedAndSavedAtOnce) {
    TabWithPicker t;
    // One application is there first, so that appending can be told from prepending: the count
    // goes from 1 to 2 and the widget must be at the back.
    t.h.delegate->updateDockElements({DockElement(DockItem("A", "/opt/A", DockItemType::application))}, t.id,
                                     true);
    // Made after the dock is filled, because the messages are later compared as an exact list.
    platform::LogCapture log;
    t.tab->findChild<QPushButton*>("dockItems.addWidgetButton")->click();
    WidgetPickerSheet* picker = t.tab->widgetPickerSheet();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    picker->setSearchText("spa");
    // This click only chooses the type; the next one adds it and closes the picker.
    picker->findChild<QAbstractButton*>("widgetPicker.widgetButton.com.wharfside.widget.spacer")->click();
    picker->findChild<QPushButton*>("widgetPicker.addSelectedWidgetButton")->click();
    EXPECT_FALSE(picker->isVisible());

    EXPECT_EQ(t.widgetTypes(), (std::vector<std::string>{"com.wharfside.widget.spacer"}));
    const auto& elements = t.h.delegate->itemsModel(t.id)->elements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_TRUE(elements.back().isWidget()) << "new widgets go to the end";
    EXPECT_EQ(log.messages("DockItemsTab"),
              (std::vector<std::string>{"Adding widget: Spacer", "Elements before: 1", "Elements after: 2",
                                        "✅ Widget added successfully: Spacer"}));
    EXPECT_TRUE(t.tab->findChild<WidgetRow*>("dockItems.widgetRow.com.wharfside.widget.spacer"));

    // A type without a factory adds nothing.
    t.tab->addWidget({"com.wharfside.widget.none", "None", "", "", "", "1.0.0"});
    EXPECT_TRUE(log.contains("❌ Failed to create widget: com.wharfside.widget.none", "DockItemsTab"));
    EXPECT_EQ(t.h.delegate->itemsModel(t.id)->elements().size(), 2u);
}

TEST(ItemsTabWidgets, ALiveDockAddedFromTheTabMirrorsTheWholeDock) {
    TabWithPicker t;
    t.tab->addWidget(*WidgetRegistry::shared().metadata("com.wharfside.widget.livedock"));
    const auto& elements = t.h.delegate->itemsModel(t.id)->elements();
    ASSERT_EQ(elements.size(), 1u);
    // The cast throws if the widget holds a configuration of another type, which fails the test as
    // well.
    const auto configuration = std::any_cast<LiveDockConfiguration>(elements[0].widget()->configuration());
    EXPECT_EQ(configuration.mode, LiveDockMode::fullDock);
    EXPECT_TRUE(configuration.showRunningIndicators);
    EXPECT_EQ(configuration.iconSpacing, 4.0);
    EXPECT_TRUE(configuration.hiddenItems.empty());
}

TEST(ItemsTabWidgets, AWidgetRowConfiguresOnTheNextTurn) {
    TabWithPicker t;
    t.tab->addWidget(*WidgetRegistry::shared().metadata("com.wharfside.widget.spacer"));
    auto* row = t.tab->findChild<WidgetRow*>("dockItems.widgetRow.com.wharfside.widget.spacer");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title(), "Spacer");
    platform::LogCapture log;
    row->findChild<QToolButton*>("dockItems.configureButton")->click();
    EXPECT_TRUE(log.contains("Opening widget config window for: Spacer", "DockItemsTab"));
    // No event loop has run since the click, so the call must still be waiting; settling then lets
    // it through.
    EXPECT_FALSE(log.mentions("showWidgetConfigWindow called"));
    t.h.settle(0);
    EXPECT_TRUE(log.mentions("showWidgetConfigWindow called for widget: Spacer"));
}

}  // namespace
}  // namespace wharfside::testing
