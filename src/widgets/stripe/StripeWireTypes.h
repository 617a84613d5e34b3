#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/JsonFwd.h"

namespace wharfside {

// One checkout session as the payment service lists it. Amounts are in the currency's smallest
// unit; `created` is whole Unix seconds.
struct StripeCheckoutSession {
    std::string id;
    std::string object;
    std::optional<std::int64_t> amountSubtotal;
    std::int64_t amountTotal = 0;
    std::string currency;
    std::int64_t created = 0;
    std::string status;
    std::string paymentStatus;

    friend bool operator==(const StripeCheckoutSession&, const StripeCheckoutSession&) = default;
};

// One page of the session list; one session that cannot be read fails the page.
struct StripeSessionsResponse {
    std::string object;
    std::vector<StripeCheckoutSession> data;
    bool hasMore = false;
    std::string url;

    friend bool operator==(const StripeSessionsResponse&, const StripeSessionsResponse&) = default;
};

// The body of an error reply.
struct StripeErrorResponse {
    struct StripeError {
        std::string type;
        std::string message;
        std::optional<std::string> code;
        friend bool operator==(const StripeError&, const StripeError&) = default;
    };
    StripeError error;

    friend bool operator==(const StripeErrorResponse&, const StripeErrorResponse&) = default;
};

// Snake-case keys as the service sends them; keys not listed are ignored, a missing or null
// required value fails, an absent optional is left out when writing.
template <>
struct Coder<StripeCheckoutSession> {
    static StripeCheckoutSession decode(JsonView v, const CodingPath& path);
    static Json encode(const StripeCheckoutSession& s);
};
template <>
struct Coder<StripeSessionsResponse> {
    static StripeSessionsResponse decode(JsonView v, const CodingPath& path);
    static Json encode(const StripeSessionsResponse& r);
};
template <>
struct Coder<StripeErrorResponse::StripeError> {
    static StripeErrorResponse::StripeError decode(JsonView v, const CodingPath& path);
    static Json encode(const StripeErrorResponse::StripeError& e);
};
template <>
struct Coder<StripeErrorResponse> {
    static StripeErrorResponse decode(JsonView v, const CodingPath& path);
    static Json encode(const StripeErrorResponse& r);
};

// Why a fetch of sessions failed; its description is what the widget shows in place of the total.
class StripeFetchError : public std::exception {
  public:
    enum class Kind {
        networkError,
        stripeError,
        noAPIKey,
        invalidAPIKey,
        timeout,
        invalidResponse,
        parseError,
        rateLimitExceeded,
        // The key is there but cannot be read now: the keyring is locked, or did not answer.
        keyringLocked,
        keyringUnavailable
    };

    // `detail` is the transport's reason of a network error or the service's message.
    explicit StripeFetchError(Kind kind, std::string detail = {})
        : kind_(kind), detail_(std::move(detail)), description_(describe(kind_, detail_)) {}
    static StripeFetchError networkError(std::string reason) {
        return StripeFetchError(Kind::networkError, std::move(reason));
    }
    static StripeFetchError stripeError(std::string message) {
        return StripeFetchError(Kind::stripeError, std::move(message));
    }

    Kind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    // "Network Error", the service's own message, "Connect Stripe", "Invalid API Key", "Timeout",
    // "Invalid Response", "Parse Error", "Rate Limit", "Keyring locked - open its settings to unlock"
    // or "Keyring not answering".
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const StripeFetchError& a, const StripeFetchError& b) {
        return a.kind_ == b.kind_ && a.detail_ == b.detail_;
    }

  private:
    static std::string describe(Kind kind, const std::string& detail);

    Kind kind_;
    std::string detail_;
    std::string description_;
};

}  // namespace wharfside
