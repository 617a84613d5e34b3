#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../kit/KitServer.h"
#include "../../support/Spin.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/ip/IPDataSource.h"

namespace wharfside::testing {

// Interfaces a test sets, as the reader hands them out.
class FixedInterfaces final : public LocalIPReading {
  public:
    std::vector<LocalIPInterface> interfaces;
    std::optional<std::string> primary;
    std::vector<LocalIPInterface> readInterfaces() const override { return interfaces; }
    std::optional<std::string> primaryInterface() const override { return primary; }
};

// A data source on a manual clock whose lookups go to the local stand-in server's "/ip".
struct IPSourceFixture {
    kit::kittest::KitServer server;
    platform::sim::ManualScheduler scheduler;
    std::shared_ptr<FixedInterfaces> interfaces = std::make_shared<FixedInterfaces>();
    std::string url = server.url("/ip").toString().toStdString();
    std::unique_ptr<IPDataSource> source = make();

    std::unique_ptr<IPDataSource> make() {
        return std::make_unique<IPDataSource>(
            IPDataSourceServices{scheduler, server.session(), [this] { return url; }, interfaces});
    }
    void answer(int status, const std::string& body, const std::string& mode = "normal", double seconds = 5) {
        server.route("GET /ip", {status, body, {}, mode, std::nullopt, seconds});
    }
    std::size_t lookups() const { return server.requests().size(); }
    // Waits until the lookup under way has been applied.
    bool settle(int milliseconds = 20000) {
        return spinUntil([&] { return !source->isLoading(); }, milliseconds);
    }
    static IPConfiguration configuration(IPAddressMode mode, double refreshInterval = 300) {
        IPConfiguration c;
        c.mode = mode;
        c.refreshInterval = refreshInterval;
        return c;
    }
};

}  // namespace wharfside::testing
