/*
 * Takes global shortcuts as key grabs on the root window and calls the handlers that match a
 * press. A grab turns a keysym into the keycodes that give it now, asks the server for each of
 * them with each lock combination, and is kept in grabs_, where presses are looked up by keycode
 * and modifiers. The keycodes and the Num Lock bit come from the keyboard mapping, so it is read
 * before anything is grabbed, and old grabs are undone before it is read again.
 */
#include "X11KeyGrabs.h"

#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/Log.h"
#include "platform/linux/XConnection.h"
#include "platform/linux/XEventReader.h"

namespace wharfside::platform {

namespace {

const Log grabsLog("KeyGrabs");

constexpr std::uint32_t kNumLockKeysym = 0xff7f;
constexpr std::uint8_t kBadAccess = 10;
// The modifiers a shortcut can ask for; lock and mouse button bits in an event's state fall
// outside and are masked off before comparing.
constexpr std::uint16_t kShortcutMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

std::uint16_t serverMask(ShortcutModifiers modifiers) {
    return (modifiers.shift ? XCB_MOD_MASK_SHIFT : 0) | (modifiers.control ? XCB_MOD_MASK_CONTROL : 0) |
           (modifiers.option ? XCB_MOD_MASK_1 : 0) | (modifiers.command ? XCB_MOD_MASK_4 : 0);
}

// Several keys can give one keysym, so all their keycodes are returned, or none when no key gives
// it. xcb hands over an allocated array ended by XCB_NO_SYMBOL, which is freed here.
std::vector<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, std::uint32_t keysym) {
    std::vector<xcb_keycode_t> keycodes;
    if (!symbols) return keycodes;
    if (xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (const xcb_keycode_t* k = found; *k != XCB_NO_SYMBOL; ++k) keycodes.push_back(*k);
        std::free(found);
    }
    return keycodes;
}

}  // namespace

X11KeyGrabs::X11KeyGrabs() = default;

X11KeyGrabs::~X11KeyGrabs() {
    for (const auto& [id, taken] : grabs_) ungrab(taken);
    if (reader_) reader_->connection().flush();
    if (symbols_) xcb_key_symbols_free(symbols_);
}

void X11KeyGrabs::readKeyboardMapping() {
    xcb_connection_t* c = reader_->connection().raw();
    if (!symbols_) symbols_ = xcb_key_symbols_alloc(c);
    numLock_ = 0;
    const auto numLockKeys = keycodesOf(symbols_, kNumLockKeysym);
    const auto mapping = ownReply(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!mapping) return;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t key = keys[modifier * perModifier + i];
            // The keycodes lie in rows of perModifier, zero for an unused slot: with 4 per
            // modifier, a Num Lock key at index 16 belongs to modifier 4, so numLock_ becomes 1 <<
            // 4 = 16.
            if (key && std::find(numLockKeys.begin(), numLockKeys.end(), key) != numLockKeys.end())
                numLock_ = static_cast<std::uint16_t>(1u << modifier);
        }
}

std::vector<std::uint16_t> X11KeyGrabs::lockCombinations() const {
    std::vector<std::uint16_t> combinations{0, XCB_MOD_MASK_LOCK};
    if (numLock_) {
        combinations.push_back(numLock_);
        combinations.push_back(numLock_ | XCB_MOD_MASK_LOCK);
    }
    return combinations;
}

KeyGrabs::Grab X11KeyGrabs::grab(std::uint32_t keysym, ShortcutModifiers modifiers, Handler handler) {
    // The connection is opened by the first grab: a run without shortcuts keeps none.
    if (!reader_) {
        reader_ = XEventReader::open([this](const xcb_generic_event_t& event) { handle(event); });
        if (reader_) readKeyboardMapping();
    }
    if (!reader_) {
        grabsLog.error("No X server: global shortcuts cannot be taken");
        return 0;
    }
    Taken taken{keysym, serverMask(modifiers), {}, std::make_shared<Handler>(std::move(handler))};
    if (!take(taken)) return 0;
    // Ids start at 1, as 0 tells the caller that nothing was grabbed.
    grabs_.emplace(++next_, std::move(taken));
    return next_;
}

bool X11KeyGrabs::take(Taken& taken) {
    xcb_connection_t* c = reader_->connection().raw();
    const xcb_window_t root = reader_->connection().root();
    taken.keycodes = keycodesOf(symbols_, taken.keysym);
    if (taken.keycodes.empty()) {
        grabsLog.error("No key of this keyboard gives the keysym " + std::to_string(taken.keysym));
        return false;
    }
    // All grabs are sent before the first is checked, which saves a round trip for each.
    std::vector<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t key : taken.keycodes)
        for (const std::uint16_t locks : lockCombinations())
            cookies.push_back(xcb_grab_key_checked(c, 0, root, taken.modifiers | locks, key,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (const auto cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            refused = true;
            if (error->error_code != kBadAccess)
                grabsLog.error("The X server refused a key grab: error " + std::to_string(error->error_code));
            std::free(error);
        }
    // Waiting for the checks can move events from the socket into xcb's queue, where the socket no
    // longer signals them.
    reader_->drainQueued();
    if (!refused) return true;
    grabsLog.error("Another program holds the shortcut with keysym " + std::to_string(taken.keysym) +
                   " and modifiers " + std::to_string(taken.modifiers) + "; it is not taken");
    // Some combinations may have been granted before one was refused: all are given back, and the
    // keycodes cleared so that no press matches.
    ungrab(taken);
    reader_->connection().flush();
    taken.keycodes.clear();
    return false;
}

void X11KeyGrabs::ungrab(const Taken& taken) {
    if (!reader_) return;
    xcb_connection_t* c = reader_->connection().raw();
    for (const xcb_keycode_t key : taken.keycodes)
        for (const std::uint16_t locks : lockCombinations())
            xcb_ungrab_key(c, key, reader_->connection().root(), taken.modifiers | locks);
}

void X11KeyGrabs::release(Grab grab) {
    const auto taken = grabs_.find(grab);
    if (taken == grabs_.end()) return;
    ungrab(taken->second);
    reader_->connection().flush();
    grabs_.erase(taken);
}

void X11KeyGrabs::handle(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
        case XCB_KEY_RELEASE: {
            const auto& release = reinterpret_cast<const xcb_key_release_event_t&>(event);
            releasedKey_ = release.detail;
            releasedAt_ = release.time;
            return;
        }
        case XCB_KEY_PRESS: {
            const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
            // Auto-repeat sends a release and a press with the same time for each repeat.
            if (press.detail == releasedKey_ && press.time == releasedAt_) return;
            // With Control and Num Lock (as Mod2) down the state is 0x14; the mask leaves 0x04,
            // which equals a grab for Control alone.
            const std::uint16_t modifiers = press.state & kShortcutMask;
            // The handlers are collected first, as one may grab or release while it runs and so
            // change grabs_; the shared pointer keeps a released one alive for its call.
            std::vector<std::shared_ptr<Handler>> matching;
            for (const auto& [id, taken] : grabs_)
                if (taken.modifiers == modifiers && std::find(taken.keycodes.begin(), taken.keycodes.end(),
                                                              press.detail) != taken.keycodes.end())
                    matching.push_back(taken.handler);
            for (const auto& handler : matching) (*handler)();
            return;
        }
        case XCB_MAPPING_NOTIFY: {
            // The keyboard changed: its keys may give other keysyms now, so every grab is made anew.
            auto notify = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
            // This comes before the new mapping is read, since ungrab needs the old keycodes and
            // the numLock_ they were grabbed with.
            for (const auto& [id, taken] : grabs_) ungrab(taken);
            xcb_refresh_keyboard_mapping(symbols_, &notify);
            readKeyboardMapping();
            // A grab that fails here keeps its entry without keycodes: no press matches it, and
            // the next mapping change tries it again.
            for (auto& [id, taken] : grabs_) take(taken);
            reader_->connection().flush();
            return;
        }
        default:
            return;
    }
}

}  // namespace wharfside::platform
