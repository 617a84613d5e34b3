#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "model/DockState.h"
#include "platform/Uuid.h"

class QLabel;

namespace wharfside::platform {
class SystemDockPreferences;
}

namespace wharfside {

class DockPropertiesContent;
class KnownScreenRegistry;
struct ManagementContext;

// Where the Properties tab finds the screens the application knows and the system dock's tile size.
struct DockPropertiesTabOptions {
    // None: the connected screens stand in.
    KnownScreenRegistry* screenRegistry = nullptr;
    // None: the system dock's preferences file is read.
    platform::SystemDockPreferences* systemDock = nullptr;
};

// The Properties tab of the management window for one dock: its properties editor while the dock is
// in the management window's list and has a window, else the placeholder "No dock selected". It
// follows the list: a dock that goes away leaves the placeholder. Main thread.
class DockPropertiesTab final : public QWidget {
    Q_OBJECT
  public:
    using Options = DockPropertiesTabOptions;

    DockPropertiesTab(const Uuid& dockId, ManagementContext& context, Options options = {},
                      QWidget* parent = nullptr);

    const Uuid& dockId() const { return dockId_; }
    // None while the placeholder shows.
    DockPropertiesContent* content() const;
    QLabel* placeholder() const { return placeholder_; }

    // "tilesize" of the preferences, read afresh, when it is a number above 0.
    static std::optional<double> tileSize(platform::SystemDockPreferences& preferences);

  private:
    void showDock();

    Uuid dockId_;
    ManagementContext& c_;
    Options options_;
    QPointer<DockPropertiesContent> content_;
    QPointer<DockState> shownState_;
    QLabel* placeholder_;
};

}  // namespace wharfside
