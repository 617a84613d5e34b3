#pragma once

#include <QList>
#include <QSslCertificate>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wharfside::kit {

// Header fields in the order they were set or received. Names keep their spelling; lookups ignore
// case.
struct HTTPHeaderFields {
    std::vector<std::pair<std::string, std::string>> fields;

    std::optional<std::string> value(std::string_view name) const;
    void set(std::string name, std::string value);
};

// What becomes of a redirect: `none` takes the 3xx itself as the answer; `sameSchemeAndHost`
// follows it while it stays on the scheme and host asked for, and takes the first that leaves them
// as the answer (its "Location" made absolute), for the caller to decide about.
enum class RedirectPolicy { none, sameSchemeAndHost };

// Ends requests from any thread: the transfer under way ends as cancelled, and one that has not
// started yet never starts. One cancellation may serve the requests of a whole job in turn.
class HTTPCancellation {
  public:
    void cancel();
    bool isCancelled() const;

    // The session's side: what ends the transfer now running (false when the cancellation came
    // first), and its end.
    bool arm(std::function<void()> abort);
    void disarm();

  private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
    std::function<void()> abort_;
};

struct HTTPRequest {
    QUrl url;
    std::string method = "GET";
    HTTPHeaderFields headers;
    std::optional<std::string> body;  // none: the request carries no body
    // The longest silence, then the whole exchange, in seconds.
    double timeoutSeconds = 60;
    double deadlineSeconds = 60;
    // The most an answer's body may hold; a longer one ends as tooLarge before it is all read.
    std::int64_t maximumBodyBytes = 16 * 1024 * 1024;
    RedirectPolicy redirects = RedirectPolicy::none;
    // Lets another thread end the request; none: only the program's quit ends it early.
    std::shared_ptr<HTTPCancellation> cancellation;
    // The request in the words of a failure: "The request to Brindle Services timed out: ...".
    std::string description = "The request";
};
struct HTTPResponse {
    int statusCode = 0;
    HTTPHeaderFields headers;
};

struct HTTPAnswer {
    std::string body;
    HTTPResponse response;
};

// No answer came: no connection, a time-out, a certificate that is not trusted, a body cut short or
// longer than allowed, an upload file that cannot be read, the program quitting. The text names no
// address, so it may be shown and logged.
class TransferError : public std::runtime_error {
  public:
    enum class Kind {
        cannotConnect,
        hostNotFound,
        timedOut,
        connectionLost,
        untrustedServer,
        cancelled,
        tooLarge,
        fileUnreadable,
        other
    };
    TransferError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

// How the kit sends a request to the account service. Blocks the calling thread until the answer
// is complete; an answer of any status is an answer, every other outcome is thrown.
class HTTPTransport {
  public:
    virtual ~HTTPTransport() = default;
    virtual HTTPAnswer data(const HTTPRequest& request) = 0;
};

// The HTTP client: Qt Network on a thread of its own, so a waiting caller never holds up the
// network and the main thread's loop is never needed. A request ends at its deadline also while
// bytes keep trickling in, and when it falls silent for its time-out; an answer is read at most up
// to its size limit, and no faster than the caller takes it, so memory stays flat. TLS failures are
// never ignored. Callers block on any thread but the session's own. `cancelEverySession` (the
// program quitting) ends every transfer of every session at once, and any later one before it
// starts.
struct HTTPSessionOptions {
    // Trusted besides the system's certificate authorities (tests trust their own server).
    QList<QSslCertificate> extraTrustedCertificates;
    // Replace every request's own time-out and deadline (tests use short ones).
    std::optional<std::chrono::milliseconds> timeout;
    std::optional<std::chrono::milliseconds> deadline = std::nullopt;
};

class HTTPSession {
  public:
    using Options = HTTPSessionOptions;

    explicit HTTPSession(Options options = {});
    ~HTTPSession();
    HTTPSession(const HTTPSession&) = delete;
    HTTPSession& operator=(const HTTPSession&) = delete;

    // The process's session, made on first use.
    static std::shared_ptr<HTTPSession> shared();

    HTTPAnswer data(const HTTPRequest& request);
    // Streams the file as the request's body.
    HTTPAnswer upload(const HTTPRequest& request, const std::filesystem::path& file);
    // Streams the body into a new temporary file, readable by the user only, in `destination`'s
    // folder; when `keep` accepts the answer the file is renamed over `destination` in one step (a
    // link there is replaced, never followed), else removed. A failed rename is thrown as a
    // filesystem_error.
    HTTPResponse download(const HTTPRequest& request, const std::filesystem::path& destination,
                          const std::function<bool(const HTTPResponse&)>& keep);

    // Every transfer of every session ends as cancelled, now and from now on; `resumeEverySession`
    // lets them run again (a test that quit the kit goes on).
    static void cancelEverySession();
    static void resumeEverySession();

  private:
    struct Job;
    struct Worker;
    HTTPAnswer run(const std::shared_ptr<Job>& job);

    Options options_;
    QThread thread_;
    Worker* worker_;  // lives on thread_
};

// The default transport: the given session, the shared one unless another is named.
class URLSessionTransport : public HTTPTransport {
  public:
    explicit URLSessionTransport(std::shared_ptr<HTTPSession> session = HTTPSession::shared())
        : session_(std::move(session)) {}

    HTTPAnswer data(const HTTPRequest& request) override { return session_->data(request); }

  private:
    std::shared_ptr<HTTPSession> session_;
};

// Whether requests may go to `url`: https, or http to a loopback address (local test servers).
bool isPermittedTransferURL(const QUrl& url);

}  // namespace wharfside::kit
