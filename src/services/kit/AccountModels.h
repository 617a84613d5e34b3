#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "KitJson.h"

// Who is signed in, the team the account works in and what it may do with its stored files, as
// the account service answers them.
namespace wharfside::kit {

struct User {
    std::string id;
    std::string email;
    std::optional<std::string> name;
    std::optional<Date> emailVerifiedAt;
    friend bool operator==(const User&, const User&) = default;
};

struct AccountTeam {
    std::int64_t id = 0;
    std::string name;
    std::string slug;
    bool isPersonal = false;
    friend bool operator==(const AccountTeam&, const AccountTeam&) = default;
};

struct AccountServicePlan {
    std::string service;
    std::string key;
    std::string name;
    std::int64_t priceCents = 0;
    std::string currency;
    std::string billingInterval;
    std::map<std::string, std::int64_t> limits;
    std::map<std::string, bool> features;
    friend bool operator==(const AccountServicePlan&, const AccountServicePlan&) = default;
};

struct AccountServiceSubscription {
    std::string status;
    std::optional<Date> currentPeriodEnd;
    std::optional<Date> trialEndsAt;
    std::optional<Date> cancelledAt;
    friend bool operator==(const AccountServiceSubscription&, const AccountServiceSubscription&) = default;
};

struct AccountServiceActions {
    bool upload = false;
    bool download = false;
    bool delete_ = false;  // "delete"
    friend bool operator==(const AccountServiceActions&, const AccountServiceActions&) = default;
};

struct AccountServiceState {
    std::string status;  // free text: "active", "cancelling", "no_plan", ... kept as sent
    std::optional<AccountServicePlan> plan;
    std::optional<AccountServiceSubscription> subscription;
    std::int64_t usage = 0;
    std::optional<std::int64_t> limit;
    bool overQuota = false;
    bool readOnly = false;
    bool paymentProcessing = false;
    bool cancelling = false;
    AccountServiceActions actions;
    std::optional<Date> currentPeriodEnd;
    friend bool operator==(const AccountServiceState&, const AccountServiceState&) = default;
};

struct AccountServices {
    std::optional<AccountServiceState> storage;
    friend bool operator==(const AccountServices&, const AccountServices&) = default;
};

// The full account; its first four fields are those of `User`.
struct AccountProfile {
    std::string id;
    std::string email;
    std::optional<std::string> name;
    std::optional<Date> emailVerifiedAt;
    std::optional<AccountTeam> currentTeam;
    std::optional<AccountServices> services;
    friend bool operator==(const AccountProfile&, const AccountProfile&) = default;
};

WHARFSIDE_KIT_CODER(User);
WHARFSIDE_KIT_CODER(AccountTeam);
WHARFSIDE_KIT_CODER(AccountServicePlan);
WHARFSIDE_KIT_CODER(AccountServiceSubscription);
WHARFSIDE_KIT_CODER(AccountServiceActions);
WHARFSIDE_KIT_CODER(AccountServiceState);
WHARFSIDE_KIT_CODER(AccountServices);
WHARFSIDE_KIT_CODER(AccountProfile);

}  // namespace wharfside::kit
