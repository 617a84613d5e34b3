/*
 * Keeps named global shortcuts in the settings as JSON and holds a key grab for a name while
 * handlers are installed for it. A change goes to the settings first; `regrab` then reads it back,
 * looks its key up in the table and takes the grab, so that what is grabbed is what is stored. A
 * press looks its handlers up by name again, as they may have changed since the grab was made. A
 * grab of 0 in an entry stands for none.
 */
#include "KeyboardShortcuts.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/Log.h"
#include "platform/UserDefaults.h"

namespace wharfside::platform {

namespace {

const Log shortcutsLog("KeyboardShortcuts");

// Codes and labels of the US layout; the keysyms are the unshifted symbols of the same keys.
constexpr std::array<ShortcutKey, 68> kKeys{{
    {0, "A", 0x61},         {11, "B", 0x62},       {8, "C", 0x63},
    {2, "D", 0x64},         {14, "E", 0x65},       {3, "F", 0x66},
    {5, "G", 0x67},         {4, "H", 0x68},        {34, "I", 0x69},
    {38, "J", 0x6a},        {40, "K", 0x6b},       {37, "L", 0x6c},
    {46, "M", 0x6d},        {45, "N", 0x6e},       {31, "O", 0x6f},
    {35, "P", 0x70},        {12, "Q", 0x71},       {15, "R", 0x72},
    {1, "S", 0x73},         {17, "T", 0x74},       {32, "U", 0x75},
    {9, "V", 0x76},         {13, "W", 0x77},       {7, "X", 0x78},
    {16, "Y", 0x79},        {6, "Z", 0x7a},        {29, "0", 0x30},
    {18, "1", 0x31},        {19, "2", 0x32},       {20, "3", 0x33},
    {21, "4", 0x34},        {23, "5", 0x35},       {22, "6", 0x36},
    {26, "7", 0x37},        {28, "8", 0x38},       {25, "9", 0x39},
    {24, "=", 0x3d},        {27, "-", 0x2d},       {30, "]", 0x5d},
    {33, "[", 0x5b},        {39, "'", 0x27},       {41, ";", 0x3b},
    {42, "\\", 0x5c},       {43, ",", 0x2c},       {44, "/", 0x2f},
    {47, ".", 0x2e},        {50, "`", 0x60},       {49, "Space", 0x20},
    {36, "Return", 0xff0d}, {48, "Tab", 0xff09},   {51, "Backspace", 0xff08},
    {53, "Esc", 0xff1b},    {122, "F1", 0xffbe},   {120, "F2", 0xffbf},
    {99, "F3", 0xffc0},     {118, "F4", 0xffc1},   {96, "F5", 0xffc2},
    {97, "F6", 0xffc3},     {98, "F7", 0xffc4},    {100, "F8", 0xffc5},
    {101, "F9", 0xffc6},    {109, "F10", 0xffc7},  {103, "F11", 0xffc8},
    {111, "F12", 0xffc9},   {123, "Left", 0xff51}, {124, "Right", 0xff53},
    {125, "Down", 0xff54},  {126, "Up", 0xff52},
}};

// Used in both directions, so that `decode` accepts just the names `encode` writes. The order here
// is also the order of the stored list.
constexpr std::array<std::pair<std::string_view, bool ShortcutModifiers::*>, 4> kModifierNames{{
    {"control", &ShortcutModifiers::control},
    {"option", &ShortcutModifiers::option},
    {"shift", &ShortcutModifiers::shift},
    {"command", &ShortcutModifiers::command},
}};

// Refuses the whole value at the first part it does not know: dropping an unknown modifier would
// leave a shortcut that fires on fewer keys than were recorded. The code is not checked against
// the key table, so {"keyCode": 999} decodes, is shown as "?" and is turned down only in `regrab`.
std::optional<KeyboardShortcut> decode(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto code = value.find("keyCode");
    if (code == value.end() || !code->is_number_integer()) return std::nullopt;
    KeyboardShortcut shortcut{code->get<int>(), {}};
    // A missing list means no modifiers, and a name listed twice sets the same flag again.
    if (const auto modifiers = value.find("modifiers"); modifiers != value.end()) {
        if (!modifiers->is_array()) return std::nullopt;
        for (const auto& name : *modifiers) {
            const auto known = std::find_if(kModifierNames.begin(), kModifierNames.end(), [&](const auto& m) {
                return name.is_string() && name.get<std::string>() == m.first;
            });
            if (known == kModifierNames.end()) return std::nullopt;
            shortcut.modifiers.*(known->second) = true;
        }
    }
    return shortcut;
}

Json encode(const KeyboardShortcut& shortcut) {
    // An array from the start, so that a shortcut without modifiers is stored with []; `decode`
    // would refuse a null there.
    Json modifiers = Json::array();
    for (const auto& [name, flag] : kModifierNames)
        if (shortcut.modifiers.*flag) modifiers.push_back(std::string(name));
    return Json{{"keyCode", shortcut.keyCode}, {"modifiers", std::move(modifiers)}};
}

}  // namespace

std::span<const ShortcutKey> shortcutKeys() {
    return kKeys;
}

// The pointer goes into the constant table and stays valid for the whole run. Code 0 is the A key,
// so a zero code must not be read as "no key".
const ShortcutKey* shortcutKey(int code) {
    const auto key =
        std::find_if(kKeys.begin(), kKeys.end(), [code](const auto& k) { return k.code == code; });
    return key == kKeys.end() ? nullptr : &*key;
}

std::string displayText(const KeyboardShortcut& shortcut) {
    // As the desktop writes shortcuts: the stored option and command are the Alt and Super keys.
    std::string text;
    if (shortcut.modifiers.control) text += "Ctrl+";
    if (shortcut.modifiers.option) text += "Alt+";
    if (shortcut.modifiers.shift) text += "Shift+";
    if (shortcut.modifiers.command) text += "Super+";
    const auto* key = shortcutKey(shortcut.keyCode);
    text += key ? key->label : "?";
    return text;
}

KeyboardShortcuts::KeyboardShortcuts(UserDefaults& defaults, KeyGrabs* grabs)
    : defaults_(defaults), grabs_(grabs) {}

// The grabs' callbacks hold `this`, so they have to be given back before the object goes.
KeyboardShortcuts::~KeyboardShortcuts() {
    if (grabs_)
        for (auto& [name, entry] : entries_) grabs_->release(entry.grab);
}

std::optional<KeyboardShortcut> KeyboardShortcuts::shortcut(const std::string& name) const {
    const auto value = defaults_.object(name);
    if (!value) return std::nullopt;
    return decode(*value);
}

void KeyboardShortcuts::setShortcut(const std::string& name,
                                    const std::optional<KeyboardShortcut>& shortcut) {
    // The settings are written before `regrab`, which reads the shortcut from there. Without
    // handlers there is no entry and nothing is grabbed until `onKeyDown`.
    if (shortcut)
        defaults_.setObject(name, encode(*shortcut));
    else
        defaults_.remove(name);
    if (const auto entry = entries_.find(name); entry != entries_.end()) regrab(name, entry->second);
}

void KeyboardShortcuts::onKeyDown(const std::string& name, std::function<void()> handler) {
    auto& entry = entries_[name];
    entry.handlers.push_back(std::make_shared<std::function<void()>>(std::move(handler)));
    // Handlers of one name share one grab. While there is none, because nothing usable was
    // recorded or the grab gave 0, each further handler tries again.
    if (!entry.grab) regrab(name, entry);
}

void KeyboardShortcuts::removeHandlers(const std::string& name) {
    const auto entry = entries_.find(name);
    if (entry == entries_.end()) return;
    if (grabs_) grabs_->release(entry->second.grab);
    entries_.erase(entry);
}

std::size_t KeyboardShortcuts::handlerCount(const std::string& name) const {
    const auto entry = entries_.find(name);
    return entry == entries_.end() ? 0 : entry->second.handlers.size();
}

void KeyboardShortcuts::regrab(const std::string& name, Entry& entry) {
    if (!grabs_) return;
    // The entry is set to 0 before anything else, so that the early returns below leave it without
    // a grab instead of with one already released. This is also how clearing a shortcut gives its
    // key back.
    grabs_->release(std::exchange(entry.grab, 0));
    const auto recorded = shortcut(name);
    if (!recorded) return;
    const auto* key = shortcutKey(recorded->keyCode);
    if (!key) {
        shortcutsLog.error("The shortcut of " + name + " names no key that can be taken");
        return;
    }
    // A handler removed by another handler during the same press is not run.
    entry.grab = grabs_->grab(key->keysym, recorded->modifiers, [this, name] {
        const auto found = entries_.find(name);
        if (found == entries_.end()) return;
        // A copy, since a handler may add or remove handlers and so change or destroy the entry's
        // own list; the shared pointers keep each function alive while it runs.
        const auto handlers = found->second.handlers;
        for (const auto& handler : handlers)
            if (entries_.contains(name)) (*handler)();
    });
}

}  // namespace wharfside::platform
