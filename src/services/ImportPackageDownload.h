#pragma once

#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace wharfside {

// Fetches a share package into a file of the user's private folder.
class ImportPackageDownloading {
  public:
    // The package's address sent the download to another scheme or host: the user is asked again.
    struct Redirected {
        QUrl address;
    };
    // The downloaded file, the redirect to ask about, or the text of the failure, fit for an alert.
    using Outcome = std::variant<std::filesystem::path, std::string, Redirected>;
    virtual ~ImportPackageDownloading() = default;
    // `done` runs once, on the main thread.
    virtual void download(const QUrl& address, std::function<void(Outcome)> done) = 0;
};

struct ImportDownloadLimits {
    qint64 maximumBytes = 64 * 1024 * 1024;
    // Seconds of silence, then seconds in all.
    int timeoutSeconds = 60;
    int deadlineSeconds = 300;
};

// The download of share packages: https only, redirects followed only on the same scheme and
// host, at most `maximumBytes`, given up after `timeoutSeconds` of silence or `deadlineSeconds` in
// all, cancelled when the program quits. The bytes stream into a temporary file of the user's own
// that becomes "wharfside-import-<UUID>.wharfsideshare" in `folder` once the whole package is
// there; a failed download leaves nothing behind.
class NetworkImportPackageDownloader final : public ImportPackageDownloading {
  public:
    using Limits = ImportDownloadLimits;
    // Tests add the certificates of their loopback servers.
    NetworkImportPackageDownloader(std::filesystem::path folder, Limits limits = {},
                                   QList<QSslCertificate> extraAuthorities = {});
    ~NetworkImportPackageDownloader() override;
    void download(const QUrl& address, std::function<void(Outcome)> done) override;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace wharfside
