#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/StoredNumberRanges.h"
#include "platform/Date.h"

namespace wharfside {

// The live-score requests started on one UTC day.
struct WCDailyCallBudget {
    static constexpr std::int64_t kDailyLimit = storedNumbers::worldCupDailyCalls.maximum;

    std::string dayKeyUTC;
    std::int64_t calls = 0;

    // "2026-06-11": the day in UTC, whatever the machine's zone.
    static std::string dayKey(Date instant);

    friend bool operator==(const WCDailyCallBudget&, const WCDailyCallBudget&) = default;
};

// The day's count of live-score requests, "worldcup_live_budget.json" beside the schedule cache,
// read afresh at every attempt so every run of the program on the same day shares it. The count
// recorded by this store is also kept in memory, and the larger of the two is taken: a file that
// cannot be written still lets the count grow, so the daily limit holds.
class WCBudgetStore {
  public:
    // The application's support folder, whatever moves the docks' files.
    WCBudgetStore();
    // Another folder (tests). A folder that cannot be made is left to fail the writes.
    explicit WCBudgetStore(const std::filesystem::path& folder);
    virtual ~WCBudgetStore() = default;

    const std::filesystem::path& fileURL() const { return fileURL_; }

    // The calls already made on that day: 0 for a file that is missing, unreadable, malformed or of
    // another day, unless this store recorded more.
    virtual std::int64_t callsToday(const std::string& dayKey) const;
    // Keeps the count for the day, in the file when it can be written; never fails.
    virtual void recordCall(std::int64_t count, const std::string& dayKey);

  private:
    std::filesystem::path fileURL_;
    std::optional<WCDailyCallBudget> recorded_;
};

}  // namespace wharfside
