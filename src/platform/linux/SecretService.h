#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wharfside::platform {

// A call to the Secret Service failed. `code` is the failure's own code (libsecret's or the bus's);
// the text never holds a secret.
class SecretServiceError : public std::runtime_error {
  public:
    SecretServiceError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

// The desktop's keyring (the freedesktop Secret Service, through libsecret). Items belong to one
// schema: a name and the text attributes that identify an item. Every call blocks its caller until
// the keyring answers, so callers run it on a worker thread; a locked keyring is asked to unlock.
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
    SecretService(std::string schemaName, std::vector<std::string> attributes);

    // Every item of the schema whose attributes include all of `attributes`, with its secret.
    std::vector<Item> search(const std::map<std::string, std::string>& attributes,
                             Search mode = Search::unlockAndLoad) const;
    // Stores an item in the default collection; an item with exactly these attributes is replaced.
    // The secret's bytes are kept as they are.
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
};

}  // namespace wharfside::platform
