#pragma once

#include <functional>
#include <string>

#include "model/AppSettings.h"

namespace wharfside::testing {

// A keychain query whose keyring answers at once: `contains` tells whether the account's item is there.
inline AppSettings::KeychainQuery answeredAtOnce(std::function<bool(const std::string& account)> contains) {
    return [contains = std::move(contains)](const std::string& account,
                                            const AppSettings::KeychainAnswer& answer) {
        answer(contains(account) ? platform::KeychainPresence::readable : platform::KeychainPresence::absent);
    };
}

// The same with the keyring's whole answer, locked and unavailable among them.
inline AppSettings::KeychainQuery answeredWith(std::function<platform::KeychainPresence()> presence) {
    return [presence = std::move(presence)](const std::string&, const AppSettings::KeychainAnswer& answer) {
        answer(presence());
    };
}

}  // namespace wharfside::testing
