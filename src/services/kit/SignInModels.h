#pragma once

#include <QUrl>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AccountModels.h"
#include "KitJson.h"
#include "platform/RawEnum.h"

// The account service's answers to sign-in requests, and the passkeys and devices of an account.
namespace wharfside::kit {

struct Token {
    std::string type;
    std::string plainTextToken;  // the bearer credential
    friend bool operator==(const Token&, const Token&) = default;
};

struct AuthSuccess {
    User user;
    Token token;
    friend bool operator==(const AuthSuccess&, const AuthSuccess&) = default;
};

struct RegistrationPending {
    std::string userId;
    bool requiresVerification = false;
    friend bool operator==(const RegistrationPending&, const RegistrationPending&) = default;
};

struct BrowserLoginStart {
    QUrl loginUrl;
    std::string flowId;
    Date expiresAt;
    friend bool operator==(const BrowserLoginStart&, const BrowserLoginStart&) = default;
};

struct DashboardLoginLink {
    QUrl dashboardUrl;
    Date expiresAt;
    friend bool operator==(const DashboardLoginLink&, const DashboardLoginLink&) = default;
};

// The page of the web dashboard a sign-in link opens.
enum class DashboardDestination { dashboard, packages, billing };

struct EmailCodeIssued {
    bool requiresCode = false;
    friend bool operator==(const EmailCodeIssued&, const EmailCodeIssued&) = default;
};

struct CodeRetry {
    bool authenticated = false;
    bool requiresCode = false;
    friend bool operator==(const CodeRetry&, const CodeRetry&) = default;
};

struct Passkey {
    std::string id;
    std::string name;
    std::optional<std::vector<std::string>> transports;
    std::optional<Date> lastUsedAt;
    std::optional<Date> createdAt;
    friend bool operator==(const Passkey&, const Passkey&) = default;
};

// One device signed in to the account. Its `appIdentifier` is plain text, so a device of any of
// the maker's applications reads.
struct Device {
    std::string id;  // sent as text or as an integer
    std::optional<std::string> name;
    std::optional<std::string> deviceName;
    std::optional<std::string> appIdentifier;
    std::optional<std::vector<std::string>> abilities;
    std::optional<Date> lastUsedAt;
    std::optional<Date> createdAt;
    bool current = false;
    friend bool operator==(const Device&, const Device&) = default;
};

WHARFSIDE_KIT_CODER(Token);
WHARFSIDE_KIT_CODER(AuthSuccess);
WHARFSIDE_KIT_CODER(RegistrationPending);
WHARFSIDE_KIT_CODER(BrowserLoginStart);
WHARFSIDE_KIT_CODER(DashboardLoginLink);
WHARFSIDE_KIT_CODER(EmailCodeIssued);
WHARFSIDE_KIT_CODER(CodeRetry);
WHARFSIDE_KIT_CODER(Passkey);
WHARFSIDE_KIT_CODER(Device);

}  // namespace wharfside::kit

namespace wharfside {

template <>
struct EnumTraits<kit::DashboardDestination> {
    static constexpr std::string_view name = "DashboardDestination";
    static constexpr std::pair<kit::DashboardDestination, std::string_view> cases[] = {
        {kit::DashboardDestination::dashboard, "dashboard"},
        {kit::DashboardDestination::packages, "packages"},
        {kit::DashboardDestination::billing, "billing"},
    };
};

}  // namespace wharfside
