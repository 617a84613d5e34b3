#pragma once

#include <QWebEngineView>
#include <functional>
#include <vector>

#include "dock/views/MenuEntries.h"
#include "model/DockOptions.h"
#include "platform/Uuid.h"
#include "widgets/clock/ClockConfiguration.h"

class QMenu;

namespace wharfside {

class ClockPageHost;

// The clock page in a transparent web view: the page is built once for the configuration; later
// icon sizes and orientations reach it as scripts. Its context menu is the web view's without the
// reload entries, with "Open Clock Settings…" first and then the dock's entries for the widget.
// Main thread.
class ClockWebView final : public QWebEngineView {
    Q_OBJECT

  public:
    ClockWebView(ClockConfiguration configuration, double iconSize, DockOrientation orientation,
                 std::function<void()> onTap, std::function<void()> onOpenSettings,
                 QWidget* parent = nullptr);
    ~ClockWebView() override;

    // Hands the page the current values (built as one update script), queued until it has loaded.
    void updateDock(double iconSize, DockOrientation orientation);
    void setOpenSettingsHandler(std::function<void()> handler) { openSettingsHandler_ = std::move(handler); }
    // The entries the dock adds below the page's own, read when the menu opens.
    void setDockMenuEntries(std::function<std::vector<MenuEntry>()> entries) {
        dockMenuEntries_ = std::move(entries);
    }
    void setMenuDock(const Uuid& dock) { menuDock_ = dock; }

    // The menu of a right click the dock took: the page's own navigation entries in place of those
    // the engine fills in when the click reaches the page.
    void popUpMenu(QPoint globalPosition);

    const ClockConfiguration& configuration() const { return configuration_; }
    ClockPageHost& host() const { return *host_; }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void showMenu(QMenu* menu, QPoint globalPosition);

    ClockConfiguration configuration_;
    QWebEnginePage* page_;
    ClockPageHost* host_;
    std::function<void()> openSettingsHandler_;
    std::function<std::vector<MenuEntry>()> dockMenuEntries_;
    Uuid menuDock_;
};

}  // namespace wharfside
