// Every window the program opens, filled with names from outside that look like markup: none of them
// may draw such a name as markup, in a label, a row or a tooltip.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolTip>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "AppDelegateTestSupport.h"
#include "app/FolderPanels.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/ItemChooserDialog.h"
#include "dock/views/PlainTextRule.h"
#include "model/WidgetRegistry.h"
#include "platform/RawEnum.h"
#include "platform/VisibleName.h"
#include "platform/sim/SimKeychain.h"
#include "ui/management/DockItemsTab.h"
#include "ui/settings/SettingsCategory.h"
#include "widgets/WidgetFamilies.h"
#include "widgets/core/KeychainService.h"
#include "widgets/core/WidgetConfigWindowController.h"
#include "widgets/folders/DockFolderPanelController.h"
#include "widgets/folders/DockFolderPreview.h"
#include "widgets/stacks/FolderStackPanelController.h"

namespace wharfside::testing {
namespace {

// What a markup reading would turn into something else; each name below holds one of them.
const QString kMarkers[] = {"<b>Bold</b>", "<img src=x>"};
const std::string kHostileNames[] = {
    "<b>Bold</b> &amp; <i>it</i>",      "<img src=x> Work",         "<b>Bold</b>\u202egpj.sh",
    "<b>Bold</b> \u2066isolated\u2069", "<b>Bold</b>\nsecond line", std::string("<img src=x>\0hidden", 18),
};

bool holdsMarkup(const QString& text) {
    for (const QString& marker : kMarkers)
        if (text.contains(marker)) return true;
    return false;
}

struct Walk {
    std::vector<std::string> drawnAsMarkup;
    int shownAsWritten = 0;
};

// Characters that turn text around or hide it: a name shows them as escapes.
bool holdsHiddenMarks(const QString& text) {
    for (const QChar mark : {QChar(0x202e), QChar(0x2066), QChar(0x2069), QChar(0)})
        if (text.contains(mark)) return true;
    return false;
}

// The tooltip the widget shows for a pointer resting at the point, looked at as it shows.
void lookAtToolTip(const std::string& where, QWidget* widget, QPoint at, Walk& walk) {
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    for (QWidget* tip : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(tip);
            label && label->isVisible() && tip->objectName() == "qtooltip_label") {
            if (!holdsMarkup(label->text())) continue;
            if (PlainTextRule::drawsMarkup(*label))
                walk.drawnAsMarkup.push_back(where + ": tooltip of " + widget->objectName().toStdString());
            else if (holdsHiddenMarks(label->text()))
                walk.drawnAsMarkup.push_back(where + ": tooltip of " + widget->objectName().toStdString() +
                                             " hides part of a name");
            else
                ++walk.shownAsWritten;
        }
    QToolTip::hideText();
}

// Looks at every label and tooltip of the visible windows, the rows of their lists included; a
// tooltip is shown as a pointer resting on its widget or row would show it.
void walkWindows(const std::string& where, Walk& walk, bool everyPoint = false) {
    QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->objectName() == "qtooltip_label") continue;
        auto widgets = top->findChildren<QWidget*>();
        widgets.push_back(top);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible()) continue;
            if (auto* label = qobject_cast<QLabel*>(widget); label && holdsMarkup(label->text())) {
                if (PlainTextRule::drawsMarkup(*label))
                    walk.drawnAsMarkup.push_back(where + ": label " + label->objectName().toStdString() +
                                                 " in " + top->objectName().toStdString());
                else if (holdsHiddenMarks(label->text()))
                    walk.drawnAsMarkup.push_back(where + ": label " + label->objectName().toStdString() +
                                                 " hides part of a name");
                else
                    ++walk.shownAsWritten;
            }
            if (auto* list = qobject_cast<QAbstractItemView*>(widget); list && list->model()) {
                const QAbstractItemModel& model = *list->model();
                for (int row = 0; row < std::min(model.rowCount(list->rootIndex()), 64); ++row) {
                    const QModelIndex index = model.index(row, 0, list->rootIndex());
                    // A row draws its text plain; what it must not do is break or turn the name.
                    const QString shown = index.data(Qt::DisplayRole).toString();
                    if (holdsHiddenMarks(shown))
                        walk.drawnAsMarkup.push_back(where + ": row " + std::to_string(row) + " of " +
                                                     list->objectName().toStdString() +
                                                     " hides part of a name");
                    else if (holdsMarkup(shown))
                        ++walk.shownAsWritten;
                    if (holdsMarkup(index.data(Qt::ToolTipRole).toString()))
                        lookAtToolTip(where + " row " + std::to_string(row), list->viewport(),
                                      list->visualRect(index).center(), walk);
                }
            }
            // The standard tooltip, and where asked those a widget shows itself for the point under
            // the pointer, over a grid of its points.
            if (holdsMarkup(widget->toolTip())) lookAtToolTip(where, widget, QPoint(1, 1), walk);
            if (everyPoint)
                for (int x = 1; x < 8; x += 2)
                    for (int y = 1; y < 8; y += 2)
                        lookAtToolTip(where, widget,
                                      QPoint(widget->width() * x / 8, widget->height() * y / 8), walk);
        }
    }
}

// A new dock of each hostile name, under the rule the program installs at its start.
std::vector<Uuid> hostileDocks(AppDelegate& delegate) {
    PlainTextRule::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    registerWidgetViews();
    std::vector<Uuid> docks;
    for (const auto& name : kHostileNames) {
        delegate.makeNewDock(false);
        auto& state = delegate.docks().back()->dockState();
        state.setCustomName(name);
        docks.push_back(state.id());
    }
    return docks;
}

TEST(OutsideTextWalk, NoWindowDrawsAnOutsideNameAsMarkup) {
    KeychainService::setSharedKeychain(std::make_shared<platform::SimKeychain>());
    AppHarness app;
    AppDelegate& delegate = app.make();
    const std::vector<Uuid> docks = hostileDocks(delegate);
    // The first dock holds items of those names and one widget of every registered type.
    std::vector<DockElement> elements;
    for (const auto& name : kHostileNames)
        elements.emplace_back(
            DockItem(name, "/usr/share/applications/" + name + ".desktop", DockItemType::application));
    std::vector<Uuid> widgets;
    for (const auto& metadata : WidgetRegistry::shared().allMetadata()) {
        const auto factory = WidgetRegistry::shared().factory(metadata.identifier);
        ASSERT_TRUE(factory) << metadata.identifier;
        elements.emplace_back((*factory)(Uuid::generate(), std::nullopt));
        widgets.push_back(elements.back().id());
    }
    delegate.itemsModel(docks[0])->setElements(elements);
    app.scheduler.advance(1);

    Walk walk;
    for (const auto& dock : docks)
        for (const char* destination : {"items", "properties"}) {
            delegate.showManagementWindow(dock, destination);
            app.scheduler.advance(1);
            walkWindows(std::string("Manager, ") + destination, walk);
        }
    for (const SettingsCategory category : allCases<SettingsCategory>()) {
        delegate.showSettingsWindow(category);
        app.scheduler.advance(1);
        walkWindows("Settings, " + std::string(toRaw(category)), walk);
    }
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        delegate.openWidgetSettings(widgets[i], docks[0]);
        app.scheduler.advance(1);
        walkWindows("widget settings " + std::to_string(i), walk);
        if (auto* controller = delegate.widgetConfigWindowController()) controller->close();
    }
    for (const auto& found : walk.drawnAsMarkup) ADD_FAILURE() << found;
    EXPECT_GT(walk.shownAsWritten, 0) << "the walk saw none of the names";
}

// The first widget of this type among the visible windows.
template <class W>
W* shownWidget() {
    QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (W* found : top->findChildren<W*>())
                if (found->isVisible()) return found;
    return nullptr;
}

// Every alert that names a dock, an item or a screen, raised as the program raises it with names from
// outside and shown as the program shows alerts: the names read as the docks write them, on one line,
// and nothing in them is drawn as markup.
TEST(OutsideTextWalk, AlertsQuoteOutsideNamesAsTheDocksWriteThem) {
    AppHarness app;
    AppDelegate& delegate = app.make();
    const std::vector<Uuid> docks = hostileDocks(delegate);
    // Items enough to fill a dock.
    std::vector<DockElement> full;
    for (std::size_t i = 0; i < kMaximumElementsPerDock; ++i)
        full.emplace_back(DockItem("Item " + std::to_string(i), "/usr/share/item" + std::to_string(i),
                                   DockItemType::folder));
    // A copy of a dock fixed on an edge it fills finds no room beside it.
    for (std::size_t i = 1; i < docks.size(); ++i) {
        delegate.itemsModel(docks[i])->setElements({full.begin(), full.begin() + 30});
        auto& state = delegate.docks()[i]->dockState();
        state.setIconSize(96);
        state.setMode(DockMode::fixed);
        state.setPinnedEdge(DockEdge::bottom);
        delegate.duplicateDock(docks[i]);
        app.scheduler.advance(1);
    }

    // Every dock but the first holds as many items as a dock can.
    for (std::size_t i = 1; i < docks.size(); ++i) delegate.itemsModel(docks[i])->setElements(full);
    const DockElement lone(DockItem("Lone", "/usr/share/lone", DockItemType::folder));
    delegate.itemsModel(docks[0])->setElements({lone});
    app.scheduler.advance(1);

    // Copied to every dock, the full ones named.
    delegate.showManagementWindow(docks[0], "items");
    app.scheduler.advance(1);
    DockItemsTab* items = shownWidget<DockItemsTab>();
    ASSERT_NE(items, nullptr);
    items->copyToAllDocks(lone);
    // Added to a full dock, which is named: one whose name turns the text around, one that holds a NUL.
    for (const Uuid& dock : {docks[2], docks.back()}) {
        delegate.showManagementWindow(dock, "items");
        app.scheduler.advance(1);
        items = shownWidget<DockItemsTab>();
        ASSERT_NE(items, nullptr);
        items->addLookedAtPaths({{"/usr/share/more", "/usr/share/more", false}}, "walk", false);
    }
    std::set<std::string> raised;
    for (const DockAlert& alert : app.alerts.shown) raised.insert(alert.message);
    for (const char* title : {"Not Copied to Every Dock", "Items Not Added", "No Room on That Edge"})
        EXPECT_TRUE(raised.contains(title)) << title;

    QtDockAlertPresenter shown;
    Walk walk;
    for (const DockAlert& alert : app.alerts.shown) {
        const std::string text = alert.message + "\n" + alert.informativeText;
        // A name that does not read as written on one line is quoted in its visible form only.
        for (const auto& name : kHostileNames) {
            if (visibleName(name) != name) {
                EXPECT_EQ(text.find(name), std::string::npos) << alert.message;
            }
        }
        for (const char* hidden : {"\u202e", "\u2066", "\u2069"})
            EXPECT_EQ(text.find(hidden), std::string::npos) << alert.message;
        EXPECT_EQ(text.find('\0'), std::string::npos) << alert.message;
        shown.present(alert, [](int) {});
        walkWindows("alert " + alert.message, walk);
        shown.withdraw(alert.message);
    }
    for (const auto& found : walk.drawnAsMarkup) ADD_FAILURE() << found;
    EXPECT_GT(walk.shownAsWritten, 0) << "no alert showed the names";
}

// The panels beside the docks, the Quick Look window and the item chooser, showing files and
// applications whose names look like markup or turn the text around.
TEST(OutsideTextWalk, PanelsAndChoosersShowOutsideNamesAsWritten) {
    PlainTextRule::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    registerWidgetViews();
    QTemporaryDir root;
    const std::filesystem::path folder = root.path().toStdString();
    // A file's name holds no "/": each reads as markup all the same. Each ends in a type's extension,
    // so that Quick Look tells its type by name: a type told from the content leaves this process
    // unable to pair the companion in the tests that follow.
    const std::string names[] = {"<img src=x> Work.txt", "<img src=x>\u202egpj.sh",
                                 "<img src=x> \u2066isolated\u2069.txt", "<img src=x>\nsecond line.txt"};
    std::vector<std::string> folders;
    std::vector<DockFolderItem> files;
    std::vector<ApplicationEntry> applications;
    for (const auto& name : names) {
        std::filesystem::create_directories(folder / "folders" / name);
        folders.push_back((folder / "folders" / name).string());
        std::filesystem::create_directories(folder / "files");
        std::ofstream(folder / "files" / name) << "text";
        DockFolderItem item;
        item.name = name;
        item.path = (folder / "files" / name).string();
        files.push_back(item);
        applications.push_back({name, folder / "files" / name});
    }
    AppHarness app;
    FolderPanels panels(app.sim.platform, app.dock);
    app.widgetPanels = &panels;
    AppDelegate& delegate = app.make();
    delegate.makeNewDock(false);
    app.scheduler.advance(1);
    const auto window = delegate.docks().front();
    const Uuid dock = window->dockState().id();
    Walk walk;

    FolderStackConfiguration stack;
    stack.sourceFolderPaths = folders;
    FolderStackPanelController::shared()->show(stack, Uuid::generate(), window,
                                               window->dockState().orientation(), dock, Point{400, 400});
    app.scheduler.advance(1);
    walkWindows("folder stack panel", walk, true);
    FolderStackPanelController::shared()->dismiss(std::nullopt);

    DockFolderConfiguration apps;
    apps.name = names[0];
    apps.items = files;
    DockFolderPanelController::shared()->show(apps, Uuid::generate(), window,
                                              window->dockState().orientation(), dock, Point{400, 400});
    app.scheduler.advance(1);
    walkWindows("app stack panel", walk, true);
    DockFolderPanelController::shared()->dismiss(std::nullopt);

    DockFolderPreview preview;
    for (const auto& item : files) {
        preview.preview({item.path}, nullptr);
        app.scheduler.advance(1);
        walkWindows("Quick Look", walk, true);
    }

    ItemChooserDialog chooser("Add Items", applications);
    chooser.show();
    walkWindows("item chooser", walk, true);
    chooser.hide();

    for (const auto& found : walk.drawnAsMarkup) ADD_FAILURE() << found;
    EXPECT_GT(walk.shownAsWritten, 0) << "the walk saw none of the names";
}

}  // namespace
}  // namespace wharfside::testing
