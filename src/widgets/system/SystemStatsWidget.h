#pragma once

#include "model/AnyDockWidget.h"
#include "model/DockOptions.h"
#include "widgets/system/SystemGaugeConfiguration.h"
#include "widgets/system/SystemUsageSampler.h"

class QWidget;

namespace wharfside {

class DockState;

// A gauge in a dock: one metric of the machine as a ring (or, for the battery, a battery glyph), one
// icon wide. Its sampler runs while one of its views is shown; a gauge has no actions.
template <SystemMetric M>
struct SystemStatsWidget {
    using Configuration = SystemGaugeConfiguration;

    Uuid id;
    SystemGaugeConfiguration configuration;

    static const WidgetMetadata& metadata();
    // The label, direction and shape of the type with the configuration's choices.
    SystemGaugeStyle style() const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

using CPUUsageWidget = SystemStatsWidget<SystemMetric::cpu>;
using MemoryUsageWidget = SystemStatsWidget<SystemMetric::memory>;
using GPUUsageWidget = SystemStatsWidget<SystemMetric::gpu>;
using BatteryUsageWidget = SystemStatsWidget<SystemMetric::battery>;

extern template struct SystemStatsWidget<SystemMetric::cpu>;
extern template struct SystemStatsWidget<SystemMetric::memory>;
extern template struct SystemStatsWidget<SystemMetric::gpu>;
extern template struct SystemStatsWidget<SystemMetric::battery>;

}  // namespace wharfside
