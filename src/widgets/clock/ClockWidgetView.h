#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "dock/views/WidgetView.h"
#include "widgets/clock/ClockConfiguration.h"

namespace wharfside {

class ClockPageHost;
class ClockWebView;
class DockState;

// The clock of one widget in a dock: its web view in a frame of the clock's render size, following
// the dock's icon size and orientation. A click on the page runs `onTap`; the menu's settings
// entry `onOpenSettings`. Main thread.
class ClockWidgetView final : public QWidget, public WidgetContentMenu {
  public:
    ClockWidgetView(ClockConfiguration configuration, DockState& dockState, std::function<void()> onTap,
                    std::function<void()> onOpenSettings, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    ClockWebView* webView() const { return webView_; }
    ClockPageHost& pageHost() const;
    // The clock's own menu: its settings, the page's entries, then the dock's.
    void popUpMenu(QPoint globalPosition) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void dockChanged();
    QRect clockFrame() const;

    ClockConfiguration configuration_;
    QPointer<DockState> dockState_;
    ClockWebView* webView_;
};

}  // namespace wharfside
