#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Keychain.h"

namespace wharfside::platform {

// A call to the Secret Service failed. `code` is the failure's own code (libsecret's or the bus's);
// `kind` tells an item or collection that stayed locked, and a service that did not answer in time,
// from other failures. The text never holds a secret.
class SecretServiceError : public std::runtime_error {
  public:
    using Kind = KeychainFailure::Kind;

    SecretServiceError(int code, const std::string& message, bool locked = false)
        : SecretServiceError(code, message, locked ? Kind::locked : Kind::failed) {}
    SecretServiceError(int code, const std::string& message, Kind kind)
        : std::runtime_error(message), code_(code), kind_(kind) {}
    int code() const { return code_; }
    bool locked() const { return kind_ == Kind::locked; }
    Kind kind() const { return kind_; }

  private:
    int code_;
    Kind kind_;
};

// The keyring interfaces' failure for a Secret Service failure.
inline KeychainFailure keychainFailure(const SecretServiceError& error) {
    return KeychainFailure(error.code(), error.what(), error.kind());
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
// the keyring answers, so callers run it on a worker thread. Each call is bounded: a service that
// does not open within `kOpenLimit` or answer within `kAnswerLimit` fails as `unavailable` (a bus
// whose keyring never starts would hold a call for 25 s); a call that may wait for the user's answer
// to a prompt has `kPromptLimit`. Only `Search::unlockAndLoad`, and writes to a locked collection
// where the options allow asking, unlock anything.
class SecretService {
  public:
    struct Item {
        std::map<std::string, std::string> attributes;
        std::optional<std::string> secret;  // none when the keyring gave no data (an empty secret is "")
        bool locked = false;
    };

    static constexpr int kOpenLimitMilliseconds = 1000;
    static constexpr int kAnswerLimitMilliseconds = 3000;
    static constexpr int kPromptLimitMilliseconds = 5 * 60 * 1000;

    // How a search treats locked items: unlock them (asking the user where the keyring wants to)
    // and load the secrets; load the secrets of the unlocked ones only, leaving locked ones locked;
    // or only look at what is there, without secrets.
    enum class Search { unlockAndLoad, load, lookOnly };

    // `schemaName` is stored with every item; `attributes` are the names items may carry.
    SecretService(std::string schemaName, std::vector<std::string> attributes,
                  SecretServiceOptions options = {});

    // Every item of the schema whose attributes include all of `attributes`, with its secret as the
    // mode says (a locked item has none unless the mode unlocks it).
    std::vector<Item> search(const std::map<std::string, std::string>& attributes,
                             Search mode = Search::load) const;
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
