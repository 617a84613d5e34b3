/*
 * Keeps the status, user and account, and announces each assignment with `willChange` before it
 * and the value's own signal after it. The mark operations and `apply` chain the three setters, so
 * one call sends three such pairs. Signing out changes the status first; signing in changes it
 * last, so an observer that sees `authenticated` finds the user already set.
 */
#include "SessionState.h"

namespace wharfside::kit {

// The setters do not compare, so assigning an equal value is announced as well.
void SessionState::setStatus(AuthStatus status) {
    emit willChange();
    status_ = std::move(status);
    emit statusChanged();
}

void SessionState::setUser(std::optional<User> user) {
    emit willChange();
    user_ = std::move(user);
    emit userChanged();
}

void SessionState::setAccount(std::optional<AccountProfile> account) {
    emit willChange();
    account_ = std::move(account);
    emit accountChanged();
}

void SessionState::markSignedOut() {
    setStatus(AuthStatus::anonymous());
    setUser(std::nullopt);
    setAccount(std::nullopt);
}

void SessionState::markPendingVerification(const std::string& email) {
    setStatus(AuthStatus::pendingVerification(email));
    setUser(std::nullopt);
    setAccount(std::nullopt);
}

void SessionState::markAuthenticated(const User& user, const std::optional<AccountProfile>& account) {
    setUser(user);
    setAccount(account);
    setStatus(AuthStatus::authenticated());
}

// The user is built from the same profile, so user and account agree.
void SessionState::apply(const AccountProfile& profile) {
    setAccount(profile);
    setUser(User{profile.id, profile.email, profile.name, profile.emailVerifiedAt});
    setStatus(AuthStatus::authenticated());
}

// The first call is direct and comes before the connection exists. Later calls read `status_` when
// they run, not a value stored with the signal.
QMetaObject::Connection SessionState::subscribeStatus(QObject* context,
                                                      std::function<void(const AuthStatus&)> observer) {
    observer(status_);
    return connect(this, &SessionState::statusChanged, context, [this, observer] { observer(status_); });
}

QMetaObject::Connection SessionState::subscribeUser(
    QObject* context, std::function<void(const std::optional<User>&)> observer) {
    observer(user_);
    return connect(this, &SessionState::userChanged, context, [this, observer] { observer(user_); });
}

QMetaObject::Connection SessionState::subscribeAccount(
    QObject* context, std::function<void(const std::optional<AccountProfile>&)> observer) {
    observer(account_);
    return connect(this, &SessionState::accountChanged, context, [this, observer] { observer(account_); });
}

}  // namespace wharfside::kit
