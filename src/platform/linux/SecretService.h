#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Keychain.h"

namespace wharfside::platform {

// A call to the Secret Service failed. `code` is the failure's own code (libsecret's or the bus's);
// `locked` tells an item or collection that stayed locked from other failures. The text never holds
// a secret.
class SecretServiceError : public std::runtime_error {
  public:
    SecretServiceError(int code, const std::string& message, bool locked = false)
        : std::runtime_error(message), code_(code), locked_(locked) {}
    int code() const { return code_; }
    bool locked() const { return locked_; }

  private:
    int code_;
    bool locked_;
};

// The keyring interfaces' failure for a Secret Service failure.
inline KeychainFailure keychainFailure(const SecretServiceError& error) {
    return KeychainFailure(error.code(), error.what(),
                           error.locked() ? KeychainFailure::Kind::locked : KeychainFailure::Kind::failed);
}

struct SecretServiceOptions {
    // Whether only items stored under the schema's own name are found, or every item with the
    // attributes asked for, whichever program stored it. The name is written either way.
    bool matchSchemaName = true;
    // Whether the keyring may ask the user, to unlock a locked item or collection or to make a
    // default collection. When not, nothing is unlocked or made: a locked item or collection is a
    // `locked` failure, a missing default collection a failure, and any question the keyring asks
    // is dismissed unseen.
    bool mayAskUser = true;
};

// The desktop's keyring (the freedesktop Secret Service, through libsecret). Items belong to one
// schema: a name and the text attributes that identify an item. Every call blocks its caller until
// the keyring answers, so callers run it on a worker thread; unless the options say otherwise, a
// locked keyring is asked to unlock.
class SecretService {
  public:
    struct Item {
        std::map<std::string, std::string> attributes;
        std::optional<std::string> secret;  // none when the keyring gave no data (an empty secret is "")
        bool locked = false;
    };

    // How a search treats locked items: unlock them (asking the user where the keyring wants to)
    // and load the secrets, or only look at what is there.
    enum class Search { unlockAndLoad, lookOnly };

    // `schemaName` is stored with every item; `attributes` are the names items may carry.
    SecretService(std::string schemaName, std::vector<std::string> attributes,
                  SecretServiceOptions options = {});

    // Every item of the schema whose attributes include all of `attributes`, with its secret (only
    // unlocked items have one when the user may not be asked).
    std::vector<Item> search(const std::map<std::string, std::string>& attributes,
                             Search mode = Search::unlockAndLoad) const;
    // Stores an item in the default collection; an item with exactly these attributes is replaced.
    // The secret's bytes are kept as they are. Kept on this computer: the Secret Service syncs nothing.
    void store(const std::map<std::string, std::string>& attributes, const std::string& label,
               const std::string& secret) const;
    // Gives every item whose attributes include all of `attributes` this secret; the number changed.
    std::size_t replaceSecrets(const std::map<std::string, std::string>& attributes,
                               const std::string& secret) const;
    // Removes every item whose attributes include all of `attributes`; false when there was none.
    bool clear(const std::map<std::string, std::string>& attributes) const;
    // Removes the items that match `attributes` but differ from `keep` in some attribute.
    void clearOthers(const std::map<std::string, std::string>& attributes,
                     const std::map<std::string, std::string>& keep) const;

  private:
    std::string schemaName_;
    std::vector<std::string> attributes_;
    SecretServiceOptions options_;
};

}  // namespace wharfside::platform
