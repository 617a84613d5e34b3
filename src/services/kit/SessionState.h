#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "AccountModels.h"

namespace wharfside::kit {

// Where a sign-in stands: nobody, an address that still has to be verified, or signed in.
struct AuthStatus {
    enum class Case { anonymous, pendingVerification, authenticated };
    Case value = Case::anonymous;
    std::string email;  // pendingVerification only

    static AuthStatus anonymous() { return {}; }
    static AuthStatus pendingVerification(std::string email) {
        return {Case::pendingVerification, std::move(email)};
    }
    static AuthStatus authenticated() { return {Case::authenticated, {}}; }

    friend bool operator==(const AuthStatus&, const AuthStatus&) = default;
};

// Who is signed in, kept in memory and published to views. Lives on the main thread and is only
// read and changed there; every assignment is announced by itself, so observers see the
// intermediate states in the order the operations below give.
class SessionState : public QObject {
    Q_OBJECT

  public:
    explicit SessionState(QObject* parent = nullptr) : QObject(parent) {}

    const AuthStatus& status() const { return status_; }
    const std::optional<User>& user() const { return user_; }
    const std::optional<AccountProfile>& account() const { return account_; }
    bool isAuthenticated() const { return status_.value == AuthStatus::Case::authenticated; }

    // Status first, then user and account.
    void markSignedOut();
    void markPendingVerification(const std::string& email);
    // User and account first, then the status.
    void markAuthenticated(const User& user, const std::optional<AccountProfile>& account);
    void apply(const AccountProfile& profile);

    // Each subscription is first given the current value, then every new one, on the main thread,
    // until `context` goes or the connection is broken.
    QMetaObject::Connection subscribeStatus(QObject* context,
                                            std::function<void(const AuthStatus&)> observer);
    QMetaObject::Connection subscribeUser(QObject* context,
                                          std::function<void(const std::optional<User>&)> observer);
    QMetaObject::Connection subscribeAccount(
        QObject* context, std::function<void(const std::optional<AccountProfile>&)> observer);

  signals:
    // Before each assignment.
    void willChange();
    void statusChanged();
    void userChanged();
    void accountChanged();

  private:
    void setStatus(AuthStatus status);
    void setUser(std::optional<User> user);
    void setAccount(std::optional<AccountProfile> account);

    AuthStatus status_;
    std::optional<User> user_;
    std::optional<AccountProfile> account_;
};

}  // namespace wharfside::kit
