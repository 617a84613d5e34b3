#pragma once

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "../../kit/KitServer.h"
#include "../../support/KeychainQueries.h"
#include "../../support/Spin.h"
#include "model/AppSettings.h"
#include "platform/Date.h"
#include "platform/NotificationCenter.h"
#include "platform/Uuid.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimKeychain.h"
#include "widgets/core/KeychainService.h"
#include "widgets/stripe/StripeCacheService.h"
#include "widgets/stripe/StripeDataSource.h"

namespace wharfside::testing {

// A local wall-clock time in the tests' zone, by the C library rather than the code under test.
inline Date localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return Date::fromUnixSeconds(double(std::mktime(&parts)));
}

inline CachedSession cachedSession(std::string id, Date created, std::int64_t total = 1000) {
    return {std::move(id), created, std::nullopt, total, "usd", "complete", "paid"};
}

// A cache whose metadata and index follow its sessions (newest first).
inline StripeCache cacheOf(std::vector<CachedSession> sessions, Date lastUpdated, std::string keyHash) {
    StripeCache cache;
    cache.sessions = std::move(sessions);
    cache.metadata.lastUpdated = lastUpdated;
    cache.metadata.totalSessions = std::int64_t(cache.sessions.size());
    if (!cache.sessions.empty())
        cache.metadata.dateRange = {cache.sessions.back().created, cache.sessions.front().created};
    cache.metadata.apiKeyHash = std::move(keyHash);
    cache.index.rebuild(cache.sessions);
    return cache;
}

// A checkout session as the service lists it.
inline QJsonObject listedSession(const std::string& id, Date created, std::int64_t total,
                                 const std::string& currency = "usd", const std::string& status = "complete",
                                 const std::string& paymentStatus = "paid") {
    return {{"id", QString::fromStdString(id)},
            {"object", "checkout.session"},
            {"amount_total", static_cast<qint64>(total)},
            {"currency", QString::fromStdString(currency)},
            {"created", static_cast<qint64>(std::trunc(created.unixSeconds()))},
            {"status", QString::fromStdString(status)},
            {"payment_status", QString::fromStdString(paymentStatus)}};
}

// Revenue data sources on a manual clock and scheduler, with their key in a keyring held in memory
// and their requests going to the stand-in service over TLS on 127.0.0.1.
struct StripeFixture {
    static constexpr const char* kKey = "sk_test_CANARY_51Hc9f2eZvKYlo2C";

    TempFolder folder;
    platform::sim::ManualScheduler scheduler;
    // 20 March 2024, 12:00:00.75 local: the fraction shows how request times are cut.
    platform::sim::ManualClock clock{localTime(2024, 3, 20, 12).addingSeconds(0.75)};
    platform::SimKeychain keyring;
    KeychainService keychain{keyring};
    // None for tests that send nothing: their fetches have no address to go to.
    std::unique_ptr<kit::kittest::KitServer> server;
    std::shared_ptr<kit::HTTPSession> session;
    std::string baseURL;
    QJsonArray listed;
    QJsonArray answers;

    explicit StripeFixture(bool withService = true) {
        // The keyring's whole answer, as the program asks it: locked is not absent.
        AppSettings::shared().setKeychainQuery(
            answeredWith([this] { return keychain.presence(AppSettings::kStripeKeychainAccount); }));
        if (!withService) return;
        server = std::make_unique<kit::kittest::KitServer>(kit::kittest::KitServer::Security::tls,
                                                           STRIPE_SERVER_SCRIPT);
        session = server->session();
        baseURL = server->url().toString().toStdString();
        serve();
    }
    ~StripeFixture() { AppSettings::shared().setKeychainQuery({}); }

    StripeDataSourceServices services() {
        return {scheduler,
                clock,
                session,
                [this] { return baseURL; },
                keychain,
                AppSettings::shared(),
                platform::NotificationCenter::shared(),
                folder.path()};
    }
    std::unique_ptr<StripeDataSource> make(const StripeConfiguration& configuration,
                                           const Uuid& widget = Uuid::generate()) {
        return std::make_unique<StripeDataSource>(widget, configuration, services());
    }
    void storeKey(const std::string& key = kKey) {
        keyring.items[AppSettings::kStripeKeychainAccount] = key;
        AppSettings::shared().refreshStripeAPIKeyState();
    }
    // What the service lists and how it answers, from the next request on.
    void serve() { server->setConfiguration({{"sessions", listed}, {"answers", answers}}); }
    std::vector<kit::kittest::ReceivedRequest> requests() const { return server->requests(); }

    // Waits until no key is being read, no fetch runs and what it posted to the main queue has been
    // shown.
    static bool settle(const StripeDataSource& source, int milliseconds = 20000) {
        const bool idle =
            spinUntil([&] { return !source.isReadingKey() && !source.isLoading(); }, milliseconds);
        spinFor(20);
        return idle;
    }
};

// The value of a query item in a request's target.
inline std::optional<std::string> queryItem(const std::string& target, const std::string& name) {
    const QUrlQuery query(QUrl(QString::fromStdString(target)).query(QUrl::FullyDecoded));
    const QString key = QString::fromStdString(name);
    for (const auto& [item, value] : query.queryItems(QUrl::FullyDecoded))
        if (item == key) return value.toStdString();
    return std::nullopt;
}

}  // namespace wharfside::testing
