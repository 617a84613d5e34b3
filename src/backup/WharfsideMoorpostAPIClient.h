#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/JsonFwd.h"

class QNetworkAccessManager;

namespace wharfside {

namespace platform {
class UserDefaults;
}

// The service's answer to an upload. Only `tempLoginUrl` is acted on; the rest is logged or unused.
struct WharfsideMoorpostUploadResponse {
    bool success = false;
    std::string message;
    std::optional<std::string> tempLoginUrl;
    std::optional<std::int64_t> userId;
    std::optional<std::int64_t> layoutId;
    std::optional<std::string> layoutSlug;
    std::optional<bool> isNewUser;
    std::optional<std::string> nextSteps;
    std::optional<std::string> timestamp;
    std::optional<std::string> errorCode;
    friend bool operator==(const WharfsideMoorpostUploadResponse&,
                           const WharfsideMoorpostUploadResponse&) = default;
};

// "success" (a boolean) and "message" (text) are required, the snake-case rest optional (null is
// absent); a value of the wrong type fails the whole answer.
template <>
struct Coder<WharfsideMoorpostUploadResponse> {
    static WharfsideMoorpostUploadResponse decode(JsonView v, const CodingPath& path);
    static Json encode(const WharfsideMoorpostUploadResponse& value);
};

// Why an upload did not give a usable answer, in the words the share sheet shows.
class WharfsideMoorpostUploadError : public std::runtime_error {
  public:
    enum class Kind {
        invalidPackage,
        serverError,
        unknownStatus,
        missingAppToken,
        badURL,
        encodingError,
        invalidResponse,
        unauthorized,
    };
    static WharfsideMoorpostUploadError invalidPackage(std::string message) {
        return {Kind::invalidPackage, std::move(message)};
    }
    static WharfsideMoorpostUploadError serverError(std::string message) {
        return {Kind::serverError, std::move(message)};
    }
    static WharfsideMoorpostUploadError unknownStatus(int status) {
        return {Kind::unknownStatus, "Moorpost upload failed with status " + std::to_string(status) + ".",
                status};
    }
    static WharfsideMoorpostUploadError missingAppToken() {
        return {Kind::missingAppToken, "Moorpost upload is not configured for this build."};
    }
    static WharfsideMoorpostUploadError badURL() { return {Kind::badURL, "Moorpost upload URL is invalid."}; }
    static WharfsideMoorpostUploadError invalidResponse() {
        return {Kind::invalidResponse, "Moorpost returned an unreadable response."};
    }
    static WharfsideMoorpostUploadError unauthorized() {
        return {Kind::unauthorized, "Wharfside could not authenticate with Moorpost. Please update the app."};
    }

    Kind kind() const { return kind_; }
    // The HTTP status of `unknownStatus`.
    std::optional<int> status() const { return status_; }

  private:
    WharfsideMoorpostUploadError(Kind kind, std::string message, std::optional<int> status = std::nullopt)
        : std::runtime_error(std::move(message)), kind_(kind), status_(status) {}
    Kind kind_;
    std::optional<int> status_;
};

// The request never reached an answer: no network, a failed secure connection, the time limit. The
// text is the network layer's own.
class MoorpostTransportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where uploads go and what proves the build to the service: the upload token from the environment
// variable "WHARFSIDE_MOORPOST_AUTH_TOKEN", else the setting of that name, and the service's address
// from the setting "MoorpostBaseURL".
struct MoorpostSettings {
    static constexpr const char* kTokenKey = "WHARFSIDE_MOORPOST_AUTH_TOKEN";
    static constexpr const char* kBaseURLKey = "MoorpostBaseURL";
    static constexpr const char* kDefaultBaseURL = "https://moorpost.com";

    // The token trimmed of white space; none when it is missing, blank or holds "$(" (a build
    // placeholder that was never filled in).
    static std::optional<std::string> uploadToken(const platform::UserDefaults& defaults,
                                                  const std::function<const char*(const char*)>& environment);
    static std::optional<std::string> usableToken(const std::string& given);
    static std::string baseAddress(const platform::UserDefaults& defaults);
};

using MoorpostUploadOutcome = std::variant<WharfsideMoorpostUploadResponse, std::exception_ptr>;

// Sends one share package to the layout service and interprets its answer. The token travels in the
// body, so only an https address is used (plain http only to this machine's loopback, for tests).
// Main thread: the completion runs there, exactly once.
class WharfsideMoorpostAPIClient {
  public:
    static constexpr const char* kUploadPath = "/api/wharfside/layout";
    static constexpr int kTimeoutMilliseconds = 60'000;

    struct Options {
        std::string baseAddress = MoorpostSettings::kDefaultBaseURL;
        // Certificates trusted besides the system's (a test server's).
        QList<QSslCertificate> extraTrustedCertificates = {};
        int timeoutMilliseconds = kTimeoutMilliseconds;
    };

    // None for a token that is not usable.
    static std::unique_ptr<WharfsideMoorpostAPIClient> make(const std::string& token, Options options);
    // The client of the running program, made once from the settings; none without a usable token.
    static WharfsideMoorpostAPIClient* shared();

    ~WharfsideMoorpostAPIClient();
    WharfsideMoorpostAPIClient(const WharfsideMoorpostAPIClient&) = delete;
    WharfsideMoorpostAPIClient& operator=(const WharfsideMoorpostAPIClient&) = delete;

    const std::string& authToken() const { return authToken_; }
    const Options& options() const { return options_; }

    void uploadPackage(const std::filesystem::path& package,
                       std::function<void(MoorpostUploadOutcome)> completion);

    // "Boundary-" and a new upper-case UUID.
    static std::string makeBoundary();
    // The form, byte for byte: the token field, the file field named "package_file" with the file's
    // name and bytes, then the closing boundary.
    static QByteArray multipartBody(const std::string& boundary, const std::string& token,
                                    const std::string& fileName, const QByteArray& file);
    // The upload address of a base address; none unless it is https (or http to loopback).
    static std::optional<std::string> uploadAddress(const std::string& baseAddress);
    // The body as a log line may show it: the text, or "<non-utf8 data, N bytes>".
    static std::string bodyLogText(const QByteArray& body);
    // What a status and body mean: the answer, or the error to throw. A status 200 whose "success" is
    // false is the service's refusal (serverError), never a success with an address to open.
    static WharfsideMoorpostUploadResponse interpret(int status, const QByteArray& body);

  private:
    WharfsideMoorpostAPIClient(std::string token, Options options);

    std::string authToken_;
    Options options_;
    std::unique_ptr<QNetworkAccessManager> network_;
    // Answers that arrive after the client went away end quietly.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
