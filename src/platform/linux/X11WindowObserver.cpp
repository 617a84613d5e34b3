/*
 * Turns X events into named window notifications. createObserver must accept a process first;
 * addNotification then adds names to it or to one of its windows, and dispatch drains the queued
 * events through handle, which compares them with the last known state and calls the handler for
 * registered names. That state (client list, active window, each watched window's size and hidden
 * flag) is read when watching starts and updated before the handler is told. Windows and
 * applications are tied only by the pid stored with each watched window.
 */
#include "X11WindowObserver.h"

#include <algorithm>

#include "platform/linux/X11WindowFrames.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {

namespace {

// Structure events bring the ConfigureNotify and DestroyNotify that handle reads, property events
// the title and state changes.
constexpr std::uint32_t kWindowEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

// Looks in both lists by content, since comparing a std::string with a const char* compares the
// characters.
template <std::size_t N, std::size_t M>
bool isAmong(const std::string& name, const char* const (&first)[N], const char* const (&second)[M]) {
    return std::find(std::begin(first), std::end(first), name) != std::end(first) ||
           std::find(std::begin(second), std::end(second), name) != std::end(second);
}

}  // namespace

X11WindowObserver::X11WindowObserver() = default;
X11WindowObserver::~X11WindowObserver() = default;

// Tries to open once: opened_ is set first, so after a failure each later call returns null
// without another attempt.
XConnection* X11WindowObserver::connection() {
    if (!opened_) {
        opened_ = true;
        x_ = XConnection::open();
        if (x_)
            x_->preloadAtoms({"_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN", "_NET_WM_PID", "WM_CLIENT_LEADER", "_NET_WM_NAME"});
    }
    return x_.get();
}

int X11WindowObserver::fileDescriptor() {
    XConnection* x = connection();
    return x ? xcb_get_file_descriptor(x->raw()) : -1;
}

// Like pidOf and isHidden, this uses x_ unchecked, so it may only run once connection() has
// succeeded.
std::vector<std::uint32_t> X11WindowObserver::clientList() {
    return x_->property32(x_->root(), x_->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
}

int X11WindowObserver::pidOf(WindowHandle window) {
    return windowProcess(*x_, window).value_or(kWindowsWithoutProcess);
}

bool X11WindowObserver::isHidden(WindowHandle window) {
    const auto states = x_->property32(window, x_->atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), x_->atom("_NET_WM_STATE_HIDDEN")) != states.end();
}

bool X11WindowObserver::createObserver(int pid) {
    XConnection* x = connection();
    if (!x || (pid <= 0 && pid != kWindowsWithoutProcess)) return false;
    if (!rootSelected_) {
        // The lists as they are now: only what changes later is news.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Selected before the lists are read: a change in between is then either in the lists or
        // reported as an event. The other order could lose it.
        xcb_change_window_attributes(x->raw(), x->root(), XCB_CW_EVENT_MASK, &mask);
        x->flush();
        rootSelected_ = true;
        clients_ = clientList();
        // Kept sorted because handle compares it with the next list by set_difference, which needs
        // sorted input.
        std::sort(clients_.begin(), clients_.end());
        const auto active = x->property32(x->root(), x->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        active_ = active.empty() ? 0 : active.front();
    }
    // A second call for the same pid keeps the names already registered.
    applications_.try_emplace(pid);
    return true;
}

// Drops the process and its windows. x_ needs no check inside the loop, because addNotification
// enters a window only when there is a connection.
void X11WindowObserver::removeObserver(int pid) {
    applications_.erase(pid);
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it->second.pid != pid) {
            ++it;
            continue;
        }
        // Its events are no longer of interest; a window already gone just reports an error we drop.
        const std::uint32_t none = 0;
        xcb_change_window_attributes(x_->raw(), it->first, XCB_CW_EVENT_MASK, &none);
        it = windows_.erase(it);
    }
    if (x_) x_->flush();
}

// Window 0 means the process itself, which accepts the application names; a real window accepts
// the window names. Fails for a name from the wrong group, or when createObserver has not accepted
// the pid.
WindowObserver::Registration X11WindowObserver::addNotification(int pid, WindowHandle window,
                                                                const std::string& name) {
    const auto application = applications_.find(pid);
    if (!x_ || application == applications_.end()) return Registration::failure;
    if (window == 0) {
        if (!isAmong(name, applicationNotifications, previewApplicationNotifications))
            return Registration::failure;
        return application->second.names.insert(name).second ? Registration::success
                                                             : Registration::alreadyRegistered;
    }
    if (!isAmong(name, windowNotifications, previewWindowNotifications)) return Registration::failure;
    // Only the first name for a window selects events and reads its state; further names just join
    // the existing entry.
    auto watched = windows_.find(window);
    if (watched == windows_.end()) {
        xcb_connection_t* c = x_->raw();
        // Checked, so that a window that went away fails now instead of never reporting.
        const auto select =
            xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &kWindowEvents);
        // Sent before waiting on the selection, so both answers come in one round trip. Coming
        // after the selection, it also gives a size from which later events can be compared.
        const auto geometryCookie = xcb_get_geometry(c, window);
        if (xcb_generic_error_t* error = xcb_request_check(c, select)) {
            std::free(error);
            // The geometry reply will not be read on this path, so xcb is told to throw it away
            // instead of keeping it queued.
            xcb_discard_reply(c, geometryCookie.sequence);
            return Registration::failure;
        }
        xcb_generic_error_t* error = nullptr;
        // The window can still vanish between the two requests, so this answer needs its own
        // check.
        const auto geometry = ownReply(xcb_get_geometry_reply(c, geometryCookie, &error));
        std::free(error);
        if (!geometry) return Registration::failure;
        WatchedWindow entry;
        entry.pid = pid;
        entry.width = geometry->width;
        entry.height = geometry->height;
        entry.hidden = isHidden(window);
        watched = windows_.emplace(window, std::move(entry)).first;
        // No handler is passed: the state found at registration is a starting point, not a change.
        // Adding a visible window to a hidden process clears the flag silently.
        updateApplicationHidden(pid, nullptr);
    }
    return watched->second.names.insert(name).second ? Registration::success
                                                     : Registration::alreadyRegistered;
}

// Does not block: it polls until the queue is empty. That includes events xcb queued while handle
// was waiting for the reply to a property read.
void X11WindowObserver::dispatch(const Handler& handler) {
    if (!x_) return;
    while (auto* raw = xcb_poll_for_event(x_->raw())) {
        const auto event = ownReply(raw);
        handle(*event, handler);
    }
}

// Only names registered on the process count here. The search stops at the first match, so with
// both focus names registered only focusedWindowChanged is sent.
void X11WindowObserver::deliverToApplication(WindowHandle window, std::initializer_list<const char*> names,
                                             const Handler& handler) {
    const int pid = pidOf(window);
    const auto application = applications_.find(pid);
    if (application == applications_.end()) return;
    for (const char* name : names)
        if (application->second.names.contains(name)) {
            handler(name, ObservedElement{pid, window});
            return;
        }
}

// Calls the handler at most once, even when both the window and its process registered the name.
void X11WindowObserver::deliverForWindow(const char* name, int pid, WindowHandle window,
                                         const WatchedWindow& watched, const Handler& handler) {
    const auto application = applications_.find(pid);
    if (watched.names.contains(name) ||
        (application != applications_.end() && application->second.names.contains(name)))
        handler(name, {pid, window});
}

// Recounts from windows_ and stores the result even with a null handler, so that the next real
// change is measured from the right state. With one of two windows hidden the process is shown;
// hiding the second sends applicationHidden.
void X11WindowObserver::updateApplicationHidden(int pid, const Handler* handler) {
    const auto application = applications_.find(pid);
    if (application == applications_.end()) return;
    bool any = false, allHidden = true;
    for (const auto& [window, watched] : windows_)
        if (watched.pid == pid) {
            any = true;
            allHidden = allHidden && watched.hidden;
        }
    // Without `any`, a process with no registered windows would count as hidden, as allHidden
    // starts out true.
    const bool hidden = any && allHidden;
    if (hidden == application->second.hidden) return;
    application->second.hidden = hidden;
    const char* name = hidden ? applicationHidden : applicationShown;
    if (handler && application->second.names.contains(name)) (*handler)(name, {pid, 0});
}

void X11WindowObserver::handle(const xcb_generic_event_t& event, const Handler& handler) {
    // The high bit marks events sent by another client, such as a window manager's
    // ConfigureNotify; clearing it treats them like the server's own. Errors have type 0 and end
    // in the default case.
    switch (event.response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (e.window == x_->root()) {
                if (e.atom == x_->atom("_NET_CLIENT_LIST")) {
                    auto now = clientList();
                    std::sort(now.begin(), now.end());
                    std::vector<std::uint32_t> added;
                    // Finds the newcomers: {3, 5} before and {3, 5, 9} now gives {9}. Windows that
                    // left the list are not announced here; DestroyNotify tells of the registered
                    // ones.
                    std::set_difference(now.begin(), now.end(), clients_.begin(), clients_.end(),
                                        std::back_inserter(added));
                    clients_ = std::move(now);
                    for (const auto window : added) deliverToApplication(window, {windowCreated}, handler);
                } else if (e.atom == x_->atom("_NET_ACTIVE_WINDOW")) {
                    const auto active = x_->property32(x_->root(), e.atom, XCB_ATOM_WINDOW);
                    const WindowHandle window = active.empty() ? 0 : active.front();
                    if (window == active_) return;
                    // Zero is stored too, so focus going from window 7 to none and back to 7 is
                    // reported again.
                    active_ = window;
                    if (window == 0) return;
                    // X has one active window, the focused and the main window at once: one notice.
                    deliverToApplication(window, {focusedWindowChanged, mainWindowChanged}, handler);
                }
                return;
            }
            const auto watched = windows_.find(e.window);
            if (watched == windows_.end()) return;
            const int pid = watched->second.pid;
            // Each property counts by itself, so a program that sets both names causes two
            // notices. Only the window's own registration is asked, not its process's.
            if (e.atom == x_->atom("_NET_WM_NAME") || e.atom == XCB_ATOM_WM_NAME) {
                if (watched->second.names.contains(titleChanged)) handler(titleChanged, {pid, e.window});
                return;
            }
            if (e.atom != x_->atom("_NET_WM_STATE")) return;
            const bool hidden = isHidden(e.window);
            // _NET_WM_STATE also changes for other states, such as maximising; those leave the
            // hidden flag as it was and end here.
            if (hidden == watched->second.hidden) return;
            watched->second.hidden = hidden;
            // A copy, so nothing passed on refers to an entry that the handler could erase through
            // removeObserver.
            const WatchedWindow changed = watched->second;
            deliverForWindow(hidden ? windowMiniaturized : windowDeminiaturized, pid, e.window, changed,
                             handler);
            // Comes after the window's own notice, so hiding the last visible window reports the
            // window first, then the process.
            updateApplicationHidden(pid, &handler);
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            // Only the window's own notices: a parent's notices about children are not selected.
            if (e.event != e.window) return;
            const auto watched = windows_.find(e.window);
            if (watched == windows_.end()) return;
            auto& w = watched->second;
            // Going from 800x600 to 800x650 is a resize even if the position changed as well; the
            // same size means a move.
            const bool sizeChanged = e.width != w.width || e.height != w.height;
            w.width = e.width;
            w.height = e.height;
            // One notice per change: the window's own name, else the general one.
            const char* name = sizeChanged ? windowResized : windowMoved;
            if (!w.names.contains(name)) name = sizeChanged ? resized : moved;
            if (w.names.contains(name)) handler(name, {w.pid, e.window});
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            const auto watched = windows_.find(e.window);
            if (watched == windows_.end()) return;
            // Copied because the entry is erased next, while its names and pid are still needed
            // for the notice.
            const WatchedWindow gone = watched->second;
            // Erased first, so the recount below leaves it out. If a visible window ends and a
            // hidden one remains, the process silently becomes hidden, and restoring the other
            // later sends applicationShown.
            windows_.erase(watched);
            deliverForWindow(elementDestroyed, gone.pid, e.window, gone, handler);
            // A window that ends neither hides nor shows its process.
            updateApplicationHidden(gone.pid, nullptr);
            return;
        }
        default:
            return;
    }
}

}  // namespace wharfside::platform
