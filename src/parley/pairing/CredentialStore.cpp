/*
 * Keeps a list of pairing records as one archive in a keyring item and turns keyring failures into
 * the store's own errors. load, save and delete_ first resolve the access group, so a bad
 * configuration is reported before the keyring is touched, then hand a closure to perform. perform
 * queues it with the shared KeychainOperations under a key made from access group and service. The
 * store caches no records: each load reads the item again.
 */
#include "parley/pairing/CredentialStore.h"

#include <QUtf8StringView>

#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"
#include "parley/pairing/IntegrationArchive.h"

namespace wharfside::parley {

namespace {

bool isUtf8(std::string_view text) {
    return QUtf8StringView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
}

// The NUL check is separate because a NUL byte is valid UTF-8 and would pass isUtf8.
bool isAcceptableName(std::string_view name) {
    return !name.empty() && name.size() <= CredentialStore::kMaximumNameBytes &&
           name.find('\0') == std::string_view::npos && isUtf8(name);
}

// What a failed keyring call means to the store's callers.
[[noreturn]] void failKeychain(const platform::KeychainFailure& failure) {
    fail(failure.kind() == platform::KeychainFailure::Kind::locked ? ParleyError::credentialLocked
                                                                   : ParleyError::credentialStorage);
}

}  // namespace

CredentialStore::CredentialStore(std::string service, std::shared_ptr<platform::KeychainItems> keychain,
                                 IdentitySource identity, KeychainOperations& operations)
    : service_(std::move(service)),
      keychain_(std::move(keychain)),
      identity_(std::move(identity)),
      operations_(operations) {}

std::string CredentialStore::resolveAccessGroup() const {
    if (!isAcceptableName(service_)) fail(ParleyError::credentialConfiguration);
    Identity identity;
    try {
        if (!identity_) fail(ParleyError::credentialConfiguration);
        identity = identity_();
    } catch (const std::exception&) {
        fail(ParleyError::credentialConfiguration);
    }
    const auto& group = identity.applicationIdentifier;
    const std::string suffix = "." + identity.identifier;
    // The group must be longer than the suffix, so something stands before the dot: with
    // identifier "com.example.app" the suffix has 16 bytes, "ABC.com.example.app" passes and
    // ".com.example.app" does not.
    if (identity.identifier.empty() || !isAcceptableName(group) || group.find('*') != std::string::npos ||
        group.size() <= suffix.size() || !group.ends_with(suffix))
        fail(ParleyError::credentialConfiguration);
    return group;
}

std::string CredentialStore::operationKey(const std::string& accessGroup, const std::string& service) {
    // Group "a:b" with service "c" gives "data-protection:3:a:b:c", while "a" with "b:c" gives
    // "data-protection:1:a:b:c"; without the length both would be the same.
    return "data-protection:" + std::to_string(accessGroup.size()) + ":" + accessGroup + ":" + service;
}

std::optional<Bytes> CredentialStore::perform(
    const std::string& accessGroup,
    std::function<std::optional<Bytes>(platform::KeychainItems&, const platform::KeychainItemAddress&)> call)
    const {
    // The call may outlive this store when it hangs past the time limit, so it holds the keyring.
    return operations_.run(
        operationKey(accessGroup, service_), kTimeoutSeconds,
        [keychain = keychain_, address = platform::KeychainItemAddress{service_, kAccount, accessGroup},
         call = std::move(call)]() -> std::optional<Bytes> {
            if (!keychain) fail(ParleyError::credentialStorage);
            try {
                return call(*keychain, address);
            } catch (const platform::KeychainFailure& failure) {
                failKeychain(failure);
            } catch (const MCPHostError&) {
                // An MCPHostError raised inside the call keeps its own code. This clause stands
                // before the general one because the first matching handler wins.
                throw;
            } catch (const std::exception&) {
                fail(ParleyError::credentialStorage);
            }
        });
}

std::vector<PairingRecord> CredentialStore::load() {
    const auto accessGroup = resolveAccessGroup();
    const auto data = perform(accessGroup, [](platform::KeychainItems& keychain, const auto& address) {
        auto read = keychain.read(address);
        if (read && read->size() > IntegrationArchive::kMaximumBytes) fail(ParleyError::credentialStorage);
        return read;
    });
    // Only a missing item means no pairings; an item with empty data still goes to the decoder.
    if (!data) return {};
    return IntegrationArchive::decode(*data);
}

void CredentialStore::save(const std::vector<PairingRecord>& records) {
    const auto accessGroup = resolveAccessGroup();
    // encode checks nothing itself, so the records are checked here, before the keyring call, and
    // a refused list leaves the stored item untouched.
    IntegrationArchive::checkRecords(records);
    auto data = IntegrationArchive::encode(records);
    if (data.size() > IntegrationArchive::kMaximumBytes) fail(ParleyError::credentialStorage);
    // The closure owns the archive bytes rather than referring to a local, since the call may
    // still be running after save has given up.
    perform(accessGroup,
            [data = std::move(data)](platform::KeychainItems& keychain,
                                     const auto& address) -> std::optional<Bytes> {
                // One call either way, so a failure leaves the item as it was.
                if (!keychain.update(address, data)) keychain.add(address, data);
                return std::nullopt;
            });
}

void CredentialStore::delete_() {
    const auto accessGroup = resolveAccessGroup();
    perform(accessGroup, [](platform::KeychainItems& keychain, const auto& address) -> std::optional<Bytes> {
        keychain.remove(address);
        return std::nullopt;
    });
}

}  // namespace wharfside::parley
