/*
 * Compares, hashes and describes the click counter's settings, converts them to and from JSON, and
 * does the arithmetic on its count. Equality and the hash cover the same eight fields and leave
 * out the count, while JSON and the description include it. A new setting therefore has to be
 * added to equality, the hash, decode, encode and the description together.
 */
#include "widgets/tools/ClickerConfiguration.h"
#include "model/StoredNumberRanges.h"

#include <algorithm>

#include "model/CodableColor.h"
#include "platform/JsonCoding.h"
#include "platform/RawEnum.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

bool operator==(const ClickerConfiguration& a, const ClickerConfiguration& b) {
    return a.id == b.id && a.step == b.step && a.allowDecrement == b.allowDecrement &&
           a.backgroundColor == b.backgroundColor && a.textColor == b.textColor && a.label == b.label &&
           a.showLabel == b.showLabel && a.fontSizePreset == b.fontSizePreset;
}

std::int64_t saturatedCount(std::int64_t count, std::int64_t amount) {
    std::int64_t sum = 0;
    // Addition overflows only when both operands have the same sign, so the sign of the amount
    // tells which limit was passed. The largest count plus 1 stays at the largest count.
    if (__builtin_add_overflow(count, amount, &sum))
        return amount > 0 ? ClickerConfiguration::kLargestCount : -ClickerConfiguration::kLargestCount;
    // One sum fits the type but not the allowed range: the smallest count plus -1 gives -2^63
    // without overflow and is raised back to -(2^63 − 1).
    return sum < -ClickerConfiguration::kLargestCount ? -ClickerConfiguration::kLargestCount : sum;
}

int countDigits(std::int64_t count) {
    // The magnitude of the smallest value does not fit; it has as many digits as the largest.
    std::uint64_t magnitude =
        count < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    int digits = 1;
    // For -120 the magnitude goes from 120 to 12 to 1, and two divisions make three digits. 0
    // skips the loop and keeps its one digit.
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

ClickerConfiguration Coder<ClickerConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    ClickerConfiguration c;
    c.id = r.required<Uuid>("id");
    // Supplies the fallbacks, so they follow the struct's member initialisers. Its own generated
    // id is not used.
    const ClickerConfiguration defaults;
    // A hand-written smallest value has no magnitude; it reads as the smallest count there is.
    c.count = std::max(r.lenient("count", defaults.count), -ClickerConfiguration::kLargestCount);
    c.step = r.lenient("step", defaults.step, storedNumbers::clickerStep);
    c.allowDecrement = r.lenient("allowDecrement", defaults.allowDecrement);
    c.backgroundColor = r.lenient("backgroundColor", CodableColor::from(defaults.backgroundColor)).color();
    c.textColor = r.lenient("textColor", CodableColor::from(defaults.textColor)).color();
    c.label = r.lenient("label", defaults.label);
    c.showLabel = r.lenient("showLabel", defaults.showLabel);
    c.fontSizePreset = r.lenient("fontSizePreset", defaults.fontSizePreset);
    return c;
}

// The keys must match those that decode() reads, because a renamed optional key would come back as
// its default.
Json Coder<ClickerConfiguration>::encode(const ClickerConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("count", c.count)
        .set("step", c.step)
        .set("allowDecrement", c.allowDecrement)
        .set("backgroundColor", encodeJson(CodableColor::from(c.backgroundColor)))
        .set("textColor", encodeJson(CodableColor::from(c.textColor)))
        .set("label", c.label)
        .set("showLabel", c.showLabel)
        .set("fontSizePreset", encodeJson(c.fontSizePreset));
}

// Includes the count, so two configurations that compare equal can have different descriptions.
std::string describe(const ClickerConfiguration& c) {
    return ConfigurationText("ClickerConfiguration")
        .field("id", c.id)
        .field("count", std::to_string(c.count))
        .field("step", std::to_string(c.step))
        .field("allowDecrement", c.allowDecrement ? "true" : "false")
        .field("backgroundColor", c.backgroundColor.hexString())
        .field("textColor", c.textColor.hexString())
        .field("label", c.label)
        .field("showLabel", c.showLabel ? "true" : "false")
        .field("fontSizePreset", toRaw(c.fontSizePreset))
        .str();
}

}  // namespace wharfside

std::size_t std::hash<wharfside::ClickerConfiguration>::operator()(
    const wharfside::ClickerConfiguration& c) const noexcept {
    using namespace wharfside;
    std::size_t seed = 0;
    const auto mix = [&seed](std::size_t value) {
        // Mixing in shifted copies of the running seed makes the result depend on order, so
        // swapping the chip and number colours normally gives another hash.
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(std::hash<Uuid>{}(c.id));
    mix(std::hash<std::int64_t>{}(c.step));
    mix(c.allowDecrement);
    mix(std::hash<CodableColor>{}(CodableColor::from(c.backgroundColor)));
    mix(std::hash<CodableColor>{}(CodableColor::from(c.textColor)));
    mix(std::hash<std::string>{}(c.label));
    mix(c.showLabel);
    mix(std::hash<std::string_view>{}(toRaw(c.fontSizePreset)));
    return seed;
}
