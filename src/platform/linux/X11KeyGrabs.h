#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/KeyGrabs.h"

typedef struct _XCBKeySymbols xcb_key_symbols_t;

namespace wharfside::platform {

class XEventReader;

// Keys grabbed on the root window (XGrabKey) on a connection of our own, whose key events are read
// as they arrive. Each grab is made four times, with and without Num Lock and Caps Lock, as the
// server matches the modifiers exactly; a key held by another program is logged and left alone.
// A press held down is reported once, not again for each repeat. Off X nothing can be grabbed.
// The connection is opened by the first grab.
class X11KeyGrabs final : public KeyGrabs {
  public:
    X11KeyGrabs();
    ~X11KeyGrabs() override;

    Grab grab(std::uint32_t keysym, ShortcutModifiers modifiers, Handler handler) override;
    void release(Grab grab) override;

  private:
    struct Taken {
        std::uint32_t keysym;
        std::uint16_t modifiers;  // the X modifier mask
        std::vector<xcb_keycode_t> keycodes;
        std::shared_ptr<Handler> handler;
    };
    void handle(const xcb_generic_event_t& event);
    // Grabs the key's keycodes with every lock combination; false (with nothing left grabbed) when
    // the server refuses one.
    bool take(Taken& taken);
    void ungrab(const Taken& taken);
    std::vector<std::uint16_t> lockCombinations() const;
    void readKeyboardMapping();

    std::unique_ptr<XEventReader> reader_;
    xcb_key_symbols_t* symbols_ = nullptr;
    std::uint16_t numLock_ = 0;
    std::map<Grab, Taken> grabs_;
    Grab next_ = 0;
    // The keycode and time of the last release: an auto-repeat press follows one at the same time.
    xcb_keycode_t releasedKey_ = 0;
    xcb_timestamp_t releasedAt_ = 0;
};

}  // namespace wharfside::platform
