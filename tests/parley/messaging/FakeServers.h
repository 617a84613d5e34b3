/*
 * Replaces the network servers of a ParleyProvider with recording ones. The factory makes one for
 * each settings value it is given, and a test later finds it by its pairing record to see whether
 * it was started or stopped and what it published. The list of servers has one lock and each
 * server's events another, and the getters return copies, so a test can look while other threads
 * publish.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "parley/core/ParleyError.h"
#include "parley/messaging/ParleyProvider.h"

namespace wharfside::testing {

// A pairing's server that listens nowhere: it hands out a port, or fails for the records the test
// chose, and remembers what was done to it.
class FakeServer final : public parley::ParleyProvider::Server {
  public:
    FakeServer(parley::ParleyProvider::ServerSettings settings, std::uint16_t port, bool fails)
        : settings(std::move(settings)), port_(port), fails_(fails) {}

    std::uint16_t start() override {
        // A failing server throws before it is marked, so started stays false for it.
        if (fails_) parley::fail(parley::ParleyError::unavailable);
        started = true;
        return port_;
    }
    void stop() override { stopped = true; }
    void publish(const std::string& event, const parley::JSONValue& payload) override {
        // Both lists grow under one lock, so an event and its payload keep the same index.
        const std::lock_guard guard(lock_);
        events.push_back(event);
        payloads.push_back(payload);
    }
    std::uint16_t port() const { return port_; }
    std::vector<std::string> published() {
        const std::lock_guard guard(lock_);
        return events;
    }
    std::vector<parley::JSONValue> publishedPayloads() {
        const std::lock_guard guard(lock_);
        return payloads;
    }

    const parley::ParleyProvider::ServerSettings settings;
    std::atomic<bool> started = false;
    std::atomic<bool> stopped = false;

  private:
    std::mutex lock_;
    std::vector<std::string> events;
    std::vector<parley::JSONValue> payloads;
    std::uint16_t port_;
    bool fails_;
};

class FakeServers {
  public:
    parley::ParleyProvider::ServerFactory factory() {
        // The factory holds a pointer to this object, which must outlive it.
        return [this](parley::ParleyProvider::ServerSettings settings)
                   -> std::shared_ptr<parley::ParleyProvider::Server> {
            const std::lock_guard guard(lock_);
            // Looked up before the settings are moved away. The answer is fixed here: a later
            // change to the set does not reach servers already made.
            const bool fails = failing.contains(settings.record.credential.id());
            // Ports run 40001, 40002 and so on in the order of making, and a server that will fail
            // uses one up too.
            auto server = std::make_shared<FakeServer>(std::move(settings), nextPort_++, fails);
            made_.push_back(server);
            return server;
        };
    }
    // Every server made so far for the record, the latest last.
    std::vector<std::shared_ptr<FakeServer>> of(const parley::PairingRecord& record) {
        const std::lock_guard guard(lock_);
        std::vector<std::shared_ptr<FakeServer>> found;
        for (const auto& server : made_)
            if (server->settings.record == record) found.push_back(server);
        return found;
    }
    std::vector<std::shared_ptr<FakeServer>> all() {
        const std::lock_guard guard(lock_);
        return made_;
    }
    std::size_t made() {
        const std::lock_guard guard(lock_);
        return made_.size();
    }

    std::set<Uuid> failing;

  private:
    std::mutex lock_;
    std::vector<std::shared_ptr<FakeServer>> made_;
    std::uint16_t nextPort_ = 40001;
};

}  // namespace wharfside::testing
