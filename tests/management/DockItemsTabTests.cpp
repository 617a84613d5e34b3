/*
 * Drives a DockItemsTab against a harness's dock and checks what adding, moving, removing and
 * listing elements does to the model, the stored file, the log and the alerts. The tests call the
 * tab directly or through its rows, buttons and drops, and then read the result from the
 * delegate's items model, which the tab's list follows. Tests that need installed applications
 * first make a PrivateApplications, which redirects the process's environment, so it has to exist
 * before anything looks applications up. Where a save matters, the stored file is deleted
 * beforehand, so that finding it afterwards proves that the call wrote it. The last test checks
 * the application lookups by themselves, without a tab.
 */
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>

#include "ManagementTestSupport.h"
#include "dock/items/ApplicationEntries.h"
#include "model/DockLayoutBounds.h"
#include "model/DockNotifications.h"
#include "model/WidgetRegistry.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"
#include "ui/management/DockItemRowView.h"
#include "ui/management/DockItemsTab.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// Installed applications in a data folder of the test's own, found through XDG_DATA_HOME while the
// fixture lives; $XDG_DATA_DIRS points nowhere, so nothing of the machine's is found.
class PrivateApplications {
  public:
    // Both old values are recorded before either variable is replaced, so the destructor can put
    // them back. The variables belong to the whole process, so the change is seen by all code that
    // runs while this object lives.
    PrivateApplications() {
        save("XDG_DATA_HOME");
        save("XDG_DATA_DIRS");
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (folder / kSystem).c_str(), 1);
    }
    ~PrivateApplications() {
        // A variable that was unset before is removed again instead of being set to an empty
        // string, so the environment ends up as it was found.
        for (const auto& [name, value] : saved_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }
    // Writes a minimal application entry and returns its path. The folder name picks the root: the
    // default is the user's data folder, kSystem the system's. For example, install("x.desktop",
    // "X Tool") writes data/applications/x.desktop under the temporary folder.
    fs::path install(const std::string& file, const std::string& name,
                     const std::string& folderName = "data") {
        const fs::path path = folder / folderName / "applications" / file;
        writeText(path, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n");
        return path;
    }

    // The system's data folder: a name that is no UTF-8 still names it.
    static constexpr const char* kSystem = "system\xff";
    TempFolder folder;

  private:
    // Keeps an unset variable as nullopt, since a std::string cannot be made from a null pointer.
    // The value is copied at once because a later setenv may make the pointer from getenv invalid.
    void save(const char* name) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// One dock named Tools with its tab already open. The tab is declared last and so destroyed first,
// while the harness whose context and model it was given is still there.
struct TabHarness {
    TabHarness() {
        CustomWindow& window = h.addDock("Tools");
        id = window.dockState().id();
        // Refreshes the manager's list, which the next line reads with docks()[0] and no check.
        h.manager.updateDocksList();
        tab = std::make_unique<DockItemsTab>(h.context, h.manager.docks()[0], *h.delegate->itemsModel(id));
    }
    std::vector<DockItem> items() const { return h.delegate->itemsModel(id)->items(); }

    ManagementHarness h;
    Uuid id;
    std::unique_ptr<DockItemsTab> tab;
};

// A link is resolved to the file it points to, so the three paths all name one entry. The first
// becomes the item and the other two are logged as existing already, which is the count of 2
// below.
TEST(DockItemsTabAdding, OneEntryChosenTwiceAndThroughALinkBecomesOneItemSavedAtOnce) {
    PrivateApplications apps;
    const fs::path editor = apps.install("org.example.Editor.desktop", "Editor");
    const fs::path link = apps.folder / "links" / "editor-link.desktop";
    fs::create_directories(link.parent_path());
    fs::create_symlink(editor, link);
    TabHarness t;
    platform::LogCapture log;
    const fs::path saved = t.h.app.store.primary();
    // Removed so that finding the file after the call proves a write and not a leftover from
    // making the dock.
    fs::remove(saved);

    t.tab->addURLs({editor.string(), editor.string(), link.string()}, "picker", true);

    const auto items = t.items();
    ASSERT_EQ(items.size(), 1u);
    const DockItem& item = items[0];
    // The item keeps the resolved path. The expected path is resolved as well, since the temporary
    // folder may itself lie behind a link.
    EXPECT_EQ(item.path, fs::weakly_canonical(editor).string());
    EXPECT_EQ(item.name, "Editor");
    // The bundle id is the entry's file name without .desktop, while the item's name comes from
    // the Name key inside the file.
    EXPECT_EQ(item.bundleID, "org.example.Editor");
    EXPECT_EQ(item.type, DockItemType::application);
    const auto lines = log.messages("DockItemsTab");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Item already exists in dock: " + item.path), 2);
    EXPECT_TRUE(log.contains("Batch add via picker: +1 -> 1 elements", "DockItemsTab"));
    ASSERT_TRUE(fs::exists(saved)) << "written before the call returns";
    EXPECT_NE(readText(saved).find("org.example.Editor"), std::string::npos);

    // What the dock holds already is left out on the next batch too, and nothing is written.
    fs::remove(saved);
    t.tab->addURLs({link.string()}, "drop", true);
    EXPECT_EQ(t.items().size(), 1u);
    EXPECT_FALSE(fs::exists(saved));
}

// Five paths give four items. The first path does not exist, but its file name matches an
// installed application, which is taken in its place. The last one matches nothing, so it is
// logged and left out without stopping the rest.
TEST(DockItemsTabAdding, PathsBecomeItemsByWhatTheyAre) {
    PrivateApplications apps;
    const fs::path installed = apps.install("x.desktop", "X Tool");
    // The same file name in the system's folder. The user's folder comes first, so the item must
    // be called X Tool and not Shadowed.
    apps.install("x.desktop", "Shadowed", PrivateApplications::kSystem);
    const fs::path folder = apps.folder / "Projects";
    fs::create_directories(folder);
    const fs::path note = apps.folder / "Notes.txt";
    writeText(note, "hello");
    const fs::path notAnApp = apps.folder / "fake.desktop";
    // The file ends in .desktop but its type is Link, so it is treated as a plain file: it keeps
    // its full file name as the name and gets no bundle id.
    writeText(notAnApp, "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
    TabHarness t;
    platform::LogCapture log;

    t.tab->addURLs({(apps.folder / "gone" / "x.desktop").string(), folder.string(), note.string(),
                    notAnApp.string(), (apps.folder / "gone" / "nothing.txt").string()},
                   "picker", true);

    struct Expected {
        std::string name;
        fs::path path;
        DockItemType type;
        std::optional<std::string> bundleID;
    };
    const std::vector<Expected> expected{
        {"X Tool", installed, DockItemType::application, "x"},
        {"Projects", folder, DockItemType::folder, std::nullopt},
        {"Notes.txt", note, DockItemType::application, std::nullopt},
        {"fake.desktop", notAnApp, DockItemType::application, std::nullopt},
    };
    const auto items = t.items();
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[i].name, expected[i].name);
        // Resolves both sides, so the check holds whichever form of the path the item stores.
        EXPECT_EQ(fs::weakly_canonical(items[i].path), fs::weakly_canonical(expected[i].path))
            << expected[i].name;
        EXPECT_EQ(items[i].type, expected[i].type) << expected[i].name;
        EXPECT_EQ(items[i].bundleID, expected[i].bundleID) << expected[i].name;
    }
    EXPECT_TRUE(log.contains("File does not exist: " + (apps.folder / "gone" / "nothing.txt").string(),
                             "DockItemsTab"));
    EXPECT_TRUE(log.contains("Batch add via picker: +4 -> 4 elements", "DockItemsTab"));
    ASSERT_EQ(t.tab->elementList()->count(), 4) << "the list follows the model";
    EXPECT_EQ(t.tab->elementList()->item(0)->text(), "X Tool");
}

// The harness answers the chooser with chosenItems. The first batch mixes a found and a missing
// path and adds the found one. The later two, one with only a missing path and one with nothing
// chosen, end without a batch line in the log.
TEST(DockItemsTabAdding, TheChooserFeedsTheBatchAndNothingFoundChangesNothing) {
    PrivateApplications apps;
    const fs::path editor = apps.install("editor.desktop", "Editor");
    TabHarness t;
    t.h.app.alerts.chosenItems = {editor.string(), (apps.folder / "missing").string()};
    t.tab->presentAddItemPanel();
    ASSERT_EQ(t.h.app.alerts.chooserTitles.size(), 1u);
    EXPECT_EQ(t.h.app.alerts.chooserTitles[0], "Select applications or folders to add to the dock");
    ASSERT_EQ(t.items().size(), 1u);

    // Starts after the first batch, whose own log line would otherwise make the last check fail.
    platform::LogCapture log;
    t.h.app.alerts.chosenItems = {(apps.folder / "missing").string()};
    t.tab->presentAddItemPanel();
    t.h.app.alerts.chosenItems = {};
    t.tab->presentAddItemPanel();
    EXPECT_EQ(t.items().size(), 1u);
    EXPECT_FALSE(log.mentions("Batch add via", "DockItemsTab"));
}

TEST(DockItemsTabAdding, DroppedFilesAreAddedOnTheNextTurnAndOtherDropsAreRefused) {
    PrivateApplications apps;
    const fs::path note = apps.folder / "Notes.txt";
    writeText(note, "hello");
    TabHarness t;
    platform::LogCapture log;

    QMimeData text;
    text.setText("just words");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t.tab.get(), &enter);
    EXPECT_FALSE(enter.isAccepted()) << "only files are taken";

    QMimeData files;
    // One local file is enough for the drag to be taken. The web address beside it is passed over,
    // which is why the log below says +1 and not +2.
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(note.string())), QUrl("https://example.org/")});
    QDragEnterEvent entered(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t.tab.get(), &entered);
    EXPECT_TRUE(entered.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t.tab.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(t.items().empty()) << "the drop's source is answered first";
    // Runs what is due without moving the time on. The drop only schedules the adding, so the dock
    // is still empty before this line.
    t.h.app.scheduler.advance(0);
    ASSERT_EQ(t.items().size(), 1u);
    EXPECT_EQ(t.items()[0].name, "Notes.txt");
    EXPECT_TRUE(log.contains("Batch add via drop: +1 -> 1 elements", "DockItemsTab"));
}

// A batch larger than the room the dock has left: what fits goes in as one change of the model, the
// tab's list is made once for it, the file is written once, and the user is told what was left out;
// a full dock takes nothing from any of the tab's roads.
TEST(DockItemsTabAdding, ABatchPastTheBoundAddsWhatFitsInOneChangeAndFullDocksTakeNothing) {
    TempFolder files;
    std::vector<std::string> paths;
    for (int i = 0; i < 300; ++i) {
        paths.push_back((files / ("file" + std::to_string(i) + ".txt")).string());
        writeText(paths.back(), "x");
    }
    TabHarness t;
    CustomWindow& other = t.h.addDock("Other");
    t.h.manager.updateDocksList();
    std::vector<DockElement> existing;
    // The bound is 256, so 156 kept items leave room for 100. Of the 300 files offered, 100 go in
    // and 200 are left out, the numbers the alert gives below.
    for (std::size_t i = 0; i < kMaximumElementsPerDock - 100; ++i)
        existing.emplace_back(
            DockItem("Kept " + std::to_string(i), "/kept/" + std::to_string(i), DockItemType::application));
    t.h.delegate->updateDockElements(existing, t.id, true);
    t.h.settle(1);
    // Counting starts once the set-up has settled, so the change and the rebuild it caused itself
    // are not included.
    int modelChanges = 0, rebuilds = 0;
    QObject::connect(t.h.delegate->itemsModel(t.id), &DockItemsModel::elementsChanged,
                     [&] { ++modelChanges; });
    QObject::connect(t.tab->elementList()->model(), &QAbstractItemModel::modelReset, [&] { ++rebuilds; });
    t.h.app.alerts.shown.clear();

    t.tab->addURLs(paths, "picker", true);
    t.h.settle(1);
    EXPECT_EQ(t.items().size(), kMaximumElementsPerDock);
    // Files are taken in the order given: file0 to file99 fill the 100 free places, so the
    // hundredth is the last item.
    EXPECT_EQ(t.items().back().name, "file99.txt");
    // One signal for the 100 new items. Adding them one at a time would give 100 signals, with as
    // many rebuilds of the list.
    EXPECT_EQ(modelChanges, 1);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(t.tab->elementList()->count(), int(kMaximumElementsPerDock));
    ASSERT_EQ(t.h.app.alerts.shown.size(), 1u);
    EXPECT_EQ(t.h.app.alerts.shown[0].message, "Some Items Not Added");
    EXPECT_EQ(t.h.app.alerts.shown[0].informativeText,
              "Added 100 of 300 items to \"Tools\": a dock holds at most 256 items and widgets, so 200 were "
              "left out.");

    // Full now: a file, a widget, a copy or a move from another dock are refused, each saying so.
    const std::string saved = readText(t.h.app.store.primary());
    t.h.delegate->updateDockElements({DockElement(DockItem("Loose", "/loose", DockItemType::application))},
                                     other.dockState().id(), true);
    // Read back from the model, so the copy and the move below are given the element just as the
    // other dock holds it.
    const DockElement loose = t.h.delegate->itemsModel(other.dockState().id())->elements()[0];
    auto otherTab = std::make_unique<DockItemsTab>(t.h.context, t.h.manager.docks()[1],
                                                   *t.h.delegate->itemsModel(other.dockState().id()));
    t.h.app.alerts.shown.clear();
    // The alerts are compared as a list further down, so the order of these calls must match the
    // order of the expected messages.
    const std::function<void()> roads[] = {
        [&] { t.tab->addURLs({paths[299]}, "drop", true); },
        [&] { t.tab->addWidget(*WidgetRegistry::shared().metadata("com.wharfside.widget.spacer")); },
        [&] { otherTab->copyToDock(loose, t.id); },
        [&] { otherTab->moveToDock(loose, t.id); },
    };
    for (const auto& road : roads) road();
    t.h.settle(1);
    EXPECT_EQ(t.items().size(), kMaximumElementsPerDock);
    EXPECT_EQ(t.h.delegate->itemsModel(t.id)->elements().size(), kMaximumElementsPerDock);
    // A refused move must leave its element in the dock it came from. If it were taken out before
    // the full dock refused it, it would be lost.
    EXPECT_EQ(t.h.delegate->itemsModel(other.dockState().id())->elements().size(), 1u) << "not moved away";
    EXPECT_EQ(t.h.app.alerts.messages(),
              (std::vector<std::string>{"Items Not Added", "Widget Not Added", "Not Copied", "Not Moved"}));
    for (const auto& alert : t.h.app.alerts.shown)
        EXPECT_EQ(alert.informativeText,
                  "The dock \"Tools\" holds at most 256 items and widgets. Remove some to make room.");
}

// Counts the "wharfSide.dockItemsChanged" notices posted while it lives.
struct ItemsChangedCount {
    // The observer captures this, so the object has to stay at one address for as long as it is
    // registered.
    ItemsChangedCount()
        : registration(
              platform::NotificationCenter::shared(),
              platform::NotificationCenter::shared().addObserver(
                  DockNotifications::dockItemsChanged, [this](const platform::Notification&) { ++count; })) {}
    // Declared before the registration, so it is ready when the first notice comes and is still
    // there when the observer is removed.
    int count = 0;
    platform::ObserverRegistration registration;
};

// Makes one application item for each letter, in order: "AB" gives A at /opt/A and B at /opt/B.
// Together with letters() it lets a test write the order of a dock as a plain string.
std::vector<DockElement> lettered(const std::string& letters) {
    std::vector<DockElement> elements;
    for (const char letter : letters)
        elements.emplace_back(
            DockItem(std::string(1, letter), "/opt/" + std::string(1, letter), DockItemType::application));
    return elements;
}

// Joins the names back into a string. The item pointer is not checked, so the list must not
// contain widgets.
std::string letters(const std::vector<DockElement>& elements) {
    std::string text;
    for (const auto& element : elements) text += element.item()->name;
    return text;
}

// A destination is a gap between rows, counted before anything is taken out, and not the final
// index. Moving row 0 of ABC to 2 puts A in the gap before C and gives BAC. Moving it to 1 means
// the gap right behind A itself, so the order stays. Several rows land together in their old
// order: rows 0 and 2 of ABCD moved to 4 give BDAC.
TEST(DockItemsTabReordering, RowsMoveByTheOffsetsRuleAndEveryMoveIsSavedAndAnnounced) {
    struct Case {
        std::string before;
        std::vector<int> offsets;
        int destination;
        std::string after;
        std::string asked;
    };
    const std::vector<Case> cases{
        {"ABC", {0}, 2, "BAC", "[0] to 2"},         {"ABC", {2}, 0, "CAB", "[2] to 0"},
        {"ABC", {0}, 1, "ABC", "[0] to 1"},         {"ABC", {1}, 1, "ABC", "[1] to 1"},
        {"ABCD", {0, 2}, 4, "BDAC", "[0, 2] to 4"}, {"ABCDE", {3, 0}, 2, "BADCE", "[0, 3] to 2"},
    };
    TabHarness t;
    const fs::path saved = t.h.app.store.primary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " " + c.asked);
        t.h.delegate->updateDockElements(lettered(c.before), t.id, true);
        // The file is removed, and the counter and the log capture are made, only after the case's
        // list is in place. What the set-up saves, posts and logs is therefore not taken for the
        // work of the move.
        fs::remove(saved);
        ItemsChangedCount posted;
        platform::LogCapture log;
        // Offsets may come unsorted. The last case passes 3 and 0, which the log shows as [0, 3].
        // Without A and D the rows are B, C, E; gap 2 lay between B and C, so A and D go in there
        // and the result is BADCE.
        t.tab->moveElements(c.offsets, c.destination);
        const auto now = t.h.delegate->itemsModel(t.id)->elements();
        EXPECT_EQ(letters(now), c.after);
        EXPECT_GE(posted.count, 1) << "announced also when the order stays";
        EXPECT_TRUE(fs::exists(saved)) << "saved before the call returns";
        std::string order;
        for (const auto& element : now) order += (order.empty() ? "" : ", ") + element.id().toString();
        EXPECT_EQ(
            log.messages("DockItemsTab"),
            (std::vector<std::string>{"Moving elements from " + c.asked, "New order: [" + order + "]",
                                      "✅ Elements reordered: " + std::to_string(now.size()) + " total"}));
    }
}

TEST(DockItemsTabRemoving, EveryElementWithTheIdGoesAndAMissingOneStillWritesTheList) {
    TabHarness t;
    t.tab->setLoadState(false, std::nullopt);
    auto elements = lettered("ABC");
    // A copy of the first element, with the same id, so the dock holds A, B, C, A. One removal
    // takes both copies of A and leaves BC.
    elements.push_back(elements[0]);
    t.h.delegate->updateDockElements(elements, t.id, true);
    const fs::path saved = t.h.app.store.primary();
    platform::LogCapture log;

    t.tab->removeElement(elements[0]);
    EXPECT_EQ(letters(t.h.delegate->itemsModel(t.id)->elements()), "BC");
    EXPECT_TRUE(log.contains("Element removed: " + elements[0].id().toString(), "DockItemsTab"));

    fs::remove(saved);
    ItemsChangedCount posted;
    // Nothing in the list has this id any more, so the order stays BC, but the list is still saved
    // and one notice is posted.
    t.tab->removeElement(elements[0]);
    EXPECT_EQ(letters(t.h.delegate->itemsModel(t.id)->elements()), "BC");
    EXPECT_EQ(posted.count, 1);
    EXPECT_TRUE(fs::exists(saved));

    // The vector was made before the removals and does not follow the model. Its old elements
    // still serve here, because an element is matched by its id.
    t.tab->removeElement(elements[1]);
    t.tab->removeElement(elements[2]);
    EXPECT_TRUE(t.h.delegate->itemsModel(t.id)->elements().empty());
    EXPECT_EQ(t.tab->currentState()->objectName(), "dockItems.empty");
    EXPECT_EQ(t.h.delegate->docks().size(), 1u) << "the dock stays, empty";
}

// The dock is removed while its tab stays open, so both calls have to look the model up again and
// stop when there is none.
TEST(DockItemsTabRemoving, WithoutTheDocksModelNothingChangesAndOnlyTheMoveSaysWhatItWasAsked) {
    TabHarness t;
    t.h.delegate->updateDockElements(lettered("AB"), t.id, true);
    // Taken while the dock still has its model, as the removal further down needs an element to
    // name.
    const DockElement first = t.h.delegate->itemsModel(t.id)->elements()[0];
    t.h.delegate->removeDock(*t.h.delegate->docks()[0]);
    ItemsChangedCount posted;
    platform::LogCapture log;
    t.tab->moveElements({0}, 2);
    t.tab->removeElement(first);
    const std::string missing = "❌ No items model for dock " + t.id.toString();
    // The move logs its request before it looks for the model, while the removal says nothing
    // first. That gives one request line and then the missing line twice, once for each call.
    EXPECT_EQ(log.messages("DockItemsTab"),
              (std::vector<std::string>{"Moving elements from [0] to 2", missing, missing}));
    EXPECT_EQ(posted.count, 0);
}

TEST(DockItemsTabRows, EachElementGetsItsRowWhichRemovesIt) {
    TabHarness t;
    t.h.delegate->updateDockElements(lettered("ABC"), t.id, true);
    QListWidget* list = t.tab->elementList();
    ASSERT_EQ(list->count(), 3);
    // With InternalMove the list accepts only its own rows. Files from outside are dropped on the
    // tab itself.
    EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
    // A row need not be an item row, as a widget of an unknown type gets another kind, so the cast
    // has to be checked before use.
    auto* row = qobject_cast<DockItemRowView*>(t.tab->rowView(2));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->item().name, "C");

    // The remove button of a row takes its element out.
    row->findChild<QToolButton*>("dockItems.removeButton")->click();
    EXPECT_EQ(letters(t.h.delegate->itemsModel(t.id)->elements()), "AB");
    // The click has taken away the very row that was clicked, so the row pointer must not be used
    // from here on.
    ASSERT_EQ(list->count(), 2);
}

// The dock is written to storage and restored from there, so a widget type that is not registered
// reaches it as stored data. Such a widget is kept with the delegate's unread widgets, and the tab
// still gives it a row.
TEST(DockItemsTabRows, AWidgetOfAnUnknownTypeIsListedInItsPlaceAndCanOnlyBeRemoved) {
    ManagementHarness h;
    DockDataV5 data;
    DockDataV5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.metadata = {"Work", Date{}, Date{}};
    dock.behavior.isVisible = true;
    for (const char* name : {"A", "B"}) {
        DockDataV5::DockItem item;
        item.id = Uuid::generate();
        item.name = name;
        item.path = std::string("/opt/") + name;
        dock.elements.push_back({item});
    }
    const Uuid unknown = Uuid::generate();
    // Goes between A and B, at index 1, and that is the place its row must have in the list.
    dock.elements.insert(dock.elements.begin() + 1,
                         {DockDataV5::WidgetData{unknown, "com.example.widget.unknown", Bytes{}}});
    data.docks.push_back(dock);
    h.app.persistence.save(data);
    h.delegate->restoreDocks();
    h.manager.updateDocksList();
    ASSERT_EQ(h.manager.docks().size(), 1u);
    EXPECT_EQ(h.manager.docks()[0].itemCount, 2);
    EXPECT_EQ(h.manager.docks()[0].widgetCount, 1) << "counted, not \"2 items\"";
    DockItemsTab tab(h.context, h.manager.docks()[0], *h.delegate->itemsModel(dock.id));
    tab.setLoadState(false, std::nullopt);

    QListWidget* list = tab.elementList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "Unknown widget (com.example.widget.unknown)");
    // A can be dragged around the others, but this row cannot be picked up itself, unlike the
    // ordinary item at index 2.
    EXPECT_FALSE(list->item(1)->flags() & Qt::ItemIsDragEnabled) << "it keeps its stored place";
    EXPECT_TRUE(list->item(2)->flags() & Qt::ItemIsDragEnabled);
    QWidget* row = tab.rowView(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->objectName(), "dockItems.unknownWidgetRow.com.example.widget.unknown");
    EXPECT_FALSE(row->findChild<QToolButton*>("dockItems.configureButton"));

    ItemsChangedCount posted;
    row->findChild<QToolButton*>("dockItems.removeButton")->click();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "B");
    // The removal has to reach the delegate's unread widgets as well, not just the row, or the
    // widget would still be held for the dock.
    EXPECT_TRUE(h.delegate->unreadWidgets(dock.id).empty());
    EXPECT_EQ(posted.count, 1);
    // Saved at once: the stored dock has only its two items.
    const auto stored = h.app.persistence.loadDockData();
    ASSERT_EQ(stored.docks.size(), 1u);
    EXPECT_EQ(stored.docks[0].elements.size(), 2u);
}

TEST(DockItemsTabStates, TheEmptyPaneBrowsesForAppsAndTheOtherDocksAreTheDestinations) {
    TabHarness t;
    t.tab->setLoadState(false, std::nullopt);
    QWidget* empty = t.tab->currentState();
    EXPECT_EQ(empty->objectName(), "dockItems.empty");
    QStringList texts;
    for (const QLabel* label : empty->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("No items in this dock"));
    EXPECT_TRUE(texts.contains("Drag apps or folders here to add them"));
    auto* browse = empty->findChild<QPushButton*>("dockItems.browseButton");
    ASSERT_TRUE(browse);
    EXPECT_EQ(browse->text(), "Browse for Apps");
    // Only the opening of the chooser is checked. No items are set for it to return, so the dock
    // stays empty for the rest of the test.
    browse->click();
    EXPECT_EQ(t.h.app.alerts.chooserTitles.size(), 1u) << "the same chooser as \"Add Item\"";

    // A dock is not a destination for its own elements: with Tools alone the list is empty, and
    // Tools is still left out once Second and Third are there.
    EXPECT_TRUE(t.tab->destinationDocks().empty());
    t.h.addDock("Second");
    t.h.addDock("Third");
    t.h.manager.updateDocksList();
    std::vector<std::string> names;
    for (const auto& dock : t.tab->destinationDocks()) names.push_back(dock.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Second", "Third"}));
}

// The user's folder and the system's both hold a tool.desktop, and only the system's has
// other.desktop, so each lookup shows which folder was asked first.
TEST(ApplicationEntriesTest, NamesAndLookupsFollowTheApplicationFolders) {
    PrivateApplications apps;
    const fs::path own = apps.install("tool.desktop", "Own Tool");
    apps.install("tool.desktop", "System Tool", PrivateApplications::kSystem);
    const fs::path systemOnly = apps.install("other.desktop", "Other", PrivateApplications::kSystem);

    // An ending of .desktop is recognised in upper or lower case and kept as written. Another
    // ending is replaced, so tool.sh gives tool.desktop, and a bare name gets the ending added.
    // The root has no file name, and the result is empty.
    const std::vector<std::pair<std::string, std::string>> names{
        {"/x/Tool.desktop", "Tool.desktop"},
        {"/x/Tool.DESKTOP", "Tool.DESKTOP"},
        {"/x/tool", "tool.desktop"},
        {"/x/tool.sh", "tool.desktop"},
        {"/", ""},
    };
    for (const auto& [path, name] : names) EXPECT_EQ(applicationBundleName(path), name) << path;

    // Only the file name counts in the lookup; nothing exists under /gone. The path of the second
    // lookup has no ending, and its name is completed to other.desktop first.
    EXPECT_EQ(installedApplicationMatching("/gone/tool.desktop"), own) << "the user's own folder first";
    EXPECT_EQ(installedApplicationMatching("/gone/other"), systemOnly);
    EXPECT_FALSE(installedApplicationMatching("/gone/none.desktop"));
    EXPECT_TRUE(isApplicationBundle(own));
    EXPECT_FALSE(isApplicationBundle(apps.folder.path()));
    EXPECT_FALSE(isPackageDirectory(apps.folder.path()));

    const auto listed = installedApplications();
    ASSERT_EQ(listed.size(), 2u) << "a file found twice is taken from the first folder";
    // Other comes from the system's folder and Own Tool from the user's, which is searched first,
    // so the list is ordered by name and not by folder.
    EXPECT_EQ(listed[0].name, "Other");
    EXPECT_EQ(listed[1].name, "Own Tool");
    // Spaces around the query are dropped and case does not matter, so "  own " finds Own Tool. An
    // empty query keeps the whole list, and one that matches nothing gives an empty list.
    EXPECT_EQ(filterApplications(listed, "  own "), (std::vector<ApplicationEntry>{listed[1]}));
    EXPECT_EQ(filterApplications(listed, ""), listed);
    EXPECT_TRUE(filterApplications(listed, "zzz").empty());
}

}  // namespace
}  // namespace wharfside::testing
