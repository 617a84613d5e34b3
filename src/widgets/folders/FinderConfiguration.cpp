/*
 * Turns the presets into paths and display texts, and carries the configuration to and from JSON,
 * into a line of text and into a hash. Nothing here reads the disk: paths are put together as
 * text, and whether one exists is asked through the function the caller passes in. The field list
 * is repeated by hand in describe(), decode(), encode() and the hash, so a new field has to be
 * added to each of them.
 */
#include "widgets/folders/FinderConfiguration.h"

#include <filesystem>
#include <system_error>

#include "model/HashCombine.h"
#include "platform/Paths.h"
#include "platform/StoredNames.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

// With "/home/u" as the home folder, downloads gives "/home/u/Downloads". `customPath` matters for
// Custom alone and is returned unchanged.
std::string finderPresetPath(FinderLocationPreset preset, const std::string& customPath) {
    const std::string home = platform::Paths::home().string();
    switch (preset) {
        case FinderLocationPreset::home:
            return home;
        case FinderLocationPreset::documents:
            return home + "/Documents";
        case FinderLocationPreset::downloads:
            return home + "/Downloads";
        case FinderLocationPreset::desktop:
            return home + "/Desktop";
        case FinderLocationPreset::applications:
            // Where the desktop's applications are installed.
            return "/usr/share/applications";
        case FinderLocationPreset::custom:
            // An empty path still opens somewhere, though locationExists() answers false for it.
            return customPath.empty() ? home : customPath;
    }
    // Reached only by a value outside the named presets.
    return home;
}

// The views point at string literals, so callers may keep them.
std::string_view finderPresetSymbol(FinderLocationPreset preset) {
    switch (preset) {
        case FinderLocationPreset::home:
            return "house.fill";
        case FinderLocationPreset::documents:
            return "doc.fill";
        case FinderLocationPreset::downloads:
            return "arrow.down.circle.fill";
        case FinderLocationPreset::desktop:
            return "macwindow";
        case FinderLocationPreset::applications:
            return "app.fill";
        case FinderLocationPreset::custom:
            return "folder.fill";
    }
    return "folder.fill";
}

std::string_view finderPresetDescription(FinderLocationPreset preset) {
    switch (preset) {
        case FinderLocationPreset::home:
            return "Open your home folder";
        case FinderLocationPreset::documents:
            return "Open Documents folder";
        case FinderLocationPreset::downloads:
            return "Open Downloads folder";
        case FinderLocationPreset::desktop:
            return "Open Desktop folder";
        case FinderLocationPreset::applications:
            return "Open Applications folder";
        case FinderLocationPreset::custom:
            return "Open custom folder path";
    }
    return {};
}

// Any value but openNewWindow gets the second text, here and in the description below, so a third
// behaviour would need its own branch in both.
std::string_view finderBehaviorTitle(FinderBehaviorPreset behavior) {
    return behavior == FinderBehaviorPreset::openNewWindow ? "Open New Window" : "Show in Files";
}

std::string_view finderBehaviorDescription(FinderBehaviorPreset behavior) {
    return behavior == FinderBehaviorPreset::openNewWindow
               ? "Always open a new file manager window at the specified location"
               : "Bring existing file manager windows to front, or open new if none exist";
}

// `look` is called once at most, and only for Custom with a non-empty path; the other presets
// count as present without being asked about. A file is accepted as well as a folder. Any other
// state gives false, which is stricter than the settings page, where only a missing path warns.
bool FinderConfiguration::locationExists(const platform::PathLook& look) const {
    if (locationPreset != FinderLocationPreset::custom) return true;
    if (customPath.empty()) return false;
    const platform::PathState state = look(customPath);
    return state == platform::PathState::folder || state == platform::PathState::file;
}

std::string describe(const FinderConfiguration& c) {
    return ConfigurationText("FinderConfiguration")
        .field("id", c.id)
        .field("locationPreset", toRaw(c.locationPreset))
        .field("customPath", c.customPath)
        .field("behavior", toRaw(c.behavior))
        .field("showRunningIndicator", c.showRunningIndicator ? "true" : "false")
        .str();
}

// The id generated by default for `c` is replaced by the stored one, so a decoded configuration
// keeps its identity.
FinderConfiguration Coder<FinderConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    FinderConfiguration c;
    c.id = reader.required<Uuid>("id");
    c.locationPreset = reader.required<FinderLocationPreset>("locationPreset");
    c.customPath = requiredStoredName(reader, "customPath");
    c.behavior = reader.required<FinderBehaviorPreset>("behavior");
    c.showRunningIndicator = reader.required<bool>("showRunningIndicator");
    return c;
}

Json Coder<FinderConfiguration>::encode(const FinderConfiguration& c) {
    JsonObject object;
    object.set("id", c.id).set("locationPreset", encodeJson(c.locationPreset));
    // Written by the counterpart of requiredStoredName() in decode(); the two must change together
    // or stored paths no longer read back.
    setStoredName(object, "customPath", c.customPath);
    return std::move(object)
        .set("behavior", encodeJson(c.behavior))
        .set("showRunningIndicator", c.showRunningIndicator);
}

}  // namespace wharfside

// Covers the same five fields as the defaulted ==, so equal configurations hash alike. The id is
// among them: two widgets with identical settings but different ids are different keys. The enums
// go in as their stored text.
std::size_t std::hash<wharfside::FinderConfiguration>::operator()(
    const wharfside::FinderConfiguration& c) const noexcept {
    using wharfside::hashCombine;
    std::size_t h = 0;
    hashCombine(h, c.id);
    hashCombine(h, std::string(wharfside::toRaw(c.locationPreset)));
    hashCombine(h, c.customPath);
    hashCombine(h, std::string(wharfside::toRaw(c.behavior)));
    hashCombine(h, c.showRunningIndicator);
    return h;
}
