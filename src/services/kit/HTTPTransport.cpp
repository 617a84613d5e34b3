#include "HTTPTransport.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <future>
#include <set>
#include <system_error>

namespace wharfside::kit {

namespace {

bool sameName(std::string_view lhs, std::string_view rhs) {
    if (lhs.size() != rhs.size()) return false;
    for (std::size_t i = 0; i < lhs.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(lhs[i])) !=
            std::tolower(static_cast<unsigned char>(rhs[i])))
            return false;
    return true;
}

// Qt's own error texts carry the whole address, query included; these name none.
TransferError transferError(QNetworkReply::NetworkError error, bool timedOut) {
    using Kind = TransferError::Kind;
    if (timedOut) return {Kind::timedOut, "The request timed out."};
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            return {Kind::cannotConnect, "Could not connect to the server."};
        case QNetworkReply::HostNotFoundError:
            return {Kind::hostNotFound, "A server with the specified hostname could not be found."};
        case QNetworkReply::TimeoutError:
            return {Kind::timedOut, "The request timed out."};
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return {Kind::connectionLost, "The network connection was lost."};
        case QNetworkReply::SslHandshakeFailedError:
            return {Kind::untrustedServer, "The certificate for this server is invalid or not trusted."};
        case QNetworkReply::OperationCanceledError:
            return {Kind::cancelled, "The request was cancelled."};
        default:
            return {Kind::other,
                    "The network request failed (error " + std::to_string(static_cast<int>(error)) + ")."};
    }
}

}  // namespace

std::optional<std::string> HTTPHeaderFields::value(std::string_view name) const {
    for (const auto& [field, value] : fields)
        if (sameName(field, name)) return value;
    return std::nullopt;
}

void HTTPHeaderFields::set(std::string name, std::string value) {
    for (auto& field : fields) {
        if (sameName(field.first, name)) {
            field.second = std::move(value);
            return;
        }
    }
    fields.emplace_back(std::move(name), std::move(value));
}

bool isPermittedTransferURL(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "https") return true;
    if (scheme != "http") return false;
    const QString host = url.host().toLower();
    return host == "localhost" || QHostAddress(host).isLoopback();
}

struct HTTPSession::Job {
    HTTPRequest request;
    std::optional<std::filesystem::path> uploadFile;
    std::optional<std::filesystem::path> downloadDestination;
    std::function<bool(const HTTPResponse&)> keep;
    std::promise<HTTPAnswer> outcome;
};

// The session's objects on its own thread.
struct HTTPSession::Worker : QObject {
    const Options& options;
    QNetworkAccessManager* manager = nullptr;
    std::set<QNetworkReply*> active;

    explicit Worker(const Options& options) : options(options) {}

    void start(const std::shared_ptr<Job>& job) {
        if (!manager) manager = new QNetworkAccessManager(this);
        const HTTPRequest& request = job->request;
        QNetworkRequest networkRequest(request.url);
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::ManualRedirectPolicy);
        const auto timeout = options.timeout.value_or(std::chrono::milliseconds(
            static_cast<std::int64_t>(std::max(request.timeoutSeconds, 0.001) * 1000)));
        networkRequest.setTransferTimeout(static_cast<int>(timeout.count()));
        if (!options.extraTrustedCertificates.isEmpty()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.addCaCertificates(options.extraTrustedCertificates);
            networkRequest.setSslConfiguration(tls);
        }
        for (const auto& [name, value] : request.headers.fields)
            networkRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));

        std::unique_ptr<QFile> file;
        if (job->uploadFile) {
            file = std::make_unique<QFile>(QString::fromStdString(job->uploadFile->string()));
            if (!file->open(QIODevice::ReadOnly)) {
                job->outcome.set_exception(std::make_exception_ptr(TransferError(
                    TransferError::Kind::fileUnreadable, "The file to upload cannot be read.")));
                return;
            }
        }
        std::unique_ptr<QSaveFile> sink;
        if (job->downloadDestination) {
            sink = std::make_unique<QSaveFile>(QString::fromStdString(job->downloadDestination->string()));
            if (!sink->open(QIODevice::WriteOnly)) {
                job->outcome.set_exception(std::make_exception_ptr(std::filesystem::filesystem_error(
                    "Cannot create the download's temporary file", *job->downloadDestination,
                    std::make_error_code(std::errc::io_error))));
                return;
            }
        }

        const QByteArray method = QByteArray::fromStdString(request.method);
        QNetworkReply* reply =
            file ? manager->sendCustomRequest(networkRequest, method, file.get())
            : request.body
                ? manager->sendCustomRequest(networkRequest, method, QByteArray::fromStdString(*request.body))
                : manager->sendCustomRequest(networkRequest, method);
        if (file) file.release()->setParent(reply);
        QSaveFile* saveFile = sink ? sink.release() : nullptr;
        if (saveFile) saveFile->setParent(reply);
        active.insert(reply);

        auto body = std::make_shared<std::string>();
        auto writeFailed = std::make_shared<bool>(false);
        auto cancelled = std::make_shared<bool>(false);
        connect(reply, &QNetworkReply::readyRead, reply, [reply, body, saveFile, writeFailed] {
            const QByteArray chunk = reply->readAll();
            if (!saveFile) {
                body->append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
            } else if (!*writeFailed && saveFile->write(chunk) != chunk.size()) {
                *writeFailed = true;
                reply->abort();
            }
        });
        connect(
            reply, &QNetworkReply::finished, this,
            [this, reply, job, body, saveFile, writeFailed, cancelled] {
                active.erase(reply);
                cancelledFlags.erase(reply);
                reply->deleteLater();
                const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
                if (saveFile && !*writeFailed && saveFile->write(rest) != rest.size()) *writeFailed = true;
                if (!saveFile) body->append(rest.constData(), static_cast<std::size_t>(rest.size()));

                if (*writeFailed) {
                    job->outcome.set_exception(std::make_exception_ptr(std::filesystem::filesystem_error(
                        "Cannot write the downloaded file", *job->downloadDestination,
                        std::make_error_code(std::errc::io_error))));
                    return;
                }
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                const QNetworkReply::NetworkError error = reply->error();
                // Errors below the content range (connection, TLS, time-out, proxy) mean no whole answer
                // came, also when its status line did.
                const bool answered = status.isValid() && (error == QNetworkReply::NoError ||
                                                           error >= QNetworkReply::ContentAccessDenied);
                if (!answered) {
                    const bool timedOut = error == QNetworkReply::OperationCanceledError && !*cancelled;
                    job->outcome.set_exception(std::make_exception_ptr(transferError(error, timedOut)));
                    return;
                }
                HTTPAnswer answer;
                answer.response.statusCode = status.toInt();
                for (const auto& [name, value] : reply->rawHeaderPairs())
                    answer.response.headers.fields.emplace_back(name.toStdString(), value.toStdString());
                answer.body = std::move(*body);
                if (saveFile) {
                    if (job->keep && job->keep(answer.response)) {
                        if (!saveFile->commit()) {
                            job->outcome.set_exception(
                                std::make_exception_ptr(std::filesystem::filesystem_error(
                                    "Cannot move the downloaded file into place", *job->downloadDestination,
                                    std::make_error_code(std::errc::io_error))));
                            return;
                        }
                    } else {
                        saveFile->cancelWriting();
                    }
                }
                job->outcome.set_value(std::move(answer));
            });
        cancelledFlags.emplace(reply, cancelled);
    }

    // The session is going away: every transfer ends as cancelled.
    void cancelAll() {
        for (auto& [reply, flag] : cancelledFlags) *flag = true;
        const auto replies = active;
        for (QNetworkReply* reply : replies) reply->abort();
        delete manager;
        manager = nullptr;
    }

    std::map<QNetworkReply*, std::shared_ptr<bool>> cancelledFlags;
};

HTTPSession::HTTPSession(Options options) : options_(std::move(options)), worker_(new Worker(options_)) {
    thread_.setObjectName("HTTPSession");
    worker_->moveToThread(&thread_);
    thread_.start();
}

HTTPSession::~HTTPSession() {
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->cancelAll(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete worker_;
}

std::shared_ptr<HTTPSession> HTTPSession::shared() {
    // Never destroyed: callers on other threads may still hold it when the process ends.
    static auto* const session = new std::shared_ptr<HTTPSession>(std::make_shared<HTTPSession>());
    return *session;
}

HTTPAnswer HTTPSession::run(const std::shared_ptr<Job>& job) {
    if (QThread::currentThread() == &thread_) throw std::logic_error("HTTPSession called on its own thread");
    auto outcome = job->outcome.get_future();
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, job] { worker->start(job); }, Qt::QueuedConnection);
    return outcome.get();
}

HTTPAnswer HTTPSession::data(const HTTPRequest& request) {
    auto job = std::make_shared<Job>();
    job->request = request;
    return run(job);
}

HTTPAnswer HTTPSession::upload(const HTTPRequest& request, const std::filesystem::path& file) {
    auto job = std::make_shared<Job>();
    job->request = request;
    job->request.body.reset();
    job->uploadFile = file;
    return run(job);
}

HTTPResponse HTTPSession::download(const HTTPRequest& request, const std::filesystem::path& destination,
                                   const std::function<bool(const HTTPResponse&)>& keep) {
    auto job = std::make_shared<Job>();
    job->request = request;
    job->downloadDestination = destination;
    job->keep = keep;
    return run(job).response;
}

}  // namespace wharfside::kit
