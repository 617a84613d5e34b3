#pragma once

#include <stdexcept>
#include <string>

namespace wharfside::platform {

// Why registering or unregistering the application as a login item failed.
class LoginItemError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The application's registration as a program started at login.
class LoginItems {
  public:
    enum class Status { notRegistered, enabled };

    virtual ~LoginItems() = default;

    virtual Status status() const = 0;
    // Both throw LoginItemError with a description of the failure.
    virtual void registerApplication() = 0;
    virtual void unregisterApplication() = 0;
};

}  // namespace wharfside::platform
