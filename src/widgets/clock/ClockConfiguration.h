#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/CodableColor.h"
#include "model/StoredNumberRanges.h"
#include "platform/Range.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"
#include "widgets/core/ClockFontFamily.h"

namespace wharfside {

enum class ClockTimeFormat { twelve, twentyFour };
enum class ClockLayoutPreset { minimal, standard, detailed, full, custom };
enum class DateFormatStyle { none, short_, long_, custom };
enum class ClockThemePreset { classic, monochrome, neon, minimalist, professional, retro, liquidGlass };
enum class ClockCornerRadiusPreset { sharp, subtle, moderate, rounded, pill };
enum class ClockClickAction { noAction, openSystemPreferences, openClockSettings };
// CSS weights; stored as their numbers, so it has no raw text.
enum class FontWeight { thin = 100, light = 300, regular = 400, medium = 500, semibold = 600, bold = 700 };

template <>
struct EnumTraits<ClockTimeFormat> {
    static constexpr std::string_view name = "ClockTimeFormat";
    static constexpr std::pair<ClockTimeFormat, std::string_view> cases[] = {
        {ClockTimeFormat::twelve, "12h"}, {ClockTimeFormat::twentyFour, "24h"}};
};
template <>
struct EnumTraits<ClockLayoutPreset> {
    static constexpr std::string_view name = "ClockLayoutPreset";
    static constexpr std::pair<ClockLayoutPreset, std::string_view> cases[] = {
        {ClockLayoutPreset::minimal, "minimal"},
        {ClockLayoutPreset::standard, "standard"},
        {ClockLayoutPreset::detailed, "detailed"},
        {ClockLayoutPreset::full, "full"},
        {ClockLayoutPreset::custom, "custom"}};
};
template <>
struct EnumTraits<DateFormatStyle> {
    static constexpr std::string_view name = "DateFormatStyle";
    static constexpr std::pair<DateFormatStyle, std::string_view> cases[] = {
        {DateFormatStyle::none, "none"},
        {DateFormatStyle::short_, "short"},
        {DateFormatStyle::long_, "long"},
        {DateFormatStyle::custom, "custom"}};
};
template <>
struct EnumTraits<ClockThemePreset> {
    static constexpr std::string_view name = "ClockThemePreset";
    static constexpr std::pair<ClockThemePreset, std::string_view> cases[] = {
        {ClockThemePreset::classic, "classic"},
        {ClockThemePreset::monochrome, "monochrome"},
        {ClockThemePreset::neon, "neon"},
        {ClockThemePreset::minimalist, "minimalist"},
        {ClockThemePreset::professional, "professional"},
        {ClockThemePreset::retro, "retro"},
        {ClockThemePreset::liquidGlass, "liquidGlass"}};
};
template <>
struct EnumTraits<ClockCornerRadiusPreset> {
    static constexpr std::string_view name = "ClockCornerRadiusPreset";
    static constexpr std::pair<ClockCornerRadiusPreset, std::string_view> cases[] = {
        {ClockCornerRadiusPreset::sharp, "sharp"},
        {ClockCornerRadiusPreset::subtle, "subtle"},
        {ClockCornerRadiusPreset::moderate, "moderate"},
        {ClockCornerRadiusPreset::rounded, "rounded"},
        {ClockCornerRadiusPreset::pill, "pill"}};
};
template <>
struct EnumTraits<ClockClickAction> {
    static constexpr std::string_view name = "ClockClickAction";
    static constexpr std::pair<ClockClickAction, std::string_view> cases[] = {
        {ClockClickAction::noAction, "none"},
        {ClockClickAction::openSystemPreferences, "system_prefs"},
        {ClockClickAction::openClockSettings, "clock_settings"}};
};

// The corner radius of a preset, in points.
double cornerRadius(ClockCornerRadiusPreset preset);

// A zone of the time-zone database by its identifier; empty for the system's zone.
struct ClockTimezone {
    std::string identifier;
    friend bool operator==(const ClockTimezone&, const ClockTimezone&) = default;
};

// What a clock shows once its layout preset has had its say.
struct ClockVisibleComponents {
    bool showTime = true;
    bool showSeconds = false;
    bool showDate = false;
    bool showWeekday = false;
    bool showTimezone = false;
    bool showTimezoneOffset = false;
    friend bool operator==(const ClockVisibleComponents&, const ClockVisibleComponents&) = default;
};

// The settings of one clock widget, stored in the dock file. The layout preset decides the date
// format whenever it is assigned, so it is set only through `setLayoutPreset`.
struct ClockConfiguration {
    Uuid id = Uuid::generate();
    ClockTimeFormat timeFormat = ClockTimeFormat::twelve;
    bool showSeconds = true;
    // Stored and carried; the clock's size follows the dock's icon size.
    double clockSize = 64.0;
    CodableColor textColorCodable{1, 1, 1, 1};

  private:
    ClockLayoutPreset layoutPreset_ = ClockLayoutPreset::standard;

  public:
    bool showDate = false;
    bool showWeekday = false;
    bool showTimezone = false;
    DateFormatStyle dateFormat = DateFormatStyle::short_;
    ClockTimezone timezone;
    bool showTimezoneLabel = false;
    bool showTimezoneOffset = false;
    ClockFontFamily fontFamily = ClockFontFamily::system;
    FontWeight timeFontWeight = FontWeight::medium;
    FontWeight labelFontWeight = FontWeight::regular;
    std::optional<ClockThemePreset> themePreset = ClockThemePreset::classic;
    CodableColor secondaryTextColorCodable{0.8, 0.8, 0.8, 1};
    CodableColor shadowColorCodable{0, 0, 0, 0.3};
    // Blur of the text's glow; its slider's range, which stored values are held to.
    static constexpr Range<double> kShadowIntensityRange = storedNumbers::clockShadowIntensity;
    double shadowIntensity = 3.0;
    std::optional<CodableColor> backgroundColorCodable;
    double transitionSpeed = 0.3;
    std::optional<std::string> customDateFormat;
    ClockClickAction clickAction = ClockClickAction::noAction;
    ClockCornerRadiusPreset cornerRadiusPreset = ClockCornerRadiusPreset::moderate;

    ClockLayoutPreset layoutPreset() const { return layoutPreset_; }
    // Also sets the date format the preset implies; the custom preset keeps it.
    void setLayoutPreset(ClockLayoutPreset preset);
    ClockVisibleComponents visibleComponents() const;

    friend bool operator==(const ClockConfiguration&, const ClockConfiguration&) = default;
};

// The date format a preset implies; none for the custom preset, which keeps its own.
std::optional<DateFormatStyle> impliedDateFormat(ClockLayoutPreset preset);

// The configuration's text in console lines.
std::string describe(const ClockConfiguration& configuration);

template <>
struct Coder<FontWeight> {
    static FontWeight decode(JsonView v, const CodingPath& path);
    static Json encode(FontWeight weight);
};
template <>
struct Coder<ClockTimezone> {
    static ClockTimezone decode(JsonView v, const CodingPath& path);
    static Json encode(const ClockTimezone& zone);
};
// Every key is required except "showWeekday", "themePreset", "backgroundColorCodable",
// "customDateFormat" and "cornerRadiusPreset"; the date format is then the layout preset's.
template <>
struct Coder<ClockConfiguration> {
    static constexpr std::string_view optionalFields[] = {"themePreset", "backgroundColorCodable",
                                                          "customDateFormat"};
    static ClockConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const ClockConfiguration& c);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::ClockConfiguration> {
    std::size_t operator()(const wharfside::ClockConfiguration& c) const noexcept;
};
