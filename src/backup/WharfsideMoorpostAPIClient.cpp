/*
 * Sends a share package to the layout service as one multipart POST and turns the HTTP answer into
 * a decoded response or an exception. uploadPackage first settles the address and builds the whole
 * body, reporting trouble there through the completion before it returns. The rest happens in a
 * lambda on the reply's finished signal, which hands status and body to interpret and stores
 * whatever that throws as the exception_ptr side of the outcome. Token and base address come from
 * MoorpostSettings and stay fixed for the life of a client. Pending lambdas share the alive_ flag
 * instead of holding the client, so a client may be destroyed while an upload is running.
 */
#include "WharfsideMoorpostAPIClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QUrl>
#include <cstdlib>
#include <system_error>

#include "model/BoundedDownload.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"

namespace wharfside {

namespace fs = std::filesystem;
using Error = WharfsideMoorpostUploadError;

namespace {

constexpr std::int64_t kLargestAnswerBytes = 1024 * 1024;

const platform::Log moorpostLog{"Moorpost"};

constexpr const char* kCRLF = "\r\n";

bool isLoopback(const QString& host) {
    if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QByteArray readPackage(const fs::path& package) {
    QFile file(QString::fromStdString(package.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        std::error_code ignored;
        // A package that exists but will not open is reported as permission denied, whatever the
        // cause. The error_code overload keeps exists() from throwing an error of its own in place
        // of this one.
        const auto code = fs::exists(package, ignored) ? std::errc::permission_denied
                                                       : std::errc::no_such_file_or_directory;
        throw fs::filesystem_error("The share package cannot be read", package, std::make_error_code(code));
    }
    return file.readAll();
}

// Gives none for malformed JSON and for a missing or mistyped field alike, so that interpret can
// decide by status what an unreadable body means: an error of its own at 200, a stock message at
// 422 and 5xx.
std::optional<WharfsideMoorpostUploadResponse> decoded(const QByteArray& body) {
    try {
        return decodeJsonText<WharfsideMoorpostUploadResponse>(
            std::string_view(body.constData(), body.size()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// decode and encode spell out the same ten keys by hand, so a field that is added or renamed must
// be changed in both.
WharfsideMoorpostUploadResponse Coder<WharfsideMoorpostUploadResponse>::decode(JsonView v,
                                                                               const CodingPath& path) {
    const ObjectReader r(v, path);
    WharfsideMoorpostUploadResponse response;
    response.success = r.required<bool>("success");
    response.message = r.required<std::string>("message");
    response.timestamp = r.optional<std::string>("timestamp");
    response.tempLoginUrl = r.optional<std::string>("temp_login_url");
    response.userId = r.optional<std::int64_t>("user_id");
    response.layoutId = r.optional<std::int64_t>("layout_id");
    response.layoutSlug = r.optional<std::string>("layout_slug");
    response.isNewUser = r.optional<bool>("is_new_user");
    response.nextSteps = r.optional<std::string>("next_steps");
    response.errorCode = r.optional<std::string>("error_code");
    return response;
}

Json Coder<WharfsideMoorpostUploadResponse>::encode(const WharfsideMoorpostUploadResponse& v) {
    return JsonObject()
        .set("success", v.success)
        .set("message", v.message)
        .setIfPresent("timestamp", v.timestamp)
        .setIfPresent("temp_login_url", v.tempLoginUrl)
        .setIfPresent("user_id", v.userId)
        .setIfPresent("layout_id", v.layoutId)
        .setIfPresent("layout_slug", v.layoutSlug)
        .setIfPresent("is_new_user", v.isNewUser)
        .setIfPresent("next_steps", v.nextSteps)
        .setIfPresent("error_code", v.errorCode);
}

// ---- Settings ----

std::optional<std::string> MoorpostSettings::usableToken(const std::string& given) {
    // Trimming comes before both tests: " abc\n" becomes "abc", and a value of spaces alone
    // becomes none. "$(" is looked for anywhere in the text, so "x$(NAME)" is refused too.
    const std::string token = QString::fromStdString(given).trimmed().toStdString();
    if (token.empty() || token.find("$(") != std::string::npos) return std::nullopt;
    return token;
}

std::optional<std::string> MoorpostSettings::uploadToken(
    const platform::UserDefaults& defaults, const std::function<const char*(const char*)>& environment) {
    // A variable that is set decides alone: if its value is blank or a placeholder the result is
    // none, and the stored setting is not consulted. An empty std::function counts as no
    // environment, since calling it would throw.
    if (const char* value = environment ? environment(kTokenKey) : nullptr) return usableToken(value);
    if (const auto stored = defaults.string(kTokenKey)) return usableToken(*stored);
    return std::nullopt;
}

std::string MoorpostSettings::baseAddress(const platform::UserDefaults& defaults) {
    const auto stored = defaults.string(kBaseURLKey);
    // An empty setting counts as unset. Nothing else is checked here; a malformed address shows up
    // only at upload time, as badURL.
    return stored && !stored->empty() ? *stored : kDefaultBaseURL;
}

// ---- The client ----

WharfsideMoorpostAPIClient::WharfsideMoorpostAPIClient(std::string token, Options options)
    : authToken_(std::move(token)), options_(std::move(options)) {}

// The flag is cleared before any member is destroyed, so a finished signal raised while network_
// takes its replies down does not reach a completion.
WharfsideMoorpostAPIClient::~WharfsideMoorpostAPIClient() {
    *alive_ = false;
    // The shared client goes at exit, after the application object: its network access is then left
    // as it is rather than torn down without an event loop.
    if (network_ && !QCoreApplication::instance()) {
        // release() empties network_, so the member destruction that follows has nothing to
        // delete. The static pointer keeps the object reachable until the process ends.
        static QNetworkAccessManager* const leftAtExit = network_.release();
        (void)leftAtExit;
    }
}

std::unique_ptr<WharfsideMoorpostAPIClient> WharfsideMoorpostAPIClient::make(const std::string& token,
                                                                             Options options) {
    // The trimmed token is what the client keeps, not the text it was given. uploadPackage can
    // therefore rely on authToken_ being neither empty nor a placeholder.
    const auto usable = MoorpostSettings::usableToken(token);
    if (!usable) return nullptr;
    return std::unique_ptr<WharfsideMoorpostAPIClient>(
        new WharfsideMoorpostAPIClient(*usable, std::move(options)));
}

WharfsideMoorpostAPIClient* WharfsideMoorpostAPIClient::shared() {
    // Token and address are read on the first call only. Later changes to the settings have no
    // effect until the program restarts, and a missing token leaves this null for the whole run.
    static const std::unique_ptr<WharfsideMoorpostAPIClient> client = [] {
        auto& defaults = platform::UserDefaults::standard();
        const auto token =
            MoorpostSettings::uploadToken(defaults, [](const char* name) { return std::getenv(name); });
        return token ? make(*token, {MoorpostSettings::baseAddress(defaults)}) : nullptr;
    }();
    return client.get();
}

// A boundary must not occur inside the package's bytes. A fresh UUID makes that practically
// certain without searching them.
std::string WharfsideMoorpostAPIClient::makeBoundary() {
    return "Boundary-" + Uuid::generate().toString();
}

QByteArray WharfsideMoorpostAPIClient::multipartBody(const std::string& boundary, const std::string& token,
                                                     const std::string& fileName, const QByteArray& file) {
    QByteArray body;
    // For the boundary "B" this is "--B" and a line end, and the closing line is "--B--". The
    // Content-Type header set in uploadPackage carries the bare "B".
    const QByteArray separator = "--" + QByteArray::fromStdString(boundary) + kCRLF;
    body += separator;
    body += "Content-Disposition: form-data; name=\"wharfside_auth_token\"";
    body += kCRLF;
    // This second line end makes the blank line that closes the part's headers; without it the
    // token would be read as another header.
    body += kCRLF;
    body += QByteArray::fromStdString(token) + kCRLF;
    body += separator;
    body += "Content-Disposition: form-data; name=\"package_file\"; filename=\"" +
            QByteArray::fromStdString(fileName) + "\"" + kCRLF;
    body += "Content-Type: application/zip";
    body += kCRLF;
    body += kCRLF;
    body += file;
    // The line end before a boundary belongs to the boundary, so the package arrives without extra
    // bytes.
    body += kCRLF;
    body += "--" + QByteArray::fromStdString(boundary) + "--" + kCRLF;
    return body;
}

std::optional<std::string> WharfsideMoorpostAPIClient::uploadAddress(const std::string& baseAddress) {
    const QUrl base(QString::fromStdString(baseAddress), QUrl::StrictMode);
    // The upload path is appended to the base as text. With a base ending in "?x=1" it would
    // become part of the query, hence the refusal of queries and fragments.
    if (!base.isValid() || base.host().isEmpty() || !base.query().isEmpty() || !base.fragment().isEmpty())
        return std::nullopt;
    const QString scheme = base.scheme().toLower();
    // The token is in the body: never over plain http, but to this machine itself.
    if (scheme != "https" && !(scheme == "http" && isLoopback(base.host()))) return std::nullopt;
    // A path in the base is kept and its trailing slashes go, because kUploadPath brings its own:
    // a base path of "/v1//" leads to "/v1/api/wharfside/layout".
    QString prefix = base.toString();
    while (prefix.endsWith('/')) prefix.chop(1);
    const QUrl upload(prefix + kUploadPath, QUrl::StrictMode);
    if (!upload.isValid()) return std::nullopt;
    return upload.toString().toStdString();
}

std::string WharfsideMoorpostAPIClient::bodyLogText(const QByteArray& body) {
    // Stateless makes a character cut off at the end of the body an error, instead of holding it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line.
    const QString text = decoder.decode(body);
    if (decoder.hasError()) return "<non-utf8 data, " + std::to_string(body.size()) + " bytes>";
    return text.toStdString();
}

WharfsideMoorpostUploadResponse WharfsideMoorpostAPIClient::interpret(int status, const QByteArray& body) {
    const auto answer = decoded(body);
    if (status == 200) {
        if (!answer) {
            moorpostLog.info("200 but could not decode response");
            throw Error::invalidResponse();
        }
        // An answer that says it failed is a failure, whatever its status; its login address, if
        // any, is not opened.
        if (!answer->success) {
            moorpostLog.info("200 with success=false message=" + answer->message);
            throw Error::serverError(answer->message);
        }
        moorpostLog.info("Upload succeeded: " + answer->message);
        return *answer;
    }
    if (status == 401) {
        moorpostLog.info("401 Unauthorized");
        throw Error::unauthorized();
    }
    if (status == 422) {
        const std::string message = answer ? answer->message : "Moorpost rejected this Wharfside package.";
        moorpostLog.info(
            "422 error_code=" + (answer && answer->errorCode ? *answer->errorCode : std::string("nil")) +
            " message=" + message);
        throw Error::invalidPackage(message);
    }
    if (status >= 500 && status <= 599) {
        const std::string message =
            answer ? answer->message : "Moorpost is temporarily unavailable. Please try again later.";
        moorpostLog.info("Server error " + std::to_string(status) + ": " + message);
        throw Error::serverError(message);
    }
    // Only 200 can be a success. A 201, a 204 or a redirect, which is not followed, ends here.
    moorpostLog.info("Unexpected status " + std::to_string(status));
    throw Error::unknownStatus(status);
}

void WharfsideMoorpostAPIClient::uploadPackage(const fs::path& package,
                                               std::function<void(MoorpostUploadOutcome)> completion) {
    // Holds the completion by reference, so it may be used only before the completion is moved
    // into the lambda below. Through it the completion runs before uploadPackage returns.
    const auto fail = [&completion](std::exception_ptr error) { completion(std::move(error)); };
    moorpostLog.info("Target server: " + options_.baseAddress);
    const auto address = uploadAddress(options_.baseAddress);
    if (!address) {
        moorpostLog.info("Bad URL: " + options_.baseAddress);
        return fail(std::make_exception_ptr(Error::badURL()));
    }
    moorpostLog.info("POST " + *address);
    const std::string boundary = makeBoundary();
    QByteArray body;
    try {
        // The package is read in full and then copied into the form, so both are in memory for a
        // moment. The catch takes anything thrown on the way, be it a file error or a lack of
        // memory.
        body = multipartBody(boundary, authToken_, package.filename().string(), readPackage(package));
    } catch (...) {
        return fail(std::current_exception());
    }

    QNetworkRequest request(QUrl(QString::fromStdString(*address)));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray::fromStdString("multipart/form-data; boundary=" + boundary));
    // Qt applies this limit to silence, not to the whole transfer: a slow upload that keeps moving
    // is not cut off.
    request.setTransferTimeout(options_.timeoutMilliseconds);
    // A redirect would carry the token somewhere else: it is an answer like any other status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!options_.extraTrustedCertificates.isEmpty()) {
        // Starting from a copy of the default configuration keeps the system's authorities valid
        // and leaves other requests as they were.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(options_.extraTrustedCertificates);
        request.setSslConfiguration(tls);
    }
    // Made on the first upload and kept for later ones. It owns its replies, so they go when the
    // client goes.
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkReply* reply = network_->post(request, body);
    // The service answers a few hundred bytes of JSON; anything much larger is not its answer.
    const auto answerBody = BoundedDownload::start(*reply, kLargestAnswerBytes);
    // The reply is also the context object, so the connection ends with it. The lambda does not
    // capture the client; interpret and bodyLogText are static.
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, answerBody, alive = std::weak_ptr(alive_), completion = std::move(completion)] {
                         // Deletion waits for the event loop because the reply is still emitting
                         // its signal. Asking for it first covers each return below.
                         reply->deleteLater();
                         const auto guard = alive.lock();
                         // The lock fails once the client is gone. The value matters when a
                         // completion destroys the client: the guard then keeps the flag alive,
                         // but it reads false.
                         if (!guard || !*guard) return;
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         // The test is for a status, not for a reply error, because Qt reports an
                         // error for a 401 or a 500 as well, and those have an answer to
                         // interpret.
                         if (!status.isValid()) {
                             completion(std::make_exception_ptr(
                                 MoorpostTransportError(reply->errorString().toStdString())));
                             return;
                         }
                         const std::optional<QByteArray> taken = answerBody->take(*reply);
                         if (!taken) {
                             completion(std::make_exception_ptr(
                                 MoorpostTransportError("The layout service's answer is too large.")));
                             return;
                         }
                         const QByteArray& answer = *taken;
                         const int code = status.toInt();
                         moorpostLog.info("Response status: " + std::to_string(code));
                         // A successful answer carries the one-time login address: never logged.
                         if (code != 200) moorpostLog.info("Response body: " + bodyLogText(answer));
                         MoorpostUploadOutcome outcome;
                         try {
                             outcome = interpret(code, answer);
                         } catch (...) {
                             outcome = std::current_exception();
                         }
                         // Called outside the try, so an exception thrown by the completion itself
                         // is not taken for a failed upload and does not cause a second call.
                         completion(std::move(outcome));
                     });
}

}  // namespace wharfside
