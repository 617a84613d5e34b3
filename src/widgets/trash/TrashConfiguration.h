#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/CodableColor.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// Which trash a trash widget works on: the application's own folder or the desktop's Trash.
enum class TrashMode { virtual_, native };
// Which image the can shows.
enum class TrashIconStyle { automatic, full, empty };

template <>
struct EnumTraits<TrashMode> {
    static constexpr std::string_view name = "TrashMode";
    static constexpr std::pair<TrashMode, std::string_view> cases[] = {
        {TrashMode::virtual_, "Wharfside Trash"}, {TrashMode::native, "Native Trash"}};
};

template <>
struct EnumTraits<TrashIconStyle> {
    static constexpr std::string_view name = "IconStyle";
    static constexpr std::pair<TrashIconStyle, std::string_view> cases[] = {
        {TrashIconStyle::automatic, "Auto (based on count)"},
        {TrashIconStyle::full, "Full Trash"},
        {TrashIconStyle::empty, "Empty Trash"}};
};

// The settings of one trash widget. Raw values are stored as given.
struct TrashConfiguration {
    using TrashMode = wharfside::TrashMode;
    using IconStyle = TrashIconStyle;

    Uuid id = Uuid::generate();
    bool showBadge = true;
    CodableColor badgeColor{1, 0, 0, 1};
    IconStyle iconStyle = IconStyle::automatic;
    bool confirmEmpty = true;
    bool confirmProtected = true;
    TrashMode trashMode = TrashMode::virtual_;

    friend bool operator==(const TrashConfiguration&, const TrashConfiguration&) = default;
};

// The configuration's text in console lines.
std::string describe(const TrashConfiguration& configuration);

// A missing (or null) key keeps its default, a missing "id" a new one; a present value of the wrong
// type, or a text that is not one of the raw values exactly, fails the whole decoding.
template <>
struct Coder<TrashConfiguration> {
    static TrashConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const TrashConfiguration& c);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::TrashConfiguration> {
    std::size_t operator()(const wharfside::TrashConfiguration& c) const noexcept;
};
