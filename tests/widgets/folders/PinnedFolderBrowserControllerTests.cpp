/*
 * Drives the pinned folder panel through its controller, with real Qt widgets and a real folder on
 * disk but simulated applications, clipboard and windows. A call to show opens, closes, moves or
 * refills the one panel, depending on what is already shown and for which dock. Option changes run
 * from the options widget through the controller to the panel, its browser and the dock's model in
 * the fake delegate. Folder contents arrive later than the panel, so tests that need entries spin
 * the event loop first.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "../../dock/FakeAppDelegate.h"
#include "FoldersTestSupport.h"
#include "dock/items/DockItemsModel.h"
#include "platform/ScreenGeometry.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimClipboard.h"
#include "platform/sim/SimWindowActions.h"
#include "platform/sim/SimWindowReader.h"
#include "ui/items/FolderBrowserOptions.h"
#include "widgets/folders/PinnedFolderBrowserController.h"
#include "widgets/stacks/DockFolderClipboard.h"

namespace wharfside {
namespace {

using testing::FolderFixture;
using testing::spinUntil;

// The member order matters. The docs item takes its path from the fixture, the window actions and
// folder clipboard refer to simulators declared before them, and the controller comes last so that
// it is destroyed before the services it points to.
class PinnedFolderBrowserControllerTest : public ::testing::Test {
  protected:
    PinnedFolderBrowserControllerTest() : folderClipboard(clipboard), delegate(context) {
        fixture.file("Docs/a.txt");
        fixture.file("Docs/Sub/inner.txt");
        docs.folderBrowser = {};
        // The model is registered for dockA alone. With dockB the controller finds no stored item,
        // which the tests use to open a panel whose settings have nowhere to go.
        delegate.models[dockA] = std::make_shared<DockItemsModel>(std::vector<DockElement>{other, docs});
        PinnedFolderBrowserServices services;
        services.dock = &context;
        services.browser = {&applications, &folderClipboard, nullptr};
        services.windows = &windows;
        // A 1440 x 900 screen at the desktop's top-left corner.
        services.usableArea = [](Point) { return platform::ScreenGeometry::current().toGlobal(kScreen); };
        // The getter and setter are handed over by the controller, so the options widget reads and
        // writes settings through it and not through the model directly.
        services.makeOptions = [](auto get, auto set) -> QWidget* {
            return new FolderBrowserOptions({std::move(get), std::move(set)});
        };
        controller = std::make_unique<PinnedFolderBrowserController>(std::move(services));
    }

    static constexpr QRect kScreen{0, 0, 1440, 900};
    // An icon of a bottom dock in the middle of the screen, 60 above its lower edge.
    static QRect bottomIcon() { return QRect(696, 840, 48, 48); }
    FolderBrowserAnchor anchor(QRect icon, DockOrientation orientation = DockOrientation::horizontal) const {
        return {icon, orientation};
    }
    // Index 1 relies on the constructor placing docs after the other item. The value is read from
    // the model, so it shows what was really written and not the fixture's own copy of docs.
    const FolderBrowserSettings& storedSettings() const {
        return delegate.models.at(dockA)->elements()[1].item()->folderBrowser;
    }

    FolderFixture fixture;
    platform::SimApplications applications;
    platform::SimClipboard clipboard;
    DockFolderClipboard folderClipboard;
    platform::SimWindowReader windowList;
    platform::SimWindowActions windows{windowList};
    DockContext context;
    testing::FakeAppDelegate delegate;
    Uuid dockA = Uuid::generate();
    Uuid dockB = Uuid::generate();
    DockItem other{"Other", "/", DockItemType::folder};
    DockItem docs{"Docs", (fixture.root() / "Docs").string(), DockItemType::folder};
    std::unique_ptr<PinnedFolderBrowserController> controller;
};

TEST_F(PinnedFolderBrowserControllerTest, OpensTitledTenAboveABottomDockIcon) {
    const QRect icon = bottomIcon();
    controller->show(docs, dockA, anchor(icon));
    ASSERT_TRUE(controller->isShown());
    QWidget* panel = controller->panel();
    EXPECT_EQ(panel->windowTitle().toStdString(), "Docs");
    EXPECT_EQ(panel->findChild<QLabel*>("pinnedFolderPanel.title")->text().toStdString(), "Docs");
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    const QRect frame = panel->geometry();
    // QRect::bottom() is top + height - 1, hence the added 1. In Qt's coordinates y grows
    // downwards, so the panel's lower edge is at 840 - 10 = 830.
    EXPECT_EQ(frame.bottom() + 1, icon.top() - 10);
    // QRect::center() rounds to whole pixels, so the two centres may differ by one.
    EXPECT_NEAR(frame.center().x(), icon.center().x(), 1);
    EXPECT_EQ(frame.width(), 368);
    ASSERT_NE(controller->browser(), nullptr);
    // The entries are a.txt and Sub; inner.txt lies a level deeper and is not counted.
    ASSERT_TRUE(spinUntil([&] { return controller->browser()->items().size() == 2; }));
    EXPECT_EQ(controller->browser()->rootFolder(), fixture.root() / "Docs");
}

// The same item from the same dock toggles the panel. The same item from another dock, or another
// item, keeps it open and reuses the widget.
TEST_F(PinnedFolderBrowserControllerTest, SecondClickClosesThirdOpensOtherDockMoves) {
    const QRect icon = bottomIcon();
    controller->show(docs, dockA, anchor(icon));
    const QRect first = controller->panel()->geometry();
    controller->show(docs, dockA, anchor(icon));
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(controller->browser(), nullptr);
    controller->show(docs, dockA, anchor(icon));
    EXPECT_TRUE(controller->isShown());
    EXPECT_EQ(controller->panel()->geometry(), first);

    // The same item in a vertical dock at the left: moved there, still shown, the same panel.
    QWidget* panel = controller->panel();
    const QRect leftIcon(4, 426, 48, 48);
    controller->show(docs, dockB, anchor(leftIcon, DockOrientation::vertical));
    EXPECT_TRUE(controller->isShown());
    EXPECT_EQ(controller->panel(), panel);
    // The icon ends at 4 + 48 = 52, so the panel starts at 62. right() is 51, one less than the
    // edge, which the added 1 makes up for.
    EXPECT_EQ(panel->geometry().left(), leftIcon.right() + 1 + 10);
    EXPECT_NEAR(panel->geometry().center().y(), leftIcon.center().y(), 1);
    // Four calls to show have run by now and just one move to the current desktop is recorded, so
    // opening and closing don't add any.
    EXPECT_EQ(windows.movedToCurrentDesktop.size(), 1u);

    // Another item while shown: refilled in place of the first.
    controller->show(other, dockB, anchor(icon));
    EXPECT_TRUE(controller->isShown());
    EXPECT_EQ(panel->windowTitle().toStdString(), "Other");
}

TEST_F(PinnedFolderBrowserControllerTest, EscapeCloseButtonAndOpeningClose) {
    controller->show(docs, dockA, anchor(bottomIcon()));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once, so the panel's state can be checked on the next line, and the
    // event may live on the stack.
    QApplication::sendEvent(controller->browser()->collection(), &escape);
    EXPECT_FALSE(controller->isShown());

    controller->show(docs, dockA, anchor(bottomIcon()));
    controller->panel()->findChild<QToolButton*>("pinnedFolderPanel.close")->click();
    EXPECT_FALSE(controller->isShown());

    controller->show(docs, dockA, anchor(bottomIcon()));
    DockFolderBrowser* browser = controller->browser();
    // The selection names an entry by its path, so the listing is awaited before a.txt is
    // selected.
    ASSERT_TRUE(spinUntil([&] { return browser->items().size() == 2; }));
    browser->setSelection({{(fixture.root() / "Docs" / "a.txt").string()}, {}, {}});
    // Opening the file closes the panel, after which the controller gives no browser, so the local
    // pointer is not used again.
    browser->openSelection();
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(applications.opened().size(), 1u);
}

// Two edits made in the popover: a layout change keeps the panel open and resizes it, while
// choosing the file manager as open mode closes it, as this panel is no longer how the folder
// opens.
TEST_F(PinnedFolderBrowserControllerTest, OptionsResizeStoreAndCloseForTheFileManager) {
    controller->show(docs, dockA, anchor(bottomIcon()));
    controller->optionsButton()->click();
    QWidget* popover = controller->optionsPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->size(), QSize(340, 460));
    auto* options = popover->findChild<FolderBrowserOptions*>();
    ASSERT_NE(options, nullptr);

    options->layoutButton(FolderBrowserSettings::Layout::list)->click();
    EXPECT_EQ(controller->panel()->width(), 390);
    EXPECT_EQ(storedSettings().layout, FolderBrowserSettings::Layout::list);
    // One save for one click, and not an immediate one.
    EXPECT_EQ(delegate.immediateElementSaves, std::vector<bool>{false});
    EXPECT_EQ(delegate.updatedElements.back().first, dockA);
    EXPECT_EQ(controller->browser()->folderSettings().layout, FolderBrowserSettings::Layout::list);
    EXPECT_TRUE(controller->browser()->itemSize().fan == false);

    QComboBox* openMode = options->openModePicker();
    openMode->setCurrentIndex(openMode->findText("Open in Files"));
    // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the test emits
    // it itself.
    emit openMode->activated(openMode->currentIndex());
    EXPECT_EQ(storedSettings().openMode, FolderBrowserSettings::OpenMode::finder);
    EXPECT_FALSE(controller->isShown());
}

// dockB has no model, so the new settings can't be stored. The layout still applies to the open
// panel, but the open mode that closed it in the options test leaves it open here.
TEST_F(PinnedFolderBrowserControllerTest, WithoutTheItemInItsDockNothingIsWritten) {
    controller->show(docs, dockB, anchor(bottomIcon()));
    FolderBrowserSettings finder;
    finder.openMode = FolderBrowserSettings::OpenMode::finder;
    finder.layout = FolderBrowserSettings::Layout::fan;
    controller->settingsDidChange(finder);
    EXPECT_TRUE(delegate.updatedElements.empty());
    // Resized all the same, and left open.
    EXPECT_EQ(controller->panel()->width(), 390);
    EXPECT_TRUE(controller->isShown());
}

}  // namespace
}  // namespace wharfside
