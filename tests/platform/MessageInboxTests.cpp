// An application's inbox: the frame of one connection, the socket that takes URLs with the process
// that wrote them, the process behind an inbox, and the process handles both stand on.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstring>
#include <future>
#include <system_error>

#include "ServiceTestSupport.h"
#include "platform/InboxConnectionReader.h"
#include "platform/MessageInbox.h"
#include "platform/ProcessHandle.h"
#include "platform/SocketHolders.h"

namespace wharfside::testing {
namespace {

using platform::InboxConnectionReader;
using State = InboxConnectionReader::State;

std::string header(std::uint32_t length) {
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
            static_cast<char>(length)};
}

TEST(InboxConnectionReader, ReadsOneURLOfOneTo8192Bytes) {
    const struct {
        const char* what;
        std::string bytes;
        bool ended;
        State state;
    } cases[] = {
        {"a URL and the end", header(5) + "a:b/c", true, State::complete},
        {"8192 bytes", header(8192) + std::string(8192, 'u'), true, State::complete},
        {"8193 bytes", header(8193) + std::string(8193, 'u'), true, State::refused},
        {"no byte", header(0), true, State::refused},
        {"a length far out of range", header(0xFFFFFFFF), false, State::refused},
        {"a byte after the URL", header(3) + "a:b" + "x", false, State::refused},
        {"a second frame", header(3) + "a:b" + header(3) + "c:d", false, State::refused},
        {"the end inside the URL", header(5) + "a:b", true, State::refused},
        {"the end inside the length", header(5).substr(0, 2), true, State::refused},
        {"nothing at all (a probe)", "", true, State::refused},
        {"a URL still open", header(3) + "a:b", false, State::complete},
    };
    for (const auto& c : cases) {
        InboxConnectionReader whole;
        whole.read(c.bytes);
        EXPECT_EQ(c.ended ? whole.end() : whole.state(), c.state) << c.what;
        // The same bytes one at a time, as a slow sender sends them.
        InboxConnectionReader trickled;
        for (const char byte : c.bytes) trickled.read(std::string_view(&byte, 1));
        EXPECT_EQ(c.ended ? trickled.end() : trickled.state(), c.state) << c.what << ", byte by byte";
    }
    InboxConnectionReader reader;
    reader.read(InboxConnectionReader::frame("parley-spike-provider://connect?x=1"));
    EXPECT_EQ(reader.end(), State::complete);
    EXPECT_EQ(reader.url(), "parley-spike-provider://connect?x=1");
    EXPECT_EQ(InboxConnectionReader::frame(std::string(8193, 'u')), "");
    EXPECT_EQ(InboxConnectionReader::frame(""), "");
}

struct InboxFixture {
    InboxFixture() {
        std::filesystem::create_directory(folder / "inbox");
        std::filesystem::permissions(folder / "inbox", std::filesystem::perms::owner_all);
    }
    std::filesystem::path socket() const { return folder / "inbox" / "1.sock"; }
    TempFolder folder{"/tmp/wharfside-inbox-XXXXXX"};
    std::vector<platform::InboxDelivery> deliveries;
};

// Delivers from another thread while this one's loop runs, on which the inbox takes connections.
bool deliveredWhileSpinning(const std::filesystem::path& socket, const std::string& url) {
    auto sent = std::async(std::launch::async, [&] { return platform::deliverToInbox(socket, url); });
    spinUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return sent.get();
}

// A connection that writes the bytes and stays open until `closed` says so.
int connectAndWrite(const std::filesystem::path& socket, const std::string& bytes) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    if (!bytes.empty() &&
        ::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return -1;
    return descriptor;
}

TEST(MessageInbox, TakesEachURLWithTheProcessThatWroteIt) {
    InboxFixture f;
    platform::MessageInbox inbox(
        f.socket(), [&](platform::InboxDelivery delivery) { f.deliveries.push_back(std::move(delivery)); });
    EXPECT_EQ((std::filesystem::status(f.socket()).type()), std::filesystem::file_type::socket);

    // Written by a child process: the sender is that process, held also once it has ended. The
    // inbox takes its connection on this loop, which runs meanwhile.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(platform::deliverToInbox(f.socket(), "parley-spike-provider://ready?a=1") ? 0 : 1);
    int status = 0;
    bool reaped = false;
    ASSERT_TRUE(
        spinUntil([&] { return reaped || (reaped = ::waitpid(child, &status, WNOHANG) == child); }, 10000));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 1; }));
    EXPECT_EQ(f.deliveries[0].url, "parley-spike-provider://ready?a=1");
    // Kernels before 6.16 cannot hold a peer that was reaped before its connection was taken: then
    // there is no sender at all.
    if (f.deliveries[0].sender) {
        EXPECT_EQ(f.deliveries[0].sender->pid(), child);
        EXPECT_FALSE(f.deliveries[0].sender->isAlive()) << "the sender has ended: nothing read of it counts";
        EXPECT_EQ(f.deliveries[0].sender->executable(), std::nullopt);
    }

    // Asking who listens is a connection without a word: no delivery.
    const auto listener = platform::inboxListener(f.socket());
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->pid(), ::getpid());
    EXPECT_EQ(listener->user(), ::geteuid());
    EXPECT_EQ(listener->executable(), platform::fileIdentity("/proc/self/exe"));

    // A broken frame, a frame with more after it, and a URL whose sender never ends its connection:
    // none is delivered.
    ::close(connectAndWrite(f.socket(), header(9000)));
    ::close(connectAndWrite(f.socket(), header(3) + "a:b" + "c"));
    const int open = connectAndWrite(f.socket(), header(3) + "a:b");
    ASSERT_GE(open, 0);
    ASSERT_TRUE(deliveredWhileSpinning(f.socket(), "parley-spike-provider://second?b=2"));
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 2; }));
    EXPECT_EQ(f.deliveries[1].url, "parley-spike-provider://second?b=2");
    EXPECT_EQ(f.deliveries[1].sender->pid(), ::getpid());
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(f.deliveries.size(), 2u);
    ::close(open);
}

// A process forked to act as a sender: it runs `act` and then waits until told to end, so that what
// is read of it counts.
class ForkedSender {
  public:
    explicit ForkedSender(const std::function<void()>& act) {
        int end[2];
        if (::pipe(end) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(end[1]);
            act();
            char byte;
            ::read(end[0], &byte, 1);
            ::_exit(0);
        }
        ::close(end[0]);
        end_ = end[1];
    }
    ~ForkedSender() {
        ::close(end_);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int end_ = -1;
};

// Connects and, once the listener took the connection, writes the bytes, as senders do.
int connectWriteAndWaitUntilTaken(const std::filesystem::path& socket, const std::string& bytes) {
    const int descriptor = connectAndWrite(socket, "");
    // The inbox closes its sending side once it has noted the connection.
    char none = 0;
    if (descriptor >= 0 && ::recv(descriptor, &none, 1, 0) != 0) return -1;
    if (descriptor >= 0 &&
        ::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return -1;
    return descriptor;
}

// Waits, without taking anything, until the process runs the program.
bool runsProgram(pid_t pid, const std::filesystem::path& program) {
    for (int waited = 0; waited < 10000; waited += 2) {
        if (platform::fileIdentity("/proc/" + std::to_string(pid) + "/exe") ==
            platform::fileIdentity(program))
            return true;
        ::usleep(2000);
    }
    return false;
}

TEST(MessageInbox, WhatCameBeforeTheConnectionWasTakenIsNoProgramsToBeBelieved) {
    InboxFixture f;
    platform::MessageInbox inbox(
        f.socket(), [&](platform::InboxDelivery delivery) { f.deliveries.push_back(std::move(delivery)); });
    const std::string frame = InboxConnectionReader::frame("parley-spike-provider://connect?a=1");
    // While this loop does not run (a program stopped), a process connects, writes and runs another
    // program: once the connection is taken, that program would be the one the connection names.
    ForkedSender execs([&] {
        // The connection ends with the exec, which closes it.
        if (connectAndWrite(f.socket(), frame) >= 0) ::execl("/bin/sleep", "sleep", "30", nullptr);
    });
    ASSERT_TRUE(runsProgram(execs.pid(), "/bin/sleep"));
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 1; }));
    EXPECT_EQ(f.deliveries[0].url, "parley-spike-provider://connect?a=1");
    EXPECT_EQ(f.deliveries[0].sender->pid(), execs.pid());
    EXPECT_EQ(f.deliveries[0].senderImage, std::nullopt);

    // Written once the connection was taken: the sender's program wrote it.
    ForkedSender waits([&] { ::close(connectWriteAndWaitUntilTaken(f.socket(), frame)); });
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 2; }));
    EXPECT_EQ(f.deliveries[1].sender->pid(), waits.pid());
    EXPECT_TRUE(f.deliveries[1].senderImage);
}

// A sender writes nothing while the inbox has taken its connection but not yet noted what it held:
// a loaded inbox may be held up between the two, and bytes it found then would count as early.
TEST(MessageInbox, ASenderWritesOnlyOnceTheInboxHasNotedItsConnection) {
    InboxFixture f;
    const std::filesystem::path socket = f.folder / "inbox" / "slow.sock";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    const std::string url = "parley-spike-provider://connect?a=1";
    const std::string frame = InboxConnectionReader::frame(url);
    const auto readAll = [](int connection) {
        std::string bytes;
        char buffer[256];
        for (ssize_t count; (count = ::read(connection, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(count));
        return bytes;
    };
    for (const bool marks : {true, false}) {
        auto sent = std::async(std::launch::async, [&] { return platform::deliverToInbox(socket, url); });
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(connection, 0);
        QElapsedTimer taken;
        taken.start();
        ::usleep(150000);
        int waiting = -1;
        ASSERT_EQ(::ioctl(connection, FIONREAD, &waiting), 0);
        if (marks) {
            EXPECT_EQ(waiting, 0) << "written before the inbox said it had noted the connection";
            ::shutdown(connection, SHUT_WR);
        }
        // An inbox that never says so still gets the URL, a second after it took the connection.
        EXPECT_EQ(readAll(connection), frame) << (marks ? "marked" : "unmarked");
        if (!marks) {
            EXPECT_GE(taken.elapsed(), 900);
        }
        EXPECT_TRUE(sent.get());
        ::close(connection);
    }
    ::close(listener);

    // The inbox itself says so as it takes a connection.
    platform::MessageInbox inbox(
        f.socket(), [&](platform::InboxDelivery delivery) { f.deliveries.push_back(std::move(delivery)); });
    const int connection = connectAndWrite(f.socket(), "");
    ASSERT_GE(connection, 0);
    char none = 0;
    ssize_t received = -1;
    EXPECT_TRUE(spinUntil([&] { return (received = ::recv(connection, &none, 1, MSG_DONTWAIT)) == 0; }));
    ::close(connection);
}

TEST(MessageInbox, AURLIsItsSendersOnlyWhileItsProgramAloneWroteIt) {
    InboxFixture f;
    platform::MessageInbox inbox(
        f.socket(), [&](platform::InboxDelivery delivery) { f.deliveries.push_back(std::move(delivery)); });
    const std::string frame = InboxConnectionReader::frame("parley-spike-provider://connect?a=1");

    // Written and let go: the sender's image as it connected.
    ForkedSender plain([&] { ::close(connectWriteAndWaitUntilTaken(f.socket(), frame)); });
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 1; }));
    ASSERT_TRUE(f.deliveries[0].sender);
    EXPECT_EQ(f.deliveries[0].sender->pid(), plain.pid());
    EXPECT_EQ(f.deliveries[0].senderImage, platform::ProcessHandle::open(plain.pid())->image());
    EXPECT_TRUE(f.deliveries[0].senderImage);

    // Written, then the connection handed to a child while the sender runs another program: the
    // program now running wrote nothing.
    ForkedSender execs([&] {
        const int connection = connectWriteAndWaitUntilTaken(f.socket(), frame);
        if (::fork() == 0) {
            ::usleep(300000);
            ::_exit(0);
        }
        ::close(connection);
        ::execl("/bin/sleep", "sleep", "30", nullptr);
    });
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 2; }));
    EXPECT_EQ(f.deliveries[1].sender->pid(), execs.pid());
    EXPECT_EQ(f.deliveries[1].senderImage, std::nullopt);

    // Written and ended by the sender while a child still holds the connection: the child may have
    // written as well.
    ForkedSender shares([&] {
        const int connection = connectWriteAndWaitUntilTaken(f.socket(), frame);
        if (::fork() == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::sleep(30);
            ::_exit(0);
        }
        ::shutdown(connection, SHUT_WR);
    });
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 3; }));
    EXPECT_EQ(f.deliveries[2].sender->pid(), shares.pid());
    EXPECT_TRUE(platform::ProcessHandle::open(shares.pid())->isAlive());
    EXPECT_EQ(f.deliveries[2].senderImage, std::nullopt);
}

TEST(MessageInbox, ConnectionsHeldOpenGiveWayToSendersTheOldestFirst) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"silent", ""},
        {"stopped inside the URL", header(9) + "a:b"},
        {"never ended after the URL", header(3) + "a:b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InboxFixture f;
        platform::MessageInbox inbox(f.socket(), [&](platform::InboxDelivery delivery) {
            f.deliveries.push_back(std::move(delivery));
        });
        std::vector<int> held;
        for (int i = 0; i < platform::MessageInbox::kMaximumConnections; ++i) {
            held.push_back(connectAndWrite(f.socket(), ""));
            ASSERT_GE(held.back(), 0);
            char none = 0;
            // Taken and told so; then it writes what it holds on to.
            ASSERT_TRUE(spinUntil([&] { return ::recv(held.back(), &none, 1, MSG_DONTWAIT) == 0; })) << i;
            if (!c.bytes.empty()) {
                ASSERT_EQ(::write(held.back(), c.bytes.data(), c.bytes.size()),
                          static_cast<ssize_t>(c.bytes.size()));
            }
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(
                deliveredWhileSpinning(f.socket(), "parley-spike-provider://ready?n=" + std::to_string(i)))
                << i;
        }
        // A sender is done once its URL is written; the inbox hands it on a moment later.
        EXPECT_TRUE(spinUntil([&] { return f.deliveries.size() == 3; })) << f.deliveries.size();
        const auto closed = [](int descriptor) {
            pollfd state{descriptor, 0, 0};
            return ::poll(&state, 1, 0) == 1 && (state.revents & POLLHUP);
        };
        // The oldest gave way to the first sender, which left its place to the next.
        for (std::size_t i = 0; i < held.size(); ++i) EXPECT_EQ(closed(held[i]), i == 0) << i;
        for (const int descriptor : held) ::close(descriptor);
    }
}

TEST(MessageInbox, AURLWrittenByAnotherProcessThanTheProvedOneIsNotItsSenders) {
    InboxFixture f;
    platform::MessageInbox inbox(
        f.socket(), [&](platform::InboxDelivery delivery) { f.deliveries.push_back(std::move(delivery)); });
    const std::string frame = InboxConnectionReader::frame("parley-spike-provider://connect?a=1");
    // While this loop does not run, a process connects and writes nothing, hands the only copy of the
    // connection to a child and runs another program; the child writes once the connection is taken
    // and lets go, so no one holds the sender's end when the URL is whole.
    ForkedSender hands([&] {
        const int connection = connectAndWrite(f.socket(), "");
        if (::fork() == 0) {
            char none = 0;
            if (::recv(connection, &none, 1, 0) == 0) [[maybe_unused]]
                auto written = ::write(connection, frame.data(), frame.size());
            ::_exit(0);
        }
        ::close(connection);
        ::execl("/bin/sleep", "sleep", "30", nullptr);
    });
    ASSERT_TRUE(runsProgram(hands.pid(), "/bin/sleep"));
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 1; }));
    EXPECT_EQ(f.deliveries[0].url, "parley-spike-provider://connect?a=1");
    EXPECT_EQ(f.deliveries[0].sender->pid(), hands.pid());
    EXPECT_TRUE(f.deliveries[0].sender->isAlive());
    EXPECT_EQ(f.deliveries[0].senderImage, std::nullopt);

    // The same, written by the process itself: its program wrote it.
    ForkedSender writes([&] { ::close(connectWriteAndWaitUntilTaken(f.socket(), frame)); });
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 2; }));
    EXPECT_EQ(f.deliveries[1].sender->pid(), writes.pid());
    EXPECT_TRUE(f.deliveries[1].senderImage);
}

TEST(SocketHolders, NameTheOtherEndOfAConnectionAndWhoHoldsASocket) {
    InboxFixture f;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, f.socket().c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    const int client = connectAndWrite(f.socket(), "");
    ASSERT_GE(client, 0);
    // Waiting to be accepted, its other end is no one's yet.
    EXPECT_EQ(platform::connectedPeerSocket(client), ino_t{0});
    const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_EQ(platform::connectedPeerSocket(client), platform::socketInode(accepted));
    EXPECT_EQ(platform::connectedPeerSocket(accepted), platform::socketInode(client));

    const auto self = platform::ProcessHandle::open(::getpid());
    const ino_t inode = *platform::socketInode(client);
    const auto holders = [&] { return platform::socketHolders(inode, *self).value(); };
    EXPECT_TRUE(holders().byProcess);
    EXPECT_FALSE(holders().byOthers);
    // A child holds it too, by inheritance; one that made itself undumpable hides its files from its
    // user, and counts as holding it unless root can read them.
    const auto whileChildRuns = [&](bool hides) {
        int ready[2];
        if (::pipe(ready) != 0) return std::optional<platform::SocketHolders>();
        ForkedSender child([&] {
            if (hides) {
                ::close(client);
                ::prctl(PR_SET_DUMPABLE, 0);
            }
            ::write(ready[1], "x", 1);
        });
        char byte;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::close(ready[1]);
        return started ? std::optional(holders()) : std::nullopt;
    };
    EXPECT_TRUE(whileChildRuns(false).value().byOthers);
    EXPECT_EQ(whileChildRuns(true).value().byOthers, ::geteuid() != 0);
    EXPECT_FALSE(holders().byOthers);
    // Closed everywhere: held by no one, and the other end knows it.
    ::close(client);
    EXPECT_FALSE(holders().byProcess);
    EXPECT_EQ(platform::connectedPeerSocket(accepted), ino_t{0});
    ::close(accepted);
    ::close(listener);
}

TEST(MessageInbox, AURLForAProcessGoesOnlyIntoAConnectionThatProcessAloneAccepted) {
    InboxFixture f;
    platform::MessageInbox inbox(
        f.socket(), [&](platform::InboxDelivery delivery) { f.deliveries.push_back(std::move(delivery)); });
    const auto self = platform::ProcessHandle::open(::getpid());
    const auto image = self->image().value();
    // The inbox accepts on this thread's loop, which runs while the delivery waits.
    const auto deliver = [&](const std::filesystem::path& socket, const platform::ProcessHandle& to,
                             const platform::ProcessImage& as) {
        auto sent = std::async(std::launch::async, [&] {
            int error = 0;
            return platform::deliverToProcess(socket, "a:b", to, as, &error) ? 0 : error;
        });
        spinUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
        return sent.get();
    };
    EXPECT_EQ(deliver(f.socket(), *self, image), 0);
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 1; }));
    EXPECT_EQ(f.deliveries[0].url, "a:b");

    // Another image than the one the proof was of, another process than the one that listens.
    auto later = image;
    ++later.startTime;
    EXPECT_EQ(deliver(f.socket(), *self, later), EACCES);
    ForkedSender other([] {});
    const auto otherHandle = platform::ProcessHandle::open(other.pid());
    EXPECT_EQ(deliver(f.socket(), *otherHandle, otherHandle->image().value()), EACCES);

    // A listener this process made whose connections a child accepts: the child would read the URL.
    const std::filesystem::path handed = f.folder / "inbox" / "handed.sock";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, handed.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    int heard[2];
    ASSERT_EQ(::pipe(heard), 0);
    ForkedSender reader([&] {
        const int connection = ::accept(listener, nullptr, nullptr);
        char buffer[64];
        const ssize_t count = ::read(connection, buffer, sizeof buffer);
        ::write(heard[1], count > 0 ? "r" : "n", 1);
    });
    EXPECT_EQ(deliver(handed, *self, image), EACCES);
    char byte = 0;
    ASSERT_EQ(::read(heard[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'n') << "nothing was written into the child's connection";
    ::close(heard[0]);
    ::close(heard[1]);
    ::close(listener);
    EXPECT_EQ(f.deliveries.size(), 1u);
}

TEST(MessageInbox, ListensOnlyInAFolderOfTheUsersOwn) {
    InboxFixture f;
    std::filesystem::permissions(f.folder / "inbox", std::filesystem::perms::owner_all |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::group_exec);
    EXPECT_THROW(platform::MessageInbox(f.socket(), {}), std::system_error);
    EXPECT_FALSE(std::filesystem::exists(f.socket()));
    std::filesystem::permissions(f.folder / "inbox", std::filesystem::perms::owner_all);
    // A file that is no socket is never replaced; a socket an ended process left behind is.
    writeText(f.socket(), "not a socket");
    EXPECT_THROW(platform::MessageInbox(f.socket(), {}), std::system_error);
    EXPECT_EQ(readText(f.socket()), "not a socket");
    std::filesystem::remove(f.socket());
    { platform::MessageInbox first(f.socket(), {}); }
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, f.socket().c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    bool delivered = false;
    {
        platform::MessageInbox inbox(f.socket(), [&](platform::InboxDelivery) { delivered = true; });
        ASSERT_TRUE(deliveredWhileSpinning(f.socket(), "a:b"));
        EXPECT_TRUE(spinUntil([&] { return delivered; }));
    }
    EXPECT_FALSE(std::filesystem::exists(f.socket())) << "the inbox takes its socket away";
    EXPECT_FALSE(platform::deliverToInbox(f.socket(), "a:b"));
    EXPECT_EQ(platform::inboxListener(f.socket()), nullptr);
}

TEST(ProcessHandle, MeansTheOneProcessItWasOpenedFor) {
    EXPECT_EQ(platform::ProcessHandle::open(0), nullptr);
    EXPECT_EQ(platform::ProcessHandle::open(-1), nullptr);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char byte;
        ::read(ready[0], &byte, 1);
        ::_exit(0);
    }
    const auto process = platform::ProcessHandle::open(child);
    ASSERT_TRUE(process);
    EXPECT_TRUE(process->isAlive());
    EXPECT_EQ(process->user(), ::geteuid());
    EXPECT_EQ(process->executable(), platform::fileIdentity("/proc/self/exe"))
        << "a forked child runs our file";
    ::write(ready[1], "x", 1);
    ::close(ready[0]);
    ::close(ready[1]);
    // Ended but not reaped: its /proc entry is still there, and still nothing is read of it.
    ASSERT_TRUE(spinUntil([&] { return !process->isAlive(); }));
    EXPECT_EQ(process->user(), std::nullopt);
    EXPECT_EQ(process->executable(), std::nullopt);
    ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace wharfside::testing
