#include "AccountModels.h"

namespace wharfside::kit {

User KitCoder<User>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("id"), reader.required<std::string>("email"),
            reader.optional<std::string>("name"), reader.optional<Date>("emailVerifiedAt")};
}

Json KitCoder<User>::encode(const User& user) {
    return KitObjectWriter()
        .set("id", user.id)
        .set("email", user.email)
        .setIfPresent("name", user.name)
        .setIfPresent("emailVerifiedAt", user.emailVerifiedAt)
        .take();
}

AccountTeam KitCoder<AccountTeam>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::int64_t>("id"), reader.required<std::string>("name"),
            reader.required<std::string>("slug"), reader.required<bool>("isPersonal")};
}

Json KitCoder<AccountTeam>::encode(const AccountTeam& team) {
    return KitObjectWriter()
        .set("id", team.id)
        .set("name", team.name)
        .set("slug", team.slug)
        .set("isPersonal", team.isPersonal)
        .take();
}

AccountServicePlan KitCoder<AccountServicePlan>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("service"),
            reader.required<std::string>("key"),
            reader.required<std::string>("name"),
            reader.required<std::int64_t>("priceCents"),
            reader.required<std::string>("currency"),
            reader.required<std::string>("billingInterval"),
            reader.required<std::map<std::string, std::int64_t>>("limits"),
            reader.required<std::map<std::string, bool>>("features")};
}

Json KitCoder<AccountServicePlan>::encode(const AccountServicePlan& plan) {
    return KitObjectWriter()
        .set("service", plan.service)
        .set("key", plan.key)
        .set("name", plan.name)
        .set("priceCents", plan.priceCents)
        .set("currency", plan.currency)
        .set("billingInterval", plan.billingInterval)
        .set("limits", plan.limits)
        .set("features", plan.features)
        .take();
}

AccountServiceSubscription KitCoder<AccountServiceSubscription>::decode(JsonView value,
                                                                        const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("status"), reader.optional<Date>("currentPeriodEnd"),
            reader.optional<Date>("trialEndsAt"), reader.optional<Date>("cancelledAt")};
}

Json KitCoder<AccountServiceSubscription>::encode(const AccountServiceSubscription& subscription) {
    return KitObjectWriter()
        .set("status", subscription.status)
        .setIfPresent("currentPeriodEnd", subscription.currentPeriodEnd)
        .setIfPresent("trialEndsAt", subscription.trialEndsAt)
        .setIfPresent("cancelledAt", subscription.cancelledAt)
        .take();
}

AccountServiceActions KitCoder<AccountServiceActions>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<bool>("upload"), reader.required<bool>("download"),
            reader.required<bool>("delete")};
}

Json KitCoder<AccountServiceActions>::encode(const AccountServiceActions& actions) {
    return KitObjectWriter()
        .set("upload", actions.upload)
        .set("download", actions.download)
        .set("delete", actions.delete_)
        .take();
}

AccountServiceState KitCoder<AccountServiceState>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("status"),
            reader.optional<AccountServicePlan>("plan"),
            reader.optional<AccountServiceSubscription>("subscription"),
            reader.required<std::int64_t>("usage"),
            reader.optional<std::int64_t>("limit"),
            reader.required<bool>("overQuota"),
            reader.required<bool>("readOnly"),
            reader.required<bool>("paymentProcessing"),
            reader.required<bool>("cancelling"),
            reader.required<AccountServiceActions>("actions"),
            reader.optional<Date>("currentPeriodEnd")};
}

Json KitCoder<AccountServiceState>::encode(const AccountServiceState& state) {
    return KitObjectWriter()
        .set("status", state.status)
        .setIfPresent("plan", state.plan)
        .setIfPresent("subscription", state.subscription)
        .set("usage", state.usage)
        .setIfPresent("limit", state.limit)
        .set("overQuota", state.overQuota)
        .set("readOnly", state.readOnly)
        .set("paymentProcessing", state.paymentProcessing)
        .set("cancelling", state.cancelling)
        .set("actions", state.actions)
        .setIfPresent("currentPeriodEnd", state.currentPeriodEnd)
        .take();
}

AccountServices KitCoder<AccountServices>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.optional<AccountServiceState>("storage")};
}

Json KitCoder<AccountServices>::encode(const AccountServices& services) {
    return KitObjectWriter().setIfPresent("storage", services.storage).take();
}

AccountProfile KitCoder<AccountProfile>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("id"),          reader.required<std::string>("email"),
            reader.optional<std::string>("name"),        reader.optional<Date>("emailVerifiedAt"),
            reader.optional<AccountTeam>("currentTeam"), reader.optional<AccountServices>("services")};
}

Json KitCoder<AccountProfile>::encode(const AccountProfile& profile) {
    return KitObjectWriter()
        .set("id", profile.id)
        .set("email", profile.email)
        .setIfPresent("name", profile.name)
        .setIfPresent("emailVerifiedAt", profile.emailVerifiedAt)
        .setIfPresent("currentTeam", profile.currentTeam)
        .setIfPresent("services", profile.services)
        .take();
}

}  // namespace wharfside::kit
