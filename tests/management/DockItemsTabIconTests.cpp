// The items tab's custom icons: the picker it opens, the icon written into the item, the editable
// thumbnail, the tip above the list, and the repair of folders recorded as applications.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "../support/Spin.h"
#include "../support/StallingFileIcons.h"
#include "ManagementTestSupport.h"
#include "model/CustomIconManager.h"
#include "platform/FileReaders.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "ui/items/CustomIconPickerSheet.h"
#include "ui/items/FolderConfigWindowController.h"
#include "ui/items/ItemConfigWindowController.h"
#include "ui/management/CustomIconTipBanner.h"
#include "ui/management/DockItemIconThumbnail.h"
#include "ui/management/DockItemRowView.h"
#include "ui/management/DockItemsTab.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// Joins a harness with one dock to an icon library in a temporary folder. The constructor does not
// make the tab: a test first sets the dock's elements, or swaps the icon service, and then calls
// open(). Members are destroyed in reverse order, so the harness goes before the icon library
// whose address it was given.
struct IconTab {
    IconTab() {
        h.app.dock.services.customIcons = &icons;
        CustomWindow& window = h.addDock("Tools");
        id = window.dockState().id();
        h.manager.updateDocksList();
    }
    // The settings windows the tab closed go at the next turn of the event loop, and their sheets
    // watch the process's notification centre with this harness's context until then: they go here,
    // before the harness, so that no later test's change reaches them.
    ~IconTab() {
        // Closing the tab is what queues the deletions, so it comes first. The call below then
        // carries them out for every object without running an event loop.
        tab.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void open() {
        // Both lookups are unchecked: the dock must be in the manager's list and have its model,
        // which the constructor sees to.
        tab = std::make_unique<DockItemsTab>(h.context, h.manager.docks()[0], *h.delegate->itemsModel(id));
    }
    void setElements(std::vector<DockElement> elements) {
        h.delegate->updateDockElements(std::move(elements), id, false);
    }
    // Reads the model afresh and returns a copy, so what a test holds from an earlier call does
    // not follow later changes.
    std::vector<DockItem> items() const { return h.delegate->itemsModel(id)->items(); }
    // Saves a plain red picture and returns its id. The picture is made in memory and nothing here
    // puts a file at the source path. As every pixel is the same opaque red, a test may compare
    // whichever one it likes.
    Uuid addIcon() {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return icons.saveIcon(image, {IconSource::SourceType::file, "/pics/red.png"});
    }

    TempFolder folder;
    platform::sim::ManualClock clock{Date{0}};
    // Built from the folder and the clock, so both must stay declared above it.
    CustomIconManager icons{folder / "icons", clock};
    ManagementHarness h;
    Uuid id;
    std::unique_ptr<DockItemsTab> tab;
};

// Both calls get the same old copy of the item, to show that the tab looks up the stored item and
// changes that one instead of writing the caller's copy back.
TEST(DockItemsTabIcons, ALibraryIconClearsTheTintAndShownNameWhileRevertingKeepsThem) {
    IconTab t;
    DockItem styled("Projects", (t.folder / "Projects").string(), DockItemType::folder);
    styled.iconTintColor = "#FF0000FF";
    styled.alwaysDisplayName = true;
    // Folder settings are not part of an icon change, and both are checked again after the new
    // icon is applied.
    styled.folderBrowser.columns = 6;
    styled.folderOpenWithAppBundleID = "org.example.Files";
    t.setElements({DockElement(styled)});
    t.open();
    const Uuid red = t.addIcon();

    // The item was given no custom icon, so there is nothing to take away, yet the revert is still
    // logged as done.
    t.tab->revertToOriginalIcon(styled);
    // ASSERT leaves the test here, so the lines below do not index into an empty list.
    ASSERT_EQ(t.items().size(), 1u);
    EXPECT_EQ(t.items()[0].iconTintColor, "#FF0000FF");
    EXPECT_TRUE(t.items()[0].alwaysDisplayName);
    EXPECT_TRUE(t.h.app.traces.contains("✅ Reverted Projects to original icon", "DockItemsTab"));

    // The item's current state changes, under the name it had when the picker opened.
    DockItem renamed = t.items()[0];
    renamed.name = "Renamed";
    t.setElements({DockElement(renamed)});
    t.tab->applyCustomIcon(red, styled);
    const DockItem applied = t.items()[0];
    EXPECT_EQ(applied.name, "Renamed");
    EXPECT_EQ(applied.customIconId, red);
    ASSERT_TRUE(applied.icon);
    EXPECT_EQ(applied.icon->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(applied.iconTintColor);
    EXPECT_FALSE(applied.alwaysDisplayName);
    EXPECT_EQ(applied.folderBrowser.columns, 6);
    EXPECT_EQ(applied.folderOpenWithAppBundleID, "org.example.Files");
    // The log uses the name in the caller's copy, Projects, although the stored item is called
    // Renamed by now.
    EXPECT_TRUE(t.h.app.traces.contains("✅ Custom icon applied to Projects", "DockItemsTab"));

    // An item no longer in the dock: nothing changes, nothing is said.
    t.setElements({});
    // Made only now, so the line logged by the first apply is not in this capture.
    platform::LogCapture later;
    t.tab->applyCustomIcon(red, styled);
    EXPECT_TRUE(t.items().empty());
    EXPECT_FALSE(later.mentions("Custom icon applied", "DockItemsTab"));
}

// Goes the whole way from the row's request to the model: changeIcon records the item and opens
// the window, the sheet inside it is driven directly, and the result is read back from the dock's
// items.
TEST(DockItemsTabIcons, TheRowOpensThePickerWhoseChoiceReachesTheItem) {
    IconTab t;
    const Uuid red = t.addIcon();
    DockItem mail("Mail", "/opt/mail.desktop", DockItemType::application);
    t.setElements({DockElement(mail)});
    t.open();
    t.tab->show();
    t.tab->changeIcon(mail);
    ASSERT_TRUE(t.tab->showIconPickerForItem());
    EXPECT_EQ(t.tab->showIconPickerForItem()->id, mail.id);
    // A QPointer turns null when its object is deleted, so the test can see that the window is
    // gone without touching freed memory.
    QPointer<QWidget> dialog = t.tab->iconPickerWindow();
    ASSERT_TRUE(dialog);
    auto* sheet = dialog->findChild<CustomIconPickerSheet*>();
    ASSERT_TRUE(sheet);
    sheet->chooseIcon(red);
    sheet->apply();
    // The window is deleted later, not inside apply(), so the pending deletions have to be sent
    // before the pointer can be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(t.tab->showIconPickerForItem());
    EXPECT_EQ(t.items()[0].customIconId, red);
}

// The items differ by what lies at their path. A and B are plain folders recorded as applications,
// and only they change, hence the 2 in the log. The editor entry, the text file and the missing
// path stay applications, and F is a folder item already.
TEST(DockItemsTabIcons, ApplicationItemsOnPlainFoldersBecomeFolderItemsOnceWhenTheTabAppears) {
    IconTab t;
    const fs::path plainA = t.folder / "A", plainB = t.folder / "B", file = t.folder / "notes.txt";
    fs::create_directories(plainA);
    fs::create_directories(plainB);
    writeText(file, "x");
    writeText(t.folder / "apps" / "editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    DockItem a("A", plainA.string(), DockItemType::application, std::string("org.example.A"));
    a.isRunning = true;
    // No icon in the library has this id, so the test checks that the recorded id survives the
    // repair, not that a picture is found for it.
    a.customIconId = Uuid::generate();
    a.iconTintColor = "#00FF00FF";
    a.folderBrowser.columns = 7;
    DockItem b("B", plainB.string(), DockItemType::application);
    DockItem app("Editor", (t.folder / "apps" / "editor.desktop").string(), DockItemType::application);
    DockItem text("notes", file.string(), DockItemType::application);
    DockItem gone("Gone", (t.folder / "gone").string(), DockItemType::application);
    DockItem folder("F", plainA.string(), DockItemType::folder);
    // B stands at index 2, and the wait below watches that item. A at index 0 is repaired in the
    // same pass, as the single log line with the count 2 shows.
    t.setElements({DockElement(a), DockElement(app), DockElement(b), DockElement(text), DockElement(gone),
                   DockElement(folder)});
    t.open();
    t.tab->show();
    t.h.settle(0);
    // The paths are looked at on a file reader.
    ASSERT_TRUE(
        spinUntil([&] { return t.items().size() == 6u && t.items()[2].type == DockItemType::folder; }));

    const auto lines = t.h.app.traces.messages("DockItemsTab");
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Repairing 2 misclassified folder item(s) for dock " + t.id.toString()),
              1);
    const auto items = t.items();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].id, a.id);
    EXPECT_EQ(items[0].type, DockItemType::folder);
    EXPECT_FALSE(items[0].bundleID);
    EXPECT_FALSE(items[0].isRunning);
    EXPECT_EQ(items[0].customIconId, a.customIconId);
    EXPECT_EQ(items[0].iconTintColor, a.iconTintColor);
    EXPECT_EQ(items[0].folderBrowser, FolderBrowserSettings()) << "default folder settings";
    EXPECT_FALSE(items[0].icon) << "none of its own: its views show the path's, read on a file reader";
    EXPECT_EQ(items[1].type, DockItemType::application) << "an application entry stays";
    EXPECT_EQ(items[2].type, DockItemType::folder);
    EXPECT_EQ(items[3].type, DockItemType::application) << "a file stays";
    EXPECT_EQ(items[4].type, DockItemType::application) << "a missing path stays";

    // Shown again: nothing left to repair, nothing said.
    t.tab->hide();
    t.tab->show();
    t.h.settle(0);
    // A look at the paths set off by the second showing would run on a file reader. Waiting up to
    // ten seconds for the readers and settling once more lets an unwanted second repair reach the
    // log; without that the count could be taken too early and pass.
    platform::fileReaders(plainA.string()).waitForDone(10000);
    t.h.settle(0);
    const auto again = t.h.app.traces.messages("DockItemsTab");
    EXPECT_EQ(std::count_if(again.begin(), again.end(),
                            [](const std::string& line) { return line.starts_with("Repairing "); }),
              1);
}

// Items on a disk that hangs: each row, the item settings window and the folder settings window
// come at once with a stand-in, never reading the path on the main thread, and show the desktop's
// picture once the disk answers.
// "Change Icon..." of an item's settings window: the picker is that window's, shows the picture the
// item shows (read from its path), and gives the window back its place in front when it closes.
TEST(DockItemsTabIcons, ThePickerOfAnItemsWindowIsThatWindowsAndShowsTheItemsPicture) {
    // Declared before the fixture and so destroyed after it, since the harness keeps the address
    // of the stalling service.
    platform::sim::ManualScheduler iconClock;
    StallingFileIcons stalling(iconClock);
    IconTab t;
    // Swapped before open(), so that the tab's first request for a picture already goes to the
    // stalling service.
    t.h.app.dock.services.icons = &stalling;
    DockItem report("Report", "/disk/stalled/Report.pdf", DockItemType::application);
    t.setElements({DockElement(report)});
    t.open();
    t.tab->show();
    // The item's settings window has to be open before the icon is asked for, because it is the
    // parent the picker is checked against.
    t.tab->configureItem(report);
    ItemConfigWindowController* settings = t.tab->itemConfigWindow(report.id);
    ASSERT_TRUE(settings && settings->window());
    t.tab->requestIconChange(report.id);
    QPointer<QWidget> dialog = t.tab->iconPickerWindow();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), settings->window());
    auto* sheet = dialog->findChild<CustomIconPickerSheet*>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->previewPicture()) << "a stand-in while the path is read";
    const QColor picture = stalling.picture().pixelColor(0, 0);
    EXPECT_NE(sheet->previewPicture()->pixelColor(sheet->previewPicture()->rect().center()), picture);
    // Lets the held reads finish. The picture then arrives through the event loop, so the test has
    // to spin until it shows.
    StallingFileIcons::release();
    ASSERT_TRUE(spinUntil([&] { return sheet->previewPicture()->pixelColor(0, 0) == picture; }));

    sheet->cancel();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(settings->isWindowVisible());
    // Activation is granted by the window system and may come after the picker has gone, so this
    // waits instead of checking once.
    EXPECT_TRUE(spinUntil([&] { return QApplication::activeWindow() == settings->window(); }));
    t.tab.reset();
}

TEST(DockItemsTabIcons, RowsAndSettingsWindowsOfItemsOnAHungDiskComeAtOnceAndShowThePictureOnceRead) {
    // Made first: the dock's views ask for pictures until they go.
    platform::sim::ManualScheduler iconClock;
    StallingFileIcons stalling(iconClock);
    IconTab t;
    t.h.app.dock.services.icons = &stalling;
    DockItem report("Report", "/disk/stalled/Report.pdf", DockItemType::application);
    DockItem box("Box", "/disk/stalled/Box", DockItemType::folder);
    // Read as red, green, blue, alpha: FF 00 00 FF is opaque red, the colour the tinted preview
    // must show at its centre below. With alpha first it would be blue.
    box.iconTintColor = "#FF0000FF";
    t.setElements({DockElement(report), DockElement(box)});
    QElapsedTimer clock;
    clock.start();
    t.open();
    t.tab->show();
    t.tab->configureItem(report);
    t.tab->configureItem(box);
    EXPECT_LT(clock.elapsed(), 1000) << "nothing waited on the disk";
    // The time above catches a wait of whatever kind; this counter also catches a read on the
    // calling thread that came back quickly.
    EXPECT_EQ(stalling.callingThreadReads(), 0);
    ItemConfigWindowController* reportWindow = t.tab->itemConfigWindow(report.id);
    FolderConfigWindowController* boxWindow = t.tab->folderConfigWindow(box.id);
    ASSERT_TRUE(reportWindow && boxWindow);
    EXPECT_TRUE(reportWindow->isWindowVisible() && boxWindow->isWindowVisible());

    const QColor colour = stalling.picture().pixelColor(0, 0);
    // Collects the thumbnails anew on each call, so no pointer is kept across a rebuild of the
    // list while the test spins.
    const auto thumbnails = [&] {
        std::vector<DockItemIconThumbnail*> found;
        for (int row = 0; row < t.tab->elementList()->count(); ++row)
            if (auto* view = qobject_cast<DockItemRowView*>(t.tab->rowView(row)))
                found.push_back(view->thumbnail());
        return found;
    };
    ASSERT_EQ(thumbnails().size(), 2u);
    for (auto* thumbnail : thumbnails()) {
        EXPECT_FALSE(thumbnail->icon().isNull()) << "a stand-in";
        EXPECT_NE(thumbnail->icon().pixelColor(thumbnail->icon().rect().center()), colour);
    }
    // Shrinks the header's picture to 8 by 8 and reads a pixel near the middle, so the check does
    // not depend on the size of the label's pixmap.
    const auto headerColour = [&] {
        return reportWindow->sheet()->headerIcon()->pixmap().toImage().scaled(8, 8).pixelColor(4, 4);
    };
    EXPECT_NE(headerColour(), colour);
    EXPECT_FALSE(boxWindow->sheet()->visibleNamePreviewIcon()->pixmap().isNull()) << "the folder's stand-in";

    StallingFileIcons::release();
    ASSERT_TRUE(spinUntil([&] {
        const auto shown = thumbnails();
        // The size is tested first because all_of is true for an empty range: without it, a moment
        // with no rows would count as success.
        return shown.size() == 2 && std::all_of(shown.begin(), shown.end(), [&](auto* thumbnail) {
                   return thumbnail->icon().pixelColor(0, 0) == colour;
               });
    }));
    // The settings window has a wait of its own, since the rows having their picture does not mean
    // the window has it too.
    ASSERT_TRUE(spinUntil([&] { return headerColour() == colour; }));
    const QImage tinted = boxWindow->sheet()->tintPreviewImage()->pixmap().toImage();
    EXPECT_EQ(tinted.pixelColor(tinted.rect().center()), QColor(Qt::red)) << "the folder's picture, tinted";
    EXPECT_EQ(stalling.callingThreadReads(), 0);
    t.tab.reset();
}

// The dismissal is kept in the defaults and not in the banner, so a second banner made from the
// same defaults starts out hidden.
TEST(DockItemsTabIcons, TheTipStaysAwayOnceDismissed) {
    IconTab t;
    platform::UserDefaults& defaults = t.h.app.store.defaults;
    CustomIconTipBanner fresh(defaults);
    EXPECT_FALSE(fresh.isHidden()) << "a new user sees it";
    auto* close = fresh.findChild<QToolButton*>("dockItems.customIconTip.close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->toolTip(), "Dismiss tip");
    close->click();
    EXPECT_TRUE(fresh.isHidden());
    EXPECT_EQ(defaults.boolValue("hideCustomIconTip"), true);
    CustomIconTipBanner later(defaults);
    EXPECT_TRUE(later.isHidden());
}

// The callback decides which kind a thumbnail is: one given a function is editable, one given an
// empty function is plain. Both take the press and the release, but only the editable one reports
// a change or lights up under the mouse.
TEST(DockItemsTabIcons, AnEditableThumbnailTakesItsClicksAndAPlainOneNone) {
    DockItem item("Mail", "/opt/mail.desktop", DockItemType::application);
    int changes = 0;
    DockItemIconThumbnail editable(item, QImage(), [&] { ++changes; });
    DockItemIconThumbnail plain(item, QImage(), {});
    EXPECT_EQ(editable.toolTip(), "Change icon");
    EXPECT_EQ(plain.toolTip(), "");
    EXPECT_EQ(plain.accessibleName(), "Change icon for Mail");
    for (DockItemIconThumbnail* thumbnail : {&editable, &plain}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(16, 16), QPointF(16, 16), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Qt reports the buttons still held after the event, so a release of the only button
        // carries none.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(16, 16), QPointF(16, 16), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(thumbnail, &press);
        QApplication::sendEvent(thumbnail, &release);
        // QWidget's own mouse handlers ignore these events, so finding them accepted means that
        // the thumbnail handled them itself.
        EXPECT_TRUE(press.isAccepted() && release.isAccepted()) << "the row never sees it";
    }
    // Each thumbnail was clicked once, and only the editable one has a callback to count it.
    EXPECT_EQ(changes, 1);
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(&editable, &enter);
    QApplication::sendEvent(&plain, &enter);
    EXPECT_TRUE(editable.isHighlighted());
    EXPECT_FALSE(plain.isHighlighted());
    EXPECT_EQ(editable.cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&editable, &leave);
    EXPECT_FALSE(editable.isHighlighted());
}

}  // namespace
}  // namespace wharfside::testing
