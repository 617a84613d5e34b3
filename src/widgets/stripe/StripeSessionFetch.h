#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "services/kit/HTTPTransport.h"
#include "widgets/stripe/StripeCacheService.h"
#include "widgets/stripe/StripeDataOptimizer.h"
#include "widgets/stripe/StripeWireTypes.h"

namespace wharfside {

// The payment service's address when the settings name none.
inline constexpr const char* kDefaultStripeAPIBaseURL = "https://api.stripe.com";

// The request of one page of completed checkout sessions created in the period (whole Unix
// seconds, both ends included), after the session `startingAfter` when given. None when the base
// address gives no URL, or one the key may not go to: https, or http to a loopback address only.
std::optional<kit::HTTPRequest> stripeSessionsPageRequest(const std::string& baseURL,
                                                          const std::string& apiKey,
                                                          const FetchStrategy::DateRange& period,
                                                          const std::optional<std::string>& startingAfter);

// What one page's answer says: the page, or why the fetch fails.
std::variant<StripeSessionsResponse, StripeFetchError> stripePageOutcome(const kit::HTTPAnswer& answer);

// A session as the cache keeps it.
CachedSession cachedSessionOf(const StripeCheckoutSession& session);

// One fetch of every period in turn, each page after page, on a thread that may block. The key is
// the fetch's own copy; nothing here logs or keeps it.
struct StripeFetchJob {
    std::shared_ptr<kit::HTTPSession> session;
    std::string baseURL;
    std::string apiKey;
    std::vector<FetchStrategy::DateRange> periods;
    std::shared_ptr<kit::HTTPCancellation> cancellation;
    // Before each period after the first, with its index.
    std::function<void(std::size_t)> periodStarted;
    // Between two pages of a period.
    double pagePause = 0.05;
};

using StripeFetchOutcome = std::variant<std::vector<CachedSession>, StripeFetchError>;
// The sessions of every period (earlier periods and pages first), or the first failure; none when
// the fetch was cancelled.
std::optional<StripeFetchOutcome> runStripeFetch(const StripeFetchJob& job);

}  // namespace wharfside
