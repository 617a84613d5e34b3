#include "TokenStore.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <thread>

#include "BrindleError.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"
#include "platform/linux/SecretService.h"

namespace wharfside::kit {

namespace {

// The keyring schema of the item: found by service, owned by an account, bound to an API origin.
constexpr const char* kSchemaName = "com.brindle.services.sdk.Token";
constexpr const char* kService = "service";
constexpr const char* kAccount = "account";
constexpr const char* kOrigin = "origin";

std::string statusMessage(const char* what, int status) {
    return std::string("Keychain ") + what + " failed with status " + std::to_string(status) + ".";
}

}  // namespace

std::string encodeStoredToken(const StoredToken& token) {
    return writeJson(JsonObject().set("userID", token.userID).set("plainTextToken", token.plainTextToken),
                     {.pretty = false, .escapeSlashes = true});
}

StoredToken decodeStoredToken(std::string_view text) {
    const auto document = JsonDocument::parse(text);
    const CodingPath root;
    const ObjectReader reader(document.root(), root);
    return {reader.required<std::string>("userID"), reader.required<std::string>("plainTextToken")};
}

std::optional<StoredToken> InMemoryTokenStore::load() {
    const std::lock_guard guard(lock_);
    return token_;
}

void InMemoryTokenStore::save(const StoredToken& token) {
    const std::lock_guard guard(lock_);
    token_ = token;
}

void InMemoryTokenStore::clear() {
    const std::lock_guard guard(lock_);
    token_.reset();
}

// One thread that runs the store's keyring calls in the order they were asked for.
struct KeychainTokenStore::Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    platform::SecretService keyring{kSchemaName, {kService, kAccount, kOrigin}};
    std::thread thread{[this] { run(); }};

    ~Worker() {
        {
            const std::lock_guard guard(lock);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [&] { return stopping || !jobs.empty(); });
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    template <class Result>
    Result perform(std::function<Result(platform::SecretService&)> operation) {
        auto task = std::make_shared<std::packaged_task<Result()>>(
            [this, operation = std::move(operation)] { return operation(keyring); });
        auto result = task->get_future();
        {
            const std::lock_guard guard(lock);
            jobs.emplace_back([task] { (*task)(); });
        }
        wake.notify_one();
        return result.get();
    }
};

KeychainTokenStore::KeychainTokenStore(std::string service, const QUrl& apiBaseURL)
    : service_(std::move(service)), origin_(originOf(apiBaseURL)), worker_(std::make_unique<Worker>()) {}

KeychainTokenStore::~KeychainTokenStore() = default;

std::string KeychainTokenStore::originOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
    return (scheme + "://" + url.host(QUrl::FullyEncoded).toLower() + ":" +
            QString::number(url.port(defaultPort)))
        .toStdString();
}

std::optional<StoredToken> KeychainTokenStore::load() {
    const std::map<std::string, std::string> query{{kService, service_}};
    const auto data = worker_->perform<std::optional<std::optional<std::string>>>(
        [&](platform::SecretService& keyring) -> std::optional<std::optional<std::string>> {
            std::vector<platform::SecretService::Item> items;
            try {
                items = keyring.search(query);
            } catch (const platform::SecretServiceError& error) {
                throw BrindleError::network(statusMessage("read", error.code()));
            }
            for (const auto& item : items) {
                const auto origin = item.attributes.find(kOrigin);
                if (origin != item.attributes.end() && origin->second == origin_) return item.secret;
            }
            return std::nullopt;
        });
    if (!data) return std::nullopt;
    // An item without data, or with empty data, holds no token the keyring could give.
    if (!*data || (*data)->empty()) throw BrindleError::network(statusMessage("read", 0));
    return decodeStoredToken(**data);
}

void KeychainTokenStore::save(const StoredToken& token) {
    const std::string data = encodeStoredToken(token);
    const std::map<std::string, std::string> query{{kService, service_}};
    const std::map<std::string, std::string> attributes{
        {kService, service_}, {kAccount, token.userID}, {kOrigin, origin_}};
    const std::string label = "Brindle Services sign-in for " + origin_;
    worker_->perform<bool>([&](platform::SecretService& keyring) {
        // The new item is complete in the keyring before the earlier one goes, so a failed save
        // leaves the earlier item as it was.
        const char* step = "update";
        try {
            if (keyring.search(query).empty()) step = "save";
            keyring.store(attributes, label, data);
            keyring.clearOthers(query, attributes);
        } catch (const platform::SecretServiceError& error) {
            throw BrindleError::network(statusMessage(step, error.code()));
        }
        return true;
    });
}

void KeychainTokenStore::clear() {
    const std::map<std::string, std::string> query{{kService, service_}, {kOrigin, origin_}};
    worker_->perform<bool>([&](platform::SecretService& keyring) {
        try {
            keyring.clear(query);
        } catch (const platform::SecretServiceError& error) {
            throw BrindleError::network(statusMessage("delete", error.code()));
        }
        return true;
    });
}

}  // namespace wharfside::kit
