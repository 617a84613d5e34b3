#pragma once

#include <QList>
#include <QSslCertificate>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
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

struct HTTPRequest {
    QUrl url;
    std::string method = "GET";
    HTTPHeaderFields headers;
    std::optional<std::string> body;  // none: the request carries no body
    double timeoutSeconds = 60;
};

struct HTTPResponse {
    int statusCode = 0;
    HTTPHeaderFields headers;
};

struct HTTPAnswer {
    std::string body;
    HTTPResponse response;
};

// No answer came: no connection, a time-out, a certificate that is not trusted, a body cut short,
// an upload file that cannot be read. The text names no address, so it may be shown and logged.
class TransferError : public std::runtime_error {
  public:
    enum class Kind {
        cannotConnect,
        hostNotFound,
        timedOut,
        connectionLost,
        untrustedServer,
        cancelled,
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
// network and the main thread's loop is never needed. Redirects are not followed (a 3xx is an
// answer), TLS failures are never ignored, and a transfer that is silent for the request's time-out
// ends as timed out. Callers block on any thread but the session's own.
class HTTPSession {
  public:
    struct Options {
        // Trusted besides the system's certificate authorities (tests trust their own server).
        QList<QSslCertificate> extraTrustedCertificates;
        // Replaces every request's own time-out (tests use a short one).
        std::optional<std::chrono::milliseconds> timeout;
    };

    explicit HTTPSession(Options options = {});
    ~HTTPSession();
    HTTPSession(const HTTPSession&) = delete;
    HTTPSession& operator=(const HTTPSession&) = delete;

    // The process's session, made on first use.
    static std::shared_ptr<HTTPSession> shared();

    HTTPAnswer data(const HTTPRequest& request);
    // Streams the file as the request's body.
    HTTPAnswer upload(const HTTPRequest& request, const std::filesystem::path& file);
    // Writes the body into a temporary file beside `destination`; when `keep` accepts the answer it
    // is renamed over `destination` in one step, else removed. A failed rename is thrown as a
    // filesystem_error.
    HTTPResponse download(const HTTPRequest& request, const std::filesystem::path& destination,
                          const std::function<bool(const HTTPResponse&)>& keep);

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
