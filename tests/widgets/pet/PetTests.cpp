/*
 * Checks the pet from its stored JSON through its needs, sprite sheets and behaviour up to the
 * data source that joins them. Plain tests hand a date or a seeded random source straight to the
 * code, while the PetWorld fixture builds a data source on a temporary defaults file, hand-moved
 * time and scripted chance. A fixture test stores its pet and queues the first wait before make(),
 * because construction already reads the one and draws the other. After that advance() carries
 * time forward, and the results are read from the data source, the defaults or the captured log.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/pet/PetBehavior.h"
#include "widgets/pet/PetModel.h"
#include "widgets/pet/PixiePawDataSource.h"
#include "widgets/pet/SpriteSheetLoader.h"

namespace wharfside {
namespace {

constexpr double kStart = 788918400.0;  // 2026-01-01, seconds since 2001

// Random answers chosen by the test, each used once, then a seeded source.
struct ScriptedRandom {
    // Each queue is used up from the front, one answer per call. Once it is empty, its calls go to
    // the fallback, so a test scripts only the draws it cares about.
    std::vector<double> reals;
    std::vector<std::int64_t> ints;
    std::vector<bool> coins;
    // The fixed seed keeps unscripted draws the same from run to run.
    PetRandomSource fallback = PetRandomSource::seeded(7);

    // The three functions hold a pointer to this object, so it must stay in place and outlive
    // whatever keeps the returned source. They read the live queues: answers added after this call
    // are still found, which lets a test script a later draw once the data source exists.
    PetRandomSource source() {
        PetRandomSource random;
        // A scripted value is returned without a look at low and high, so the test itself has to
        // pick one that suits the caller.
        random.uniformReal = [this](double low, double high) {
            if (reals.empty()) return fallback.uniformReal(low, high);
            const double value = reals.front();
            reals.erase(reals.begin());
            return value;
        };
        random.uniformInt = [this](std::int64_t count) {
            if (ints.empty()) return fallback.uniformInt(count);
            const auto value = ints.front();
            ints.erase(ints.begin());
            return value;
        };
        random.coin = [this] {
            if (coins.empty()) return fallback.coin();
            const bool value = coins.front();
            coins.erase(coins.begin());
            return value;
        };
        return random;
    }
};

// A pet data source on its own defaults file, hand-moved time and chance.
class PetWorld : public ::testing::Test {
  protected:
    // The data source gets bare pointers to the fixture's members, which therefore have to outlive
    // it.
    PixiePawDataSource& make() {
        source = std::make_unique<PixiePawDataSource>(
            PixiePawDataSource::Collaborators{&defaults, &scheduler, &clock, random.source()});
        return *source;
    }
    // Moves the scheduler and the clock together.
    void advance(double seconds) {
        // Time moves in slices of at most 0.01 s, the last one cut to fit: 0.025 s becomes 0.01,
        // 0.01 and 0.005. The clock goes first in each slice, so a callback run by the scheduler
        // reads a date that has reached its due time. A single large step would show an early
        // callback the date of the end.
        const double end = scheduler.now() + seconds;
        while (scheduler.now() < end) {
            const double step = std::min(0.01, end - scheduler.now());
            clock.advance(step);
            scheduler.advance(step);
        }
    }
    void store(const Json& pet) { defaults.set(PixiePawDataSource::kPetKey, writeJson(pet)); }
    // Reads what was saved, not what the data source holds in memory. With nothing saved the
    // result is a null Json.
    Json stored() const {
        const auto text = defaults.string(PixiePawDataSource::kPetKey);
        return text ? Json::parse(*text) : Json();
    }

    // Members are destroyed from the bottom up: the data source goes first, then what it points
    // to, and the folder with the defaults file last. Keep source at the end.
    QTemporaryDir folder;
    platform::UserDefaults defaults{std::filesystem::path(folder.path().toStdString()) / "defaults.json"};
    platform::sim::ManualScheduler scheduler;
    platform::sim::ManualClock clock{Date{kStart}};
    ScriptedRandom random;
    platform::LogCapture log;
    std::unique_ptr<PixiePawDataSource> source;
};

// The stored pet.

TEST(PetJson, AnObjectWithOnlyAnIdReadsAsTheDefaultPetAtTheReadingTime) {
    // The id is the one key given. Both dates are absent and take the date passed in, so kStart
    // turns up in each.
    const Uuid id = Uuid::generate();
    const PetAnimal pet = decodePetAnimal(writeJson(Json{{"id", id.toString()}}), Date{kStart});
    EXPECT_EQ(pet.id, id);
    EXPECT_EQ(pet.name, "Whiskers");
    EXPECT_EQ(std::tuple(pet.happiness, pet.hunger, pet.energy), std::tuple(70, 70, 80));
    EXPECT_EQ(pet.currentAnimation, PetAnimation::idle);
    EXPECT_DOUBLE_EQ(pet.position, 0.5);
    EXPECT_EQ(pet.lastInteraction, Date{kStart});
    EXPECT_EQ(pet.createdAt, Date{kStart});
}

TEST(PetJson, WritesNineKeysAndDropsOldOnes) {
    const Uuid id = Uuid::generate();
    // One text covers several reading rules: unknown keys such as skin are ignored, a null mood
    // reads as idle, and 150 is cut to 100. createdAt is absent and so becomes kStart.
    Json old = {{"id", id.toString()},
                {"name", ""},
                {"skin", "tabby"},
                {"room", "attic"},
                {"currentAnimation", nullptr},
                {"lastInteraction", 1234.5},
                {"happiness", 150}};
    const PetAnimal pet = decodePetAnimal(writeJson(old), Date{kStart});
    EXPECT_EQ(pet.name, "") << "an empty name stays";
    EXPECT_EQ(pet.currentAnimation, PetAnimation::idle) << "null is idle";
    EXPECT_EQ(pet.happiness, 100) << "a need is a percentage, held to it where it is read";
    const Json written = Json::parse(encodePetAnimal(pet));
    std::vector<std::string> keys;
    // A Json object iterates its keys in alphabetical order, so the expected list is sorted and
    // says nothing about the order of writing.
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"createdAt", "currentAnimation", "energy", "happiness",
                                              "hunger", "id", "lastInteraction", "name", "position"}));
    EXPECT_EQ(written["id"], id.toString());
    // Fails if the id is written with a lower-case letter.
    EXPECT_EQ(written["id"].get<std::string>(),
              QString::fromStdString(id.toString()).toUpper().toStdString());
    EXPECT_DOUBLE_EQ(written["lastInteraction"].get<double>(), 1234.5) << "seconds since 2001, with fraction";
    // Read back with another date on purpose: had createdAt not been written, it would return as
    // Date{0} instead of kStart and the two pets would differ.
    EXPECT_EQ(decodePetAnimal(encodePetAnimal(pet), Date{0}), pet);
}

TEST(PetJson, ReadingFailsWithoutIdOnAWrongTypeOrAnUnknownMood) {
    const std::string id = Uuid::generate().toString();
    // Each text breaks one rule. A null id fails although a null mood is accepted, and an unknown
    // mood is an error rather than idle.
    for (const Json& bad :
         {Json{{"name", "Tom"}}, Json{{"id", nullptr}}, Json{{"id", id}, {"currentAnimation", "dancing"}},
          Json{{"id", id}, {"happiness", "lots"}}, Json{{"id", id}, {"lastInteraction", "2024-01-01"}}})
        EXPECT_THROW(decodePetAnimal(writeJson(bad), Date{kStart}), DecodeError) << bad.dump();
}

// The needs.

TEST(PetNeeds, InteractionsCapAndFloorOnTheirOwnSideOnly) {
    PetAnimal pet = PetAnimal::makeDefault(Date{kStart});
    pet.happiness = 95;
    pet.pet(Date{kStart + 5});
    EXPECT_EQ(pet.happiness, 100);
    EXPECT_EQ(pet.lastInteraction, Date{kStart + 5});
    // hunger counts upward towards fed: feeding raises it, play and time lower it. From 80 and 97
    // both needs end at the cap.
    pet.hunger = 80;
    pet.happiness = 97;
    pet.feed(Date{kStart});
    EXPECT_EQ(std::tuple(pet.hunger, pet.happiness), std::tuple(100, 100));
    pet.happiness = 90;
    pet.energy = 10;
    pet.hunger = 5;
    pet.play(Date{kStart});
    EXPECT_EQ(std::tuple(pet.happiness, pet.energy, pet.hunger), std::tuple(100, 0, 0));
    // The largest integer plus a gain would overflow, which is undefined for signed numbers, so
    // the value has to be bounded without a plain addition first.
    pet.happiness = std::numeric_limits<std::int64_t>::max();
    pet.pet(Date{kStart});
    EXPECT_EQ(pet.happiness, 100) << "no overflow";
    pet.energy = -50;
    pet.play(Date{kStart});
    EXPECT_EQ(pet.energy, 0) << "a floor at 0, whatever was stored";
}

TEST(PetNeeds, DecayFollowsTheWholeMinutesSinceTheLastStep) {
    struct Case {
        double seconds;
        std::int64_t happiness, hunger, energy;
        std::tuple<std::int64_t, std::int64_t, std::int64_t> after;
        bool changes;
    };
    // The rows fit a loss of 1 happiness per 120 s and 1 hunger per 75 s, and a gain of 1 energy
    // per 200 s, fractions dropped: 600 s gives 70 - 5, 70 - 8 and 80 + 3. From 60 s on the step
    // counts, even if no need has moved yet. Energy -20 gains 15 and ends at -5, so decay does not
    // lift a negative value to 0. The 1e300 row must end at the limits, and a date in the future
    // changes nothing.
    const Case cases[] = {
        {59, 70, 70, 80, {70, 70, 80}, false},   {60, 70, 70, 80, {70, 70, 80}, true},
        {75, 70, 70, 80, {70, 69, 80}, true},    {600, 70, 70, 80, {65, 62, 83}, true},
        {3000, 70, 70, -20, {45, 30, -5}, true}, {480 * 60, 70, 70, 80, {0, 0, 100}, true},
        {1e300, 70, 70, 80, {0, 0, 100}, true},  {-120, 70, 70, 80, {70, 70, 80}, false},
    };
    for (const Case& c : cases) {
        // A fresh capture per row, so the count below covers this row alone.
        platform::LogCapture log;
        PetAnimal pet = PetAnimal::makeDefault(Date{0});
        pet.happiness = c.happiness;
        pet.hunger = c.hunger;
        pet.energy = c.energy;
        // The reading time is fixed at 0, so the last step lies c.seconds before it, or after it
        // in the negative row.
        pet.lastInteraction = Date{-c.seconds};
        EXPECT_EQ(pet.updateStatsOverTime(Date{0}), c.changes) << c.seconds;
        EXPECT_EQ(std::tuple(pet.happiness, pet.hunger, pet.energy), c.after) << c.seconds;
        EXPECT_EQ(pet.lastInteraction, c.changes ? Date{0} : Date{-c.seconds}) << c.seconds;
        EXPECT_EQ(log.messages("PixiePaw").size(), c.changes ? 1u : 0u) << c.seconds;
    }
    platform::LogCapture log;
    PetAnimal pet = PetAnimal::makeDefault(Date{0});
    pet.lastInteraction = Date{-60};
    pet.updateStatsOverTime(Date{0});
    EXPECT_TRUE(log.contains("Stats updated over time: happiness 70, hunger 70, energy 80", "PixiePaw"));
}

// The sheets.

QImage sheetOfWidth(int width) {
    // Taller than a 32-pixel frame, so the eight rows at the bottom must be left out. The top row
    // holds its own column in red, wrapping at 256, which tells where a cut frame began.
    QImage sheet(width, 40, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    for (int x = 0; x < width; ++x) sheet.setPixelColor(x, 0, QColor(x % 256, 0, 0, 255));
    return sheet;
}

TEST(SpriteSheets, WholeFramesAreCutFromTheTopRows) {
    platform::LogCapture log;
    const auto eight = SpriteSheetLoader::sliceSpriteSheet(sheetOfWidth(256), 32, 32);
    ASSERT_EQ(eight.size(), 8u);
    EXPECT_EQ(eight[3].size(), QSize(32, 32));
    EXPECT_EQ(eight[3].pixelColor(0, 0).red(), 96) << "frame 3 starts at column 96";
    EXPECT_TRUE(log.contains("Slicing sprite sheet: 256x40 into 8 frames of 32x32", "SpriteSheetLoader"));
    // 250 / 32 is 7.8, so the last 26 columns make no frame.
    EXPECT_EQ(SpriteSheetLoader::sliceSpriteSheet(sheetOfWidth(250), 32, 32).size(), 7u);
    // A sheet of 31 columns exists but holds no whole frame. Loading it has to fail as for a
    // missing sheet, though with other messages.
    std::map<std::string, QImage> sheets{{"narrow", sheetOfWidth(31)}};
    SpriteSheetLoader loader(
        [&](const std::string& name) { return sheets.contains(name) ? sheets[name] : QImage(); });
    EXPECT_FALSE(loader.loadAnimation("narrow"));
    EXPECT_TRUE(log.contains("Invalid frame count: 0", "SpriteSheetLoader"));
    EXPECT_TRUE(log.contains("Failed to slice animation: narrow", "SpriteSheetLoader"));
    // Asked for twice because a remembered failure would log its message once; the second call has
    // to look again.
    EXPECT_FALSE(loader.loadAnimation("missing"));
    EXPECT_FALSE(loader.loadAnimation("missing"));
    const auto missing = log.messages("SpriteSheetLoader");
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "Asset not found: missing"), 2)
        << "failures are not kept";
    EXPECT_EQ(loader.cachedSheetCount(), 0u);
}

TEST(SpriteSheets, TheCacheServesRepeatsAndEvictsFiveWhenFull) {
    int lookups = 0;
    SpriteSheetLoader loader([&](const std::string&) {
        ++lookups;
        return sheetOfWidth(64);
    });
    platform::LogCapture log;
    const auto first = loader.loadAnimation("sheet0");
    EXPECT_EQ(loader.loadAnimation("sheet0"), first);
    EXPECT_EQ(lookups, 1);
    EXPECT_TRUE(log.contains("Cache hit for: sheet0", "SpriteSheetLoader"));
    // Nineteen more sheets fill the cache to 20. The next one first drives out five and is then
    // added: 20 - 5 + 1 = 16.
    for (int i = 1; i < 20; ++i) loader.loadAnimation("sheet" + std::to_string(i));
    EXPECT_EQ(loader.cachedSheetCount(), 20u);
    loader.loadAnimation("sheet20");
    EXPECT_EQ(loader.cachedSheetCount(), 16u);
    EXPECT_TRUE(loader.isCached("sheet20"));
    EXPECT_TRUE(log.contains("Cache evicted 5 entries", "SpriteSheetLoader"));
}

TEST(SpriteSheets, EveryAnimationHasItsSheetInTheProgram) {
    // No lookup is passed, so the loader uses its own. Walking the enum's table makes a new
    // animation without a sheet fail here.
    SpriteSheetLoader loader;
    for (const auto& [type, raw] : EnumTraits<PetAnimationType>::cases) {
        const auto frames = loader.loadAnimation(petAssetName(type));
        // An ASSERT, since the lines below dereference the result.
        ASSERT_TRUE(frames) << petAssetName(type);
        EXPECT_GE(frames->size(), 4u) << raw;
        EXPECT_EQ(frames->front().size(), QSize(32, 32));
    }
    EXPECT_EQ(petAssetName(PetAnimationType::layDown), "Cat_LayDown");
    EXPECT_EQ(fromRaw<PetAnimationType>("idle2"), PetAnimationType::idle2);
    EXPECT_FALSE(fromRaw<PetAnimationType>("Idle"));
}

// The data source.

TEST_F(PetWorld, NoDataSourceBeforeOneIsMadeAndADefaultPetUntilOneIsSaved) {
    // The current data source is shared by the whole process: construction publishes it and
    // destruction withdraws it. A fixture that left one behind would break this first check in a
    // later test.
    EXPECT_FALSE(PixiePawDataSource::current());
    EXPECT_FALSE(WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::petDataSource));
    auto& s = make();
    EXPECT_EQ(PixiePawDataSource::current(), &s);
    EXPECT_TRUE(WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::petDataSource));
    EXPECT_TRUE(log.contains("No saved pet found", "PixiePaw"));
    EXPECT_EQ(s.pet().name, "Whiskers");
    EXPECT_FALSE(defaults.contains(PixiePawDataSource::kPetKey));
    source.reset();
    EXPECT_FALSE(PixiePawDataSource::current());
    EXPECT_FALSE(WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::petDataSource));
}

TEST_F(PetWorld, WithoutStatsAFeedOnlyShowsEatingAndReturnsToIdle) {
    auto& s = make();
    const PetAnimal before = s.pet();
    s.feedAction();
    EXPECT_EQ(s.pet(), before);
    EXPECT_FALSE(defaults.contains(PixiePawDataSource::kPetKey));
    EXPECT_EQ(s.currentAnimation(), PetAnimation::eating);
    EXPECT_EQ(s.currentSpriteAnimation(), PetAnimationType::eating);
    EXPECT_TRUE(s.behaviorController()->isPaused());
    // The return to idle falls due between 1.75 s and 1.85 s after the feed, and the behaviour
    // controller resumes with it.
    advance(1.75);
    EXPECT_EQ(s.currentAnimation(), PetAnimation::eating);
    advance(0.1);
    EXPECT_EQ(s.currentAnimation(), PetAnimation::idle);
    EXPECT_EQ(s.currentSpriteAnimation(), PetAnimationType::idle);
    EXPECT_FALSE(s.behaviorController()->isPaused());
}

TEST_F(PetWorld, WithStatsPlayStoresTheNeedsAndPettingTwiceReturnsOnce) {
    store({{"id", Uuid::generate().toString()}, {"happiness", 90}, {"energy", 10}, {"hunger", 5}});
    auto& s = make();
    s.updateStatsMode(true);
    s.playAction();
    EXPECT_EQ(std::tuple(stored()["happiness"].get<int>(), stored()["energy"].get<int>(),
                         stored()["hunger"].get<int>()),
              std::tuple(100, 0, 0));
    EXPECT_EQ(s.currentAnimation(), PetAnimation::playing);
    advance(1.25);
    EXPECT_EQ(s.currentAnimation(), PetAnimation::playing);
    advance(0.1);
    EXPECT_EQ(s.currentAnimation(), PetAnimation::idle);

    // A petting lasts about 0.8 s. The first return would come near 0.8 s, but the second petting
    // at 0.5 s moves it to about 1.3 s. So the mood is still happy at 1.25 s and idle at 1.35 s.
    s.petAction();
    advance(0.5);
    s.petAction();
    advance(0.75);
    EXPECT_EQ(s.currentAnimation(), PetAnimation::happy) << "the first return was cancelled";
    advance(0.1);
    EXPECT_EQ(s.currentAnimation(), PetAnimation::idle);
    const auto lines = log.messages("PixiePaw");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Returned to idle animation"), 2)
        << "one for play, one for both pets";
}

TEST_F(PetWorld, TheFirstSyncKeepsTheStoredNeedsAndLaterSwitchesStartAfresh) {
    store({{"id", Uuid::generate().toString()},
           {"happiness", 40},
           {"hunger", 40},
           {"energy", 40},
           {"lastInteraction", kStart - 600}});
    auto& s = make();
    // Ten minutes already lie between the stored interaction and the clock. Neither this first
    // switch nor starting the timers may apply them; they count at the first tick.
    s.updateStatsMode(true);
    s.restartTimers();
    EXPECT_EQ(std::tuple(s.pet().happiness, s.pet().hunger, s.pet().energy), std::tuple(40, 40, 40));
    EXPECT_TRUE(s.isDecayRunning());
    // That tick sees 660 s: 5.5 happiness and 8.8 hunger lost and 3.3 energy gained, fractions
    // dropped, make 40 - 5, 40 - 8 and 40 + 3.
    advance(60);
    // Eleven minutes since the stored interaction.
    EXPECT_EQ(std::tuple(s.pet().happiness, s.pet().hunger, s.pet().energy), std::tuple(35, 32, 43));
    EXPECT_EQ(stored()["hunger"].get<int>(), 32);
    s.updateStatsMode(false);
    EXPECT_FALSE(s.isDecayRunning());
    s.updateStatsMode(true);
    EXPECT_EQ(std::tuple(s.pet().happiness, s.pet().hunger, s.pet().energy), std::tuple(70, 70, 80));
    EXPECT_EQ(stored()["energy"].get<int>(), 80);
}

TEST_F(PetWorld, DecayTicksEveryMinuteOnlyWithStats) {
    auto& s = make();
    s.startDecayTimer();
    EXPECT_FALSE(s.isDecayRunning());
    EXPECT_TRUE(log.contains("Stats disabled, not starting decay timer", "PixiePaw"));
    s.updateStatsMode(true);
    const Date first = s.pet().lastInteraction;
    advance(59);
    EXPECT_EQ(s.pet().lastInteraction, first);
    // Crosses the tick at 60 s. One minute is worth less than a whole point for each need, so only
    // the date moves.
    advance(1.5);
    EXPECT_GT(s.pet().lastInteraction, first) << "a minute moves the date though no need changes";
    EXPECT_EQ(std::tuple(s.pet().happiness, s.pet().hunger, s.pet().energy), std::tuple(70, 70, 80));
    EXPECT_TRUE(defaults.contains(PixiePawDataSource::kPetKey)) << "every tick saves";
}

TEST_F(PetWorld, SpritesAndBehavioursShowTheirOwnMoods) {
    auto& s = make();
    // Sprite and mood are separate: layDown leaves the mood at idle, and getSleepy later changes
    // the sprite under a mood that stays sad.
    s.playSpriteAnimation(PetAnimationType::layDown, true);
    EXPECT_EQ(s.currentAnimation(), PetAnimation::idle);
    s.playAnimation(PetAnimation::sad, 0);
    s.playBehaviorAnimation(PetBehaviorType::getSleepy);
    EXPECT_EQ(s.currentSpriteAnimation(), PetAnimationType::sleepy);
    EXPECT_EQ(s.currentAnimation(), PetAnimation::sad);
    advance(30);
    EXPECT_EQ(s.currentAnimation(), PetAnimation::sad) << "a mood without a duration stays";
    EXPECT_TRUE(s.behaviorController()->isPaused());
}

// The behaviour.

TEST(PetBehavior, NeedsChooseOnlyWhenTheyCallForIt) {
    struct Case {
        std::int64_t h, u, e;
        std::vector<std::optional<PetBehaviorType>> possible;
    };
    using B = PetBehaviorType;
    // Neighbouring rows differ by a point around a limit: happiness 29 calls for layDown or
    // lookAround while 30 does not, and 86 allows a dance while 85 does not, even at energy 100.
    const Case cases[] = {
        {15, 15, 15, {B::getSleepy}},
        {14, 100, 100, {std::nullopt}},
        {30, 50, 50, {std::nullopt}},
        {29, 50, 50, {B::layDown, B::lookAround}},
        {86, 50, 61, {B::randomDance, std::nullopt}},
        {85, 50, 100, {std::nullopt}},
    };
    for (const Case& c : cases) {
        PetAnimal pet;
        pet.happiness = c.h;
        pet.hunger = c.u;
        pet.energy = c.e;
        std::set<std::optional<B>> seen;
        const auto random = PetRandomSource::seeded(11);
        // Forty draws collect the outcomes, and the set must match exactly: an impossible outcome
        // fails just as a missing one does. The fixed seed keeps the result stable.
        for (int i = 0; i < 40; ++i) seen.insert(PetBehaviorController::chooseNextBehavior(pet, random));
        EXPECT_EQ(seen, std::set<std::optional<B>>(c.possible.begin(), c.possible.end()))
            << c.h << "," << c.u << "," << c.e;
    }
}

TEST(PetBehavior, DrawsFollowTheWeightsAndNeverWalk) {
    using B = PetBehaviorType;
    // Inclusive ranges of widths 30, 15, 25, 10, 8 and 12. They already add up to 100 and so leave
    // no draw for walkToPosition.
    const std::pair<std::pair<int, int>, B> ranges[] = {{{0, 29}, B::idleSwitch},   {{30, 44}, B::layDown},
                                                        {{45, 69}, B::lookAround},  {{70, 79}, B::getSleepy},
                                                        {{80, 87}, B::randomDance}, {{88, 99}, B::stretch}};
    for (const auto& [range, behavior] : ranges)
        for (int draw = range.first; draw <= range.second; ++draw)
            EXPECT_EQ(petBehaviorForDraw(draw), behavior) << draw;
    EXPECT_EQ(petBehaviorForDraw(100), B::idleSwitch);
    int total = 0;
    for (const auto& [behavior, raw] : EnumTraits<B>::cases) total += petBehaviorWeight(behavior);
    EXPECT_EQ(total, 100);
}

TEST_F(PetWorld, AWalkMovesInSmallStepsAndEndsExactlyOnItsTarget) {
    // Queued before make(), which draws the first wait at once; the log rounds 7.26 to one
    // decimal.
    random.reals = {7.26};
    auto& s = make();
    EXPECT_TRUE(log.contains("Next behavior in 7.3s", "BehaviorController"));
    auto& controller = *s.behaviorController();
    random.reals = {0.6, 0.8};  // 0.6 is too close to 0.5 and is drawn again
    int steps = 0;
    QObject::connect(&s, &PixiePawDataSource::changed, [&] { ++steps; });
    controller.executeBehavior(PetBehaviorType::walkToPosition);
    EXPECT_EQ(controller.targetPosition(), 0.8);
    EXPECT_EQ(controller.walkDirection(), 1);
    EXPECT_EQ(s.currentSpriteAnimation(), PetAnimationType::walk);
    // Counting starts here, so signals sent while the walk was set up are left out. From 0.5 to
    // 0.8 in about 40 steps is roughly 0.0075 a step.
    steps = 0;
    advance(3);
    EXPECT_FALSE(controller.isWalking());
    EXPECT_NEAR(steps, 40, 2);
    // Compared exactly: a sum of many small fractions can miss 0.8 slightly, so the walk has to
    // end on the target value itself.
    EXPECT_EQ(s.pet().position, 0.8);
    EXPECT_EQ(s.petPosition(), 0.8);
    EXPECT_EQ(s.currentSpriteAnimation(), PetAnimationType::idle);
    EXPECT_TRUE(controller.hasPendingBehavior()) << "the next wait follows the walk";
}

TEST_F(PetWorld, ABehaviourEndsOnTimeEvenWhilePausedAndThenWaitsForResume) {
    // make() draws the wait of 5 s. The 30 is drawn when that wait ends and picks layDown, whose
    // range is 30 to 44.
    random.reals = {5.0};
    random.ints = {30};  // layDown
    auto& s = make();
    auto& controller = *s.behaviorController();
    advance(5.01);
    ASSERT_EQ(controller.currentBehavior(), PetBehaviorType::layDown);
    EXPECT_EQ(s.currentSpriteAnimation(), PetAnimationType::layDown);
    controller.pause();
    // pause() holds back new behaviours but not the end of the running one: layDown, begun at 5 s,
    // is still there 10.41 s later and gone at 10.61 s.
    advance(10.4);
    EXPECT_EQ(controller.currentBehavior(), PetBehaviorType::layDown);
    advance(0.2);
    EXPECT_FALSE(controller.currentBehavior());
    EXPECT_EQ(s.currentSpriteAnimation(), PetAnimationType::idle);
    EXPECT_FALSE(controller.hasPendingBehavior()) << "paused: no new wait";
    controller.resume();
    EXPECT_TRUE(controller.hasPendingBehavior());
}

}  // namespace
}  // namespace wharfside
