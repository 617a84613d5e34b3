/*
 * Builds the errors the account kit reports and converts the service's error bodies to and from
 * JSON. A factory or the one-argument constructor pairs a Kind with the value alternative that
 * kind uses; the private constructor then renders the description once, so what() only returns
 * stored text. fromErrorBody picks the kind from the code table and falls back to Kind::server.
 * The code rests on that pairing, because describe reads the values with std::get, which throws
 * std::bad_variant_access on a mismatch.
 */
#include "BrindleError.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

namespace wharfside::kit {

namespace {

using Kind = BrindleError::Kind;

// Kinds such as validationFailed, network or invalidCallbackURL have no row, so no service code
// leads to them through fromErrorBody. A new row for a kind that carries values also needs its own
// branch there, or the values stay empty.
constexpr std::pair<std::string_view, Kind> kCodes[] = {
    {"missing_app_key", Kind::missingAppKey},
    {"invalid_app_key", Kind::invalidAppKey},
    {"unauthenticated", Kind::unauthenticated},
    {"auth_exchange_invalid", Kind::authExchangeInvalid},
    {"email_unverified", Kind::emailUnverified},
    {"invalid_credentials", Kind::invalidCredentials},
    {"invalid_passkey", Kind::invalidPasskey},
    {"verification_code_invalid", Kind::verificationCodeInvalid},
    {"verification_code_expired", Kind::verificationCodeExpired},
    {"verification_code_attempts_exceeded", Kind::verificationCodeAttemptsExceeded},
    {"rate_limited", Kind::rateLimited},
    {"storage_quota_exceeded", Kind::storageQuotaExceeded},
    {"storage_app_mismatch", Kind::storageAppMismatch},
    {"storage_upload_forbidden", Kind::storageUploadForbidden},
    {"storage_upload_not_pending", Kind::storageUploadNotPending},
    {"storage_upload_expired", Kind::storageUploadExpired},
    {"storage_object_missing", Kind::storageObjectMissing},
    {"storage_upload_verification_failed", Kind::storageUploadVerificationFailed},
    {"storage_file_not_clean", Kind::storageFileNotClean},
};

// The whole seconds of a wait, or none when the value has no place in a 64-bit count.
std::optional<std::int64_t> wholeSeconds(double seconds) {
    // A double holds 2^63 exactly but not the largest 64-bit integer, 2^63 - 1, which would round
    // up to it. Hence the upper bound is excluded with >=, while -2^63 itself fits and passes.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // This has to come before the cast: converting NaN, an infinity or an out-of-range double to
    // an integer is undefined behaviour.
    if (!std::isfinite(seconds) || seconds >= kLimit || seconds < -kLimit) return std::nullopt;
    // Rounds toward zero, so 30.7 becomes 30 and 0.4 becomes 0.
    return static_cast<std::int64_t>(std::trunc(seconds));
}

// Runs while the error is being constructed, so a mismatch between kind and values shows up there
// and not when the text is read. The switch names every Kind and has no default, which lets a
// compiler's switch warning point to a newly added kind without a text.
std::string describe(Kind kind, const BrindleError::Values& values) {
    switch (kind) {
        case Kind::missingAppKey:
            return "Missing Brindle application key.";
        case Kind::invalidAppKey:
            return "The Brindle application key is invalid.";
        case Kind::unauthenticated:
            return "The session is unauthenticated.";
        case Kind::authExchangeInvalid:
            return "The browser login exchange code is invalid or expired.";
        case Kind::emailUnverified:
            return "Email verification is required.";
        case Kind::invalidCredentials:
            return "The supplied credentials are invalid.";
        case Kind::invalidPasskey:
            return "The passkey could not be verified.";
        case Kind::verificationCodeInvalid:
            return "The verification code is invalid.";
        case Kind::verificationCodeExpired:
            return "The verification code has expired.";
        case Kind::verificationCodeAttemptsExceeded:
            return "The verification code has too many failed attempts.";
        case Kind::rateLimited: {
            const auto& retryAfter = std::get<BrindleError::RateLimited>(values).retryAfter;
            // Only the text uses whole seconds; the stored retryAfter keeps its fraction. No wait
            // and a wait that doesn't fit, such as infinity, both give the short sentence.
            const auto seconds = retryAfter ? wholeSeconds(*retryAfter) : std::nullopt;
            if (!seconds) return "Too many requests.";
            return "Too many requests. Retry after " + std::to_string(*seconds) + " seconds.";
        }
        case Kind::storageQuotaExceeded:
            return "Storage quota exceeded.";
        case Kind::storageAppMismatch:
            return "The storage object belongs to another app.";
        case Kind::storageUploadForbidden:
            return "The upload is not available to this user.";
        case Kind::storageUploadNotPending:
            return "The upload is no longer pending.";
        case Kind::storageUploadExpired:
            return "The upload URL expired.";
        case Kind::storageObjectMissing:
            return "The uploaded object could not be found.";
        case Kind::storageUploadVerificationFailed:
            return "The uploaded object failed verification.";
        case Kind::storageFileNotClean: {
            // An empty status is worded as "unknown", so the sentence is complete even when the
            // service sent no usable one.
            const auto& status = std::get<BrindleError::StorageFileNotClean>(values).scanStatus;
            return "The file is not clean yet. Current scan status: " +
                   std::string(status ? toRaw(*status) : "unknown") + ".";
        }
        case Kind::validationFailed:
            return "The request failed validation.";
        case Kind::server:
            // The service's own message is the whole description; its code and details are
            // reachable only through values().
            return std::get<BrindleError::Server>(values).message;
        case Kind::invalidResponse:
            return "The server returned an unexpected HTTP " +
                   std::to_string(std::get<BrindleError::InvalidResponse>(values).statusCode) + " response.";
        case Kind::decodingFailed:
            return "The server response could not be decoded: " +
                   std::get<BrindleError::Text>(values).text.value_or("");
        case Kind::network:
            return std::get<BrindleError::Text>(values).text.value_or("");
        case Kind::authFlowFailed: {
            const auto& reason = std::get<BrindleError::Text>(values).text;
            return reason ? "The browser login failed: " + *reason : "The browser login failed.";
        }
        case Kind::invalidCallbackURL:
            return "The login callback URL is invalid.";
    }
    // Reached only if kind holds a number that is no enumerator; the description is then empty.
    return {};
}

}  // namespace

// The initialisers run in the order the members are declared, so kind_ and values_ must stay
// declared before description_, which is computed from them.
BrindleError::BrindleError(Kind kind, Values values)
    : kind_(kind), values_(std::move(values)), description_(describe(kind_, values_)) {}

// Chooses the empty alternative that describe expects for the kind. A new kind that reads values
// in describe needs a case here too, since the default gives std::monostate and std::get would
// throw.
BrindleError::BrindleError(Kind kind)
    : BrindleError(kind, [kind]() -> Values {
          // The cases with values keep them empty when made this way.
          switch (kind) {
              case Kind::rateLimited:
                  return RateLimited{};
              case Kind::storageFileNotClean:
                  return StorageFileNotClean{};
              case Kind::validationFailed:
                  return ValidationFailed{};
              case Kind::server:
                  return Server{};
              case Kind::invalidResponse:
                  return InvalidResponse{};
              case Kind::decodingFailed:
              case Kind::network:
                  // An empty string rather than no text, so that BrindleError(Kind::network)
                  // equals network("").
                  return Text{std::string()};
              case Kind::authFlowFailed:
                  // No text at all here, because describe words a missing reason differently from
                  // a given one. The result equals authFlowFailed(std::nullopt).
                  return Text{};
              default:
                  return std::monostate{};
          }
      }()) {}

BrindleError BrindleError::rateLimited(std::optional<double> retryAfter) {
    return BrindleError(Kind::rateLimited, RateLimited{retryAfter});
}

BrindleError BrindleError::storageFileNotClean(std::optional<StorageScanStatus> scanStatus) {
    return BrindleError(Kind::storageFileNotClean, StorageFileNotClean{scanStatus});
}

// The description is the same fixed sentence whatever the map holds; the messages of each field
// reach a caller only through values().
BrindleError BrindleError::validationFailed(std::map<std::string, std::vector<std::string>> errors) {
    return BrindleError(Kind::validationFailed, ValidationFailed{std::move(errors)});
}

BrindleError BrindleError::server(std::string code, std::string message,
                                  std::optional<BrindleJSONObject> details) {
    return BrindleError(Kind::server, Server{std::move(code), std::move(message), std::move(details)});
}

// A status of 503 reads "The server returned an unexpected HTTP 503 response."
BrindleError BrindleError::invalidResponse(int statusCode) {
    return BrindleError(Kind::invalidResponse, InvalidResponse{statusCode});
}

BrindleError BrindleError::decodingFailed(std::string detail) {
    return BrindleError(Kind::decodingFailed, Text{std::move(detail)});
}

BrindleError BrindleError::network(std::string message) {
    return BrindleError(Kind::network, Text{std::move(message)});
}

BrindleError BrindleError::authFlowFailed(std::optional<std::string> reason) {
    return BrindleError(Kind::authFlowFailed, Text{std::move(reason)});
}

// For a code in the table the body's message is dropped in favour of the fixed text:
// "invalid_passkey" always reads "The passkey could not be verified." retryAfter matters only for
// "rate_limited" and is ignored otherwise.
BrindleError BrindleError::fromErrorBody(const APIErrorBody& body, std::optional<double> retryAfter) {
    for (const auto& [code, kind] : kCodes) {
        // Case counts, so "Rate_Limited" matches no row and ends as a server error.
        if (code != body.code) continue;
        if (kind == Kind::rateLimited) return rateLimited(retryAfter);
        if (kind == Kind::storageFileNotClean) {
            std::optional<StorageScanStatus> status;
            if (body.details && !body.details->empty()) {
                // Missing details, a missing key and a value that is not a string all leave the
                // status empty instead of failing, so the caller still gets the storage error.
                const auto entry = body.details->find("scan_status");
                if (entry != body.details->end())
                    if (const auto* raw = entry->second.stringValue())
                        status = fromRaw<StorageScanStatus>(*raw);
            }
            return storageFileNotClean(status);
        }
        // Only kinds without values get here, as the two in the table that carry some have
        // returned above.
        return BrindleError(kind);
    }
    return server(body.code, body.message, body.details);
}

APIErrorBody KitCoder<APIErrorBody>::decode(JsonView value, const CodingPath& path) {
    // Braced initialisers are evaluated left to right, so the fields are read in the order
    // written: code, message, details.
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("code"), reader.required<std::string>("message"),
            reader.optional<BrindleJSONObject>("details")};
}

Json KitCoder<APIErrorBody>::encode(const APIErrorBody& body) {
    return KitObjectWriter()
        .set("code", body.code)
        .set("message", body.message)
        .setIfPresent("details", body.details)
        .take();
}

ErrorEnvelope KitCoder<ErrorEnvelope>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<APIErrorBody>("error")};
}

Json KitCoder<ErrorEnvelope>::encode(const ErrorEnvelope& envelope) {
    return KitObjectWriter().set("error", envelope.error).take();
}

// Absent errors stay distinct from an empty map here, whereas BrindleError::validationFailed takes
// a plain map, so whoever passes them on must decide what absence becomes.
ValidationErrorEnvelope KitCoder<ValidationErrorEnvelope>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("message"),
            reader.optional<std::map<std::string, std::vector<std::string>>>("errors")};
}

Json KitCoder<ValidationErrorEnvelope>::encode(const ValidationErrorEnvelope& envelope) {
    return KitObjectWriter().set("message", envelope.message).setIfPresent("errors", envelope.errors).take();
}

}  // namespace wharfside::kit
