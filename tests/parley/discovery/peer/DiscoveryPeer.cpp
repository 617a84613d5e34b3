// The two sides of discoverable pairing for the tests, each run as a copy of this program that a
// desktop entry names, talking through their inboxes:
//   provide LIFETIME               opens its inbox as a provider and a pairing session for LIFETIME
//                                  seconds, writes "open", then "approve <consumer> <code>" and
//                                  "record <credential id>" when a consumer asks, until it is stopped;
//   consume ENTRY PROVIDER_ID      opens its inbox as a consumer, discovers the provider at ENTRY and
//                                  pairs, writing "code <code>" when it shows the code and then
//                                  "paired <credential id> <provider>" or "failed <case>", and ends.
// Its settings come from the environment: PARLEY_PEER_INBOX_FOLDER, PARLEY_PEER_APPLICATIONS (folders
// joined by ":"), PARLEY_PEER_TRUST, PARLEY_PEER_ID and PARLEY_PEER_LOG, the file its lines go to.
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "bridge/MCPHostError.h"
#include "parley/apps/ParleyInbox.h"
#include "parley/discovery/DiscoverablePairingHost.h"
#include "parley/discovery/PairingDiscovery.h"
#include "platform/linux/DesktopEntryBundles.h"
#include "platform/linux/DesktopEntrySignatures.h"
#include "platform/sim/FolderServiceDirectory.h"
#include "platform/sim/SimApplications.h"

namespace {

using namespace wharfside;

std::string setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void say(const std::string& line) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::ofstream(setting("PARLEY_PEER_LOG"), std::ios::app) << line << std::endl;
}

std::string caseOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const MCPHostError& error) {
        const auto code = parley::parleyErrorOf(error);
        return code ? std::string(toRaw(*code)) : error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool providing = arguments.size() == 2 && arguments[0] == "provide";
    const bool consuming = arguments.size() == 3 && arguments[0] == "consume";
    if (!providing && !consuming) {
        std::cerr << "usage: " << argv[0] << " provide LIFETIME | consume ENTRY PROVIDER_ID\n";
        return 2;
    }
    std::vector<std::filesystem::path> folders;
    std::istringstream list(setting("PARLEY_PEER_APPLICATIONS"));
    for (std::string folder; std::getline(list, folder, ':');) folders.emplace_back(folder);
    const platform::DesktopEntryBundles bundles({folders, {}});
    const platform::DesktopEntrySignatures signatures({setting("PARLEY_PEER_TRUST"), ::geteuid()});
    const std::filesystem::path inboxFolder = setting("PARLEY_PEER_INBOX_FOLDER");
    platform::FolderServiceDirectory directory(inboxFolder);
    platform::SimApplications launcher;
    parley::ParleyApplications applications({bundles, signatures, directory, launcher, inboxFolder});
    const std::string id = setting("PARLEY_PEER_ID");

    if (providing) {
        parley::DiscoverablePairingHost host(applications);
        parley::ParleyInbox inbox(
            applications, id, {std::string(parley::kProviderScheme)},
            [&host](const std::string& url, std::optional<parley::AuthenticatedAppMessage> message) {
                host.handle(url, message);
            });
        host.start(id, std::nullopt, std::stod(arguments[1]),
                   [id](const parley::DiscoverablePairingHost::Request& request, std::stop_token) {
                       say("approve " + request.consumerBundleID + " " + request.verificationCode);
                       parley::PairingRecord record{.credential = parley::PairingCredential::random(),
                                                    .providerBundleID = id,
                                                    .label = request.consumerBundleID,
                                                    .replacesID = std::nullopt,
                                                    .scopes = {"wharfside.docks.read"},
                                                    .consumerIdentity = std::nullopt};
                       say("record " + record.credential.id().toString());
                       return record;
                   });
        say("open");
        const int status = application.exec();
        host.cancel();
        return status;
    }

    parley::PairingDiscovery discovery(applications);
    parley::ParleyInbox inbox(
        applications, id, {std::string(parley::kConsumerScheme)},
        [&discovery](const std::string& url, std::optional<parley::AuthenticatedAppMessage>) {
            discovery.handle(url);
        });
    std::jthread pairing([&] {
        try {
            const auto candidate = discovery.discover(arguments[1], arguments[2], id);
            const auto record =
                discovery.pair(candidate, id, [](const std::string& code) { say("code " + code); });
            say("paired " + record.credential.id().toString() + " " + record.providerBundleID);
        } catch (...) {
            say("failed " + caseOf(std::current_exception()));
        }
        QMetaObject::invokeMethod(
            &application, [&application] { application.quit(); }, Qt::QueuedConnection);
    });
    return application.exec();
}
