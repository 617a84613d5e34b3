/*
 * Keeps the state of one pet and drives it from three sides: interactions, a repeating decay tick
 * and the behaviour controller. An interaction changes and saves the needs in stats mode only, but
 * plays its mood in both modes; the mood pauses the controller until a timer returns the pet to
 * idle and resumes it. Views follow through changed() and read the state back. The timer callbacks
 * pass their work to a later turn of the scheduler, where they first check that the object still
 * exists.
 */
#include "widgets/pet/PixiePawDataSource.h"

#include <QPointer>

#include "platform/Clock.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "widgets/core/WidgetRuntimeRegistry.h"

namespace wharfside {

namespace {

const platform::Log pixiePawLog{"PixiePaw"};

// Set by each new data source, so it names the latest one; an older one that goes away leaves it
// alone.
PixiePawDataSource* currentPetSource = nullptr;

// What assistants find while a pet data source exists.
class PetRuntimeObject final : public WidgetRuntimeObject {};

// One registration serves the whole program. It lives outside the data source because a newer
// source takes it over by assignment.
WidgetRuntimeRegistry::Registration& petRuntimeRegistration() {
    static WidgetRuntimeRegistry::Registration registration;
    return registration;
}

const char* petFlag(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// Collaborators passed in are held by reference and must outlive this object, except the random
// source, which is moved in.
PixiePawDataSource::PixiePawDataSource(Collaborators c)
    : defaults_(c.defaults ? *c.defaults : platform::UserDefaults::standard()),
      scheduler_(c.scheduler ? *c.scheduler : platform::Scheduler::main()),
      clock_(c.clock ? *c.clock : platform::Clock::system()),
      random_(c.random ? std::move(*c.random) : PetRandomSource::system()) {
    // With nothing stored, or nothing readable, the pet starts as a default one. It is not saved
    // here.
    if (auto loaded = loadPet())
        pet_ = std::move(*loaded);
    else
        pet_ = PetAnimal::makeDefault(now());
    petPosition_ = pet_.position;
    pixiePawLog.info("DataSource initialized with pet: " + pet_.name);
    currentPetSource = this;
    petRuntimeRegistration() = WidgetRuntimeRegistry::shared().registerShared(
        WidgetRuntimeRole::petDataSource, std::make_shared<PetRuntimeObject>());
    // Comes last because the controller receives this object, whose pet and position must be set
    // by then. It runs in both modes; the decay timer waits for updateStatsMode(), as stats start
    // off.
    behaviorController_ = std::make_unique<PetBehaviorController>(*this, scheduler_, random_);
    behaviorController_->start();
}

// The controller is stopped and destroyed while the object it refers to is still whole. The shared
// pointer and the registration are cleared only if they are still this object's: if B was made
// after A, destroying A leaves B current.
PixiePawDataSource::~PixiePawDataSource() {
    stopTimers();
    pixiePawLog.info("DataSource deinit");
    behaviorController_.reset();
    if (currentPetSource == this) {
        currentPetSource = nullptr;
        petRuntimeRegistration().reset();
    }
}

PixiePawDataSource& PixiePawDataSource::shared() {
    // Made only when a pet widget first asks; never released.
    static PixiePawDataSource* source = new PixiePawDataSource(Collaborators{});
    return *source;
}

PixiePawDataSource* PixiePawDataSource::current() {
    return currentPetSource;
}

Date PixiePawDataSource::now() const {
    return clock_.now();
}

std::optional<PetAnimal> PixiePawDataSource::loadPet() {
    // The saved pet may be held as a string or as raw bytes; the string is tried first.
    std::optional<std::string> stored = defaults_.string(kPetKey);
    if (!stored)
        if (const auto bytes = defaults_.data(kPetKey)) stored = std::string(bytes->begin(), bytes->end());
    if (!stored) {
        pixiePawLog.info("No saved pet found");
        return std::nullopt;
    }
    try {
        PetAnimal pet = decodePetAnimal(*stored, now());
        pixiePawLog.info("Loaded pet: " + pet.name);
        return pet;
    } catch (const std::exception& error) {
        // A pet that cannot be decoded counts as none. The stored value is not touched here.
        pixiePawLog.info(std::string("Failed to load pet: ") + error.what());
        return std::nullopt;
    }
}

// A failed save is logged and not thrown, so an interaction or a decay tick goes on with the pet
// in memory.
void PixiePawDataSource::savePet() {
    try {
        defaults_.set(kPetKey, encodePetAnimal(pet_));
        pixiePawLog.info("Pet saved successfully");
    } catch (const std::exception& error) {
        pixiePawLog.info(std::string("Failed to save pet: ") + error.what());
    }
}

void PixiePawDataSource::petAction() {
    performInteraction(&PetAnimal::pet, PetAnimation::happy, 1.0 / 3.0);
}

void PixiePawDataSource::feedAction() {
    performInteraction(&PetAnimal::feed, PetAnimation::eating, 1.5);
}

void PixiePawDataSource::playAction() {
    performInteraction(&PetAnimal::play, PetAnimation::playing, 1.0);
}

// The change is a member function of the pet, called with the current time. In stats mode
// changed() is emitted twice: for the needs, and again when the mood starts.
void PixiePawDataSource::performInteraction(void (PetAnimal::*change)(Date), PetAnimation mood,
                                            double duration) {
    // Without stats the interactions only show their moods.
    if (statsEnabled_) {
        (pet_.*change)(now());
        emit changed();
        savePet();
    }
    playAnimation(mood, duration);
}

void PixiePawDataSource::playAnimation(PetAnimation mood, double duration) {
    // Pausing keeps the controller from replacing the mood while it shows. Cancelling the earlier
    // return makes the newest interaction count: feeding at 0 s would end at 1.8 s, but playing at
    // 1 s moves the return to 2.3 s.
    if (behaviorController_) behaviorController_->pause();
    idleTask_.cancel();
    currentAnimation_ = mood;
    currentSpriteAnimation_ = petSpriteAnimation(mood);
    pixiePawLog.info("Playing animation: " + std::string(toRaw(mood)));
    emit changed();
    // Without a duration the mood stays, and neither a return to idle nor the controller's resume
    // is scheduled.
    if (duration <= 0) return;
    // Short moods are stretched to half a second, and 0.3 s is added to each: petting asks for a
    // third of a second and gets 0.8 s, playing gets 1.3 s.
    const double interval = (duration <= 0.5 ? 0.5 : duration) + 0.3;
    // The outer callback may use this directly because the destructor cancels the task. The inner
    // one is no longer covered by that cancel, so it checks the pointer.
    idleTask_ = scheduler_.schedule(interval, [this, source = QPointer<PixiePawDataSource>(this)] {
        // On the main queue, a turn later.
        scheduler_.after(0, [source] {
            if (source) {
                source->currentAnimation_ = PetAnimation::idle;
                source->currentSpriteAnimation_ = PetAnimationType::idle;
                emit source->changed();
                if (source->behaviorController_) source->behaviorController_->resume();
            }
            pixiePawLog.info("Returned to idle animation");
        });
    });
}

// Unlike playAnimation(), this neither pauses the controller nor schedules a return to idle. The
// mood is derived from the sprite so that the two agree.
void PixiePawDataSource::playSpriteAnimation(PetAnimationType sprite, bool loop) {
    currentSpriteAnimation_ = sprite;
    currentAnimation_ = petMoodForSprite(sprite);
    pixiePawLog.info("Playing sprite animation: " + std::string(toRaw(sprite)) + ", loop: " + petFlag(loop));
    emit changed();
}

// Shows the behaviour's first sprite and leaves the mood as it is; a behaviour without sprites
// changes nothing.
void PixiePawDataSource::playBehaviorAnimation(PetBehaviorType behavior) {
    const auto sprites = petBehaviorSprites(behavior);
    if (sprites.empty()) return;
    currentSpriteAnimation_ = sprites.front();
    pixiePawLog.info("Playing behavior animation: " + petBehaviorDisplayText(behavior));
    emit changed();
}

void PixiePawDataSource::startDecayTimer() {
    if (!statsEnabled_) {
        pixiePawLog.info("Stats disabled, not starting decay timer");
        return;
    }
    // Drops a tick already waiting, so that a repeated start does not leave two chains running.
    decayTask_.cancel();
    scheduleDecayTick();
    pixiePawLog.info("Stat decay timer started");
}

void PixiePawDataSource::scheduleDecayTick() {
    // Each tick books the next one before doing its own work, so the first decay comes a full
    // interval after the start. The mode is checked again on the later turn, since stats may have
    // been switched off in between.
    decayTask_ = scheduler_.schedule(kDecayInterval, [this, source = QPointer<PixiePawDataSource>(this)] {
        scheduleDecayTick();
        scheduler_.after(0, [source] {
            if (!source || !source->statsEnabled_) return;
            source->pet_.updateStatsOverTime(source->now());
            emit source->changed();
            source->savePet();
        });
    });
}

void PixiePawDataSource::stopTimers() {
    idleTask_.cancel();
    decayTask_.cancel();
    if (behaviorController_) behaviorController_->stop();
    pixiePawLog.info("Timers stopped");
}

// Stops first so that no timer runs twice. The controller starts again in both modes, the decay
// only with stats on.
void PixiePawDataSource::restartTimers() {
    stopTimers();
    if (statsEnabled_) startDecayTimer();
    if (behaviorController_) behaviorController_->start();
    pixiePawLog.info(std::string("Timers restarted (statsEnabled: ") + petFlag(statsEnabled_) + ")");
}

void PixiePawDataSource::updateName(const std::string& name) {
    pet_.name = name;
    emit changed();
    savePet();
    pixiePawLog.info("Name updated to: " + name);
}

// If the first call is true, the loaded needs are kept and decay starts. A following false cancels
// the decay, and the next true sets 70, 70 and 80 and saves them. A first call with false also
// counts as the first sync, so a later true gives fresh needs. Repeating the same mode changes
// nothing.
void PixiePawDataSource::updateStatsMode(bool enabled) {
    const bool old = statsEnabled_;
    statsEnabled_ = enabled;
    // The mode starts off at every start: the first widget's mode is what the pet had all along, not
    // a switch that would give it fresh needs.
    const bool firstSync = !statsModeSynced_;
    statsModeSynced_ = true;
    if (old && !enabled) decayTask_.cancel();
    if (!old && enabled) {
        if (!firstSync) {
            pet_.happiness = 70;
            pet_.hunger = 70;
            pet_.energy = 80;
            emit changed();
            savePet();
        }
        startDecayTimer();
    }
    pixiePawLog.info(std::string("Stats mode updated to: ") + petFlag(enabled));
}

// Keeps the two copies of the position equal. Nothing is saved here; the position goes with the
// pet into the next save.
void PixiePawDataSource::setPetPosition(double position) {
    petPosition_ = position;
    pet_.position = position;
    emit changed();
}

void PixiePawDataSource::returnToIdle() {
    currentAnimation_ = PetAnimation::idle;
    currentSpriteAnimation_ = PetAnimationType::idle;
    emit changed();
}

}  // namespace wharfside
