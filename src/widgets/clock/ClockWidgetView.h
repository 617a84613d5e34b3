#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "dock/views/MenuEntries.h"
#include "dock/views/WidgetView.h"
#include "widgets/clock/ClockConfiguration.h"

namespace wharfside {

class ClockView;
class DockState;

// The clock of one widget in a dock: its view in a frame of the clock's render size, centred,
// following the dock's icon size and orientation in place. A click on the clock runs `onTap`; the
// menu's settings entry `onOpenSettings`. Main thread.
class ClockWidgetView final : public QWidget, public WidgetContentMenu {
  public:
    ClockWidgetView(ClockConfiguration configuration, DockState& dockState, std::function<void()> onTap,
                    std::function<void()> onOpenSettings, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    ClockView* clock() const { return clock_; }
    const ClockConfiguration& configuration() const { return configuration_; }
    // The entries the dock adds below the clock's own, read when the menu opens.
    void setDockMenuEntries(std::function<std::vector<MenuEntry>()> entries) {
        dockMenuEntries_ = std::move(entries);
    }
    // The clock's own menu: its settings, then the dock's entries.
    std::vector<MenuEntry> menuEntries() const;
    void popUpMenu(QPoint globalPosition) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void dockChanged();
    QRect clockFrame() const;

    ClockConfiguration configuration_;
    QPointer<DockState> dockState_;
    std::function<void()> onOpenSettings_;
    std::function<std::vector<MenuEntry>()> dockMenuEntries_;
    ClockView* clock_;
};

}  // namespace wharfside
