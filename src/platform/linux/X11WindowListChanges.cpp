/*
 * Turns X property and structure events into listChanged and windowMoved. The constructor selects
 * events on the root window and runs followClients, which selects them on the listed windows of
 * other processes. From then on reader_ passes events to handle, and a new _NET_CLIENT_LIST runs
 * followClients again. followed_ and own_ together hold the listed windows already sorted, so that
 * only newcomers are asked for their process.
 */
#include "X11WindowListChanges.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/linux/XConnection.h"
#include "platform/linux/XEventReader.h"

namespace wharfside::platform {

namespace {

constexpr const char* kRootNames[] = {"_NET_CLIENT_LIST",        "_NET_CLIENT_LIST_STACKING",
                                      "_NET_ACTIVE_WINDOW",      "_NET_CURRENT_DESKTOP",
                                      "_NET_NUMBER_OF_DESKTOPS", "_NET_SUPPORTING_WM_CHECK"};
constexpr const char* kWindowNames[] = {"_NET_WM_STATE", "_NET_WM_DESKTOP"};

}  // namespace

X11WindowListChanges::X11WindowListChanges(QObject* parent) : WindowListChanges(parent) {
    reader_ = XEventReader::open([this](const xcb_generic_event_t& event) { handle(event); });
    // Without a server the object stays idle: both sets are empty and no signal is sent.
    if (!reader_) return;
    XConnection& x = reader_->connection();
    std::vector<std::string> names(std::begin(kRootNames), std::end(kRootNames));
    names.insert(names.end(), std::begin(kWindowNames), std::end(kWindowNames));
    names.push_back("_NET_WM_PID");
    x.preloadAtoms(names);
    // Selected before the first read of the list, so a window listed in between still raises an
    // event.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.raw(), x.root(), XCB_CW_EVENT_MASK, &mask);
    followClients();
    x.flush();
}

X11WindowListChanges::~X11WindowListChanges() = default;

void X11WindowListChanges::followClients() {
    XConnection& x = reader_->connection();
    xcb_connection_t* c = x.raw();
    const auto listed = x.property32(x.root(), x.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    const std::set<xcb_window_t> now(listed.begin(), listed.end());
    // Windows that left the list but live on (withdrawn) are no longer news either.
    const std::uint32_t none = 0;
    // Must come before the erase below, which drops the numbers it needs. With {1, 2} followed and
    // {2, 3} listed, 1 is deselected, 2 is left alone and 3 is looked at as new.
    for (const auto window : followed_)
        if (!now.contains(window)) xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &none);
    std::erase_if(followed_, [&](xcb_window_t window) { return !now.contains(window); });
    // An own window's number may later be given to another process, so it is not remembered past
    // its listing.
    std::erase_if(own_, [&](xcb_window_t window) { return !now.contains(window); });
    std::vector<xcb_window_t> fresh;
    for (const auto window : now)
        if (!followed_.contains(window) && !own_.contains(window)) fresh.push_back(window);
    // Every new window's process with one round trip.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(fresh.size());
    for (const auto window : fresh)
        cookies.push_back(xcb_get_property(c, 0, window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1));
    const auto self = static_cast<std::uint32_t>(::getpid());
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const auto reply = ownReply(xcb_get_property_reply(c, cookies[i], nullptr));
        // A window that names no process, or whose reply failed, counts as foreign and is
        // followed.
        const bool mine = reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
                          xcb_get_property_value_length(reply.get()) >= 4 &&
                          *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) == self;
        if (mine) {
            own_.insert(fresh[i]);
            continue;
        }
        xcb_change_window_attributes(c, fresh[i], XCB_CW_EVENT_MASK, &mask);
        followed_.insert(fresh[i]);
    }
    // By now both sets are complete, which the draining needs: a queued _NET_CLIENT_LIST change
    // leads through handle back into this method.
    x.flush();
    // Events read while waiting for the replies are handed on too.
    reader_->drainQueued();
}

void X11WindowListChanges::handle(const xcb_generic_event_t& event) {
    XConnection& x = reader_->connection();
    // The top bit marks events sent by another client, such as a ConfigureNotify from the window
    // manager; with it masked out both kinds match.
    switch (event.response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            const auto named = [&](const auto& names) {
                return std::any_of(std::begin(names), std::end(names),
                                   [&](const char* name) { return notify.atom == x.atom(name); });
            };
            if (notify.window == x.root()) {
                if (!named(kRootNames)) return;
                // The set is brought up to date before the signal, so followedWindows() is current
                // for its receivers.
                if (notify.atom == x.atom("_NET_CLIENT_LIST")) followClients();
                emit listChanged();
                return;
            }
            if (followed_.contains(notify.window) &&
                (named(kWindowNames) || notify.atom == XCB_ATOM_WM_CLASS))
                emit listChanged();
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            if (followed_.contains(configure.window)) emit windowMoved();
            return;
        }
        case XCB_DESTROY_NOTIFY:
            // Forgotten at once, so that followClients sends no deselecting request for it; the
            // list change itself comes as a root property event.
            followed_.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            return;
        default:
            return;
    }
}

}  // namespace wharfside::platform
