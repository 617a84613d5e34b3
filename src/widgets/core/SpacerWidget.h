#pragma once

#include "model/AnyDockWidget.h"
#include "model/StoredNumberRanges.h"
#include "platform/Range.h"

class QWidget;

namespace wharfside {

class DockState;

enum class SpacerSizePreset { quarter, half, single, double_, custom };

template <>
struct EnumTraits<SpacerSizePreset> {
    static constexpr std::string_view name = "SpacerSizePreset";
    static constexpr std::pair<SpacerSizePreset, std::string_view> cases[] = {
        {SpacerSizePreset::quarter, "Quarter"},
        {SpacerSizePreset::half, "Half"},
        {SpacerSizePreset::single, "Single"},
        {SpacerSizePreset::double_, "Double"},
        {SpacerSizePreset::custom, "Custom"}};
};

struct SpacerConfiguration {
    // The custom size's slider, in points; stored sizes are held to it.
    static constexpr Range<double> kCustomSizeRange = storedNumbers::spacerLength;
    Uuid id = Uuid::generate();
    SpacerSizePreset sizePreset = SpacerSizePreset::quarter;
    double customSize = 160;
};

// The configuration's text in console lines.
std::string describe(const SpacerConfiguration& configuration);

// "id" is required; an unreadable preset falls back to a quarter; a missing custom size is 160.
template <>
struct Coder<SpacerConfiguration> {
    static SpacerConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const SpacerConfiguration& c);
};

// Empty space between items: a fraction or multiple of the icon size, or a custom length.
struct SpacerWidget {
    using Configuration = SpacerConfiguration;

    Uuid id;
    SpacerConfiguration configuration;

    static const WidgetMetadata& metadata();

    // Length along the dock: the preset's share of the icon size, or the custom size (at least 1).
    double extent(double iconSize) const;
    double renderSize(double iconSize, DockOrientation) const { return extent(iconSize); }
    // An empty area of the extent at the dock's current icon size, in its current orientation.
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

}  // namespace wharfside
