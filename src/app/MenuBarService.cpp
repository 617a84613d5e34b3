/*
 * Builds the status menu in two steps: plain entries are first made from the list of docks, then
 * turned into Qt menu items whose commands come back through `perform`. A click on the icon
 * discards the menu still open and builds another, so titles, docks and the update command's state
 * are those of that moment. Most commands are passed to the dock context's delegate and do nothing
 * while there is none. Checking for updates and quitting use the supplied callbacks first and fall
 * back to the application's own means.
 */
#include "MenuBarService.h"

#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QSystemTrayIcon>

#include "app/UpdaterController.h"
#include "controls/AppLogo.h"
#include "controls/NamedSymbol.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/screens/DockPositionValidationService.h"
#include "dock/screens/DockScreenAssignments.h"
#include "dock/window/CustomWindow.h"
#include "platform/DockWindow.h"
#include "platform/Log.h"
#include "platform/QuitDeadline.h"

namespace wharfside {

namespace {

const platform::Log menuLog("MenuBar");

StatusMenuEntry command(std::string title, std::string symbol, std::string keys, StatusMenuCommand which) {
    StatusMenuEntry entry;
    entry.kind = StatusMenuEntry::Kind::command;
    entry.title = std::move(title);
    entry.symbol = std::move(symbol);
    entry.keys = std::move(keys);
    entry.command = which;
    return entry;
}

// A symbol we draw, else the icon theme's counterpart; no image when neither has one.
QIcon menuImage(const std::string& symbol) {
    // Our own drawing wins; the theme is asked only for the symbols in the table below, and
    // another symbol gives an empty icon.
    if (QIcon drawn = namedSymbolIcon(symbol); !drawn.isNull()) return drawn;
    static const std::vector<std::pair<std::string, const char*>> themeNames = {
        {"rectangle.3.group", "preferences-desktop"},
        {"dock.rectangle", "user-desktop"},
        {"arrow.counterclockwise", "view-refresh"},
        {"lifepreserver", "help-browser"},
        {"arrow.triangle.2.circlepath", "system-software-update"},
        {"power", "application-exit"},
    };
    for (const auto& [name, theme] : themeNames)
        if (name == symbol) return QIcon::fromTheme(theme);
    return {};
}

}  // namespace

std::vector<StatusMenuEntry> makeStatusMenuEntries(const std::vector<std::shared_ptr<CustomWindow>>& docks) {
    std::vector<StatusMenuEntry> entries;
    entries.push_back(command("Show App", "rectangle.3.group", "Ctrl+Shift+M", StatusMenuCommand::showApp));
    // A default entry has the kind `separator`, so empty braces add a dividing line.
    entries.push_back({});
    std::size_t place = 0;
    for (const auto& window : docks) {
        // A replica is skipped before the count goes up, so it takes no number. A named dock does
        // take one: with "Work", a replica and an unnamed dock, the titles are "Work" and "Dock
        // 2".
        if (window->isAllScreensReplica) continue;
        ++place;
        const auto& state = window->dockState();
        StatusMenuEntry entry;
        entry.kind = StatusMenuEntry::Kind::dock;
        entry.title = state.customName().empty() ? "Dock " + std::to_string(place)
                                                 : platform::windowTitle(state.customName());
        entry.symbol = "dock.rectangle";
        entry.dock = state.id();
        entry.quickMenu = makeDockQuickMenuNodes(DockQuickMenuContext::of(*window), false);
        entries.push_back(std::move(entry));
    }
    entries.push_back({});
    entries.push_back(
        command("Reposition Docks", "arrow.counterclockwise", "", StatusMenuCommand::repositionDocks));
    entries.push_back(command("Recover All Docks", "lifepreserver", "", StatusMenuCommand::recoverAllDocks));
    entries.push_back({});
    entries.push_back(
        command("Check for Updates", "arrow.triangle.2.circlepath", "", StatusMenuCommand::checkForUpdates));
    entries.push_back(command("Quit Wharfside", "power", "Ctrl+Q", StatusMenuCommand::quit));
    return entries;
}

MenuBarService::MenuBarService(Collaborators collaborators, QObject* parent)
    : QObject(parent), c_(std::move(collaborators)) {}

MenuBarService::~MenuBarService() {
    // The menu has no parent to delete it. If it has already closed and deleted itself, the
    // `QPointer` is null and deleting null does nothing.
    delete openMenu_.data();
}

void MenuBarService::setupStatusItem() {
    menuLog.debug("Setting up status bar item");
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setIcon(appLogoIcon());
    statusItem_->setToolTip(QStringLiteral("Wharfside"));
    // Either button opens the menu; no menu is handed to the icon, so each click builds a new one.
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other activations, such as a double or middle click, are ignored.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                    statusItemClicked();
            });
    statusItem_->show();
    menuLog.debug("Status bar item setup complete");
}

void MenuBarService::setActivationPolicy(ActivationPolicy) {}

void MenuBarService::showStatusItem() {
    menuLog.debug("Showing menu bar");
    // Before `setupStatusItem` there is no icon, and the call has no effect.
    if (statusItem_) statusItem_->show();
}

void MenuBarService::hideStatusItem() {
    menuLog.debug("Hiding menu bar");
    if (statusItem_) statusItem_->hide();
}

void MenuBarService::statusItemClicked() {
    menuLog.debug("Status item clicked");
    if (!statusItem_) return;
    // At most one menu is open: the previous one goes before its successor is built. The pointer
    // is already null if that menu was closed and deleted.
    delete openMenu_.data();
    auto menu = makeStatusMenu();
    // Closing the menu deletes it, which also resets `openMenu_` to null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QRect icon = statusItem_->geometry();
    // `bottomLeft` is the last row inside the icon, so one more pixel puts the menu just below it:
    // an icon at y 0 with height 24 has its bottom at 23, and the menu opens at 24. Where the tray
    // does not tell the icon's place, the rectangle is invalid and the menu opens at the pointer.
    const QPoint at = icon.isValid() ? icon.bottomLeft() + QPoint(0, 1) : QCursor::pos();
    // Ownership passes from the `unique_ptr` to the menu itself, which deletes itself on closing;
    // `openMenu_` only watches it. `popup` returns at once, so a local owner would destroy the
    // menu while it is showing.
    openMenu_ = menu.release();
    openMenu_->popup(at);
}

std::unique_ptr<QMenu> MenuBarService::makeStatusMenu() {
    auto menu = std::make_unique<QMenu>();
    // The list holds shared pointers, so the windows stay alive while their entries are read.
    const auto docks =
        c_.dock.delegate ? c_.dock.delegate->docks() : std::vector<std::shared_ptr<CustomWindow>>{};
    for (const auto& entry : makeStatusMenuEntries(docks)) {
        if (entry.kind == StatusMenuEntry::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        const QIcon image = entry.symbol ? menuImage(*entry.symbol) : QIcon();
        if (entry.kind == StatusMenuEntry::Kind::dock) {
            // A dock's name is shown as written: an "&" in it marks no shortcut.
            QMenu* submenu = menu->addMenu(image, QString::fromStdString(entry.title).replace('&', "&&"));
            // The entries act on the docks of the context, which outlives every menu.
            DockQuickMenuContent{entry.quickMenu, *entry.dock}.populate(*submenu, c_.dock);
            continue;
        }
        QAction* action = menu->addAction(image, QString::fromStdString(entry.title));
        if (!entry.keys.empty()) action->setShortcut(QKeySequence(QString::fromStdString(entry.keys)));
        // Asked once, as the menu is built; an open menu does not follow later changes.
        if (entry.command == StatusMenuCommand::checkForUpdates) action->setEnabled(canCheckForUpdates());
        // The command is copied into the handler, since the entries are gone once this method
        // returns. An entry of the kind `command` must have its `command` set, as it is
        // dereferenced here. With `this` as context, the connection ends with the service.
        connect(action, &QAction::triggered, this, [this, which = *entry.command] { perform(which); });
    }
    return menu;
}

void MenuBarService::perform(StatusMenuCommand command) {
    switch (command) {
        case StatusMenuCommand::showApp:
            return showManagementScreen();
        case StatusMenuCommand::repositionDocks:
            return repositionDocks();
        case StatusMenuCommand::recoverAllDocks:
            if (auto* delegate = c_.dock.delegate) delegate->recoverAllDocks();
            return;
        case StatusMenuCommand::checkForUpdates:
            return checkForUpdates();
        case StatusMenuCommand::quit:
            return quitApp();
    }
}

void MenuBarService::showManagementScreen() {
    if (auto* delegate = c_.dock.delegate)
        delegate->showManagementWindow(std::nullopt, DockManagementDestination::items);
}

// The steps depend on their order: displays are registered first, docks are then matched with
// them, a geometry pass is requested, and the save is scheduled last. Without a delegate none of
// them runs, not even the registration.
void MenuBarService::repositionDocks() {
    auto* delegate = c_.dock.delegate;
    if (!delegate) return;
    // Screens connected since the last change are known before the docks are matched with them.
    if (c_.registry) c_.registry->autoRegisterConnectedScreens();
    delegate->reconcileDocksWithScreens(true);
    c_.dock.validation().requestGeometryPass("manual reposition", true);
    delegate->scheduleSaveDocks(true);
}

void MenuBarService::checkForUpdates() {
    // A supplied callback replaces the stored controller entirely. With neither, the command does
    // nothing.
    if (c_.checkForUpdates) {
        c_.checkForUpdates();
        return;
    }
    if (const auto controller = UpdaterControllerStorage::controller) controller->updater().checkForUpdates();
}

bool MenuBarService::canCheckForUpdates() const {
    if (c_.canCheckForUpdates) return c_.canCheckForUpdates();
    const auto controller = UpdaterControllerStorage::controller;
    // With no stored controller the answer is false, which greys out the menu command.
    return controller && controller->updater().canCheckForUpdates();
}

void MenuBarService::quitApp() {
    if (c_.quit) {
        c_.quit();
        return;
    }
    // Not quit(), which asks every window first: the quit steps run once the loop ends. Bounded from
    // here, as a quit by a signal is: an open dialog's loop ends first.
    platform::QuitDeadline::begin();
    QCoreApplication::exit(0);
}

void MenuBarService::quitApplication(const platform::RunningApplication& application) {
    if (!c_.applications) return;
    // `terminate` is the second resort, reached when `requestQuit` answers false.
    if (c_.applications->requestQuit(application.pid)) return;
    menuLog.info(application.name + " has no windows to close; asking it to end");
    c_.applications->terminate(application.pid, false);
}

}  // namespace wharfside
