#include "X11StackingWatch.h"

#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/linux/XConnection.h"
#include "platform/linux/XEventReader.h"

namespace wharfside::platform {

namespace {

constexpr std::uint32_t kSourcePager = 2;
constexpr std::uint32_t kRemoveState = 0;
constexpr std::uint32_t kAddState = 1;
constexpr int kSettleMilliseconds = 30;

// Which of the two layer states a window's _NET_WM_STATE holds.
struct Layer {
    bool above = false;
    bool below = false;
    friend bool operator==(const Layer&, const Layer&) = default;
};

}  // namespace

void placeRightAbove(XConnection& x, xcb_window_t window, xcb_window_t owner, bool ownerAtBack,
                     bool fromBelow) {
    const xcb_atom_t restack = x.atom("_NET_RESTACK_WINDOW");
    const auto send = [&](xcb_window_t w, std::uint32_t mode) {
        x.sendToWindowManager(w, restack, {kSourcePager, XCB_NONE, mode, 0, 0});
    };
    if (fromBelow) {
        // The owner was raised past it: it follows, to where the owner went.
        send(window, XCB_STACK_MODE_ABOVE);
    } else if (ownerAtBack) {
        send(window, XCB_STACK_MODE_BELOW);
        send(owner, XCB_STACK_MODE_BELOW);
    } else {
        send(owner, XCB_STACK_MODE_ABOVE);
        send(window, XCB_STACK_MODE_ABOVE);
    }
    x.flush();
}

X11StackingWatch::X11StackingWatch() {
    reader_ = XEventReader::open([this](const xcb_generic_event_t& event) { handle(event); });
    if (!reader_) return;
    XConnection& x = reader_->connection();
    x.preloadAtoms({"_NET_CLIENT_LIST_STACKING", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                    "_NET_WM_STATE_BELOW", "_NET_RESTACK_WINDOW", "_NET_SUPPORTING_WM_CHECK",
                    "_NET_SUPPORTED", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
                    "_NET_WM_WINDOW_TYPE_DOCK"});
    stackingAtom_ = x.atom("_NET_CLIENT_LIST_STACKING");
    stateAtom_ = x.atom("_NET_WM_STATE");
    checkAtom_ = x.atom("_NET_SUPPORTING_WM_CHECK");
    supportedAtom_ = x.atom("_NET_SUPPORTED");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.raw(), x.root(), XCB_CW_EVENT_MASK, &mask);
    followWindowManager();
}

void X11StackingWatch::followWindowManager() {
    XConnection& x = reader_->connection();
    // A window manager announces itself with a window that names itself; one that has gone leaves
    // the root's properties behind, so its window is watched for its end.
    const auto check = x.property32(x.root(), checkAtom_, XCB_ATOM_WINDOW);
    xcb_window_t manager = XCB_NONE;
    if (!check.empty() && check.front() != XCB_NONE) {
        const auto self = x.property32(check.front(), checkAtom_, XCB_ATOM_WINDOW);
        if (!self.empty() && self.front() == check.front()) manager = check.front();
    }
    const xcb_window_t before = manager_;
    if (manager != manager_) {
        manager_ = manager;
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (manager_ != XCB_NONE) xcb_change_window_attributes(x.raw(), manager_, XCB_CW_EVENT_MASK, &mask);
    }
    const bool restacks = manager_ != XCB_NONE && x.windowManagerSupports("_NET_RESTACK_WINDOW") &&
                          x.windowManagerSupports("_NET_CLIENT_LIST_STACKING");
    x.flush();
    reader_->drainQueued();
    if (restacks == restacks_ && manager == before) return;
    restacks_ = restacks;
    // A window manager that takes over windows already shown stacks them its own way.
    scheduleCheck();
}

X11StackingWatch::~X11StackingWatch() = default;

std::shared_ptr<void> X11StackingWatch::keepAbove(xcb_window_t window, xcb_window_t owner) {
    if (!reader_) return {};
    const std::uint64_t id = next_++;
    kept_.emplace(id, Kept{window, owner});
    // The owner's state tells of a change of its layer.
    XConnection& x = reader_->connection();
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.raw(), owner, XCB_CW_EVENT_MASK, &mask);
    x.flush();
    scheduleCheck();
    return std::shared_ptr<void>(nullptr, [this, id, owner, alive = std::weak_ptr<bool>(alive_)](void*) {
        if (!alive.lock()) return;
        kept_.erase(id);
        const bool watched = std::any_of(kept_.begin(), kept_.end(),
                                         [&](const auto& entry) { return entry.second.owner == owner; });
        if (watched) return;
        const std::uint32_t none = 0;
        xcb_change_window_attributes(reader_->connection().raw(), owner, XCB_CW_EVENT_MASK, &none);
        reader_->connection().flush();
    });
}

void X11StackingWatch::stacked(xcb_window_t window, bool back) {
    if (back)
        atBack_.insert(window);
    else
        atBack_.erase(window);
}

bool X11StackingWatch::restsAtBack(xcb_window_t owner) const {
    return atBack_.contains(owner);
}

void X11StackingWatch::scheduleCheck() {
    if (!reader_ || checkPending_ || kept_.empty()) return;
    checkPending_ = true;
    // A burst of changes is looked at once, when it has settled: a window manager answers a restack
    // of two windows with a list for each, and the first would look wrong.
    QTimer::singleShot(kSettleMilliseconds, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) check();
    });
}

void X11StackingWatch::handle(const xcb_generic_event_t& event) {
    const auto type = event.response_type & 0x7F;
    if (type == XCB_DESTROY_NOTIFY) {
        const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (destroyed.window == manager_ && manager_ != XCB_NONE) scheduleManagerCheck();
        return;
    }
    if (type != XCB_PROPERTY_NOTIFY) return;
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    const bool onRoot = notify.window == reader_->connection().root();
    if (onRoot && (notify.atom == checkAtom_ || notify.atom == supportedAtom_))
        scheduleManagerCheck();
    else if ((onRoot && notify.atom == stackingAtom_) || notify.atom == stateAtom_)
        scheduleCheck();
}

void X11StackingWatch::scheduleManagerCheck() {
    if (managerCheckPending_) return;
    managerCheckPending_ = true;
    // A window manager writes its announcement in several steps: it is read once they are done.
    QTimer::singleShot(kSettleMilliseconds, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        managerCheckPending_ = false;
        followWindowManager();
    });
}

void X11StackingWatch::check() {
    checkPending_ = false;
    if (kept_.empty() || !restacks_) return;
    XConnection& x = reader_->connection();
    const auto stacking = x.property32(x.root(), stackingAtom_, XCB_ATOM_WINDOW);
    const bool sentBackBefore = stacking == sentBack_;
    for (const auto& [id, kept] : kept_) {
        followLayer(kept.window, kept.owner);
        const auto at = [&](xcb_window_t w) { return std::find(stacking.begin(), stacking.end(), w); };
        const auto windowAt = at(kept.window), ownerAt = at(kept.owner);
        // Bottom to top; a window not listed is not shown, or not managed yet. Right above: a window
        // between the two (raised with the owner, or over the owner when this one was pressed and
        // raised) would cover the owner's part of the picture, or this one would cover it.
        if (windowAt == stacking.end() || ownerAt == stacking.end()) continue;
        // An owner that rests at the back and was raised over an ordinary window (by another program,
        // or by the window manager answering a press) goes back there, once for each such order.
        const bool raised =
            restsAtBack(kept.owner) && !sentBackBefore &&
            std::any_of(stacking.begin(), ownerAt, [&](xcb_window_t w) { return isOrdinary(w); });
        if (!raised && windowAt == ownerAt + 1) continue;
        ++corrections_;
        if (raised) sentBack_ = stacking;
        placeRightAbove(x, kept.window, kept.owner, restsAtBack(kept.owner), !raised && windowAt < ownerAt);
    }
    x.flush();
    reader_->drainQueued();
}

bool X11StackingWatch::isOrdinary(xcb_window_t window) {
    if (std::any_of(kept_.begin(), kept_.end(), [&](const auto& entry) {
            return entry.second.window == window || entry.second.owner == window;
        }))
        return false;
    XConnection& x = reader_->connection();
    const auto states = x.property32(window, stateAtom_, XCB_ATOM_ATOM);
    if (std::find(states.begin(), states.end(), x.atom("_NET_WM_STATE_BELOW")) != states.end()) return false;
    const auto types = x.property32(window, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    return types.empty() || (types.front() != x.atom("_NET_WM_WINDOW_TYPE_DESKTOP") &&
                             types.front() != x.atom("_NET_WM_WINDOW_TYPE_DOCK"));
}

void X11StackingWatch::followLayer(xcb_window_t window, xcb_window_t owner) {
    XConnection& x = reader_->connection();
    const xcb_atom_t above = x.atom("_NET_WM_STATE_ABOVE"), below = x.atom("_NET_WM_STATE_BELOW");
    const auto layerOf = [&](xcb_window_t w) {
        const auto states = x.property32(w, stateAtom_, XCB_ATOM_ATOM);
        return Layer{std::find(states.begin(), states.end(), above) != states.end(),
                     std::find(states.begin(), states.end(), below) != states.end()};
    };
    const Layer wanted = layerOf(owner), now = layerOf(window);
    if (wanted == now) return;
    ++corrections_;
    const xcb_atom_t state = stateAtom_;
    x.sendToWindowManager(window, state, {kRemoveState, above, below, kSourcePager, 0});
    if (wanted.above) x.sendToWindowManager(window, state, {kAddState, above, 0, kSourcePager, 0});
    if (wanted.below) x.sendToWindowManager(window, state, {kAddState, below, 0, kSourcePager, 0});
}

}  // namespace wharfside::platform
