/*
 * Defines the four gauge widgets from one template and a table with a row for each metric. The row
 * gives what the user cannot change, the configuration gives the user's choices, and style() joins
 * the two. makeView() pairs that style with the sampler kept under the widget's id, so several
 * views of one widget share a sampler.
 */
#include "widgets/system/SystemStatsWidget.h"

#include "widgets/system/GaugeViews.h"

namespace wharfside {

namespace {

struct GaugeType {
    WidgetMetadata metadata;
    const char* label;
    GaugeThresholdDirection direction;
    GaugeShape shape;
};

// The metric's numeric value is the index, so the rows must follow the order of SystemMetric. The
// table is built on the first call and lasts for the run, so references into it can be kept.
const GaugeType& gaugeType(SystemMetric metric) {
    static const GaugeType types[] = {
        {{"com.wharfside.widget.cpu", "CPU Usage",
          "Live processor load as a clean gauge ring. Turns amber then red as your computer heats up.", "cpu",
          "System", "1.0.0"},
         "CPU",
         GaugeThresholdDirection::higherIsWorse,
         GaugeShape::ring},
        {{"com.wharfside.widget.memory", "Memory Usage",
          "How much RAM is in use right now, shown as a live gauge with used / total in the tooltip.",
          "memorychip", "System", "1.0.0"},
         "RAM",
         GaugeThresholdDirection::higherIsWorse,
         GaugeShape::ring},
        {{"com.wharfside.widget.gpu", "GPU Usage",
          "Live graphics processor load as a gauge ring. Climbs amber then red under heavy rendering, gaming "
          "or ML work.",
          "cube.transparent", "System", "1.0.0"},
         "GPU",
         GaugeThresholdDirection::higherIsWorse,
         GaugeShape::ring},
        {{"com.wharfside.widget.battery", "Battery",
          "Battery charge as a gauge ring with a charging bolt and time-remaining tooltip. Shows AC on "
          "desktops.",
          "battery.100", "System", "1.0.0"},
         "BATT",
         GaugeThresholdDirection::higherIsBetter,
         GaugeShape::battery},
    };
    return types[int(metric)];
}

}  // namespace

template <SystemMetric M>
const WidgetMetadata& SystemStatsWidget<M>::metadata() {
    return gaugeType(M).metadata;
}

template <SystemMetric M>
SystemGaugeStyle SystemStatsWidget<M>::style() const {
    const GaugeType& type = gaugeType(M);
    // Filled by position, in the order SystemGaugeStyle declares its members. The two colours have
    // the same type, so swapping them would still compile.
    return {type.label,
            configuration.showLabel,
            configuration.fontSizePreset,
            configuration.colorMode,
            configuration.fixedColor,
            configuration.textColor,
            configuration.textCustomColor,
            type.direction,
            type.shape};
}

template <SystemMetric M>
QWidget* SystemStatsWidget<M>::makeView(DockState& dockState, QWidget* parent) const {
    // Getting the sampler creates it if needed but does not start it; viewShown() does that.
    return new SystemStatsGaugeView(SystemUsageSampler::sampler(id, M), dockState, style(),
                                    configuration.refreshInterval, parent);
}

// The template's bodies are visible in this file alone and the header declares these
// instantiations extern, so a metric without a line here fails to link.
template struct SystemStatsWidget<SystemMetric::cpu>;
template struct SystemStatsWidget<SystemMetric::memory>;
template struct SystemStatsWidget<SystemMetric::gpu>;
template struct SystemStatsWidget<SystemMetric::battery>;

}  // namespace wharfside
