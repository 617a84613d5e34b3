// The management window on Xvfb, driven with the pointer and the keyboard as a person would: a new
// dock gets an installed application, found by typing part of its name, and a folder of the home.
#include <QApplication>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>

#include "../desktop/XSession.h"
#include "DesktopDelegate.h"
#include "WindowsOnX.h"
#include "dock/views/ItemChooserDialog.h"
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
            auto* model = static_cast<QFileSystemModel*>(files->model());
            QModelIndex row;
            if (!spinUntil([&] {
                    row = model->index(QString::fromStdString(folder_.string()));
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
    delegate.showManagementWindow();
    ASSERT_TRUE(waitForWindows("Wharfside Manager", 1));
    QWidget* window = delegate.managementWindowController()->window();
    // The window manager places and activates the window; the pointer goes where it finally is.
    ASSERT_TRUE(spinUntil([&] { return window->isActiveWindow(); }));
    spinUntil([] { return false; }, 300);
    DockListView* list = delegate.managementWindowController()->listView();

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

}  // namespace
}  // namespace wharfside::testing
