/*
 * Carries tool calls and health checks over one Unix stream socket, as lines of JSON, from a
 * single worker thread. Public calls become jobs in a queue guarded by mutex_; run() takes them in
 * order, and fd_ and readBuffer_ belong to that thread without a lock. A call encodes its request,
 * connects and shakes hands when no live connection exists, writes the line and reads replies
 * until one matches. Low-level failures travel as two private structs and are turned into
 * ShimIPCError before they leave. An open fd_ between jobs means the handshake on it succeeded, so
 * failed handshakes must close it.
 */
#include "bridge/ShimIPCClient.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <QStringDecoder>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "bridge/MCPSocketListener.h"
#include "bridge/NDJSON.h"
#include "platform/FileCallPath.h"
#include "platform/NumberText.h"
#include "platform/SocketHolders.h"
#include "platform/UnixSocketAddress.h"
#include "platform/Uuid.h"

namespace wharfside::bridge {

namespace {

// Whether the other end has closed the connection, without waiting; bytes still to read say no.
bool endedByPeer(int descriptor) {
    // POLLRDHUP has to be asked for, while POLLHUP and POLLERR are reported in revents anyway.
    // With a timeout of 0, poll returns 0 at once on a quiet connection, which counts as still
    // open, as does a failing poll.
    pollfd state{descriptor, POLLIN | POLLRDHUP, 0};
    if (::poll(&state, 1, 0) != 1) return false;
    // A hangup or a socket error decides at once, before any look at the buffered bytes.
    if (state.revents & (POLLHUP | POLLERR)) return true;
    char byte = 0;
    // What remains is readable data or a peer that stopped sending. MSG_PEEK leaves a waiting byte
    // for readLine(), and MSG_DONTWAIT keeps the receive timeout from delaying the check; recv
    // gives 0 only at the end of the stream.
    return ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

using Operation = ShimIPCDiagnostic::Operation;

constexpr const char* kRestartHint = "Restart Wharfside and try again";

// A socket failure after the connection was made. Kept inside the client.
struct ConnectionFailure {
    // Neither this struct nor SocketConnectFailure derives from std::exception, so a handler for
    // std::exception does not catch them. Each needs its own handler that turns it into a
    // ShimIPCError.
    enum class Kind { writeFailed, readFailed, endOfStream };
    Kind kind;
    // The errno of the failed send or recv. It stays 0 for endOfStream, which has no system error,
    // so code that builds a diagnostic must leave the number out in that case.
    int code = 0;
};

// A failed connect (or the path check before it). Kept inside the client.
struct SocketConnectFailure {
    int code;
    std::string detail;
};

std::string systemText(int code) {
    return std::strerror(code);
}

// "ENOENT (2): No such file or directory"
std::string errnoPhrase(int code, const std::string& text) {
    // A code without a name of its own still shows its number: EMFILE, 24 on Linux, begins "errno
    // (24): ".
    return ShimIPCDiagnostic::symbolicName(code) + " (" + std::to_string(code) + "): " + text;
}

std::string formattedSeconds(double seconds) {
    // Whole numbers print without a fraction, so 10.0 becomes "10". The 1e15 bound keeps the cast
    // within the range of long long; other values go to numberText.
    if (seconds == std::floor(seconds) && std::fabs(seconds) < 1e15)
        return std::to_string(static_cast<long long>(seconds));
    return numberText(seconds, 1);
}

bool isNotListening(int code) {
    // ENOENT means there is no socket file, ECONNREFUSED that the file exists but nobody listens
    // on it. These are the two failures that starting the application can cure, so they alone lead
    // to a launch and to further polling.
    return code == ENOENT || code == ECONNREFUSED;
}

void sleepFor(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

std::string ShimIPCDiagnostic::symbolicName(int code) {
    switch (code) {
        case ENOENT:
            return "ENOENT";
        case EBADF:
            return "EBADF";
        case EACCES:
            return "EACCES";
        case EPIPE:
            return "EPIPE";
        case EAGAIN:
            return "EAGAIN";
        case ETIMEDOUT:
            return "ETIMEDOUT";
        case ECONNREFUSED:
            return "ECONNREFUSED";
        case ENAMETOOLONG:
            return "ENAMETOOLONG";
        default:
            return "errno";
    }
}

std::string ShimIPCDiagnostic::stderrLine() const {
    // Without a system error number the detail stands alone, with no "errno (0)" before it.
    std::string what = posixCode ? errnoPhrase(*posixCode, detail) : detail;
    // A detail written as a sentence (the bridge's refusal) ends before the hint once.
    if (what.ends_with('.')) what.pop_back();
    return "wharfside-mcp: IPC " + std::string(toRaw(operation)) + " failed at " + socketPath + ": " + what +
           ". " + recoveryHint;
}

// The thread may enter run() before this constructor returns. worker_ is declared last in the
// class, so the mutex, the queue, stopping_ and fd_ are initialized before it starts; keep it last
// when adding members.
ShimIPCClient::ShimIPCClient(Configuration configuration)
    : configuration_(std::move(configuration)), worker_([this] { run(); }) {}

ShimIPCClient::~ShimIPCClient() {
    {
        // The flag changes under the lock so that the worker cannot test the wait condition, miss
        // the change and then sleep through the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joining comes before closeSocket(), because until the worker has ended it may still be using
    // fd_ and readBuffer_. The join can take as long as the queued calls do.
    worker_.join();
    closeSocket();
}

void ShimIPCClient::enqueue(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void ShimIPCClient::run() {
    for (;;) {
        // Declared inside the loop, so a finished job and what it captured are destroyed before
        // the worker waits again.
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // The queue is tested rather than stopping_: with three jobs left at shutdown, all
            // three still run, and the thread ends on the pass that finds nothing.
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so other threads, and the job itself, can enqueue meanwhile. An
        // exception that left a job would end the process, which is why the jobs catch the
        // failures of their blocking work.
        work();
    }
}

std::future<JSONValue> ShimIPCClient::callTool(std::string tool, JSONValue args) {
    // std::function needs a copyable callable and a promise can only be moved, so the callback
    // shares it through a pointer.
    auto promise = std::make_shared<std::promise<JSONValue>>();
    auto future = promise->get_future();
    // Builds on the callback form, which fills either the error or the value; the value is
    // dereferenced only when no error is set.
    callTool(std::move(tool), std::move(args), [promise](MCPToolCallResult result) {
        if (result.error)
            promise->set_exception(result.error);
        else
            promise->set_value(std::move(*result.value));
    });
    return future;
}

void ShimIPCClient::callTool(std::string tool, JSONValue args, std::function<void(MCPToolCallResult)> done) {
    enqueue([this, done = std::move(done), tool = std::move(tool), args = std::move(args)] {
        MCPToolCallResult result;
        try {
            result.value = callToolBlocking(tool, args);
        } catch (...) {
            result.error = std::current_exception();
        }
        // Called on the worker and outside the try block, so `done` must not throw, and the next
        // job waits until it returns.
        done(std::move(result));
    });
}

std::future<ShimDoctorReport> ShimIPCClient::checkHealth() {
    auto promise = std::make_shared<std::promise<ShimDoctorReport>>();
    auto future = promise->get_future();
    enqueue([this, promise] {
        try {
            promise->set_value(checkHealthBlocking());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return future;
}

// Jobs queued earlier finish first, then the socket closes. The local promise can be captured by
// reference because this method does not return before the job has set it. Called from the worker,
// for example inside a `done` callback, it would wait for itself forever. A later call simply
// connects again.
void ShimIPCClient::disconnect() {
    std::promise<void> done;
    enqueue([&] {
        closeSocket();
        done.set_value();
    });
    done.get_future().wait();
}

// May be called repeatedly, with or without an open socket. Clearing the buffer matters as much as
// the close: a half-received line left over from the old connection would be glued to the first
// reply on the next one.
void ShimIPCClient::closeSocket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    readBuffer_.clear();
}

// Makes one attempt and throws SocketConnectFailure when it fails. The descriptor stays local
// until everything is set up, so a failed attempt leaves fd_ unchanged.
void ShimIPCClient::connectSocket() {
    const std::string& path = configuration_.socketPath;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw SocketConnectFailure{errno, systemText(errno)};
    // A long path is reached through its folder's descriptor, where the program bound it.
    if (platform::connectUnixSocket(fd, path) != 0) {
        // Saved first, since close() may overwrite errno.
        const int code = errno;
        ::close(fd);
        if (code == ENAMETOOLONG) throw SocketConnectFailure{code, "Unix socket path is too long"};
        throw SocketConnectFailure{code, systemText(code)};
    }
    // The descriptor is close-on-exec from its creation; writing to a closed peer fails with EPIPE
    // instead of raising a signal because every send passes MSG_NOSIGNAL.
    timeval timeout{};
    // A negative setting is raised to 0, and a zero timeval tells the socket to wait without
    // limit. A setting of 2.5 becomes 2 seconds and 500000 microseconds.
    const double seconds = std::max(0.0, configuration_.readTimeout);
    timeout.tv_sec = static_cast<time_t>(seconds);
    timeout.tv_usec = static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1'000'000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    fd_ = fd;
    readBuffer_.clear();
}

// Tries the socket once, and only if nothing listens there and a launcher is configured does it
// start the application and poll. The loop ends with a connection, a different kind of connect
// error, a start that ended badly, the shorter limit after a handover, or the full timeout. Each
// failure leaves as a ShimIPCError with its own advice.
void ShimIPCClient::connectSocketLaunchingIfNeeded() {
    SocketConnectFailure first{0, {}};
    try {
        connectSocket();
        return;
    } catch (const SocketConnectFailure& failure) {
        first = failure;
    }
    // Errors such as EACCES are reported straight away, because a running application would not
    // remove them.
    if (!isNotListening(first.code) || !configuration_.launchApp)
        throw connectError(first.code, first.detail);

    const std::string& path = configuration_.socketPath;
    const std::string turnOn = std::string(kTurnOnAssistant);
    if (!configuration_.launchApp())
        throw ShimIPCError(MCPErrorCode::appNotRunning,
                           "Wharfside could not be launched. Install Wharfside (" +
                               (configuration_.launchTarget.empty()
                                    ? std::string("the program wharfside beside wharfside-mcp")
                                    : configuration_.launchTarget) +
                               ") and try again.",
                           std::nullopt,
                           ShimIPCDiagnostic{Operation::connect, path, first.code, first.detail,
                                             "Install or start Wharfside, then try again"});

    using Clock = std::chrono::steady_clock;
    // Uses the steady clock, so changes to the system time neither shorten nor stretch the wait.
    // Negative settings count as 0, in which case the loop below is not entered and the timeout
    // error follows the launch directly.
    const auto after = [](double seconds) {
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(std::max(0.0, seconds)));
    };
    const auto deadline = after(configuration_.launchPollTimeout);
    // Once the start went to a copy that runs already, that copy's bridge is either open soon or off.
    std::optional<Clock::time_point> handedOverBy;
    SocketConnectFailure last = first;
    while (Clock::now() < deadline) {
        // Set once, at the first poll that sees the handover, and capped by the overall deadline.
        // With the default 10 seconds, a handover seen at second 1 gives up at second 4, while one
        // seen at second 8 keeps the limit of 10 instead of 11.
        if (!handedOverBy && configuration_.launchHandedOver && configuration_.launchHandedOver())
            handedOverBy = std::min(deadline, after(kHandedOverGraceSeconds));
        // Reached only after at least one more connection attempt since the handover was seen,
        // unless the limit has passed already.
        if (handedOverBy && Clock::now() >= *handedOverBy)
            throw ShimIPCError(MCPErrorCode::appNotRunning,
                               "Wharfside is running, but its AI bridge at " + path +
                                   " is closed (connect failed: " + errnoPhrase(last.code, last.detail) +
                                   "), so AI Assistant is off. " + turnOn + " and try again.",
                               std::nullopt,
                               ShimIPCDiagnostic{Operation::connect, path, last.code, last.detail, turnOn});
        // Sleeping before the attempt gives the new process time to open its socket. An interval
        // of 0 or less polls without a pause.
        sleepFor(configuration_.launchPollInterval);
        try {
            connectSocket();
            return;
        } catch (const SocketConnectFailure& failure) {
            // During startup the socket may go from missing to refusing, and both keep the loop
            // going. Any other error ends it at once.
            if (!isNotListening(failure.code)) throw connectError(failure.code, failure.detail);
            // The messages quote the latest failure, not the one that led to the launch.
            last = failure;
        }
        // A start that failed is told at once, not blamed on the settings once the time is up.
        if (const auto ended = configuration_.launchEnded ? configuration_.launchEnded() : std::nullopt)
            throw ShimIPCError(
                MCPErrorCode::appNotRunning,
                "Wharfside could not start: it " + *ended +
                    ". Start Wharfside once from the desktop to see what it needs, then try again.",
                std::nullopt,
                ShimIPCDiagnostic{Operation::connect, path, last.code, last.detail,
                                  "Start Wharfside from the desktop and read its error"});
    }
    throw ShimIPCError(
        MCPErrorCode::appNotRunning,
        "Wharfside was launched but its AI bridge did not become reachable at " + path + " within " +
            formattedSeconds(configuration_.launchPollTimeout) + " seconds (connect failed: " +
            errnoPhrase(last.code, last.detail) + "). " + turnOn + " and try again.",
        std::nullopt, ShimIPCDiagnostic{Operation::connect, path, last.code, last.detail, turnOn});
}

void ShimIPCClient::writeAll(const std::string& frame) {
    // Without a socket this reports EBADF as a write failure, so callers handle it like any other
    // broken connection.
    if (fd_ < 0) throw ConnectionFailure{ConnectionFailure::Kind::writeFailed, EBADF};
    std::size_t written = 0;
    while (written < frame.size()) {
        // send may take only part of the frame. If it accepts 4096 of 5000 bytes, the next pass
        // starts at offset 4096 with 904 left.
        const ssize_t count = ::send(fd_, frame.data() + written, frame.size() - written, MSG_NOSIGNAL);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            // An expired send timeout also arrives here, as EAGAIN. Part of the frame may have
            // gone out by then, so the connection cannot be used for another frame.
            throw ConnectionFailure{ConnectionFailure::Kind::writeFailed, errno};
        }
    }
}

// Returns the next non-empty line without its line ending. Bytes received beyond the newline stay
// in readBuffer_ for the next call, so several replies arriving in one recv are handed out one by
// one.
std::string ShimIPCClient::readLine() {
    for (;;) {
        // Tested before the search for a newline, so it bounds everything buffered and not just
        // one line: 1048576 bytes pass, 1048577 do not. Since a pass adds at most 4096 bytes, the
        // buffer cannot grow far beyond the limit.
        if (readBuffer_.size() > kMaxResponseBytes)
            throw ShimIPCError(MCPErrorCode::malformedRequest, "Response exceeds 1 MiB frame limit");
        const std::size_t end = readBuffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = readBuffer_.substr(0, end);
            readBuffer_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A blank line carries no message and would fail to decode, so reading goes on.
            if (line.empty()) continue;
            return line;
        }
        char chunk[4096] = {};
        // The receive timeout applies to each recv and not to the whole line; a peer that keeps
        // sending small pieces can take longer than readTimeout in total.
        const ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
        if (count > 0) {
            readBuffer_.append(chunk, static_cast<std::size_t>(count));
        } else if (count == 0) {
            // An unfinished line still in the buffer is not returned; it is dropped when the
            // caller closes the socket.
            throw ConnectionFailure{ConnectionFailure::Kind::endOfStream};
        } else if (errno != EINTR) {
            throw ConnectionFailure{ConnectionFailure::Kind::readFailed, errno};
        }
    }
}

// Reads the token file, sends the hello and checks the answer. Every failure it detects leaves as
// a ShimIPCError, never as a ConnectionFailure; callToolBlocking() relies on this to tell a failed
// handshake from a request that may have been delivered. Closing the socket is left to
// ensureConnected().
void ShimIPCClient::performHandshake() {
    const std::string& path = configuration_.socketPath;
    const std::string& tokenPath = configuration_.tokenFilePath;

    std::string bytes;
    // Opened anew for each handshake, so a token that changed since the last connection is picked
    // up.
    const int tokenFd = ::open(platform::fileCallPath(tokenPath), O_RDONLY | O_CLOEXEC);
    int readError = tokenFd < 0 ? errno : 0;
    if (tokenFd >= 0) {
        char chunk[4096];
        for (;;) {
            const ssize_t count = ::read(tokenFd, chunk, sizeof chunk);
            if (count > 0) {
                bytes.append(chunk, static_cast<std::size_t>(count));
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else {
                // A count of 0 is the end of the file and leaves readError at 0. An error in the
                // middle is kept, so a partly read token is not sent.
                if (count < 0) readError = errno;
                break;
            }
        }
        ::close(tokenFd);
    }
    if (readError != 0) {
        const std::string detail = systemText(readError);
        throw ShimIPCError(
            MCPErrorCode::appNotRunning,
            "Wharfside's connection token was not found at " + tokenPath +
                " (read failed: " + errnoPhrase(readError, detail) +
                "). Make sure Wharfside is running with AI Assistant turned on in Wharfside Settings > "
                "Integrations, then try again.",
            std::nullopt,
            ShimIPCDiagnostic{Operation::token, path, readError, "token file " + tokenPath + ": " + detail,
                              "Start Wharfside with AI Assistant turned on in Wharfside Settings > "
                              "Integrations"});
    }

    // Bytes that are no UTF-8 give an empty token, which the application refuses.
    std::string token;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // Trimming removes a final newline, which would otherwise become part of the token.
    if (!utf8.hasError()) token = text.trimmed().toStdString();

    MCPHandshakeRequest request;
    request.hello.protocolVersion = MCPProtocolVersion;
    request.hello.shimVersion = configuration_.shimVersion;
    request.hello.token = token;
    if (configuration_.clientInfoProvider) request.hello.clientInfo = configuration_.clientInfoProvider();
    std::string frame;
    try {
        frame = NDJSONCodec::encodeFrame(request);
    } catch (const std::exception& error) {
        throw ShimIPCError(MCPErrorCode::internalError,
                           "Failed to encode the handshake: " + std::string(error.what()));
    }

    std::string line;
    try {
        writeAll(frame);
        line = readLine();
    } catch (const ShimIPCError&) {
        // Needed because ShimIPCError is itself a std::exception: without this handler the last
        // one would wrap readLine()'s size error in a general message.
        throw;
    } catch (const ConnectionFailure& failure) {
        // recv reports an expired receive timeout as EAGAIN or EWOULDBLOCK. The error is built
        // while fd_ is still open, because unansweredHelloError() examines that socket.
        if (failure.kind == ConnectionFailure::Kind::readFailed &&
            (failure.code == EAGAIN || failure.code == EWOULDBLOCK))
            throw unansweredHelloError(failure.code);
        throw ipcError(std::current_exception(), true);
    } catch (const std::exception& error) {
        throw unexpectedIPCError(Operation::handshake, error);
    }

    MCPHandshakeResponse response;
    try {
        response = NDJSONCodec::decodeFrame<MCPHandshakeResponse>(line);
    } catch (const std::exception&) {
        throw ShimIPCError(
            MCPErrorCode::malformedRequest,
            "Wharfside sent an unrecognized handshake reply. Update Wharfside to the latest version.",
            std::nullopt,
            ShimIPCDiagnostic{Operation::handshake, path, std::nullopt, "unrecognized handshake reply",
                              "Update Wharfside to the latest version"});
    }
    if (const auto* error = std::get_if<MCPErrorPayload>(&response.value)) {
        // A refused token gets its own operation and wording in the diagnostic, while the message
        // of the error stays the bridge's own in both cases.
        const bool unauthorized = error->code == MCPErrorCode::unauthorized;
        throw ShimIPCError(
            error->code, error->message, std::nullopt,
            // The bridge's advice for a refused token is for the assistant; the line names one place.
            ShimIPCDiagnostic{unauthorized ? Operation::authenticate : Operation::handshake, path,
                              std::nullopt,
                              unauthorized ? "the connection token is not valid for this Wharfside session"
                                           : error->message,
                              unauthorized ? "Restart Wharfside to refresh the connection token"
                                           : "Update or restart Wharfside, then try again"});
    }
    const auto& ok = std::get<MCPHandshakeOK>(response.value);
    // Checked on this side too, so an accepting answer that names another protocol version still
    // fails the handshake.
    if (ok.protocolVersion != MCPProtocolVersion)
        throw ShimIPCError(MCPErrorCode::versionMismatch,
                           "Unexpected bridge protocol version. Update Wharfside to the latest version.");
    // Without an expected identity any application version is accepted.
    if (configuration_.expectedIdentity && ok.appVersion != toRaw(*configuration_.expectedIdentity))
        throw ShimIPCError(
            MCPErrorCode::versionMismatch,
            "The authenticated socket belongs to a different Wharfside version. Check --app and "
            "WHARFSIDE_MCP_SOCKET before retrying.");
}

void ShimIPCClient::ensureConnected() {
    // A connection that sat idle may have given its place to a newcomer: the application ended it,
    // so nothing was sent on it and the call goes on a new one.
    if (fd_ >= 0 && endedByPeer(fd_)) closeSocket();
    // An open socket has already passed its handshake, so no second hello is sent.
    if (fd_ >= 0) return;
    connectSocketLaunchingIfNeeded();
    try {
        performHandshake();
    } catch (...) {
        // Keeps the rule that an open fd_ is an authenticated one. Left open, this socket would be
        // taken by the next call as ready, and a request would go out on it without an accepted
        // hello.
        closeSocket();
        throw;
    }
}

// Sends one request and waits for its reply. A ConnectionFailure from here means that writing or
// reading broke after the handshake; the other failures are ShimIPCErrors, which settleFailure()
// sorts.
JSONValue ShimIPCClient::performCall(const std::string& tool, const JSONValue& args) {
    // Each attempt has an id of its own, so the retry of a listing does not match an answer meant
    // for the first attempt.
    const std::string id = Uuid::generate().toString();
    std::string frame;
    try {
        frame = NDJSONCodec::encodeFrame(MCPToolRequest{id, tool, args});
    } catch (const std::exception& error) {
        throw ShimIPCError(MCPErrorCode::internalError,
                           "Failed to encode the tool request: " + std::string(error.what()));
    }
    // The application would close the connection on reading it, leaving the call's fate unknown;
    // refused before anything is sent, the connection stays.
    if (frame.size() > kMaxRequestBytes)
        throw ShimIPCError(
            MCPErrorCode::invalidArgument,
            "The request is " + std::to_string(frame.size()) + " bytes, more than the bridge's limit of " +
                std::to_string(kMaxRequestBytes) +
                " bytes (1 MiB) per request. It was not sent; send smaller arguments.",
            JSONValue::object({{"limitBytes", JSONValue::number(static_cast<double>(kMaxRequestBytes))},
                               {"requestBytes", JSONValue::number(static_cast<double>(frame.size()))},
                               {"sent", JSONValue::boolean(false)}}));
    // Comes after encoding and the size check, so a request that cannot be sent neither starts the
    // application nor opens a connection.
    ensureConnected();
    writeAll(frame);
    for (;;) {
        const std::string line = readLine();
        MCPToolResponse response;
        try {
            response = NDJSONCodec::decodeFrame<MCPToolResponse>(line);
        } catch (const std::exception&) {
            // A line that does not decode is skipped, not fatal. The wait then ends with a
            // matching reply, a timeout, a closed connection or an oversized buffer.
            continue;
        }
        // An unreadable request is answered with an empty id.
        if (response.id != id && !response.id.empty()) continue;
        // This error carries no diagnostic, and that absence is how settleFailure() recognizes an
        // answer from the application and keeps the connection.
        if (const auto* error = std::get_if<MCPErrorPayload>(&response.value))
            throw ShimIPCError(error->code, error->message, error->details);
        return std::get<MCPToolResponse::Result>(response.value).result;
    }
}

// Must be given a live exception, which it rethrows to find its type; ShimIPCError is caught
// before std::exception because it derives from it. A diagnostic marks a failed socket or file
// step, so the socket goes. malformedRequest closes it too: after an oversized reply, the rest of
// that line would be read as the next answer. The local refusal of a too large request has neither
// mark, so the connection survives it.
[[noreturn]] void ShimIPCClient::settleFailure(const std::exception_ptr& failure, Operation otherwise,
                                               bool keepsAnsweredCalls) {
    try {
        std::rethrow_exception(failure);
    } catch (const ShimIPCError& error) {
        // A failure the application answered for the call keeps the connection; every other one drops it.
        if (!keepsAnsweredCalls || error.diagnostic || error.code == MCPErrorCode::malformedRequest)
            closeSocket();
        throw;
    } catch (const ConnectionFailure&) {
        closeSocket();
        throw ipcError(failure, false);
    } catch (const std::exception& error) {
        closeSocket();
        throw unexpectedIPCError(otherwise, error);
    }
}

// A ConnectionFailure arrives here only from writing the request or reading its reply, since
// ensureConnected() has converted the earlier ones. That is what makes it the sign of an uncertain
// delivery.
JSONValue ShimIPCClient::callToolBlocking(const std::string& tool, const JSONValue& args) {
    try {
        return performCall(tool, args);
    } catch (const ConnectionFailure& failure) {
        closeSocket();
        // Write failures count as uncertain as well. The listing is the exception, as it is asked
        // again on a new connection. An error thrown in this handler goes straight to the caller
        // and does not pass through the catch (...) below.
        if (tool != "__list_tools") throw ambiguousDeliveryError(tool, std::current_exception());
        const Operation first =
            failure.kind == ConnectionFailure::Kind::writeFailed ? Operation::write : Operation::read;
        try {
            return performCall(tool, args);
        } catch (...) {
            // There is no third attempt. `first` names the step that broke the first time and is
            // used only if the second failure is of no known kind.
            settleFailure(std::current_exception(), first, true);
        }
    } catch (...) {
        settleFailure(std::current_exception(), Operation::handshake, true);
    }
}

// Connecting and authenticating is the whole check; no tool request is sent. It can start the
// application when a launcher is configured, and a connection that is already open passes without
// a new hello. The socket is closed on success and on failure alike, so the next call connects
// again.
ShimDoctorReport ShimIPCClient::checkHealthBlocking() {
    try {
        ensureConnected();
    } catch (...) {
        settleFailure(std::current_exception(), Operation::handshake, false);
    }
    closeSocket();
    return {configuration_.socketPath, kHealthyMessage};
}

// Chooses the advice by error number. The hint has no final full stop because both the message
// here and stderrLine() add what they need around it.
ShimIPCError ShimIPCClient::connectError(int code, const std::string& detail) const {
    std::string hint;
    if (isNotListening(code))
        hint =
            "Start Wharfside and turn on AI Assistant in Wharfside Settings > Integrations, then try again";
    else if (code == EACCES)
        hint = "Check sandbox and file permissions for the socket, then try again";
    else if (code == ENAMETOOLONG)
        hint = "Use a shorter WHARFSIDE_MCP_SOCKET path, then try again";
    else
        hint = kRestartHint;
    return ShimIPCError(MCPErrorCode::appNotRunning,
                        "Wharfside is not reachable at " + configuration_.socketPath +
                            " (connect failed: " + errnoPhrase(code, detail) + "). " + hint + ".",
                        std::nullopt,
                        ShimIPCDiagnostic{Operation::connect, configuration_.socketPath, code, detail, hint});
}

ShimIPCError ShimIPCClient::ipcError(const std::exception_ptr& failure, bool duringHandshake) const {
    const std::string& path = configuration_.socketPath;
    const std::string suffix = duringHandshake ? " during the handshake" : "";
    try {
        std::rethrow_exception(failure);
    } catch (const ConnectionFailure& connection) {
        // A close during the handshake is reported as appNotRunning, a later one as internalError.
        // There is no system error number for it, so the diagnostic holds none.
        if (connection.kind == ConnectionFailure::Kind::endOfStream)
            return ShimIPCError(duringHandshake ? MCPErrorCode::appNotRunning : MCPErrorCode::internalError,
                                "Wharfside closed the IPC connection at " + path + suffix +
                                    ". Restart Wharfside and try again.",
                                std::nullopt,
                                ShimIPCDiagnostic{Operation::read, path, std::nullopt,
                                                  "peer closed the connection" + suffix, kRestartHint});
        const bool write = connection.kind == ConnectionFailure::Kind::writeFailed;
        const std::string text = systemText(connection.code);
        return ShimIPCError(MCPErrorCode::internalError,
                            "Wharfside IPC " + std::string(write ? "write" : "read") + " failed at " + path +
                                suffix + ": " + errnoPhrase(connection.code, text) +
                                ". Restart Wharfside and try again.",
                            std::nullopt,
                            ShimIPCDiagnostic{write ? Operation::write : Operation::read, path,
                                              connection.code, text, kRestartHint});
    }
}

// Called when the hello timed out, with fd_ still connected. A connection can succeed while it
// merely waits to be accepted, so a timeout alone does not tell a full bridge from a stuck one.
ShimIPCError ShimIPCClient::unansweredHelloError(int code) const {
    const std::string& path = configuration_.socketPath;
    const std::string within = " within " + formattedSeconds(configuration_.readTimeout) + " seconds";
    // The bridge takes a connection only when it has a place for it; until then the system keeps it.
    const auto taken = platform::connectedPeerSocket(fd_);
    // Only a definite answer of 0 leads to the message about a full bridge. When the lookup gives
    // no answer, the error falls through to the one about a bridge that does not respond.
    if (taken && *taken == 0) {
        constexpr const char* kWaitHint =
            "Close the AI clients you do not use, or wait until their calls are done, then try again";
        return ShimIPCError(
            MCPErrorCode::appNotRunning,
            "Wharfside's AI bridge at " + path +
                " is running but had no place for this "
                "connection" +
                within + ": every place is held by other clients whose calls are under way. " + kWaitHint +
                ".",
            std::nullopt,
            ShimIPCDiagnostic{Operation::connect, path, std::nullopt,
                              "the bridge is full: every place is held by calls under way", kWaitHint});
    }
    const std::string text = systemText(code);
    return ShimIPCError(MCPErrorCode::appNotRunning,
                        "Wharfside took the connection at " + path + " but did not answer its hello" +
                            within + ", so it is not responding. Restart Wharfside and try again.",
                        std::nullopt,
                        ShimIPCDiagnostic{Operation::handshake, path, std::nullopt,
                                          "the hello was not answered" + within, kRestartHint});
}

// The operation's own name goes into the sentence: Operation::handshake gives "Unexpected
// Wharfside IPC handshake failure at" and the path.
ShimIPCError ShimIPCClient::unexpectedIPCError(Operation operation, const std::exception& error) const {
    const std::string description = error.what();
    return ShimIPCError(
        MCPErrorCode::internalError,
        "Unexpected Wharfside IPC " + std::string(toRaw(operation)) + " failure at " +
            configuration_.socketPath + ": " + description + ". Restart Wharfside and try again.",
        std::nullopt,
        ShimIPCDiagnostic{operation, configuration_.socketPath, std::nullopt, description, kRestartHint});
}

// Expects a ConnectionFailure. The details tell the assistant in a machine-readable form that
// delivery is unknown and nothing was retried, so that a tool with side effects is not blindly run
// twice.
ShimIPCError ShimIPCClient::ambiguousDeliveryError(const std::string& tool,
                                                   const std::exception_ptr& failure) const {
    ConnectionFailure connection{ConnectionFailure::Kind::endOfStream};
    try {
        std::rethrow_exception(failure);
    } catch (const ConnectionFailure& caught) {
        connection = caught;
    }
    const bool write = connection.kind == ConnectionFailure::Kind::writeFailed;
    // A close by the peer counts as a read failure here, since it was noticed while waiting for
    // the reply.
    const std::string operation = write ? "write" : "read";
    // Leaves out the number for a closed connection, whose code is 0 and would otherwise appear as
    // "errno (0)".
    const bool closed = connection.kind == ConnectionFailure::Kind::endOfStream;
    constexpr const char* kInspect =
        "Inspect Wharfside's current state before deciding whether to retry the call";
    return ShimIPCError(
        MCPErrorCode::internalError,
        "Wharfside IPC " + operation + " failed after '" + tool +
            "' was sent. The call may already have completed, so it was not retried automatically. " +
            kInspect + ".",
        JSONValue::object({{"automaticRetry", JSONValue::boolean(false)},
                           {"deliveryStatus", JSONValue::string("unknown")},
                           {"tool", JSONValue::string(tool)}}),
        ShimIPCDiagnostic{
            write ? Operation::write : Operation::read, configuration_.socketPath,
            closed ? std::nullopt : std::optional<std::int32_t>(connection.code),
            closed ? "peer closed the connection before returning a response" : systemText(connection.code),
            kInspect});
}

}  // namespace wharfside::bridge
