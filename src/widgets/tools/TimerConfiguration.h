#pragma once

#include <cstdint>
#include <string>

#include "platform/Color.h"
#include "platform/JsonFwd.h"
#include "platform/Uuid.h"
#include "widgets/core/FontSizePreset.h"

namespace wharfside {

// The settings of a countdown timer, stored with the widget. Read leniently: only "id" must be
// readable; the duration is at least one second and has no upper bound.
struct TimerConfiguration {
    static constexpr Color kCoral{1.0, 0.42, 0.38, 1.0};

    Uuid id = Uuid::generate();
    std::int64_t durationSeconds = 300;
    bool playSoundOnFinish = true;
    bool repeatUntilStopped = false;
    // The name of a chime (see timerSoundResource); any other name plays nothing.
    std::string finishSoundName = "Glass";
    Color accentColor = kCoral;
    std::string label;
    bool showLabel = false;
    FontSizePreset fontSizePreset = FontSizePreset::medium;

    // The duration a countdown counts: at least one second.
    std::int64_t duration() const { return durationSeconds < 1 ? 1 : durationSeconds; }
    // The caption is drawn only when it is switched on and there is one.
    bool showsLabel() const { return showLabel && !label.empty(); }

    friend bool operator==(const TimerConfiguration&, const TimerConfiguration&) = default;
};

std::string describe(const TimerConfiguration& configuration);

template <>
struct Coder<TimerConfiguration> {
    static TimerConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const TimerConfiguration& c);
};

// Whole seconds as the timer shows them: "5:00", "0:07" below an hour, "1:01:01" from an hour on;
// negative seconds show as "0:00".
std::string formatCountdown(std::int64_t seconds);

}  // namespace wharfside
