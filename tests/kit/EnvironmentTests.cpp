/*
 * Checks how an environment and a set of hosts turn into server addresses, and how a configuration
 * takes those values over. An environment is either built in, and then looks its hosts up in the
 * set it is given or in the build's own, or custom, and then returns what it was made with. The
 * configuration tests build on this by comparing configurations made from both kinds. The last
 * test covers reading app identifiers from JSON and from raw text.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "services/kit/Environment.h"

namespace wharfside::kit {
namespace {

using kittest::expectFailure;

// The order matters, as the values are given by position: production, staging, staging's separate
// reverb host, then the local test host. Only staging has two different hosts, so it is the case
// that shows a mix-up of the base URL's host and the reverb host.
const BrindleHosts kHosts{"api.brindle.example", "staging.brindle.example", "ws.staging.brindle.example",
                          "brindle.test"};

TEST(Environments, BuiltInServersAreReachedOverHttpsUnderTheAPIPath) {
    struct Case {
        Environment environment;
        const char* baseURL;
        const char* reverbHost;
    };
    const Case cases[] = {
        {Environment::production(), "https://api.brindle.example/api/v1", "api.brindle.example"},
        {Environment::staging(), "https://staging.brindle.example/api/v1", "ws.staging.brindle.example"},
        {Environment::test(), "https://brindle.test/api/v1", "brindle.test"},
    };
    for (const auto& c : cases) {
        // Converted to std::string so that the text is compared; two plain character pointers
        // would be compared by address.
        EXPECT_EQ(c.environment.baseURL(kHosts).toString().toStdString(), c.baseURL);
        EXPECT_EQ(c.environment.reverbHost(kHosts), c.reverbHost);
        EXPECT_EQ(c.environment.reverbPort(), 443);
        EXPECT_EQ(c.environment.reverbKey(), "");
        EXPECT_TRUE(c.environment.reverbUseTLS());
    }
}

// The real host names belong to the build, so only their form is checked, and that a call without
// hosts gives the same result as BrindleHosts::current().
TEST(Environments, TheBuildsHostsAreUsedByDefault) {
    const BrindleHosts hosts = BrindleHosts::current();
    EXPECT_FALSE(hosts.production.empty());
    EXPECT_TRUE(hosts.localTest.ends_with(".test")) << hosts.localTest;
    const QUrl url = Environment::test().baseURL();
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host().toStdString(), hosts.localTest);
    EXPECT_EQ(url.path(), "/api/v1");
}

TEST(Environments, ACustomServerIsTakenAsGiven) {
    const auto custom =
        Environment::custom(QUrl("http://127.0.0.1:8080/api/v2/"), "127.0.0.1", 6001, "key", false);
    // The hosts are passed in but must have no effect: scheme, port, path and even the trailing
    // slash come back unchanged.
    EXPECT_EQ(custom.baseURL(kHosts), QUrl("http://127.0.0.1:8080/api/v2/"));
    EXPECT_EQ(custom.reverbHost(kHosts), "127.0.0.1");
    EXPECT_EQ(custom.reverbPort(), 6001);
    EXPECT_EQ(custom.reverbKey(), "key");
    EXPECT_FALSE(custom.reverbUseTLS());
    // The two differ in the TLS flag alone, the last argument, so equality that left it out would
    // fail here.
    EXPECT_NE(custom,
              Environment::custom(QUrl("http://127.0.0.1:8080/api/v2/"), "127.0.0.1", 6001, "key", true));
    EXPECT_NE(Environment::production(), Environment::staging());
}

TEST(Configurations, CopyTheEnvironmentsValuesAndCompareByEveryField) {
    const BrindleConfiguration configuration("app-key", AppIdentifier::wharfside, Environment::staging(),
                                             kHosts);
    EXPECT_EQ(configuration.appKey, "app-key");
    EXPECT_EQ(configuration.baseURL, QUrl("https://staging.brindle.example/api/v1"));
    EXPECT_EQ(configuration.reverbHost, "ws.staging.brindle.example");
    EXPECT_EQ(configuration.reverbPort, 443);
    EXPECT_TRUE(configuration.reverbUseTLS);
    EXPECT_EQ(configuration,
              BrindleConfiguration("app-key", AppIdentifier::wharfside, Environment::staging(), kHosts));
    // Differs from the first configuration in the app key only.
    EXPECT_NE(configuration,
              BrindleConfiguration("", AppIdentifier::wharfside, Environment::staging(), kHosts));

    // Makes environments that are alike except for TLS. No hosts are needed with them, since a
    // custom environment does not look any up.
    const auto custom = [](bool tls) {
        return Environment::custom(QUrl("https://h.example/api/v1"), "h", 443, "", tls);
    };
    EXPECT_NE(BrindleConfiguration("k", AppIdentifier::wharfside, custom(true)),
              BrindleConfiguration("k", AppIdentifier::wharfside, custom(false)));
    // A configuration does not remember where its values came from.
    EXPECT_EQ(BrindleConfiguration("k", AppIdentifier::bramlet, Environment::test(), kHosts),
              BrindleConfiguration(
                  "k", AppIdentifier::bramlet,
                  Environment::custom(QUrl("https://brindle.test/api/v1"), "brindle.test", 443, "", true)));
}

TEST(AppIdentifiers, AreReadFromTheirExactRawText) {
    EXPECT_EQ(decodeKit<AppIdentifier>(R"("wharfside")"), AppIdentifier::wharfside);
    EXPECT_EQ(decodeKit<AppIdentifier>(R"("bramlet")"), AppIdentifier::bramlet);
    // Matching is case sensitive. The identifier is the whole JSON document here, so the error's
    // path is the root and not a field name.
    for (const char* text : {R"("Wharfside")", R"("")", R"("BRAMLET")"})
        expectFailure<AppIdentifier>(text, {DecodeError::Kind::DataCorrupted, "<root>"});
    // Takes the bare text without JSON quotes, and reports an unknown one by an empty optional
    // where decoding throws.
    EXPECT_EQ(fromRaw<AppIdentifier>("Wharfside"), std::nullopt);
    // The full list in its order: a new identifier has to be added here as well.
    EXPECT_EQ(allCases<AppIdentifier>(), (std::vector{AppIdentifier::wharfside, AppIdentifier::bramlet}));
}

}  // namespace
}  // namespace wharfside::kit
