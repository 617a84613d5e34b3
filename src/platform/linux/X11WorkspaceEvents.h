#pragma once

#include <QSocketNotifier>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/WorkspaceEvents.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {

// The current workspace from the root window's _NET_CURRENT_DESKTOP, watched on a connection of
// its own. Without an X server nothing is reported.
class X11WorkspaceEvents final : public WorkspaceEvents {
    Q_OBJECT

  public:
    explicit X11WorkspaceEvents(QObject* parent = nullptr);
    ~X11WorkspaceEvents() override;

  private:
    void readEvents();
    std::vector<std::uint32_t> currentDesktop();

    std::unique_ptr<XConnection> x_;
    std::unique_ptr<QSocketNotifier> eventNotifier_;
    std::vector<std::uint32_t> current_;
};

}  // namespace wharfside::platform
