#include "SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/FileCallPath.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/ReleasedAtForcedEnd.h"
#include "platform/UnixSocketAddress.h"
#include "services/SignInLinkReceiver.h"

namespace wharfside {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const platform::Log& instanceLog() {
    static const platform::Log instance("com.wharfSide", "SingleInstance");
    return instance;
}

QString qtPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

int remainingMilliseconds(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Whether the other end of the connection is a process of this user.
bool isOwnUser(const QLocalSocket& connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(connection.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                        &size) == 0 &&
           peer.uid == ::geteuid();
}

// A started copy that never finishes its line does not keep its connection.
constexpr int kReceiveMilliseconds = 5000;
constexpr int kConnectMilliseconds = 500;
constexpr milliseconds kRetryInterval{100};

}  // namespace

SingleInstance::SingleInstance(const fs::path& home, std::optional<fs::path> folder)
    : folder_(std::move(folder)), key_(profileKey(home)) {}

SingleInstance::~SingleInstance() {
    stopListening();
    // The lock file goes with the lock, right after.
    heldLock_.forget();
}

std::string SingleInstance::profileKey(const fs::path& home) {
    std::error_code error;
    auto folder = fs::weakly_canonical(fs::absolute(home, error), error);
    if (error) folder = home.lexically_normal();
    // "/home/a/" and "/home/a" are one home.
    if (folder.has_relative_path() && folder.filename().empty()) folder = folder.parent_path();
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(folder.string()), QCryptographicHash::Sha256);
    // Short: the folder lies in the home itself where the session has no runtime folder, and a
    // socket's whole path should fit in 107 bytes.
    return "profile-" + digest.toHex().left(16).toStdString();
}

SingleInstance::Claim SingleInstance::claim(const std::vector<std::string>& arguments,
                                            milliseconds patience) {
    if (!folder_) {
        instanceLog().error(
            "No private runtime folder: this copy runs without the one-copy-per-profile lock");
        return Claim::unguarded;
    }
    const fs::path lockPath = *folder_ / (key_ + ".lock");
    lock_ = std::make_unique<QLockFile>(qtPath(lockPath));
    // Only a dead holder makes the lock stale, however long a live one has held it.
    lock_->setStaleLockTime(0);
    const auto deadline = Clock::now() + patience;
    while (true) {
        if (lock_->tryLock(0)) {
            heldLock_ = platform::ReleasedAtForcedEnd::lockFile("the profile's lock", lockPath);
            listen();
            return Claim::primary;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            instanceLog().error("The one-copy-per-profile lock cannot be taken (error " +
                                std::to_string(static_cast<int>(lock_->error())) +
                                "): this copy runs without it");
            lock_.reset();
            return Claim::unguarded;
        }
        if (handOver(arguments, deadline)) {
            instanceLog().notice("Wharfside already runs on this profile (process " +
                                 std::to_string(primaryProcess_) +
                                 "), which was asked to show its window; this start ends");
            return Claim::handedOver;
        }
        if (Clock::now() >= deadline) {
            instanceLog().error(
                "Wharfside already runs on this profile but does not answer; this start ends");
            return Claim::unanswered;
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

fs::path SingleInstance::socketPath() const {
    // In the private folder however long its path: a long one is reached through the folder's
    // descriptor (UnixSocketAddress), so no short path elsewhere stands in for it.
    return *folder_ / (key_ + ".socket");
}

bool SingleInstance::listen() {
    const fs::path path = socketPath();
    // Holding the lock, a socket file there was left by a copy that died.
    ::unlink(platform::fileCallPath(path));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0 || platform::bindUnixSocket(descriptor, path) != 0 || ::listen(descriptor, 16) != 0) {
        const int error = errno;
        if (descriptor >= 0) ::close(descriptor);
        instanceLog().error("Later starts cannot reach this copy: " + std::generic_category().message(error));
        return false;
    }
    ::chmod(platform::fileCallPath(path), 0600);
    server_ = std::make_unique<QLocalServer>();
    if (!server_->listen(descriptor)) {
        instanceLog().error("Later starts cannot reach this copy: " + server_->errorString().toStdString());
        ::close(descriptor);
        ::unlink(platform::fileCallPath(path));
        server_.reset();
        return false;
    }
    listening_ = path;
    heldSocket_ = platform::ReleasedAtForcedEnd::listener("the profile's hand-over socket", descriptor, path);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::stopListening() {
    heldSocket_.forget();
    server_.reset();
    // Qt knows the socket by its descriptor only: its file goes here, so the run leaves nothing.
    if (listening_) ::unlink(platform::fileCallPath(*std::exchange(listening_, std::nullopt)));
}

bool SingleInstance::handOver(const std::vector<std::string>& arguments, Clock::time_point deadline) {
    // Connected here, through the folder's descriptor where its path is long, then handed to Qt.
    // Not waiting: a copy whose queue is full is tried again, as one that does not answer.
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return false;
    if (platform::connectUnixSocket(descriptor, socketPath()) != 0) {
        ::close(descriptor);
        return false;
    }
    QLocalSocket socket;
    if (!socket.setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        return false;
    }
    socket.write(QByteArray::fromStdString(
        writeJson({{"arguments", arguments}}, {.pretty = false, .escapeSlashes = false}) + "\n"));
    QByteArray reply;
    while (!reply.contains('\n')) {
        // A copy that is quitting closes the connection unanswered; the caller tries the lock again.
        if (!socket.waitForReadyRead(remainingMilliseconds(deadline))) return false;
        reply += socket.readAll();
        if (reply.size() > kMaximumMessage) return false;
    }
    try {
        const Json answer = parseJson(reply.left(reply.indexOf('\n')).toStdString(), 4);
        primaryProcess_ = answer.at("process").get<qint64>();
    } catch (const std::exception&) {
        primaryProcess_ = 0;
    }
    return true;
}

void SingleInstance::accept() {
    while (QLocalSocket* connection = server_ ? server_->nextPendingConnection() : nullptr) {
        // The folder is private already; a process of another user is still never listened to.
        if (!isOwnUser(*connection)) {
            instanceLog().error("A connection from another user was refused");
            connection->abort();
            connection->deleteLater();
            continue;
        }
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] { receive(connection); });
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        QTimer::singleShot(kReceiveMilliseconds, connection, [connection] {
            connection->abort();
            connection->deleteLater();
        });
        // Bytes that came with the connection are not announced again.
        if (connection->bytesAvailable() > 0) receive(connection);
    }
}

void SingleInstance::receive(QLocalSocket* connection) {
    if (!connection->canReadLine()) {
        if (connection->bytesAvailable() > kMaximumMessage) {
            instanceLog().error("A hand-over longer than allowed was refused");
            connection->abort();
            connection->deleteLater();
        }
        return;
    }
    const QByteArray line = connection->readLine(kMaximumMessage + 1);
    std::vector<std::string> arguments;
    try {
        const Json list = parseJson(line.toStdString(), 4).at("arguments");
        if (!list.is_array()) throw std::invalid_argument("arguments");
        for (const auto& argument : list) arguments.push_back(argument.get<std::string>());
    } catch (const std::exception&) {
        instanceLog().error("A hand-over that is not understood was refused");
        connection->abort();
        connection->deleteLater();
        return;
    }
    std::string shown;
    // Links may carry one-time codes in their query: the log gets them without it.
    for (const auto& argument : arguments)
        shown += (shown.empty() ? "" : " ") + SignInLinkReceiver::loggable(argument);
    instanceLog().notice("Another start on this profile handed over its arguments: " + shown);
    if (onHandover) onHandover(arguments);
    connection->write(QByteArray::fromStdString(writeJson({{"process", QCoreApplication::applicationPid()}},
                                                          {.pretty = false, .escapeSlashes = false}) +
                                                "\n"));
    connection->flush();
    connection->disconnectFromServer();
}

}  // namespace wharfside
