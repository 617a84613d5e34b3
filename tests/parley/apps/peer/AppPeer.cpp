// A Parley application for the tests, run as a copy of this program that a signed desktop entry names:
//   serve              opens its inbox, announces its presence in the folder directory, and writes
//                      a line "message <url> from <bundle id>" (or "from none") for each URL written
//                      into it, until it is stopped;
//   write URL INBOX    writes one URL into an inbox, writes "written" or "failed", and ends; with
//                      "stay" after them it waits until it is stopped;
//   handoff URL INBOX PROGRAM ARGUMENT...
//                      as a program that passes itself off as another: announces an inbox of its own
//                      ("handed.sock"), writes the URL into the inbox, hands both connections to a
//                      child and runs PROGRAM in its place once the URL's connection is taken (at
//                      once with PARLEY_PEER_HANDOFF=early). The child ends the URL's connection after
//                      0.3 s and writes "handed <url>" for each URL written into the inbox.
// Its settings come from the environment, which a launch passes on: PARLEY_PEER_INBOX_FOLDER,
// PARLEY_PEER_APPLICATIONS (folders joined by ":"), PARLEY_PEER_TRUST, PARLEY_PEER_ID,
// PARLEY_PEER_SCHEMES (joined by ","), PARLEY_PEER_LOG, the file its lines go to (else its standard
// output), PARLEY_PEER_DIRECTORY: "avahi" announces it through the Avahi daemon of the system bus
// instead of the folder (only ever inside a private network namespace), and
// PARLEY_PEER_COMPILED_CODE: "1" has it write code into memory of no file first, as a renderer
// compiles its shaders.
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "PeerSupport.h"
#include "parley/apps/ParleyInbox.h"
#include "platform/InboxConnectionReader.h"
#include "platform/SocketHolders.h"
#include "platform/linux/AvahiServiceDirectory.h"
#include "platform/linux/DesktopEntryBundles.h"
#include "platform/linux/DesktopEntrySignatures.h"
#include "platform/sim/FolderServiceDirectory.h"
#include "platform/sim/SimApplications.h"

using wharfside::testing::peer::say;
using wharfside::testing::peer::setting;
using wharfside::testing::peer::split;

namespace {

using namespace wharfside;

// A Unix socket connected to or listening at a path; -1 when it cannot be.
int unixSocket(const std::filesystem::path& path, bool listening) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const auto* named = reinterpret_cast<const sockaddr*>(&address);
    const bool made = listening
                          ? ::bind(descriptor, named, sizeof address) == 0 && ::listen(descriptor, 8) == 0
                          : ::connect(descriptor, named, sizeof address) == 0;
    if (made) return descriptor;
    ::close(descriptor);
    return -1;
}

// The directory PARLEY_PEER_DIRECTORY names.
std::unique_ptr<platform::ServiceDirectory> peerDirectory(const std::filesystem::path& inboxFolder) {
    if (setting("PARLEY_PEER_DIRECTORY") == "avahi")
        return std::make_unique<platform::AvahiServiceDirectory>(platform::AvahiServiceDirectory::Options{});
    return std::make_unique<platform::FolderServiceDirectory>(inboxFolder);
}

int handOff(const std::vector<std::string>& arguments) {
    const std::filesystem::path folder = setting("PARLEY_PEER_INBOX_FOLDER");
    const auto inbox = folder / "handed.sock";
    const int listener = unixSocket(inbox, true);
    // Kept through the exec: the records stay published for the program that runs then (the child
    // holds the daemon's connection).
    const auto directory = peerDirectory(folder);
    directory->publish(parley::ParleyInbox::presence(setting("PARLEY_PEER_ID"), static_cast<int>(::getpid()),
                                                     inbox, split(setting("PARLEY_PEER_SCHEMES"), ',')));
    if (setting("PARLEY_PEER_DIRECTORY") == "avahi") {
        QEventLoop published;
        QTimer::singleShot(1000, &published, &QEventLoop::quit);
        published.exec();
    }
    const std::string frame = platform::InboxConnectionReader::frame(arguments[1]);
    const int request = unixSocket(arguments[2], false);
    if (listener < 0 || request < 0 ||
        ::write(request, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
        say("failed");
        return 1;
    }
    // The URL counts as written by what runs once its connection is taken, unless PARLEY_PEER_HANDOFF
    // is "early": then the program may run before the connection is taken.
    while (setting("PARLEY_PEER_HANDOFF") != "early" && platform::connectedPeerSocket(request) == 0)
        ::usleep(2000);
    if (::fork() == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::usleep(300000);
        ::close(request);
        for (;;) {
            const int connection = ::accept(listener, nullptr, nullptr);
            std::string bytes;
            char buffer[4096];
            for (ssize_t count; (count = ::read(connection, buffer, sizeof buffer)) > 0;)
                bytes.append(buffer, count);
            ::close(connection);
            platform::InboxConnectionReader reader;
            reader.read(bytes);
            if (reader.end() == platform::InboxConnectionReader::State::complete)
                say("handed " + reader.url());
        }
    }
    std::vector<char*> program;
    for (std::size_t i = 3; i < arguments.size(); ++i)
        program.push_back(const_cast<char*>(arguments[i].c_str()));
    program.push_back(nullptr);
    ::execv(program.front(), program.data());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace wharfside;
    QCoreApplication application(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (setting("PARLEY_PEER_COMPILED_CODE") == "1") {
        const long size = ::sysconf(_SC_PAGESIZE);
        void* code = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (code != MAP_FAILED) {
            static_cast<unsigned char*>(code)[0] = 0xC3;
            ::mprotect(code, size, PROT_READ | PROT_EXEC);
        }
    }
    if (arguments.size() >= 4 && arguments[0] == "handoff") return handOff(arguments);
    if (arguments.size() >= 3 && arguments[0] == "write") {
        say(platform::deliverToInbox(arguments[2], arguments[1]) ? "written" : "failed");
        if (arguments.size() < 4) return 0;
        return application.exec();
    }
    if (arguments.empty() || arguments[0] != "serve") {
        std::cerr << "usage: " << argv[0]
                  << " serve | write URL INBOX [stay] | handoff URL INBOX PROGRAM ...\n";
        return 2;
    }
    const platform::DesktopEntryBundles bundles(testing::peer::bundleFolders());
    const platform::DesktopEntrySignatures signatures(testing::peer::trustFolder());
    const std::filesystem::path inboxFolder = setting("PARLEY_PEER_INBOX_FOLDER");
    const auto directory = peerDirectory(inboxFolder);
    platform::SimApplications launcher;
    parley::ParleyApplications applications({bundles, signatures, *directory, launcher, inboxFolder});
    parley::ParleyInbox inbox(
        applications, setting("PARLEY_PEER_ID"), split(setting("PARLEY_PEER_SCHEMES"), ','),
        [](const std::string& url, std::optional<parley::AuthenticatedAppMessage> message) {
            say("message " + url + " from " +
                (message ? message->sender.identity.bundleID : std::string("none")));
        });
    say("ready");
    return application.exec();
}
