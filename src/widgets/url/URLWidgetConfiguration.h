#pragma once

#include <QUrl>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// Which picture a URL widget shows. The two library sources look alike; they differ only in how the
// settings page obtained the icon.
enum class URLWidgetIconSource { favicon, sfSymbol, customIconURL, customIconFile };

template <>
struct EnumTraits<URLWidgetIconSource> {
    static constexpr std::string_view name = "URLWidgetIconSource";
    static constexpr std::pair<URLWidgetIconSource, std::string_view> cases[] = {
        {URLWidgetIconSource::favicon, "favicon"},
        {URLWidgetIconSource::sfSymbol, "sfSymbol"},
        {URLWidgetIconSource::customIconURL, "customIconURL"},
        {URLWidgetIconSource::customIconFile, "customIconFile"}};
};

// One link in a dock: the address as typed, its title line and its icon.
struct URLWidgetConfiguration {
    Uuid id = Uuid::generate();
    std::string url;
    // Empty: the title comes from the address.
    std::string title;
    bool showTitle = true;
    std::string customIconSymbol = "link";
    // Read only when a stored configuration has no "iconSource"; the page keeps it in step.
    bool useFavicon = true;
    std::string iconColorHex = "#FFFFFF";
    std::string backgroundColorHex = "#007AFF";
    URLWidgetIconSource iconSource = URLWidgetIconSource::favicon;
    std::optional<Uuid> customIconId;

    // The address trimmed, "https://" put in front when it has no "://" anywhere; none when that does
    // not parse.
    std::optional<QUrl> normalizedURL() const;
    // The title; else the host of the address as stored, less one leading "www."; else "Link".
    std::string displayTitle() const;
    // The address as stored parses with a scheme.
    bool isValidURL() const;

    friend bool operator==(const URLWidgetConfiguration&, const URLWidgetConfiguration&) = default;
};

// A text as the desktop's URL parser reads it, strictly; none when it rejects it.
std::optional<QUrl> parsedWebAddress(const std::string& text);

std::string describe(const URLWidgetConfiguration& configuration);

// Writes every field but an absent "customIconId". Reading needs "id", "url", "title", "showTitle" and
// "useFavicon"; the symbol may come from the older key "customIconURL"; without "iconSource" the
// source follows "useFavicon".
template <>
struct Coder<URLWidgetConfiguration> {
    static URLWidgetConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const URLWidgetConfiguration& c);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::URLWidgetConfiguration> {
    std::size_t operator()(const wharfside::URLWidgetConfiguration& c) const noexcept;
};
