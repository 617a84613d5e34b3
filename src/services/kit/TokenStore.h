#pragma once

#include <QUrl>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/JsonFwd.h"

namespace wharfside::platform {
class SecretService;
}

namespace wharfside::kit {

// The bearer credential of the signed-in user, kept between launches. Coded with exactly the keys
// "userID" and "plainTextToken" (no snake-case conversion).
struct StoredToken {
    std::string userID;
    std::string plainTextToken;
    friend bool operator==(const StoredToken&, const StoredToken&) = default;
};

std::string encodeStoredToken(const StoredToken& token);
// Throws DecodeError.
StoredToken decodeStoredToken(std::string_view text);

// Where the bearer token is kept. Each store runs its operations one at a time; every call blocks
// its caller until the operation has ended.
class TokenStore {
  public:
    virtual ~TokenStore() = default;
    virtual std::optional<StoredToken> load() = 0;
    // Replaces any earlier token.
    virtual void save(const StoredToken& token) = 0;
    // Clearing an empty store succeeds.
    virtual void clear() = 0;
};

class InMemoryTokenStore : public TokenStore {
  public:
    explicit InMemoryTokenStore(std::optional<StoredToken> token = std::nullopt) : token_(std::move(token)) {}

    std::optional<StoredToken> load() override;
    void save(const StoredToken& token) override;
    void clear() override;

  private:
    std::mutex lock_;
    std::optional<StoredToken> token_;
};

// The token in the desktop's keyring: one item per service, found by the service alone, with the
// user's id as its account and the origin of the API it was issued for. A store made for another
// origin loads none and leaves that item alone, so a token never reaches a server it was not
// issued by. The keyring is only ever called on the store's own thread, one operation at a time.
// Failures are `network` errors that carry the keyring's failure code; not-found is the keyring's
// item-not-found case (-25300 where it has numbers), which is no failure.
class KeychainTokenStore : public TokenStore {
  public:
    static constexpr int kItemNotFound = -25300;

    // `origin`: the scheme, host and port of the API base URL the tokens are for.
    KeychainTokenStore(std::string service, const QUrl& apiBaseURL);
    ~KeychainTokenStore() override;

    std::optional<StoredToken> load() override;
    void save(const StoredToken& token) override;
    void clear() override;

    const std::string& service() const { return service_; }
    const std::string& origin() const { return origin_; }

    // "https://host:port" of a URL: what an item records.
    static std::string originOf(const QUrl& url);

  private:
    struct Worker;
    std::string service_;
    std::string origin_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace wharfside::kit
