/*
 * Keeps one flag, whether the screen's compositing selection has an owner, and tells observers
 * when it flips. The constructor subscribes to ownership events, then reads the present owner
 * once. From then on the reader's callback feeds update(), which drops repeats.
 */
#include "X11CompositingWatch.h"

#include <xcb/xfixes.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/XConnection.h"
#include "platform/linux/XEventReader.h"

namespace wharfside::platform {

X11CompositingWatch::X11CompositingWatch() {
    reader_ = XEventReader::open([this](const xcb_generic_event_t& event) {
        // The mask strips the bit that marks sent events: with an event base of 87, types 87 and
        // 215 both match.
        if (firstEvent_ == 0 || (event.response_type & 0x7f) != firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY)
            return;
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        if (notify.selection == selection_) update(notify.owner != XCB_NONE);
    });
    if (!reader_) return;
    XConnection& x = reader_->connection();
    xcb_connection_t* c = x.raw();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    selection_ = x.atom("_NET_WM_CM_S" + std::to_string(x.screenNumber()));
    if (xfixes && xfixes->present) {
        // The extension answers only clients that said which version they speak.
        std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        firstEvent_ = xfixes->first_event;
        xcb_xfixes_select_selection_input(c, x.root(), selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    // Asked after the events are selected, so a change in between still arrives as an event.
    // Without XFixes this one answer stays.
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr);
    compositing_ = owner && owner->owner != XCB_NONE;
    std::free(owner);
    reader_->drainQueued();
}

X11CompositingWatch::~X11CompositingWatch() = default;

std::shared_ptr<void> X11CompositingWatch::observe(std::function<void(bool)> observer) {
    const std::uint64_t id = next_++;
    observers_.emplace(id, std::move(observer));
    // A shared_ptr runs its deleter even for a null pointer, so the observer goes with the token's
    // last copy. The weak reference lets a token outlive the watch.
    return std::shared_ptr<void>(nullptr, [this, id, alive = std::weak_ptr<bool>(alive_)](void*) {
        if (alive.lock()) observers_.erase(id);
    });
}

void X11CompositingWatch::update(bool compositing) {
    if (compositing == compositing_) return;
    compositing_ = compositing;
    // Called from a copy, since an observer may add or end observations and so change the map
    // during the loop.
    std::vector<std::function<void(bool)>> observers;
    for (const auto& [id, observer] : observers_) observers.push_back(observer);
    for (const auto& observer : observers) observer(compositing);
}

}  // namespace wharfside::platform
