/*
 * Fetches the completed checkout sessions of a list of periods, page by page, on the calling
 * thread. runStripeFetch builds a request for each page, has the session send it, lets
 * stripePageOutcome sort the answer into a page or an error, and uses the last session's id as the
 * cursor for the next page. It ends with all sessions, with the first error, or with nothing when
 * cancelled. No state is kept between calls, and progress is reported through the job's callback.
 */
#include "widgets/stripe/StripeSessionFetch.h"

#include <QUrlQuery>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/JsonCoding.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

constexpr double kStripeRequestSeconds = 15;
// A page of 100 sessions is some 100 KB; a far larger answer is not the service's.
constexpr std::int64_t kStripeMaximumPageBytes = 8 * 1024 * 1024;

// Drops the fraction: 1700000000.9 becomes 1700000000. The integer cast also matters for the text,
// as QString::number would write a double of this size with an exponent.
QString stripeWholeSeconds(Date date) {
    return QString::number(static_cast<long long>(std::trunc(date.unixSeconds())));
}

template <class T>
std::optional<T> stripeDecoded(const std::string& body) {
    try {
        return decodeJsonText<T>(body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Waits out the pause between pages in small steps, so a cancelled fetch ends soon.
bool stripePauseUnlessCancelled(double seconds, const kit::HTTPCancellation& cancellation) {
    // The steady clock keeps the pause right when the system time is changed. A pause of zero
    // skips the loop and leaves only the last check, which also catches a cancellation during the
    // final step.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (cancellation.isCancelled()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !cancellation.isCancelled();
}

}  // namespace

// Returns nothing when the base address cannot be used. Trailing slashes are cut so the path does
// not start with a double one, and an address with its own query, fragment or user info is
// refused.
std::optional<kit::HTTPRequest> stripeSessionsPageRequest(const std::string& baseURL,
                                                          const std::string& apiKey,
                                                          const FetchStrategy::DateRange& period,
                                                          const std::optional<std::string>& startingAfter) {
    QString base = QString::fromStdString(baseURL).trimmed();
    while (base.endsWith('/')) base.chop(1);
    QUrl url(base + "/v1/checkout/sessions", QUrl::StrictMode);
    if (!url.isValid() || !kit::isPermittedTransferURL(url) || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        return std::nullopt;
    QUrlQuery query;
    query.addQueryItem("limit", "100");
    query.addQueryItem("status", "complete");
    query.addQueryItem("created[gte]", stripeWholeSeconds(period.start));
    query.addQueryItem("created[lte]", stripeWholeSeconds(period.end));
    // The cursor is left out for the first page of a period; later pages start after the session
    // it names.
    if (startingAfter) query.addQueryItem("starting_after", QString::fromStdString(*startingAfter));
    url.setQuery(query);
    kit::HTTPRequest request;
    request.url = url;
    request.method = "GET";
    request.headers.set("Authorization", "Bearer " + apiKey);
    request.headers.set("Accept", "application/json");
    request.timeoutSeconds = kStripeRequestSeconds;
    request.deadlineSeconds = kStripeRequestSeconds;
    request.maximumBodyBytes = kStripeMaximumPageBytes;
    // A redirect is an answer of its own, never followed: the key goes nowhere else.
    request.redirects = kit::RedirectPolicy::none;
    request.description = "The checkout session request";
    return request;
}

// The statuses 429 and 401 are decided before the body is looked at, so they keep their own kind
// even with an empty or unreadable one. For other failures the service's own message is used if
// the body can be decoded.
std::variant<StripeSessionsResponse, StripeFetchError> stripePageOutcome(const kit::HTTPAnswer& answer) {
    using Kind = StripeFetchError::Kind;
    const int status = answer.response.statusCode;
    if (status == 429) return StripeFetchError(Kind::rateLimitExceeded);
    if (status == 401) return StripeFetchError(Kind::invalidAPIKey);
    if (status == 200) {
        if (answer.body.empty()) return StripeFetchError(Kind::invalidResponse);
        auto page = stripeDecoded<StripeSessionsResponse>(answer.body);
        if (!page) return StripeFetchError(Kind::parseError);
        return std::move(*page);
    }
    if (answer.body.empty()) return StripeFetchError(Kind::invalidResponse);
    if (const auto error = stripeDecoded<StripeErrorResponse>(answer.body))
        return StripeFetchError::stripeError(error->error.message);
    return StripeFetchError(Kind::invalidResponse);
}

CachedSession cachedSessionOf(const StripeCheckoutSession& s) {
    return {s.id,
            Date::fromUnixSeconds(static_cast<double>(s.created)),
            s.amountSubtotal,
            s.amountTotal,
            s.currency,
            s.status,
            s.paymentStatus};
}

// An error in any page gives up everything gathered so far, earlier periods included. The caller
// therefore never caches part of a fetch as if it were the whole.
std::optional<StripeFetchOutcome> runStripeFetch(const StripeFetchJob& job) {
    using Kind = StripeFetchError::Kind;
    std::vector<CachedSession> gathered;
    for (std::size_t index = 0; index < job.periods.size(); ++index) {
        // The first period is not reported, since the caller sets the progress for it before the
        // thread starts.
        if (index > 0 && job.periodStarted) job.periodStarted(index);
        std::optional<std::string> startingAfter;
        while (true) {
            auto request =
                stripeSessionsPageRequest(job.baseURL, job.apiKey, job.periods[index], startingAfter);
            if (!request) return StripeFetchError(Kind::invalidResponse);
            if (!job.session) return StripeFetchError::networkError("No HTTP session");
            request->cancellation = job.cancellation;
            kit::HTTPAnswer answer;
            try {
                answer = job.session->data(*request);
            } catch (const kit::TransferError& error) {
                // A cancelled transfer is no error to show: the empty result tells the caller to
                // post nothing.
                if (error.kind() == kit::TransferError::Kind::cancelled) {
                    platform::writeConsoleLine(
                        "[StripeWidget] Request cancelled (normal during widget lifecycle), ignoring error");
                    return std::nullopt;
                }
                if (error.kind() == kit::TransferError::Kind::timedOut)
                    return StripeFetchError(Kind::timeout);
                return StripeFetchError::networkError(error.what());
            } catch (const std::exception& error) {
                return StripeFetchError::networkError(error.what());
            }
            auto outcome = stripePageOutcome(answer);
            if (auto* failure = std::get_if<StripeFetchError>(&outcome)) return std::move(*failure);
            const auto& page = std::get<StripeSessionsResponse>(outcome);
            platform::writeConsoleLine("[StripeWidget] Fetched " + std::to_string(page.data.size()) +
                                       " sessions, has_more: " + (page.hasMore ? "true" : "false"));
            for (const auto& session : page.data) gathered.push_back(cachedSessionOf(session));
            // The check for an empty page guards back() below and ends the loop if the service
            // promises more but sends none. With 250 sessions the pages hold 100, 100 and 50, and
            // the third ends the period.
            if (!page.hasMore || page.data.empty()) break;
            startingAfter = page.data.back().id;
            if (job.cancellation && !stripePauseUnlessCancelled(job.pagePause, *job.cancellation))
                return std::nullopt;
        }
    }
    return gathered;
}

}  // namespace wharfside
