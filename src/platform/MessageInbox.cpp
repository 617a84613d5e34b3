#include "MessageInbox.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/FileCallPath.h"
#include "platform/InboxConnectionReader.h"
#include "platform/Log.h"
#include "platform/PoolPlaces.h"
#include "platform/SocketHolders.h"
#include "platform/UnixSocketAddress.h"

namespace wharfside::platform {

namespace {

constexpr int kClientMilliseconds = 1000;
// How long a sender waits its turn to be taken, behind newcomers queued before it: as long as one
// connection may hold a place.
constexpr int kTurnMilliseconds = MessageInbox::kConnectionMilliseconds;

const Log& inboxLog() {
    static const Log log("Inbox");
    return log;
}

[[noreturn]] void failWith(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// A connection to the socket, made within a sender's turn; -1 with errno set when none could be made.
// While the listener's queue is full, the system keeps the connection waiting for room in the order
// it came.
int connectTo(const std::filesystem::path& socket) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    const timeval turn{kTurnMilliseconds / 1000, (kTurnMilliseconds % 1000) * 1000};
    // A long folder is reached through its descriptor (UnixSocketAddress).
    if (::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &turn, sizeof turn) == 0 &&
        connectUnixSocket(descriptor, socket) == 0 &&
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK) == 0)
        return descriptor;
    const int failure = errno;
    ::close(descriptor);
    errno = failure;
    return -1;
}

// The listener's end of a connection once it has taken it, waiting a sender's turn: 0 when it has not
// by then, none when the kernel does not tell.
std::optional<ino_t> acceptedPeer(int descriptor) {
    std::optional<ino_t> accepted;
    for (int waited = 0; waited < kTurnMilliseconds; waited += 5) {
        accepted = connectedPeerSocket(descriptor);
        if (!accepted || *accepted != 0) break;
        ::usleep(5000);
    }
    return accepted;
}

// Whether the inbox has taken the connection and noted what it held then, waiting a sender's turn.
// The inbox says so by closing its own sending side (it never writes on a connection), which a
// sender sees as an end to read; one that does not say so is taken once it holds the connection.
bool awaitTaken(int descriptor, int* error) {
    struct pollfd ready {
        descriptor, POLLIN | POLLRDHUP, 0
    };
    int polled = 0;
    do {
        polled = ::poll(&ready, 1, kTurnMilliseconds);
    } while (polled < 0 && errno == EINTR);
    if (polled == 1) return true;
    const auto accepted = connectedPeerSocket(descriptor);
    if (accepted && *accepted != 0) return true;
    if (error) *error = accepted ? ETIMEDOUT : EIO;
    return false;
}

// Sends the whole frame on a connection, waiting up to a second whenever it is full; the error number
// of a failure in `error` when one is given.
bool writeFrame(int descriptor, const std::string& frame, int* error) {
    std::size_t sent = 0;
    int failure = 0;
    while (sent < frame.size()) {
        const ssize_t count = ::send(descriptor, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        failure = count < 0 ? errno : EPIPE;
        struct pollfd ready {
            descriptor, POLLOUT, 0
        };
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            const int polled = ::poll(&ready, 1, kClientMilliseconds);
            if (polled == 1) continue;
            failure = polled == 0 ? ETIMEDOUT : errno;
        }
        break;
    }
    if (sent == frame.size()) return true;
    if (error) *error = failure;
    return false;
}

// Reads what the connection carries, stopping where another process wrote: `writer` is the process
// that wrote what was read as this one names it, 0 when the kernel does not tell.
ssize_t readWithWriter(int descriptor, char* buffer, std::size_t size, int& writer) {
    iovec part{buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t count = ::recvmsg(descriptor, &message, MSG_CMSG_CLOEXEC);
    writer = 0;
    if (count <= 0) return count;
    int named = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET) continue;
        if (header->cmsg_type == SCM_CREDENTIALS && header->cmsg_len == CMSG_LEN(sizeof(ucred))) {
            ucred credentials{};
            std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
            named = credentials.pid;
        } else if (header->cmsg_type == SCM_RIGHTS) {
            // Descriptors a sender passed along are no part of a URL.
            const std::size_t bytes = header->cmsg_len - CMSG_LEN(0);
            for (std::size_t at = 0; at + sizeof(int) <= bytes; at += sizeof(int)) {
                int passed = -1;
                std::memcpy(&passed, CMSG_DATA(header) + at, sizeof passed);
                if (passed >= 0) ::close(passed);
            }
        }
    }
    if (!(message.msg_flags & MSG_CTRUNC)) writer = named;
    return count;
}

}  // namespace

struct MessageInbox::Connection {
    int descriptor = -1;
    std::shared_ptr<const ProcessHandle> sender;
    std::optional<ProcessImage> senderImage;
    // Nothing has been read yet: the first bytes still have to be held to the image.
    bool unread = true;
    // When it came and when it last sent something, for the choice of who gives way to a newcomer.
    const PoolInstant arrived = std::chrono::steady_clock::now();
    PoolInstant lastMoved = arrived;
    InboxConnectionReader reader;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> limit;
};

MessageInbox::MessageInbox(std::filesystem::path socket, Handler handler, QObject* parent)
    : QObject(parent), path_(std::move(socket)), handler_(std::move(handler)) {
    struct stat folder {};
    if (::lstat(platform::fileCallPath(path_.parent_path()), &folder) != 0)
        failWith(errno, "Inbox folder " + path_.parent_path().string());
    if (!S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid() || (folder.st_mode & 077) != 0)
        failWith(EPERM, "Inbox folder " + path_.parent_path().string() + " is not this user's only");
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) failWith(errno, "Inbox socket");
    // Only a socket may be replaced: whatever else is there stays.
    struct stat existing {};
    if (::lstat(platform::fileCallPath(path_), &existing) == 0 && S_ISSOCK(existing.st_mode))
        ::unlink(platform::fileCallPath(path_));
    // The kernel names the process that wrote each piece of what a connection carries, also what was
    // written before the connection was taken (its accepted socket inherits this).
    const int passCredentials = 1;
    if (::setsockopt(listener_, SOL_SOCKET, SO_PASSCRED, &passCredentials, sizeof passCredentials) != 0 ||
        bindUnixSocket(listener_, path_) != 0 || ::listen(listener_, kWaitingConnections) != 0) {
        const int error = errno;
        ::close(listener_);
        failWith(error, "Inbox " + path_.string());
    }
    held_ = ReleasedAtForcedEnd::listener("the inbox " + path_.filename().string(), listener_, path_);
    notifier_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { accept(); });
    resume_ = std::make_unique<QTimer>();
    resume_->setSingleShot(true);
    connect(resume_.get(), &QTimer::timeout, this, [this] { resume(); });
}

MessageInbox::~MessageInbox() {
    resume_.reset();
    notifier_.reset();
    while (!connections_.empty()) close(connections_.begin()->first, false);
    held_.forget();
    ::close(listener_);
    ::unlink(platform::fileCallPath(path_));
}

void MessageInbox::accept() {
    for (;;) {
        // Without a place, the newcomers wait in the system's queue, in the order they came; a place
        // gives way only to one that waits there.
        if (static_cast<int>(connections_.size()) >= kMaximumConnections) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 0) != 1 || !makeRoom()) return;
        }
        const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) return;
        auto connection = std::make_unique<Connection>();
        connection->descriptor = descriptor;
        // What came before the image is taken came from whatever the sender ran then: a process may
        // write and exec the signed program before the connection is taken (while this one does not
        // run), so only what it writes once the connection is taken is held to the image. Senders wait
        // for that before they write.
        int waiting = 0;
        const bool early = ::ioctl(descriptor, FIONREAD, &waiting) != 0 || waiting > 0;
        // Taken at once: the sender is the process that connected, also should it end meanwhile.
        connection->sender = ProcessHandle::peerOf(descriptor);
        if (connection->sender && !early) connection->senderImage = connection->sender->image();
        if (connection->sender && early)
            inboxLog().notice("The sender " + std::to_string(connection->sender->pid()) +
                              " wrote before its connection was taken: nothing tells which program wrote it");
        // Told once what it held is noted: a sender waits for that before it writes, so what it
        // writes is never taken for what came early.
        ::shutdown(descriptor, SHUT_WR);
        connection->notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        connect(connection->notifier.get(), &QSocketNotifier::activated, this,
                [this, descriptor] { readFrom(descriptor); });
        connection->limit = std::make_unique<QTimer>();
        connection->limit->setSingleShot(true);
        connect(connection->limit.get(), &QTimer::timeout, this, [this, descriptor] { close(descriptor); });
        connection->limit->start(kConnectionMilliseconds);
        connections_[descriptor] = std::move(connection);
    }
}

bool MessageInbox::makeRoom() {
    // What the connections sent is read first, so that the choice is made on what they did: a URL
    // waiting whole is handled and its place freed.
    std::vector<int> held;
    for (const auto& [descriptor, connection] : connections_) held.push_back(descriptor);
    for (const int descriptor : held) readFrom(descriptor);
    if (static_cast<int>(connections_.size()) < kMaximumConnections) return true;
    // A sender writes its whole URL as soon as its connection is taken, and ends: a URL read whole and
    // never ended is done, one begun and left is stalled.
    held.clear();
    std::vector<PlaceFacts> facts;
    for (const auto& [descriptor, connection] : connections_) {
        held.push_back(descriptor);
        PlaceFacts place{connection->arrived};
        const bool whole = connection->reader.state() == InboxConnectionReader::State::complete;
        if (whole) place.progressed = connection->lastMoved;
        place.partway = !connection->unread && !whole;
        facts.push_back(place);
    }
    const auto admission =
        admitNewcomer(PoolKind::messageInbox, facts, kMaximumConnections, std::chrono::steady_clock::now());
    if (admission.kind == PoolAdmission::Kind::takePlaceOf) {
        close(held[admission.leaving]);
        return true;
    }
    // Asked again when a place may give way, or at once when one frees (close).
    notifier_->setEnabled(false);
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(admission.askAgainAt - std::chrono::steady_clock::now());
    resume_->start(static_cast<int>(std::max<long long>(0, wait.count())));
    return false;
}

void MessageInbox::resume() {
    if (notifier_->isEnabled()) return;
    resume_->stop();
    notifier_->setEnabled(true);
    accept();
}

void MessageInbox::readFrom(int descriptor) {
    const auto found = connections_.find(descriptor);
    if (found == connections_.end()) return;
    Connection& connection = *found->second;
    char buffer[4096];
    for (;;) {
        int writer = 0;
        const ssize_t count = readWithWriter(descriptor, buffer, sizeof buffer, writer);
        if (count > 0 && connection.senderImage &&
            (!connection.sender || writer != connection.sender->pid())) {
            // Written by another process than the one whose program is proved, such as a child that was
            // handed the connection: nothing tells what it runs.
            inboxLog().notice("The connection of the sender " +
                              std::to_string(connection.sender ? connection.sender->pid() : 0) +
                              " was written by another process (" + std::to_string(writer) + ")");
            connection.senderImage.reset();
        }
        if (count > 0 && std::exchange(connection.unread, false) && connection.senderImage &&
            connection.sender->image() != connection.senderImage) {
            // The request's first bytes came from another program than the one the connection was
            // taken from.
            if (connection.sender->isAlive())
                inboxLog().notice("The sender " + std::to_string(connection.sender->pid()) +
                                  " wrote from another program than when its connection was taken");
            connection.senderImage.reset();
        }
        if (count > 0) {
            connection.lastMoved = std::chrono::steady_clock::now();
            if (connection.reader.read({buffer, static_cast<std::size_t>(count)}) ==
                InboxConnectionReader::State::refused) {
                close(descriptor);
                return;
            }
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
        // The end, or a broken connection.
        const bool complete = count == 0 && connection.reader.end() == InboxConnectionReader::State::complete;
        InboxDelivery delivery{connection.reader.url(), connection.sender, std::nullopt};
        if (complete) delivery.senderImage = writtenBySender(connection);
        close(descriptor);
        if (complete && handler_) handler_(std::move(delivery));
        return;
    }
}

std::optional<ProcessImage> MessageInbox::writtenBySender(const Connection& connection) const {
    if (!connection.sender || !connection.senderImage) return std::nullopt;
    const Log& log = inboxLog();
    const int pid = connection.sender->pid();
    if (connection.sender->image() != connection.senderImage) {
        if (connection.sender->isAlive())
            log.notice("The sender " + std::to_string(pid) + " runs another program than when it connected");
        return std::nullopt;
    }
    // Once the sender let go, its end of the connection is closed for good unless another process
    // holds it still.
    const auto peer = connectedPeerSocket(connection.descriptor);
    if (!peer) return std::nullopt;
    if (*peer != 0) {
        const auto holders = socketHolders(*peer, *connection.sender);
        if (!holders || holders->byOthers) {
            log.notice("Another process holds the connection of the sender " + std::to_string(pid));
            return std::nullopt;
        }
    }
    return connection.senderImage;
}

void MessageInbox::close(int descriptor, bool later) {
    const auto found = connections_.find(descriptor);
    if (found == connections_.end()) return;
    auto connection = std::move(found->second);
    connections_.erase(found);
    // Called from their own signals: they go once those have returned. Disabled first, as the
    // descriptor's number may come back with the next connection.
    connection->notifier->setEnabled(false);
    connection->limit->stop();
    if (later) {
        connection->notifier.release()->deleteLater();
        connection->limit.release()->deleteLater();
    }
    ::close(descriptor);
    // A newcomer held back takes the place, once this call has returned.
    if (notifier_ && !notifier_->isEnabled()) resume_->start(0);
}

bool deliverToInbox(const std::filesystem::path& socket, std::string_view url, int* error) {
    const std::string frame = InboxConnectionReader::frame(url);
    if (frame.empty()) {
        if (error) *error = EMSGSIZE;
        return false;
    }
    const int descriptor = connectTo(socket);
    if (descriptor < 0) {
        if (error) *error = errno;
        return false;
    }
    // The inbox holds what it reads to the program that wrote it only once it has taken the
    // connection: nothing is written before.
    const bool taken = awaitTaken(descriptor, error);
    const bool written = taken && writeFrame(descriptor, frame, error);
    ::close(descriptor);
    return written;
}

bool deliverToProcess(const std::filesystem::path& socket, std::string_view url,
                      const ProcessHandle& recipient, const ProcessImage& image, int* error) {
    const auto failed = [error](int code) {
        if (error) *error = code;
        return false;
    };
    const std::string frame = InboxConnectionReader::frame(url);
    if (frame.empty()) return failed(EMSGSIZE);
    const int descriptor = connectTo(socket);
    if (descriptor < 0) return failed(errno);
    struct Closing {
        int descriptor;
        ~Closing() { ::close(descriptor); }
    } closing{descriptor};
    // The one that listens, and so accepts; while the recipient runs, its id is its own.
    const auto listener = ProcessHandle::peerOf(descriptor);
    if (!listener || listener->pid() != recipient.pid() || recipient.image() != image) return failed(EACCES);
    // Nothing is written before the recipient's process holds the connection alone: whoever accepted
    // it reads what comes.
    const auto accepted = acceptedPeer(descriptor);
    if (!accepted) return failed(EACCES);
    if (*accepted == 0) return failed(ETIMEDOUT);
    const auto holders = socketHolders(*accepted, recipient);
    if (!holders || !holders->byProcess || holders->byOthers || recipient.image() != image)
        return failed(EACCES);
    // Its inbox, too, holds to its sender only what comes once it has noted the connection.
    if (!awaitTaken(descriptor, error)) return false;
    return writeFrame(descriptor, frame, error);
}

std::shared_ptr<ProcessHandle> inboxListener(const std::filesystem::path& socket) {
    const int descriptor = connectTo(socket);
    if (descriptor < 0) return nullptr;
    auto listener = ProcessHandle::peerOf(descriptor);
    ::close(descriptor);
    return listener;
}

}  // namespace wharfside::platform
