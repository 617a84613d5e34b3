/*
 * Gives the spacer its stored form, its log text, its metadata and its length in the dock. The
 * length is worked out in `extent` alone, which both `renderSize` and `makeView` use, so the space
 * reserved and the view's own size follow one rule.
 */
#include "SpacerWidget.h"

#include <algorithm>

#include "model/DockState.h"
#include "platform/JsonCoding.h"
#include "widgets/core/SpacerWidgetView.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

// The keys must match those in `encode`, or a saved spacer would not read back the same.
SpacerConfiguration Coder<SpacerConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    SpacerConfiguration c;
    c.id = r.required<Uuid>("id");
    c.sizePreset = r.lenient("sizePreset", SpacerSizePreset::quarter);
    c.customSize = r.valueOr("customSize", 160.0, SpacerConfiguration::kCustomSizeRange);
    return c;
}

Json Coder<SpacerConfiguration>::encode(const SpacerConfiguration& c) {
    return Json{
        {"id", encodeJson(c.id)}, {"sizePreset", encodeJson(c.sizePreset)}, {"customSize", c.customSize}};
}

std::string describe(const SpacerConfiguration& c) {
    return ConfigurationText("SpacerConfiguration")
        .field("id", c.id)
        .field("sizePreset", toRaw(c.sizePreset))
        .field("customSize", c.customSize)
        .str();
}

const WidgetMetadata& SpacerWidget::metadata() {
    static const WidgetMetadata metadata{
        "com.wharfside.widget.spacer", "Spacer", "Add custom spacing between items",
        "arrow.left.and.right",        "Layout", "1.0.0"};
    return metadata;
}

// At icon size 48, a quarter gives 12 and double gives 96; a custom 160 stays 160 at every icon
// size.
double SpacerWidget::extent(double iconSize) const {
    switch (configuration.sizePreset) {
        case SpacerSizePreset::quarter:
            return iconSize * 0.25;
        case SpacerSizePreset::half:
            return iconSize * 0.5;
        case SpacerSizePreset::single:
            return iconSize;
        case SpacerSizePreset::double_:
            return iconSize * 2.0;
        case SpacerSizePreset::custom:
            return std::max(configuration.customSize, 1.0);
    }
    // Reached only by a value outside the enumeration, which is treated like the default preset.
    return iconSize * 0.25;
}

QWidget* SpacerWidget::makeView(DockState& dockState, QWidget* parent) const {
    // Read once, so length and cross size agree. The view keeps plain numbers and does not follow
    // later changes of the dock.
    const double iconSize = dockState.iconSize();
    return new SpacerWidgetView(extent(iconSize), dockState.orientation(), iconSize, parent);
}

}  // namespace wharfside
