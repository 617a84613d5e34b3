/*
 * Turns the behaviour settings of one dock into a binary property list and back, and holds the
 * table of named dock colours. CopyableDockSettings::from takes the values from a DockState,
 * encodePropertyList builds a libplist dictionary from them, and decodePropertyList checks a
 * payload and fills a fresh struct. The helpers in the unnamed namespace do the typed reads, and
 * their PropertyListError passes straight on to the caller, who gets complete settings or none.
 */
#include "CopyableDockSettings.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

#include "DockState.h"

namespace wharfside {

namespace {

// Checked before parsing, which also keeps the length well inside the 32 bits that
// plist_from_memory takes. A payload of 65536 bytes still passes, one of 65537 does not.
constexpr std::size_t kMaximumPayload = 64 * 1024;

// plist_free takes a dictionary's children with it, so only the root of a tree may be held by a
// PlistPtr.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Hands value over to dict, which frees it along with itself: the caller must neither free it nor
// add it to a second dictionary.
void set(plist_t dict, const char* key, plist_t value) {
    plist_dict_set_item(dict, key, value);
}

plist_t encodeMagnification(const DockMagnificationSettings& m) {
    plist_t dict = plist_new_dict();
    set(dict, "enabled", plist_new_bool(m.enabled));
    set(dict, "maxScale", plist_new_real(m.maxScale));
    set(dict, "falloffRadius", plist_new_real(m.falloffRadius));
    set(dict, "userConfigured", plist_new_bool(m.userConfigured));
    return dict;
}

[[noreturn]] void fail(const std::string& message) {
    throw PropertyListError(message);
}

// The node is borrowed from dict, null when the key is absent, and must not be freed or used after
// the dictionary is gone.
plist_t item(plist_t dict, const char* key) {
    return plist_dict_get_item(dict, key);
}

bool readBool(plist_t node, const char* key) {
    if (plist_get_node_type(node) != PLIST_BOOLEAN) fail(std::string("\"") + key + "\" is not a boolean");
    std::uint8_t value = 0;
    plist_get_bool_val(node, &value);
    return value != 0;
}

// Integers stand for doubles too, as the standard decoder lets them.
double readDouble(plist_t node, const char* key) {
    switch (plist_get_node_type(node)) {
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_UINT: {
            // A stored -1 arrives as 18446744073709551615; the cast through int64_t makes it -1.0
            // again, where a direct cast would give about 1.8e19.
            std::uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Negative integers arrive as their two's complement.
            return static_cast<double>(static_cast<std::int64_t>(value));
        }
        default:
            fail(std::string("\"") + key + "\" is not a number");
    }
}

// Stricter than readDouble: a real is refused even when it holds a whole number such as 1.0.
std::int64_t readInteger(plist_t node, const char* key) {
    if (plist_get_node_type(node) != PLIST_UINT) fail(std::string("\"") + key + "\" is not an integer");
    std::uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return static_cast<std::int64_t>(value);
}

std::string readString(plist_t node, const char* key) {
    if (plist_get_node_type(node) != PLIST_STRING) fail(std::string("\"") + key + "\" is not a string");
    // libplist allocates the text for the caller, so it is copied and then freed here. If none is
    // handed back, the pointer stays null and the result is an empty string.
    char* text = nullptr;
    plist_get_string_val(node, &text);
    std::string value = text ? text : "";
    std::free(text);
    return value;
}

plist_t required(plist_t dict, const char* key) {
    plist_t node = item(dict, key);
    if (!node) fail(std::string("the key \"") + key + "\" is missing");
    return node;
}

// Each key may be missing and then keeps the struct's default, unlike the required keys of the
// outer dictionary; a key that is present with the wrong type still fails the read.
DockMagnificationSettings decodeMagnification(plist_t node) {
    if (plist_get_node_type(node) != PLIST_DICT) fail("\"magnification\" is not a dictionary");
    // Kept apart from m, which the keys overwrite, for the comparison at the end. That comparison
    // is exact: enabled with the default scale and radius and userConfigured false comes back
    // disabled, while any other scale keeps it enabled.
    const DockMagnificationSettings defaults;
    DockMagnificationSettings m;
    if (plist_t v = item(node, "enabled")) m.enabled = readBool(v, "enabled");
    if (plist_t v = item(node, "maxScale")) m.maxScale = readDouble(v, "maxScale");
    if (plist_t v = item(node, "falloffRadius")) m.falloffRadius = readDouble(v, "falloffRadius");
    if (plist_t v = item(node, "userConfigured")) m.userConfigured = readBool(v, "userConfigured");
    // As in the dock data file: an untouched default stored as enabled reads as disabled.
    if (m.enabled && !m.userConfigured && m.maxScale == defaults.maxScale &&
        m.falloffRadius == defaults.falloffRadius)
        m.enabled = false;
    return m;
}

}  // namespace

CopyableDockSettings CopyableDockSettings::from(const DockState& state) {
    CopyableDockSettings s;
    // With the reference size of 45, an icon size of 90 travels as 2.0; whoever applies the
    // settings has to multiply by the same constant.
    s.iconSizeRatio = state.iconSize() / kReferenceIconSize;
    s.showDragIcon = state.showDragIcon();
    s.dragHandleSide = state.dragHandleSide();
    s.magnification = state.magnification();
    s.hideOnWindowHover = state.hideOnWindowHover();
    s.autohideEnabled = state.autohideEnabled();
    s.autohideDelay = state.autohideDelay();
    s.autohideRevealDelay = state.autohideRevealDelay();
    s.hideOnFullscreen = state.hideOnFullscreen();
    s.actAsDesktopWidget = state.actAsDesktopWidget();
    s.hoverToExpand = state.hoverToExpand();
    s.showOnAllScreens = state.showOnAllScreens();
    s.version = 1;
    return s;
}

Bytes encodePropertyList(const CopyableDockSettings& s) {
    PlistPtr dict(plist_new_dict());
    plist_t d = dict.get();
    set(d, "iconSizeRatio", plist_new_real(s.iconSizeRatio));
    set(d, "showDragIcon", plist_new_bool(s.showDragIcon));
    // An unset option is left out instead of being written as a default, so that after decoding it
    // is still unset and not, say, false.
    if (s.dragHandleSide)
        set(d, "dragHandleSide", plist_new_string(std::string(toRaw(*s.dragHandleSide)).c_str()));
    if (s.magnification) set(d, "magnification", encodeMagnification(*s.magnification));
    if (s.hideOnWindowHover) set(d, "hideOnWindowHover", plist_new_bool(*s.hideOnWindowHover));
    set(d, "autohideEnabled", plist_new_bool(s.autohideEnabled));
    set(d, "autohideDelay", plist_new_real(s.autohideDelay));
    if (s.autohideRevealDelay) set(d, "autohideRevealDelay", plist_new_real(*s.autohideRevealDelay));
    set(d, "hideOnFullscreen", plist_new_bool(s.hideOnFullscreen));
    if (s.actAsDesktopWidget) set(d, "actAsDesktopWidget", plist_new_bool(*s.actAsDesktopWidget));
    set(d, "hoverToExpand", plist_new_bool(s.hoverToExpand));
    if (s.showOnAllScreens) set(d, "showOnAllScreens", plist_new_bool(*s.showOnAllScreens));
    set(d, "version", plist_new_uint(static_cast<std::uint64_t>(s.version)));

    char* data = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(d, &data, &length);
    if (!data || length == 0) {
        plist_to_bin_free(data);
        throw PropertyListError("the settings could not be written as a property list");
    }
    // Copied, because the buffer belongs to libplist and has to go back through plist_to_bin_free.
    Bytes bytes(reinterpret_cast<const std::uint8_t*>(data),
                reinterpret_cast<const std::uint8_t*>(data) + length);
    plist_to_bin_free(data);
    return bytes;
}

CopyableDockSettings decodePropertyList(const Bytes& data) {
    if (data.empty()) fail("the payload is empty");
    if (data.size() > kMaximumPayload) fail("the payload is too large");
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data.data()), static_cast<std::uint32_t>(data.size()),
                      &root);
    if (!root) fail("the payload is not a property list");
    // From here on a failing check frees the tree too; the nodes read below are borrowed from it
    // and must not outlive owner.
    PlistPtr owner(root);
    if (plist_get_node_type(root) != PLIST_DICT) fail("the property list is not a dictionary");

    CopyableDockSettings s;
    s.iconSizeRatio = readDouble(required(root, "iconSizeRatio"), "iconSizeRatio");
    s.showDragIcon = readBool(required(root, "showDragIcon"), "showDragIcon");
    s.autohideEnabled = readBool(required(root, "autohideEnabled"), "autohideEnabled");
    s.autohideDelay = readDouble(required(root, "autohideDelay"), "autohideDelay");
    s.hideOnFullscreen = readBool(required(root, "hideOnFullscreen"), "hideOnFullscreen");
    s.hoverToExpand = readBool(required(root, "hoverToExpand"), "hoverToExpand");
    s.version = readInteger(required(root, "version"), "version");
    if (plist_t v = item(root, "dragHandleSide")) {
        // A side this code does not know fails the whole read instead of being dropped quietly
        // from the pasted settings.
        const auto side = fromRaw<DockDragHandleSide>(readString(v, "dragHandleSide"));
        if (!side) fail("\"dragHandleSide\" has an unknown value");
        s.dragHandleSide = side;
    }
    if (plist_t v = item(root, "magnification")) s.magnification = decodeMagnification(v);
    if (plist_t v = item(root, "hideOnWindowHover")) s.hideOnWindowHover = readBool(v, "hideOnWindowHover");
    if (plist_t v = item(root, "autohideRevealDelay"))
        s.autohideRevealDelay = readDouble(v, "autohideRevealDelay");
    if (plist_t v = item(root, "actAsDesktopWidget"))
        s.actAsDesktopWidget = readBool(v, "actAsDesktopWidget");
    if (plist_t v = item(root, "showOnAllScreens")) s.showOnAllScreens = readBool(v, "showOnAllScreens");
    return s;
}

const std::vector<ColorTheme>& colorThemes() {
    // Built on the first call and kept until the program ends, so references to it stay valid.
    // "None" has to stay first, as the header promises.
    static const std::vector<ColorTheme> themes{
        {"None", Color::clear()},
        {"Ocean Blue", {0.0, 0.48, 0.8, 1}},
        {"Forest Green", {0.2, 0.7, 0.4, 1}},
        {"Sunset Orange", {1.0, 0.6, 0.2, 1}},
        {"Rose Red", {0.9, 0.3, 0.4, 1}},
        {"Lavender", {0.7, 0.5, 0.9, 1}},
        {"Space Gray", {0.4, 0.4, 0.45, 1}},
        {"Golden Yellow", {1.0, 0.8, 0.3, 1}},
        {"Teal", {0.2, 0.7, 0.7, 1}},
        {"Coral Pink", {1.0, 0.5, 0.6, 1}},
        {"Deep Purple", {0.5, 0.3, 0.8, 1}},
        {"Sage Green", {0.6, 0.7, 0.5, 1}},
        {"Slate Blue", {0.4, 0.5, 0.7, 1}},
        {"Neon Pink", {1.0, 0.1, 0.8, 1}},
        {"Electric Blue", {0.0, 0.8, 1.0, 1}},
        {"Laser Green", {0.2, 1.0, 0.2, 1}},
        {"Cyber Purple", {0.6, 0.2, 1.0, 1}},
        {"Miami Orange", {1.0, 0.3, 0.0, 1}},
        {"Neon Yellow", {1.0, 1.0, 0.0, 1}},
        {"Vice Magenta", {1.0, 0.0, 0.5, 1}},
        {"Retro Cyan", {0.0, 1.0, 0.8, 1}},
    };
    return themes;
}

}  // namespace wharfside
