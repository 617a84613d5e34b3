#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyGrabs.h"

namespace wharfside::platform {

class UserDefaults;

// A key a shortcut can name: its code (the US keyboard's virtual key codes the stored shortcuts
// use), the label shown for it and the X keysym grabbed for it.
struct ShortcutKey {
    int code;
    std::string_view label;
    std::uint32_t keysym;
};

// The 68 keys shortcuts can name: letters, digits, punctuation, Space, Return, Tab, Delete, Escape,
// F1 to F12 and the arrows.
std::span<const ShortcutKey> shortcutKeys();
// None for a code outside the table.
const ShortcutKey* shortcutKey(int code);

struct KeyboardShortcut {
    int keyCode = 0;
    ShortcutModifiers modifiers;
    friend bool operator==(const KeyboardShortcut&, const KeyboardShortcut&) = default;
};

// "Ctrl+", "Alt+", "Shift+", "Super+" as far as the shortcut holds them, in that order, then the
// key's label ("?" outside the table): "Ctrl+Alt+K".
std::string displayText(const KeyboardShortcut& shortcut);

// Global shortcuts by name: each is recorded in the application settings under its name
// ({"keyCode": 40, "modifiers": ["control", "option"]}) and survives restarts; a handler installed
// for a name runs on each press of the shortcut recorded under it, also of one recorded later.
// Main thread.
class KeyboardShortcuts {
  public:
    // Without grabs, shortcuts are kept but never pressed.
    KeyboardShortcuts(UserDefaults& defaults, KeyGrabs* grabs);
    ~KeyboardShortcuts();
    KeyboardShortcuts(const KeyboardShortcuts&) = delete;
    KeyboardShortcuts& operator=(const KeyboardShortcuts&) = delete;

    // None when nothing is recorded under the name or what is there is no shortcut.
    std::optional<KeyboardShortcut> shortcut(const std::string& name) const;
    // Records the shortcut under the name (none clears it) and grabs it for the name's handlers.
    void setShortcut(const std::string& name, const std::optional<KeyboardShortcut>& shortcut);

    // Adds a handler for the name; several may run for one press.
    void onKeyDown(const std::string& name, std::function<void()> handler);
    // Removes every handler of the name and gives its key back.
    void removeHandlers(const std::string& name);
    std::size_t handlerCount(const std::string& name) const;

  private:
    struct Entry {
        std::vector<std::shared_ptr<std::function<void()>>> handlers;
        KeyGrabs::Grab grab = 0;
    };
    void regrab(const std::string& name, Entry& entry);

    UserDefaults& defaults_;
    KeyGrabs* grabs_;
    std::map<std::string, Entry> entries_;
};

}  // namespace wharfside::platform
