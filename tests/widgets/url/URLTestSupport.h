#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <functional>
#include <string>
#include <vector>

#include "../../kit/KitServer.h"
#include "../../support/Spin.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimClipboard.h"
#include "widgets/url/URLOpening.h"

namespace wharfside::testing {

// The network the URL widgets are given in tests: every request, whatever its host, goes to the
// local TLS server (trusting only its certificate), and the addresses asked are kept in order.
class LoopbackNetwork final : public QNetworkAccessManager {
  public:
    LoopbackNetwork(QUrl server, QList<QSslCertificate> trusted)
        : server_(std::move(server)), trusted_(std::move(trusted)) {}

    std::vector<QUrl> asked;
    int finished = 0;
    // The server path a request goes to; by default its own.
    std::function<QString(const QUrl&)> pathFor;

    std::vector<std::string> askedTexts() const {
        std::vector<std::string> texts;
        for (const QUrl& url : asked) texts.push_back(url.toString(QUrl::FullyEncoded).toStdString());
        return texts;
    }

  protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& original,
                                 QIODevice* data) override {
        asked.push_back(original.url());
        QUrl url = original.url();
        url.setScheme(server_.scheme());
        url.setHost(server_.host());
        url.setPort(server_.port());
        if (pathFor) url.setPath(pathFor(original.url()));
        QNetworkRequest request(original);
        request.setUrl(url);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(trusted_);
        request.setSslConfiguration(tls);
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, data);
        connect(reply, &QNetworkReply::finished, this, [this] { ++finished; });
        return reply;
    }

  private:
    QUrl server_;
    QList<QSslCertificate> trusted_;
};

// The shared URL environment for one test: the sim desktop, a recording question, and the test's
// network; put back as it was at the end.
struct URLEnvironmentScope {
    platform::SimApplications applications;
    platform::SimClipboard clipboard;
    std::vector<std::string> questions;
    bool agrees = false;
    URLWidgetEnvironment saved = URLWidgetEnvironment::shared();
    // Without a network of the test's, requests go to a closed port of this machine, never out.
    LoopbackNetwork closed{QUrl("https://127.0.0.1:1"), {}};

    explicit URLEnvironmentScope(QNetworkAccessManager* network = nullptr) {
        if (!network) network = &closed;
        URLWidgetEnvironment& environment = URLWidgetEnvironment::shared();
        environment.applications = &applications;
        environment.clipboard = &clipboard;
        environment.confirmOpen = [this](const std::string& address) {
            questions.push_back(address);
            return agrees;
        };
        environment.network = [network] { return network; };
    }
    ~URLEnvironmentScope() { URLWidgetEnvironment::shared() = saved; }
};

}  // namespace wharfside::testing
