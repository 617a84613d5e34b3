#include "widgets/worldcup/WCBudgetStore.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/JsonCoding.h"
#include "platform/Paths.h"

namespace wharfside {

template <>
struct Coder<WCDailyCallBudget> {
    static WCDailyCallBudget decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        return {r.required<std::string>("dayKeyUTC"), r.required("calls", storedNumbers::worldCupDailyCalls)};
    }
    static Json encode(const WCDailyCallBudget& b) {
        return JsonObject().set("dayKeyUTC", b.dayKeyUTC).set("calls", b.calls);
    }
};

std::string WCDailyCallBudget::dayKey(Date instant) {
    const double whole = std::floor(instant.unixSeconds());
    // Far beyond any calendar's years counts as the epoch rather than overflowing.
    const auto unix = static_cast<std::int64_t>(std::isfinite(whole) && std::fabs(whole) < 1e15 ? whole : 0);
    const std::chrono::sys_seconds at{std::chrono::seconds(unix)};
    const std::chrono::year_month_day date(std::chrono::floor<std::chrono::days>(at));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

WCBudgetStore::WCBudgetStore() : WCBudgetStore(platform::Paths::applicationSupport()) {}

WCBudgetStore::WCBudgetStore(const std::filesystem::path& folder)
    : fileURL_(folder / "worldcup_live_budget.json") {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

std::int64_t WCBudgetStore::callsToday(const std::string& dayKey) const {
    std::int64_t calls = 0;
    // A day's count of calls: a file of more is none of ours.
    if (const auto text = platform::readWholeFile(fileURL_, 64 * 1024)) {
        try {
            const auto stored = decodeJsonText<WCDailyCallBudget>(*text);
            if (stored.dayKeyUTC == dayKey) calls = stored.calls;
        } catch (const DecodeError&) {
            // A file that does not read counts as no calls.
        }
    }
    if (recorded_ && recorded_->dayKeyUTC == dayKey) calls = std::max(calls, recorded_->calls);
    return calls;
}

void WCBudgetStore::recordCall(std::int64_t count, const std::string& dayKey) {
    if (!recorded_ || recorded_->dayKeyUTC != dayKey || recorded_->calls < count) recorded_ = {dayKey, count};
    try {
        platform::writeFileAtomically(fileURL_, writeJson(encodeJson(WCDailyCallBudget{dayKey, count})));
    } catch (const std::exception&) {
        // The count in memory still holds the limit for this run.
    }
}

}  // namespace wharfside
