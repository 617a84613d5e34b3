/*
 * Downloads a shared package on the kit's pool and reports one outcome on the main loop: the
 * stored file, a redirect to ask about, or an error text. The pool task holds copies of the
 * session and request and a share of the state instead of the downloader itself, so the downloader
 * may be destroyed while a transfer runs. Both the outcome's delivery and the downloader's
 * destructor touch the plain `alive` flag, so the destructor must run on the main thread.
 */
#include "ImportPackageDownload.h"

#include <fmt/format.h>
#include <QCoreApplication>

#include "platform/Uuid.h"
#include "services/kit/HTTPTransport.h"
#include "services/kit/KitTasks.h"

namespace wharfside {

namespace {

void removeQuietly(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace

struct NetworkImportPackageDownloader::State {
    std::filesystem::path folder;
    Limits limits;
    std::shared_ptr<kit::HTTPSession> session;
    // Downloads that end after the downloader is gone hand their outcome to nobody.
    bool alive = true;
};

NetworkImportPackageDownloader::NetworkImportPackageDownloader(std::filesystem::path folder, Limits limits,
                                                               QList<QSslCertificate> extraAuthorities)
    : state_(std::make_shared<State>()) {
    state_->folder = std::move(folder);
    state_->limits = limits;
    // With no extra authorities the process-wide session is reused; otherwise a session of its own
    // keeps the added certificates out of the shared one.
    state_->session =
        extraAuthorities.isEmpty()
            ? kit::HTTPSession::shared()
            : std::make_shared<kit::HTTPSession>(kit::HTTPSession::Options{extraAuthorities, {}});
}

NetworkImportPackageDownloader::~NetworkImportPackageDownloader() {
    state_->alive = false;
}

void NetworkImportPackageDownloader::download(const QUrl& address, std::function<void(Outcome)> done) {
    if (address.scheme() != "https") {
        // This refusal calls `done` before `download` returns; later outcomes arrive through the
        // event loop.
        done(std::string("Only https addresses can be downloaded."));
        return;
    }
    // A fresh UUID for each call keeps simultaneous downloads from sharing a file.
    const auto destination =
        state_->folder / ("wharfside-import-" + Uuid::generate().toString() + ".wharfsideshare");
    std::error_code ec;
    std::filesystem::create_directories(state_->folder, ec);
    // Replaces the mode with 0700 even when the folder was already there.
    std::filesystem::permissions(state_->folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);

    kit::HTTPRequest request;
    request.url = address;
    request.timeoutSeconds = state_->limits.timeoutSeconds;
    request.deadlineSeconds = state_->limits.deadlineSeconds;
    request.maximumBodyBytes = state_->limits.maximumBytes;
    request.redirects = kit::RedirectPolicy::sameSchemeAndHost;
    request.description = "The download of the shared package";
    const auto maximum = state_->limits.maximumBytes;
    // The outcome goes back to the main thread; a downloader gone by then leaves no file behind.
    const auto deliver = [state = state_, done = std::move(done)](Outcome outcome) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state, done, outcome = std::move(outcome)] {
                // Tested when the queued call runs, not when it is posted, so a downloader
                // destroyed in between is noticed.
                if (state->alive) {
                    done(outcome);
                } else if (const auto* file = std::get_if<std::filesystem::path>(&outcome)) {
                    removeQuietly(*file);
                }
            },
            Qt::QueuedConnection);
    };
    kit::kitPool().start([session = state_->session, request, destination, maximum, deliver] {
        try {
            const auto response =
                session->download(request, destination, [](const kit::HTTPResponse& answer) {
                    return answer.statusCode >= 200 && answer.statusCode <= 299;
                });
            const int status = response.statusCode;
            if (status >= 200 && status <= 299) return deliver(destination);
            const auto location = response.headers.value("Location");
            // A redirect the session did not follow ends up here; a 3xx without a Location, such
            // as 304, gets the plain HTTP message below.
            if (status >= 300 && status <= 399 && location) {
                const QUrl target(QString::fromStdString(*location));
                if (target.scheme() == "https" && !target.host().isEmpty())
                    return deliver(Redirected{target});
                return deliver(
                    std::string("The shared package's address leads to a download that is not https."));
            }
            deliver(fmt::format("The server answered with HTTP {}.", status));
        } catch (const kit::TransferError& error) {
            // The limit is shown in whole MB: 67108864 bytes gives 64.
            if (error.kind() == kit::TransferError::Kind::tooLarge)
                return deliver(
                    fmt::format("The shared package is larger than {} MB.", maximum / (1024 * 1024)));
            deliver(std::string(error.what()));
        } catch (const std::filesystem::filesystem_error& error) {
            // Uses the code's message because what() of a file system error can name paths; this
            // handler must precede the std::exception one, its base.
            deliver("The downloaded package could not be stored: " + error.code().message());
        } catch (const std::exception& error) {
            deliver(std::string(error.what()));
        }
    });
}

}  // namespace wharfside
