// The strict reader of URL messages and the check of a reply's target.
#include <gtest/gtest.h>

#include "parley/pairing/IntegrationMessages.h"

namespace wharfside::testing {
namespace {

using parley::isAcceptableCallback;
using parley::parseURLMessage;
using Fields = std::map<std::string, std::string>;

const std::set<std::string> kNames = {"request", "port"};

TEST(URLMessage, ReadsOnlyExactlyTheExpectedMessage) {
    EXPECT_EQ(parseURLMessage("parley-spike-consumer://endpoint?port=80&request=R1", "parley-spike-consumer",
                              "endpoint", kNames),
              (Fields{{"port", "80"}, {"request", "R1"}}));
    EXPECT_EQ(parseURLMessage("parley-spike-consumer://endpoint?request=R1&port=80", "parley-spike-consumer",
                              "endpoint", kNames),
              (Fields{{"port", "80"}, {"request", "R1"}}))
        << "items in either order";
    const char* refused[] = {
        "PARLEY-spike-consumer://endpoint?port=80&request=R1",       // scheme in another case
        "parley-spike-consumer://Endpoint?port=80&request=R1",       // host in another case
        "parley-spike-consumer://endpoint/?port=80&request=R1",      // a "/" path
        "parley-spike-consumer://endpoint?port=80&request=R1#",      // an empty fragment
        "parley-spike-consumer://endpoint:99?port=80&request=R1",    // a port
        "parley-spike-consumer://user@endpoint?port=80&request=R1",  // a user
        "parley-spike-consumer://endpoint?port=80&request=R1&x=1",   // a third item
        "parley-spike-consumer://endpoint?port=80&port=81",          // "port" twice, "request" missing
        "parley-spike-consumer://endpoint?Port=80&request=R1",       // a name in another case
        "parley-spike-consumer://endpoint?port=80&request",          // an item without "="
        "parley-spike-consumer://endpoint",                          // no query
        "parley-spike-consumer://endpoint?port=80&request=%ZZ",      // a broken escape
    };
    for (const char* url : refused)
        EXPECT_EQ(parseURLMessage(url, "parley-spike-consumer", "endpoint", kNames), std::nullopt) << url;
    // "=" with nothing after it is the empty text.
    EXPECT_EQ(parseURLMessage("parley-spike-consumer://endpoint?port=&request=R1", "parley-spike-consumer",
                              "endpoint", kNames),
              (Fields{{"port", ""}, {"request", "R1"}}));
}

TEST(URLMessage, HoldsAt2048BytesAndValuesOf512DecodedBytes) {
    // 2048 bytes of URL in values within their limit: read; one more byte: refused.
    std::string url = "parley-spike-consumer://m?a=" + std::string(500, 'a') + "&b=" + std::string(500, 'b') +
                      "&c=" + std::string(500, 'c') + "&d=";
    url += std::string(2048 - url.size(), 'd');
    ASSERT_EQ(url.size(), 2048u);
    EXPECT_TRUE(parseURLMessage(url, "parley-spike-consumer", "m", {"a", "b", "c", "d"}));
    EXPECT_FALSE(parseURLMessage(url + "d", "parley-spike-consumer", "m", {"a", "b", "c", "d"}));

    const auto value = [](const std::string& text) {
        return parseURLMessage("p://h?v=" + text, "p", "h", {"v"});
    };
    EXPECT_EQ(value(std::string(512, 'v')), (Fields{{"v", std::string(512, 'v')}}));
    EXPECT_EQ(value(std::string(513, 'v')), std::nullopt);
    // Counted after decoding: "é€" as nine escapes is 5 bytes, "%41" is one.
    std::string escaped;
    for (int i = 0; i < 170; ++i) escaped += "%E2%82%AC";  // 510 bytes once decoded
    EXPECT_EQ(value(escaped + "%41%42")->at("v").size(), 512u);
    EXPECT_EQ(value(escaped + "%41%42%43"), std::nullopt);
    // The connect handshake's own reader keeps its larger limits.
    EXPECT_TRUE(parley::messageFields("p://h?v=" + std::string(6000, 'v'), "p", "h", {"v"}));
}

TEST(URLMessage, AcceptsCallbacksOnlyFromAValidAllowedSet) {
    EXPECT_TRUE(isAcceptableCallback("com.example.App", std::nullopt));
    EXPECT_TRUE(isAcceptableCallback("a", std::nullopt));
    EXPECT_FALSE(isAcceptableCallback("com.example_app", std::nullopt));
    EXPECT_FALSE(isAcceptableCallback("", std::nullopt));
    EXPECT_FALSE(isAcceptableCallback(std::string(256, 'a'), std::nullopt));

    std::set<std::string> sixtyFour;
    for (int i = 0; i < 64; ++i) sixtyFour.insert("com.example.App" + std::to_string(i));
    EXPECT_TRUE(isAcceptableCallback("com.example.App7", sixtyFour));
    EXPECT_FALSE(isAcceptableCallback("com.example.Other", sixtyFour));
    auto sixtyFive = sixtyFour;
    sixtyFive.insert("com.example.App64");
    EXPECT_FALSE(isAcceptableCallback("com.example.App7", sixtyFive))
        << "65 entries refuse even a listed one";
    EXPECT_FALSE(
        isAcceptableCallback("com.example.App", std::set<std::string>{"com.example.App", "with space"}));
    EXPECT_FALSE(isAcceptableCallback("com.example.App", std::set<std::string>{}));
    EXPECT_FALSE(isAcceptableCallback("com.example.app", std::set<std::string>{"com.example.App"}))
        << "compared in its letter case";
}

}  // namespace
}  // namespace wharfside::testing
