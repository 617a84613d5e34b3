/*
 * Ties a metronome widget's stored configuration to a live engine kept in a process-wide map under
 * the widget's id. Building a view goes through engine(), which makes the entry or updates the one
 * there; menus and other callers only look it up, and releaseEngine() ends it. The rest measures
 * the widget for the dock and passes taps to the view that is shown.
 */
#include "widgets/tools/MetronomeWidget.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <map>

#include "controls/TextStyle.h"
#include "dock/context/WidgetMenuServices.h"
#include "model/DockState.h"
#include "platform/RunTables.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/tools/MetronomeSound.h"
#include "widgets/tools/MetronomeTicker.h"
#include "widgets/tools/MetronomeWidgetEngine.h"
#include "widgets/tools/MetronomeWidgetView.h"

namespace wharfside {

namespace {

// An engine with its entry in the assistant's registry, which goes with it.
struct RegisteredMetronome {
    std::unique_ptr<MetronomeWidgetEngine> engine;
    WidgetRuntimeRegistry::Registration runtime;
};

// Kept for the process: engines are stopped and dropped by their widgets, and those left by the
// run's end, before the sound plugin goes; never at exit.
std::map<Uuid, RegisteredMetronome>& metronomeRegistry() {
    static auto* const registry = new std::map<Uuid, RegisteredMetronome>;
    static const platform::RunTables::Entry entered =
        platform::RunTables::enterMap("metronome engines", *registry, MetronomeWidget::releaseEngine);
    (void)entered;
    return *registry;
}

class MetronomeMenuEngines final : public MetronomeEngines {
  public:
    // Only looks up: null until a view of the widget has been built, and again after its engine
    // was released.
    MetronomeEngine* existingEngine(const Uuid& widget) override {
        return MetronomeWidget::existingEngine(widget);
    }
};

// The metronome's presence for the assistant; its controls reach the engine through the registry.
class MetronomeRuntimePresence final : public WidgetRuntimeObject {};

}  // namespace

const WidgetMetadata& MetronomeWidget::metadata() {
    static const WidgetMetadata m{"com.wharfside.widget.metronome",
                                  "Metronome",
                                  "Adjustable-BPM metronome with time signatures, subdivisions and accents.",
                                  "music.note",
                                  "Music",
                                  "1.0.0"};
    return m;
}

QWidget* MetronomeWidget::makeView(DockState& dockState, QWidget* parent) const {
    return new MetronomeWidgetView(id, engine(dockState.id()), configuration, dockState, parent);
}

void MetronomeWidget::handleAction(const WidgetAction& action) const {
    if (action.kind != WidgetAction::Kind::tap) return;
    // With no view shown for this id the tap does nothing; it neither makes an engine nor starts
    // one.
    if (MetronomeWidgetView* view = MetronomeWidgetView::shown(id)) view->togglePlayback();
}

// Read only when an engine is made, so a change here leaves registered engines as they are. A
// clock set here is held by reference and must outlive the engines made with it.
MetronomeWidget::Environment& MetronomeWidget::environment() {
    static Environment environment;
    return environment;
}

MetronomeWidgetEngine& MetronomeWidget::engine(const Uuid& dock) const {
    auto& registry = metronomeRegistry();
    if (const auto found = registry.find(id); found != registry.end()) {
        // The engine may be playing: update() swaps the configuration in place, so rebuilding a
        // view does not restart the metronome.
        found->second.engine->update(configuration, dock);
        return *found->second.engine;
    }
    const Environment& e = environment();
    auto output = e.makeOutput ? e.makeOutput() : std::make_unique<MetronomeAudioOutput>();
    auto made = std::make_unique<MetronomeWidgetEngine>(configuration, id, dock,
                                                        e.clock ? *e.clock : SteadyMetronomeClock::shared(),
                                                        std::move(output), e.delegate, e.scheduler);
    // Taken before `made` is moved into the registry: the pointer is empty afterwards, but the
    // engine stays at the same address.
    MetronomeWidgetEngine& engine = *made;
    engine.prepareSound();
    registry[id] = {std::move(made), WidgetRuntimeRegistry::shared().registerObject(
                                         id, WidgetRuntimeRole::metronomeEngine,
                                         std::make_shared<MetronomeRuntimePresence>())};
    return engine;
}

MetronomeWidgetEngine* MetronomeWidget::existingEngine(const Uuid& widget) {
    auto& registry = metronomeRegistry();
    const auto found = registry.find(widget);
    return found == registry.end() ? nullptr : found->second.engine.get();
}

void MetronomeWidget::releaseEngine(const Uuid& widget) {
    auto& registry = metronomeRegistry();
    const auto found = registry.find(widget);
    if (found == registry.end()) return;
    // Stopped here rather than by the later deletion, so that the sound ends at once.
    found->second.engine->stop();
    // A view may still point at it until it goes; it is deleted once control returns to the loop.
    found->second.engine.release()->deleteLater();
    // The entry no longer owns the engine, so this only drops the registration with it. A view
    // built from now on gets a new engine, even while the old one still waits for its deletion.
    registry.erase(found);
}

double MetronomeWidget::renderSize(double iconSize, DockOrientation orientation) const {
    return orientation == DockOrientation::vertical ? iconSize : width(iconSize);
}

// The label column is as wide as the wider of the tempo text and the row of dots. With a frame of
// 40, a margin of 4, a tempo text of 52 and dots of 60, the width is 40 + 4 + 60 = 104. The tempo
// is measured as written, so going from 99 to 100 BPM can widen the widget.
double MetronomeWidget::width(double s) const {
    const MetronomeViewMetrics m = metronomeViewMetrics(s);
    // The pendulum, its margins on both sides and a little room.
    const double frame = m.pendulum + 2 * m.margin + m.columnSpacing;
    if (!configuration.showBpmLabel) return frame;
    const double tempo =
        QFontMetricsF(systemFont(m.tempoFont, QFont::Bold))
            .horizontalAdvance(QString::number(configuration.bpm)) +
        m.unitSpacing +
        QFontMetricsF(systemFont(m.unitFont, QFont::DemiBold)).horizontalAdvance(QStringLiteral("BPM"));
    return frame + m.margin + std::max(tempo, metronomeDotsWidth(s, configuration.beatCount()));
}

MetronomeEngines& metronomeWidgetEngines() {
    static MetronomeMenuEngines engines;
    return engines;
}

}  // namespace wharfside
