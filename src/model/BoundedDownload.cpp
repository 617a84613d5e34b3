#include "model/BoundedDownload.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace wharfside {

std::shared_ptr<BoundedDownload> BoundedDownload::start(QNetworkReply& reply, std::int64_t cap) {
    std::shared_ptr<BoundedDownload> download(new BoundedDownload(cap));
    reply.setReadBufferSize(kBufferBytes);
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply, [download, reply = &reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > download->cap_) download->refuse(*reply);
    });
    QObject::connect(&reply, &QNetworkReply::readyRead, &reply,
                     [download, reply = &reply] { download->drain(*reply); });
    return download;
}

void BoundedDownload::drain(QNetworkReply& reply) {
    while (!exceeded_ && reply.bytesAvailable() > 0) {
        const QByteArray chunk = reply.read(kBufferBytes);
        if (chunk.isEmpty()) break;
        received_ += chunk.size();
        if (received_ > cap_) return refuse(reply);
        body_.append(chunk);
    }
}

void BoundedDownload::refuse(QNetworkReply& reply) {
    if (exceeded_) return;
    exceeded_ = true;
    body_ = QByteArray();
    reply.abort();
}

std::optional<QByteArray> BoundedDownload::take(QNetworkReply& reply) {
    if (!exceeded_ && reply.isOpen()) drain(reply);
    if (exceeded_) return std::nullopt;
    return std::exchange(body_, QByteArray());
}

}  // namespace wharfside
