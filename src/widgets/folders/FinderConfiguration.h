#pragma once

#include <string>
#include <string_view>

#include "platform/JsonCoding.h"
#include "platform/PathState.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// Where the file manager widget opens; the stored text is also the name shown.
enum class FinderLocationPreset { home, documents, downloads, desktop, applications, custom };
// What a click on it does.
enum class FinderBehaviorPreset { openNewWindow, activateFinder };

template <>
struct EnumTraits<FinderLocationPreset> {
    static constexpr std::string_view name = "FinderLocationPreset";
    static constexpr std::pair<FinderLocationPreset, std::string_view> cases[] = {
        {FinderLocationPreset::home, "Home"},
        {FinderLocationPreset::documents, "Documents"},
        {FinderLocationPreset::downloads, "Downloads"},
        {FinderLocationPreset::desktop, "Desktop"},
        {FinderLocationPreset::applications, "Applications"},
        {FinderLocationPreset::custom, "Custom"}};
};
template <>
struct EnumTraits<FinderBehaviorPreset> {
    static constexpr std::string_view name = "FinderBehaviorPreset";
    static constexpr std::pair<FinderBehaviorPreset, std::string_view> cases[] = {
        {FinderBehaviorPreset::openNewWindow, "Open New Window"},
        {FinderBehaviorPreset::activateFinder, "Activate Finder"}};
};

// The folder of a preset: the home folder and its standard folders, the desktop's applications
// folder, or the custom path as typed (the home folder when empty). Nothing is looked up on disk.
std::string finderPresetPath(FinderLocationPreset preset, const std::string& customPath);
// The symbol and the settings page's description of each preset and behaviour.
std::string_view finderPresetSymbol(FinderLocationPreset preset);
std::string_view finderPresetDescription(FinderLocationPreset preset);
// The name a behaviour is shown under: the file manager's, not the stored text.
std::string_view finderBehaviorTitle(FinderBehaviorPreset behavior);
std::string_view finderBehaviorDescription(FinderBehaviorPreset behavior);

// The file manager widget's settings.
struct FinderConfiguration {
    Uuid id = Uuid::generate();
    FinderLocationPreset locationPreset = FinderLocationPreset::home;
    std::string customPath;  // as typed: no trimming, no "~"
    FinderBehaviorPreset behavior = FinderBehaviorPreset::openNewWindow;
    bool showRunningIndicator = true;

    std::string resolvedPath() const { return finderPresetPath(locationPreset, customPath); }
    // Any preset but Custom; Custom when something is at exactly the typed path, as `look` knows it
    // (what a question thread learnt: nothing here asks the disk).
    bool locationExists(const platform::PathLook& look) const;

    friend bool operator==(const FinderConfiguration&, const FinderConfiguration&) = default;
};

// All five keys, always written and all required: a record missing one, or with a text that is no
// preset or behaviour, is unreadable as a whole.
// The configuration as the settings' save line writes it.
std::string describe(const FinderConfiguration& configuration);

template <>
struct Coder<FinderConfiguration> {
    static FinderConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const FinderConfiguration& c);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::FinderConfiguration> {
    std::size_t operator()(const wharfside::FinderConfiguration& c) const noexcept;
};
