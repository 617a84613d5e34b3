/*
 * Checks the text forms that two apps exchange while they connect, and the key material bound to
 * that exchange. Scopes travel as base64 of a JSON list inside a URL query; URLComponents and
 * queryItems take a URL apart, and messageFields adds the rules for scheme, host, key set and
 * sizes. Writers are tested by reading their output back, readers with tables of good and bad
 * text. The last two tests cover waiting for a reply on a BoundedChannel and the transcript from
 * which both ends derive the same credential.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../ParleyTestSupport.h"
#include "parley/pairing/ConnectionTranscript.h"
#include "parley/pairing/IntegrationMessages.h"

namespace wharfside::parley {
namespace {

using testing::parleyFailureOf;

// The exact key set of a connect message. messageFields refuses a query that lacks one of these,
// repeats one or adds another, so the test URLs below name all six unless the case is about that.
const std::set<std::string> kConnectKeys = {"consumer", "key", "origin", "replacing", "request", "scopes"};

// Builds distinct scopes of an exact length: number 10 at length 8 gives "10.sssss". The number
// keeps them apart, since equal strings would collapse in the set and the count would be short.
// The length must be at least that of the number and its dot, or the subtraction wraps around.
std::set<std::string> numberedScopes(int count, std::size_t length = 8) {
    std::set<std::string> scopes;
    for (int i = 0; i < count; ++i) {
        std::string scope = std::to_string(i) + ".";
        scopes.insert(scope + std::string(length - scope.size(), 's'));
    }
    return scopes;
}

// The query is pasted in as it stands, without escaping, so that cases can pass broken escapes and
// raw spaces.
std::string connectURL(const std::string& query) {
    return "parley-spike-provider://integration-connect?" + query;
}

// A complete query. The key value is escaped, with %2B, %2F and %3D for plus, slash and equals
// sign, while the scopes value ends in a bare equals sign, which has to survive the split into
// name and value.
const std::string kItems =
    "consumer=com.example.consumer&key=AAAA%2B%2F%3D&origin=&replacing=&"
    "request=3F2504E0-4F89-11D3-9A0C-0305E82C3301&scopes=WyJhIl0=";

// The encoding must be the same at both ends, so order and escaping are fixed: scopes are sorted
// and a slash is written as \/ in the JSON before base64 is applied.
TEST(IntegrationMessages, ScopesEncodeAsTheBase64OfTheirSortedJSON) {
    EXPECT_EQ(encodeScopes({"wharfside.docks.read", "a/b"}),
              base64Encode(bytesFromString(R"(["a\/b","wharfside.docks.read"])")));
    const std::set<std::string> forwards{"x", "y", "z"};
    const std::set<std::string> backwards{"z", "y", "x"};
    EXPECT_EQ(encodeScopes(forwards), encodeScopes(backwards));

    // encodeScopes throws for a set it cannot send. It takes 1 to 32 scopes of 1 to 128 bytes, and
    // both upper bounds are inclusive.
    EXPECT_EQ(parleyFailureOf([] { encodeScopes({}); }), ParleyError::invalidMessage);
    EXPECT_EQ(parleyFailureOf([] { encodeScopes(numberedScopes(33)); }), ParleyError::invalidMessage);
    EXPECT_EQ(parleyFailureOf([] { encodeScopes(numberedScopes(32)); }), std::nullopt);
    EXPECT_EQ(parleyFailureOf([] { encodeScopes({std::string(129, 's')}); }), ParleyError::invalidMessage);
    EXPECT_EQ(parleyFailureOf([] { encodeScopes({std::string(128, 's')}); }), std::nullopt);
    EXPECT_EQ(parleyFailureOf([] { encodeScopes({""}); }), ParleyError::invalidMessage);
    // 32 scopes of 128 bytes pass one by one, but their JSON is over 4096 bytes.
    EXPECT_EQ(parleyFailureOf([] { encodeScopes(numberedScopes(32, 128)); }), ParleyError::invalidMessage);
}

TEST(IntegrationMessages, ReceivedScopesNeedNotBeCanonicalButMustBeASet) {
    // Goes around encodeScopes, whose own checks would refuse most of these lists.
    const auto encoded = [](const std::string& json) { return base64Encode(bytesFromString(json)); };
    EXPECT_EQ(decodeScopes(encodeScopes({"a", "b/c"})), (std::set<std::string>{"a", "b/c"}));
    // Spaces and unsorted order are accepted on reading, so encoding a decoded set need not give
    // back the received text.
    EXPECT_EQ(decodeScopes(encoded(R"([ "b", "a" ])")), (std::set<std::string>{"a", "b"}));
    // Bad input from the other side gives nullopt here, where encodeScopes throws. A repeated
    // scope is refused rather than merged, and the base64 must have its padding and nothing after
    // it, not even a newline.
    for (const std::string& text :
         {encoded(R"(["a","a"])"), encoded("[]"), encoded(R"({"a":1})"), encoded(R"(["a",1])"),
          encoded("[\"" + std::string(129, 's') + "\"]"), std::string("WyJhIl0"), std::string("WyJhIl0=\n"),
          std::string("not base64")})
        EXPECT_EQ(decodeScopes(text), std::nullopt) << text;
}

TEST(IntegrationMessages, AMessageHasExactlyTheExpectedShape) {
    const auto fields =
        messageFields(connectURL(kItems), "parley-spike-provider", "integration-connect", kConnectKeys);
    ASSERT_TRUE(fields);
    // Values come back with their escapes decoded.
    EXPECT_EQ(fields->at("key"), "AAAA+/=");
    EXPECT_EQ(fields->at("origin"), "");
    // Only the first equals sign of an item divides it; later ones belong to the value.
    EXPECT_EQ(fields->at("scopes"), "WyJhIl0=");

    struct Case {
        const char* name;
        std::string url;
        bool read;
    };
    // Order of items is free, but the rest is strict. The scheme is compared with its case, and
    // even an empty fragment, a lone # at the end, is refused. "origin=" is an empty value and
    // allowed, while "consumer" with no equals sign has no value and fails the message.
    const Case cases[] = {
        {"items in another order",
         connectURL("scopes=WyJhIl0=&request=R&replacing=&origin=&key=K&consumer=C"), true},
        {"a plus sign stays one", connectURL("consumer=a+b&key=K&origin=&replacing=&request=R&scopes=S"),
         true},
        {"scheme in capitals", "PARLEY-SPIKE-PROVIDER://integration-connect?" + kItems, false},
        {"another host", "parley-spike-provider://integration-ready?" + kItems, false},
        {"a user", "parley-spike-provider://me@integration-connect?" + kItems, false},
        {"a port", "parley-spike-provider://integration-connect:80?" + kItems, false},
        {"a path", "parley-spike-provider://integration-connect/x?" + kItems, false},
        {"a fragment", connectURL(kItems) + "#", false},
        {"no query", "parley-spike-provider://integration-connect", false},
        {"an extra item", connectURL(kItems + "&extra=1"), false},
        {"a repeated item", connectURL(kItems + "&key=K"), false},
        {"a missing item", connectURL("consumer=C&key=K&origin=&replacing=&request=R"), false},
        {"an item without a value", connectURL("consumer&key=K&origin=&replacing=&request=R&scopes=S"),
         false},
        {"a broken escape", connectURL("consumer=%G1&key=K&origin=&replacing=&request=R&scopes=S"), false},
        {"a space", connectURL("consumer=a b&key=K&origin=&replacing=&request=R&scopes=S"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            messageFields(c.url, "parley-spike-provider", "integration-connect", kConnectKeys).has_value(),
            c.read)
            << c.name;
    // A plus sign is not read as a space, as form decoding would do; base64 values that hold a
    // bare plus depend on this.
    EXPECT_EQ(messageFields(connectURL("consumer=a+b&key=K&origin=&replacing=&request=R&scopes=S"),
                            "parley-spike-provider", "integration-connect", kConnectKeys)
                  ->at("consumer"),
              "a+b");
}

TEST(IntegrationMessages, TheURLAndEachValueHaveTheirLimits) {
    const auto urlWithValue = [](std::size_t valueBytes) {
        // The other items take 97 bytes with the scheme and host, so a value of 6145 makes a URL
        // of 6242 bytes. That is below the URL limit of 8192, which leaves the value limit as the
        // only reason to refuse it.
        return connectURL("consumer=C&key=K&origin=&replacing=&request=R&scopes=" +
                          std::string(valueBytes, 's'));
    };
    const auto read = [](const std::string& url) {
        return messageFields(url, "parley-spike-provider", "integration-connect", kConnectKeys).has_value();
    };
    EXPECT_TRUE(read(urlWithValue(6144)));
    EXPECT_FALSE(read(urlWithValue(6145)));
    // The limit counts the decoded value: 6144 bytes written as escapes are read.
    std::string escaped;
    for (int i = 0; i < 2000; ++i) escaped += "%2B";
    EXPECT_TRUE(read(connectURL("consumer=C&key=K&origin=&replacing=&request=R&scopes=" + escaped)));

    const auto urlOfLength = [](std::size_t length) {
        // Works out the padding from the URL with two empty values, 96 bytes. For 8192 that leaves
        // 8096, split into 6000 for consumer and 2096 for scopes, so that neither value passes
        // 6144 and only the length of the URL is tested. The length asked for must not be below
        // 96.
        const std::size_t bare = connectURL("consumer=&key=K&origin=&replacing=&request=R&scopes=").size();
        const std::size_t extra = length - bare;
        const std::size_t first = std::min<std::size_t>(extra, 6000);
        return connectURL("consumer=" + std::string(first, 'c') +
                          "&key=K&origin=&replacing=&request=R&scopes=" + std::string(extra - first, 's'));
    };
    // Guards the helper's own arithmetic; a wrong length would make the two checks below
    // meaningless.
    ASSERT_EQ(urlOfLength(8193).size(), 8193u);
    EXPECT_TRUE(read(urlOfLength(8192)));
    EXPECT_FALSE(read(urlOfLength(8193)));
}

TEST(IntegrationMessages, WrittenMessagesReadBack) {
    // The error text holds characters that would end or split an item if written bare, such as &,
    // = and #, so reading it back proves that messageURL escapes them.
    const std::map<std::string, std::string> items = {{"request", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"},
                                                      {"error", "a+b/c=d&e%f g#h?"}};
    const std::string url = messageURL("parley-spike-consumer", "integration-error", items);
    // Items are written in the key order of the map, so error comes before request although
    // request is listed first.
    EXPECT_TRUE(url.starts_with("parley-spike-consumer://integration-error?error="));
    EXPECT_EQ(messageFields(url, "parley-spike-consumer", "integration-error", {"request", "error"}), items);
}

TEST(IntegrationMessages, PortsAndSecondsReadAsTheMessagesWriteThem) {
    // A plus sign and leading zeros are allowed, and the result must lie in 1 to 65535. The
    // 20-digit number does not fit in 64 bits, so overflow has to be noticed rather than wrapped
    // into a port. Spaces and trailing letters refuse the text as a whole.
    const struct {
        const char* text;
        std::optional<std::uint16_t> port;
    } ports[] = {{"80", 80},   {"+80", 80},
                 {"0080", 80}, {"65535", 65535},
                 {"1", 1},     {"0", {}},
                 {"-0", {}},   {"65536", {}},
                 {"80a", {}},  {"", {}},
                 {"+", {}},    {" 80", {}},
                 {"-80", {}},  {"99999999999999999999", {}}};
    for (const auto& c : ports) EXPECT_EQ(readPort(c.text), c.port) << c.text;

    // Decimal, exponent and hexadecimal forms are read; 0x1p3 is 1 * 2^3 = 8. The result must be
    // finite, which rules out inf, nan and 1e400, the last being too large for a double. The text
    // must be used up completely, with a single sign at most.
    const struct {
        const char* text;
        std::optional<double> seconds;
    } numbers[] = {{"1700000000.5", 1700000000.5},
                   {"1.7e9", 1.7e9},
                   {"+5", 5.0},
                   {"-1.25", -1.25},
                   {".5", 0.5},
                   {"5.", 5.0},
                   {"0x1p3", 8.0},
                   {"inf", {}},
                   {"nan", {}},
                   {"1e400", {}},
                   {" 5", {}},
                   {"5 ", {}},
                   {"", {}},
                   {"+-5", {}},
                   {"5s", {}},
                   {"0x", {}}};
    for (const auto& c : numbers) EXPECT_EQ(readSeconds(c.text), c.seconds) << c.text;

    // The shortest positional text that reads back, always with a fraction.
    EXPECT_EQ(secondsText(1700000000), "1700000000.0");
    EXPECT_EQ(secondsText(1700000000.25), "1700000000.25");
    EXPECT_EQ(secondsText(0.1), "0.1");
    // Large values are written out in digits and do not switch to an exponent.
    EXPECT_EQ(secondsText(1e21), "1000000000000000000000.0");
    // Compared for exact equality, with no tolerance: writing and reading must give back the same
    // double, also for values that have no short decimal form.
    for (const double value : {1733000000.123456789, 978307200.000001, 1e-7, 123456789.98765433})
        EXPECT_EQ(readSeconds(secondsText(value)), value) << secondsText(value);
}

TEST(IntegrationMessages, URLsComeApartAsWritten) {
    // The host keeps its capitals. User and port are reported as flags, which is enough for
    // messageFields to refuse them.
    const auto parts = URLComponents::parse("s-1+x.y://me:pw@Host.Name:80/a/b?q=1&r#frag");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "s-1+x.y");
    EXPECT_EQ(parts->host, "Host.Name");
    EXPECT_TRUE(parts->hasUser);
    EXPECT_TRUE(parts->hasPort);
    EXPECT_EQ(parts->path, "/a/b");
    EXPECT_EQ(parts->query, "q=1&r");
    EXPECT_EQ(parts->fragment, "frag");
    // Without the two slashes there is no host and the rest is path. An absent part is nullopt,
    // not an empty string.
    const auto bare = URLComponents::parse("p:opaque");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->host, std::nullopt);
    EXPECT_EQ(bare->path, "opaque");
    EXPECT_EQ(bare->query, std::nullopt);
    // In turn: no colon, an empty scheme, a scheme that starts with a digit, a port with a letter,
    // an escape cut short, a second # and a raw space.
    for (const char* text :
         {"no scheme", "://h", "1p://h", "p://h:8a", "p://h?a=%2", "p://h#a#b", "p://h?a b"})
        EXPECT_FALSE(URLComponents::parse(text)) << text;

    // Splits at each & and then at the first equals sign. An item without one has no value, and an
    // empty name is kept here because judging names is left to messageFields.
    const auto items = queryItems("a=1&b&c=x=y&=v&d=%2B+");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1], (std::pair<std::string, std::optional<std::string>>{"b", std::nullopt}));
    EXPECT_EQ(items[2].second, "x=y");
    EXPECT_EQ(items[3].first, "");
    EXPECT_EQ(items[4].second, "++");
    // An empty query has no items, rather than one item with an empty name.
    EXPECT_TRUE(queryItems("").empty());
}

TEST(IntegrationMessages, TheFirstReplyOrWhyThereIsNone) {
    // Room for one value: the second offer is turned away and the first stays. Finishing the
    // channel does not drop what it already holds, so that value can still be taken once.
    BoundedChannel<std::string> replies(1);
    replies.offer("first");
    EXPECT_EQ(replies.offer("second"), BoundedChannel<std::string>::Offer::full);
    replies.finish();
    EXPECT_EQ(firstValue(replies), "first");
    // Ended without one, or ended with an error.
    EXPECT_THROW(firstValue(replies), CancellationError);
    BoundedChannel<std::string> refused(1);
    // The error given to finish is what the waiting side gets, so the cause of a refusal reaches
    // the caller.
    refused.finish(std::make_exception_ptr(makeError(ParleyError::permissionDenied)));
    EXPECT_EQ(parleyFailureOf([&] { firstValue(refused); }), ParleyError::permissionDenied);
    // This channel stays open and empty, so the stop request made beforehand is the only thing
    // that can end the wait.
    BoundedChannel<std::string> waiting(1);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(firstValue(waiting, stop.get_token()), CancellationError);
}

TEST(ConnectionTranscript, TenFieldsWithNothingForNoReplacementAndNoOrigin) {
    const ConnectionTranscript transcript{.providerKey = Bytes(32, 1),
                                          .consumerKey = Bytes(32, 2),
                                          .session = Uuid::generate(),
                                          .request = Uuid::generate(),
                                          .providerBundleID = "com.example.provider",
                                          .consumerBundleID = "com.example.consumer",
                                          .scopes = "WyJhIl0=",
                                          .replacing = std::nullopt,
                                          .origin = std::nullopt};
    const auto fields = transcript.fields();
    ASSERT_EQ(fields.size(), 10u);
    EXPECT_EQ(stringFromBytes(fields[0]), "parley-integration-connection-key-v1");
    EXPECT_EQ(stringFromBytes(fields[3]), transcript.session.toString());
    EXPECT_EQ(stringFromBytes(fields[7]), "WyJhIl0=");
    const Bytes bytes = transcript.bytes();
    // Ten length prefixes of 4 bytes, then the label (36), two keys (32 each), two ids as text (36
    // each), two bundle ids (20 each) and the scopes (8): 260 bytes. An absent optional still adds
    // a field of length zero, so the number of fields stays the same.
    EXPECT_EQ(bytes.size(), 10 * 4 + 36 + 32 + 32 + 36 + 36 + 20 + 20 + 8);
    // The last two fields are four zero bytes each.
    EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), Bytes(8, 0));

    // Both ends derive one credential, with the request as its id; a change of any field changes it.
    const auto provider = PairingKeyExchange::PrivateKey::generate();
    const auto consumer = PairingKeyExchange::PrivateKey::generate();
    auto both = transcript;
    both.providerKey = provider.publicKey();
    both.consumerKey = consumer.publicKey();
    // Each end passes its own private key and the other's public key. The transcript must hold the
    // same two public keys at both ends, or the results differ.
    const auto atProvider = both.credential(provider, consumer.publicKey());
    EXPECT_EQ(atProvider, both.credential(consumer, provider.publicKey()));
    EXPECT_EQ(atProvider.id(), transcript.request);
    auto replacing = both;
    replacing.replacing = Uuid::generate();
    // Secrets are compared, not whole credentials, to show that the transcript goes into the
    // derivation itself; the request id is unchanged.
    EXPECT_NE(replacing.credential(provider, consumer.publicKey()).secret(), atProvider.secret());
}

}  // namespace
}  // namespace wharfside::parley
