#pragma once

#include <string>
#include <vector>

#include "model/DockDataV5.h"

namespace wharfside {

// What the backups need of the running application: its live docks and the rebuild after a restore.
// The application delegate implements it; code here never reaches the delegate otherwise. Main thread.
class BackupApplication {
  public:
    // The dock a primary window shows, as the window has it now.
    struct ShownDock {
        Uuid id;
        std::string name;
        friend bool operator==(const ShownDock&, const ShownDock&) = default;
    };

    virtual ~BackupApplication() = default;
    // Writes a pending debounced save now.
    virtual void flushPendingSave() = 0;
    // Every primary dock as it stands, in the newest stored form.
    virtual DockDataV5 makeDockConfigurations() = 0;
    // What the configuration file holds: those docks, and what of a stored layout past the bounds
    // was left out of them, in its place.
    virtual DockDataV5 makeStoredConfiguration() = 0;
    // The docks of the primary windows, in the application's order.
    virtual std::vector<ShownDock> shownDocks() = 0;
    // Closes every dock and rebuilds the docks of the configuration, saves and announces them. On the
    // main thread the rebuild is done when this returns.
    virtual void applyImportedConfiguration(DockDataV5 data) = 0;
};

}  // namespace wharfside
