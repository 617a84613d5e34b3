// Encoding and decoding the dock configuration: 20 docks of 50 elements each.
#include <benchmark/benchmark.h>

#include "model/DockDataV5.h"
#include "model/WidgetRegistry.h"
#include "widgets/core/BuiltInWidgets.h"
#include "widgets/core/SpacerWidget.h"

namespace {

using namespace wharfside;

DockDataV5 makeConfiguration(int dockCount, int elementCount) {
    const Date now = Date::fromUnixSeconds(1714557600);
    DockDataV5 data;
    for (int d = 0; d < dockCount; ++d) {
        DockDataV5::DockConfiguration dock;
        dock.id = Uuid::generate();
        dock.metadata = {"Dock " + std::to_string(d + 1), now, now};
        dock.appearance.color = DockDataV5::DockAppearance::Color::from(Color{0.1, 0.2, 0.3, 0.8});
        dock.appearance.iconSize = 48;
        dock.appearance.magnification = DockMagnificationSettings{true, 1.8, 120, true};
        dock.behavior.mode = {"fixed"};
        dock.behavior.collapse.mode = "none";
        dock.position.coordinates = {100.0 + d, 200.5};
        dock.position.pinnedEdge = DockDataV5::DockPosition::Edge::bottom;
        dock.position.screenFingerprint = "edid-v1:4C2D-0F71-5A4B4D30";
        for (int e = 0; e < elementCount; ++e) {
            if (e % 10 == 9) {
                SpacerConfiguration spacer;
                dock.elements.push_back(
                    {DockDataV5::WidgetData{Uuid::generate(), SpacerWidget::metadata().identifier,
                                            encodeWidgetConfiguration(spacer)}});
                continue;
            }
            DockDataV5::DockItem item;
            item.id = Uuid::generate();
            item.name = "Application " + std::to_string(e);
            item.path = "/usr/share/applications/application-" + std::to_string(e) + ".desktop";
            item.bundleID = "org.example.application" + std::to_string(e);
            item.metadata.addedAt = now;
            dock.elements.push_back({item});
        }
        data.docks.push_back(std::move(dock));
    }
    return data;
}

void encodeConfiguration(benchmark::State& state) {
    const auto data = makeConfiguration(20, 50);
    for (auto _ : state) benchmark::DoNotOptimize(encodeDockDataV5(data));
    state.SetLabel("20 docks x 50 elements");
}

void decodeConfiguration(benchmark::State& state) {
    const auto text = encodeDockDataV5(makeConfiguration(20, 50));
    for (auto _ : state) benchmark::DoNotOptimize(decodeDockDataV5(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel("20 docks x 50 elements");
}

void buildConfigurationJson(benchmark::State& state) {
    const auto data = makeConfiguration(20, 50);
    for (auto _ : state) benchmark::DoNotOptimize(encodeJson(data));
}

void writeConfigurationJson(benchmark::State& state) {
    const auto json = encodeJson(makeConfiguration(20, 50));
    for (auto _ : state) benchmark::DoNotOptimize(writeJson(json, {.pretty = true}));
}

BENCHMARK(buildConfigurationJson)->Unit(benchmark::kMillisecond);
BENCHMARK(writeConfigurationJson)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeConfiguration)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wharfside::registerBuiltInWidgets(wharfside::WidgetRegistry::shared());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
