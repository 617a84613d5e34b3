#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parley/pairing/IntegrationPersistence.h"
#include "parley/pairing/KeychainOperations.h"
#include "platform/KeychainItems.h"

namespace wharfside::parley {

// A provider's pairings in one keyring item of the user's keyring: service `service`, account
// "paired-integration", access group this program's own application identifier. The item holds the
// whole archive. No call unlocks anything or asks the user: a locked keyring is credentialLocked, a
// keyring that fails or is missing credentialStorage; there is nowhere else the pairings are kept.
// Every keyring call runs through KeychainOperations, one at a time per item, and is given up after
// 10 seconds. Nothing it reads or writes reaches a log. Safe from any thread.
class CredentialStore final : public IntegrationPersistence {
  public:
    static constexpr const char* kAccount = "paired-integration";
    static constexpr double kTimeoutSeconds = 10;
    static constexpr std::size_t kMaximumNameBytes = 1024;

    // Who the running program is, as its installation says: its identifier and its application
    // identifier (the team that signs it, ".", the identifier), which is the access group of its items.
    struct Identity {
        std::string identifier;
        std::string applicationIdentifier;
    };
    // Asked on every operation; may throw when the installation cannot tell.
    using IdentitySource = std::function<Identity()>;

    CredentialStore(std::string service, std::shared_ptr<platform::KeychainItems> keychain,
                    IdentitySource identity, KeychainOperations& operations = KeychainOperations::shared());

    // The stored records; none without an item. An item whose data is no archive fails every load
    // with credentialStorage (or the record check's failure) until it is saved over or deleted.
    std::vector<PairingRecord> load() override;
    // Checks the records, writes the archive over the item's data or, without an item, adds one. An
    // archive over 131072 bytes is credentialStorage and leaves the item alone.
    void save(const std::vector<PairingRecord>& records) override;
    // Removes the item; no item is no failure.
    void delete_() override;

    // The access group: the identity's application identifier. credentialConfiguration for a service
    // that is empty, longer than 1024 bytes, not UTF-8 or holds a NUL; for an identity that cannot be
    // had; and for an application identifier that is longer than 1024 bytes, not UTF-8, holds "*" or
    // a NUL, or is not a non-empty team, "." and the identifier.
    std::string resolveAccessGroup() const;
    // "data-protection:", the access group's length in bytes, ":", the access group, ":", the service:
    // the length keeps two different pairs from ever giving one key.
    static std::string operationKey(const std::string& accessGroup, const std::string& service);

    const std::string& service() const { return service_; }

  private:
    // Runs one keyring call for the item of this access group under the item's key.
    std::optional<Bytes> perform(
        const std::string& accessGroup,
        std::function<std::optional<Bytes>(platform::KeychainItems&, const platform::KeychainItemAddress&)>
            call) const;

    const std::string service_;
    const std::shared_ptr<platform::KeychainItems> keychain_;
    const IdentitySource identity_;
    KeychainOperations& operations_;
};

}  // namespace wharfside::parley
