// The management window on Xvfb, driven with the pointer and the keyboard as a person would: a new
// dock gets an installed application, found by typing part of its name, and a folder of the home.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>

#include "../desktop/DragFromAnotherApplication.h"
#include "../desktop/XSession.h"
#include "../support/FileNameBytes.h"
#include "DesktopDelegate.h"
#include "TestPaths.h"
#include "WindowsOnX.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/ItemChooserDialog.h"
#include "dock/views/PathBrowser.h"
#include "dock/views/PathChooser.h"
#include "dock/views/WindowModalRule.h"
#include "platform/JsonText.h"
#include "ui/management/DockDetailView.h"
#include "ui/management/DockItemsTab.h"
#include "ui/management/DockListView.h"
#include "ui/management/ManagementWindowController.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

void run(const QStringList& arguments) {
    QProcess tool;
    tool.start("xdotool", arguments);
    tool.waitForFinished(5000);
}

// A press and release of the first button in the middle of the widget's area (or of a part of it).
void click(QWidget* widget, std::optional<QRect> area = std::nullopt) {
    const QPoint point = widget->mapToGlobal(area.value_or(widget->rect()).center());
    run({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

// The entry of a menu that is open, found by its title, chosen with the pointer.
bool chooseEntry(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->text() == title) {
            click(menu, menu->actionGeometry(action));
            return true;
        }
    return false;
}

// The open menu (the innermost one once a submenu is open) of this title, or of this object name.
QMenu* openMenu(const QString& name) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() && (menu->title() == name || menu->objectName() == name) ? menu
                                                                                              : nullptr;
}

class ManagementOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XSession::shared().isRunning()) {
            if (XSession::isRequired()) GTEST_FAIL() << "Xvfb with openbox could not start, and CI is set";
            GTEST_SKIP() << "Xvfb with openbox could not start";
        }
        // One installed application in a data folder of the test's own; nothing of the machine's.
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_DATA_HOME", (data_ / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (data_ / "none").c_str(), 1);
        application_ = data_ / "data" / "applications" / "org.example.HarbourNotes.desktop";
        writeText(application_, "[Desktop Entry]\nType=Application\nName=Harbour Notes\nExec=true\n");
        folder_ = fs::path(QDir::homePath().toStdString()) /
                  ("Harbour " + Uuid::generate().toString().substr(0, 8));
        fs::create_directories(folder_);

        world_ = std::make_unique<DesktopDelegate>(store_, alerts_);
        delegate_ = world_->delegate.get();
    }
    void TearDown() override {
        world_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        for (const auto& [name, value] : saved_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

    // Shows the management window once the window manager has placed and activated it, so the
    // pointer goes where it finally is; none when it does not come.
    DockListView* showManagementWindow() {
        delegate_->showManagementWindow();
        if (!waitForWindows("Wharfside Manager", 1)) return nullptr;
        QWidget* window = delegate_->managementWindowController()->window();
        if (!spinUntil([&] { return window->isActiveWindow(); })) return nullptr;
        spinUntil([] { return false; }, 300);
        return delegate_->managementWindowController()->listView();
    }

    // Chooses the application by its filtered name and the folder, then adds them, once the
    // chooser is up; it runs inside the chooser's own event loop.
    void driveChooserWhenShown() {
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            auto* dialog = qobject_cast<ItemChooserDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            chooserStep_ = "shown";
            if (!spinUntil([&] { return dialog->isActiveWindow(); })) return dialog->reject();
            click(dialog->filterField());
            run({"type", "--delay", "40", "harbour"});
            QListWidget* applications = dialog->applicationList();
            chooserStep_ = "filtering";
            if (!spinUntil([&] { return applications->count() == 1; })) return dialog->reject();
            click(applications->viewport(), applications->visualItemRect(applications->item(0)));
            chooserStep_ = "choosing the application";
            if (!spinUntil([&] { return applications->item(0)->isSelected(); })) return dialog->reject();
            QTreeView* files = dialog->fileBrowser();
            QModelIndex row;
            if (!spinUntil([&] {
                    row = dialog->fileRow(QString::fromStdString(folder_.string()));
                    return row.isValid() && !files->visualRect(row).isEmpty();
                }))
                return dialog->reject();
            chooserStep_ = "choosing the folder";
            click(files->viewport(), files->visualRect(row));
            spinUntil([&] { return files->selectionModel()->isRowSelected(row.row(), row.parent()); });
            click(dialog->findChild<QPushButton*>("itemChooser.add"));
        });
        poll->start(100);
    }

    AppHarness store_;
    QtDockAlertPresenter alerts_;
    TempFolder data_;
    fs::path application_, folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::unique_ptr<DesktopDelegate> world_;
    AppDelegate* delegate_ = nullptr;
    std::string chooserStep_ = "not shown";
};

TEST_F(ManagementOnX, ANewDockGetsAnApplicationFoundByNameAndAFolder) {
    auto& delegate = *delegate_;
    delegate.makeNewDock(false);
    DockListView* list = showManagementWindow();
    ASSERT_TRUE(list);

    click(list->findChild<QPushButton*>("management.addDockButton"));
    ASSERT_TRUE(spinUntil([&] {
        return delegate.docks().size() == 2 && list->detailView() && list->detailView()->itemsTab() &&
               list->selectedDockID() == delegate.docks()[1]->dockState().id();
    }));
    EXPECT_EQ(list->detailView()->dock().name, "Dock 2");
    const Uuid added = delegate.docks()[1]->dockState().id();
    DockItemsTab* tab = list->detailView()->itemsTab();
    auto* addItem = tab->findChild<QPushButton*>("dockItems.addItemButton");
    // The new pane is laid out and done loading before the pointer looks for its button.
    ASSERT_TRUE(spinUntil([&] { return !list->detailView()->isLoading() && addItem->isVisible(); }));

    driveChooserWhenShown();
    click(addItem);
    ASSERT_TRUE(spinUntil([&] { return delegate.itemsModel(added)->items().size() == 2; }, 20000))
        << "the chooser: " << chooserStep_;
    const auto items = delegate.itemsModel(added)->items();
    EXPECT_EQ(items[0].name, "Harbour Notes");
    EXPECT_EQ(items[0].bundleID, "org.example.HarbourNotes");
    EXPECT_EQ(items[1].type, DockItemType::folder);
    EXPECT_EQ(fs::weakly_canonical(items[1].path), fs::weakly_canonical(folder_));
    ASSERT_EQ(tab->elementList()->count(), 2);
    EXPECT_EQ(tab->elementList()->item(0)->text(), "Harbour Notes");
    const std::string saved = readText(store_.store.primary());
    EXPECT_NE(saved.find("org.example.HarbourNotes.desktop"), std::string::npos);
    EXPECT_NE(saved.find(folder_.filename().string()), std::string::npos);
}

TEST_F(ManagementOnX, AnItemMovedByItsMenuLeavesItsDockAndADraggedRowReordersTheDock) {
    auto& delegate = *delegate_;
    delegate.makeNewDock(false);
    delegate.makeNewDock(false);
    const Uuid first = delegate.docks()[0]->dockState().id(), second = delegate.docks()[1]->dockState().id();
    std::vector<DockElement> elements;
    for (const char* name : {"Alpha", "Bravo", "Charlie"}) {
        fs::create_directories(folder_ / name);
        elements.emplace_back(DockItem(name, (folder_ / name).string(), DockItemType::folder));
    }
    const Uuid moved = elements[0].id();
    delegate.updateDockElements(elements, first, true);
    // The docks lay themselves out with an animation.
    spinUntil([] { return false; }, 1000);
    const double firstWidth = delegate.docks()[0]->frame().width(),
                 secondWidth = delegate.docks()[1]->frame().width();

    DockListView* list = showManagementWindow();
    ASSERT_TRUE(list);
    list->select(first);
    ASSERT_TRUE(spinUntil([&] {
        return list->detailView() && list->detailView()->itemsTab() && !list->detailView()->isLoading() &&
               list->detailView()->itemsTab()->elementList()->isVisible();
    }));
    QListWidget* rows = list->detailView()->itemsTab()->elementList();
    ASSERT_EQ(rows->count(), 3);

    // Right-click "Alpha", then "Move to Dock", then "Dock 2".
    std::string step = "menu not shown";
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        if (QMenu* menu = openMenu("dockItems.itemMenu"); menu && step == "menu not shown") {
            step = "opening the submenu";
            chooseEntry(menu, "Move to Dock");
        } else if (QMenu* submenu = openMenu("Move to Dock"); submenu && step == "opening the submenu") {
            step = "choosing the dock";
            poll->stop();
            poll->deleteLater();
            chooseEntry(submenu, "Dock 2");
        }
    });
    poll->start(100);
    const QRect alpha = rows->visualItemRect(rows->item(0));
    const QPoint at = rows->viewport()->mapToGlobal(alpha.center());
    run({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
    ASSERT_TRUE(spinUntil([&] { return delegate.itemsModel(second)->elements().size() == 1; }, 20000))
        << "the menu: " << step;
    const auto arrived = delegate.itemsModel(second)->elements()[0];
    EXPECT_NE(arrived.id(), moved);
    EXPECT_EQ(arrived.item()->name, "Alpha");
    ASSERT_EQ(delegate.itemsModel(first)->elements().size(), 2u);
    // The first dock's window narrows by an icon; the second's trades its empty plate for the icon.
    EXPECT_TRUE(spinUntil([&] {
        return delegate.docks()[0]->frame().width() < firstWidth &&
               delegate.docks()[1]->frame().width() != secondWidth;
    })) << "the icon leaves the first dock's window for the second's";
    const Json saved = parseJson(readText(store_.store.primary()));
    std::map<std::string, std::vector<std::string>> stored;
    for (const auto& dock : saved.at("docks"))
        for (const auto& element : dock.at("elements"))
            stored[dock.at("id").get<std::string>()].push_back(
                element.at("data").at("id").get<std::string>());
    EXPECT_EQ(stored[second.toString()], std::vector<std::string>{arrived.id().toString()});
    EXPECT_EQ(stored[first.toString()].size(), 2u);

    // Drag "Charlie" by its handle above "Bravo".
    ASSERT_TRUE(spinUntil([&] { return rows->count() == 2; }));
    spinUntil([] { return false; }, 200);
    const QPoint from =
        rows->viewport()->mapToGlobal(rows->visualItemRect(rows->item(1)).topLeft() + QPoint(16, 20));
    const QPoint to =
        rows->viewport()->mapToGlobal(rows->visualItemRect(rows->item(0)).topLeft() + QPoint(16, 3));
    QProcess drag;
    QStringList steps{
        "mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.3", "mousedown", "1"};
    for (int i = 1; i <= 8; ++i)
        steps << "sleep"
              << "0.1"
              << "mousemove" << QString::number(from.x())
              << QString::number(from.y() + (to.y() - from.y()) * i / 8);
    steps << "sleep"
          << "0.3"
          << "mouseup"
          << "1";
    drag.start("xdotool", steps);
    const auto names = [&] {
        std::string text;
        for (const auto& element : delegate.itemsModel(first)->elements()) text += element.item()->name + " ";
        return text;
    };
    EXPECT_TRUE(spinUntil([&] { return names() == "Charlie Bravo "; }, 15000)) << names();
    drag.waitForFinished(5000);
    EXPECT_TRUE(spinUntil([&] { return rows->count() == 2 && rows->item(0)->text() == "Charlie"; }));
}

// Files dragged onto the Items tab from another application over the X protocol, with names of any
// bytes: each is the item of its own file, answered as a copy, and saved as it is.
TEST_F(ManagementOnX, FilesDraggedOntoTheItemsTabAreItemsOfTheirOwnBytesAndSaved) {
    auto& delegate = *delegate_;
    delegate.makeNewDock(false);
    const Uuid dock = delegate.docks()[0]->dockState().id();
    DockListView* list = showManagementWindow();
    ASSERT_TRUE(list);
    list->select(dock);
    // An empty dock's tab shows its empty state where the rows go.
    QWidget* empty = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        empty = list->detailView() && list->detailView()->itemsTab() && !list->detailView()->isLoading()
                    ? list->detailView()->itemsTab()->findChild<QWidget*>("dockItems.empty")
                    : nullptr;
        return empty && empty->isVisible();
    }));
    const QPoint target = empty->mapToGlobal(empty->rect().center());
    // The other application's window, where the drag starts, is not where it ends.
    ASSERT_FALSE(QRect(100, 100, 120, 80).contains(target));

    const fs::path files = data_ / "dragged";
    std::string listed;
    std::vector<std::string> expected;
    for (const auto& [what, name] : fileNamesOfAnyBytes()) {
        writeText(files / name, what);
        expected.push_back((files / name).string());
        listed += expected.back() + std::string(1, '\0');
    }
    writeText(files / "dropped.list", listed);
    const auto answer = dragFileFromAnotherApplication(
        WHARFSIDE_DRAG_SOURCE, "@" + (files / "dropped.list").string(), target,
        [&] { return delegate.itemsModel(dock)->items().size() == expected.size(); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Qt::CopyAction) << "a dock keeps the file's place: the source keeps the file";
    std::sort(expected.begin(), expected.end());
    const auto paths = [](const auto& items) {
        std::vector<std::string> held;
        for (const auto& item : items) held.push_back(item.path);
        std::sort(held.begin(), held.end());
        return held;
    };
    EXPECT_EQ(paths(delegate.itemsModel(dock)->items()), expected);
    // As stored, and read back as the next start reads it.
    std::vector<std::string> stored;
    ASSERT_TRUE(spinUntil(
        [&] {
            stored.clear();
            for (const auto& kept : store_.persistence.loadDockData().docks)
                for (const auto& element : kept.elements)
                    if (const auto* item = element.item()) stored.push_back(item->path);
            std::sort(stored.begin(), stored.end());
            return stored == expected;
        },
        10000))
        << stored.size() << " of " << expected.size() << " saved";
}

// Whether the X server shows the window (the menu's window is mapped, whatever it has drawn yet).
bool viewable(WId window) {
    return contains(runTool("xwininfo", {"-id", QString::number(window)}), "IsViewable");
}

// The window the window manager keeps this one above, as the server has it.
bool transientFor(WId window, WId owner) {
    return contains(runTool("xprop", {"-id", QString::number(window), "WM_TRANSIENT_FOR"}),
                    "0x" + QString::number(owner, 16).toStdString());
}

// Whether the window is stacked above the other one.
bool stackedAbove(WId window, WId other) {
    const std::string order = runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    const auto at = [&](WId id) { return order.find("0x" + QString::number(id, 16).toStdString()); };
    return at(window) != std::string::npos && at(other) != std::string::npos && at(window) > at(other);
}

// Every dialog of the program that chooses a path, opened over the Manager as its own, holds that
// window and nothing else: it stays above the window when the window is clicked, a dock shows its menu
// on a right click meanwhile, and the dialog goes on working: it cancels, and it chooses what the
// pointer picked.
TEST_F(ManagementOnX, EveryDialogHoldsOnlyTheWindowItIsOpenedOverWhileTheDocksGoOnAnswering) {
    WindowModalRule::install(*qApp);
    auto& delegate = *delegate_;
    delegate.makeNewDock(false);
    ASSERT_TRUE(showManagementWindow());
    QWidget* manager = delegate.managementWindowController()->window();
    const std::string dock = "Dock 1";
    ASSERT_TRUE(waitForWindows(dock, 1));
    TempFolder start;
    fs::create_directories(start / "Harbour");

    std::string step;
    const auto dockShowsItsMenu = [&] {
        const auto shownDocks = visibleWindows(dock);
        if (shownDocks.empty()) {
            ADD_FAILURE() << dock << " is not shown";
            return false;
        }
        runTool("xdotool", QStringList{"mousemove"} + centre(shownDocks.front()));
        if (!pointerReachesElement(dock)) {
            ADD_FAILURE() << "the pointer does not reach " << dock << " under "
                          << describe(shownDocks.front());
            return false;
        }
        runTool("xdotool", {"click", "3"});
        const bool shown = spinUntil(
            [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu && viewable(menu->winId());
            },
            5000);
        if (QApplication::activePopupWidget()) runTool("xdotool", {"key", "Escape"});
        spinUntil([] { return !QApplication::activePopupWidget(); }, 3000);
        return shown;
    };
    // Up, modal to its owner alone; with `meanwhile`, a dock answers while it is up, and after a click on
    // the owner it stays above it.
    const auto checkHeld = [&](QWidget* dialog, QWidget* owner, bool meanwhile) {
        step = "shown";
        if (!spinUntil([&] { return dialog->isActiveWindow() && viewable(dialog->winId()); })) return false;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(transientFor(dialog->winId(), owner->winId()));
        EXPECT_TRUE(contains(runTool("xprop", {"-id", QString::number(dialog->winId()), "_NET_WM_STATE"}),
                             "_NET_WM_STATE_MODAL"));
        if (!meanwhile) return true;
        step = "a dock's menu";
        EXPECT_TRUE(dockShowsItsMenu());
        step = "the owner clicked";
        const QRect covered = dialog->frameGeometry();
        for (const QPoint corner : {QPoint(12, 12), QPoint(owner->width() - 12, owner->height() - 12)}) {
            const QPoint at = owner->mapToGlobal(corner);
            if (covered.contains(at)) continue;
            run({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
            spinFor(300);
            EXPECT_TRUE(stackedAbove(dialog->winId(), owner->winId()));
            break;
        }
        // The keys go back to it where the pointer goes back to it, on its margin.
        if (!spinUntil([&] { return dialog->isActiveWindow(); }, 1000)) {
            const QPoint margin = dialog->mapToGlobal(QPoint(3, dialog->height() / 2));
            run({"mousemove", QString::number(margin.x()), QString::number(margin.y()), "click", "1"});
        }
        return spinUntil([&] { return dialog->isActiveWindow(); });
    };

    const auto choices = PathChoices::all();
    ASSERT_GE(choices.size(), 8u);
    for (PathChoice choice : choices) {
        choice.start = start.path();
        const fs::path file =
            start / ("pick" + (choice.extensions.empty() ? ".txt" : choice.extensions.front()));
        writeText(file, "p");
        for (const bool choose : {false, true}) {
            const std::string name = choice.purpose + (choose ? ", choosing" : ", cancelled");
            std::vector<fs::path> expected;
            step = "not shown";
            // Runs inside the dialog's own loop; a step that does not come closes the dialog.
            const auto drive = [&](QDialog* dialog) {
                if (!checkHeld(dialog, manager, !choose)) return false;
                step = choose ? "choosing" : "cancelling";
                if (!choose) {
                    click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
                    return true;
                }
                if (auto* items = qobject_cast<ItemChooserDialog*>(dialog)) {
                    QModelIndex row;
                    if (!spinUntil([&] {
                            row = items->fileRow(QString::fromStdString((start / "Harbour").string()));
                            return row.isValid() && !items->fileBrowser()->visualRect(row).isEmpty();
                        }))
                        return false;
                    click(items->fileBrowser()->viewport(), items->fileBrowser()->visualRect(row));
                    expected = {start / "Harbour"};
                    click(items->findChild<QPushButton*>("itemChooser.add"));
                    return true;
                }
                auto* chooser = qobject_cast<PathChooserDialog*>(dialog);
                if (!chooser || !spinUntil([&] {
                        return chooser->browser()->rootState() == PathBrowser::RootState::listed;
                    }))
                    return false;
                PathBrowser* browser = chooser->browser();
                const auto pick = [&](const fs::path& path) {
                    const QModelIndex row = browser->rowOf(path);
                    if (!row.isValid()) return;
                    click(browser->viewport(), browser->visualRect(row));
                    spinUntil([&] { return !browser->selectedPaths().empty(); });
                    expected = {path};
                };
                switch (choice.mode) {
                    case PathChoice::Mode::openFolder:
                        expected = {start.path()};
                        break;
                    case PathChoice::Mode::openFolders:
                    case PathChoice::Mode::openItem:
                    case PathChoice::Mode::openItems:
                        pick(start / "Harbour");
                        break;
                    case PathChoice::Mode::openFile:
                    case PathChoice::Mode::openFiles:
                        pick(file);
                        break;
                    case PathChoice::Mode::saveFile:
                        click(chooser->nameField());
                        run({"key", "ctrl+a"});
                        run({"type", "--delay", "20", "saved"});
                        spinUntil([&] { return chooser->nameField()->text() == "saved"; });
                        expected = {start / "saved"};
                        break;
                    case PathChoice::Mode::itemsToAdd:
                        break;
                }
                click(chooser->findChild<QPushButton*>("pathChooser.choose"));
                return true;
            };
            bool driven = false;
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                driven = drive(dialog);
                if (!driven) dialog->reject();
            });
            const auto chosen = choosePaths(manager, choice);
            EXPECT_TRUE(driven) << name << ", at " << step;
            EXPECT_TRUE(spinUntil([] { return !QApplication::activeModalWidget(); })) << name;
            EXPECT_EQ(chosen, expected) << name << ", at " << step;
            EXPECT_EQ(expected.empty(), !choose) << name << ", at " << step;
        }
    }
}

}  // namespace
}  // namespace wharfside::testing
