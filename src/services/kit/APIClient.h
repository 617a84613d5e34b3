#pragma once

#include <QUrl>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "BrindleError.h"
#include "Environment.h"
#include "HTTPTransport.h"
#include "KitJson.h"
#include "TokenStore.h"
#include "platform/RawEnum.h"

namespace wharfside::kit {

enum class HTTPMethod { get, post, put, delete_ };

// A route's JSON body, encoded with the kit's coders when the request is built.
struct RequestBody {
    std::function<std::string()> encode;

    template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, RequestBody>) explicit RequestBody(T value)
        : encode([value = std::move(value)] { return encodeKit(value); }) {}
};

struct QueryItem {
    std::string name;
    std::optional<std::string> value;  // none: written as the name alone
};

// One call of the account service's API, below the configured base URL.
struct APIRoute {
    HTTPMethod method = HTTPMethod::get;
    std::string path;  // "/" at either end does not matter
    std::vector<QueryItem> queryItems = {};
    std::optional<RequestBody> body = {};
};

// Progress of a file transfer: 0 of 0 when it starts, 1 of 1 when it has succeeded.
using TransferProgress = std::function<void(std::int64_t completed, std::int64_t total)>;

// The text of a decoding failure of an answer ("Missing key 'user' at <root>: ...").
std::string decodingFailureMessage(const DecodeError& error);

// How the managers reach the account service. Every call blocks its caller until it has ended:
// managers call it on worker threads. Failures are thrown, as `BrindleError` unless said otherwise.
class APIClientProtocol {
  public:
    virtual ~APIClientProtocol() = default;

    // The body of a 2xx answer to the route.
    virtual std::string sendForData(const APIRoute& route) = 0;
    // The route's answer, its body dropped unread.
    virtual void send(const APIRoute& route) = 0;
    // PUTs the file's bytes to a presigned address with the slot's headers. A transfer failure is
    // thrown as a TransferError.
    virtual void upload(const QUrl& url, const std::filesystem::path& file,
                        const std::map<std::string, std::string>& headers,
                        const TransferProgress& progress = {}) = 0;
    // GETs a presigned address into `folder`/`fileName`, replacing a file of that name only once
    // the whole answer is there. Returns where the file is.
    virtual std::filesystem::path download(const QUrl& url, const std::filesystem::path& folder,
                                           const std::string& fileName,
                                           const TransferProgress& progress = {}) = 0;

    // The route's 2xx answer decoded as a T; an answer that does not decode is `decodingFailed`.
    template <class T>
    T send(const APIRoute& route) {
        const std::string body = sendForData(route);
        try {
            return decodeKit<T>(body);
        } catch (const DecodeError& error) {
            throw BrindleError::decodingFailed(decodingFailureMessage(error));
        }
    }
};

// Names of upload headers the HTTP client sets itself, so a slot's own are dropped.
bool isForwardableUploadHeader(std::string_view name);

// The message of a failed upload: the status, the headers the address was signed with and the
// ones sent, and the object store's error code and message when its answer carries them.
std::string uploadFailureMessage(int statusCode, const QUrl& url, const HTTPHeaderFields& sentHeaders,
                                 const std::string& body);

// How long the client waits and how much it reads. A request ends at its deadline even while bytes
// keep trickling in, and when it has been silent for its time-out.
struct APIClientLimits {
    // Every API request: seconds of silence, seconds in all, and the largest answer.
    double requestTimeoutSeconds = 60;
    double requestDeadlineSeconds = 60;
    std::int64_t maximumAnswerBytes = 16 * 1024 * 1024;
    // File transfers to and from the object store.
    double transferTimeoutSeconds = 60;
    double transferDeadlineSeconds = 60 * 60;
    std::int64_t maximumDownloadBytes = std::int64_t{4} * 1024 * 1024 * 1024;
};

// The client of the account service's HTTP API. Requests go only over https (http only to a
// loopback host, for local servers); the stored token is read for every request, and a 401 removes
// it and runs `onUnauthenticated` before the failure reaches the caller. No call is retried.
class APIClient : public APIClientProtocol {
  public:
    // Runs after every 401 and is waited for; may be called on any thread.
    using UnauthenticatedHandler = std::function<void()>;

    APIClient(BrindleConfiguration configuration, std::shared_ptr<TokenStore> tokenStore,
              std::shared_ptr<HTTPTransport> transport, UnauthenticatedHandler onUnauthenticated,
              std::shared_ptr<HTTPSession> transferSession = HTTPSession::shared(),
              APIClientLimits limits = {});

    using APIClientProtocol::send;
    std::string sendForData(const APIRoute& route) override;
    void send(const APIRoute& route) override;
    void upload(const QUrl& url, const std::filesystem::path& file,
                const std::map<std::string, std::string>& headers,
                const TransferProgress& progress = {}) override;
    std::filesystem::path download(const QUrl& url, const std::filesystem::path& folder,
                                   const std::string& fileName,
                                   const TransferProgress& progress = {}) override;

    // The request a route becomes, with the stored token, without sending it.
    HTTPRequest makeRequest(const APIRoute& route) const;
    // Throws the failure an answer stands for; a 2xx answer passes.
    void validate(const std::string& body, const HTTPResponse& response) const;

    const BrindleConfiguration& configuration() const { return configuration_; }

  private:
    HTTPAnswer perform(const APIRoute& route);

    const BrindleConfiguration configuration_;
    const std::shared_ptr<TokenStore> tokenStore_;
    const std::shared_ptr<HTTPTransport> transport_;
    const UnauthenticatedHandler onUnauthenticated_;
    const std::shared_ptr<HTTPSession> transferSession_;
    const APIClientLimits limits_;
};

}  // namespace wharfside::kit

namespace wharfside {

template <>
struct EnumTraits<kit::HTTPMethod> {
    static constexpr std::string_view name = "HTTPMethod";
    static constexpr std::pair<kit::HTTPMethod, std::string_view> cases[] = {
        {kit::HTTPMethod::get, "GET"},
        {kit::HTTPMethod::post, "POST"},
        {kit::HTTPMethod::put, "PUT"},
        {kit::HTTPMethod::delete_, "DELETE"},
    };
};

}  // namespace wharfside
