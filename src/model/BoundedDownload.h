#pragma once

#include <QByteArray>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/PartialFile.h"

class QNetworkReply;

namespace wharfside {

// The body of an HTTP answer, read as it arrives and never kept past its cap: the reply gets one
// read buffer, so the network is read no faster than the body is taken; every arrival is counted;
// an answer that declares or brings more than the cap is aborted at once, whatever its declared
// length, and what came before is dropped. The body goes into memory only for answers that are
// read whole anyway and whose caps are small (feeds, API answers, site icons); every other one is
// written, piece by piece, into a private file beside where it is going, so that memory stays flat
// whatever the cap. Lives with the reply's handlers; the reply's thread.
class BoundedDownload {
  public:
    static constexpr std::int64_t kBufferBytes = 64 * 1024;

    // Starts taking the reply's body into memory as it comes.
    static std::shared_ptr<BoundedDownload> start(QNetworkReply& reply, std::int64_t cap);
    // Starts writing it into a new file in `folder` as it comes; an answer the folder cannot take
    // (no new file, a full disk) is aborted as soon as that shows, and `writeFailure()` says why.
    static std::shared_ptr<BoundedDownload> startToFile(QNetworkReply& reply, std::int64_t cap,
                                                        const std::filesystem::path& folder);

    // Once the reply finished: its whole body, or none when it went past the cap.
    std::optional<QByteArray> take(QNetworkReply& reply);
    // The same for a body written to a file: the file, closed, removed with the object unless
    // committed; none past the cap or when it could not be written.
    std::optional<platform::PartialFile> takeFile(QNetworkReply& reply);
    bool exceeded() const { return exceeded_; }
    // Bytes taken from the reply so far, those dropped at the cap included.
    std::int64_t received() const { return received_; }
    // Why the body could not be written to its file; empty when nothing failed.
    const std::string& writeFailure() const { return writeFailure_; }

  private:
    explicit BoundedDownload(std::int64_t cap) : cap_(cap) {}
    static void follow(QNetworkReply& reply, const std::shared_ptr<BoundedDownload>& download);
    void drain(QNetworkReply& reply);
    void refuse(QNetworkReply& reply);
    void failWrite(QNetworkReply& reply, const std::string& why);

    std::int64_t cap_;
    std::int64_t received_ = 0;
    bool exceeded_ = false;
    QByteArray body_;
    std::optional<platform::PartialFile> file_;
    std::string writeFailure_;
};

}  // namespace wharfside
