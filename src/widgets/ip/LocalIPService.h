#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "widgets/ip/IPConfiguration.h"

namespace wharfside {

// Where the IP widget's data source reads the machine's interfaces.
class LocalIPReading {
  public:
    virtual ~LocalIPReading() = default;
    // Sorted by interface name as text.
    virtual std::vector<LocalIPInterface> readInterfaces() const = 0;
    // The adapter the widget shows when the user chose none: the one the default route leaves by.
    virtual std::optional<std::string> primaryInterface() const = 0;
};

// The machine's wired and wireless adapters, with or without an address, and every other interface
// while it holds an IPv4 address (a VPN tunnel, a bridge). Adapters and their kinds come from sysfs
// under `root`: an interface of type 1 (Ethernet framing) backed by a device is an adapter, "Wi-Fi"
// when it has a wireless part, else "Ethernet". Nothing is cached; every call reads again.
class LocalIPService final : public LocalIPReading {
  public:
    explicit LocalIPService(std::filesystem::path root = "/") : root_(std::move(root)) {}

    std::vector<LocalIPInterface> readInterfaces() const override;
    std::optional<std::string> primaryInterface() const override;

    // One adapter of the catalogue, by interface name, with its kind as display name.
    struct Adapter {
        std::string id;
        std::string name;
    };
    std::vector<Adapter> catalogue() const;

    // Every interface but loopback that has an address entry of any family, by name, with its IPv4
    // addresses of while it is up and running; each named by its interface name.
    static std::vector<LocalIPInterface> scanAddresses();
    // The adapters first, with their kinds and scanned addresses, then every other scanned interface
    // that holds an address; sorted by name.
    static std::vector<LocalIPInterface> merge(const std::vector<LocalIPInterface>& scanned,
                                               const std::vector<Adapter>& adapters);

  private:
    std::filesystem::path root_;
};

}  // namespace wharfside
