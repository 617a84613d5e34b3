#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <optional>

#include "SettingsTestSupport.h"
#include "model/BoundedDownload.h"
#include "model/CustomIconManager.h"

namespace wharfside {
namespace {

constexpr std::int64_t kCap = 2 * 1024 * 1024;

// An HTTP server on the loopback address that answers every request with a body of `length`
// bytes, or an endless one, declaring the length it is told to (or none), and counts what it sent.
class StreamingServer {
  public:
    StreamingServer(std::optional<std::int64_t> length, std::optional<std::int64_t> declared)
        : length_(length), declared_(declared) {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_,
                         [this] { answer(server_.nextPendingConnection()); });
        server_.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/favicon.ico").arg(server_.serverPort())); }
    std::int64_t sent() const { return sent_; }
    bool closedByClient() const { return closed_; }

  private:
    void answer(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            if (started_) return;
            started_ = true;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/x-icon\r\nConnection: close\r\n";
            if (declared_) head += "Content-Length: " + QByteArray::number(qint64(*declared_)) + "\r\n";
            socket->write(head + "\r\n");
            feed(socket);
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { feed(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            closed_ = true;
            socket->deleteLater();
        });
    }
    // Keeps a megabyte waiting to be sent, until the body is complete.
    void feed(QTcpSocket* socket) {
        static const QByteArray chunk(256 * 1024, 'x');
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < (1 << 20)) {
            const std::int64_t left = length_ ? *length_ - sent_ : chunk.size();
            if (left <= 0) {
                socket->disconnectFromHost();
                return;
            }
            sent_ +=
                socket->write(chunk.left(static_cast<qsizetype>(std::min<std::int64_t>(left, chunk.size()))));
        }
    }

    QTcpServer server_;
    std::optional<std::int64_t> length_;
    std::optional<std::int64_t> declared_;
    std::int64_t sent_ = 0;
    bool started_ = false;
    bool closed_ = false;
};

struct Outcome {
    std::optional<QByteArray> body;
    std::int64_t received = 0;
};

QByteArray contentOf(const std::filesystem::path& file) {
    QFile input(QString::fromStdString(file.string()));
    if (!input.open(QIODevice::ReadOnly)) return "(unreadable)";
    return input.readAll();
}

// Into memory, or into a file in `folder` when one is given (the body then read back from it).
Outcome fetch(StreamingServer& server, const std::optional<std::filesystem::path>& folder = std::nullopt) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(server.url()));
    const auto download =
        folder ? BoundedDownload::startToFile(*reply, kCap, *folder) : BoundedDownload::start(*reply, kCap);
    std::optional<Outcome> outcome;
    QObject::connect(reply, &QNetworkReply::finished, reply, [&] {
        if (folder) {
            const auto file = download->takeFile(*reply);
            outcome =
                Outcome{file ? std::optional(contentOf(file->path())) : std::nullopt, download->received()};
        } else {
            outcome = Outcome{download->take(*reply), download->received()};
        }
        reply->deleteLater();
    });
    QElapsedTimer timer;
    timer.start();
    while (!outcome && timer.elapsed() < 20'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(outcome) << "the download did not end";
    return outcome.value_or(Outcome{});
}

TEST(BoundedDownload, ReadingStopsAtTheCapWhateverTheAnswerDeclares) {
    testing::ensureApplication();
    struct Case {
        const char* what;
        std::optional<std::int64_t> length;
        std::optional<std::int64_t> declared;
        std::optional<qsizetype> kept;
    } cases[] = {
        {"an endless body without a length", std::nullopt, std::nullopt, std::nullopt},
        // HTTP ends the body at the declared length: what follows is never read.
        {"an endless body that declares a small length", std::nullopt, 1000, 1000},
        {"a body that declares more than the cap", 3 * kCap, 3 * kCap, std::nullopt},
        {"a body of exactly the cap", kCap, kCap, kCap},
    };
    QTemporaryDir folder;
    const std::filesystem::path beside = folder.path().toStdString();
    for (const auto& c : cases)
        for (const bool toFile : {false, true}) {
            SCOPED_TRACE(toFile ? "into a file" : "into memory");
            StreamingServer server(c.length, c.declared);
            const Outcome outcome = fetch(server, toFile ? std::optional(beside) : std::nullopt);
            EXPECT_EQ(outcome.body ? std::optional<qsizetype>(outcome.body->size()) : std::nullopt, c.kept)
                << c.what;
            // One read buffer past the cap at most is taken from the reply.
            EXPECT_LE(outcome.received, kCap + BoundedDownload::kBufferBytes) << c.what;
            // The sender is stopped too, not read to its end behind the program's back.
            QElapsedTimer timer;
            timer.start();
            while (!server.closedByClient() && timer.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!c.length) {
                EXPECT_TRUE(server.closedByClient()) << c.what;
                EXPECT_LT(server.sent(), 64 * 1024 * 1024) << c.what;
            }
            // A refused body leaves no file behind, a kept one goes with its owner.
            EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                << c.what;
        }
}

// Five pictures asked of a server that sends without end and names no length: each is stopped at
// the cap, written beside the library as it came (never held in memory), and nothing stays there.
TEST(BoundedDownload, IconDownloadsOfAnEndlessAnswerStopAtTheCapAndLeaveNothingBehind) {
    testing::ensureApplication();
    QTemporaryDir root;
    const std::filesystem::path icons = std::filesystem::path(root.path().toStdString()) / "icons";
    CustomIconManager library(icons);
    for (int attempt = 0; attempt < 5; ++attempt) {
        StreamingServer server(std::nullopt, std::nullopt);
        std::optional<CustomIconOutcome> outcome;
        library.downloadIcon(server.url().toString().toStdString(), std::nullopt,
                             [&](CustomIconOutcome done) { outcome = std::move(done); });
        ASSERT_TRUE(testing::spinUntil([&] { return outcome.has_value(); }, 30'000)) << attempt;
        ASSERT_TRUE(std::holds_alternative<CustomIconError>(*outcome)) << attempt;
        EXPECT_STREQ(std::get<CustomIconError>(*outcome).what(),
                     "Failed to download icon: The file is too large.");
        EXPECT_LT(server.sent(), 64 * 1024 * 1024) << attempt;
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(icons))
        left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"library.json"}) << left.size();
    EXPECT_TRUE(library.library().items.empty());
}

}  // namespace
}  // namespace wharfside
