/*
 * Converts the sign-in answers, passkeys and devices between JSON and their structs, one `decode`
 * and one `encode` for each type. Both sides of a pair must use the same keys, and a field read
 * with `optional` is written with `setIfPresent`. Decoders fill the structs by position, so the
 * order of their reads follows the member order in the header. `decode` of `AuthSuccess` also
 * serves `LoginCodeResult`, which relies on its failure.
 */
#include "SignInModels.h"

namespace wharfside::kit {

// Both fields are strings, so swapping the two reads would compile and put the credential in
// `type`.
Token KitCoder<Token>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("type"), reader.required<std::string>("plainTextToken")};
}

Json KitCoder<Token>::encode(const Token& token) {
    return KitObjectWriter().set("type", token.type).set("plainTextToken", token.plainTextToken).take();
}

// Both fields must stay required. `LoginCodeResult` takes a `DecodeError` from here as the sign
// that the answer is a retry; if they were optional, a retry would read as a sign-in.
AuthSuccess KitCoder<AuthSuccess>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<User>("user"), reader.required<Token>("token")};
}

Json KitCoder<AuthSuccess>::encode(const AuthSuccess& success) {
    return KitObjectWriter().set("user", success.user).set("token", success.token).take();
}

// The member default of false does not stand in for a missing key: `requiresVerification` has to
// be in the answer.
RegistrationPending KitCoder<RegistrationPending>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("userId"), reader.required<bool>("requiresVerification")};
}

Json KitCoder<RegistrationPending>::encode(const RegistrationPending& pending) {
    return KitObjectWriter()
        .set("userId", pending.userId)
        .set("requiresVerification", pending.requiresVerification)
        .take();
}

BrowserLoginStart KitCoder<BrowserLoginStart>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<QUrl>("loginUrl"), reader.required<std::string>("flowId"),
            reader.required<Date>("expiresAt")};
}

Json KitCoder<BrowserLoginStart>::encode(const BrowserLoginStart& start) {
    return KitObjectWriter()
        .set("loginUrl", start.loginUrl)
        .set("flowId", start.flowId)
        .set("expiresAt", start.expiresAt)
        .take();
}

DashboardLoginLink KitCoder<DashboardLoginLink>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<QUrl>("dashboardUrl"), reader.required<Date>("expiresAt")};
}

Json KitCoder<DashboardLoginLink>::encode(const DashboardLoginLink& link) {
    return KitObjectWriter().set("dashboardUrl", link.dashboardUrl).set("expiresAt", link.expiresAt).take();
}

EmailCodeIssued KitCoder<EmailCodeIssued>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<bool>("requiresCode")};
}

Json KitCoder<EmailCodeIssued>::encode(const EmailCodeIssued& issued) {
    return KitObjectWriter().set("requiresCode", issued.requiresCode).take();
}

// The flags are read but not judged: any two booleans make a `CodeRetry`, so a caller has to look
// at them.
CodeRetry KitCoder<CodeRetry>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<bool>("authenticated"), reader.required<bool>("requiresCode")};
}

Json KitCoder<CodeRetry>::encode(const CodeRetry& retry) {
    return KitObjectWriter()
        .set("authenticated", retry.authenticated)
        .set("requiresCode", retry.requiresCode)
        .take();
}

// A passkey needs just an id and a name; one without transports or dates still reads, with those
// members empty.
Passkey KitCoder<Passkey>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("id"), reader.required<std::string>("name"),
            reader.optional<std::vector<std::string>>("transports"), reader.optional<Date>("lastUsedAt"),
            reader.optional<Date>("createdAt")};
}

// The three `setIfPresent` fields are the three that `decode` reads as optional; change both sides
// together.
Json KitCoder<Passkey>::encode(const Passkey& passkey) {
    return KitObjectWriter()
        .set("id", passkey.id)
        .set("name", passkey.name)
        .setIfPresent("transports", passkey.transports)
        .setIfPresent("lastUsedAt", passkey.lastUsedAt)
        .setIfPresent("createdAt", passkey.createdAt)
        .take();
}

namespace {

// Text, else a whole number written in decimal; when both fail, the whole number's failure.
std::string deviceId(const KitObjectReader& reader) {
    // Text is tried first, so "42" and 42 both end as the string "42" and can be compared as ids
    // without regard to how they were sent.
    try {
        return reader.required<std::string>("id");
    } catch (const DecodeError&) {
        // This read runs inside the handler, so its own `DecodeError` leaves the function. That is
        // also what a missing id leads to.
        return std::to_string(reader.required<std::int64_t>("id"));
    }
}

}  // namespace

// `name`, `deviceName` and `appIdentifier` are neighbours of one type, so their order here needs
// care when a member is added. `current` is required despite its default in the struct.
Device KitCoder<Device>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {deviceId(reader),
            reader.optional<std::string>("name"),
            reader.optional<std::string>("deviceName"),
            reader.optional<std::string>("appIdentifier"),
            reader.optional<std::vector<std::string>>("abilities"),
            reader.optional<Date>("lastUsedAt"),
            reader.optional<Date>("createdAt"),
            reader.required<bool>("current")};
}

// The id is written as text even if it came as a number: 42 goes out as "42", which `deviceId`
// reads back to the same value.
Json KitCoder<Device>::encode(const Device& device) {
    return KitObjectWriter()
        .set("id", device.id)
        .setIfPresent("name", device.name)
        .setIfPresent("deviceName", device.deviceName)
        .setIfPresent("appIdentifier", device.appIdentifier)
        .setIfPresent("abilities", device.abilities)
        .setIfPresent("lastUsedAt", device.lastUsedAt)
        .setIfPresent("createdAt", device.createdAt)
        .set("current", device.current)
        .take();
}

}  // namespace wharfside::kit
