// The connect handshake and the endpoint answer between two real processes: this test program as a
// signed consumer with its own inbox, and a signed provider peer. Messages travel through the inboxes
// with proved senders, the pairing over loopback TLS; both ends and a python3 reimplementation derive
// the same set-up secret from the same injected ephemeral keys.
#include <gtest/gtest.h>

#include <future>

#include "TestPaths.h"
#include "AppsTestSupport.h"
#include "ConnectionTestSupport.h"
#include "parley/apps/EndpointResolver.h"
#include "parley/apps/IntegrationConnection.h"
#include "parley/apps/ParleyInbox.h"
#include "parley/messaging/PairingClient.h"

namespace wharfside::testing {
namespace {

using parley::AppIdentity;
using parley::PairingKeyExchange::PrivateKey;

constexpr const char* kExchangeProvider = "com.example.Provider";
fs::path connectionPeer(const AppsFixture& f) {
    const fs::path copy = f.bin / "provider";
    fs::copy_file(PARLEY_CONNECTION_PEER, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all);
    return copy;
}

// The lines of a peer's log that begin with the word, without it.
std::vector<std::string> linesOf(const AppsFixture& f, const std::string& id, const std::string& word) {
    std::vector<std::string> lines;
    std::istringstream log(f.log(id));
    std::string line;
    while (std::getline(log, line))
        if (line.starts_with(word + " ")) lines.push_back(line.substr(word.size() + 1));
    return lines;
}

TEST(IntegrationExchange, TwoProcessesPairOverTheInboxAndLoopbackTLSWithOneSecret) {
    AppsFixture f;
    // This test program is the consumer: a signed application with an inbox of its own.
    f.writeEntry(f.user, kTests, testProgram(), signedBy(f.teamB));
    auto providerSettings = signedBy(f.teamA);
    providerSettings.schemes = {std::string(parley::kProviderScheme)};
    const auto program = connectionPeer(f);
    const auto entry = f.writeEntry(f.system, kExchangeProvider, program, providerSettings);
    const Bytes providerPrivate = parley::PairingCredential::random().secret();
    const Bytes consumerPrivate = parley::PairingCredential::random().secret();
    f.extraPeerEnvironment["PARLEY_PEER_EPHEMERAL_KEY"] = toHex(providerPrivate);
    f.startPeer(program, kExchangeProvider, {"provide"}, std::string(parley::kProviderScheme));
    ASSERT_TRUE(spinUntil([&] { return f.applications->runningApplications(kExchangeProvider).size() == 1; },
                          kPeerWait));

    std::string connectURL, readyURL;
    std::optional<parley::PairingCredential> setUp;
    parley::IntegrationConnection connection({
        .launch =
            [&](const fs::path& application, const AppIdentity& identity, std::stop_token cancellation) {
                return f.applications->resolve(application, identity, cancellation);
            },
        .send =
            [&](const std::string& url, const parley::VerifiedApplication& target) {
                connectURL = url;
                f.applications->send(url, target);
            },
        .pair =
            [&](const parley::PairingInvitation& invitation, std::stop_token cancellation) {
                setUp = invitation.credential;
                return parley::PairingClient::pair(invitation, cancellation);
            },
        .ephemeralKeys = [&] { return PrivateKey::fromRaw(consumerPrivate); },
    });
    parley::EndpointResolver resolver(parley::EndpointResolver::Workspace::of(*f.applications));
    parley::ParleyInbox inbox(
        *f.applications, kTests, {std::string(parley::kConsumerScheme)},
        [&](const std::string& url, std::optional<parley::AuthenticatedAppMessage> message) {
            if (message) {
                if (hostOf(url) == "integration-ready") readyURL = url;
                connection.receive(*message);
            }
            resolver.handle(url);
        });

    const std::set<std::string> scopes = {"wharfside.docks.read", "wharfside.docks.observe"};
    const auto connect = [&](const std::optional<Uuid>& replacing, const std::optional<Uuid>& origin) {
        auto pairing = std::async(std::launch::async, [&] {
            return connection.connect(entry, {kExchangeProvider, "TEAMA1"}, kTests, scopes, replacing,
                                      origin);
        });
        EXPECT_TRUE(spinUntil(
            [&] { return pairing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
        return pairing.get();
    };
    // The python3 derivation's output for the last exchange.
    const auto derivedApart = [&] {
        return run("python3",
                   {PARLEY_CONNECTION_SECRET_SCRIPT, QString::fromStdString(toHex(consumerPrivate)),
                    QString::fromStdString(toHex(providerPrivate)), QString::fromStdString(connectURL),
                    QString::fromStdString(readyURL), kExchangeProvider});
    };

    const auto record = connect(std::nullopt, std::nullopt);
    EXPECT_EQ(record.providerBundleID, kExchangeProvider);
    EXPECT_EQ(record.consumerIdentity, (AppIdentity{kTests, "TEAMB2"}));
    EXPECT_EQ(record.scopes, scopes);
    EXPECT_EQ(record.label, "Peer");
    // The provider was asked by the proved consumer, and its answer went to this very process.
    EXPECT_EQ(linesOf(f, kExchangeProvider, "approved"),
              std::vector<std::string>{"com.example.Tests TEAMB2"});
    EXPECT_EQ(linesOf(f, kExchangeProvider, "message"), std::vector<std::string>{connectURL});
    EXPECT_EQ(linesOf(f, kExchangeProvider, "replied"), std::vector<std::string>{readyURL});

    // Both ends and an implementation apart from ours derive the same 32 bytes.
    ASSERT_TRUE(setUp);
    EXPECT_EQ(setUp->id(), *Uuid::parse(itemsOf(connectURL).at("request")));
    std::string python = derivedApart();
    std::string secret = toHex(setUp->secret());
    EXPECT_NE(python.find("secret " + secret + "\n"), std::string::npos) << python;
    EXPECT_EQ(linesOf(f, kExchangeProvider, "derived"), std::vector<std::string>{secret});
    // Ten lengths, the 36-byte label, two keys, the session and request texts, both identifiers, the
    // scopes text, and nothing for the replacement and the origin.
    const std::size_t length = 10 * 4 + 36 + 32 + 32 + 36 + 36 + std::string(kExchangeProvider).size() +
                               std::string(kTests).size() + itemsOf(connectURL).at("scopes").size();
    EXPECT_NE(python.find("transcript " + std::to_string(length) + "\n"), std::string::npos) << python;

    // A second pairing that replaces the first and answers an offer binds both into its secret.
    const Uuid offer = Uuid::generate();
    const auto replacement = connect(record.credential.id(), offer);
    EXPECT_EQ(replacement.replacesID, record.credential.id());
    EXPECT_EQ(itemsOf(connectURL).at("origin"), offer.toString());
    python = derivedApart();
    secret = toHex(setUp->secret());
    EXPECT_NE(python.find("secret " + secret + "\n"), std::string::npos) << python;
    EXPECT_NE(python.find("transcript " + std::to_string(length + 72) + "\n"), std::string::npos) << python;
    EXPECT_EQ(linesOf(f, kExchangeProvider, "derived").back(), secret);

    // The consumer then learns the port of its new pairing from the provider.
    auto port = std::async(std::launch::async,
                           [&] { return resolver.resolve(record.credential.id(), entry, kTests); });
    ASSERT_TRUE(spinUntil([&] { return port.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          30000));
    EXPECT_EQ(port.get(), 4242);
}

TEST(IntegrationExchange, AFailedEndpointOpenIsRecordedOnlyWhileDiagnosticsAreOn) {
    QProcess probe;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PARLEY_TRANSPORT_DIAGNOSTICS", "1");
    probe.setProcessEnvironment(environment);
    probe.start(PARLEY_CONNECTION_PEER, {"diagnose"});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.readAllStandardOutput().toStdString(),
              "callback open-failed code=" + std::to_string(ENOENT) + "\n");
    environment.remove("PARLEY_TRANSPORT_DIAGNOSTICS");
    probe.setProcessEnvironment(environment);
    probe.start(PARLEY_CONNECTION_PEER, {"diagnose"});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.readAllStandardOutput().toStdString(), "");
}

}  // namespace
}  // namespace wharfside::testing
