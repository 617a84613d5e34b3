#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/LoginItems.h"

namespace wharfside::platform {

// A login item registration held in memory. Records each call ("register", "unregister"); while
// `failure` holds a text, every call fails with it.
class SimLoginItems final : public LoginItems {
  public:
    Status status() const override { return registered ? Status::enabled : Status::notRegistered; }
    void registerApplication() override {
        calls.push_back("register");
        if (failure) throw LoginItemError(*failure);
        registered = true;
    }
    void unregisterApplication() override {
        calls.push_back("unregister");
        if (failure) throw LoginItemError(*failure);
        registered = false;
    }

    bool registered = false;
    std::optional<std::string> failure;
    std::vector<std::string> calls;
};

}  // namespace wharfside::platform
