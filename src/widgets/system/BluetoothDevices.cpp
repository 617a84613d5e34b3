/*
 * Turns what is known about a Bluetooth device into what can be shown for it: a kind, a symbol, a
 * headline battery level and a help text. It also gives snapshots a name comparison and a hash.
 * The kind comes first: classify settles it from keywords in the device's texts, and displayName
 * and symbolName then work from that kind. Symbol choices go through resolveSymbolName, which
 * keeps one cache for the process, while the collator behind the name comparison is kept per
 * thread.
 */
#include "widgets/system/BluetoothDevices.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cctype>

#include "dock/views/SymbolPainter.h"
#include "platform/AsciiCase.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

// The search is case-sensitive and the keywords are lower case, so callers lower-case the text
// first. A match inside a longer word counts: "buds" is found in "earbuds". Empty text matches
// none of the keywords.
bool containsAny(const std::string& text, std::initializer_list<std::string_view> keywords) {
    return std::any_of(keywords.begin(), keywords.end(),
                       [&text](std::string_view keyword) { return text.find(keyword) != std::string::npos; });
}

}  // namespace

std::string_view displayName(BluetoothDeviceKind kind) {
    static constexpr std::string_view names[] = {
        "AirPods",         "Headphones", "Speaker", "Keyboard", "Mouse",  "Trackpad",
        "Game Controller", "Phone",      "Tablet",  "Watch",    "Pencil", "Bluetooth Device"};
    // The enum value is the index, so the names must stay in the order of the enumerators; a kind
    // inserted in the middle needs its name at the same position.
    return names[int(kind)];
}

std::string symbolName(BluetoothDeviceKind kind, std::string_view deviceName) {
    const std::string name = asciiLowercased(deviceName);
    using K = BluetoothDeviceKind;
    // The device name matters for two kinds, airpods and mouse; the others choose by kind alone.
    // Each list runs from the most specific symbol to the most general, because the first one that
    // can be drawn wins.
    switch (kind) {
        case K::airpods:
            // "max" is tested before "pro", so a name holding both words takes this branch.
            if (name.find("max") != std::string::npos)
                return resolveSymbolName({"airpodsmax", "headphones"}, "headphones");
            if (name.find("pro") != std::string::npos)
                return resolveSymbolName({"airpodspro", "airpods", "headphones"}, "headphones");
            return resolveSymbolName({"airpods", "headphones"}, "headphones");
        case K::headphones:
            return resolveSymbolName({"headphones"}, "headphones");
        case K::speaker:
            return resolveSymbolName({"hifispeaker.fill", "speaker.wave.2.fill"}, "speaker.wave.2.fill");
        case K::keyboard:
            return resolveSymbolName({"keyboard.fill", "keyboard"}, "keyboard");
        case K::mouse:
            if (name.find("magic") != std::string::npos)
                return resolveSymbolName(
                    {"magicmouse.fill", "magicmouse", "computermouse.fill", "computermouse"}, "cursorarrow");
            return resolveSymbolName({"computermouse.fill", "computermouse"}, "cursorarrow");
        case K::trackpad:
            return resolveSymbolName(
                {"magictrackpad.fill", "magictrackpad", "rectangle.and.hand.point.up.left.fill"},
                "rectangle.fill");
        case K::gamepad:
            return resolveSymbolName({"gamecontroller.fill", "gamecontroller"}, "gamecontroller.fill");
        case K::phone:
            return resolveSymbolName({"iphone.gen3", "iphone"}, "iphone");
        case K::tablet:
            return resolveSymbolName({"ipad.gen2", "ipad"}, "ipad");
        case K::watch:
            return resolveSymbolName({"applewatch"}, "applewatch");
        case K::pencil:
            return resolveSymbolName({"applepencil.gen2", "applepencil", "pencil"}, "pencil");
        case K::other:
            // Leaves the switch for the generic radio-wave symbol below, which stands for a device
            // of no recognised kind.
            break;
    }
    return resolveSymbolName({"dot.radiowaves.right", "wave.3.right"}, "dot.radiowaves.right");
}

BluetoothDeviceKind classify(std::string_view name, std::optional<std::string_view> minorType,
                             std::optional<std::string_view> majorType) {
    using K = BluetoothDeviceKind;
    const std::string n = asciiLowercased(name);
    // A minor type that is present decides, even when empty; the major type stands in only without it.
    const std::string t = minorType   ? asciiLowercased(*minorType)
                          : majorType ? asciiLowercased(*majorType)
                                      : std::string();
    // The first match wins, so the order of these tests is part of the result. These four look at
    // the name and override the reported type: a device named "Studio Buds" with the type
    // "Speaker" becomes headphones.
    if (containsAny(n, {"airpod"})) return K::airpods;
    if (containsAny(n, {"beats", "powerbeats", "buds"})) return K::headphones;
    if (containsAny(n, {"apple pencil", "pencil"})) return K::pencil;
    if (containsAny(n, {"apple watch"})) return K::watch;
    // The keyboard test precedes the mouse test, so the combined type "Keyboard and Mouse" counts
    // as a keyboard.
    if (containsAny(t, {"keyboard"})) return K::keyboard;
    if (containsAny(t, {"trackpad"})) return K::trackpad;
    if (containsAny(t, {"mouse"})) return K::mouse;
    // Must stay ahead of the phone test below: "headphones" contains "phone" and would otherwise
    // be classified as a phone.
    if (containsAny(t, {"headphone", "headset", "earbud"})) return K::headphones;
    if (containsAny(t, {"speaker", "audio"})) return K::speaker;
    if (containsAny(t, {"gamepad", "joystick", "controller"})) return K::gamepad;
    if (containsAny(t, {"smartphone", "phone"})) return K::phone;
    if (containsAny(t, {"tablet"})) return K::tablet;
    if (containsAny(t, {"watch", "wearable"})) return K::watch;
    // Reached when the type text is empty or holds none of the keywords, such as "Peripheral". The
    // name then gets a second, wider set of tests.
    if (containsAny(n, {"keyboard", "keys"})) return K::keyboard;
    if (containsAny(n, {"trackpad"})) return K::trackpad;
    if (containsAny(n, {"mouse"})) return K::mouse;
    if (containsAny(n, {"headphone", "headset"})) return K::headphones;
    if (containsAny(n, {"speaker", "homepod"})) return K::speaker;
    if (containsAny(n, {"controller", "dualsense", "xbox"})) return K::gamepad;
    if (containsAny(n, {"iphone"})) return K::phone;
    if (containsAny(n, {"ipad"})) return K::tablet;
    return K::other;
}

std::string_view helpLabel(BluetoothBatteryComponent component) {
    static constexpr std::string_view labels[] = {"Battery", "Left", "Right", "Case"};
    // Indexed by the enum value as in displayName, so the labels must follow the order of the
    // components.
    return labels[int(component)];
}

std::string resolveSymbolName(const std::vector<std::string>& candidates, const std::string& fallback) {
    static std::map<std::string, std::string> cache;
    std::string key;
    // The candidates joined with "|" form the cache key, for example "airpods|headphones". The
    // fallback is not part of it, so a given candidate list has to come with the same fallback at
    // each call; otherwise the first caller's fallback is returned to the later ones.
    for (const auto& candidate : candidates) key += (key.empty() ? "" : "|") + candidate;
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    const auto known = std::find_if(candidates.begin(), candidates.end(), [](const std::string& candidate) {
        return symbolNamed(candidate).has_value();
    });
    // The fallback is cached too, so a list with no drawable candidate is not searched again.
    return cache.emplace(key, known == candidates.end() ? fallback : *known).first->second;
}

std::string BluetoothDeviceSnapshot::normalizedAddress(std::string_view text) {
    std::string address;
    // "AA:BB:CC:00:11:22" and "aa-bb-cc-00-11-22" both become "aabbcc001122", which lets reports
    // that write addresses differently meet under one key. Hexadecimal letters inside other words
    // survive as well: "dev_AA" gives "deaa". The cast is needed because isxdigit is undefined for
    // negative char values.
    for (const char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) address += asciiLower(c);
    return address;
}

std::vector<std::pair<BluetoothBatteryComponent, int>> BluetoothDeviceSnapshot::sortedLevels() const {
    // The map is ordered by the enum value, so copying it already gives main, left, right, case.
    return {levels.begin(), levels.end()};
}

std::optional<int> BluetoothDeviceSnapshot::primaryLevel() const {
    using C = BluetoothBatteryComponent;
    if (const auto main = levels.find(C::main); main != levels.end()) return main->second;
    const auto left = levels.find(C::left);
    const auto right = levels.find(C::right);
    // With left 80 and right 60 the result is 60, the earbud that runs out first. With one earbud
    // reported, that one counts, and the case is consulted when neither is.
    if (left != levels.end() && right != levels.end()) return std::min(left->second, right->second);
    if (left != levels.end()) return left->second;
    if (right != levels.end()) return right->second;
    if (const auto charging = levels.find(C::caseBattery); charging != levels.end()) return charging->second;
    return std::nullopt;
}

std::string BluetoothDeviceSnapshot::helpText() const {
    // The name goes through visibleName while the kind is a fixed label. Level lines follow in
    // component order.
    std::string text = visibleName(name) + " \u00B7 " + std::string(displayName(kind)) + "\n" +
                       (isConnected ? "Connected" : "Not connected");
    if (levels.empty()) return text + "\nNo battery reported";
    for (const auto& [component, level] : sortedLevels())
        text += "\n" + std::string(helpLabel(component)) + ": " + std::to_string(level) + "%";
    return text;
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    // A collator is costly to make and not to be shared between threads; scans sort on a worker.
    thread_local const QCollator collator = [] {
        QLocale locale;
        // The C locale carries no language's sorting rules, so US English stands in for it. The
        // locale is read once per thread, at its first comparison; a later change of the default
        // locale does not reach a collator already made.
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made(locale);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    // The lengths are passed along because a string_view need not end in a null character.
    return collator.compare(QString::fromUtf8(a.data(), qsizetype(a.size())),
                            QString::fromUtf8(b.data(), qsizetype(b.size())));
}

}  // namespace wharfside

std::size_t std::hash<wharfside::BluetoothDeviceSnapshot>::operator()(
    const wharfside::BluetoothDeviceSnapshot& snapshot) const noexcept {
    // Covers the same fields as the defaulted equality, so equal snapshots get equal hashes. A
    // field added to the struct takes part in equality by itself but has to be mixed in here by
    // hand. Each component and level form one number, such as 1080 for left at 80; levels up to
    // 100 keep the components apart.
    std::size_t seed = std::hash<std::string>()(snapshot.address);
    const auto mix = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(std::hash<std::string>()(snapshot.name));
    mix(std::hash<std::string_view>()(wharfside::toRaw(snapshot.kind)));
    mix(std::hash<bool>()(snapshot.isConnected));
    // The levels sit in an ordered map, so equal levels always hash in the same order.
    for (const auto& [component, level] : snapshot.levels)
        mix(std::hash<int>()(int(component) * 1000 + level));
    return seed;
}
