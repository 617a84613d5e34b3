#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>

class QNetworkReply;

namespace wharfside {

// The body of an HTTP answer, read as it arrives and never kept past its cap: the reply gets one
// read buffer, so the network is read no faster than the body is taken; every arrival is counted;
// an answer that declares or brings more than the cap is aborted at once, whatever its declared
// length, and what came before is dropped. Lives with the reply's handlers; the reply's thread.
class BoundedDownload {
  public:
    static constexpr std::int64_t kBufferBytes = 64 * 1024;

    // Starts taking the reply's body as it comes.
    static std::shared_ptr<BoundedDownload> start(QNetworkReply& reply, std::int64_t cap);

    // Once the reply finished: its whole body, or none when it went past the cap.
    std::optional<QByteArray> take(QNetworkReply& reply);
    bool exceeded() const { return exceeded_; }
    // Bytes taken from the reply so far, those dropped at the cap included.
    std::int64_t received() const { return received_; }

  private:
    explicit BoundedDownload(std::int64_t cap) : cap_(cap) {}
    void drain(QNetworkReply& reply);
    void refuse(QNetworkReply& reply);

    std::int64_t cap_;
    std::int64_t received_ = 0;
    bool exceeded_ = false;
    QByteArray body_;
};

}  // namespace wharfside
