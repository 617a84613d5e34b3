// The share-safe copy of a dock: no user folder names in paths and texts, no secrets or private
// widget data, no global key binding. Pure functions that never fail; what cannot be read is emptied.
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "WharfsideBackupBundleService.h"
#include "platform/AsciiCase.h"
#include "platform/JsonText.h"
#include "platform/Paths.h"

namespace wharfside {

using Service = WharfsideBackupBundleService;
namespace fs = std::filesystem;

namespace {

// A separator at `at`: "/" or its JSON-escaped form "\/"; its length, 0 when there is none.
std::size_t separatorAt(const std::string& text, std::size_t at) {
    if (at < text.size() && text[at] == '/') return 1;
    if (at + 1 < text.size() && text[at] == '\\' && text[at + 1] == '/') return 2;
    return 0;
}

bool isShareTextSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Where a user name ends: a separator, a space, or what closes a path in a text or an address.
bool endsUserName(char c) {
    return c == '/' || c == '\\' || isShareTextSpace(c) ||
           std::string_view("\"'),;?#").find(c) != std::string_view::npos;
}

// A path starts at the separator at `at`: the text's start, after a space or a delimiter, or right
// after an address's "scheme://authority" ("file:///home/...", "smb://nas/home/..."). A folder of that
// name deeper in a path ("~/Projects/home/site") is no home root.
bool startsPath(const std::string& text, std::size_t at) {
    if (at == 0) return true;
    const char before = text[at - 1];
    if (isShareTextSpace(before) || std::string_view("\"'(=,;:").find(before) != std::string_view::npos)
        return true;
    std::size_t authority = at;
    while (authority > 0 && text[authority - 1] != '/' && text[authority - 1] != '\\' &&
           !isShareTextSpace(text[authority - 1]))
        --authority;
    const std::string_view head(text.data(), authority);
    std::size_t scheme;
    if (head.ends_with("://"))
        scheme = authority - 3;
    else if (head.ends_with(":\\/\\/"))
        scheme = authority - 5;
    else
        return false;
    return scheme > 0 && std::isalpha(static_cast<unsigned char>(text[scheme - 1]));
}

// A folder whose children are users' home folders, or the one that holds the real home folder (then
// only that folder's own name is a user's).
struct HomeRoot {
    std::vector<std::string> components;
    std::optional<std::string> onlyName;
};

const std::vector<HomeRoot>& homeRoots() {
    static const std::vector<HomeRoot> roots = [] {
        std::vector<HomeRoot> found = {{{"Users"}, std::nullopt}, {{"home"}, std::nullopt}};
        const fs::path home = platform::Paths::home().lexically_normal();
        std::vector<std::string> parts;
        for (const auto& part : home.relative_path()) {
            const std::string text = part.string();
            if (!text.empty()) parts.push_back(text);
        }
        if (home.is_absolute() && !parts.empty()) {
            const std::string name = parts.back();
            parts.pop_back();
            found.push_back({std::move(parts), name});
        }
        return found;
    }();
    return roots;
}

// The end of the user name that follows `root` at `at` (a separator that starts a path), with where
// the name begins; none when the text does not hold the root and a name there.
std::optional<std::pair<std::size_t, std::size_t>> userNameAfter(const std::string& text, std::size_t at,
                                                                 const HomeRoot& root) {
    std::size_t position = at;
    for (const auto& component : root.components) {
        const std::size_t separator = separatorAt(text, position);
        if (separator == 0 || text.compare(position + separator, component.size(), component) != 0)
            return std::nullopt;
        position += separator + component.size();
    }
    const std::size_t separator = separatorAt(text, position);
    if (separator == 0) return std::nullopt;
    const std::size_t begin = position + separator;
    std::size_t end = begin;
    while (end < text.size() && !endsUserName(text[end])) ++end;
    if (end == begin) return std::nullopt;
    if (root.onlyName && text.compare(begin, end - begin, *root.onlyName) != 0) return std::nullopt;
    return std::pair{begin, end};
}

constexpr std::array<std::string_view, 5> kSecretKeyFragments = {"token", "secret", "password", "apikey",
                                                                 "api_key"};

bool isSecretKey(const std::string& key) {
    const std::string lower = asciiLowercased(key);
    for (const auto fragment : kSecretKeyFragments)
        if (lower.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace

std::string Service::shareSafePath(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (separatorAt(text, at) == 0 || !startsPath(text, at)) continue;
        for (const auto& root : homeRoots()) {
            const auto name = userNameAfter(text, at, root);
            if (!name) continue;
            result.append(text, copied, name->first - copied);
            result += "USERNAME";
            copied = name->second;
            at = name->second - 1;
            break;
        }
    }
    result.append(text, copied);
    return result;
}

std::optional<std::string> Service::shareSafePath(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return shareSafePath(*text);
}

std::string Service::withoutQueryAndFragment(const std::string& address) {
    const auto schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return address;
    const auto cut = address.find_first_of("?#", schemeEnd + 3);
    return cut == std::string::npos ? address : address.substr(0, cut);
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

DockDataV5::DockElementData Service::shareSafeElement(const DockDataV5::DockElementData& element,
                                                      const WidgetTypeCheck& readsWidgetType) {
    if (const auto* item = element.item()) {
        DockDataV5::DockItem safe = *item;
        safe.path = withoutQueryAndFragment(withoutUserInfo(shareSafePath(item->path)));
        safe.customDisplayName = shareSafePath(item->customDisplayName);
        safe.customVisibleName = shareSafePath(item->customVisibleName);
        if (item->networkURL)
            safe.networkURL = withoutQueryAndFragment(withoutUserInfo(shareSafePath(*item->networkURL)));
        return {safe};
    }
    if (const auto* widget = element.widget()) {
        DockDataV5::WidgetData safe = *widget;
        safe.configurationData =
            readsWidgetType(widget->widgetIdentifier)
                ? shareSafeWidgetConfiguration(widget->configurationData, widget->widgetIdentifier)
                : Bytes{};
        return {safe};
    }
    // A record this version cannot read keeps only what the secret and path rules leave of it.
    return {DockDataV5::UndecodedElement{redactingSecrets(element.undecoded()->record, std::nullopt)}};
}

DockDataV5::DockConfiguration Service::shareSafeDock(const DockDataV5::DockConfiguration& dock,
                                                     const WidgetTypeCheck& readsWidgetType) {
    DockDataV5::DockConfiguration safe = dock;
    safe.behavior.hotkey.reset();
    safe.behavior.layout.reset();
    safe.behavior.hideOnWindowHover = false;
    safe.elements.clear();
    // Elements this version cannot read are not shared: nothing tells what private data they hold.
    for (const auto& element : dock.elements)
        if (!element.undecoded()) safe.elements.push_back(shareSafeElement(element, readsWidgetType));
    return safe;
}

}  // namespace wharfside
