// Every pool of connections that a process this one does not trust can fill, driven through one table
// of cases: what the pools' one rule says of a newcomer's moment, of progress, of answers left unread
// and of who gives way. The pools come from the program's own list (platform::allPoolKinds()), so a
// pool added there without a driver here fails.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../support/Spin.h"
#include "MessagingTestSupport.h"
#include "bridge/MCPMessages.h"
#include "bridge/MCPSocketListener.h"
#include "parley/messaging/PairingHost.h"
#include "platform/InboxConnectionReader.h"
#include "platform/MessageInbox.h"
#include "platform/PoolPlaces.h"
#include "platform/SocketHolders.h"

namespace wharfside::parley {
namespace {

using platform::PoolKind;

// One connection to a pool, as a peer of its protocol would make it: its first step is `firstStep`.
class Occupant {
  public:
    explicit Occupant(std::string firstStep, std::size_t stallAt)
        : firstStep_(std::move(firstStep)), stallAt_(stallAt) {}
    virtual ~Occupant() = default;
    // Sends part of its first step and stops.
    void stall() { sendRest(stallAt_); }
    // Sends the rest of its first step and goes no further.
    void step() { sendRest(firstStep_.size()); }
    // Asks for answers it never reads, on a thread of its own until closed; false where the pool
    // answers nothing after the first step.
    virtual bool askWithoutReading() { return false; }
    // Whether an answer it asked for has begun to reach it.
    virtual bool answerComing() const { return false; }
    // Whether the pool has taken the connection, where a client can tell; else nothing.
    virtual std::optional<bool> taken() const { return std::nullopt; }
    // The pool closed it within the time.
    virtual bool closedByPool(double seconds) = 0;

  protected:
    virtual void send(const std::string& bytes) = 0;

  private:
    void sendRest(std::size_t end) {
        if (end > sent_) send(firstStep_.substr(sent_, end - sent_));
        sent_ = std::max(sent_, end);
    }
    const std::string firstStep_;
    const std::size_t stallAt_;
    std::size_t sent_ = 0;
};

class Pool {
  public:
    virtual ~Pool() = default;
    virtual std::size_t capacity() const = 0;
    virtual std::unique_ptr<Occupant> connect() = 0;
    // Whether the pool holds `count` connections, `last` the newest.
    virtual bool holds(std::size_t count, Occupant& last) = 0;
    // The system keeps silent ones from the pool for a while, handing them over in an order of its own.
    virtual bool keepsSilentOnesBack() const { return false; }
    // It answers requests after the first step.
    virtual bool answers() const { return false; }
};

// A TCP connection to a Parley handshake pool; its first step is a TLS hello.
class TLSOccupant : public Occupant {
  public:
    explicit TLSOccupant(std::uint16_t port) : Occupant(testing::clientHello(), 3), connection_(port) {}
    bool closedByPool(double seconds) override { return connection_.closedByProvider(seconds); }

  protected:
    void send(const std::string& bytes) override { connection_.sendBytes({bytes.begin(), bytes.end()}); }

  private:
    testing::SilentConnection connection_;
};

class ParleyHandshakes : public Pool {
  public:
    ParleyHandshakes()
        : server_(
              testing::pairingRecord(PairingCredential::random(), {"test"}), {{"test.echo", "test"}},
              std::nullopt, std::nullopt,
              [](const std::string&, const JSONValue& payload, std::stop_token) { return payload; }, 300, 30,
              timers_),
          port_(server_.start()) {}
    std::size_t capacity() const override { return ParleyServer::kMaximumPendingHandshakes; }
    std::unique_ptr<Occupant> connect() override { return std::make_unique<TLSOccupant>(port_); }
    bool holds(std::size_t count, Occupant&) override { return server_.pendingHandshakes() == count; }

  private:
    std::shared_ptr<ManualTimerSource> timers_ = std::make_shared<ManualTimerSource>();
    ParleyServer server_;
    std::uint16_t port_;
};

class PairingHandshakes : public Pool {
  public:
    PairingHandshakes() {
        port_ = host_
                    .start(PairingCredential::random(), "com.example.provider", 300,
                           [](std::stop_token) -> PairingRecord { fail(ParleyError::unavailable); })
                    .port;
    }
    ~PairingHandshakes() override { host_.stop(); }
    std::size_t capacity() const override { return PairingHost::kMaximumHandshakes; }
    std::unique_ptr<Occupant> connect() override { return std::make_unique<TLSOccupant>(port_); }
    bool holds(std::size_t count, Occupant&) override { return host_.handshakes() == count; }
    bool keepsSilentOnesBack() const override { return true; }

  private:
    std::shared_ptr<ManualTimerSource> timers_ = std::make_shared<ManualTimerSource>();
    PairingHost host_{timers_};
    std::uint16_t port_ = 0;
};

// A Unix-socket connection of this test's own.
class UnixOccupant : public Occupant {
  public:
    UnixOccupant(const std::string& path, std::string firstStep, std::size_t stallAt,
                 std::function<void()> meanwhile = {})
        : Occupant(std::move(firstStep), stallAt),
          socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)),
          meanwhile_(std::move(meanwhile)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, path.size());
        EXPECT_EQ(::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    ~UnixOccupant() override { ::close(socket_); }

    std::optional<bool> taken() const override {
        const auto peer = platform::connectedPeerSocket(socket_);
        return peer && *peer != 0;
    }
    // An inbox ends its own side of a connection as it takes it, so a read that finds the end tells
    // nothing there; the other end gone does, what was written to it unread too.
    bool closedByPool(double seconds) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            pollfd state{socket_, 0, 0};
            if (::poll(&state, 1, 0) == 1 && (state.revents & POLLHUP)) return true;
            if (meanwhile_) meanwhile_();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

  protected:
    void send(const std::string& bytes) override {
        EXPECT_EQ(say(bytes), static_cast<ssize_t>(bytes.size()));
    }
    ssize_t say(const std::string& bytes) {
        return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // The bytes that wait for it unread.
    int unread() const {
        int bytes = 0;
        return ::ioctl(socket_, FIONREAD, &bytes) == 0 ? bytes : 0;
    }

  private:
    int socket_;
    std::function<void()> meanwhile_;
};

// A bridge client: its first step is the hello line; an empty line after it is harmless.
class BridgeOccupant : public UnixOccupant {
  public:
    explicit BridgeOccupant(const std::string& path)
        : UnixOccupant(path,
                       R"({"hello":{"protocolVersion":1,"shimVersion":"t","token":"secret"}})"
                       "\n",
                       9) {}
    ~BridgeOccupant() override { asking_ = {}; }
    // An answer larger than the socket holds, and once it has begun to come, more asks a few a second.
    // The bridge reads nothing more of a client while an answer waits for it, so what waits stays one
    // answer, far from the bound on what may wait, when its deadline passes; asks sent before it came
    // would be read together and answered past that bound under load.
    bool askWithoutReading() override {
        step();
        asking_ = std::jthread([this](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any stopped;
            std::unique_lock lock(mutex);
            const auto pause = [&](std::chrono::milliseconds time) {
                return !stopped.wait_for(lock, stop, time, [&] { return stop.stop_requested(); });
            };
            const std::string ask = R"({"id":"1","tool":"bytes:900000"})"
                                    "\n";
            if (say(ask) < 0) return;
            while (!answerComing())
                if (!pause(std::chrono::milliseconds(5))) return;
            while (say(ask) >= 0 && pause(std::chrono::milliseconds(400))) {
            }
        });
        return true;
    }
    // More than the hello's answer waits: the big one is on its way.
    bool answerComing() const override { return unread() > 4096; }

  private:
    std::jthread asking_;
};

class AssistantBridge : public Pool {
  public:
    AssistantBridge()
        : listener_({folder_.filePath("mcp.sock").toStdString(), "secret", "v4"},
                    [](bridge::MCPToolRequest request, bridge::MCPSocketListener::RequestContext,
                       bridge::MCPSocketListener::Reply reply) {
                        const std::size_t size =
                            request.tool.starts_with("bytes:") ? std::stoul(request.tool.substr(6)) : 0;
                        reply(bridge::MCPToolResponse::success(
                            request.id, bridge::JSONValue::string(std::string(size, 'x'))));
                    }) {
        listener_.start();
    }
    std::size_t capacity() const override { return bridge::MCPSocketListener::kMaxConnections; }
    std::unique_ptr<Occupant> connect() override {
        return std::make_unique<BridgeOccupant>(folder_.filePath("mcp.sock").toStdString());
    }
    bool holds(std::size_t, Occupant& last) override { return last.taken().value_or(false); }
    bool answers() const override { return true; }

  private:
    // Short, as a long TMPDIR would put the socket past what its address holds.
    QTemporaryDir folder_{"/tmp/wharfside-pools-XXXXXX"};
    bridge::MCPSocketListener listener_;
};

// An inbox sender: its first step is its whole URL, and it never ends the connection.
class MessageInbox : public Pool {
  public:
    MessageInbox() {
        ::chmod(folder_.path().toLocal8Bit().constData(), 0700);
        inbox_ = std::make_unique<platform::MessageInbox>(folder_.filePath("inbox").toStdString(),
                                                          [](platform::InboxDelivery) {});
    }
    std::size_t capacity() const override { return platform::MessageInbox::kMaximumConnections; }
    std::unique_ptr<Occupant> connect() override {
        return std::make_unique<UnixOccupant>(
            inbox_->path().string(), platform::InboxConnectionReader::frame("parley-spike-provider://x?a=1"),
            6, [] { QCoreApplication::processEvents(); });
    }
    bool holds(std::size_t, Occupant& last) override {
        QCoreApplication::processEvents();
        return last.taken().value_or(false);
    }

  private:
    QTemporaryDir folder_{"/tmp/wharfside-pools-XXXXXX"};
    std::unique_ptr<platform::MessageInbox> inbox_;
};

std::unique_ptr<Pool> poolOf(PoolKind kind) {
    switch (kind) {
        case PoolKind::parleyHandshakes:
            return std::make_unique<ParleyHandshakes>();
        case PoolKind::pairingHandshakes:
            return std::make_unique<PairingHandshakes>();
        case PoolKind::messageInbox:
            return std::make_unique<MessageInbox>();
        case PoolKind::assistantBridge:
            return std::make_unique<AssistantBridge>();
    }
    return nullptr;
}

// What the occupants that fill the pool do before the newcomer comes.
enum class Fill { silent, stalled, stalledThenFirstSteps, askingUnread };

TEST(PoolTable, EveryPoolGivesANewcomerItsMomentCountsOnlyProgressAndGivesWayTheFirstComeFirst) {
    const struct {
        const char* what;
        Fill fill;
        // The occupants that give way to one newcomer each, in order.
        std::vector<std::size_t> leaving;
    } cases[] = {
        {"silent ones, once their moment is over, the first come first", Fill::silent, {0, 1}},
        {"ones stopped inside their first step, the first come first", Fill::stalled, {0, 1, 2}},
        {"not one that went on meanwhile: its step gives it a moment again",
         Fill::stalledThenFirstSteps,
         {1}},
        {"ones that ask and never read what they are answered", Fill::askingUnread, {0}},
    };
    const auto spinFor = [](const std::function<bool()>& condition, double seconds = 10) {
        return testing::spinUntil(condition, static_cast<int>(seconds * 1000));
    };
    for (const PoolKind kind : platform::allPoolKinds()) {
        SCOPED_TRACE(std::string(platform::toRaw(kind)));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            auto pool = poolOf(kind);
            ASSERT_TRUE(pool) << "a pool without a driver in this table";
            if (c.fill == Fill::askingUnread && !pool->answers()) continue;
            // Which of those that ask and never read stalls first is the system's to say.
            const bool ordered =
                (c.fill != Fill::silent || !pool->keepsSilentOnesBack()) && c.fill != Fill::askingUnread;
            const auto before = platform::poolCounts(kind);
            std::vector<std::unique_ptr<Occupant>> occupants;
            for (std::size_t i = 0; i < pool->capacity(); ++i) {
                occupants.push_back(pool->connect());
                if (c.fill == Fill::stalled || c.fill == Fill::stalledThenFirstSteps)
                    occupants.back()->stall();
                if (c.fill == Fill::askingUnread) occupants.back()->askWithoutReading();
                if (ordered) {
                    ASSERT_TRUE(spinFor([&] { return pool->holds(i + 1, *occupants.back()); })) << i;
                }
            }
            if (!ordered) {
                ASSERT_TRUE(spinFor([&] { return pool->holds(occupants.size(), *occupants.back()); }));
            }
            if (c.fill == Fill::askingUnread) {
                // Every place holds an answer on its way before the newcomer comes.
                ASSERT_TRUE(spinFor([&] {
                    return std::all_of(occupants.begin(), occupants.end(),
                                       [](const auto& occupant) { return occupant->answerComing(); });
                }));
            }
            const auto filled = std::chrono::steady_clock::now();
            if (c.fill == Fill::stalledThenFirstSteps) {
                std::this_thread::sleep_for(platform::poolSeconds(platform::PoolRule::kGraceSeconds));
                // The first come goes on; those after it do not.
                occupants.front()->step();
            }
            // Newcomers that have begun their first step, which every pool is handed at once.
            std::vector<std::unique_ptr<Occupant>> newcomers;
            for (std::size_t n = 0; n < c.leaving.size(); ++n) {
                newcomers.push_back(pool->connect());
                newcomers.back()->stall();
                if (n == 0 && c.fill == Fill::stalled) {
                    // Within the moment of those there, the newcomer waits and nobody leaves.
                    ASSERT_TRUE(spinFor([&] { return platform::poolCounts(kind).waited > before.waited; }));
                    if (std::chrono::steady_clock::now() - filled <
                        platform::poolSeconds(platform::PoolRule::kGraceSeconds / 2)) {
                        EXPECT_EQ(platform::poolCounts(kind).gaveWay, before.gaveWay);
                    }
                }
                if (ordered) {
                    ASSERT_TRUE(occupants[c.leaving[n]]->closedByPool(10)) << "occupant " << c.leaving[n];
                }
                ASSERT_TRUE(
                    spinFor([&] { return platform::poolCounts(kind).gaveWay - before.gaveWay == n + 1; }));
            }
            const double unread = c.fill == Fill::askingUnread ? platform::PoolRule::kUnreadSeconds : 0;
            EXPECT_LT(std::chrono::steady_clock::now() - filled,
                      platform::poolSeconds(platform::PoolRule::kGraceSeconds + unread + 3));
            // No newcomer was refused, asked first: one left inside its first step is closed once its
            // own time for it is over. And nobody else left.
            for (auto& newcomer : newcomers) EXPECT_FALSE(newcomer->closedByPool(0.01));
            std::size_t closed = 0;
            for (std::size_t i = 0; i < occupants.size(); ++i) {
                const bool leaves = std::find(c.leaving.begin(), c.leaving.end(), i) != c.leaving.end();
                const bool gone = occupants[i]->closedByPool(ordered && leaves ? 1 : 0.01);
                closed += gone ? 1 : 0;
                if (ordered && c.fill != Fill::askingUnread) {
                    EXPECT_EQ(gone, leaves) << i;
                }
            }
            if (c.fill != Fill::askingUnread) {
                EXPECT_EQ(closed, c.leaving.size());
            }
        }
    }
}

}  // namespace
}  // namespace wharfside::parley
