/*
 * Keeps the sign-in token either in memory behind a mutex or, as a small JSON text, in the
 * desktop's keyring. The keyring store turns each load, save and clear into a function that its
 * worker queues and runs on one thread. The caller blocks until the result is handed over or the
 * wait is stopped, and an error raised on the thread is thrown again in the caller. The origin
 * worked out at construction goes into each saved item, and load and clear act only on items that
 * carry it.
 */
#include "TokenStore.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <thread>

#include "BrindleError.h"
#include "KitTasks.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"
#include "platform/linux/SecretService.h"

namespace wharfside::kit {

namespace {

// The keyring schema of the item: found by service, owned by an account, bound to an API origin.
constexpr const char* kSchemaName = "com.brindle.services.sdk.Token";
// Saved items carry these names as attribute keys. Load matches on the service and the origin, so
// renaming either would make it miss items already saved.
constexpr const char* kService = "service";
constexpr const char* kAccount = "account";
constexpr const char* kOrigin = "origin";

// For "read" and 5 the text ends in "read failed with status 5." Load also passes 0, for an item
// that was found but holds no data.
std::string statusMessage(const char* what, int status) {
    return std::string("The desktop's keyring (Secret Service): ") + what + " failed with status " +
           std::to_string(status) + ".";
}

}  // namespace

// Written compactly with slashes escaped: a token a/b is stored as a\/b, which a JSON parser reads
// back as a/b.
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

// Returns a copy made under the lock, so a later save or clear does not change what the caller
// holds.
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

// One thread that runs the store's keyring calls in the order they were asked for. A caller stops
// waiting when the kit stops (the keyring may be waiting for its user), so every job holds what it
// works on itself; the thread holds its own state and is left to end by itself when it is still in
// a call as the store goes.
struct KeychainTokenStore::Worker {
    // The lock guards the queue and the two flags. The keyring is used only by jobs on the thread,
    // outside the lock.
    struct State {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool stopping = false;
        bool busy = false;
        platform::SecretService keyring{kSchemaName, {kService, kAccount, kOrigin}};
    };
    // Must stay declared before the thread: members are initialized in this order, and the thread
    // copies this pointer as it starts.
    std::shared_ptr<State> state = std::make_shared<State>();
    std::thread thread{[state = state] { run(*state); }};

    // An idle thread is joined, as it only has to see the flag. One with a job running or queued
    // is detached, because the keyring call may not return for a long time; its own pointer keeps
    // the state alive until it ends.
    ~Worker() {
        bool busy = false;
        {
            const std::lock_guard guard(state->lock);
            state->stopping = true;
            busy = state->busy || !state->jobs.empty();
        }
        state->wake.notify_one();
        if (busy)
            thread.detach();
        else
            thread.join();
    }

    static void run(State& state) {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(state.lock);
                state.busy = false;
                // The condition is tested under the lock, so a job queued before the wait begins
                // is not missed.
                state.wake.wait(guard, [&] { return state.stopping || !state.jobs.empty(); });
                // Stopping alone does not end the loop: with two jobs still queued, both run
                // before the thread returns.
                if (state.jobs.empty()) return;
                job = std::move(state.jobs.front());
                state.jobs.pop_front();
                state.busy = true;
            }
            // Runs unlocked, so other callers can queue and the destructor can look at the flags
            // during a slow keyring call.
            job();
        }
    }

    // Queues one operation and waits for its outcome. Result cannot be void, since it is held in
    // an optional; operations with nothing to report return a bool.
    template <class Result>
    Result perform(std::function<Result(platform::SecretService&)> operation) {
        struct Outcome {
            std::optional<Result> value;
            std::exception_ptr error;
            bool done = false;
        };
        // Shared between caller and job, because the job may finish after the caller has given up
        // and left this function.
        auto outcome = std::make_shared<Outcome>();
        {
            const std::lock_guard guard(state->lock);
            // The job sits in the state's own queue, so a shared pointer here would make the state
            // own itself. The raw pointer is enough: the running thread holds the state.
            state->jobs.emplace_back([state = state.get(), outcome, operation = std::move(operation)] {
                std::optional<Result> value;
                std::exception_ptr error;
                // Everything is caught, as an exception that left the thread's function would end
                // the program.
                try {
                    value.emplace(operation(state->keyring));
                } catch (...) {
                    error = std::current_exception();
                }
                handOver([&] {
                    outcome->value = std::move(value);
                    outcome->error = error;
                    outcome->done = true;
                });
            });
        }
        state->wake.notify_one();
        waitForHandOver([&](bool stopped) { return outcome->done || stopped; });
        // Giving up does not withdraw the job: it stays queued or running, so a save may still
        // reach the keyring after this error.
        if (!outcome->done) throw BrindleError::network("The keyring did not answer before Wharfside quit.");
        if (outcome->error) std::rethrow_exception(outcome->error);
        return std::move(*outcome->value);
    }
};

KeychainTokenStore::KeychainTokenStore(std::string service, const QUrl& apiBaseURL)
    : service_(std::move(service)), origin_(originOf(apiBaseURL)), worker_(std::make_unique<Worker>()) {}

// Defined here because Worker is incomplete in the header and the unique_ptr needs the full type
// to delete it.
KeychainTokenStore::~KeychainTokenStore() = default;

// Writes the port out and lower-cases scheme and host, so spellings of one origin compare equal:
// an https URL with host API and no port gives host api and port 443. The path is ignored. Another
// scheme without a port ends in -1.
std::string KeychainTokenStore::originOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
    return (scheme + "://" + url.host(QUrl::FullyEncoded).toLower() + ":" +
            QString::number(url.port(defaultPort)))
        .toStdString();
}

std::optional<StoredToken> KeychainTokenStore::load() {
    const std::map<std::string, std::string> query{{kService, service_}};
    // The two optionals differ in meaning: an empty outer one says that no item has this origin,
    // an empty inner one that the item was found without data.
    const auto data = worker_->perform<std::optional<std::optional<std::string>>>(
        [query,
         origin = origin_](platform::SecretService& keyring) -> std::optional<std::optional<std::string>> {
            std::vector<platform::SecretService::Item> items;
            try {
                items = keyring.search(query);
            } catch (const platform::SecretServiceError& error) {
                throw BrindleError::network(statusMessage("read", error.code()));
            }
            for (const auto& item : items) {
                const auto found = item.attributes.find(kOrigin);
                // An item with no origin attribute is passed over as well, since nothing tells
                // which server its token belongs to.
                if (found != item.attributes.end() && found->second == origin) return item.secret;
            }
            return std::nullopt;
        });
    if (!data) return std::nullopt;
    // An item without data, or with empty data, holds no token the keyring could give.
    if (!*data || (*data)->empty()) throw BrindleError::network(statusMessage("read", 0));
    // Text that cannot be decoded throws, so a damaged item is reported as an error and not as
    // being signed out.
    return decodeStoredToken(**data);
}

void KeychainTokenStore::save(const StoredToken& token) {
    const std::string data = encodeStoredToken(token);
    // Names the service alone, so the clean-up after storing also covers earlier items of another
    // account or origin.
    const std::map<std::string, std::string> query{{kService, service_}};
    const std::map<std::string, std::string> attributes{
        {kService, service_}, {kAccount, token.userID}, {kOrigin, origin_}};
    const std::string label = "Brindle Services sign-in for " + origin_;
    worker_->perform<bool>([query, attributes, label, data](platform::SecretService& keyring) {
        // The new item is complete in the keyring before the earlier one goes, so a failed save
        // leaves the earlier item as it was.
        const char* step = "update";
        // The step only words the error: "save" when the search found nothing, otherwise "update",
        // which also stands for a failure of the search itself.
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
    // Unlike the query in save, this one includes the origin, so signing out here leaves an item
    // made for another server.
    const std::map<std::string, std::string> query{{kService, service_}, {kOrigin, origin_}};
    worker_->perform<bool>([query](platform::SecretService& keyring) {
        try {
            keyring.clear(query);
        } catch (const platform::SecretServiceError& error) {
            throw BrindleError::network(statusMessage("delete", error.code()));
        }
        return true;
    });
}

}  // namespace wharfside::kit
