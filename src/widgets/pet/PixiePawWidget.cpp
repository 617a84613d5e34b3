/*
 * Carries the host's calls on a pet widget over to the one shared data source and works out the
 * numbers its menu shows. onAppear and handleAction fetch the shared source and pass it to
 * appearOn and tapOn, which hold the behaviour and work on whatever source they are given.
 */
#include "widgets/pet/PixiePawWidget.h"

#include <algorithm>

#include "platform/JsonCoding.h"
#include "widgets/pet/PixiePawDataSource.h"
#include "widgets/pet/PixiePawWidgetView.h"

namespace wharfside {

const WidgetMetadata& PixiePawWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.pixiepaw",
                                         "PixiePaw",
                                         "A virtual pet cat that lives in your dock",
                                         "pawprint.fill",
                                         "Fun",
                                         "1.0.0"};
    return metadata;
}

double PixiePawWidget::renderSize(double iconSize, DockOrientation) const {
    return iconSize * pixiePawWidthMultiplier(configuration.widgetSize);
}

void PixiePawWidget::appearOn(PixiePawDataSource& dataSource) const {
    // Each setting is compared first, so a source that already agrees gets no update call; the
    // timers are restarted either way.
    if (dataSource.pet().name != configuration.petName) dataSource.updateName(configuration.petName);
    if (dataSource.statsEnabled() != configuration.statsEnabled)
        dataSource.updateStatsMode(configuration.statsEnabled);
    dataSource.restartTimers();
}

void PixiePawWidget::tapOn(PixiePawDataSource& dataSource) {
    // The walk ends before the pet action runs; a source without a behaviour controller goes
    // straight to the action.
    if (auto* behavior = dataSource.behaviorController(); behavior && behavior->isWalking())
        behavior->stopWalking();
    dataSource.petAction();
}

void PixiePawWidget::onAppear() const {
    appearOn(PixiePawDataSource::shared());
}

void PixiePawWidget::handleAction(const WidgetAction& action) const {
    // The host turns a click on the tile into this tap: the click's one way to the pet.
    if (action.kind == WidgetAction::Kind::tap) tapOn(PixiePawDataSource::shared());
}

QWidget* PixiePawWidget::makeView(DockState& dockState, QWidget* parent) const {
    return new PixiePawWidgetView(*this, dockState, PixiePawDataSource::shared(), parent);
}

long long pixiePawShownNeed(long long need) {
    return std::clamp(need, 0LL, 100LL);
}

PixiePawMoodWord pixiePawMoodWord(long long happiness, long long hunger, long long energy) {
    // Clamping comes before adding, so one outsized need cannot hide the others: 250, 60 and -5
    // count as 100 + 60 + 0 = 160, which is "Content".
    const long long sum =
        pixiePawShownNeed(happiness) + pixiePawShownNeed(hunger) + pixiePawShownNeed(energy);
    if (sum >= 210) return {"Happy", "green"};
    if (sum >= 120) return {"Content", "yellow"};
    return {"Needs attention", "red"};
}

}  // namespace wharfside
