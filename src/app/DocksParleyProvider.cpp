/*
 * Offers the docks integration through a `ParleyProvider` built on an integration store, with the
 * keychain behind it in the first constructor. `start` restores the provider on a thread of its
 * own and `stop` ends it; the shared `Run` flag tells that thread whether a failure still matters.
 */
#include "app/DocksParleyProvider.h"

#include <fmt/format.h>
#include <atomic>
#include <thread>

#include "app/BundleInfo.h"
#include "bridge/MCPHostError.h"
#include "integrations/WharfsideDesktopEntry.h"
#include "parley/contracts/WharfsideParley.h"
#include "parley/core/ParleyError.h"
#include "platform/Log.h"

namespace wharfside {

namespace docks = parley::contracts::WharfsideDocks;

namespace {

const platform::Log parleyLog("Parley");

// The handler given to the provider: whatever is asked, it fails with `unavailable` and ignores
// its arguments.
parley::JSONValue answerUnavailable(const std::string&, const parley::JSONValue&, std::stop_token) {
    parley::fail(parley::ParleyError::unavailable);
}

std::shared_ptr<parley::ParleyProvider> makeProvider(std::shared_ptr<parley::IntegrationStore> store,
                                                     parley::ParleyProvider::ServerFactory servers) {
    return std::make_shared<parley::ParleyProvider>(std::move(store), docks::WharfsideDocksAPI::schema(),
                                                    std::string(docks::WharfsideDocksAPI::observe),
                                                    answerUnavailable, std::move(servers));
}

}  // namespace

// Shared with the start thread, and atomic because `stop` writes it while that thread may be
// reading.
struct DocksParleyProvider::Run {
    std::atomic<bool> stopped = false;
};

DocksParleyProvider::DocksParleyProvider(std::shared_ptr<platform::KeychainItems> keychain,
                                         parley::CredentialStore::IdentitySource identity)
    : DocksParleyProvider(
          std::make_shared<parley::IntegrationStore>(
              std::make_shared<parley::CredentialStore>(kService, std::move(keychain), std::move(identity))),
          parley::ParleyProvider::loopbackServers()) {}

DocksParleyProvider::DocksParleyProvider(std::shared_ptr<parley::IntegrationStore> store,
                                         parley::ParleyProvider::ServerFactory servers)
    : store_(std::move(store)),
      provider_(makeProvider(store_, std::move(servers))),
      run_(std::make_shared<Run>()) {}

DocksParleyProvider::~DocksParleyProvider() {
    stop();
}

parley::CredentialStore::Identity DocksParleyProvider::buildIdentity() {
    std::string identifier = WharfsideDesktopEntry::kFileName;
    // Cuts by length without looking at the text, so `kFileName` has to end in ".desktop".
    identifier.erase(identifier.size() - std::string_view(".desktop").size());
    return {identifier, BuildSettings::current().parleyApplicationIdentifier};
}

void DocksParleyProvider::start() {
    run_->stopped = false;
    // The thread is detached and captures the two shared pointers instead of `this`, so both
    // outlive this object if the restore is still running.
    std::thread([provider = provider_, run = run_] {
        try {
            provider->start();
            parleyLog.notice(
                fmt::format("parley.provider.restored integrations={}", provider->statusList().size()));
        } catch (const MCPHostError& error) {
            // A failure after `stop` is an expected result of stopping and is not logged.
            if (run->stopped) return;
            const auto failure = parley::parleyErrorOf(error);
            parleyLog.error(
                fmt::format("parley.provider.restoreFailed error={}", failure ? toRaw(*failure) : "unknown"));
        } catch (const std::exception&) {
            if (!run->stopped) parleyLog.error("parley.provider.restoreFailed error=unknown");
        }
    }).detach();
}

void DocksParleyProvider::stop() {
    // Raised before the provider is stopped, so an error that the stop itself causes in the start
    // thread already finds it set.
    run_->stopped = true;
    provider_->stop();
}

}  // namespace wharfside
