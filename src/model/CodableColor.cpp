/*
 * Converts between the painted colour, its stored JSON object and a hash. Non-finite components
 * are caught in from, on the way in from a Color; decode takes over the numbers as it reads them.
 */
#include "CodableColor.h"

#include <cmath>

#include "HashCombine.h"
#include "platform/JsonCoding.h"

namespace wharfside {

CodableColor CodableColor::from(const Color& color) {
    // One bad component discards the whole colour: a NaN red with green 0 gives white, not a
    // colour with only red replaced.
    for (double component : {color.red, color.green, color.blue, color.alpha})
        if (!std::isfinite(component)) return CodableColor{};
    return {color.red, color.green, color.blue, color.alpha};
}

CodableColor Coder<CodableColor>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    CodableColor c;
    c.red = r.required<double>("red");
    c.green = r.required<double>("green");
    c.blue = r.required<double>("blue");
    c.alpha = r.required<double>("alpha");
    return c;
}

Json Coder<CodableColor>::encode(const CodableColor& c) {
    return JsonObject().set("red", c.red).set("green", c.green).set("blue", c.blue).set("alpha", c.alpha);
}

}  // namespace wharfside

std::size_t std::hash<wharfside::CodableColor>::operator()(const wharfside::CodableColor& c) const noexcept {
    // Colours that compare equal must hash alike, and -0.0 == 0.0 holds, so both enter the hash as
    // 0.0.
    std::size_t seed = 0;
    // Positive and negative zero are one component value.
    for (double component : {c.red, c.green, c.blue, c.alpha})
        wharfside::hashCombine(seed, component == 0 ? 0.0 : component);
    return seed;
}
