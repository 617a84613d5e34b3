#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Date.h"
#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// The pet's sprite animations: one sheet each, named by `petAssetName`.
enum class PetAnimationType {
    idle,
    eating,
    dance,
    excited,
    sleep,
    sad,
    idle2,
    layDown,
    sleepy,
    waiting,
    cry,
    surprised,
    walk,
    sick
};

template <>
struct EnumTraits<PetAnimationType> {
    static constexpr std::string_view name = "PetAnimationType";
    static constexpr std::pair<PetAnimationType, std::string_view> cases[] = {
        {PetAnimationType::idle, "idle"},     {PetAnimationType::eating, "eating"},
        {PetAnimationType::dance, "dance"},   {PetAnimationType::excited, "excited"},
        {PetAnimationType::sleep, "sleep"},   {PetAnimationType::sad, "sad"},
        {PetAnimationType::idle2, "idle2"},   {PetAnimationType::layDown, "layDown"},
        {PetAnimationType::sleepy, "sleepy"}, {PetAnimationType::waiting, "waiting"},
        {PetAnimationType::cry, "cry"},       {PetAnimationType::surprised, "surprised"},
        {PetAnimationType::walk, "walk"},     {PetAnimationType::sick, "sick"}};
};

// "Cat_Idle" ... "Cat_Sick".
std::string petAssetName(PetAnimationType type);
double petDefaultFPS(PetAnimationType type);
bool petAnimationLoops(PetAnimationType type);

// The moods the pet shows.
enum class PetAnimation {
    idle,
    happy,
    eating,
    playing,
    sleeping,
    sad,
    resting,
    tired,
    curious,
    crying,
    startled,
    sick
};

template <>
struct EnumTraits<PetAnimation> {
    static constexpr std::string_view name = "PetAnimation";
    static constexpr std::pair<PetAnimation, std::string_view> cases[] = {
        {PetAnimation::idle, "idle"},         {PetAnimation::happy, "happy"},
        {PetAnimation::eating, "eating"},     {PetAnimation::playing, "playing"},
        {PetAnimation::sleeping, "sleeping"}, {PetAnimation::sad, "sad"},
        {PetAnimation::resting, "resting"},   {PetAnimation::tired, "tired"},
        {PetAnimation::curious, "curious"},   {PetAnimation::crying, "crying"},
        {PetAnimation::startled, "startled"}, {PetAnimation::sick, "sick"}};
};

// The one sprite animation that stands for the mood.
PetAnimationType petSpriteAnimation(PetAnimation mood);
// The sprite animations a view plays for the mood, in order.
std::vector<PetAnimationType> petSpriteSequence(PetAnimation mood);
// The mood shown while a sprite animation plays (not the inverse of `petSpriteAnimation`).
PetAnimation petMoodForSprite(PetAnimationType type);

// The one virtual cat: its identity, name, three needs on 0...100, its mood, when it was last
// interacted with (the decay runs from there) and its place in the widget as a fraction of its width.
struct PetAnimal {
    Uuid id = Uuid::generate();
    std::string name = "Whiskers";
    std::int64_t happiness = 70;
    std::int64_t hunger = 70;  // 100 is full
    std::int64_t energy = 80;
    PetAnimation currentAnimation = PetAnimation::idle;
    Date lastInteraction;
    Date createdAt;
    double position = 0.5;

    static PetAnimal makeDefault(Date now);

    // The interactions; each writes its console line. Increases cap at 100, decreases floor at 0.
    void pet(Date now);
    void feed(Date now);
    void play(Date now);
    // The needs move by the whole minutes' worth since the last interaction; under a minute nothing
    // changes. Returns whether anything changed (the date counts).
    bool updateStatsOverTime(Date now);

    friend bool operator==(const PetAnimal&, const PetAnimal&) = default;
};

// The stored pet: nine keys, dates as seconds since 2001 with fraction. Reading needs "id" and takes
// defaults for the other keys when absent or null, the dates the reading time; older keys ("skin",
// "room") are ignored. Throws DecodeError on a wrong type or an unknown mood.
PetAnimal decodePetAnimal(std::string_view text, Date readingTime);
std::string encodePetAnimal(const PetAnimal& pet);

// Saturating arithmetic of the needs.
std::int64_t petCappedAdd(std::int64_t value, std::int64_t amount, std::int64_t cap);
std::int64_t petFlooredSubtract(std::int64_t value, std::int64_t amount, std::int64_t floor);
// The product truncated toward zero, the largest integer when it does not fit.
std::int64_t petTruncated(double value);

}  // namespace wharfside
