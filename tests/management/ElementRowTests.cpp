/*
 * Checks the context menus, inline controls and subtitles of the rows for dock items and widgets.
 * The menu tests start from a full set of callbacks, take some away, let fillContextMenu build a
 * QMenu and compare it, flattened to lines of text, with the expected lines. Where it matters that
 * a callback runs, RecordedActions logs its name, so one comparison covers which callbacks ran, in
 * what order and for which dock. Rows are driven by clicks on child widgets found by object name,
 * so renaming those objects breaks the tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "ui/management/DockItemRowView.h"
#include "ui/management/WidgetRow.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/url/URLWidget.h"

namespace wharfside::testing {
namespace {

// The menu as lines: "-" for a separator, "Title: a | b" for a submenu with its entries.
std::vector<std::string> describe(const QMenu& menu) {
    std::vector<std::string> lines;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.push_back("-");
        } else if (QMenu* sub = action->menu()) {
            std::string line = sub->title().toStdString() + ":";
            // The recursion flattens the submenu, its separators included. The first entry follows
            // the colon after a space and later ones after a bar: "Copy to Dock:" grows to "Copy
            // to Dock: Dock 2" and then "Copy to Dock: Dock 2 | Work". The test on the last
            // character relies on entries that do not end in a colon.
            for (const std::string& entry : describe(*sub))
                line += (line.back() == ':' ? " " : " | ") + entry;
            lines.push_back(line);
        } else {
            lines.push_back(action->text().toStdString());
        }
    }
    return lines;
}

// Walks a path such as "Copy to Dock > All Docks" one title at a time, stepping into the submenu
// of each match, and gives null when a title is missing. Among equal titles the last one wins, so
// docks that share a name have to be picked by position instead.
QAction* entry(const QMenu& menu, const QString& path) {
    const QStringList parts = path.split(" > ");
    const QMenu* current = &menu;
    QAction* found = nullptr;
    for (const QString& part : parts) {
        found = nullptr;
        for (QAction* action : current->actions())
            if (action->text() == part) found = action;
        if (!found) return nullptr;
        if (found->menu()) current = found->menu();
    }
    return found;
}

// The id is new on each call, so two docks made with the same name are still different docks.
DockInfo dockNamed(const std::string& name) {
    DockInfo dock;
    dock.id = Uuid::generate();
    dock.name = name;
    return dock;
}

// Every action given; each records its name (and the dock it was given) when it runs.
struct RecordedActions {
    // The callbacks keep a pointer to this object, so it must outlive the menus and rows that
    // receive them. The tests declare it before those.
    DockItemRowActions item(std::vector<DockInfo> destinations) {
        DockItemRowActions a;
        a.onRemove = record("remove");
        a.onOpen = record("open");
        a.onQuit = record("quit");
        a.onShowInFinder = record("reveal");
        a.onConfigure = record("configure");
        a.onChangeIcon = record("changeIcon");
        a.onRevertIcon = record("revertIcon");
        a.destinationDocks = std::move(destinations);
        a.onCopyToDock = [this](const Uuid& dock) { calls.push_back("copy " + dock.toString()); };
        a.onCopyToAllDocks = record("copyAll");
        a.onMoveToDock = [this](const Uuid& dock) { calls.push_back("move " + dock.toString()); };
        return a;
    }
    // The name is captured by value because the returned function runs long after this call has
    // ended.
    std::function<void()> record(std::string name) {
        return [this, name] { calls.push_back(name); };
    }
    std::vector<std::string> calls;
};

TEST(ItemRowMenu, EntriesFollowTheItemAndTheActionsGiven) {
    const std::vector<DockInfo> one{dockNamed("Dock 2")};
    const std::vector<DockInfo> three{dockNamed("Dock 2"), dockNamed("Work"), dockNamed("Dock 2")};
    const Uuid icon = Uuid::generate();
    // The full set of actions is passed to `without`, which clears those the case is meant to
    // lack, before the menu is filled.
    struct Case {
        const char* name;
        DockItemType type;
        bool running;
        std::optional<Uuid> customIcon;
        std::vector<DockInfo> destinations;
        std::function<void(DockItemRowActions&)> without;
        std::vector<std::string> expected;
    };
    const auto none = [](DockItemRowActions&) {};
    // An entry needs both its action and a fitting item: Open needs an application, Quit one that
    // is running, Revert a custom icon. "All Docks" appears for copying with several destinations,
    // not for moving. If one transfer action is missing, both transfer submenus go, and a group
    // with no entries leaves no separator behind. onConfigure is given in most cases, yet this
    // menu has no entry for it.
    const std::vector<Case> cases{
        {"an application that does not run",
         DockItemType::application,
         false,
         std::nullopt,
         one,
         none,
         {"Remove from Dock", "-", "Open", "-", "Change Icon...", "-", "Show in Files", "-",
          "Copy to Dock: Dock 2", "Move to Dock: Dock 2"}},
        {"a running application with a custom icon and three other docks",
         DockItemType::application,
         true,
         icon,
         three,
         none,
         {"Remove from Dock", "-", "Open", "Quit", "-", "Change Icon...", "Revert to Original Icon", "-",
          "Show in Files", "-", "Copy to Dock: Dock 2 | Work | Dock 2 | - | All Docks",
          "Move to Dock: Dock 2 | Work | Dock 2"}},
        {"a folder, running or not",
         DockItemType::folder,
         true,
         icon,
         one,
         none,
         {"Remove from Dock", "-", "Change Icon...", "Revert to Original Icon", "-", "Show in Files", "-",
          "Copy to Dock: Dock 2", "Move to Dock: Dock 2"}},
        {"a custom icon without the revert action",
         DockItemType::application,
         false,
         icon,
         one,
         [](DockItemRowActions& a) { a.onRevertIcon = nullptr; },
         {"Remove from Dock", "-", "Open", "-", "Change Icon...", "-", "Show in Files", "-",
          "Copy to Dock: Dock 2", "Move to Dock: Dock 2"}},
        {"no other dock",
         DockItemType::application,
         false,
         std::nullopt,
         {},
         none,
         {"Remove from Dock", "-", "Open", "-", "Change Icon...", "-", "Show in Files"}},
        {"one transfer action missing",
         DockItemType::folder,
         false,
         std::nullopt,
         three,
         [](DockItemRowActions& a) { a.onCopyToAllDocks = nullptr; },
         {"Remove from Dock", "-", "Change Icon...", "-", "Show in Files"}},
        {"only removing and the transfers, as the items tab gives them",
         DockItemType::application,
         true,
         icon,
         one,
         [](DockItemRowActions& a) {
             // The item is running and has a custom icon, yet neither adds an entry once its
             // action is gone.
             a.onOpen = a.onQuit = a.onShowInFinder = a.onConfigure = a.onChangeIcon = a.onRevertIcon =
                 nullptr;
         },
         {"Remove from Dock", "-", "Copy to Dock: Dock 2", "Move to Dock: Dock 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DockItem item("Mail", "/opt/Mail.app", c.type);
        item.isRunning = c.running;
        item.customIconId = c.customIcon;
        RecordedActions recorded;
        DockItemRowActions actions = recorded.item(c.destinations);
        c.without(actions);
        QMenu menu;
        DockItemRowView::fillContextMenu(menu, item, actions);
        EXPECT_EQ(describe(menu), c.expected);
    }
}

TEST(ItemRowMenu, EntriesRunTheirActionsWithTheDockChosenByIdNotByName) {
    const std::vector<DockInfo> docks{dockNamed("Same"), dockNamed("Same")};
    DockItem item("Mail", "/opt/Mail.app", DockItemType::application);
    item.isRunning = true;
    item.customIconId = Uuid::generate();
    RecordedActions recorded;
    QMenu menu;
    // The set of actions is a temporary that is gone before the first trigger, so the entries must
    // hold their own copies of the callbacks.
    DockItemRowView::fillContextMenu(menu, item, recorded.item(docks));

    for (const char* path : {"Remove from Dock", "Open", "Quit", "Change Icon...", "Revert to Original Icon",
                             "Show in Files", "Copy to Dock > All Docks"})
        entry(menu, path)->trigger();
    // Both docks are called "Same", so the entries are taken by position, which follows the order
    // of the destinations: copies[1] must report the id of docks[1], and the first move entry that
    // of docks[0].
    const auto copies = entry(menu, "Copy to Dock")->menu()->actions();
    copies[1]->trigger();
    entry(menu, "Move to Dock")->menu()->actions()[0]->trigger();
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"remove", "open", "quit", "changeIcon", "revertIcon",
                                                        "reveal", "copyAll", "copy " + docks[1].id.toString(),
                                                        "move " + docks[0].id.toString()}));
}

// Sends the press and release straight to the given widget and returns once both are handled. Qt
// does no hit testing here: even if a child lies under the point, this widget gets the events and
// must judge by the position, which is in its own coordinates. The release reports no buttons
// still held down.
void click(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST(ItemRow, ControlsFollowTheItemAndTheActionsGiven) {
    struct Case {
        DockItemType type;
        bool running;
        const char* tooltip;
    };
    // The folder is the running one, which shows that the running line follows isRunning and not
    // the type. In the context menu, by contrast, a running folder gets no Quit.
    for (const Case& c : {Case{DockItemType::folder, true, "Configure Folder"},
                          Case{DockItemType::application, false, "Configure Item"}}) {
        SCOPED_TRACE(c.tooltip);
        // A name of 300 characters would need far more than 320 pixels, so the size hint stays
        // within bounds only if the label gives way.
        DockItem item(std::string(300, 'N'), "/opt/N", c.type);
        item.isRunning = c.running;
        RecordedActions recorded;
        DockItemRowView row(item, recorded.item({}), QImage());
        row.resize(320, 48);
        // Showing the row has its layout place the children, so the icon's geometry and the main
        // area's width used below are real.
        row.show();
        auto* configure = row.findChild<QToolButton*>("dockItems.configureButton");
        ASSERT_TRUE(configure);
        EXPECT_EQ(configure->toolTip(), c.tooltip);
        EXPECT_EQ(row.findChild<QWidget*>("dockItems.runningLine") != nullptr, c.running);
        EXPECT_LE(row.sizeHint().width(), 320) << "a long name is cut, not stretching the row";

        configure->click();
        row.findChild<QToolButton*>("dockItems.removeButton")->click();
        QWidget* main = row.findChild<QWidget*>("dockItems.rowMainArea");
        click(main, row.findChild<QWidget*>("dockItems.itemIcon")->geometry().center());
        // Two pixels in from the right edge, where even the long name leaves the area free to take
        // the click. Of the four clicks in this block the one on the icon records nothing, which
        // leaves three calls.
        click(main, QPoint(main->width() - 2, main->height() / 2));
        EXPECT_EQ(recorded.calls, (std::vector<std::string>{"configure", "remove", "configure"}))
            << "a click on the icon does not configure; one on the empty end of the main area does";
    }

    DockItem item("Mail", "/opt/Mail.app", DockItemType::application);
    RecordedActions recorded;
    auto actions = recorded.item({});
    // Without the action the row has no configure button, and a click on the main area that would
    // otherwise configure must do nothing.
    actions.onConfigure = nullptr;
    DockItemRowView row(item, actions, QImage());
    row.resize(320, 48);
    EXPECT_FALSE(row.findChild<QToolButton*>("dockItems.configureButton"));
    QWidget* main = row.findChild<QWidget*>("dockItems.rowMainArea");
    click(main, QPoint(main->width() - 2, main->height() / 2));
    EXPECT_TRUE(recorded.calls.empty());
}

TEST(WidgetRowSubtitle, ALinkShowsTheTitleOfItsAddress) {
    struct Case {
        std::string url, title, subtitle;
    };
    for (const Case& c : std::vector<Case>{{"https://www.example.org/a", "", "example.org"},
                                           {"example.org", "", "Link"},
                                           {"https://example.org", "Mine", "Mine"},
                                           {"", "Mine", ""}}) {
        URLWidgetConfiguration link;
        link.url = c.url;
        link.title = c.title;
        WidgetRow row(AnyDockWidget(URLWidget{Uuid::generate(), link}), {});
        EXPECT_EQ(row.title().toStdString(), "URL");
        EXPECT_EQ(row.subtitle().toStdString(), c.subtitle) << c.url;
    }
}

// A widget shown with defaults because its stored settings did not read says so, and why, until
// it is changed; one that read says nothing of the kind.
TEST(WidgetRowSubtitle, AWidgetWhoseStoredSettingsDidNotReadSaysWhy) {
    const auto factory = WidgetRegistry::shared().factory("com.wharfside.widget.dockfolder");
    ASSERT_TRUE(factory);
    const Uuid id = Uuid::generate();
    // The bytes are valid JSON with a 7 where "items" should be an array. The factory still
    // returns a widget, filled with defaults, which remembers why the reading failed.
    const AnyDockWidget unreadable =
        (*factory)(id, bytesFromString(R"({"id":")" + id.toString() +
                                       R"(","name":"Tools","colorHex":"#FF9500","items":7})"));
    WidgetRow row(unreadable, {});
    EXPECT_EQ(row.subtitle().toStdString(),
              "Settings not readable: \"items\" is not of the kind expected (Array). Kept as stored until "
              "you change or remove it.");
    EXPECT_EQ(row.toolTip(), row.subtitle());
    ASSERT_TRUE(row.findChild<QLabel*>("dockItems.widgetUnreadable"));

    // Writing back the configuration it already has must not count as an edit, or merely opening
    // and closing an editor could lose the stored settings.
    unreadable.setConfiguration(unreadable.configuration());
    EXPECT_TRUE(WidgetRow(unreadable, {}).subtitle().startsWith("Settings not readable"))
        << "the same defaults are no change";
    // The widget's own configuration encodes the defaults, not the stored bytes with the 7 in
    // them, so a widget made from it reads without complaint and its row carries no warning label.
    const AnyDockWidget read = (*factory)(id, unreadable.encodeOwnConfiguration());
    EXPECT_FALSE(read.unreadableConfiguration());
    EXPECT_FALSE(WidgetRow(read, {}).findChild<QLabel*>("dockItems.widgetUnreadable"));
}

TEST(WidgetRowMenu, EntriesFollowTheActionsGiven) {
    const auto spacer = AnyDockWidget(SpacerWidget{Uuid::generate(), {}});
    const std::vector<DockInfo> two{dockNamed("Dock 1"), dockNamed("Dock 3")};
    RecordedActions recorded;
    // Builds a new full set for each case, so what one case clears is back for the next. The
    // transfer callbacks do nothing, since no entry is triggered here: the menu depends on whether
    // they are set, not on what they do.
    const auto all = [&] {
        WidgetRowActions a;
        a.onRemove = recorded.record("remove");
        a.onConfigure = recorded.record("configure");
        a.onDuplicate = recorded.record("duplicate");
        a.destinationDocks = two;
        a.onCopyToDock = [](const Uuid&) {};
        a.onCopyToAllDocks = [] {};
        a.onMoveToDock = [](const Uuid&) {};
        return a;
    };
    struct Case {
        const char* name;
        std::function<void(WidgetRowActions&)> without;
        std::vector<std::string> expected;
    };
    // Here removal comes last, whereas the menu of an item begins with it. As there, a group
    // without entries takes its separator with it: with no configure and no duplicate, the menu
    // starts at "Copy to Dock".
    const std::vector<Case> cases{
        {"every action",
         [](WidgetRowActions&) {},
         {"Configure Widget", "Duplicate with Style", "-", "Copy to Dock: Dock 1 | Dock 3 | - | All Docks",
          "Move to Dock: Dock 1 | Dock 3", "-", "Remove from Dock"}},
        {"no duplicate, no other dock",
         [](WidgetRowActions& a) {
             a.onDuplicate = nullptr;
             a.destinationDocks.clear();
         },
         {"Configure Widget", "-", "Remove from Dock"}},
        {"as the items tab gives them",
         [](WidgetRowActions& a) { a.onConfigure = a.onDuplicate = nullptr; },
         {"Copy to Dock: Dock 1 | Dock 3 | - | All Docks", "Move to Dock: Dock 1 | Dock 3", "-",
          "Remove from Dock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetRowActions actions = all();
        c.without(actions);
        QMenu menu;
        WidgetRow::fillContextMenu(menu, actions);
        EXPECT_EQ(describe(menu), c.expected);
        // The same actions go to a row, so that the menu and the inline configure button are
        // checked against one set: the button must be present exactly when onConfigure is.
        WidgetRow row(spacer, actions);
        EXPECT_EQ(row.objectName().toStdString(),
                  "dockItems.widgetRow." + SpacerWidget::metadata().identifier);
        EXPECT_EQ(row.findChild<QToolButton*>("dockItems.configureButton") != nullptr,
                  static_cast<bool>(actions.onConfigure));
    }
}

}  // namespace
}  // namespace wharfside::testing
