#pragma once

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/KeyGrabs.h"

namespace wharfside::platform {

// Key grabs the test presses itself; keys it marks as held by another program are refused.
class SimKeyGrabs final : public KeyGrabs {
  public:
    struct Key {
        std::uint32_t keysym;
        ShortcutModifiers modifiers;
        friend bool operator==(const Key&, const Key&) = default;
    };

    Grab grab(std::uint32_t keysym, ShortcutModifiers modifiers, Handler handler) override {
        const Key key{keysym, modifiers};
        if (std::find(heldElsewhere.begin(), heldElsewhere.end(), key) != heldElsewhere.end()) return 0;
        grabs_.emplace(++next_, std::pair{key, std::move(handler)});
        return next_;
    }
    void release(Grab grab) override { grabs_.erase(grab); }

    // Runs the handlers of the grabs of this key; false when none holds it.
    bool press(std::uint32_t keysym, ShortcutModifiers modifiers) {
        std::vector<Handler> handlers;
        for (const auto& [id, grab] : grabs_)
            if (grab.first == Key{keysym, modifiers}) handlers.push_back(grab.second);
        for (const auto& handler : handlers) handler();
        return !handlers.empty();
    }
    std::vector<Key> grabbed() const {
        std::vector<Key> keys;
        for (const auto& [id, grab] : grabs_) keys.push_back(grab.first);
        return keys;
    }

    std::vector<Key> heldElsewhere;

  private:
    std::map<Grab, std::pair<Key, Handler>> grabs_;
    Grab next_ = 0;
};

}  // namespace wharfside::platform
