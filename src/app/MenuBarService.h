#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "dock/settings/DockQuickMenu.h"
#include "model/AppSettings.h"

class QSystemTrayIcon;

namespace wharfside {

struct DockContext;
class KnownScreenRegistry;

enum class StatusMenuCommand { showApp, repositionDocks, recoverAllDocks, checkForUpdates, quit };

// One entry of the status menu: a separator, an application command, or a dock with its quick menu.
struct StatusMenuEntry {
    enum class Kind { separator, command, dock };
    Kind kind = Kind::separator;
    std::string title;
    std::optional<std::string> symbol;
    // In Qt's key sequence text ("Ctrl+Q"); empty for none.
    std::string keys;
    std::optional<StatusMenuCommand> command;
    std::optional<Uuid> dock;
    std::vector<DockQuickMenuNode> quickMenu;
};

// "Show App", the docks in their order (a dock without a name is "Dock " and its place, counted
// from 1), "Reposition Docks", "Check for Updates" and "Quit Wharfside", with separators between
// the groups. A dock's quick menu leaves out copying and pasting settings.
std::vector<StatusMenuEntry> makeStatusMenuEntries(const std::vector<std::shared_ptr<CustomWindow>>& docks);

// The program's icon in the desktop's status area (a StatusNotifierItem where the desktop runs a
// watcher, else an icon in the XEmbed tray) and the menu it opens, built anew at each click from
// the docks of that moment. The application mode shows and hides the icon. Main thread.
class MenuBarService final : public QObject, public StatusMenuService, public AppPresentation {
    Q_OBJECT

  public:
    struct Collaborators {
        // Its delegate's docks and commands; the menu lists no docks while there is none.
        DockContext& dock;
        // Asks other applications to quit.
        platform::Applications* applications = nullptr;
        // The updater's check; by default the stored updater controller's.
        std::function<void()> checkForUpdates = {};
        // Whether a check can run now (a feed is set and no check runs); by default the stored
        // updater controller's answer. "Check for Updates" is disabled otherwise.
        std::function<bool()> canCheckForUpdates = {};
        // Ends the event loop, after which the application's quit steps run and save the docks.
        std::function<void()> quit = {};
        // The known displays, which "Reposition Docks" first brings up to date with the connected ones.
        KnownScreenRegistry* registry = nullptr;
    };

    explicit MenuBarService(Collaborators collaborators, QObject* parent = nullptr);
    ~MenuBarService() override;

    // StatusMenuService: makes the icon, visible.
    void setupStatusItem() override;
    // AppPresentation. This desktop has no per-application dock icon, so the policy changes nothing.
    void setActivationPolicy(ActivationPolicy policy) override;
    void showStatusItem() override;
    void hideStatusItem() override;

    // None before setupStatusItem.
    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    // The menu opened by the last click, while it is open.
    QMenu* openMenu() const { return openMenu_; }

    // Opens a new menu under the icon.
    void statusItemClicked();
    std::unique_ptr<QMenu> makeStatusMenu();
    void perform(StatusMenuCommand command);

    void showManagementScreen();
    // Puts every dock back on its screen and saves.
    void repositionDocks();
    void checkForUpdates();
    bool canCheckForUpdates() const;
    void quitApp();
    // Asks another application to quit as its own Quit command would, by its process: its windows
    // are asked to close, so it can ask about unsaved work; one without windows is asked to end.
    // Returns at once.
    void quitApplication(const platform::RunningApplication& application);

  private:
    Collaborators c_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    QPointer<QMenu> openMenu_;
};

}  // namespace wharfside
