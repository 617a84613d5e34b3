/*
 * Converts checkout sessions, pages of sessions and error replies between JSON and their structs,
 * and words the text for each kind of fetch failure. Decoding is nested: a page reads its sessions
 * through the session coder, and an error reply reads its inner object through the inner coder.
 * Each encoder writes the same keys its decoder reads, so a key changed on one side must change on
 * the other.
 */
#include "widgets/stripe/StripeWireTypes.h"

#include "platform/JsonCoding.h"

namespace wharfside {

StripeCheckoutSession Coder<StripeCheckoutSession>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    StripeCheckoutSession s;
    s.id = r.required<std::string>("id");
    s.object = r.required<std::string>("object");
    // The one field a session may lack. It stays empty rather than becoming 0, so that encode can
    // leave the key out again instead of writing a zero amount.
    s.amountSubtotal = r.optional<std::int64_t>("amount_subtotal");
    s.amountTotal = r.required<std::int64_t>("amount_total");
    s.currency = r.required<std::string>("currency");
    s.created = r.required<std::int64_t>("created");
    s.status = r.required<std::string>("status");
    s.paymentStatus = r.required<std::string>("payment_status");
    return s;
}

Json Coder<StripeCheckoutSession>::encode(const StripeCheckoutSession& s) {
    return JsonObject()
        .set("id", s.id)
        .set("object", s.object)
        .setIfPresent("amount_subtotal", s.amountSubtotal)
        .set("amount_total", s.amountTotal)
        .set("currency", s.currency)
        .set("created", s.created)
        .set("status", s.status)
        .set("payment_status", s.paymentStatus);
}

StripeSessionsResponse Coder<StripeSessionsResponse>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    StripeSessionsResponse page;
    page.object = r.required<std::string>("object");
    page.data = r.required<std::vector<StripeCheckoutSession>>("data");
    page.hasMore = r.required<bool>("has_more");
    page.url = r.required<std::string>("url");
    return page;
}

Json Coder<StripeSessionsResponse>::encode(const StripeSessionsResponse& page) {
    return JsonObject()
        .set("object", page.object)
        .set("data", page.data)
        .set("has_more", page.hasMore)
        .set("url", page.url);
}

StripeErrorResponse::StripeError Coder<StripeErrorResponse::StripeError>::decode(JsonView v,
                                                                                 const CodingPath& path) {
    const ObjectReader r(v, path);
    // The braces fill the members in declaration order. Type and message are both strings, so
    // reordering them in the struct would swap them without a compile error.
    return {r.required<std::string>("type"), r.required<std::string>("message"),
            r.optional<std::string>("code")};
}

Json Coder<StripeErrorResponse::StripeError>::encode(const StripeErrorResponse::StripeError& e) {
    return JsonObject().set("type", e.type).set("message", e.message).setIfPresent("code", e.code);
}

StripeErrorResponse Coder<StripeErrorResponse>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<StripeErrorResponse::StripeError>("error")};
}

Json Coder<StripeErrorResponse>::encode(const StripeErrorResponse& r) {
    return JsonObject().set("error", r.error);
}

// Runs in the constructor's initialiser list and reads kind_ and detail_, so both must stay
// declared before description_. A network error's detail is left out of the text but can still be
// read through detail().
std::string StripeFetchError::describe(Kind kind, const std::string& detail) {
    switch (kind) {
        case Kind::networkError:
            return "Network Error";
        case Kind::stripeError:
            // The service's wording goes out unchanged, so an empty message gives an empty
            // description.
            return detail;
        case Kind::noAPIKey:
            return "Connect Stripe";
        case Kind::invalidAPIKey:
            return "Invalid API Key";
        case Kind::timeout:
            return "Timeout";
        case Kind::invalidResponse:
            return "Invalid Response";
        case Kind::parseError:
            return "Parse Error";
        case Kind::rateLimitExceeded:
            return "Rate Limit";
        case Kind::keyringLocked:
            return "Keyring locked - open its settings to unlock";
        case Kind::keyringUnavailable:
            return "Keyring not answering";
    }
    // Reached only if kind holds a value that is none of the enumerators. The switch has no
    // default, which lets a compiler warn when a new kind is not handled.
    return "Network Error";
}

}  // namespace wharfside
