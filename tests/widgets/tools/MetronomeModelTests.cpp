/*
 * Checks the metronome's parts that need no running engine: its configuration as JSON, the accent
 * and beat of each click, the tempo taken from taps, the synthesised click samples and the
 * widget's registration. Most tests walk a table of inputs with their expected results. Two ways
 * of reading a configuration are held apart: stored data is read leniently, with numbers clamped
 * and bad values replaced by defaults, while automation input outside the tempo or beat range is
 * refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/KnownPaths.h"
#include "widgets/tools/MetronomeConfiguration.h"
#include "widgets/tools/MetronomeSound.h"
#include "widgets/tools/MetronomeWidget.h"
#include "widgets/tools/ToolsFamily.h"

namespace wharfside {
namespace {

// Takes the members as JSON text without braces and puts a fresh id before them, because decoding
// fails without one. An empty string leaves an object with the id alone, so every other field has
// to come from its default.
MetronomeConfiguration decodedMetronome(const std::string& members) {
    const std::string id = "\"id\": \"" + Uuid::generate().toString() + "\"";
    return decodeJsonText<MetronomeConfiguration>("{" + id + (members.empty() ? "" : ", " + members) + "}");
}

TEST(MetronomeConfiguration, ReadsEveryFieldLenientlyWithinItsRange) {
    const MetronomeConfiguration bare = decodedMetronome("");
    MetronomeConfiguration defaults;
    // The decoded id was generated at random, so it is copied over before the two values are
    // compared whole.
    defaults.id = bare.id;
    EXPECT_EQ(bare, defaults);
    EXPECT_EQ(bare.accentColor, (Color{1.0, 0.72, 0.2, 1.0}));
    EXPECT_FALSE(bare.backgroundColor);

    // A number out of range moves to the nearest limit, so 300 BPM becomes 240 and 0 beats become
    // 1. A value of the wrong type or an unknown name gives the field's default instead: "dotted",
    // the number 3 and null read as quarter, woodblock and true. One bad field does not spoil the
    // others.
    const struct {
        std::string members;
        int bpm;
        int beats;
        double volume;
        MetronomeSubdivision subdivision;
        MetronomeTimbre timbre;
        bool accent;
    } table[] = {
        {"\"bpm\": 300", 240, 4, 0.85, MetronomeSubdivision::quarter, MetronomeTimbre::woodblock, true},
        {"\"bpm\": 12", 40, 4, 0.85, MetronomeSubdivision::quarter, MetronomeTimbre::woodblock, true},
        {"\"bpm\": \"120\"", 120, 4, 0.85, MetronomeSubdivision::quarter, MetronomeTimbre::woodblock, true},
        {"\"bpm\": 90, \"beatsPerMeasure\": 0", 90, 1, 0.85, MetronomeSubdivision::quarter,
         MetronomeTimbre::woodblock, true},
        {"\"beatsPerMeasure\": 17", 120, 16, 0.85, MetronomeSubdivision::quarter, MetronomeTimbre::woodblock,
         true},
        {"\"volume\": -0.5", 120, 4, 0.0, MetronomeSubdivision::quarter, MetronomeTimbre::woodblock, true},
        {"\"volume\": 1.5", 120, 4, 1.0, MetronomeSubdivision::quarter, MetronomeTimbre::woodblock, true},
        {"\"subdivision\": \"dotted\", \"timbre\": 3, \"accentFirstBeat\": null", 120, 4, 0.85,
         MetronomeSubdivision::quarter, MetronomeTimbre::woodblock, true},
        {"\"subdivision\": \"triplet\", \"timbre\": \"cowbell\", \"accentFirstBeat\": false", 120, 4, 0.85,
         MetronomeSubdivision::triplet, MetronomeTimbre::cowbell, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.members);
        const MetronomeConfiguration c = decodedMetronome(row.members);
        EXPECT_EQ(c.bpm, row.bpm);
        EXPECT_EQ(c.beatsPerMeasure, row.beats);
        EXPECT_DOUBLE_EQ(c.volume, row.volume);
        EXPECT_EQ(c.subdivision, row.subdivision);
        EXPECT_EQ(c.timbre, row.timbre);
        EXPECT_EQ(c.accentFirstBeat, row.accent);
    }
    // The id is the one member that has no default, so its absence fails the whole decoding even
    // though the tempo is valid.
    EXPECT_THROW(decodeJsonText<MetronomeConfiguration>("{\"bpm\": 100}"), DecodeError);
    // A colour missing a component is the default: amber for the accent, none for the background.
    const MetronomeConfiguration broken =
        decodedMetronome("\"accentColor\": {\"red\": 0}, \"backgroundColor\": {\"red\": 0, \"green\": 0}");
    EXPECT_EQ(broken.accentColor, MetronomeConfiguration::kAmber);
    EXPECT_FALSE(broken.backgroundColor);
}

TEST(MetronomeConfiguration, WritesEveryFieldAndTheBackgroundOnlyWhenThere) {
    MetronomeConfiguration c;
    c.bpm = 300;  // written as held
    c.subdivision = MetronomeSubdivision::sixteenth;
    const std::string text = writeJson(Coder<MetronomeConfiguration>::encode(c));
    EXPECT_EQ(text.find("backgroundColor"), std::string::npos);
    for (const char* key : {"\"id\"", "\"bpm\"", "\"beatsPerMeasure\"", "\"subdivision\"", "\"timbre\"",
                            "\"accentFirstBeat\"", "\"volume\"", "\"showBpmLabel\"", "\"accentColor\""})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    EXPECT_NE(text.find("\"bpm\":300"), std::string::npos) << text;
    EXPECT_NE(text.find("\"sixteenth\""), std::string::npos) << text;
    // The 300 above would not survive a round trip, since reading clamps it to 240. A tempo within
    // the range lets the decoded value equal the original.
    c.bpm = 200;
    EXPECT_EQ(decodeJsonText<MetronomeConfiguration>(writeJson(Coder<MetronomeConfiguration>::encode(c))), c);
    c.backgroundColor = Color{0, 0, 0.5, 1};
    const MetronomeConfiguration back =
        decodeJsonText<MetronomeConfiguration>(writeJson(Coder<MetronomeConfiguration>::encode(c)));
    EXPECT_EQ(back, c);
    // Removing the colour has to break the equality, which shows that the comparison above did
    // take the background into account.
    c.backgroundColor.reset();
    EXPECT_NE(back, c);
}

TEST(MetronomeConfiguration, GivesEveryClickItsAccentAndBeat) {
    using A = MetronomeAccent;
    // Each row lists the accents and beats of consecutive clicks beginning at number first. In
    // eighths with 4 beats a measure has 8 clicks: click 3 is the second half of beat 1 and weak,
    // and click 8 is strong on beat 0 again. Negative numbers count back from the measure's start:
    // in sixteenths, click -5 sits at position 11 of 16, which is beat 2 with 3 clicks into it,
    // hence weak.
    const struct {
        int beats;
        MetronomeSubdivision subdivision;
        bool accentFirst;
        long long first;
        std::vector<A> accents;
        std::vector<int> beatsOf;
    } table[] = {
        {4,
         MetronomeSubdivision::eighth,
         true,
         0,
         {A::strong, A::weak, A::medium, A::weak, A::medium, A::weak, A::medium, A::weak, A::strong},
         {0, 0, 1, 1, 2, 2, 3, 3, 0}},
        {3,
         MetronomeSubdivision::triplet,
         false,
         0,
         {A::medium, A::weak, A::weak, A::medium, A::weak, A::weak, A::medium, A::weak, A::weak},
         {0, 0, 0, 1, 1, 1, 2, 2, 2}},
        {4, MetronomeSubdivision::quarter, true, -1, {A::medium, A::strong}, {3, 0}},
        {4, MetronomeSubdivision::sixteenth, true, -5, {A::weak, A::medium}, {2, 3}},
        // A measure of no beats counts as one beat.
        {0, MetronomeSubdivision::quarter, true, 0, {A::strong, A::strong}, {0, 0}},
        {-3, MetronomeSubdivision::eighth, true, 0, {A::strong, A::weak, A::strong}, {0, 0, 0}},
    };
    for (const auto& row : table) {
        MetronomeConfiguration c;
        c.beatsPerMeasure = row.beats;
        c.subdivision = row.subdivision;
        c.accentFirstBeat = row.accentFirst;
        SCOPED_TRACE(std::to_string(row.beats) + " " + std::string(toRaw(row.subdivision)));
        // The loop runs over accents and uses the same index for beatsOf, so both lists of a row
        // must have the same length.
        for (std::size_t i = 0; i < row.accents.size(); ++i) {
            const long long click = row.first + static_cast<long long>(i);
            EXPECT_EQ(c.accent(click), row.accents[i]) << click;
            EXPECT_EQ(c.beat(click), row.beatsOf[i]) << click;
        }
    }
}

TEST(TapTempoCalculator, EstimatesFromTheTapsOfOneSeries) {
    // A gap of exactly 2 s still belongs to the series and gives 30 BPM, while the 2.5 s before
    // the tap at 3.0 start a new one, whose single tap gives no tempo. Taps at 0, 0.5 and 1.1 lie
    // 0.55 s apart on average, so 109.09 becomes 109. In the row of the slow first gap, the last
    // six taps span 2.5 s over five gaps, which is 120; all seven would give about 82. Two taps at
    // the same time have no gap to divide by and give nothing.
    const struct {
        std::vector<double> taps;
        std::optional<int> tempo;
    } table[] = {
        {{0.0}, std::nullopt},
        {{0.0, 0.5}, 120},
        {{0.0, 0.5, 3.0}, std::nullopt},
        {{0.0, 2.0}, 30},
        {{0.0, 2.0, 4.0}, 30},
        {{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0}, 120},
        // Only the newest six count: the slow first gap is forgotten.
        {{0.0, 1.9, 2.4, 2.9, 3.4, 3.9, 4.4}, 120},
        {{0.0, 0.5, 1.1}, 109},
        {{5.0, 5.0}, std::nullopt},
        {{0.0, 0.8}, 75},
    };
    for (const auto& row : table) {
        // Each row gets its own calculator, so no taps carry over from the row before. It keeps at
        // most 6 taps and allows 2 s between two of them.
        TapTempoCalculator calculator(6, 2.0);
        std::optional<int> tempo;
        // Only the answer to the last tap is compared, so a tempo given halfway through a row does
        // not count.
        for (double t : row.taps) tempo = calculator.registerTap(t);
        EXPECT_EQ(tempo, row.tempo) << row.taps.size() << " taps ending " << row.taps.back();
        EXPECT_LE(calculator.timestamps.size(), 6u);
    }
}

TEST(MetronomeClick, HasTheFramesOfItsTimbreAndItsSynthesisedShape) {
    // The counts are whole frames at 44100 Hz: 0.184 s of woodblock makes 8114.4, hence 8114. A
    // change to a timbre's length has to be followed here and in tests that cut a click out of the
    // stream by its frame count.
    const std::pair<MetronomeTimbre, std::uint32_t> frames[] = {
        {MetronomeTimbre::woodblock, 8114}, {MetronomeTimbre::beep, 16052},   {MetronomeTimbre::click, 3704},
        {MetronomeTimbre::cowbell, 24872},  {MetronomeTimbre::rimshot, 5468},
    };
    for (const auto& [timbre, count] : frames) {
        EXPECT_EQ(metronomeClickFrames(timbre), count) << toRaw(timbre);
        const MetronomeClick click = synthesizeMetronomeClick(timbre, MetronomeAccent::strong, 1.0f);
        // A click can be null, so this check has to stop the test before the samples are reached
        // through it.
        ASSERT_TRUE(click);
        EXPECT_EQ(click->samples.size(), count);
        // Strong at full volume peaks near 1 and never beyond it; the tail has died away.
        float peak = 0;
        for (float s : click->samples) peak = std::max(peak, std::abs(s));
        EXPECT_LE(peak, 1.0f) << toRaw(timbre);
        EXPECT_GT(peak, 0.3f) << toRaw(timbre);
        EXPECT_LT(std::abs(click->samples.back()), 0.03f) << toRaw(timbre);
    }
    // A sample rate of 0 leaves no frames, and the synthesis then returns a null click, not one
    // with an empty list of samples.
    EXPECT_EQ(metronomeClickFrames(MetronomeTimbre::beep, 0), 0u);
    EXPECT_FALSE(synthesizeMetronomeClick(MetronomeTimbre::beep, MetronomeAccent::weak, 1.0f, 0));

    const MetronomeClick beep =
        synthesizeMetronomeClick(MetronomeTimbre::beep, MetronomeAccent::medium, 1.0f);
    // The indexes run from the first sample, where the sine is 0, to 16051, the last of the beep's
    // 16052. At 2205 the time is 0.05 s: the envelope has fallen to about 0.57, and the medium
    // gain of 0.72 brings that to about 0.41.
    for (std::size_t i : {0u, 1u, 100u, 2205u, 9000u, 16051u}) {
        // The expected value is worked out in float on purpose to keep within 1e-6. At sample 9000
        // the phase is near 1005 radians, where neighbouring floats lie about 6e-5 apart, so a
        // calculation in double could miss the tolerance.
        const float t = float(i) / 44100.0f;
        const float expected = 0.72f * (std::exp(-t / 0.09f) * std::sin(784.0f * 6.283185f * t));
        EXPECT_NEAR(beep->samples[i], expected, 1e-6f) << i;
    }
    // Weak is lower and quieter: 0.45 of the gain at 0.84 of the pitch.
    const MetronomeClick weak = synthesizeMetronomeClick(MetronomeTimbre::beep, MetronomeAccent::weak, 0.5f);
    const float t = 10.0f / 44100.0f;
    // The volume multiplies the accent's gain, 0.5 * 0.45 = 0.225, and the pitch is 784 * 0.84 =
    // 658.56 Hz.
    EXPECT_NEAR(weak->samples[10],
                0.5f * 0.45f * (std::exp(-t / 0.09f) * std::sin(784.0f * 0.84f * 6.283185f * t)), 1e-6f);

    const MetronomeClick silent =
        synthesizeMetronomeClick(MetronomeTimbre::rimshot, MetronomeAccent::strong, 0.0f);
    // Volume 0 still gives a click, unlike the sample rate of 0, and its samples are exact zeros.
    // The assertion ends the test at the first other sample, which spares thousands of repeated
    // failures.
    for (float s : silent->samples) ASSERT_EQ(s, 0.0f);

    // The volume enters the key as a whole percentage, with 50.5 rounded up to 51. Volumes that
    // round to the same percentage therefore share a key.
    EXPECT_EQ(metronomeClickKey(MetronomeTimbre::woodblock, MetronomeAccent::strong, 0.85),
              "woodblock-strong-85");
    EXPECT_EQ(metronomeClickKey(MetronomeTimbre::rimshot, MetronomeAccent::weak, 0.505), "rimshot-weak-51");
}

TEST(MetronomeWidget, IsRegisteredAndRefusesTempoOrBeatsOutOfRange) {
    WidgetRegistry registry;
    registerToolWidgets(registry);
    const std::string identifier = "com.wharfside.widget.metronome";
    const auto metadata = registry.metadata(identifier);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->displayName, "Metronome");
    EXPECT_EQ(metadata->category, "Music");
    EXPECT_EQ(metadata->iconName, "music.note");

    const Uuid widget = Uuid::generate();
    // The stored data has no id, so it cannot be decoded. The factory then gives a default
    // configuration under the widget's own id, and the tempo of 90 is lost with the rest.
    const AnyDockWidget damaged = (*registry.factory(identifier))(widget, bytesFromString("{\"bpm\": 90}"));
    EXPECT_EQ(damaged.id(), widget);
    EXPECT_EQ(std::any_cast<MetronomeConfiguration>(damaged.configuration()).bpm, 120);

    // The keys below are searched with their values and without a space after the colon, so they
    // rely on the compact form that writeJson gives.
    const Json t = registry.automationTemplate(identifier);
    const std::string text = writeJson(t);
    EXPECT_EQ(text.find("backgroundColor"), std::string::npos) << text;
    for (const char* key : {"\"bpm\":120", "\"beatsPerMeasure\":4", "\"subdivision\":\"quarter\"",
                            "\"timbre\":\"woodblock\"", "\"accentFirstBeat\":true", "\"volume\":0.85",
                            "\"showBpmLabel\":true", "\"accentColor\"", "\"id\""})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;

    // This factory is the strict one. It takes the limits themselves, 40 and 240 BPM, 1 and 16
    // beats, but refuses 39.5, although that lies only half a beat below the lowest tempo.
    const auto automation = *registry.automationFactory(identifier);
    // A valid id goes into every input, so that a refusal further down comes from the numbers and
    // not from a missing id.
    const std::string id = "\"id\": \"" + Uuid::generate().toString() + "\"";
    EXPECT_NO_THROW(automation(widget, bytesFromString("{" + id + ", \"bpm\": 240, \"beatsPerMeasure\": 16}"),
                               platform::KnownPaths::look));
    EXPECT_NO_THROW(automation(widget, bytesFromString("{" + id + ", \"bpm\": 40, \"beatsPerMeasure\": 1}"),
                               platform::KnownPaths::look));
    // The assistant's own numbers are checked, before the lenient reading would clamp them.
    for (const char* members :
         {", \"bpm\": 300", ", \"bpm\": 39.5", ", \"beatsPerMeasure\": 0", ", \"beatsPerMeasure\": 17"})
        EXPECT_THROW(
            automation(widget, bytesFromString("{" + id + members + "}"), platform::KnownPaths::look),
            InvalidWidgetConfigurationError)
            << members;
}

}  // namespace
}  // namespace wharfside
