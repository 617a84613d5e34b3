#include "ImportPackageDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <cstring>
#include <fmt/format.h>

#include "platform/Uuid.h"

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
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QNetworkAccessManager network;
};

NetworkImportPackageDownloader::NetworkImportPackageDownloader(std::filesystem::path folder, Limits limits,
                                                               QList<QSslCertificate> extraAuthorities)
    : state_(std::make_unique<State>()) {
    state_->folder = std::move(folder);
    state_->limits = limits;
    // The default configuration loads the system's authorities on demand and lists none: replacing
    // its list would trust nothing at all, so it is replaced only to add authorities, with the system's.
    if (!extraAuthorities.isEmpty())
        state_->tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraAuthorities);
}

NetworkImportPackageDownloader::~NetworkImportPackageDownloader() = default;

void NetworkImportPackageDownloader::download(const QUrl& address, std::function<void(Outcome)> done) {
    if (address.scheme() != "https") {
        done(std::string("Only https addresses can be downloaded."));
        return;
    }
    const auto destination =
        state_->folder / ("wharfside-import-" + Uuid::generate().toString() + ".wharfsideshare");
    std::error_code ec;
    std::filesystem::create_directories(state_->folder, ec);
    std::filesystem::permissions(state_->folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    // Readable by the user only, and never a file that was there before.
    const int descriptor = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        done(std::string("The downloaded package could not be stored: ") + std::strerror(errno));
        return;
    }
    auto file = std::make_shared<QFile>();
    file->open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);

    QNetworkRequest request(address);
    request.setSslConfiguration(state_->tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(state_->limits.timeoutSeconds * 1000);
    QNetworkReply* reply = state_->network.get(request);
    auto failure = std::make_shared<std::optional<std::string>>();
    const qint64 maximum = state_->limits.maximumBytes;
    const auto tooLarge = fmt::format("The shared package is larger than {} MB.", maximum / (1024 * 1024));
    // Bytes are written as they come; more than allowed ends the transfer.
    const auto take = [reply, file, failure, maximum, tooLarge] {
        if (*failure) return;
        const QByteArray chunk = reply->readAll();
        if (file->size() + chunk.size() > maximum) {
            *failure = tooLarge;
            reply->abort();
            return;
        }
        if (file->write(chunk) != chunk.size()) {
            *failure = "The downloaded package could not be stored: " + file->errorString().toStdString();
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, file, failure, destination, take, done = std::move(done)] {
        reply->deleteLater();
        if (!*failure && reply->error() != QNetworkReply::NoError) *failure = reply->errorString().toStdString();
        if (!*failure) take();
        if (!*failure && !file->flush()) *failure = file->errorString().toStdString();
        file->close();
        if (*failure) {
            removeQuietly(destination);
            done(**failure);
            return;
        }
        done(destination);
    });
}

}  // namespace wharfside
