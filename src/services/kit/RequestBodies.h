/*
 * Plain value types hold what a request will say, and a `KitCoder` specialization with nothing but
 * `encode` is declared for each body, so none can be read back from JSON through them. A sign-in
 * body carries a `DeviceFields`, which `DeviceFields::from` copies out of the `DeviceContext`. The
 * passkey answers have constructors that fix their `type`; the other structs are aggregates filled
 * by position or by name. `StorageManager::upload` shows the usual path: it fills a
 * `CreateUploadRequest`, wraps it in a `RequestBody` and sends it with a route.
 */
#pragma once

#include <QUrl>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AppIdentifier.h"
#include "DeviceContext.h"
#include "KitJson.h"
#include "SignInModels.h"
#include "platform/RawEnum.h"

// The JSON bodies the kit sends to the account service. They are only written: an optional field
// without a value is left out, never written as null.
namespace wharfside::kit {

// The four fields seven sign-in bodies end with.
struct DeviceFields {
    std::optional<std::string> deviceName;
    std::optional<std::string> deviceFingerprint;
    // Holds when the struct is made without a context; `from` overwrites it with the context's own
    // identifier.
    AppIdentifier appIdentifier = AppIdentifier::wharfside;
    // An empty list is still a value here, so it is not the same as `std::nullopt`, which means
    // the field is left out.
    std::optional<std::vector<std::string>> abilities;

    // The values are matched by position, so they must keep the order of the members above.
    // `deviceName` and `deviceFingerprint` have the same type, so swapping them would still
    // compile. The result holds copies and does not follow later changes to the context.
    static DeviceFields from(const DeviceContext& context) {
        return {context.deviceName, context.deviceFingerprint, context.appIdentifier, context.abilities};
    }
    friend bool operator==(const DeviceFields&, const DeviceFields&) = default;
};

struct BrowserLoginStartRequest {
    std::optional<std::string> email;
    QUrl callbackUrl;
    DeviceFields device;
};

struct BrowserLoginExchangeRequest {
    std::string code;
    std::optional<std::string> flowId;
    DeviceFields device;
};

// Without a destination this body has no field to carry.
struct DashboardLoginLinkRequest {
    std::optional<DashboardDestination> destination;
};

// `email` and `cfTurnstileResponse` are not optional: a caller who sets neither gets empty
// strings, not absent fields. `password` and `name` can be absent.
struct RegisterRequest {
    std::string email;
    std::optional<std::string> password;
    std::optional<std::string> name;
    std::string cfTurnstileResponse;
    DeviceFields device;
};

struct VerifyEmailRequest {
    std::string email;
    std::string code;
    DeviceFields device;
};

struct ResendVerificationRequest {
    std::string email;
};

struct LoginRequest {
    // The text sent for a mode stands in the `EnumTraits` at the end of this header, so a new mode
    // needs a pair there too.
    enum class Mode { password, emailCode };
    std::string email;
    Mode mode = Mode::password;
    // Independent of `mode` as far as the type goes: the caller keeps the two in step, giving a
    // password with `Mode::password` and none with `Mode::emailCode`.
    std::optional<std::string> password;
    DeviceFields device;
};

struct LoginCodeRequest {
    std::string email;
    std::string code;
    DeviceFields device;
};

struct PasskeyLoginOptionsRequest {
    std::string email;
    friend bool operator==(const PasskeyLoginOptionsRequest&, const PasskeyLoginOptionsRequest&) = default;
};

// The authenticator's answer to a sign-in with a passkey, as its caller encoded it: sent unchanged.
struct PasskeyLoginVerifyRequest {
    struct Response {
        std::string authenticatorData;
        std::string clientDataJSON;
        std::string signature;
        friend bool operator==(const Response&, const Response&) = default;
    };

    // `appIdentifier` has no default, so a caller must name the application, and it comes before
    // the optional device values although it is third in `DeviceFields`. A call with just the
    // first four arguments leaves the device name, fingerprint and abilities absent.
    PasskeyLoginVerifyRequest(std::string credentialId, std::optional<std::string> rawId, Response response,
                              AppIdentifier appIdentifier,
                              std::optional<std::string> deviceName = std::nullopt,
                              std::optional<std::string> deviceFingerprint = std::nullopt,
                              std::optional<std::vector<std::string>> abilities = std::nullopt)
        : credentialId(std::move(credentialId)),
          rawId(std::move(rawId)),
          response(std::move(response)),
          device{std::move(deviceName), std::move(deviceFingerprint), appIdentifier, std::move(abilities)} {}

    std::string credentialId;
    std::optional<std::string> rawId;
    // No constructor parameter sets this, so a new request starts with the WebAuthn credential
    // type.
    std::string type = "public-key";
    Response response;
    DeviceFields device;
    friend bool operator==(const PasskeyLoginVerifyRequest&, const PasskeyLoginVerifyRequest&) = default;
};

struct PasskeyRegistrationOptionsRequest {
    std::optional<std::string> name;
    friend bool operator==(const PasskeyRegistrationOptionsRequest&,
                           const PasskeyRegistrationOptionsRequest&) = default;
};

// The authenticator's new credential, as its caller encoded it: sent unchanged.
struct PasskeyRegistrationVerifyRequest {
    struct Response {
        std::string clientDataJSON;
        std::string attestationObject;
        std::optional<std::vector<std::string>> transports;
        friend bool operator==(const Response&, const Response&) = default;
    };

    // The first four parameters share one type, so the compiler accepts them in any order; keep to
    // credentialId, id, rawId, name. `type` is not among them and keeps its initial value.
    PasskeyRegistrationVerifyRequest(std::optional<std::string> credentialId, std::optional<std::string> id,
                                     std::optional<std::string> rawId, std::optional<std::string> name,
                                     Response response)
        : credentialId(std::move(credentialId)),
          id(std::move(id)),
          rawId(std::move(rawId)),
          name(std::move(name)),
          response(std::move(response)) {}

    std::optional<std::string> credentialId;
    std::optional<std::string> id;
    std::optional<std::string> rawId;
    std::string type = "public-key";
    std::optional<std::string> name;
    Response response;
    friend bool operator==(const PasskeyRegistrationVerifyRequest&,
                           const PasskeyRegistrationVerifyRequest&) = default;
};

// `StorageManager::upload` fills this by position, so reordering the members means changing that
// call as well. `mime` and `checksum` are both strings and would swap unnoticed.
struct CreateUploadRequest {
    AppIdentifier app = AppIdentifier::wharfside;
    std::string name;
    // The file's length in bytes; 0 is a valid value, for an empty file.
    std::int64_t size = 0;
    std::string mime;
    // SHA-256 of the file's content as 64 lower-case hexadecimal digits, from `fileSHA256`.
    std::string checksum;
    std::optional<std::string> feature;
};

// Bodies are written only.
#define WHARFSIDE_KIT_ENCODER(Type)            \
    template <>                                \
    struct KitCoder<Type> {                    \
        static Json encode(const Type& value); \
    }

// A specialization must be declared before the first code that would use `KitCoder` for its type,
// hence the list in the header. `DeviceFields` is not in it, being a part of other bodies and not
// a body itself.
WHARFSIDE_KIT_ENCODER(BrowserLoginStartRequest);
WHARFSIDE_KIT_ENCODER(BrowserLoginExchangeRequest);
WHARFSIDE_KIT_ENCODER(DashboardLoginLinkRequest);
WHARFSIDE_KIT_ENCODER(RegisterRequest);
WHARFSIDE_KIT_ENCODER(VerifyEmailRequest);
WHARFSIDE_KIT_ENCODER(ResendVerificationRequest);
WHARFSIDE_KIT_ENCODER(LoginRequest);
WHARFSIDE_KIT_ENCODER(LoginCodeRequest);
WHARFSIDE_KIT_ENCODER(PasskeyLoginOptionsRequest);
WHARFSIDE_KIT_ENCODER(PasskeyLoginVerifyRequest::Response);
WHARFSIDE_KIT_ENCODER(PasskeyLoginVerifyRequest);
WHARFSIDE_KIT_ENCODER(PasskeyRegistrationOptionsRequest);
WHARFSIDE_KIT_ENCODER(PasskeyRegistrationVerifyRequest::Response);
WHARFSIDE_KIT_ENCODER(PasskeyRegistrationVerifyRequest);
WHARFSIDE_KIT_ENCODER(CreateUploadRequest);

#undef WHARFSIDE_KIT_ENCODER

}  // namespace wharfside::kit

namespace wharfside {

// A specialization has to be declared in a namespace that encloses its template, so `kit` is
// closed first. The text is independent of the enumerator's name: `emailCode` is paired with
// "email_code", and renaming the enumerator does not change it.
template <>
struct EnumTraits<kit::LoginRequest::Mode> {
    static constexpr std::string_view name = "Mode";
    static constexpr std::pair<kit::LoginRequest::Mode, std::string_view> cases[] = {
        {kit::LoginRequest::Mode::password, "password"},
        {kit::LoginRequest::Mode::emailCode, "email_code"},
    };
};

}  // namespace wharfside
