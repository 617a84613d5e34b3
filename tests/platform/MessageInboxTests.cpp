// An application's inbox: the frame of one connection, the socket that takes URLs with the process
// that wrote them, the process behind an inbox, and the process handles both stand on.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstring>
#include <system_error>

#include "ServiceTestSupport.h"
#include "platform/InboxConnectionReader.h"
#include "platform/MessageInbox.h"
#include "platform/ProcessHandle.h"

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
    TempFolder folder;
    std::vector<platform::InboxDelivery> deliveries;
};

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

    // Written by a child process: the sender is that process, held also once it has ended.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(platform::deliverToInbox(f.socket(), "parley-spike-provider://ready?a=1") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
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
    ASSERT_TRUE(platform::deliverToInbox(f.socket(), "parley-spike-provider://second?b=2"));
    ASSERT_TRUE(spinUntil([&] { return f.deliveries.size() == 2; }));
    EXPECT_EQ(f.deliveries[1].url, "parley-spike-provider://second?b=2");
    EXPECT_EQ(f.deliveries[1].sender->pid(), ::getpid());
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(f.deliveries.size(), 2u);
    ::close(open);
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
        ASSERT_TRUE(platform::deliverToInbox(f.socket(), "a:b"));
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
