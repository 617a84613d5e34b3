/*
 * Both starts create the object and connect it to the reply through follow, whose handlers hold
 * the shared pointer and so keep the object alive while they are connected. Arriving data runs
 * drain, which counts each chunk before storing it; crossing the cap or failing to write ends in
 * refuse. Once the reply has finished, take or takeFile drains what is still buffered and moves
 * the body out.
 */
#include "model/BoundedDownload.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <system_error>

namespace wharfside {

std::shared_ptr<BoundedDownload> BoundedDownload::start(QNetworkReply& reply, std::int64_t cap) {
    std::shared_ptr<BoundedDownload> download(new BoundedDownload(cap));
    follow(reply, download);
    return download;
}

std::shared_ptr<BoundedDownload> BoundedDownload::startToFile(QNetworkReply& reply, std::int64_t cap,
                                                              const std::filesystem::path& folder) {
    std::shared_ptr<BoundedDownload> download(new BoundedDownload(cap));
    try {
        download->file_.emplace(folder);
    } catch (const std::system_error& error) {
        download->writeFailure_ = error.code().message();
    }
    // Refused once the answer begins: the caller's handlers are not connected yet.
    follow(reply, download);
    return download;
}

void BoundedDownload::follow(QNetworkReply& reply, const std::shared_ptr<BoundedDownload>& download) {
    reply.setReadBufferSize(kBufferBytes);
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply, [download, reply = &reply] {
        if (!download->writeFailure_.empty()) return download->refuse(*reply);
        // An answer without a declared length passes here and is held to the cap by the count in
        // drain. A declared length equal to the cap is accepted.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > download->cap_) download->refuse(*reply);
    });
    QObject::connect(&reply, &QNetworkReply::readyRead, &reply,
                     [download, reply = &reply] { download->drain(*reply); });
}

void BoundedDownload::drain(QNetworkReply& reply) {
    if (!writeFailure_.empty()) return refuse(reply);
    while (!exceeded_ && reply.bytesAvailable() > 0) {
        const QByteArray chunk = reply.read(kBufferBytes);
        if (chunk.isEmpty()) break;
        received_ += chunk.size();
        // Checked before storing, so the chunk that crosses the cap is not kept: with a cap of
        // 100, 100 bytes pass and 101 are refused.
        if (received_ > cap_) return refuse(reply);
        if (!file_)
            body_.append(chunk);
        else if (!file_->append(chunk.constData(), static_cast<std::size_t>(chunk.size())))
            return failWrite(reply, std::generic_category().message(file_->error()));
    }
}

void BoundedDownload::refuse(QNetworkReply& reply) {
    if (exceeded_) return;
    // Set before abort, which emits finished: a handler that calls take from there must already
    // find the body refused. Write failures set it too, and writeFailure_ tells the two cases
    // apart.
    exceeded_ = true;
    body_ = QByteArray();
    file_.reset();
    reply.abort();
}

void BoundedDownload::failWrite(QNetworkReply& reply, const std::string& why) {
    writeFailure_ = why;
    refuse(reply);
}

std::optional<QByteArray> BoundedDownload::take(QNetworkReply& reply) {
    if (!exceeded_ && reply.isOpen()) drain(reply);
    if (exceeded_) return std::nullopt;
    return std::exchange(body_, QByteArray());
}

std::optional<platform::PartialFile> BoundedDownload::takeFile(QNetworkReply& reply) {
    if (!exceeded_ && reply.isOpen()) drain(reply);
    if (exceeded_ || !file_) return std::nullopt;
    try {
        // Closed before it is handed over, so that an error showing only on closing still counts
        // as a write failure.
        file_->close();
    } catch (const std::system_error& error) {
        writeFailure_ = error.code().message();
        file_.reset();
        return std::nullopt;
    }
    std::optional<platform::PartialFile> taken;
    taken.emplace(std::move(*file_));
    // A moved-from optional still holds a value; the reset makes a second call return none.
    file_.reset();
    return taken;
}

}  // namespace wharfside
