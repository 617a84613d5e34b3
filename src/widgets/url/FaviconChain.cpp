/*
 * Finds a site's icon by asking several addresses in turn. FaviconFetch makes one request, caps
 * its body and has the bytes decoded away from the main thread; FaviconChain moves to the next
 * address whenever that yields a null image, until a picture arrives or the list ends. Listeners
 * learn of each step through changed() and then read loading_ and image_.
 */
#include "widgets/url/FaviconChain.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

#include "model/BoundedDownload.h"
#include "model/CustomIconManager.h"
#include "platform/FileReaders.h"

namespace wharfside {

void FaviconFetch::start(QNetworkAccessManager& network, const QUrl& url, QObject* context,
                         std::function<void(QImage)> done) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMilliseconds);
    QNetworkReply* reply = network.get(request);
    const auto body = BoundedDownload::start(*reply, kMaxBodyBytes);
    // Without a context the reply is its own receiver, so the handler still runs.
    QObject::connect(reply, &QNetworkReply::finished, context ? context : reply,
                     [reply, body, context, done = std::move(done)] {
                         // The handler runs inside the reply's own signal, so the deletion has to
                         // wait for the event loop.
                         reply->deleteLater();
                         auto bytes = body->take(*reply);
                         if (!bytes) return done({});
                         // A hostile answer's picture costs its decoding on a reader, not here.
                         platform::readAwayFromMainThread<QImage>(
                             context, {},
                             [bytes = std::move(*bytes)]() mutable {
                                 QBuffer buffer(&bytes);
                                 buffer.open(QIODevice::ReadOnly);
                                 QImage image = readIconImage(buffer, kMaxDecodedBytes);
                                 return image.width() > 0 ? image : QImage();
                             },
                             done);
                     });
    // A context that goes first leaves the reply to finish on its own and be deleted.
    if (context)
        QObject::connect(context, &QObject::destroyed, reply, [reply] {
            // The main handler is disconnected along with its context, and its deleteLater() with
            // it; this connection takes over that one duty.
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
}

QUrl faviconServiceURL(const std::string& serviceBase, const QString& host) {
    // Encoding keeps the host inside its query value: "a&b" becomes "a%26b" and cannot start a
    // second parameter.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(host));
    const QUrl url(QString::fromStdString(serviceBase) + "/s2/favicons?domain=" + encoded + "&sz=128",
                   QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

// Entries that do not parse stay in the list as invalid addresses; tryCandidate() steps over them.
std::vector<QUrl> faviconCandidates(const std::string& serviceBase, const QString& host) {
    return {faviconServiceURL(serviceBase, host), QUrl("https://" + host + "/favicon.ico", QUrl::StrictMode),
            QUrl("https://" + host + "/apple-touch-icon.png", QUrl::StrictMode)};
}

FaviconChain::FaviconChain(std::function<QNetworkAccessManager&()> network, QObject* parent)
    : QObject(parent), network_(std::move(network)) {}

bool FaviconChain::load(const QString& host, const std::string& serviceBase) {
    if (loading_) return false;
    loading_ = true;
    image_ = {};
    emit changed();
    // With no valid candidate the chain ends within this call, so loading_ can be false again when
    // load() returns true.
    tryCandidate(faviconCandidates(serviceBase, host), 0);
    return true;
}

void FaviconChain::clear() {
    if (image_.isNull()) return;
    image_ = {};
    emit changed();
}

void FaviconChain::tryCandidate(std::vector<QUrl> candidates, std::size_t index) {
    while (index < candidates.size() && !candidates[index].isValid()) ++index;
    if (index >= candidates.size()) {
        loading_ = false;
        emit changed();
        return;
    }
    // Copied out first, because the same call below moves the list into the callback and the order
    // of its arguments is not fixed.
    const QUrl url = candidates[index];
    FaviconFetch::start(network_(), url, this,
                        [this, candidates = std::move(candidates), index](QImage image) {
                            if (image.isNull()) return tryCandidate(candidates, index + 1);
                            image_ = std::move(image);
                            // Cleared before the signal, so a slot sees the finished state and may
                            // start another load.
                            loading_ = false;
                            emit changed();
                        });
}

}  // namespace wharfside
