#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Color.h"
#include "platform/Date.h"
#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"
#include "widgets/core/ClockFontFamily.h"
#include "widgets/core/FontSizePreset.h"

namespace wharfside {

namespace platform {
class Clock;
}

// What a click on the revenue widget does.
enum class StripeClickAction { openSettings, openDashboard, noAction };

template <>
struct EnumTraits<StripeClickAction> {
    static constexpr std::string_view name = "StripeClickAction";
    static constexpr std::pair<StripeClickAction, std::string_view> cases[] = {
        {StripeClickAction::openSettings, "openSettings"},
        {StripeClickAction::openDashboard, "openDashboard"},
        {StripeClickAction::noAction, "noAction"}};
};

// Which amount of each checkout session is totalled. The raw texts are also what the page shows.
enum class StripeVolumeType { gross, net };

template <>
struct EnumTraits<StripeVolumeType> {
    static constexpr std::string_view name = "StripeVolumeType";
    static constexpr std::pair<StripeVolumeType, std::string_view> cases[] = {
        {StripeVolumeType::gross, "Gross Volume"}, {StripeVolumeType::net, "Net Volume"}};
};

// The period the widget totals. The raw texts are also what the page shows.
enum class StripeDateRange {
    today,
    weekToDate,
    monthToDate,
    yearToDate,
    oneMonth,
    threeMonths,
    sixMonths,
    oneYear,
    custom
};

template <>
struct EnumTraits<StripeDateRange> {
    static constexpr std::string_view name = "StripeDateRange";
    static constexpr std::pair<StripeDateRange, std::string_view> cases[] = {
        {StripeDateRange::today, "Today"},
        {StripeDateRange::weekToDate, "Week to Date"},
        {StripeDateRange::monthToDate, "Month to Date"},
        {StripeDateRange::yearToDate, "Year to Date"},
        {StripeDateRange::oneMonth, "1 Month"},
        {StripeDateRange::threeMonths, "3 Months"},
        {StripeDateRange::sixMonths, "6 Months"},
        {StripeDateRange::oneYear, "1 Year"},
        {StripeDateRange::custom, "Custom Range"}};
};

struct StripeDateBounds {
    Date start;
    Date end;
    friend bool operator==(const StripeDateBounds&, const StripeDateBounds&) = default;
};

// The period of `range` at `now`, in the local time zone; weeks start on the locale's first day.
// Ends now, except a custom range, which ends at `customEnd` when given. Custom dates are taken as
// they are: neither clamped nor swapped.
StripeDateBounds stripeDateRangeBounds(StripeDateRange range, std::optional<Date> customStart,
                                       std::optional<Date> customEnd, Date now);
StripeDateBounds stripeDateRangeBounds(StripeDateRange range, std::optional<Date> customStart,
                                       std::optional<Date> customEnd, const platform::Clock& clock);

// The settings of one revenue widget. `hasAPIKey` mirrors whether a key is stored: it is written,
// but what a stored configuration says is never believed; the widget registry sets it from the
// application's settings whenever it builds a widget.
struct StripeConfiguration {
    static constexpr const char* kPlaceholderText = "Connect Stripe";

    Uuid id = Uuid::generate();
    std::string text = kPlaceholderText;
    Color textColor = Color::white();
    bool showText = true;
    std::string iconName = "creditcard.fill";
    Color iconColor{99.0 / 255.0, 91.0 / 255.0, 1.0, 1.0};
    bool showIcon = true;
    ClockFontFamily fontFamily = ClockFontFamily::system;
    FontSizePreset fontSizePreset = FontSizePreset::medium;
    std::optional<Color> backgroundColor;
    double refreshInterval = 600;
    StripeClickAction clickAction = StripeClickAction::openSettings;
    bool hasAPIKey = false;
    StripeVolumeType volumeType = StripeVolumeType::gross;
    StripeDateRange dateRange = StripeDateRange::monthToDate;
    std::optional<Date> customStartDate;
    std::optional<Date> customEndDate;
    std::optional<Date> lastFetchDate;

    StripeDateBounds bounds(Date now) const {
        return stripeDateRangeBounds(dateRange, customStartDate, customEndDate, now);
    }

    friend bool operator==(const StripeConfiguration&, const StripeConfiguration&) = default;
};

// The configuration's text in console lines; it holds no secret, only whether a key is stored.
std::string describe(const StripeConfiguration& configuration);

// Lenient where older files lack a field (click action, volume, period, dates, background; the text
// size from the legacy "fontSize" scale), strict for the rest and for unknown enumeration texts.
// Dates are numbers of seconds since 2001-01-01 UTC, as configurations store them.
template <>
struct Coder<StripeConfiguration> {
    static constexpr std::string_view optionalFields[] = {"backgroundColor", "customStartDate",
                                                          "customEndDate", "lastFetchDate"};
    static StripeConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const StripeConfiguration& c);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::StripeConfiguration> {
    std::size_t operator()(const wharfside::StripeConfiguration& c) const noexcept;
};
