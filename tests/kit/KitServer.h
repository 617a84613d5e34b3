#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QStandardPaths>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../platform/ServiceTestSupport.h"
#include "TestPaths.h"
#include "services/kit/HTTPTransport.h"

namespace wharfside::kit::kittest {

// The outcome of a kit operation, with the main loop running meanwhile (operations change the
// session there).
template <class T>
T awaitOperation(std::future<T> future, int timeoutMilliseconds = 60000) {
    testing::spinUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       timeoutMilliseconds);
    return future.get();
}

// One request as the local server received it.
struct ReceivedRequest {
    std::string method;
    std::string target;  // path and query
    std::vector<std::pair<std::string, std::string>> headers;
    std::int64_t length = 0;
    std::string sha256;
    std::string body;

    std::optional<std::string> header(std::string_view name) const {
        for (const auto& [field, value] : headers)
            if (QString::fromStdString(field).compare(
                    QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                    Qt::CaseInsensitive) == 0)
                return value;
        return std::nullopt;
    }
};

// How the server answers one route.
struct Answer {
    int status = 200;
    std::string body;
    std::map<std::string, std::string> headers = {};
    // "half": half the body, then the connection closes; "silent", "delay", "drip", "stream": see
    // kit_server.py.
    std::string mode = "normal";
    // Bytes that need not be text, sent in place of `body`.
    std::optional<QByteArray> rawBody = std::nullopt;
    double seconds = 5;     // of silence or delay, or between dripped bytes
    std::int64_t size = 0;  // of a stream
    bool chunked = false;   // a stream without its length
};

// The account service and object store of the tests: kit_server.py on 127.0.0.1 over TLS with a
// certificate made for the test, trusted only by the sessions this fixture hands out; or over plain
// HTTP, as a program may reach a loopback server. Another stand-in script that takes the same
// arguments may serve in its place, reading its own configuration from the routes file.
class KitServer {
  public:
    enum class Security { tls, plain };
    explicit KitServer(Security security = Security::tls, const QString& script = KIT_SERVER_SCRIPT)
        : security_(security) {
        const auto certificate = security == Security::tls
                                     ? QString::fromStdString((folder_ / "cert.pem").string())
                                     : QString("-");
        const auto key =
            security == Security::tls ? QString::fromStdString((folder_ / "key.pem").string()) : QString("-");
        if (security == Security::tls && !makeCertificate(certificate, key)) return;
        setRoutes({});
        testing::writeText(folder_ / "log.jsonl", "");
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStandardPaths::findExecutable("python3"),
                       {script, certificate, key, QString::fromStdString((folder_ / "routes.json").string()),
                        QString::fromStdString((folder_ / "log.jsonl").string())});
        if (!process_.waitForStarted(30000)) return;
        // A loaded machine (a parallel run under the sanitizers) may take seconds to start Python.
        QElapsedTimer clock;
        clock.start();
        while (!process_.canReadLine() && process_.state() == QProcess::Running && !clock.hasExpired(30000))
            process_.waitForReadyRead(1000);
        port_ = QString::fromUtf8(process_.readLine()).trimmed().toInt();
    }

    ~KitServer() { stop(); }
    KitServer(const KitServer&) = delete;
    KitServer& operator=(const KitServer&) = delete;

    bool isRunning() const { return port_ > 0; }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(3000);
    }

    // "https://127.0.0.1:<port>" (or "http://") followed by `path`.
    QUrl url(const std::string& path = "") const {
        return QUrl(QString(security_ == Security::tls ? "https" : "http") +
                    QString("://127.0.0.1:%1").arg(port_) + QString::fromStdString(path));
    }

    // A session that trusts this server, with an optional short time-out.
    std::shared_ptr<HTTPSession> session(
        std::optional<std::chrono::milliseconds> timeout = std::nullopt) const {
        return std::make_shared<HTTPSession>(HTTPSession::Options{certificates_, timeout});
    }

    // The certificate the server presents, for clients that trust it.
    const QList<QSslCertificate>& certificates() const { return certificates_; }

    // Replaces every route; keys are "METHOD /path".
    void setRoutes(const std::map<std::string, Answer>& routes) {
        QJsonObject object;
        for (const auto& [key, answer] : routes) {
            QJsonObject headers;
            for (const auto& [name, value] : answer.headers)
                headers.insert(QString::fromStdString(name), QString::fromStdString(value));
            QJsonObject route{{"status", answer.status},   {"body", QString::fromStdString(answer.body)},
                              {"headers", headers},        {"mode", QString::fromStdString(answer.mode)},
                              {"seconds", answer.seconds}, {"size", static_cast<qint64>(answer.size)},
                              {"chunked", answer.chunked}};
            if (answer.rawBody) route.insert("body_base64", QString::fromLatin1(answer.rawBody->toBase64()));
            object.insert(QString::fromStdString(key), route);
        }
        testing::writeText(folder_ / "routes.json", QJsonDocument(object).toJson().toStdString());
    }
    // The routes file's whole content, for a script of another kind.
    void setConfiguration(const QJsonObject& configuration) {
        testing::writeText(folder_ / "routes.json", QJsonDocument(configuration).toJson().toStdString());
    }
    void route(const std::string& key, const Answer& answer) {
        routes_[key] = answer;
        setRoutes(routes_);
    }

    std::vector<ReceivedRequest> requests() const {
        std::vector<ReceivedRequest> received;
        std::istringstream lines(testing::readText(folder_ / "log.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            ReceivedRequest request{entry["method"].toString().toStdString(),
                                    entry["target"].toString().toStdString(),
                                    {},
                                    entry["length"].toInteger(),
                                    entry["sha256"].toString().toStdString(),
                                    entry["body"].toString().toStdString()};
            for (const auto& header : entry["headers"].toArray())
                request.headers.emplace_back(header.toArray()[0].toString().toStdString(),
                                             header.toArray()[1].toString().toStdString());
            received.push_back(std::move(request));
        }
        return received;
    }
    void clearRequests() { testing::writeText(folder_ / "log.jsonl", ""); }

    // The log of the requests the server received, one JSON line each.
    std::filesystem::path requestLog() const { return folder_ / "log.jsonl"; }

  private:
    bool makeCertificate(const QString& certificate, const QString& key) {
        const QString openssl = QStandardPaths::findExecutable("openssl");
        if (openssl.isEmpty()) return false;
        QProcess generate;
        generate.setStandardOutputFile(QProcess::nullDevice());
        generate.setStandardErrorFile(QProcess::nullDevice());
        generate.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                 "-nodes", "-keyout", key, "-out", certificate, "-days", "2", "-subj",
                                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!generate.waitForFinished(20000) || generate.exitCode() != 0) return false;
        certificates_ = QSslCertificate::fromPath(certificate);
        return true;
    }

    Security security_;
    testing::TempFolder folder_;
    QProcess process_;
    QList<QSslCertificate> certificates_;
    std::map<std::string, Answer> routes_;
    int port_ = 0;
};

}  // namespace wharfside::kit::kittest
