#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/RawEnum.h"
#include "platform/Scheduler.h"
#include "widgets/pet/PetModel.h"

namespace wharfside {

class PixiePawDataSource;

// Where the pet's chance comes from; tests give a seeded one.
struct PetRandomSource {
    // A real number from `low` to `high`, both included.
    std::function<double(double low, double high)> uniformReal;
    // An integer from 0 to `count` - 1.
    std::function<std::int64_t(std::int64_t count)> uniformInt;
    std::function<bool()> coin;

    static PetRandomSource seeded(std::uint64_t seed);
    // Seeded from the system's random device.
    static PetRandomSource system();
};

// What the pet does between interactions.
enum class PetBehaviorType {
    idleSwitch,
    layDown,
    lookAround,
    getSleepy,
    walkToPosition,
    randomDance,
    stretch
};

template <>
struct EnumTraits<PetBehaviorType> {
    static constexpr std::string_view name = "PetBehaviorType";
    static constexpr std::pair<PetBehaviorType, std::string_view> cases[] = {
        {PetBehaviorType::idleSwitch, "idleSwitch"},
        {PetBehaviorType::layDown, "layDown"},
        {PetBehaviorType::lookAround, "lookAround"},
        {PetBehaviorType::getSleepy, "getSleepy"},
        {PetBehaviorType::walkToPosition, "walkToPosition"},
        {PetBehaviorType::randomDance, "randomDance"},
        {PetBehaviorType::stretch, "stretch"}};
};

std::string petBehaviorDisplayText(PetBehaviorType behavior);
// Weights of the random choice, 100 in all; walking is never drawn.
int petBehaviorWeight(PetBehaviorType behavior);
// Seconds from its start to the return to idle; a walk ends on arrival.
double petBehaviorDuration(PetBehaviorType behavior);
std::vector<PetAnimationType> petBehaviorSprites(PetBehaviorType behavior);
// The behaviour of a draw from 0 to 99 by the weights (the first when out of range).
PetBehaviorType petBehaviorForDraw(std::int64_t draw);

// The pet's own life between interactions: waits 5 to 15 s, picks a behaviour (by the needs in stats
// mode when they call for one, else by weight), shows it through the data source for its duration or
// walks to a new place, returns to idle and waits again. Holds the data source weakly. Main thread.
class PetBehaviorController final : public QObject {
    Q_OBJECT

  public:
    static constexpr double kMinBehaviorInterval = 5.0;
    static constexpr double kMaxBehaviorInterval = 15.0;
    static constexpr double kWalkSpeed = 0.15;  // widget widths per second
    static constexpr double kWalkStep = 0.05;   // seconds

    PetBehaviorController(PixiePawDataSource& dataSource, platform::Scheduler& scheduler,
                          PetRandomSource random);
    ~PetBehaviorController() override;

    std::optional<PetBehaviorType> currentBehavior() const { return currentBehavior_; }
    bool isWalking() const { return isWalking_; }
    int walkDirection() const { return walkDirection_; }
    double targetPosition() const { return targetPosition_; }
    bool isPaused() const { return isPaused_; }
    bool hasPendingBehavior() const { return behaviorTask_.isPending(); }

    void start();
    void resume();
    void pause();
    void stop();
    void scheduleNextBehavior();
    void executeBehavior(PetBehaviorType behavior);
    void startWalking();
    void stopWalking();

    // The need-driven choice: none when a need is critical or nothing calls for a behaviour.
    static std::optional<PetBehaviorType> chooseNextBehavior(const PetAnimal& pet,
                                                             const PetRandomSource& random);

  signals:
    void changed();

  private:
    void behaviorTimerFired();
    void walkStep(double step);

    QPointer<PixiePawDataSource> dataSource_;
    platform::Scheduler& scheduler_;
    PetRandomSource random_;
    std::optional<PetBehaviorType> currentBehavior_;
    bool isWalking_ = false;
    int walkDirection_ = 1;
    double targetPosition_ = 0.5;
    bool isPaused_ = false;
    platform::Scheduler::Task behaviorTask_;
    platform::Scheduler::Task walkTask_;
};

}  // namespace wharfside
