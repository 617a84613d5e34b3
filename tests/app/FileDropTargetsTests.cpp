// Every place of the program's windows that takes dropped files keeps what it was given as the files
// they are: a name that is no UTF-8, or that holds what an address or a list treats specially. The
// places are found in the windows themselves (a dock of every item kind and every registered widget
// type, and the Manager), so a place that takes files and that no row below drives fails here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPointer>
#include <any>
#include <functional>
#include <map>
#include <set>

#include "../support/FileNameBytes.h"
#include "../support/Spin.h"
#include "../support/StalledDisk.h"
#include "AppDelegateTestSupport.h"
#include "app/FolderPanels.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/IconView.h"
#include "dock/views/WidgetView.h"
#include "model/WidgetRegistry.h"
#include "platform/FileIcons.h"
#include "platform/FileURLs.h"
#include "platform/MainThreadFileCalls.h"
#include "platform/PathQuestions.h"
#include "widgets/WidgetFamilies.h"
#include "widgets/shelf/ShelfDataSourceStore.h"
#include "widgets/stacks/DockFolderConfiguration.h"
#include "widgets/trash/TrashDataSource.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"
#include "widgets/trash/TrashWidget.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// The program with one dock of an application, a folder and a widget of every registered type, and
// the Manager's Items tab of that dock.
struct DropWorld {
    ~DropWorld() { panels.reset(); }
    DropWorld() {
        registerWidgetViews();
        giveWidgetsAKeyring();
        app.dock.services = DockServices::standard(app.sim.applications);
        // A refusal is recorded, not shown: a modal alert would hold the drop that made it.
        app.dock.services.alerts = &app.alerts;
        writeDesktopEntry(editor, "Type=Application\nName=Editor\nExec=editor %F\n");
        app.sim.applications->setLaunchableFiles({editor});
        fs::create_directories(into);
        AppDelegate& delegate = app.make();
        // As the program makes them at start: an app stack stores what it takes through its panel.
        panels = std::make_unique<FolderPanels>(app.sim.platform, app.dock);
        delegate.makeNewDock(false);
        dock = delegate.docks()[0]->dockState().id();
        std::vector<DockElement> elements = {DockItem("Editor", editor.string(), DockItemType::application),
                                             DockItem("Into", into.string(), DockItemType::folder)};
        for (const auto& metadata : WidgetRegistry::shared().allMetadata())
            elements.emplace_back(
                (*WidgetRegistry::shared().factory(metadata.identifier))(Uuid::generate(), std::nullopt));
        model().setElements(elements);
        app.scheduler.advance(1);
        delegate.showManagementWindow(dock, "items");
        app.scheduler.advance(1);
    }
    DockItemsModel& model() { return *app.delegate->itemsModel(dock); }
    // The paths of the dock's items after the first two.
    std::vector<fs::path> addedItems() {
        std::vector<fs::path> paths;
        for (const auto& element : model().elements())
            if (const DockItem* item = element.item(); item && item->path != editor && item->path != into)
                paths.emplace_back(item->path);
        return paths;
    }
    template <class C>
    C widgetConfiguration(const std::string& identifier) {
        for (const auto& element : model().elements())
            if (const AnyDockWidget* widget = element.widget();
                widget && widget->metadata().identifier == identifier)
                return std::any_cast<C>(widget->configuration());
        throw std::runtime_error("no widget " + identifier);
    }
    void clearAddedItems() {
        std::vector<DockElement> kept;
        for (const auto& element : model().elements())
            if (!element.item() || element.item()->path == editor || element.item()->path == into)
                kept.push_back(element);
        model().setElements(kept);
    }

    TempFolder work;
    fs::path editor = work / "applications" / "org.example.Editor.desktop";
    fs::path into = work / "into";
    AppHarness app;
    std::unique_ptr<FolderPanels> panels;
    Uuid dock;
};

// A place that takes files and what it found in the windows: the widget type whose view it is part
// of, else the program's own class it is, with the kind of the item an icon stands for.
std::string dropPlaceOf(QWidget* widget) {
    for (QWidget* at = widget; at; at = at->parentWidget())
        if (auto* host = qobject_cast<WidgetView*>(at)) return host->widget().metadata().identifier;
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (auto* icon = qobject_cast<IconView*>(at))
            return std::string("icon of ") + std::string(toRaw(icon->item().type));
        const std::string name = at->metaObject()->className();
        if (name.starts_with("wharfside::")) return name.substr(std::string("wharfside::").size());
    }
    return widget->metaObject()->className();
}

std::unique_ptr<QMimeData> fileDragData(const std::vector<fs::path>& files) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& file : files) urls.push_back(platform::fileURL(file));
    data->setUrls(urls);
    return data;
}

// Every place of the program's windows that a drag of files over it is answered as taken, by place.
std::map<std::string, QWidget*> placesTakingFiles(const fs::path& sample) {
    std::map<std::string, QWidget*> places;
    // A drag over one place may take down others (a panel shown in place of another).
    std::vector<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets()) widgets.emplace_back(widget);
    for (QWidget* widget : widgets) {
        if (!widget || !widget->acceptDrops()) continue;
        const auto data = fileDragData({sample});
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        if (enter.isAccepted()) places.emplace(dropPlaceOf(widget), widget);
    }
    return places;
}

// A drag over the place and a drop there, as a user's would arrive; whether the drop was taken.
bool dropFiles(QWidget& place, const std::vector<fs::path>& files) {
    const auto data = fileDragData(files);
    const QPoint at(place.width() / 2, place.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&place, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&place, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&place, &dropped);
    return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
}

// What a place keeps of a file dropped on it: the name it keeps the file under (the name of the path
// it keeps, or of the entry it made), and where the file's bytes are now.
struct HeldFile {
    std::string name;
    fs::path file;
};
HeldFile heldAt(const fs::path& path) {
    return {path.filename().string(), path};
}

// What a place holds of the files dropped on it, once it took them; empty when the program did not
// get there in time.
using Driver = std::function<std::vector<HeldFile>(DropWorld& world, const std::vector<fs::path>& files)>;

std::vector<HeldFile> heldWithin(DropWorld& world, std::size_t count,
                                 const std::function<std::vector<HeldFile>()>& held) {
    std::vector<HeldFile> found;
    spinUntil(
        [&] {
            // The program's own timers run as the user's would.
            world.app.scheduler.advance(0.1);
            return (found = held()).size() >= count;
        },
        10000);
    return found;
}

bool droppedAmong(const std::vector<fs::path>& files, const std::string& path) {
    return std::find(files.begin(), files.end(), fs::path(path)) != files.end();
}

std::vector<HeldFile> shelfHolds(DropWorld& world, ShelfKind kind, const std::vector<fs::path>& files) {
    ShelfDataSource& shelf = ShelfDataSourceStore::shared().dataSource(kind);
    return heldWithin(world, files.size(), [&] {
        shelf.waitForTransfers();
        std::vector<HeldFile> held;
        for (const auto& item : shelf.items())
            if (const auto stored = shelf.storage().fileURL(item);
                stored && droppedAmong(files, item.originalPath))
                held.push_back({item.originalName, *stored});
        return held;
    });
}

std::vector<HeldFile> dockItemsHold(DropWorld& world, const std::vector<fs::path>& files) {
    return heldWithin(world, files.size(), [&] {
        std::vector<HeldFile> held;
        for (const auto& path : world.addedItems()) held.push_back(heldAt(path));
        return held;
    });
}

const std::map<std::string, Driver>& dropDrivers() {
    static const std::map<std::string, Driver> rows = {
        {"ContentView", dockItemsHold},
        {"DockItemsTab", dockItemsHold},
        {"icon of application",
         [](DropWorld& world, const std::vector<fs::path>& files) {
             return heldWithin(world, files.size(), [&] {
                 std::vector<HeldFile> opened;
                 for (const auto& launch : world.app.sim.applications->fileLaunches())
                     for (const auto& target : launch.targets) opened.push_back(heldAt(target));
                 return opened;
             });
         }},
        {"icon of folder",
         [](DropWorld& world, const std::vector<fs::path>& files) {
             return heldWithin(world, files.size(), [&] {
                 std::vector<HeldFile> moved;
                 for (const auto& entry : fs::directory_iterator(world.into))
                     moved.push_back(heldAt(entry.path()));
                 return moved;
             });
         }},
        {"com.wharfside.widget.dockfolder",
         [](DropWorld& world, const std::vector<fs::path>& files) {
             return heldWithin(world, files.size(), [&] {
                 // As stored and read back.
                 const auto stored = decodeJsonText<DockFolderConfiguration>(writeJson(encodeJson(
                     world.widgetConfiguration<DockFolderConfiguration>("com.wharfside.widget.dockfolder"))));
                 std::vector<HeldFile> held;
                 for (const auto& item : stored.items) held.push_back(heldAt(item.path));
                 return held;
             });
         }},
        {"com.wharfside.widget.trash",
         [](DropWorld& world, const std::vector<fs::path>& files) {
             const TrashServices trash = TrashWidget::sharedServices();
             return heldWithin(world, files.size(), [&] {
                 std::vector<HeldFile> held;
                 if (const auto records = trash.metadataService->loadMetadata())
                     for (const auto& record : records->files)
                         if (droppedAmong(files, record.originalPath))
                             held.push_back({record.fileName,
                                             trash.fileManager->trashFolderURL() / record.trashedFileName});
                 return held;
             });
         }},
        {"com.wharfside.widget.shelf",
         [](DropWorld& world, const std::vector<fs::path>& files) {
             return shelfHolds(world, ShelfKind::personal, files);
         }},
        {"com.wharfside.widget.shelf.cloud",
         [](DropWorld& world, const std::vector<fs::path>& files) {
             return shelfHolds(world, ShelfKind::cloud, files);
         }},
    };
    return rows;
}

TEST(FileDropTargets, EveryPlaceThatTakesFilesHoldsTheFilesItWasGiven) {
    DropWorld world;
    const fs::path sample = world.work / "sample.txt";
    writeText(sample, "sample");
    const auto places = placesTakingFiles(sample);
    for (const auto& [place, widget] : places)
        if (!dropDrivers().contains(place))
            ADD_FAILURE() << place << " takes dropped files, and no row drives it";
    for (const auto& [place, driver] : dropDrivers()) {
        if (!places.contains(place)) {
            ADD_FAILURE() << place << " is driven, but nothing in the windows takes files as it";
            continue;
        }
        const fs::path folder = world.work / "dropped" / place;
        std::vector<fs::path> files;
        for (const auto& [what, name] : fileNamesOfAnyBytes()) {
            files.push_back(folder / name);
            writeText(files.back(), name);
        }
        ASSERT_TRUE(dropFiles(*places.at(place), files))
            << place << " refused the drop or answered it as a move";
        const auto held = driver(world, files);
        EXPECT_EQ(world.app.alerts.messages(), std::vector<std::string>{}) << place;
        world.app.alerts.shown.clear();
        std::set<std::string> names;
        for (const auto& [name, file] : held) {
            // The file itself, whatever folder it went to: it holds its own name.
            names.insert(name);
            EXPECT_EQ(fs::exists(file) ? readText(file) : std::string("(gone)"), name) << place;
        }
        for (const auto& [what, name] : fileNamesOfAnyBytes())
            EXPECT_TRUE(names.contains(name)) << place << " does not hold the file of " << what;
        world.clearAddedItems();
    }
}

// What a place is given is read away from the main thread: its kind, its type, its picture in the
// place's panel or icon. Local files first: the program keeps its rule as it runs and records each file
// call of the main thread instead of ending, and none may name a dropped file. Then a file of a disk that
// stopped answering: the disk records the thread that asked each question, none may be the main one,
// and the windows go on turning meanwhile.
TEST(FileDropTargets, EveryPlaceThatTakesFilesReadsThemAwayFromTheMainThread) {
    const StalledDisk disk(STALLED_FS_SCRIPT);
    // The program's own gateway, with its question threads, rather than the tests' stand-in that
    // answers on the asking thread.
    struct AskingTheDisk {
        platform::PathQuestions* before = &platform::PathQuestions::shared();
        AskingTheDisk() { platform::PathQuestions::setShared(&platform::PathQuestions::disk()); }
        ~AskingTheDisk() { platform::PathQuestions::setShared(before); }
    } asking;
    DropWorld world;
    const fs::path sample = world.work / "sample.txt";
    writeText(sample, "sample");
    const auto settle = [&](int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            world.app.scheduler.advance(0.05);
            spinFor(50);
        }
    };
    platform::MainThreadFileCalls::keep({});
    platform::MainThreadFileCalls::recordInsteadOfEnding(true);
    for (const auto& [place, driver] : dropDrivers()) {
        // Found anew each time: a drop may rebuild the views.
        const auto places = placesTakingFiles(sample);
        if (!places.contains(place)) continue;  // the test above names it
        const fs::path folder = world.work / "read" / place;
        const std::vector<fs::path> files = {folder / "photo.png", folder / "notes.txt"};
        for (const auto& file : files) writeText(file, file.filename().string());
        ASSERT_TRUE(dropFiles(*places.at(place), files)) << place;
        EXPECT_EQ(driver(world, files).size(), files.size()) << place;
        // What the drop set going meanwhile: the pictures of panels and icons.
        settle(300);
        std::vector<std::string> named;
        for (const auto& path : platform::MainThreadFileCalls::takeRecorded())
            if (path.starts_with(folder.string())) named.push_back(path);
        EXPECT_EQ(named, std::vector<std::string>{}) << place << " reads a dropped file on the main thread";
        world.clearAddedItems();
    }
    platform::MainThreadFileCalls::recordInsteadOfEnding(false);
    platform::MainThreadFileCalls::stopKeeping();

    if (!disk.mounted()) GTEST_SKIP() << "no FUSE here (fusepy or /dev/fuse)";
    disk.stopAnswering();
    const LoopTurns turns(20);
    for (const auto& [place, driver] : dropDrivers()) {
        const auto places = placesTakingFiles(sample);
        if (!places.contains(place)) continue;
        QElapsedTimer answered;
        answered.start();
        dropFiles(*places.at(place), {disk.root() / "doc.txt"});
        EXPECT_LT(answered.elapsed(), 1000) << place << " held its drop on the disk";
        settle(100);
    }
    // Past the readers' deadline, where a stand-in is shown.
    settle(platform::FileIcons::kReadDeadlineMilliseconds + 500);
    EXPECT_TRUE(turns.turnedAllAlong()) << "the windows turned all along";
    EXPECT_GT(disk.questionsOf(QCoreApplication::applicationPid()), 0u) << "the drops asked the disk";
    EXPECT_EQ(disk.mainThreadQuestions(QCoreApplication::applicationPid()), std::vector<std::string>{});
    disk.answer();
    // The trash moves what it was given once its disk answers, and says what it could not: the
    // world stays until it has.
    for (const auto& element : world.model().elements())
        if (const AnyDockWidget* widget = element.widget();
            widget && widget->metadata().identifier == "com.wharfside.widget.trash") {
            if (const TrashDataSource* trash = TrashWidget::existingDataSource(element.id())) {
                EXPECT_TRUE(spinUntil([&] { return !trash->isBusy(); }, 10000));
            }
        }
}

}  // namespace
}  // namespace wharfside::testing
