#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "platform/Scheduler.h"
#include "widgets/pet/PetBehavior.h"
#include "widgets/pet/PetModel.h"

namespace wharfside {

namespace platform {
class Clock;
class UserDefaults;
}  // namespace platform

// The one live pet of the program, shared by every pet widget: loaded from and saved to the user
// defaults, its moods and their return to idle, the minute decay of its needs in stats mode, its name,
// and the behaviour controller that animates it between interactions. Timer work runs on a later turn
// of the main loop. Main thread.
class PixiePawDataSource final : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kPetKey = "pixiePaw_pet";
    static constexpr double kDecayInterval = 60.0;

    struct Collaborators {
        platform::UserDefaults* defaults = nullptr;  // the standard defaults when none
        platform::Scheduler* scheduler = nullptr;    // the main thread's event loop when none
        const platform::Clock* clock = nullptr;      // the system clock when none
        std::optional<PetRandomSource> random;       // the system's when none
    };

    explicit PixiePawDataSource(Collaborators collaborators);
    ~PixiePawDataSource() override;
    PixiePawDataSource(const PixiePawDataSource&) = delete;
    PixiePawDataSource& operator=(const PixiePawDataSource&) = delete;

    // Made on first use with the program's defaults, time and chance; offered to assistants.
    static PixiePawDataSource& shared();
    // The latest data source made, while it exists; never makes one.
    static PixiePawDataSource* current();

    const PetAnimal& pet() const { return pet_; }
    double petPosition() const { return petPosition_; }
    PetAnimation currentAnimation() const { return currentAnimation_; }
    PetAnimationType currentSpriteAnimation() const { return currentSpriteAnimation_; }
    bool statsEnabled() const { return statsEnabled_; }
    PetBehaviorController* behaviorController() const { return behaviorController_.get(); }
    bool isDecayRunning() const { return decayTask_.isPending(); }
    bool isReturningToIdle() const { return idleTask_.isPending(); }

    std::optional<PetAnimal> loadPet();
    void savePet();
    void petAction();
    void feedAction();
    void playAction();
    void playAnimation(PetAnimation mood, double duration);
    void playSpriteAnimation(PetAnimationType sprite, bool loop);
    void playBehaviorAnimation(PetBehaviorType behavior);
    void startDecayTimer();
    void stopTimers();
    void restartTimers();
    void updateName(const std::string& name);
    // The first call after start takes the configured mode as it is; later switches to on start the
    // needs afresh at 70, 70 and 80.
    void updateStatsMode(bool enabled);

    // What a walk and a behaviour's end change.
    void setPetPosition(double position);
    void returnToIdle();

  signals:
    void changed();

  private:
    void performInteraction(void (PetAnimal::*change)(Date), PetAnimation mood, double duration);
    void scheduleDecayTick();
    Date now() const;

    platform::UserDefaults& defaults_;
    platform::Scheduler& scheduler_;
    const platform::Clock& clock_;
    PetRandomSource random_;
    PetAnimal pet_;
    double petPosition_ = 0.5;
    PetAnimation currentAnimation_ = PetAnimation::idle;
    PetAnimationType currentSpriteAnimation_ = PetAnimationType::idle;
    bool statsEnabled_ = false;
    bool statsModeSynced_ = false;
    std::unique_ptr<PetBehaviorController> behaviorController_;
    platform::Scheduler::Task idleTask_;
    platform::Scheduler::Task decayTask_;
};

}  // namespace wharfside
