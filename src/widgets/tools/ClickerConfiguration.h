#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/Color.h"
#include "platform/JsonFwd.h"
#include "platform/Uuid.h"
#include "widgets/core/FontSizePreset.h"

namespace wharfside {

// The settings of a click counter, stored with the widget, and its count. Read leniently: only "id"
// must be readable. The count is the store's to change; it is left out of equality and the hash, so
// writing a new count back is no change of settings.
struct ClickerConfiguration {
    static constexpr Color kChipColor{0.16, 0.16, 0.2, 1.0};
    // Counts stay within ±(2^63 − 1), so every count has a magnitude.
    static constexpr std::int64_t kLargestCount = std::numeric_limits<std::int64_t>::max();

    Uuid id = Uuid::generate();
    std::int64_t count = 0;
    std::int64_t step = 1;
    bool allowDecrement = true;
    Color backgroundColor = kChipColor;
    Color textColor = Color::white();
    std::string label;
    bool showLabel = false;
    FontSizePreset fontSizePreset = FontSizePreset::medium;

    // What one click adds: the step, at least 1.
    std::int64_t effectiveStep() const { return step < 1 ? 1 : step; }
    bool showsLabel() const { return showLabel && !label.empty(); }

    friend bool operator==(const ClickerConfiguration& a, const ClickerConfiguration& b);
};

std::string describe(const ClickerConfiguration& configuration);

// `count` plus `amount`, held within ±(2^63 − 1).
std::int64_t saturatedCount(std::int64_t count, std::int64_t amount);
// Decimal digits of the count's magnitude; 0 has one.
int countDigits(std::int64_t count);

template <>
struct Coder<ClickerConfiguration> {
    static ClickerConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const ClickerConfiguration& c);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::ClickerConfiguration> {
    std::size_t operator()(const wharfside::ClickerConfiguration& c) const noexcept;
};
