#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "../ParleyTestSupport.h"
#include "../schema/SchemaTestSupport.h"
#include "../transport/TransportTestSupport.h"
#include "bridge/MCPHostError.h"
#include "parley/core/Deadline.h"
#include "parley/messaging/ParleyClient.h"
#include "parley/messaging/ParleyServer.h"
#include "parley/transport/ParleyConnection.h"
#include "parley/transport/ParleyListener.h"

namespace wharfside::testing {

// Holds handlers until the test lets them go, one or all at once, and counts who came in. A
// cancelled handler leaves at once with the cancellation.
class Gate {
  public:
    void pass(std::stop_token cancellation) {
        std::unique_lock guard(lock_);
        ++entered_;
        changed_.notify_all();
        if (!changed_.wait(guard, cancellation, [this] { return open_ || permits_ > 0; })) {
            ++cancelled_;
            changed_.notify_all();
            throw parley::CancellationError();
        }
        if (!open_) --permits_;
    }
    void release(int count = 1) {
        std::lock_guard guard(lock_);
        permits_ += count;
        changed_.notify_all();
    }
    void open() {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    int entered() const {
        std::lock_guard guard(lock_);
        return entered_;
    }
    int cancelled() const {
        std::lock_guard guard(lock_);
        return cancelled_;
    }

  private:
    mutable std::mutex lock_;
    std::condition_variable_any changed_;
    int entered_ = 0;
    int cancelled_ = 0;
    int permits_ = 0;
    bool open_ = false;
};

inline parley::PairingRecord pairingRecord(const parley::PairingCredential& credential,
                                           std::set<std::string> scopes) {
    return parley::PairingRecord{.credential = credential,
                                 .providerBundleID = "com.example.provider",
                                 .label = std::nullopt,
                                 .replacesID = std::nullopt,
                                 .scopes = std::move(scopes),
                                 .consumerIdentity = std::nullopt};
}

inline const std::set<std::string> kDocksScopes = {"wharfside.docks.read", "wharfside.docks.control",
                                                   "wharfside.docks.observe"};
inline const std::map<std::string, std::string> kDocksActions = {
    {"wharfside.docks.read", "wharfside.docks.read"},
    {"wharfside.docks.visibility", "wharfside.docks.control"},
    {"wharfside.docks.observe", "wharfside.docks.observe"}};

// A docks snapshot that fits the contract.
inline parley::JSONValue docksSnapshot(std::int64_t revision = 1) {
    return parley::JSONValue::parse(R"({"sessionID":"8A0E5E32-3C43-4B8E-9E2A-2E4F7D5A1B6C","revision":)" +
                                    std::to_string(revision) +
                                    R"(,"generation":"wharfSide5","appVersion":"1.0","docks":[]})");
}

// The case an action fails with; "" when it succeeds, the exception's text for anything that is not
// a Parley case (a ContractDiagnostic's message, for one).
template <class Action>
std::string outcomeOf(Action&& action) {
    try {
        action();
    } catch (const MCPHostError& error) {
        const auto code = parley::parleyErrorOf(error);
        return code ? std::string(toRaw(*code)) : std::string(error.what());
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// A consumer that writes and reads messages itself, for what the typed client would never send.
class RawConsumer {
  public:
    RawConsumer(std::uint16_t port, const parley::PairingCredential& credential)
        : connection_(port, credential) {
        connection_.start(10);
    }
    ~RawConsumer() { connection_.close(); }

    Uuid send(const std::string& action, const parley::JSONValue& payload = {},
              parley::ParleyMessage::Kind kind = parley::ParleyMessage::Kind::request,
              Uuid id = Uuid::generate()) {
        connection_.send(parley::ParleyMessage(kind, id, action, payload));
        return id;
    }
    parley::ParleyMessage receive(double seconds = 10) {
        return parley::withTimeout(seconds, [&](std::stop_token stop) { return connection_.receive(stop); });
    }
    // The provider closed the connection: the next read finds the end, not a message.
    bool closedByProvider(double seconds = 10) {
        return outcomeOf([&] { receive(seconds); }) == "disconnected";
    }
    parley::ParleyMessage negotiate(const parley::ContractRequirement& requirement) {
        send(parley::ParleyServer::kNegotiateAction, parley::JSONValue::encoding(requirement));
        return receive();
    }

  private:
    parley::ParleyConnection connection_;
};

// A plain TCP connection that never speaks, as any program on this computer can open to a loopback
// port.
class SilentConnection {
  public:
    explicit SilentConnection(std::uint16_t port) : socket_(rawConnect(port)) {}
    ~SilentConnection() { ::close(socket_); }
    SilentConnection(const SilentConnection&) = delete;
    SilentConnection& operator=(const SilentConnection&) = delete;

    // Sends the first bytes of a TLS record and then nothing more, as a handshake that stalls.
    void beginHandshake() { EXPECT_EQ(::send(socket_, "\x16\x03\x01", 3, MSG_NOSIGNAL), 3); }
    // Sends a whole TLS 1.3 hello for the Parley protocol, as any program can without a credential,
    // and then nothing more: the provider answers it and waits for a certificate that never comes.
    void sendHello() {
        const std::string hello = clientHello();
        EXPECT_EQ(::send(socket_, hello.data(), hello.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(hello.size()));
    }
    // The provider answered within the time: bytes of its answer wait to be read (they stay there).
    bool answered(double seconds = 10) {
        pollfd ready{socket_, POLLIN, 0};
        return ::poll(&ready, 1, static_cast<int>(seconds * 1000)) == 1;
    }
    // One more byte of a hello, as a peer that sends its hello a byte at a time.
    void sendByte(char byte = 0x16) { EXPECT_EQ(::send(socket_, &byte, 1, MSG_NOSIGNAL), 1); }
    void sendBytes(const std::vector<unsigned char>& bytes) {
        EXPECT_EQ(::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }

    // The provider closed it within the time: past what the provider answered, a read finds the end
    // (or a reset) instead of waiting.
    bool closedByProvider(double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd ready{socket_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0))) != 1) return false;
            char bytes[4096];
            const ssize_t count = ::recv(socket_, bytes, sizeof bytes, MSG_DONTWAIT);
            if (count <= 0) return true;
        }
    }

  private:
    int socket_;
};

// A provider that writes and reads messages itself, for what the server would never send.
class RawProvider {
  public:
    explicit RawProvider(const parley::PairingCredential& credential) {
        const auto started = listener_.start(credential);
        port = started.port;
        incoming_ = started.incoming;
    }
    ~RawProvider() {
        if (connection_) connection_->close();
        listener_.stop();
    }
    // Takes the next consumer and completes its handshake.
    void accept() {
        connection_ = incoming_->next();
        connection_->start(10);
    }
    parley::ParleyMessage receive(double seconds = 10) {
        return parley::withTimeout(seconds, [&](std::stop_token stop) { return connection_->receive(stop); });
    }
    void send(const parley::ParleyMessage& message) { connection_->send(message); }
    void reply(const parley::ParleyMessage& request, const parley::JSONValue& payload) {
        send(parley::ParleyMessage(parley::ParleyMessage::Kind::response, request.id(), request.action(),
                                   payload));
    }
    void event(const std::string& action, const parley::JSONValue& payload = {}) {
        send(parley::ParleyMessage(parley::ParleyMessage::Kind::event, Uuid::generate(), action, payload));
    }

    std::uint16_t port = 0;

  private:
    parley::ParleyListener listener_;
    std::shared_ptr<parley::AcceptedConnections> incoming_;
    std::optional<parley::ParleyConnection> connection_;
};

}  // namespace wharfside::testing
