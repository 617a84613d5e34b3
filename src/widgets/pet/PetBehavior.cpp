/*
 * Alternates a random wait with one behaviour, driven by scheduler callbacks. When the wait ends,
 * behaviorTimerFired makes a choice and passes it to executeBehavior, which either shows an
 * animation for a fixed time or hands over to a chain of short walk steps. Both paths finish by
 * clearing currentBehavior_ and calling scheduleNextBehavior, which keeps the cycle going.
 * isPaused_ is the gate: while it is set no new wait is armed, so the cycle runs out until start
 * or resume. The callbacks hold the controller through a QPointer and do nothing once it is
 * destroyed.
 */
#include "widgets/pet/PetBehavior.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <random>

#include "platform/Log.h"
#include "widgets/pet/PixiePawDataSource.h"

namespace wharfside {

namespace {

const platform::Log behaviorLog{"BehaviorController"};

// The order fixes the bands petBehaviorForDraw cuts from 0 to 99: idleSwitch 0-29, layDown 30-44,
// lookAround 45-69, getSleepy 70-79, randomDance 80-87, stretch 88-99. A behaviour missing here
// cannot be drawn, and the weights must still add up to 100 because behaviorTimerFired draws from
// 100.
constexpr PetBehaviorType kBehaviors[] = {PetBehaviorType::idleSwitch,     PetBehaviorType::layDown,
                                          PetBehaviorType::lookAround,     PetBehaviorType::getSleepy,
                                          PetBehaviorType::walkToPosition, PetBehaviorType::randomDance,
                                          PetBehaviorType::stretch};

// The three functions share one engine, and so do copies of the returned struct, because copying a
// lambda copies only its shared pointer. One extra draw therefore shifts the later results of a
// seeded source.
PetRandomSource petRandomFromEngine(std::shared_ptr<std::mt19937_64> engine) {
    PetRandomSource random;
    random.uniformReal = [engine](double low, double high) {
        // Both ends included.
        return std::uniform_real_distribution<double>(low, std::nextafter(high, high + 1))(*engine);
    };
    // A count below 1 is treated as 1 and yields 0; the distribution requires an upper bound no
    // lower than its lower one.
    random.uniformInt = [engine](std::int64_t count) {
        return std::uniform_int_distribution<std::int64_t>(0, std::max<std::int64_t>(count, 1) - 1)(*engine);
    };
    random.coin = [engine] { return std::bernoulli_distribution(0.5)(*engine); };
    return random;
}

}  // namespace

PetRandomSource PetRandomSource::seeded(std::uint64_t seed) {
    return petRandomFromEngine(std::make_shared<std::mt19937_64>(seed));
}

PetRandomSource PetRandomSource::system() {
    // The cast must precede the shift: random_device yields unsigned int, and shifting a 32-bit
    // value by 32 is undefined.
    std::random_device device;
    return seeded((std::uint64_t(device()) << 32) ^ device());
}

std::string petBehaviorDisplayText(PetBehaviorType behavior) {
    switch (behavior) {
        case PetBehaviorType::idleSwitch:
            return "Switching poses";
        case PetBehaviorType::layDown:
            return "Laying down";
        case PetBehaviorType::lookAround:
            return "Looking around";
        case PetBehaviorType::getSleepy:
            return "Getting sleepy";
        case PetBehaviorType::walkToPosition:
            return "Walking";
        case PetBehaviorType::randomDance:
            return "Dancing";
        case PetBehaviorType::stretch:
            return "Stretching";
    }
    return {};
}

int petBehaviorWeight(PetBehaviorType behavior) {
    switch (behavior) {
        case PetBehaviorType::idleSwitch:
            return 30;
        case PetBehaviorType::layDown:
            return 15;
        case PetBehaviorType::lookAround:
            return 25;
        case PetBehaviorType::getSleepy:
            return 10;
        case PetBehaviorType::walkToPosition:
            return 0;
        case PetBehaviorType::randomDance:
            return 8;
        case PetBehaviorType::stretch:
            return 12;
    }
    return 0;
}

// executeBehavior branches off to startWalking before it asks for a duration, so the walk's 0 is
// not used as a delay there.
double petBehaviorDuration(PetBehaviorType behavior) {
    switch (behavior) {
        case PetBehaviorType::idleSwitch:
            return 8.5;
        case PetBehaviorType::layDown:
            return 10.5;
        case PetBehaviorType::lookAround:
            return 4.5;
        case PetBehaviorType::getSleepy:
            return 6.5;
        case PetBehaviorType::walkToPosition:
            return 0;
        case PetBehaviorType::randomDance:
            return 2.5;
        case PetBehaviorType::stretch:
            return 3.5;
    }
    return 0;
}

std::vector<PetAnimationType> petBehaviorSprites(PetBehaviorType behavior) {
    using T = PetAnimationType;
    switch (behavior) {
        case PetBehaviorType::idleSwitch:
            return {T::idle2};
        case PetBehaviorType::layDown:
            return {T::layDown};
        case PetBehaviorType::lookAround:
            return {T::waiting};
        case PetBehaviorType::getSleepy:
            return {T::sleepy, T::sleep};
        case PetBehaviorType::walkToPosition:
            return {T::walk};
        case PetBehaviorType::randomDance:
            return {T::dance};
        case PetBehaviorType::stretch:
            return {T::surprised};
    }
    return {};
}

// Subtracts the weights in turn until the draw goes negative. A draw of 72 becomes 42, 27, 2, then
// -8, which picks getSleepy. A draw of 80 is 0 after getSleepy and still 0 after the walk's weight
// of 0, so it falls to randomDance.
PetBehaviorType petBehaviorForDraw(std::int64_t draw) {
    for (const PetBehaviorType behavior : kBehaviors) {
        draw -= petBehaviorWeight(behavior);
        if (draw < 0) return behavior;
    }
    return PetBehaviorType::idleSwitch;
}

// Arms no timer; the first wait begins with start. The scheduler is kept by reference and must
// outlive the controller.
PetBehaviorController::PetBehaviorController(PixiePawDataSource& dataSource, platform::Scheduler& scheduler,
                                             PetRandomSource random)
    : dataSource_(&dataSource), scheduler_(scheduler), random_(std::move(random)) {
    behaviorLog.info("Initialized");
}

PetBehaviorController::~PetBehaviorController() {
    stop();
    behaviorLog.info("Deinitialized");
}

void PetBehaviorController::start() {
    isPaused_ = false;
    scheduleNextBehavior();
    behaviorLog.info("Started");
}

void PetBehaviorController::resume() {
    isPaused_ = false;
    // A behaviour in progress schedules the next one when it ends.
    if (!currentBehavior_) scheduleNextBehavior();
    behaviorLog.info("Resumed");
}

// Cancels only the wait for the next behaviour. A walk under way continues to its target, and its
// closing call to scheduleNextBehavior then arms nothing.
void PetBehaviorController::pause() {
    isPaused_ = true;
    behaviorTask_.cancel();
    behaviorLog.info("Paused");
}

// Also runs from the destructor, so changed is emitted once more while the controller is being
// destroyed.
void PetBehaviorController::stop() {
    behaviorTask_.cancel();
    walkTask_.cancel();
    isPaused_ = true;
    currentBehavior_.reset();
    isWalking_ = false;
    behaviorLog.info("Stopped");
    emit changed();
}

void PetBehaviorController::scheduleNextBehavior() {
    // Cancelling first keeps at most one wait pending, however often this is called, and clears it
    // even when paused.
    behaviorTask_.cancel();
    if (isPaused_) return;
    const double delay = random_.uniformReal(kMinBehaviorInterval, kMaxBehaviorInterval);
    behaviorLog.info(fmt::format("Next behavior in {:.1f}s", delay));
    behaviorTask_ = scheduler_.schedule(delay, [controller = QPointer<PetBehaviorController>(this)] {
        if (controller) controller->behaviorTimerFired();
    });
}

void PetBehaviorController::behaviorTimerFired() {
    // With the data source gone but no pause, this only arms another wait; when paused, the call
    // arms nothing.
    if (isPaused_ || !dataSource_) {
        scheduleNextBehavior();
        return;
    }
    // In stats mode the needs get the first say; an empty choice falls through to the weighted
    // draw below.
    if (dataSource_->statsEnabled())
        if (const auto chosen = chooseNextBehavior(dataSource_->pet(), random_)) {
            executeBehavior(*chosen);
            return;
        }
    executeBehavior(petBehaviorForDraw(random_.uniformInt(100)));
}

// The tests run from most to least urgent, so their order matters: energy 20 with happiness 20
// gives getSleepy, not layDown or lookAround. Hunger counts only in the first test.
std::optional<PetBehaviorType> PetBehaviorController::chooseNextBehavior(const PetAnimal& pet,
                                                                         const PetRandomSource& random) {
    const std::int64_t h = pet.happiness, u = pet.hunger, e = pet.energy;
    if (std::min({h, u, e}) <= 14) return std::nullopt;
    if (e <= 24) return PetBehaviorType::getSleepy;
    if (h <= 29) return random.coin() ? PetBehaviorType::layDown : PetBehaviorType::lookAround;
    // Happiness 90 and energy 70 reach this point; half the time the pet dances, otherwise the
    // caller draws by weight.
    if (h >= 86 && e >= 61) {
        if (random.coin()) return PetBehaviorType::randomDance;
        return std::nullopt;
    }
    return std::nullopt;
}

void PetBehaviorController::executeBehavior(PetBehaviorType behavior) {
    currentBehavior_ = behavior;
    behaviorLog.info("Executing behavior: " + petBehaviorDisplayText(behavior));
    emit changed();
    if (behavior == PetBehaviorType::walkToPosition) {
        startWalking();
        return;
    }
    if (dataSource_) dataSource_->playBehaviorAnimation(behavior);
    // The end is never cancelled: a pause lets it come, and its scheduling then does nothing.
    scheduler_.after(petBehaviorDuration(behavior), [controller = QPointer<PetBehaviorController>(this)] {
        // The callback may come after the controller is gone, so this check must precede any
        // member access.
        if (!controller) return;
        controller->currentBehavior_.reset();
        if (controller->dataSource_) controller->dataSource_->returnToIdle();
        emit controller->changed();
        controller->scheduleNextBehavior();
    });
}

// Callable directly as well as through executeBehavior, in which case currentBehavior_ is left as
// it was.
void PetBehaviorController::startWalking() {
    if (!dataSource_) {
        currentBehavior_.reset();
        scheduleNextBehavior();
        return;
    }
    isWalking_ = true;
    const double from = dataSource_->pet().position;
    // Redraws until the walk covers at least 0.2. From 0.5, targets between 0.3 and 0.7 are
    // rejected; since at most 0.4 of the 0.8 range is excluded, a uniform source soon finds one.
    double target = random_.uniformReal(0.1, 0.9);
    while (std::abs(target - from) < 0.2) target = random_.uniformReal(0.1, 0.9);
    targetPosition_ = target;
    walkDirection_ = from < target ? 1 : -1;
    behaviorLog.info(fmt::format("Walking from {:.2f} to {:.2f} (direction: {})", from, target,
                                 walkDirection_ > 0 ? "right" : "left"));
    dataSource_->playSpriteAnimation(PetAnimationType::walk, true);
    // The signed distance per tick: 0.15 * 0.05 = 0.0075 of the width. The shortest walk, 0.2,
    // takes 27 ticks, about 1.35 s.
    const double step = walkDirection_ * kWalkSpeed * kWalkStep;
    walkTask_.cancel();
    walkTask_ = scheduler_.schedule(kWalkStep, [controller = QPointer<PetBehaviorController>(this), step] {
        if (controller) controller->walkStep(step);
    });
    emit changed();
}

void PetBehaviorController::walkStep(double step) {
    if (!dataSource_) return;
    const double next = dataSource_->pet().position + step;
    // Compares by direction because steps seldom land exactly on the target. Walking right to 0.7
    // from 0.695, next is 0.7025, so the walk ends and the position is set to 0.7 itself.
    const bool arrived =
        (walkDirection_ > 0 && targetPosition_ <= next) || (walkDirection_ < 0 && next <= targetPosition_);
    if (arrived) {
        dataSource_->setPetPosition(std::clamp(targetPosition_, 0.0, 1.0));
        stopWalking();
        return;
    }
    dataSource_->setPetPosition(std::clamp(next, 0.0, 1.0));
    walkTask_ = scheduler_.schedule(kWalkStep, [controller = QPointer<PetBehaviorController>(this), step] {
        if (controller) controller->walkStep(step);
    });
}

// Can also end a walk midway, leaving the pet where the last step put it. The state is cleared
// before changed is emitted, so listeners already see the walk as over.
void PetBehaviorController::stopWalking() {
    walkTask_.cancel();
    isWalking_ = false;
    currentBehavior_.reset();
    behaviorLog.info("Finished walking");
    if (dataSource_) dataSource_->playSpriteAnimation(PetAnimationType::idle, true);
    emit changed();
    scheduleNextBehavior();
}

}  // namespace wharfside
