#include "X11FrameWatch.h"

#include <algorithm>
#include <cstdlib>

#include "platform/linux/XConnection.h"
#include "platform/linux/XEventReader.h"

namespace wharfside::platform {

namespace {

// Window managers nest a window a level or two deep; a deeper tree is not one of theirs.
constexpr int kMaximumDepth = 8;

}  // namespace

X11FrameWatch::X11FrameWatch() {
    reader_ = XEventReader::open([this](const xcb_generic_event_t& event) { handle(event); });
    if (reader_) root_ = reader_->connection().root();
}

X11FrameWatch::~X11FrameWatch() = default;

std::shared_ptr<void> X11FrameWatch::watch(xcb_window_t window, Changed changed) {
    const std::uint64_t id = nextId_++;
    Watched& watched = watched_[id];
    watched.id = id;
    watched.window = window;
    watched.changed = std::move(changed);
    // Its reparenting, and its moves within its parent, on this connection.
    if (reader_) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(reader_->connection().raw(), window, XCB_CW_EVENT_MASK, &mask);
    }
    // Already framed, perhaps: the walk starts at the window itself, whose parent the first answer
    // names.
    walkFrom(watched, window);
    return std::shared_ptr<void>(nullptr, [this, id](void*) { watched_.erase(id); });
}

std::optional<WindowFraming> X11FrameWatch::framing(xcb_window_t window) const {
    for (const auto& [id, watched] : watched_)
        if (watched.window == window) return watched.framing;
    return std::nullopt;
}

X11FrameWatch::Watched* X11FrameWatch::find(xcb_window_t window) {
    for (auto& [id, watched] : watched_)
        if (watched.window == window) return &watched;
    return nullptr;
}

X11FrameWatch::Watched* X11FrameWatch::withAncestor(xcb_window_t window) {
    for (auto& [id, watched] : watched_)
        if (std::find(watched.ancestors.begin(), watched.ancestors.end(), window) != watched.ancestors.end())
            return &watched;
    return nullptr;
}

void X11FrameWatch::reparented(xcb_window_t window, xcb_window_t parent) {
    Watched* watched = find(window);
    if (!watched) return;
    watched->parent = parent;
    watched->placeInParent.reset();
    walkFrom(*watched, parent);
}

void X11FrameWatch::configured(xcb_window_t window, std::int16_t x, std::int16_t y) {
    Watched* watched = find(window);
    if (!watched) return;
    const std::pair place{x, y};
    if (watched->placeInParent == place) return;
    watched->placeInParent = place;
    // Where it lies in its frame changes only when it moves within its parent.
    if (watched->framing) locate(*watched);
}

void X11FrameWatch::walkFrom(Watched& watched, xcb_window_t parent) {
    const std::uint64_t walk = ++watched.walk;
    watched.ancestors.clear();
    if (!reader_) return;
    if (parent == root_) {
        settle(watched, std::nullopt);
        return;
    }
    if (parent != watched.window) watched.ancestors.push_back(parent);
    climb(watched.id, walk, parent, 0);
}

void X11FrameWatch::climb(std::uint64_t id, std::uint64_t walk, xcb_window_t window, int depth) {
    xcb_connection_t* c = reader_->connection().raw();
    const auto cookie = xcb_query_tree(c, window);
    reader_->whenAnswered(cookie.sequence, [this, id, walk, window, depth](void* answer) {
        auto* tree = static_cast<xcb_query_tree_reply_t*>(answer);
        const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
        std::free(tree);
        const auto found = watched_.find(id);
        if (found == watched_.end() || found->second.walk != walk) return;
        Watched& watched = found->second;
        // Gone meanwhile: its reparenting, which its program hears of, starts a walk of its own.
        if (parent == XCB_NONE) return;
        if (window == watched.window) {
            watched.parent = parent;
            if (parent == root_) {
                settle(watched, std::nullopt);
                return;
            }
            watched.ancestors.push_back(parent);
            climb(id, walk, parent, depth + 1);
            return;
        }
        if (parent == root_) {
            locate(watched);
            return;
        }
        if (depth >= kMaximumDepth) return;
        // A window between ours and the frame: its moves and its own reparenting change where ours
        // lies in the frame. The frame's moves do not, and are not heard.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(reader_->connection().raw(), window, XCB_CW_EVENT_MASK, &mask);
        watched.ancestors.push_back(parent);
        climb(id, walk, parent, depth + 1);
    });
}

void X11FrameWatch::locate(const Watched& watched) {
    if (watched.ancestors.empty()) return;
    const std::uint64_t id = watched.id, walk = watched.walk;
    const xcb_window_t frame = watched.ancestors.back();
    const auto cookie = xcb_translate_coordinates(reader_->connection().raw(), watched.window, frame, 0, 0);
    reader_->whenAnswered(cookie.sequence, [this, id, walk, frame](void* answer) {
        auto* at = static_cast<xcb_translate_coordinates_reply_t*>(answer);
        const std::optional<WindowFraming> framing =
            at ? std::optional(WindowFraming{frame, at->dst_x, at->dst_y}) : std::nullopt;
        std::free(at);
        const auto found = watched_.find(id);
        if (found == watched_.end() || found->second.walk != walk || !framing) return;
        settle(found->second, framing);
    });
}

void X11FrameWatch::settle(Watched& watched, std::optional<WindowFraming> framing) {
    if (watched.framing == framing) return;
    watched.framing = framing;
    // The handler may end its own watch.
    const Changed changed = watched.changed;
    if (changed) changed(framing);
}

void X11FrameWatch::handle(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
            if (e.event != e.window) return;
            if (find(e.window)) {
                reparented(e.window, e.parent);
                return;
            }
            // A window between ours and the frame went elsewhere: the way up is walked again.
            if (Watched* watched = withAncestor(e.window))
                walkFrom(*watched, watched->parent != XCB_NONE ? watched->parent : watched->window);
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            // Ours, or a window between ours and the frame, moved within its parent (a title bar came
            // or went).
            const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            // Sent ones count from the root; only the server's own say where a window lies in its
            // parent.
            if (e.event != e.window || (event.response_type & 0x80)) return;
            if (find(e.window)) {
                configured(e.window, e.x, e.y);
                return;
            }
            if (Watched* watched = withAncestor(e.window); watched && watched->framing) locate(*watched);
            return;
        }
        default:
            return;
    }
}

}  // namespace wharfside::platform
