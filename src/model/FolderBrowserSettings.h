#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/Date.h"

#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"

namespace wharfside {

// How a folder item opens in the folder browser.
struct FolderBrowserSettings {
    enum class OpenMode { browse, finder };
    enum class Layout { grid, list, fan };
    enum class Sort { name, kind, modified };

    OpenMode openMode = OpenMode::browse;
    Layout layout = Layout::grid;
    double iconSize = 48.0;
    std::int64_t columns = 4;
    bool showNames = true;
    bool showHiddenFiles = false;
    bool foldersFirst = true;
    Sort sort = Sort::name;
    bool descending = false;

    // What the order of a folder's entries looks at.
    struct Entry {
        std::string_view name;
        bool isFolder = false;
        std::optional<Date> modified;  // none counts as the most distant past
    };

    // The icon size and column count as the browser uses them: 24...96 (48 when not finite), 3...8.
    double clampedIconSize() const;
    std::int64_t clampedColumns() const;
    // Whether `a` is listed before `b`: folders first when asked (in either direction), then by the
    // sort key, names breaking ties, reversed when descending. A strict weak order for sorting.
    bool areInIncreasingOrder(const Entry& a, const Entry& b) const;

    friend bool operator==(const FolderBrowserSettings&, const FolderBrowserSettings&) = default;
};

// The order a file manager lists names in: letter case ignored, digit runs compared as numbers
// ("Item 9" before "Item 10"); negative, zero or positive. Any thread.
int localizedStandardCompare(std::string_view a, std::string_view b);

template <>
struct EnumTraits<FolderBrowserSettings::OpenMode> {
    static constexpr std::string_view name = "OpenMode";
    static constexpr std::pair<FolderBrowserSettings::OpenMode, std::string_view> cases[] = {
        {FolderBrowserSettings::OpenMode::browse, "browse"},
        {FolderBrowserSettings::OpenMode::finder, "finder"}};
};
template <>
struct EnumTraits<FolderBrowserSettings::Layout> {
    static constexpr std::string_view name = "Layout";
    static constexpr std::pair<FolderBrowserSettings::Layout, std::string_view> cases[] = {
        {FolderBrowserSettings::Layout::grid, "grid"},
        {FolderBrowserSettings::Layout::list, "list"},
        {FolderBrowserSettings::Layout::fan, "fan"}};
};
template <>
struct EnumTraits<FolderBrowserSettings::Sort> {
    static constexpr std::string_view name = "Sort";
    static constexpr std::pair<FolderBrowserSettings::Sort, std::string_view> cases[] = {
        {FolderBrowserSettings::Sort::name, "name"},
        {FolderBrowserSettings::Sort::kind, "kind"},
        {FolderBrowserSettings::Sort::modified, "modified"}};
};

// Writes all nine keys as stored. Reads every key on its own: a missing, null, mistyped or unknown
// value takes that key's default, then the icon size and columns are brought into range. Only a
// value that is not an object fails.
template <>
struct Coder<FolderBrowserSettings> {
    static FolderBrowserSettings decode(JsonView v, const CodingPath& path);
    static Json encode(const FolderBrowserSettings& v);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::FolderBrowserSettings> {
    std::size_t operator()(const wharfside::FolderBrowserSettings& s) const noexcept;
};
