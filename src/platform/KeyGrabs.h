#pragma once

#include <cstdint>
#include <functional>

namespace wharfside::platform {

// The modifier keys of a shortcut. Option is the Alt key and Command the Super key.
struct ShortcutModifiers {
    bool control = false;
    bool option = false;
    bool shift = false;
    bool command = false;
    friend bool operator==(const ShortcutModifiers&, const ShortcutModifiers&) = default;
};

// Keys taken for the whole desktop: a grabbed key with its modifiers reaches us whichever program is
// in front, and no longer reaches that program. Main thread.
class KeyGrabs {
  public:
    using Handler = std::function<void()>;
    using Grab = std::uint64_t;

    virtual ~KeyGrabs() = default;
    // Takes the key (an X keysym) with exactly these modifiers, also while Num Lock or Caps Lock is
    // on; the handler runs once on each press. 0 when the key cannot be taken (another program holds
    // it, or there is no window system): the reason is logged, nothing else happens.
    virtual Grab grab(std::uint32_t keysym, ShortcutModifiers modifiers, Handler handler) = 0;
    // Gives the key back; nothing for 0 or a grab already released.
    virtual void release(Grab grab) = 0;
};

}  // namespace wharfside::platform
