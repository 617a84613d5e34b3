/*
 * Supplies the complete look of a clock, either from a table of built-in themes or from the
 * colours and fonts stored in a configuration. A preset, when there is one, decides everything,
 * and the stored values count only without it. The same theme type can also be written to JSON and
 * read back, its colours passing through `CodableColor` on the way.
 */
#include "widgets/clock/ClockTheme.h"

#include "platform/JsonCoding.h"

namespace wharfside {

namespace {

// Channels and alpha run from 0 to 1, not to 255.
constexpr Color rgb(double red, double green, double blue, double alpha = 1) {
    return {red, green, blue, alpha};
}
constexpr Color grey(double white, double alpha = 1) {
    return {white, white, white, alpha};
}

// The values are matched to the fields of `ClockTheme` by position: primary, secondary and shadow
// colour, shadow radius, background, family, time weight, label weight. Swapping two neighbours of
// the same type, such as the two text colours, still builds but changes the theme, so a reordering
// of the struct must be carried through every case here.
ClockTheme makeTheme(ClockThemePreset preset) {
    using W = FontWeight;
    using F = ClockFontFamily;
    switch (preset) {
        case ClockThemePreset::classic:
            return {Color::white(), grey(0.8), grey(0, 0.3), 3,
                    std::nullopt,   F::system, W::medium,    W::regular};
        case ClockThemePreset::monochrome:
            return {Color::white(), Color::white(), Color::black(), 5,
                    Color::black(), F::monospace,   W::bold,        W::bold};
        case ClockThemePreset::neon:
            return {rgb(0, 1, 1),   rgb(1, 0, 1), rgb(0, 1, 1, 0.8), 10,
                    Color::black(), F::rounded,   W::semibold,       W::medium};
        case ClockThemePreset::minimalist:
            // Shadow alpha and radius are both 0, so this theme has no shadow; `nullopt` leaves
            // the background transparent.
            return {Color::white(), grey(0.7), grey(0, 0), 0, std::nullopt, F::system, W::thin, W::light};
        case ClockThemePreset::professional:
            return {rgb(0.7, 0.85, 1.0), rgb(0.6, 0.7, 0.8), rgb(0, 0.2, 0.4, 0.5), 4,
                    rgb(0.15, 0.2, 0.3), F::system,          W::semibold,           W::medium};
        case ClockThemePreset::retro:
            return {rgb(1.0, 0.6, 0.2),
                    rgb(1.0, 0.5, 0.1),
                    rgb(1.0, 0.4, 0.0, 0.6),
                    8,
                    Color::black(),
                    F::monospace,
                    W::bold,
                    W::semibold};
        case ClockThemePreset::liquidGlass:
            // The background is white at 0.15 alpha, a faint tint that lets what lies behind show
            // through, unlike the opaque black of neon or retro.
            return {Color::white(),  grey(0.95), grey(0, 0.1), 5,
                    grey(1.0, 0.15), F::system,  W::semibold,  W::medium};
    }
    // Reached only by a value outside the enumerators; it gives the struct's default theme.
    return {};
}

}  // namespace

const ClockTheme& ClockTheme::theme(ClockThemePreset preset) {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // may be held. The order must follow the enumerators' numeric values, counted from 0, because
    // the lookup below uses the preset as the index; a new preset needs its entry at the matching
    // place.
    static const ClockTheme themes[] = {
        makeTheme(ClockThemePreset::classic),      makeTheme(ClockThemePreset::monochrome),
        makeTheme(ClockThemePreset::neon),         makeTheme(ClockThemePreset::minimalist),
        makeTheme(ClockThemePreset::professional), makeTheme(ClockThemePreset::retro),
        makeTheme(ClockThemePreset::liquidGlass)};
    return themes[static_cast<int>(preset)];
}

// The views point at string literals and stay valid for the whole run. A value outside the
// enumerators gives an empty view.
std::string_view displayName(ClockThemePreset preset) {
    switch (preset) {
        case ClockThemePreset::classic:
            return "Classic";
        case ClockThemePreset::monochrome:
            return "Monochrome";
        case ClockThemePreset::neon:
            return "Neon";
        case ClockThemePreset::minimalist:
            return "Minimalist";
        case ClockThemePreset::professional:
            return "Professional";
        case ClockThemePreset::retro:
            return "Retro";
        case ClockThemePreset::liquidGlass:
            return "Liquid Glass";
    }
    return {};
}

ClockTheme resolvedTheme(const ClockConfiguration& c) {
    // Returns a copy of the whole preset; colours and fonts stored beside it are not mixed in.
    if (c.themePreset) return ClockTheme::theme(*c.themePreset);
    std::optional<Color> background;
    if (c.backgroundColorCodable) background = c.backgroundColorCodable->color();
    return {c.textColorCodable.color(),
            c.secondaryTextColorCodable.color(),
            c.shadowColorCodable.color(),
            c.shadowIntensity,
            background,
            c.fontFamily,
            c.timeFontWeight,
            c.labelFontWeight};
}

std::string_view themeIdentifier(const ClockConfiguration& c) {
    return c.themePreset ? toRaw(*c.themePreset) : "custom";
}

ClockTheme Coder<ClockTheme>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    ClockTheme theme;
    theme.primaryTextColor = r.required<CodableColor>("primaryTextColor").color();
    theme.secondaryTextColor = r.required<CodableColor>("secondaryTextColor").color();
    theme.shadowColor = r.required<CodableColor>("shadowColor").color();
    // With no value the field keeps its default, an empty optional, which means transparent.
    if (const auto background = r.optional<CodableColor>("backgroundColor"))
        theme.backgroundColor = background->color();
    // The limits come from the configuration's own constant, so a change there reaches decoded
    // themes too.
    theme.shadowIntensity = r.required("shadowIntensity", ClockConfiguration::kShadowIntensityRange);
    theme.fontFamily = r.required<ClockFontFamily>("fontFamily");
    theme.timeFontWeight = r.required<FontWeight>("timeFontWeight");
    theme.labelFontWeight = r.required<FontWeight>("labelFontWeight");
    return theme;
}

// The keys must stay the same as those `decode` asks for, or a written theme could not be read
// back.
Json Coder<ClockTheme>::encode(const ClockTheme& theme) {
    std::optional<CodableColor> background;
    if (theme.backgroundColor) background = CodableColor::from(*theme.backgroundColor);
    return JsonObject()
        .set("primaryTextColor", CodableColor::from(theme.primaryTextColor))
        .set("secondaryTextColor", CodableColor::from(theme.secondaryTextColor))
        .set("shadowColor", CodableColor::from(theme.shadowColor))
        .setIfPresent("backgroundColor", background)
        .set("shadowIntensity", theme.shadowIntensity)
        .set("fontFamily", theme.fontFamily)
        .set("timeFontWeight", theme.timeFontWeight)
        .set("labelFontWeight", theme.labelFontWeight);
}

}  // namespace wharfside
