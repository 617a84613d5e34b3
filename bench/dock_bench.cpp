// One magnification update for a dock of 50 icons: the work of every pointer move over a dock.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "dock/magnification/DockMagnification.h"
#include "model/DockState.h"
#include "platform/sim/SimPointer.h"

namespace {

using namespace wharfside;

// Times the pose calculation alone and the full pointer update on identical docks. Each benchmark
// builds its dock before the timed loop, so setup is not counted, then sweeps the pointer along
// the row so that successive iterations use different positions.
class BenchWindow final : public DockMagnification::Window {
  public:
    std::optional<DockMagnification::WindowSnapshot> snapshot() const override {
        // Holds the whole row: the last icon starts at 5 + 49 * 52 = 2553 and ends at 2601, within
        // the width of 2610.
        return DockMagnification::WindowSnapshot{Rect{0, 0, 50 * 52 + 10, 60}};
    }
};

struct FiftyIconDock {
    FiftyIconDock() : state(Uuid::generate(), DockOrientation::horizontal, Color{}, "Bench") {
        state.setIconSize(48);
        state.setMagnification({true, 1.8, 120, true});
        model = std::make_unique<DockMagnification>(state, window, pointer);
        std::vector<DockMagnificationNode> nodes;
        for (int i = 0; i < 50; ++i)
            nodes.push_back(
                {Uuid::generate().toString(), DockMagnificationRole::icon, {5.0 + i * 52, 6, 48, 48}});
        model->setNodes(std::move(nodes));
    }
    DockState state;
    std::shared_ptr<BenchWindow> window = std::make_shared<BenchWindow>();
    platform::SimPointer pointer;
    // Declared last, so it is destroyed before the state, window and pointer it was built with.
    std::unique_ptr<DockMagnification> model;
};

void poseFor50Icons(benchmark::State& bench) {
    FiftyIconDock dock;
    double x = 0;
    for (auto _ : bench) {
        // After 357 steps x is 2606.1, past the last icon but still inside the window; the next
        // step returns to 0.
        x = x > 2600 ? 0 : x + 7.3;
        benchmark::DoNotOptimize(dock.model->pose(x));
    }
}
BENCHMARK(poseFor50Icons);

// The whole pointer update: sampling, the pose, the surface extents and publishing.
void trackPointerOver50Icons(benchmark::State& bench) {
    FiftyIconDock dock;
    double x = 1;
    for (auto _ : bench) {
        x = x > 2600 ? 1 : x + 7.3;
        // Height 30 is the icons' vertical middle, as they span 6 to 54.
        dock.pointer.moveTo({x, 30});
        dock.model->trackPointer();
    }
}
BENCHMARK(trackPointerOver50Icons);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
