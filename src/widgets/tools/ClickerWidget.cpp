/*
 * Keeps one counter store for each clicker's id in a table that lives as long as the program, and
 * works out how large the chip and its texts are. Making a view creates the store or tells it the
 * newest configuration; sizing, taps and the menus look up a store that is already there and never
 * create one. A changed count goes back from the store through the application delegate into the
 * dock's configuration. Releasing a widget stops that write before its table entry goes.
 */
#include "widgets/tools/ClickerWidget.h"

#include <QFontMetricsF>
#include <algorithm>
#include <map>

#include "controls/TextStyle.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/WidgetMenuServices.h"
#include "model/DockState.h"
#include "platform/RunTables.h"
#include "platform/Scheduler.h"
#include "widgets/tools/ClickerWidgetStore.h"
#include "widgets/tools/ClickerWidgetView.h"

namespace wharfside {

namespace {

struct ClickerEnvironment {
    platform::Scheduler* scheduler = nullptr;
    std::function<DockAppDelegate*()> delegate;
    ClickerWidget::TextWidth textWidth;
    // Store and registration share one entry, so erasing it lets go of both together.
    struct Entry {
        std::shared_ptr<ClickerWidgetStore> store;
        WidgetRuntimeRegistry::Registration runtime;
    };
    std::map<Uuid, Entry> stores;
};

ClickerEnvironment& clickerEnvironment() {
    static ClickerEnvironment environment;
    // Runs once, on the first call, and after the environment is built, since it hands over the
    // environment's own map.
    static const platform::RunTables::Entry entered =
        platform::RunTables::enterMap("clicker counters", environment.stores, ClickerWidget::releaseStore);
    (void)entered;
    return environment;
}

double clickerTextWidth(const QString& text, double points, bool bold) {
    const auto& measure = clickerEnvironment().textWidth;
    if (measure) return measure(text, points, bold);
    return QFontMetricsF(systemFont(points, bold ? QFont::Bold : QFont::DemiBold)).horizontalAdvance(text);
}

class ClickerMenuCounters final : public ClickerCounters {
  public:
    ClickerCounterStore* store(const Uuid& widget) override {
        // The table still holds the store once this temporary shared pointer is gone, so the raw
        // pointer is good until the widget's store is released. It is null for a widget without a
        // store.
        return ClickerWidget::existingStore(widget).get();
    }
    std::optional<bool> allowsDecrement(const AnyDockWidget& widget) override {
        // Kept in a local because the cast below returns a pointer into it. A widget of another
        // kind gives a null pointer, and so no answer rather than false.
        const std::any configuration = widget.configuration();
        const auto* clicker = std::any_cast<ClickerConfiguration>(&configuration);
        return clicker ? std::optional<bool>(clicker->allowDecrement) : std::nullopt;
    }
};

}  // namespace

const WidgetMetadata& ClickerWidget::metadata() {
    static const WidgetMetadata m{"com.wharfside.widget.clicker",
                                  "Clicker",
                                  "A tap-to-count tally clicker. Click to add, right-click to reset.",
                                  "hand.tap.fill",
                                  "Utility",
                                  "1.0.0"};
    return m;
}

QWidget* ClickerWidget::makeView(DockState& dockState, QWidget* parent) const {
    return new ClickerWidgetView(id, store(id, configuration, dockState.id()), configuration, dockState,
                                 parent);
}

double ClickerWidget::renderSize(double iconSize, DockOrientation orientation) const {
    // The live count comes first: the configuration lags behind it until the delayed write-back
    // has run.
    const auto live = existingStore(id);
    return chipLength(configuration, live ? live->count() : configuration.count, orientation, iconSize);
}

void ClickerWidget::handleAction(const WidgetAction& action) const {
    if (action.kind != WidgetAction::Kind::tap) return;
    // The step is read from the store's latest configuration, not from this copy, which may be
    // older. Without a store the tap does nothing.
    if (const auto live = existingStore(id)) live->increment(live->latest().effectiveStep());
}

double ClickerWidget::numberFontSize(const ClickerConfiguration& configuration, std::int64_t count,
                                     double iconSize) {
    const int digits = countDigits(count);
    // Longer counts get smaller digits: 42 keeps the full size, 420 takes 0.9 of it and 4200 takes
    // 0.78. At an icon size of 100 the last is 32.76 points, times the preset's multiplier.
    const double digitFactor = digits >= 4 ? 0.78 : digits == 3 ? 0.9 : 1.0;
    return iconSize * 0.42 * multiplier(configuration.fontSizePreset) * digitFactor;
}

double ClickerWidget::captionFontSize(double iconSize) {
    return std::max(iconSize * 0.13, 6.0);
}

double ClickerWidget::chipLength(const ClickerConfiguration& configuration, std::int64_t count,
                                 DockOrientation orientation, double iconSize) {
    const double s = iconSize;
    if (orientation == DockOrientation::vertical) return s;
    double text = clickerTextWidth(QString::number(count), numberFontSize(configuration, count, s), false);
    if (configuration.showsLabel())
        text = std::max(text, clickerTextWidth(QString::fromStdString(configuration.label).toUpper(),
                                               captionFontSize(s), true));
    // With 50-point icons, a text 12 wide gets the least inner width, 35, and a chip of 47. A text
    // 60 wide gives 80 and a chip of 92. From a text width of 168 on, the chip stays at 200.
    const double inner = std::max(s * 0.7, text + s * 0.4);
    return std::min(s * 4, inner + s * 0.24);
}

std::shared_ptr<ClickerWidgetStore> ClickerWidget::store(const Uuid& widget,
                                                         const ClickerConfiguration& configuration,
                                                         const Uuid& dock) {
    ClickerEnvironment& environment = clickerEnvironment();
    // An unknown id gets an empty entry here; its null store is what tells a new widget from a
    // known one below.
    auto& entry = environment.stores[widget];
    if (entry.store) {
        entry.store->update(configuration, dock);
        return entry.store;
    }
    // The delegate is looked up when the write happens, not when the store is made, so one set
    // later is still found. Without a delegate the write is dropped.
    auto writeBack = [](const ClickerConfiguration& latest, const Uuid& id, const Uuid& dockId) {
        const auto& delegate = clickerEnvironment().delegate;
        if (DockAppDelegate* app = delegate ? delegate() : nullptr)
            app->updateWidgetConfiguration(std::any(latest), id, dockId);
    };
    // The scheduler is fixed here for the store's whole life; a later setEnvironment does not move
    // stores already made.
    entry.store = std::make_shared<ClickerWidgetStore>(
        configuration, widget, dock,
        environment.scheduler ? *environment.scheduler : platform::Scheduler::main(), writeBack);
    entry.runtime =
        WidgetRuntimeRegistry::shared().registerObject(widget, WidgetRuntimeRole::counterStore, entry.store);
    return entry.store;
}

std::shared_ptr<ClickerWidgetStore> ClickerWidget::existingStore(const Uuid& widget) {
    auto& stores = clickerEnvironment().stores;
    const auto found = stores.find(widget);
    return found == stores.end() ? nullptr : found->second.store;
}

void ClickerWidget::releaseStore(const Uuid& widget) {
    auto& stores = clickerEnvironment().stores;
    const auto found = stores.find(widget);
    if (found == stores.end()) return;
    // A view may still share the store, so erasing the entry need not destroy it. The waiting
    // write has to be cancelled by hand.
    found->second.store->cancelPendingPersist();
    stores.erase(found);
}

void ClickerWidget::setEnvironment(platform::Scheduler* scheduler, std::function<DockAppDelegate*()> delegate,
                                   TextWidth textWidth) {
    // The delegate and the text measure take effect at once, for existing stores too, because they
    // are read from here at each use.
    ClickerEnvironment& environment = clickerEnvironment();
    environment.scheduler = scheduler;
    environment.delegate = std::move(delegate);
    environment.textWidth = std::move(textWidth);
}

ClickerCounters& clickerWidgetCounters() {
    static ClickerMenuCounters counters;
    return counters;
}

}  // namespace wharfside
