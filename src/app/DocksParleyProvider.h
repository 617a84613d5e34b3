#pragma once

#include <memory>
#include <string>

#include "app/AppServices.h"
#include "parley/messaging/ParleyProvider.h"
#include "parley/pairing/CredentialStore.h"
#include "parley/pairing/IntegrationStore.h"

namespace wharfside {

// The program's Parley provider: the docks contract served to every pairing kept in the keyring item
// of the service "corvane.wharfSide.parley.provider", with "wharfside.docks.observe" as the
// subscription action. Started after launch, stopped at quit. Until the docks' handlers are plugged
// in, every contract call is answered unavailable. The outcome of each start is logged with the
// number of pairings or the failure's case, never a pairing itself.
class DocksParleyProvider final : public BackgroundService {
  public:
    static constexpr const char* kService = "corvane.wharfSide.parley.provider";

    // Over the keyring items of this desktop, as the program `identity` says it is.
    DocksParleyProvider(std::shared_ptr<platform::KeychainItems> keychain,
                        parley::CredentialStore::IdentitySource identity);
    // Over another store and server maker (tests).
    DocksParleyProvider(std::shared_ptr<parley::IntegrationStore> store,
                        parley::ParleyProvider::ServerFactory servers);
    ~DocksParleyProvider() override;
    DocksParleyProvider(const DocksParleyProvider&) = delete;
    DocksParleyProvider& operator=(const DocksParleyProvider&) = delete;

    // The program as this build states it: its desktop id, and the application identifier of the
    // build settings.
    static parley::CredentialStore::Identity buildIdentity();

    // Loads and serves the pairings on a thread of its own, since the keyring may take its 10 s.
    void start() override;
    void stop() override;

    parley::ParleyProvider& provider() { return *provider_; }
    const std::shared_ptr<parley::IntegrationStore>& store() const { return store_; }

  private:
    struct Run;

    const std::shared_ptr<parley::IntegrationStore> store_;
    const std::shared_ptr<parley::ParleyProvider> provider_;
    // Whether the stop came: a start it overtook then ends without a word.
    const std::shared_ptr<Run> run_;
};

}  // namespace wharfside
