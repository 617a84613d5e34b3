// The share-safe copy of a dock: no user folder names in paths and texts, no secrets or private
// widget data, no global key binding. Pure functions that never fail; what cannot be read is emptied.
#include <array>
#include <regex>
#include <string_view>

#include "WharfsideBackupBundleService.h"
#include "platform/JsonText.h"
#include "platform/Paths.h"

namespace wharfside {

using Service = WharfsideBackupBundleService;

namespace {

// A home folder's name between separators, each "/" or its JSON-escaped form "\/".
const std::regex& homeFolderPattern() {
    static const std::regex pattern(R"((\\/|/)(Users|home)(\\/|/)[^/\\]+(\\/|/))");
    return pattern;
}

std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string escapedSlashes(const std::string& text) {
    return replacingAll(text, "/", "\\/");
}

// The real home folder when it lies elsewhere than /home or /Users: its own name is masked too.
std::string maskingRealHome(std::string text) {
    std::string home = platform::Paths::home().lexically_normal().string();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    const auto slash = home.rfind('/');
    if (home.size() <= 1 || slash == std::string::npos) return text;
    const std::string masked = home.substr(0, slash + 1) + "USERNAME";
    if (masked == home) return text;
    text = replacingAll(std::move(text), home + "/", masked + "/");
    return replacingAll(std::move(text), escapedSlashes(home) + "\\/", escapedSlashes(masked) + "\\/");
}

constexpr std::array<std::string_view, 5> kSecretKeyFragments = {"token", "secret", "password", "apikey",
                                                                 "api_key"};

bool isSecretKey(const std::string& key) {
    std::string lower = key;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto fragment : kSecretKeyFragments)
        if (lower.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace

std::string Service::shareSafePath(const std::string& text) {
    return maskingRealHome(std::regex_replace(text, homeFolderPattern(), "$1$2$3USERNAME$4"));
}

std::optional<std::string> Service::shareSafePath(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return shareSafePath(*text);
}

std::string Service::withoutUserInfo(const std::string& address) {
    const auto schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return address;
    const auto authorityStart = schemeEnd + 3;
    const auto authorityEnd = std::min(address.find_first_of("/?#", authorityStart), address.size());
    const auto at = address.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart) return address;
    return address.substr(0, authorityStart) + address.substr(at + 1);
}

Json Service::redactingSecrets(const Json& value, const std::optional<std::string>& key) {
    if (key && isSecretKey(*key)) return nullptr;
    if (value.is_string()) return shareSafePath(value.get<std::string>());
    if (value.is_object()) {
        Json result = Json::object();
        for (const auto& [entryKey, entry] : value.items()) {
            Json redacted = redactingSecrets(entry, entryKey);
            if (!redacted.is_null()) result[entryKey] = std::move(redacted);
        }
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& element : value) result.push_back(redactingSecrets(element, std::nullopt));
        return result;
    }
    return value;
}

Json Service::shareSafeWidgetJSON(const Json& value, const std::string& widgetIdentifier) {
    Json result = value;
    if (result.is_object()) {
        if (widgetIdentifier == "com.wharfside.widget.folderstack") {
            result["sourceFolderPaths"] = Json::array();
            result.erase("sourceFolderPath");
            result.erase("customVisibleName");
            result.erase("openWithAppPath");
            result["alwaysDisplayName"] = false;
        } else if (widgetIdentifier == "com.wharfside.widget.dockfolder") {
            result["items"] = Json::array();
        } else if (widgetIdentifier == "com.wharfside.widget.ip") {
            result["text"] = "255.255.255.255";
        } else if (widgetIdentifier == "com.wharfside.widget.pixiepaw") {
            result.erase("petName");
            result["statsEnabled"] = false;
        }
    }
    return redactingSecrets(result, std::nullopt);
}

Bytes Service::shareSafeWidgetConfiguration(const Bytes& data, const std::string& widgetIdentifier) {
    try {
        const Json parsed = parseJson(stringFromBytes(data));
        if (!parsed.is_object() && !parsed.is_array()) return {};
        return bytesFromString(writeJson(shareSafeWidgetJSON(parsed, widgetIdentifier)));
    } catch (const std::exception&) {
        return {};
    }
}

DockDataV5::DockElementData Service::shareSafeElement(const DockDataV5::DockElementData& element) {
    if (const auto* item = element.item()) {
        DockDataV5::DockItem safe = *item;
        safe.path = withoutUserInfo(shareSafePath(item->path));
        safe.customDisplayName = shareSafePath(item->customDisplayName);
        safe.customVisibleName = shareSafePath(item->customVisibleName);
        if (item->networkURL) safe.networkURL = withoutUserInfo(shareSafePath(*item->networkURL));
        return {safe};
    }
    if (const auto* widget = element.widget()) {
        DockDataV5::WidgetData safe = *widget;
        safe.configurationData =
            shareSafeWidgetConfiguration(widget->configurationData, widget->widgetIdentifier);
        return {safe};
    }
    // A record this version cannot read keeps only what the secret and path rules leave of it.
    return {DockDataV5::UndecodedElement{redactingSecrets(element.undecoded()->record, std::nullopt)}};
}

DockDataV5::DockConfiguration Service::shareSafeDock(const DockDataV5::DockConfiguration& dock) {
    DockDataV5::DockConfiguration safe = dock;
    safe.behavior.hotkey.reset();
    safe.behavior.layout.reset();
    safe.behavior.hideOnWindowHover = false;
    safe.elements.clear();
    // Elements this version cannot read are not shared: nothing tells what private data they hold.
    for (const auto& element : dock.elements)
        if (!element.undecoded()) safe.elements.push_back(shareSafeElement(element));
    return safe;
}

}  // namespace wharfside
