#pragma once

#include <QDBusConnection>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppIdentifier.h"
#include "KitJson.h"

namespace wharfside::kit {

// This computer as sign-in requests describe it.
struct DeviceContext {
    std::optional<std::string> deviceName;
    std::string deviceFingerprint;
    AppIdentifier appIdentifier = AppIdentifier::wharfside;
    std::vector<std::string> abilities;

    friend bool operator==(const DeviceContext&, const DeviceContext&) = default;
};

class DeviceContextProviding {
  public:
    virtual ~DeviceContextProviding() = default;
    // Never fails; may be called on any thread.
    virtual DeviceContext deviceContext() const = 0;
};

// The SHA-256 digest of the text's UTF-8 bytes in lower-case hexadecimal, 64 characters.
std::string sha256Hex(std::string_view text);

// The name the user gave this computer: the pretty host name that systemd's host name service
// keeps, else the kernel's host name; none when both are empty.
class ComputerName {
  public:
    // The system bus and the kernel's host name.
    ComputerName();
    // A bus of the caller's choice (tests fake the service on a private one) and a host name
    // source of its choice.
    ComputerName(QDBusConnection bus, std::function<std::string()> hostName);

    std::optional<std::string> read() const;

  private:
    QDBusConnection bus_;
    std::function<std::string()> hostName_;
};

class DefaultDeviceContextProvider : public DeviceContextProviding {
  public:
    explicit DefaultDeviceContextProvider(AppIdentifier appIdentifier, ComputerName name = {})
        : appIdentifier(appIdentifier), name_(std::move(name)) {}

    DeviceContext deviceContext() const override;

    AppIdentifier appIdentifier;

  private:
    ComputerName name_;
};

template <>
struct KitCoder<DeviceContext> {
    static DeviceContext decode(JsonView value, const CodingPath& path);
    static Json encode(const DeviceContext& context);
};

}  // namespace wharfside::kit
