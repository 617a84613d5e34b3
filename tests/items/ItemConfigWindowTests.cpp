// The item settings window: its live preview and restore, what Save passes back, and which controls
// an item gets.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "../WidgetKeys.h"
#include "model/DockNotifications.h"
#include "platform/Bytes.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualScheduler.h"
#include "ui/items/ItemConfigWindowController.h"

namespace wharfside {
namespace {

// A window over a manual clock, recording what it reports.
struct ItemWindow {
    // The four callbacks capture this, so the object must stay at the address where it was built;
    // the unique_ptr member and the declared destructor already rule out copies and moves. With
    // the default empty lookup the window has only the item it was given.
    explicit ItemWindow(DockItem item, DockItemLookup lookup = {}) {
        ItemConfigCallbacks callbacks{[this](const ItemConfigValues& v) { saves.push_back(v); },
                                      [this](const ItemConfigValues& v) { previews.push_back(v); },
                                      [this] { ++iconChanges; }, [this] { ++iconReverts; }};
        controller = std::make_unique<ItemConfigWindowController>(
            std::move(item), Uuid::generate(), std::move(callbacks),
            ItemConfigWindowController::Services{scheduler, notifications, defaults, std::move(lookup)});
        // Set before the window is shown, so that no close can happen uncounted.
        controller->onClose = [this] { ++closes; };
        controller->showWindow();
    }
    // A closed window goes later; it goes while the notifications it observes still stand.
    ~ItemWindow() {
        controller.reset();
        // The tests run no event loop of their own, so a deletion put off with deleteLater would
        // otherwise outlast the test. With a null receiver this delivers the waiting deletions of
        // all objects, not only those of this window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ItemConfigSheet& sheet() const { return *controller->sheet(); }
    ItemConfigViewModel& model() const { return sheet().viewModel(); }
    // isVisibleTo asks whether the widget would show if the window did, counting hidden parents in
    // between. Unlike isVisible, the answer does not depend on the window being on the screen.
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(controller->window()); }
    // QLineEdit emits textEdited only for a user's typing, not for setText, so the signal is sent
    // by hand after the text is in place.
    void type(const QString& text) {
        sheet().customNameField()->setText(text);
        emit sheet().customNameField()->textEdited(text);
    }

    // The order of these members matters. The path of defaults is built from root, and members are
    // destroyed in reverse, so the controller goes before the services it was given and the
    // directory goes last.
    QTemporaryDir root;
    platform::UserDefaults defaults{std::filesystem::path(root.path().toStdString()) / "defaults.json"};
    platform::sim::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    // previews receives the restore at cancel or close as well as the live previews, so a test has
    // to tell the two apart by their values and their timing.
    std::vector<ItemConfigValues> saves, previews;
    int iconChanges = 0, iconReverts = 0, closes = 0;
    std::unique_ptr<ItemConfigWindowController> controller;
};

using testing::pressKey;

// A document whose item type is application. The tests expect the extension section for it, so
// that type alone does not mark a program.
DockItem report() {
    return DockItem("Report.pdf", "/home/me/Report.pdf", DockItemType::application);
}

TEST(ItemConfigWindow, ABurstOfEditsGivesOnePreviewWithTheLastValues) {
    ItemWindow w(report());
    w.sheet().modeButton(FolderDisplayNameMode::custom)->click();
    for (const char* text : {"Q", "Q3", "Q3 ", "Q3 R", "Q3 Re"}) {
        w.type(text);
        w.scheduler.advance(0.005);
    }
    // The mode click and the first edit fall at 0 ms and the last edit at 20 ms. The clock now
    // stands at 25 ms, so not even a wait counted from the first edit has ended; the next step
    // takes it to 55 ms.
    EXPECT_TRUE(w.previews.empty()) << "still within 30 ms of the last edit";
    w.scheduler.advance(0.03);
    ASSERT_EQ(w.previews.size(), 1u);
    EXPECT_EQ(w.previews[0], (ItemConfigValues{FolderDisplayNameMode::custom, "Q3 Re", false}));
    // A further second would bring out any timer left over from the earlier edits of the burst.
    w.scheduler.advance(1);
    EXPECT_EQ(w.previews.size(), 1u);
}

TEST(ItemConfigWindow, ClosingUntouchedRestoresOnceAndNeverSaves) {
    DockItem item = report();
    item.displayNameMode = FolderDisplayNameMode::custom;
    item.customDisplayName = "Q3";
    ItemWindow w(item);
    w.scheduler.advance(1);
    EXPECT_TRUE(w.previews.empty()) << "the values at opening cause no preview";
    // Closes the widget itself rather than the controller, so the restore has to follow from the
    // window's own close event.
    w.controller->window()->close();
    ASSERT_EQ(w.previews.size(), 1u);
    // The restore travels through the preview callback and carries the values the item had at
    // opening, including its custom name.
    EXPECT_EQ(w.previews[0], (ItemConfigValues{FolderDisplayNameMode::custom, "Q3", false}));
    EXPECT_TRUE(w.saves.empty());
    EXPECT_EQ(w.closes, 1);
    EXPECT_FALSE(w.controller->isWindowVisible());
}

TEST(ItemConfigWindow, APreviewStillWaitingIsDroppedByCancelAndBySave) {
    {
        ItemWindow w(report());
        w.sheet().modeButton(FolderDisplayNameMode::custom)->click();
        // 10 ms is less than the 30 ms wait, so the preview of the click is still pending when
        // Escape arrives.
        w.scheduler.advance(0.01);
        // The key goes to the text field and not to the window, so Escape has to work from inside
        // the field too.
        pressKey(w.sheet().customNameField(), Qt::Key_Escape);
        // Far past the 30 ms wait: a preview that survived the cancel would turn up as a second
        // entry after the restore.
        w.scheduler.advance(1);
        // Only the restore reached the dock, so the dock ends as it was.
        ASSERT_EQ(w.previews.size(), 1u);
        // Compared with a freshly made item, so the custom mode clicked above must not show in the
        // restored values.
        EXPECT_EQ(w.previews[0], ItemConfigValues::of(report()));
        EXPECT_TRUE(w.saves.empty());
        EXPECT_EQ(w.closes, 1);
    }
    {
        ItemWindow w(report());
        w.sheet().hideExtensionBox()->click();
        w.scheduler.advance(0.01);
        w.sheet().saveButton()->click();
        // Runs the clock on after the window has closed, when a timer still pending would report
        // the edit a second time.
        w.scheduler.advance(1);
        EXPECT_TRUE(w.previews.empty()) << "neither the waiting preview nor a restore";
        ASSERT_EQ(w.saves.size(), 1u);
        EXPECT_TRUE(w.saves[0].hideFileExtension);
        EXPECT_TRUE(w.controller->wasSaved());
        EXPECT_EQ(w.closes, 1);
    }
}

TEST(ItemConfigWindow, AFileWithAnExtensionCanHideItAndTheCaptionNamesTheResult) {
    ItemWindow w(report());
    EXPECT_EQ(w.controller->window()->windowTitle(), "Configure Report.pdf");
    ASSERT_TRUE(w.shown(w.sheet().fileExtensionSection()));
    // The caption stays hidden until the name shown would differ from the file's name, here Report
    // instead of Report.pdf.
    EXPECT_FALSE(w.shown(w.sheet().resultCaption()));
    w.sheet().hideExtensionBox()->click();
    EXPECT_TRUE(w.shown(w.sheet().resultCaption()));
    EXPECT_EQ(w.sheet().resultCaption()->text(), "Will display as: Report");

    // Custom Name hides the section and shows the field; the typed text outlives the switch back,
    // but only the custom mode passes it on.
    w.sheet().modeButton(FolderDisplayNameMode::custom)->click();
    EXPECT_FALSE(w.shown(w.sheet().fileExtensionSection()));
    EXPECT_TRUE(w.shown(w.sheet().customNameField()));
    w.type("Q3");
    w.sheet().modeButton(FolderDisplayNameMode::name)->click();
    EXPECT_TRUE(w.shown(w.sheet().fileExtensionSection()));
    EXPECT_FALSE(w.shown(w.sheet().customNameField()));
    EXPECT_EQ(w.sheet().customNameField()->text(), "Q3");
    // The manual clock has not moved since the window opened, so all the clicks and the typing
    // above fall into one wait and give a single preview. It holds the last state, name mode, and
    // therefore no custom name although the field still reads Q3.
    w.scheduler.advance(0.05);
    ASSERT_EQ(w.previews.size(), 1u);
    EXPECT_EQ(w.previews[0].customDisplayName, std::nullopt);
}

TEST(ItemConfigWindow, ApplicationsAndFilesWithoutAnExtensionNeverOfferIt) {
    struct Case {
        const char* what;
        DockItem item;
    };
    // All three have the same item type as report(), so the choice cannot rest on that. The first
    // two names do end in an extension, but they stand for programs; the third is a plain file
    // with nothing to hide.
    const std::vector<Case> cases{
        {"desktop entry", DockItem("Editor.desktop", "/usr/share/applications/Editor.desktop",
                                   DockItemType::application, "Editor")},
        {"bundle identifier",
         DockItem("Mail.app", "/opt/Mail.app", DockItemType::application, "org.example.Mail")},
        {"no extension", DockItem("Makefile", "/src/Makefile", DockItemType::application)},
    };
    for (const auto& c : cases) {
        ItemWindow w(c.item);
        EXPECT_FALSE(w.shown(w.sheet().fileExtensionSection())) << c.what;
        // Going to the custom mode and back makes the sheet work out the section's visibility
        // again, which must not bring it up for an item that had none at opening.
        w.sheet().modeButton(FolderDisplayNameMode::custom)->click();
        w.sheet().modeButton(FolderDisplayNameMode::name)->click();
        EXPECT_FALSE(w.shown(w.sheet().fileExtensionSection())) << c.what;
    }
}

TEST(ItemConfigWindow, SaveHandsBackTheFullPathUntouchedAndAnEmptyCustomName) {
    {
        DockItem item = report();
        item.displayNameMode = FolderDisplayNameMode::fullPath;
        item.customDisplayName = "Old";
        ItemWindow w(item);
        // Neither button stands for fullPath, so the sheet opens with both unchecked and has to
        // remember the mode by itself.
        EXPECT_FALSE(w.sheet().modeButton(FolderDisplayNameMode::name)->isChecked());
        EXPECT_FALSE(w.sheet().modeButton(FolderDisplayNameMode::custom)->isChecked());
        pressKey(w.controller->window(), Qt::Key_Return);
        ASSERT_EQ(w.saves.size(), 1u);
        // The mode comes back as it was, while the old custom name is dropped, because only the
        // custom mode passes a name on.
        EXPECT_EQ(w.saves[0], (ItemConfigValues{FolderDisplayNameMode::fullPath, std::nullopt, false}));
    }
    {
        ItemWindow w(report());
        w.sheet().modeButton(FolderDisplayNameMode::custom)->click();
        w.sheet().saveButton()->click();
        ASSERT_EQ(w.saves.size(), 1u);
        // An empty string, not nullopt: in custom mode the name is present even when nothing was
        // typed, which keeps it distinct from the other modes.
        EXPECT_EQ(w.saves[0].customDisplayName, std::optional<std::string>(""));
    }
}

TEST(ItemConfigWindow, TheRevertButtonFollowsTheItemsIconInTheDock) {
    DockItem item = report();
    std::optional<DockItem> inDock = item;
    // The lambda reads inDock by reference, so the test can change the dock's item behind the
    // window's back. inDock is declared before w and so outlives it.
    ItemWindow w(item, [&](const Uuid& id) { return inDock && inDock->id == id ? inDock : std::nullopt; });
    EXPECT_FALSE(w.shown(w.sheet().revertIconButton()));
    w.sheet().changeIconButton()->click();
    EXPECT_EQ(w.iconChanges, 1);

    inDock->customIconId = Uuid::generate();
    // Changing inDock alone tells the window nothing; the post is what makes it look the item up
    // again.
    w.notifications.post(DockNotifications::dockItemsChanged);
    EXPECT_TRUE(w.shown(w.sheet().revertIconButton()));
    w.sheet().revertIconButton()->click();
    EXPECT_EQ(w.iconReverts, 1);
    inDock->customIconId.reset();
    w.notifications.post(DockNotifications::dockItemsChanged);
    EXPECT_FALSE(w.shown(w.sheet().revertIconButton()));
    // An item that left its docks keeps what the window showed.
    inDock->customIconId = Uuid::generate();
    // The new icon id has not been posted, so the model still holds the state of the last post.
    // Once the item is gone the lookup gives nullopt, and the model must neither take the new id
    // nor lose what it has.
    const auto kept = w.model().customIconId();
    inDock.reset();
    w.notifications.post(DockNotifications::dockItemsChanged);
    EXPECT_EQ(w.model().customIconId(), kept);
    EXPECT_TRUE(w.previews.empty()) << "the icon is no edit of the window";
}

TEST(ItemConfigWindow, AMovedWindowComesBackWhereItWasForAnyItem) {
    // Both windows must share one store here, while each ItemWindow brings its own, so the
    // controllers are built by hand.
    QTemporaryDir root;
    platform::UserDefaults defaults{std::filesystem::path(root.path().toStdString()) / "defaults.json"};
    platform::sim::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    const auto open = [&](DockItem item) {
        auto controller = std::make_unique<ItemConfigWindowController>(
            std::move(item), Uuid::generate(), ItemConfigCallbacks{},
            ItemConfigWindowController::Services{scheduler, notifications, defaults, {}});
        controller->showWindow();
        return controller;
    };
    auto first = open(report());
    first->window()->move(first->window()->pos() + QPoint(37, 23));
    // Read back rather than computed, since a window system may place a window elsewhere than
    // asked.
    const QPoint moved = first->window()->pos();
    first->close();
    ASSERT_TRUE(defaults.data(ItemConfigWindowController::kFrameAutosaveName));
    // A different item on purpose: the frame is kept under one key of the class, not under a key
    // per item.
    auto second = open(DockItem("Notes.txt", "/home/me/Notes.txt", DockItemType::application));
    EXPECT_EQ(second->window()->pos(), moved);
    // Both controllers go before the deferred deletions are delivered, and all of it happens while
    // the local services still exist.
    first.reset();
    second.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ItemConfigWindow, TheWindowKeepsItsSizeWhateverFrameWasKept) {
    ItemWindow first(report());
    QWidget* window = first.controller->window();
    // Equal minimum and maximum sizes pin the window, and QWidget::resize clamps to them, so the
    // 700 by 650 asked for below has no effect.
    EXPECT_EQ(window->minimumSize(), QSize(440, 400));
    EXPECT_EQ(window->maximumSize(), QSize(440, 400)) << "the user cannot resize it";
    window->resize(700, 650);
    EXPECT_EQ(window->size(), QSize(440, 400));
    // A frame of another size kept by an earlier build gives back only its place.
    QWidget stretched;
    // The widget is never shown; setGeometry alone gives saveGeometry a frame to write.
    stretched.setGeometry(120, 90, 800, 700);
    const QByteArray kept = stretched.saveGeometry();
    first.defaults.setData(ItemConfigWindowController::kFrameAutosaveName, Bytes(kept.begin(), kept.end()));
    first.controller->close();
    // Borrows the services of first. Being declared later, it is destroyed earlier, so they
    // outlive it.
    auto second = std::make_unique<ItemConfigWindowController>(
        report(), Uuid::generate(), ItemConfigCallbacks{},
        ItemConfigWindowController::Services{first.scheduler, first.notifications, first.defaults, {}});
    second->showWindow();
    EXPECT_EQ(second->window()->size(), QSize(440, 400));
}

}  // namespace
}  // namespace wharfside
