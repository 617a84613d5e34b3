#include "HTTPTransport.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <climits>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "platform/AsciiCase.h"
#include "platform/PartialFile.h"

namespace wharfside::kit {

namespace {

// How much of an answer Qt holds before it stops reading the socket. Each piece is taken as soon
// as it is there, so an answer of any size costs this much memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;

std::string durationText(std::chrono::milliseconds span) {
    const auto ms = span.count();
    if (ms >= 120000 && ms % 60000 == 0) return std::to_string(ms / 60000) + " minutes";
    if (ms == 1000) return "1 second";
    return QString::number(static_cast<double>(ms) / 1000.0, 'g', 6).toStdString() + " seconds";
}

std::string sizeText(std::int64_t bytes) {
    constexpr std::int64_t kKilo = 1024;
    if (bytes >= kKilo * kKilo) return std::to_string(bytes / (kKilo * kKilo)) + " MB";
    if (bytes >= kKilo) return std::to_string(bytes / kKilo) + " KB";
    return std::to_string(bytes) + " bytes";
}

// Qt's own error texts carry the whole address, query included; these name none.
TransferError transferError(QNetworkReply::NetworkError error) {
    using Kind = TransferError::Kind;
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            return {Kind::cannotConnect, "Could not connect to the server."};
        case QNetworkReply::HostNotFoundError:
            return {Kind::hostNotFound, "A server with the specified hostname could not be found."};
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return {Kind::connectionLost, "The network connection was lost."};
        case QNetworkReply::SslHandshakeFailedError:
            return {Kind::untrustedServer, "The certificate for this server is invalid or not trusted."};
        default:
            return {Kind::other,
                    "The network request failed (error " + std::to_string(static_cast<int>(error)) + ")."};
    }
}

bool sameSchemeAndHost(const QUrl& lhs, const QUrl& rhs) {
    return lhs.scheme().compare(rhs.scheme(), Qt::CaseInsensitive) == 0 &&
           lhs.host().compare(rhs.host(), Qt::CaseInsensitive) == 0;
}

std::filesystem::filesystem_error fileError(const char* what, const std::filesystem::path& path, int error) {
    return std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Every session's worker, for the quit that cancels them all.
struct Sessions {
    std::mutex lock;
    std::set<QObject*> workers;
    std::atomic<bool> cancelled = false;
};

Sessions& sessions() {
    static auto* const all = new Sessions;  // outlives every session, also those ended at exit
    return *all;
}

}  // namespace

std::optional<std::string> HTTPHeaderFields::value(std::string_view name) const {
    for (const auto& [field, value] : fields)
        if (asciiCaseEqual(field, name)) return value;
    return std::nullopt;
}

void HTTPHeaderFields::set(std::string name, std::string value) {
    for (auto& field : fields) {
        if (asciiCaseEqual(field.first, name)) {
            field.second = std::move(value);
            return;
        }
    }
    fields.emplace_back(std::move(name), std::move(value));
}

void HTTPCancellation::cancel() {
    std::function<void()> abort;
    {
        const std::lock_guard guard(lock_);
        cancelled_ = true;
        abort = std::move(abort_);
        abort_ = nullptr;
    }
    if (abort) abort();
}

bool HTTPCancellation::isCancelled() const {
    const std::lock_guard guard(lock_);
    return cancelled_;
}

bool HTTPCancellation::arm(std::function<void()> abort) {
    const std::lock_guard guard(lock_);
    if (cancelled_) return false;
    abort_ = std::move(abort);
    return true;
}

void HTTPCancellation::disarm() {
    const std::lock_guard guard(lock_);
    abort_ = nullptr;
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
    // One request under way.
    struct Transfer {
        std::shared_ptr<Job> job;
        std::chrono::milliseconds timeout{0};
        std::chrono::milliseconds deadline{0};
        // Why it was ended here, before Qt ended it.
        enum class End { none, cancelled, deadline, tooLarge, writeFailed } end = End::none;
        std::string body;
        std::int64_t received = 0;
        std::optional<platform::PartialFile> file;
        // The answer of a redirect that left the scheme and host asked for.
        std::optional<HTTPAnswer> redirect;
    };

    const Options& options;
    QNetworkAccessManager* manager = nullptr;
    std::map<QNetworkReply*, std::shared_ptr<Transfer>> active;

    explicit Worker(const Options& options) : options(options) {}

    static void fail(Job& job, std::exception_ptr error) { job.outcome.set_exception(std::move(error)); }

    static std::chrono::milliseconds span(const std::optional<std::chrono::milliseconds>& given,
                                          double seconds) {
        return given.value_or(
            std::chrono::milliseconds(static_cast<std::int64_t>(std::max(seconds, 0.001) * 1000)));
    }

    void start(const std::shared_ptr<Job>& job) {
        const HTTPRequest& request = job->request;
        if (sessions().cancelled || (request.cancellation && request.cancellation->isCancelled())) {
            fail(*job, std::make_exception_ptr(TransferError(TransferError::Kind::cancelled,
                                                             request.description + " was cancelled.")));
            return;
        }
        if (!manager) manager = new QNetworkAccessManager(this);
        auto transfer = std::make_shared<Transfer>();
        transfer->job = job;
        transfer->timeout = span(options.timeout, request.timeoutSeconds);
        transfer->deadline = span(options.deadline, request.deadlineSeconds);

        QNetworkRequest networkRequest(request.url);
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    request.redirects == RedirectPolicy::none
                                        ? QNetworkRequest::ManualRedirectPolicy
                                        : QNetworkRequest::UserVerifiedRedirectPolicy);
        networkRequest.setTransferTimeout(
            static_cast<int>(std::min<std::int64_t>(transfer->timeout.count(), INT_MAX)));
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
                fail(*job, std::make_exception_ptr(TransferError(TransferError::Kind::fileUnreadable,
                                                                 "The file to upload cannot be read.")));
                return;
            }
        }
        if (job->downloadDestination) {
            try {
                transfer->file.emplace(job->downloadDestination->parent_path());
            } catch (const std::system_error& error) {
                fail(*job,
                     std::make_exception_ptr(fileError("Cannot create the download's temporary file",
                                                       *job->downloadDestination, error.code().value())));
                return;
            }
        }

        const QByteArray method = QByteArray::fromStdString(request.method);
        QNetworkReply* reply =
            file ? manager->sendCustomRequest(networkRequest, method, file.get())
            : request.body
                ? manager->sendCustomRequest(networkRequest, method, QByteArray::fromStdString(*request.body))
                : manager->sendCustomRequest(networkRequest, method);
        reply->setReadBufferSize(kReadBufferBytes);
        if (file) file.release()->setParent(reply);
        active.emplace(reply, transfer);

        // Bytes trickling in keep the idle time-out from ever firing: the deadline ends it anyway.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply,
                [reply, transfer] { end(*reply, *transfer, Transfer::End::deadline); });
        deadline->start(static_cast<int>(std::min<std::int64_t>(transfer->deadline.count(), INT_MAX)));

        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status >= 300 && status <= 399) return;
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > transfer->job->request.maximumBodyBytes)
                end(*reply, *transfer, Transfer::End::tooLarge);
        });
        connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer] { take(*reply, *transfer); });
        if (request.redirects == RedirectPolicy::sameSchemeAndHost) {
            connect(reply, &QNetworkReply::redirected, reply, [reply, transfer](const QUrl& target) {
                if (sameSchemeAndHost(target, transfer->job->request.url)) {
                    emit reply->redirectAllowed();
                    return;
                }
                HTTPAnswer answer;
                answer.response.statusCode =
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                for (const auto& [name, value] : reply->rawHeaderPairs())
                    answer.response.headers.fields.emplace_back(name.toStdString(), value.toStdString());
                answer.response.headers.set("Location", target.toString(QUrl::FullyEncoded).toStdString());
                transfer->redirect = std::move(answer);
                reply->abort();
            });
        }
        connect(reply, &QNetworkReply::finished, this, [this, reply, transfer] { finish(*reply, transfer); });
        if (request.cancellation) {
            // The cancelling thread only asks; the transfer ends here, on the session's thread.
            const QPointer<QNetworkReply> guarded(reply);
            const bool armed = request.cancellation->arm([this, guarded, transfer] {
                QMetaObject::invokeMethod(
                    this,
                    [guarded, transfer] {
                        if (guarded && guarded->isRunning())
                            end(*guarded, *transfer, Transfer::End::cancelled);
                    },
                    Qt::QueuedConnection);
            });
            if (!armed) end(*reply, *transfer, Transfer::End::cancelled);
        }
    }

    // Ends the transfer for a reason of ours; Qt then finishes it.
    static void end(QNetworkReply& reply, Transfer& transfer, Transfer::End why) {
        if (transfer.end == Transfer::End::none) transfer.end = why;
        reply.abort();
    }

    static void take(QNetworkReply& reply, Transfer& transfer) {
        if (transfer.end != Transfer::End::none || transfer.redirect) return;
        const QByteArray chunk = reply.readAll();
        if (transfer.received + chunk.size() > transfer.job->request.maximumBodyBytes) {
            end(reply, transfer, Transfer::End::tooLarge);
            return;
        }
        transfer.received += chunk.size();
        if (!transfer.file)
            transfer.body.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
        else if (!transfer.file->append(chunk.constData(), static_cast<std::size_t>(chunk.size())))
            end(reply, transfer, Transfer::End::writeFailed);
    }

    void finish(QNetworkReply& reply, const std::shared_ptr<Transfer>& transfer) {
        if (transfer->job->request.cancellation) transfer->job->request.cancellation->disarm();
        active.erase(&reply);
        reply.deleteLater();
        if (reply.isOpen()) take(reply, *transfer);
        Job& job = *transfer->job;
        try {
            HTTPAnswer answer = outcomeOf(reply, *transfer);
            if (transfer->file) {
                const auto failed = [&](const char* what, const std::system_error& error) {
                    return fileError(what, *job.downloadDestination, error.code().value());
                };
                try {
                    transfer->file->close();
                } catch (const std::system_error& error) {
                    throw failed("Cannot write the downloaded file", error);
                }
                if (!transfer->redirect && job.keep && job.keep(answer.response)) try {
                        transfer->file->commit(*job.downloadDestination);
                    } catch (const std::system_error& error) {
                        throw failed("Cannot move the downloaded file into place", error);
                    }
                // Removed unless it went into place.
                transfer->file.reset();
            }
            job.outcome.set_value(std::move(answer));
        } catch (...) {
            transfer->file.reset();
            fail(job, std::current_exception());
        }
    }

    // The answer the reply gave, or why there was none.
    static HTTPAnswer outcomeOf(QNetworkReply& reply, Transfer& transfer) {
        using Kind = TransferError::Kind;
        const HTTPRequest& request = transfer.job->request;
        if (transfer.redirect) return *transfer.redirect;
        switch (transfer.end) {
            case Transfer::End::cancelled:
                throw TransferError(Kind::cancelled, request.description + " was cancelled.");
            case Transfer::End::deadline:
                throw TransferError(Kind::timedOut, request.description +
                                                        " timed out: the whole answer did not come within " +
                                                        durationText(transfer.deadline) + ".");
            case Transfer::End::tooLarge:
                throw TransferError(Kind::tooLarge, request.description +
                                                        " was stopped: the answer is larger than " +
                                                        sizeText(request.maximumBodyBytes) + ".");
            case Transfer::End::writeFailed:
                throw fileError("Cannot write the downloaded file", *transfer.job->downloadDestination,
                                transfer.file ? transfer.file->error() : EIO);
            case Transfer::End::none:
                break;
        }
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply.error();
        // Qt ends a transfer silent for its time-out as cancelled; every other end of ours is known.
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            throw TransferError(Kind::timedOut, request.description + " timed out: nothing came for " +
                                                    durationText(transfer.timeout) + ".");
        // Errors below the content range (connection, TLS, proxy) mean no whole answer came, also
        // when its status line did.
        const bool answered = status.isValid() && (error == QNetworkReply::NoError ||
                                                   error >= QNetworkReply::ContentAccessDenied);
        if (!answered) throw transferError(error);
        HTTPAnswer answer;
        answer.response.statusCode = status.toInt();
        for (const auto& [name, value] : reply.rawHeaderPairs())
            answer.response.headers.fields.emplace_back(name.toStdString(), value.toStdString());
        answer.body = std::move(transfer.body);
        return answer;
    }

    // Every transfer under way ends as cancelled.
    void cancel() {
        const auto replies = active;
        for (const auto& [reply, transfer] : replies) end(*reply, *transfer, Transfer::End::cancelled);
    }
};

HTTPSession::HTTPSession(Options options) : options_(std::move(options)), worker_(new Worker(options_)) {
    thread_.setObjectName("HTTPSession");
    worker_->moveToThread(&thread_);
    thread_.start();
    const std::lock_guard guard(sessions().lock);
    sessions().workers.insert(worker_);
}

HTTPSession::~HTTPSession() {
    {
        const std::lock_guard guard(sessions().lock);
        sessions().workers.erase(worker_);
    }
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_] {
            worker->cancel();
            delete worker->manager;
            worker->manager = nullptr;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete worker_;
}

std::shared_ptr<HTTPSession> HTTPSession::shared() {
    // Never destroyed: callers on other threads may still hold it when the process ends.
    static auto* const session = new std::shared_ptr<HTTPSession>(std::make_shared<HTTPSession>());
    return *session;
}

void HTTPSession::cancelEverySession() {
    auto& all = sessions();
    const std::lock_guard guard(all.lock);
    all.cancelled = true;
    // The workers never wait for anyone, so each is asked in turn and has cancelled when it answers.
    for (QObject* worker : all.workers)
        QMetaObject::invokeMethod(
            worker, [worker] { static_cast<Worker*>(worker)->cancel(); }, Qt::BlockingQueuedConnection);
}

void HTTPSession::resumeEverySession() {
    sessions().cancelled = false;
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
