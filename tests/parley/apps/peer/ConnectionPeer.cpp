// A Parley provider for the tests of the connect handshake, run as a copy of this program that a
// signed desktop entry names:
//   provide    opens its inbox for the provider scheme and announces itself; hands every
//              integration-connect to a connection host whose approval issues a record of the scopes
//              asked for, and answers endpoint requests for each pairing it issued with port 4242.
//              It writes "message <url>" for each message with a proved sender, "replied <url>" for
//              each reply of the host, "approved <bundle id> <team>" and, from its own view of the
//              exchange, "derived <hex of the set-up secret>";
//   consume ENTRY PROVIDER TEAM SCOPES
//              opens its inbox for the consumer scheme, asks the provider at ENTRY (proved as
//              PROVIDER of TEAM) for the scopes (joined by ","), then for the new pairing's port, and
//              writes "paired <pairing id> scopes=<n> label=<label>" and "port <port>", or
//              "failed <case>"; for trying the handshake by hand;
//   diagnose   answers an endpoint request through a workspace whose open fails with ENOENT and
//              writes each transport diagnostic line recorded, then ends.
// Its settings are those of parley_app_peer (PARLEY_PEER_INBOX_FOLDER, PARLEY_PEER_APPLICATIONS,
// PARLEY_PEER_TRUST, PARLEY_PEER_ID, PARLEY_PEER_LOG), and PARLEY_PEER_EPHEMERAL_KEY, the hex of the
// 32-byte X25519 private key its sessions use.
#include <errno.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "../../ParleyTestSupport.h"
#include "PeerSupport.h"
#include "bridge/MCPHostError.h"
#include "parley/apps/EndpointResolver.h"
#include "parley/apps/IntegrationConnection.h"
#include "parley/apps/IntegrationConnectionHost.h"
#include "parley/apps/ParleyInbox.h"
#include "parley/core/TransportDiagnostics.h"
#include "parley/pairing/ConnectionTranscript.h"
#include "parley/pairing/IntegrationMessages.h"
#include "platform/linux/DesktopEntryBundles.h"
#include "platform/linux/DesktopEntrySignatures.h"
#include "platform/sim/FolderServiceDirectory.h"
#include "platform/sim/SimApplications.h"

namespace {

using namespace wharfside;

using testing::fromHex;
using testing::peer::say;
using testing::peer::setting;
using testing::peer::split;

int diagnose() {
    parley::EndpointResolver::Workspace failing{
        .open = [](const std::string&, const std::filesystem::path&,
                   std::function<void(int)> failed) { failed(ENOENT); },
        .runningApplicationURL = [](std::string_view) -> std::optional<std::filesystem::path> {
            return "/usr/share/applications/com.example.C.desktop";
        }};
    const Uuid pairing = Uuid::generate();
    parley::EndpointResolver::respond(
        failing,
        "parley-spike-provider://connect?request=" + Uuid::generate().toString() +
            "&pairing=" + pairing.toString() + "&callback=com.example.C",
        pairing, 4242, std::nullopt);
    for (const auto& line : parley::TransportDiagnostics::events()) std::cout << line << "\n";
    return 0;
}

}  // namespace

int provide(QCoreApplication& application, parley::ParleyApplications& applications) {
    const std::string id = setting("PARLEY_PEER_ID");
    const Bytes ephemeral = fromHex(setting("PARLEY_PEER_EPHEMERAL_KEY"));

    std::mutex lock;
    std::vector<Uuid> issued;
    // The last connect taken, to derive the secret again from this side once the ready is out.
    std::optional<parley::IntegrationConnectionHost::ConnectMessage> lastConnect;
    parley::IntegrationConnectionHost host(
        id,
        [&](const parley::IntegrationConnectionHost::Request& request, std::stop_token) {
            say("approved " + request.consumer.identity.bundleID + " " + request.consumer.identity.teamID);
            parley::PairingRecord record{.credential = parley::PairingCredential::random(),
                                         .providerBundleID = id,
                                         .label = "Peer",
                                         .replacesID = request.replacesID,
                                         .scopes = request.scopes,
                                         .consumerIdentity = request.consumer.identity};
            std::lock_guard guard(lock);
            issued.push_back(record.credential.id());
            return record;
        },
        parley::IntegrationConnectionHost::Options{
            .send =
                [&](const std::string& url, const parley::VerifiedApplication& target) {
                    applications.sendMessage(url, target);
                    say("replied " + url);
                    std::lock_guard guard(lock);
                    const auto items =
                        parley::messageFields(url, parley::kConsumerScheme, "integration-ready",
                                              {"expires", "key", "port", "request", "session"});
                    if (!items || !lastConnect || ephemeral.empty()) return;
                    const auto key = parley::PairingKeyExchange::PrivateKey::fromRaw(ephemeral);
                    const parley::ConnectionTranscript transcript{
                        .providerKey = key.publicKey(),
                        .consumerKey = lastConnect->consumerKey,
                        .session = *Uuid::parse(items->at("session")),
                        .request = lastConnect->requestID,
                        .providerBundleID = id,
                        .consumerBundleID = lastConnect->request.consumer.identity.bundleID,
                        .scopes = lastConnect->scopesText,
                        .replacing = lastConnect->request.replacesID,
                        .origin = lastConnect->request.originRequestID};
                    const auto credential = transcript.credential(key, lastConnect->consumerKey);
                    std::ostringstream hex;
                    for (const auto byte : credential.secret())
                        hex << std::hex << (byte >> 4) << (byte & 0xF);
                    say("derived " + hex.str());
                },
            .ephemeralKeys =
                [&] {
                    return ephemeral.empty() ? parley::PairingKeyExchange::PrivateKey::generate()
                                             : parley::PairingKeyExchange::PrivateKey::fromRaw(ephemeral);
                }});
    const auto workspace = parley::EndpointResolver::Workspace::of(applications);
    parley::ParleyInbox inbox(
        applications, id, {std::string(parley::kProviderScheme)},
        [&](const std::string& url, std::optional<parley::AuthenticatedAppMessage> message) {
            if (message) {
                {
                    std::lock_guard guard(lock);
                    if (auto read = parley::IntegrationConnectionHost::readConnect(*message, id))
                        lastConnect = std::move(read);
                }
                say("message " + url);
                host.handle(*message);
            }
            std::vector<Uuid> pairings;
            {
                std::lock_guard guard(lock);
                pairings = issued;
            }
            for (const auto& pairing : pairings)
                parley::EndpointResolver::respond(workspace, url, pairing, 4242, std::nullopt);
        });
    say("ready");
    const int code = application.exec();
    host.stop();
    return code;
}

// Connects to the provider at ENTRY for the scopes, then asks for the new pairing's port; writes
// "paired <pairing id> scopes=<n> label=<label>" and "port <port>", or "failed <case>", and ends.
int consume(QCoreApplication& application, parley::ParleyApplications& applications,
            const std::vector<std::string>& arguments) {
    const std::string id = setting("PARLEY_PEER_ID");
    const std::filesystem::path entry = arguments.at(1);
    const parley::AppIdentity provider{arguments.at(2), arguments.at(3)};
    const auto scopeList = split(arguments.at(4), ',');
    const std::set<std::string> scopes(scopeList.begin(), scopeList.end());
    parley::IntegrationConnection connection(applications);
    parley::EndpointResolver resolver(parley::EndpointResolver::Workspace::of(applications));
    parley::ParleyInbox inbox(
        applications, id, {std::string(parley::kConsumerScheme)},
        [&](const std::string& url, std::optional<parley::AuthenticatedAppMessage> message) {
            if (message) connection.receive(*message);
            resolver.handle(url);
        });
    // The main loop runs the inbox while the connect waits on a thread of its own.
    std::jthread asking([&] {
        try {
            const auto record = connection.connect(entry, provider, id, scopes);
            say("paired " + record.credential.id().toString() +
                " scopes=" + std::to_string(record.scopes.size()) + " label=" + record.label.value_or(""));
            say("port " + std::to_string(resolver.resolve(record.credential.id(), entry, id)));
        } catch (const MCPHostError& error) {
            say("failed " + std::string(error.code()));
        } catch (const std::exception& error) {
            say(std::string("failed ") + error.what());
        }
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    return application.exec();
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "diagnose") return diagnose();
    const bool providing = arguments.size() == 1 && arguments[0] == "provide";
    if (!providing && !(arguments.size() == 5 && arguments[0] == "consume")) {
        std::cerr << "usage: " << argv[0]
                  << " provide | consume ENTRY PROVIDER TEAM SCOPE[,SCOPE...] | diagnose\n";
        return 2;
    }
    const platform::DesktopEntryBundles bundles(testing::peer::bundleFolders());
    const platform::DesktopEntrySignatures signatures(testing::peer::trustFolder());
    const std::filesystem::path inboxFolder = setting("PARLEY_PEER_INBOX_FOLDER");
    platform::FolderServiceDirectory directory(inboxFolder);
    platform::SimApplications launcher;
    parley::ParleyApplications applications({bundles, signatures, directory, launcher, inboxFolder});
    return providing ? provide(application, applications) : consume(application, applications, arguments);
}
