#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <memory>
#include <set>

#include "platform/WindowListChanges.h"

namespace wharfside::platform {

class XEventReader;

// The window lists' changes from the X server's events on a connection of its own: PropertyNotify
// on the root window for _NET_CLIENT_LIST, _NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW,
// _NET_CURRENT_DESKTOP, _NET_NUMBER_OF_DESKTOPS and _NET_SUPPORTING_WM_CHECK; on every listed
// window of another process, PropertyNotify for _NET_WM_STATE, _NET_WM_DESKTOP and WM_CLASS and
// ConfigureNotify for its moves. Titles, user times and icons are not followed: nothing shown from
// the lists depends on them. Without an X server nothing is reported.
class X11WindowListChanges final : public WindowListChanges {
    Q_OBJECT

  public:
    explicit X11WindowListChanges(QObject* parent = nullptr);
    ~X11WindowListChanges() override;

    // The listed windows whose own changes are followed now.
    std::size_t followedWindows() const { return followed_.size(); }

  private:
    void handle(const xcb_generic_event_t& event);
    // Follows the windows newly listed and lets the unlisted ones go.
    void followClients();

    std::unique_ptr<XEventReader> reader_;
    std::set<xcb_window_t> followed_;
    // Listed windows of this process: its own changes are not news.
    std::set<xcb_window_t> own_;
};

}  // namespace wharfside::platform
