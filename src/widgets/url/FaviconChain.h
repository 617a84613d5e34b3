#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace wharfside {

// One request for a site icon, judged by its body alone: any status with a picture counts, anything
// else does not. The body is capped and decoded within a memory limit, so a hostile answer costs
// little.
class FaviconFetch {
  public:
    static constexpr std::int64_t kMaxBodyBytes = 2 * 1024 * 1024;
    static constexpr std::int64_t kMaxDecodedBytes = 16 * 1024 * 1024;
    static constexpr int kTimeoutMilliseconds = 15'000;

    // `done` gets the picture, or a null image, once on the main thread, unless `context` went first.
    static void start(QNetworkAccessManager& network, const QUrl& url, QObject* context,
                      std::function<void(QImage)> done);
};

// The favicon service's address for a host: the base, "/s2/favicons?domain=", the host with every
// character that could end the value percent-encoded, and "&sz=128"; none when that does not parse.
QUrl faviconServiceURL(const std::string& serviceBase, const QString& host);
// The service's icon, then the site's "/favicon.ico", then its "/apple-touch-icon.png".
std::vector<QUrl> faviconCandidates(const std::string& serviceBase, const QString& host);

// The site icon of one view: tries the candidates one at a time and keeps the first picture. At
// most one chain runs; a load while one runs is dropped. Main thread.
class FaviconChain final : public QObject {
    Q_OBJECT

  public:
    explicit FaviconChain(std::function<QNetworkAccessManager&()> network, QObject* parent = nullptr);

    bool isLoading() const { return loading_; }
    const QImage& image() const { return image_; }

    // Starts a chain for the host; false (and nothing changes) while one runs.
    bool load(const QString& host, const std::string& serviceBase);
    // Forgets the icon; a running chain goes on.
    void clear();

  signals:
    void changed();

  private:
    void tryCandidate(std::vector<QUrl> candidates, std::size_t index);

    std::function<QNetworkAccessManager&()> network_;
    bool loading_ = false;
    QImage image_;
};

}  // namespace wharfside
