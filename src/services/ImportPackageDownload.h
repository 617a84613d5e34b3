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
    // The downloaded file, or the text of the failure, fit for an alert.
    using Outcome = std::variant<std::filesystem::path, std::string>;
    virtual ~ImportPackageDownloading() = default;
    // `done` runs once, on the main thread.
    virtual void download(const QUrl& address, std::function<void(Outcome)> done) = 0;
};

struct ImportDownloadLimits {
    qint64 maximumBytes = 64 * 1024 * 1024;
    int timeoutSeconds = 60;
};

// The download of share packages over Qt Network: https only (no redirect to anything less safe),
// at most `maximumBytes`, given up after `timeoutSeconds`; the file goes to `folder`, readable by
// the user only, named "wharfside-import-<UUID>.wharfsideshare".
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
    std::unique_ptr<State> state_;
};

}  // namespace wharfside
