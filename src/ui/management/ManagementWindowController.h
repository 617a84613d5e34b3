#pragma once

#include "platform/Geometry.h"
#include "ui/management/ManagementContext.h"
#include "ui/settings/ReservedSpaceAwareWindowController.h"

namespace wharfside {

class DockListView;

// The management window "Wharfside Manager", 1000 x 700 at the least: the dock list and the pane of
// the selected dock. Closing it hides it; the list, its state and the mirror stay for the next
// showing, and each showing asks the mirror to refresh.
class ManagementWindowController : public ReservedSpaceAwareWindowController {
    Q_OBJECT

  public:
    // It opens at this size, centred on the primary screen's usable area.
    static constexpr Size kWindowSize{1000, 700};

    explicit ManagementWindowController(ManagementContext context);

    // Announces "wharfSide.managementUIOpened", then shows the window in front with the keyboard.
    void showWindow();

    DockListView* listView() const { return listView_; }

  private:
    ManagementContext context_;
    DockListView* listView_;
};

}  // namespace wharfside
