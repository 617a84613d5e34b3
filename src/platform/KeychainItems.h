#pragma once

#include <compare>
#include <optional>
#include <string>

#include "platform/Bytes.h"
#include "platform/Keychain.h"

namespace wharfside::platform {

// Which keyring item: the service it belongs to, the account within the service and the access
// group of the programs it is kept for.
struct KeychainItemAddress {
    std::string service;
    std::string account;
    std::string accessGroup;

    friend auto operator<=>(const KeychainItemAddress&, const KeychainItemAddress&) = default;
};

// Items of the desktop's keyring addressed by service, account and access group, their data as bytes.
// No call ever asks the user anything: a locked item or keyring fails with a KeychainFailure of kind
// `locked`, and nothing is unlocked. Every call blocks until the keyring answered and throws
// KeychainFailure when it could not; a missing item is no failure. Texts must be UTF-8.
class KeychainItems {
  public:
    virtual ~KeychainItems() = default;

    // The item's data; none when there is no item.
    virtual std::optional<Bytes> read(const KeychainItemAddress& address) = 0;
    // Replaces the item's data; false, changing nothing, when there is no item.
    virtual bool update(const KeychainItemAddress& address, const Bytes& data) = 0;
    // A new item with this data, kept on this computer only.
    virtual void add(const KeychainItemAddress& address, const Bytes& data) = 0;
    // Removes the item; false when there was none.
    virtual bool remove(const KeychainItemAddress& address) = 0;
};

}  // namespace wharfside::platform
