#pragma once

#include <QThread>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ServiceDirectory.h"

namespace wharfside::platform {

// DNS-SD through the Avahi daemon's D-Bus interface on the system bus, on one network interface only
// (the loopback interface, so no record leaves the computer) and IPv4 only. Publishing and browsing
// run on a thread of their own, so records are found also while the main thread waits; the types
// browsed are browsed again when a daemon comes. Without a daemon, nothing is published or found; one that
// starts later (or again) is given the records and browsed.
class AvahiServiceDirectory final : public ServiceDirectory {
  public:
    struct Options {
        // Empty: the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else its usual socket).
        std::string busAddress;
        std::string interfaceName = "lo";
    };

    explicit AvahiServiceDirectory(Options options);
    ~AvahiServiceDirectory() override;

    void browse(const std::string& type) override;
    void publish(std::vector<ServiceRecord> records) override;
    void withdraw() override;
    std::vector<ServiceRecord> records(const std::string& type) const override;

    class Session;

  private:
    friend class Session;
    void replaceFound(std::vector<ServiceRecord> found);

    QThread thread_;
    Session* session_ = nullptr;
    mutable std::mutex lock_;
    std::vector<ServiceRecord> found_;
};

}  // namespace wharfside::platform
