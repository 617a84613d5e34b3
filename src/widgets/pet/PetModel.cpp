/*
 * Holds the rules of the virtual pet: which sprites stand for which mood, how interactions and
 * elapsed time move its needs, and how it is stored as JSON. Interactions and decay both go
 * through the saturating helpers, so a need moves without integer overflow and stops at its limit.
 * They also share lastInteraction, which each interaction resets and from which the next decay is
 * measured. The current time is passed in by the caller, so nothing here reads a clock.
 */
#include "widgets/pet/PetModel.h"
#include "model/StoredNumberRanges.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/AsciiCase.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log pixiePawModelLog{"PixiePaw"};

constexpr std::int64_t kIntMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<std::int64_t>::min();

}  // namespace

// The name is built from the enum's raw text with its first letter raised: layDown gives
// "Cat_LayDown", idle2 gives "Cat_Idle2". Changing a raw name in EnumTraits therefore changes the
// sheet asked for.
std::string petAssetName(PetAnimationType type) {
    std::string raw(toRaw(type));
    raw[0] = asciiUpper(raw[0]);
    return "Cat_" + raw;
}

double petDefaultFPS(PetAnimationType type) {
    switch (type) {
        case PetAnimationType::eating:
        case PetAnimationType::sleepy:
        case PetAnimationType::walk:
            return 10;
        case PetAnimationType::dance:
        case PetAnimationType::excited:
        case PetAnimationType::surprised:
            return 12;
        case PetAnimationType::sleep:
        case PetAnimationType::layDown:
        case PetAnimationType::cry:
            return 6;
        case PetAnimationType::sick:
            return 4;
        case PetAnimationType::idle:
        case PetAnimationType::sad:
        case PetAnimationType::idle2:
        case PetAnimationType::waiting:
            return 8;
    }
    return 8;
}

// The listed animations play once; the rest repeat, and so will a newly added type unless it is
// listed here.
bool petAnimationLoops(PetAnimationType type) {
    switch (type) {
        case PetAnimationType::eating:
        case PetAnimationType::dance:
        case PetAnimationType::excited:
        case PetAnimationType::sleepy:
        case PetAnimationType::waiting:
        case PetAnimationType::surprised:
            return false;
        default:
            return true;
    }
}

PetAnimationType petSpriteAnimation(PetAnimation mood) {
    using T = PetAnimationType;
    switch (mood) {
        case PetAnimation::idle:
            return T::idle;
        case PetAnimation::happy:
            return T::dance;
        case PetAnimation::eating:
            return T::eating;
        case PetAnimation::playing:
            return T::excited;
        case PetAnimation::sleeping:
            return T::sleep;
        case PetAnimation::sad:
            return T::sad;
        case PetAnimation::resting:
            return T::layDown;
        case PetAnimation::tired:
            return T::sleepy;
        case PetAnimation::curious:
            return T::waiting;
        case PetAnimation::crying:
            return T::cry;
        case PetAnimation::startled:
            return T::surprised;
        case PetAnimation::sick:
            return T::sick;
    }
    return T::idle;
}

// Three moods play a lead-in or a follow-up; the others play just their petSpriteAnimation. For
// eating that single sprite is the second of the pair, for playing and tired the first, so neither
// end of the sequence can stand in for it.
std::vector<PetAnimationType> petSpriteSequence(PetAnimation mood) {
    using T = PetAnimationType;
    switch (mood) {
        case PetAnimation::eating:
            return {T::excited, T::eating};
        case PetAnimation::playing:
            return {T::excited, T::dance};
        case PetAnimation::tired:
            return {T::sleepy, T::sleep};
        default:
            return {petSpriteAnimation(mood)};
    }
}

// Several sprites share a mood, so a round trip can change it: tired maps to sleepy, which maps
// back to sleeping, and sick maps to the sick sprite, which maps back to idle.
PetAnimation petMoodForSprite(PetAnimationType type) {
    using T = PetAnimationType;
    switch (type) {
        case T::eating:
            return PetAnimation::eating;
        case T::dance:
            return PetAnimation::happy;
        case T::excited:
            return PetAnimation::playing;
        case T::sleep:
        case T::sleepy:
            return PetAnimation::sleeping;
        case T::sad:
        case T::cry:
            return PetAnimation::sad;
        default:
            return PetAnimation::idle;
    }
}

// The test is rearranged as a subtraction because value + amount could itself overflow, which is
// undefined for signed integers. 95 plus 10 with a cap of 100 gives 100; a value already above the
// cap is brought down to it.
std::int64_t petCappedAdd(std::int64_t value, std::int64_t amount, std::int64_t cap) {
    if (amount > 0 && value > kIntMax - amount) return cap;
    return std::min(value + amount, cap);
}

// Mirrors petCappedAdd at the lower end: 10 minus 15 with a floor of 0 gives 0, and a difference
// below the integer range gives the floor too.
std::int64_t petFlooredSubtract(std::int64_t value, std::int64_t amount, std::int64_t floor) {
    if (amount > 0 && value < kIntMin + amount) return floor;
    return std::max(value - amount, floor);
}

// Casting a double that is NaN or out of range to an integer is undefined, so those cases are
// settled before the cast. 7.9 gives 7 and -7.9 gives -7.
std::int64_t petTruncated(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is the first double past the range.
    if (value >= 9223372036854775808.0) return kIntMax;
    if (value <= -9223372036854775808.0) return kIntMin;
    return static_cast<std::int64_t>(std::trunc(value));
}

// The id comes from the member initializer, so it is generated anew on each call; the needs keep
// their defaults of 70, 70 and 80.
PetAnimal PetAnimal::makeDefault(Date now) {
    PetAnimal pet;
    pet.lastInteraction = now;
    pet.createdAt = now;
    return pet;
}

void PetAnimal::pet(Date now) {
    happiness = petCappedAdd(happiness, 10, 100);
    lastInteraction = now;
    pixiePawModelLog.info("Pet action: happiness now " + std::to_string(happiness));
}

// Feeding raises hunger because 100 means full. From hunger 80 and happiness 70 it leads to 100
// and 75.
void PetAnimal::feed(Date now) {
    hunger = petCappedAdd(hunger, 30, 100);
    happiness = petCappedAdd(happiness, 5, 100);
    lastInteraction = now;
    pixiePawModelLog.info("Feed action: hunger now " + std::to_string(hunger) + ", happiness now " +
                          std::to_string(happiness));
}

// The one interaction with a cost: happiness 70, energy 10 and hunger 70 become 90, 0 and 60. Low
// energy does not prevent it.
void PetAnimal::play(Date now) {
    happiness = petCappedAdd(happiness, 20, 100);
    energy = petFlooredSubtract(energy, 15, 0);
    hunger = petFlooredSubtract(hunger, 10, 0);
    lastInteraction = now;
    pixiePawModelLog.info("Play action: happiness " + std::to_string(happiness) + ", energy " +
                          std::to_string(energy) + ", hunger " + std::to_string(hunger));
}

// Happiness and hunger fall while energy recovers. After 10 minutes the defaults 70, 70 and 80
// become 65, 62 and 83; after 200 minutes they reach 0, 0 and 100. The result is true once a
// minute has passed, even if the needs already sat at their limits.
bool PetAnimal::updateStatsOverTime(Date now) {
    const double minutes = (now.secondsSinceReferenceDate - lastInteraction.secondsSinceReferenceDate) / 60.0;
    // Also a last interaction in the future, and a time that is no number.
    if (!(minutes >= 1.0)) return false;
    // Each product is cut to a whole number on its own, so the needs can move at different times:
    // 2 minutes take 1 from happiness and 1 from hunger but add nothing to energy.
    happiness = petFlooredSubtract(happiness, petTruncated(minutes * 0.5), 0);
    hunger = petFlooredSubtract(hunger, petTruncated(minutes * 0.8), 0);
    energy = petCappedAdd(energy, petTruncated(minutes * 0.3), 100);
    // Moves the starting point forward so that the next call does not count the same minutes
    // again.
    lastInteraction = now;
    pixiePawModelLog.info("Stats updated over time: happiness " + std::to_string(happiness) + ", hunger " +
                          std::to_string(hunger) + ", energy " + std::to_string(energy));
    return true;
}

// The id has no fallback, so a stored pet without one is refused instead of getting a new
// identity. A missing lastInteraction becomes the reading time, so such a pet loses nothing for
// the time before it was read.
PetAnimal decodePetAnimal(std::string_view text, Date readingTime) {
    const auto document = JsonDocument::parse(text);
    const CodingPath path;
    const ObjectReader r(document.root(), path);
    PetAnimal pet;
    pet.id = r.required<Uuid>("id");
    pet.name = r.valueOr<std::string>("name", "Whiskers");
    pet.happiness = r.valueOr<std::int64_t>("happiness", 70, storedNumbers::petNeed);
    pet.hunger = r.valueOr<std::int64_t>("hunger", 70, storedNumbers::petNeed);
    pet.energy = r.valueOr<std::int64_t>("energy", 80, storedNumbers::petNeed);
    pet.currentAnimation = r.valueOr<PetAnimation>("currentAnimation", PetAnimation::idle);
    pet.lastInteraction = Date{r.valueOr<double>("lastInteraction", readingTime.secondsSinceReferenceDate)};
    pet.createdAt = Date{r.valueOr<double>("createdAt", readingTime.secondsSinceReferenceDate)};
    pet.position = r.valueOr<double>("position", 0.5, storedNumbers::petPosition);
    return pet;
}

// The keys must match those in decodePetAnimal: apart from the id, a key renamed on one side only
// would quietly read back as its default. Dates are written as plain seconds, the form the decoder
// expects.
std::string encodePetAnimal(const PetAnimal& pet) {
    return writeJson(JsonObject()
                         .set("id", pet.id)
                         .set("name", pet.name)
                         .set("happiness", pet.happiness)
                         .set("hunger", pet.hunger)
                         .set("energy", pet.energy)
                         .set("currentAnimation", pet.currentAnimation)
                         .set("lastInteraction", pet.lastInteraction.secondsSinceReferenceDate)
                         .set("createdAt", pet.createdAt.secondsSinceReferenceDate)
                         .set("position", pet.position));
}

}  // namespace wharfside
