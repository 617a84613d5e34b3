// Encoding and decoding the dock configuration (20 docks of 50 elements each), and the costs a large
// configuration (200 docks of 100 elements) puts on saving and on unrelated settings changes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "model/DockDataV5.h"
#include "model/DockPersistenceManager.h"
#include "model/WidgetRegistry.h"
#include "platform/Clock.h"
#include "platform/JsonCoding.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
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

// A private folder for one benchmark's files, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (wharfside::platform::Paths::runtimeDir() / "wharfside-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// One unrelated setting changed while the settings hold the emergency copy of a large configuration;
// beside it the same change with no copy at all, the cost of writing a settings file safely here.
void writeSettingBesideEmergencyCopy(benchmark::State& state) {
    const ScratchFolder folder;
    platform::UserDefaults defaults(folder.path() / "defaults.json");
    const auto docks = static_cast<int>(state.range(0));
    if (docks > 0)
        defaults.setData(DockPersistenceManager::kEmergencyCopyKey,
                         bytesFromString(encodeDockDataV5(makeConfiguration(docks, 100))));
    std::int64_t value = 0;
    for (auto _ : state) defaults.set("dockHoverPreviewDelay", ++value);
    state.SetLabel(docks > 0 ? std::to_string(docks) + " docks x 100 elements" : "no emergency copy");
}

// Saving a large configuration that is already on disk as it is: by the store that saved it (as after
// each debounce), and by a store that has just loaded it (the first save after a start; the load is
// not timed).
void saveUnchangedLargeConfiguration(benchmark::State& state) {
    const ScratchFolder folder;
    platform::UserDefaults defaults(folder.path() / "defaults.json");
    DockPersistenceManager::Options options;
    options.supportDirectory = folder.path() / "Wharfside";
    const auto data = makeConfiguration(200, 100);
    const bool sameStore = state.range(0) == 0;
    std::optional<DockPersistenceManager> store(std::in_place, options, defaults, platform::Clock::system());
    store->save(data);
    // After a start the program saves what it loaded.
    std::optional<DockDataV5> loaded;
    for (auto _ : state) {
        if (sameStore) {
            store->save(data);
            continue;
        }
        state.PauseTiming();
        store.emplace(options, defaults, platform::Clock::system());
        loaded = store->loadDockData();
        state.ResumeTiming();
        store->save(*loaded);
    }
    state.SetLabel(std::string("200 docks x 100 elements, ") +
                   (sameStore ? "same store" : "first save after a load"));
}

BENCHMARK(buildConfigurationJson)->Unit(benchmark::kMillisecond);
BENCHMARK(writeConfigurationJson)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(writeSettingBesideEmergencyCopy)->Arg(200)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(saveUnchangedLargeConfiguration)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wharfside::registerBuiltInWidgets(wharfside::WidgetRegistry::shared());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
