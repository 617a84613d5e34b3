/*
 * Checks how the Stripe wire structs are read from and written to JSON, and which text a fetch
 * error shows. Two builders make a complete session and a list page around sessions. The tests
 * decode these as they are, then take out or null single keys to tell the required ones from the
 * optional subtotal.
 */
#include <gtest/gtest.h>

#include "platform/JsonCoding.h"
#include "widgets/stripe/StripeWireTypes.h"

namespace wharfside {
namespace {

// Returns a fresh object on each call, so a test can break one key without touching another
// session. The customer_email key is not among the eight values the first test compares, so
// decoding has to accept a key beyond those.
Json sessionJson(const char* id) {
    return Json{{"id", id},
                {"object", "checkout.session"},
                {"amount_subtotal", 1000},
                {"amount_total", 1250},
                {"currency", "eur"},
                {"created", 1717000000},
                {"status", "complete"},
                {"payment_status", "paid"},
                {"customer_email", "a@example.com"}};
}

Json pageJson(std::vector<Json> sessions, bool hasMore = false) {
    return Json{
        {"object", "list"}, {"data", sessions}, {"has_more", hasMore}, {"url", "/v1/checkout/sessions"}};
}

TEST(StripeWireTypesTest, PagesReadAndWriteTheServicesKeys) {
    const auto page =
        decodeJson<StripeSessionsResponse>(pageJson({sessionJson("cs_1"), sessionJson("cs_2")}, true));
    ASSERT_EQ(page.data.size(), 2u);
    EXPECT_TRUE(page.hasMore);
    // The subtotal 1000 and the total 1250 differ on purpose of the comparison: fields read in
    // swapped order would not be equal.
    EXPECT_EQ(page.data[0], (StripeCheckoutSession{"cs_1", "checkout.session", 1000, 1250, "eur", 1717000000,
                                                   "complete", "paid"}));
    EXPECT_TRUE(decodeJson<StripeSessionsResponse>(pageJson({})).data.empty());

    // A missing or null subtotal is absent, and stays out when written.
    for (const bool null : {true, false}) {
        Json session = sessionJson("cs_3");
        if (null)
            session["amount_subtotal"] = nullptr;
        else
            session.erase("amount_subtotal");
        const auto read = decodeJson<StripeCheckoutSession>(session);
        EXPECT_FALSE(read.amountSubtotal);
        EXPECT_FALSE(encodeJson(read).contains("amount_subtotal"));
    }
    // Writing and reading the whole page back covers has_more and the list as well as the
    // sessions' own fields.
    EXPECT_EQ(decodeJson<StripeSessionsResponse>(encodeJson(page)), page);
}

TEST(StripeWireTypesTest, OneBrokenSessionFailsThePage) {
    for (const char* key : {"payment_status", "amount_total", "created", "id"}) {
        Json broken = sessionJson("cs_2");
        broken.erase(key);
        // The intact session comes first, so a decoder that kept what it had read so far would
        // return one session here instead of throwing.
        EXPECT_THROW(decodeJson<StripeSessionsResponse>(pageJson({sessionJson("cs_1"), broken})), DecodeError)
            << key;
        broken = sessionJson("cs_2");
        // For these keys null counts as missing, whereas a null subtotal is simply absent.
        broken[key] = nullptr;
        EXPECT_THROW(decodeJson<StripeSessionsResponse>(pageJson({broken})), DecodeError) << key;
    }
    // An empty list is fine in itself; what this page lacks is has_more and url.
    EXPECT_THROW(decodeJson<StripeSessionsResponse>(Json{{"object", "list"}, {"data", Json::array()}}),
                 DecodeError);
}

TEST(StripeWireTypesTest, ErrorBodiesAndDescriptions) {
    const auto body = decodeJson<StripeErrorResponse>(
        Json{{"error", {{"type", "invalid_request_error"}, {"message", "No such parameter: 'x'"}}}});
    EXPECT_FALSE(body.error.code);
    EXPECT_EQ(StripeFetchError::stripeError(body.error.message).errorDescription(), "No such parameter: 'x'");
    // An empty message stays empty and is not replaced by one of the fixed texts below.
    EXPECT_EQ(StripeFetchError::stripeError("").errorDescription(), "");
    EXPECT_THROW(decodeJson<StripeErrorResponse>(Json{{"error", {{"type", "api_error"}}}}), DecodeError);

    using Kind = StripeFetchError::Kind;
    const std::pair<Kind, const char*> descriptions[] = {
        {Kind::networkError, "Network Error"},       {Kind::noAPIKey, "Connect Stripe"},
        {Kind::invalidAPIKey, "Invalid API Key"},    {Kind::timeout, "Timeout"},
        {Kind::invalidResponse, "Invalid Response"}, {Kind::parseError, "Parse Error"},
        {Kind::rateLimitExceeded, "Rate Limit"}};
    for (const auto& [kind, text] : descriptions) {
        // The detail handed to the constructor must not reach the text: both accessors give the
        // fixed wording of the kind.
        const StripeFetchError error(kind, "connection refused");
        EXPECT_EQ(error.errorDescription(), text);
        EXPECT_STREQ(error.what(), text);
    }
}

}  // namespace
}  // namespace wharfside
