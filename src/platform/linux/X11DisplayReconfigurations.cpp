/*
 * Turns X events into displayReconfigured signals that carry the id of what changed (root window,
 * CRTC or output) and a matching flag. The constructor opens the reader first, and only a RandR
 * version reply sets the event base. That base doubles as the switch: while it is 0 the callback
 * drops every event.
 */
#include "X11DisplayReconfigurations.h"

#include <xcb/randr.h>

#include <cstdlib>

#include "platform/linux/XConnection.h"
#include "platform/linux/XEventReader.h"

namespace wharfside::platform {

X11DisplayReconfigurations::X11DisplayReconfigurations(QObject* parent) : DisplayReconfigurations(parent) {
    reader_ = XEventReader::open([this](const xcb_generic_event_t& event) {
        if (firstEvent_ == 0) return;
        const std::uint8_t type = event.response_type & 0x7f;
        if (type == XCB_CONFIGURE_NOTIFY) {
            // Monitors set on an output (or on none) change the screen without a RandR event of its
            // own: the root window's configure notice is the report.
            const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            // A change of the screen's size can come both this way and as a RandR screen change,
            // so receivers may hear of it twice.
            if (configure.window == root_) emit displayReconfigured(configure.window, screenChanged);
        } else if (type == firstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
            const auto& change = reinterpret_cast<const xcb_randr_screen_change_notify_event_t&>(event);
            emit displayReconfigured(change.root, screenChanged);
        } else if (type == firstEvent_ + XCB_RANDR_NOTIFY) {
            // With an event base of 89, type 89 is a screen change and 90 is this notice, whose
            // subcode tells which union member is filled.
            const auto& notify = reinterpret_cast<const xcb_randr_notify_event_t&>(event);
            if (notify.subCode == XCB_RANDR_NOTIFY_CRTC_CHANGE)
                emit displayReconfigured(notify.u.cc.crtc, crtcChanged);
            else if (notify.subCode == XCB_RANDR_NOTIFY_OUTPUT_CHANGE)
                emit displayReconfigured(notify.u.oc.output, outputChanged);
        }
    });
    if (!reader_) return;
    XConnection& x = reader_->connection();
    xcb_connection_t* c = x.raw();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present) return;
    // The server sends the events of the version the client says it speaks; 1.5 knows monitors.
    auto* version = xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
    if (!version) return;
    std::free(version);
    firstEvent_ = randr->first_event;
    root_ = x.root();
    const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Replaces this connection's own event mask on the root window; the masks of other clients
    // stay.
    xcb_change_window_attributes(c, x.root(), XCB_CW_EVENT_MASK, &structure);
    xcb_randr_select_input(c, x.root(),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    // The two selecting requests wait for no reply, so nothing before this makes xcb send them.
    x.flush();
    reader_->drainQueued();
}

X11DisplayReconfigurations::~X11DisplayReconfigurations() = default;

}  // namespace wharfside::platform
