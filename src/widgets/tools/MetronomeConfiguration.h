#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/StoredNumberRanges.h"
#include "platform/Color.h"
#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// How many clicks divide one beat: its position in this order plus one.
enum class MetronomeSubdivision { quarter, eighth, triplet, sixteenth };
// The five synthesised click sounds.
enum class MetronomeTimbre { woodblock, beep, click, cowbell, rimshot };
// The loudness of one click; never stored.
enum class MetronomeAccent { strong, medium, weak };

template <>
struct EnumTraits<MetronomeSubdivision> {
    static constexpr std::string_view name = "MetronomeSubdivision";
    static constexpr std::pair<MetronomeSubdivision, std::string_view> cases[] = {
        {MetronomeSubdivision::quarter, "quarter"},
        {MetronomeSubdivision::eighth, "eighth"},
        {MetronomeSubdivision::triplet, "triplet"},
        {MetronomeSubdivision::sixteenth, "sixteenth"}};
};

template <>
struct EnumTraits<MetronomeTimbre> {
    static constexpr std::string_view name = "MetronomeTimbre";
    static constexpr std::pair<MetronomeTimbre, std::string_view> cases[] = {
        {MetronomeTimbre::woodblock, "woodblock"},
        {MetronomeTimbre::beep, "beep"},
        {MetronomeTimbre::click, "click"},
        {MetronomeTimbre::cowbell, "cowbell"},
        {MetronomeTimbre::rimshot, "rimshot"}};
};

template <>
struct EnumTraits<MetronomeAccent> {
    static constexpr std::string_view name = "MetronomeAccent";
    static constexpr std::pair<MetronomeAccent, std::string_view> cases[] = {
        {MetronomeAccent::strong, "strong"},
        {MetronomeAccent::medium, "medium"},
        {MetronomeAccent::weak, "weak"}};
};

constexpr int clicksPerBeat(MetronomeSubdivision subdivision) {
    return static_cast<int>(subdivision) + 1;
}

// The settings of a metronome widget, stored with the widget. Read leniently: only "id" must be
// readable; the tempo is kept within 40...240, the measure within 1...16 beats and the volume within
// 0...1. A configuration made in memory is used as it is; what divides by the tempo or the beats
// takes at least 1.
struct MetronomeConfiguration {
    static constexpr int kMinimumBPM = storedNumbers::metronomeTempo.minimum;
    static constexpr int kMaximumBPM = storedNumbers::metronomeTempo.maximum;
    static constexpr int kMinimumBeats = storedNumbers::metronomeBeats.minimum;
    static constexpr int kMaximumBeats = storedNumbers::metronomeBeats.maximum;
    static constexpr Color kAmber{1.0, 0.72, 0.2, 1.0};

    Uuid id = Uuid::generate();
    int bpm = 120;
    int beatsPerMeasure = 4;
    MetronomeSubdivision subdivision = MetronomeSubdivision::quarter;
    MetronomeTimbre timbre = MetronomeTimbre::woodblock;
    bool accentFirstBeat = true;
    double volume = 0.85;
    bool showBpmLabel = true;
    Color accentColor = kAmber;
    // Stored and compared; the dock view does not draw it.
    std::optional<Color> backgroundColor;

    // Clicks are numbered from 0 at the start of playing; negative indexes count back from there.
    MetronomeAccent accent(long long click) const;
    // The 0-based beat of the measure the click falls on.
    int beat(long long click) const;
    // Beats per measure as the views and the engine count them: at least 1.
    int beatCount() const { return beatsPerMeasure < 1 ? 1 : beatsPerMeasure; }

    friend bool operator==(const MetronomeConfiguration&, const MetronomeConfiguration&) = default;
};

std::string describe(const MetronomeConfiguration& configuration);

template <>
struct Coder<MetronomeConfiguration> {
    static MetronomeConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const MetronomeConfiguration& c);
};

// Estimates a tempo from taps: the mean of the gaps between the kept taps. A pause longer than the
// reset interval starts a new series; only the newest `maxTaps` taps count.
struct TapTempoCalculator {
    std::vector<double> timestamps;
    std::size_t maxTaps = 6;
    double resetInterval = 2.0;

    TapTempoCalculator() = default;
    TapTempoCalculator(std::size_t maxTaps, double resetInterval)
        : maxTaps(maxTaps), resetInterval(resetInterval) {}

    // A tap at `seconds` on a monotonic clock: the tempo in BPM, unclamped, once two taps of one
    // series are known.
    std::optional<int> registerTap(double seconds);
};

}  // namespace wharfside
