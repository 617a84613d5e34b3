/*
 * Checks how an error body from the service becomes a BrindleError and which text that error
 * shows. The tests build errors through fromErrorBody, by way of the fromCode helper, or through
 * the named factories, and compare kind, description and the values carried. The last test begins
 * one step earlier, with JSON text, so it covers the path from a response body through
 * ErrorEnvelope to the finished error. No server and no shared state take part, so the tests do
 * not depend on their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KitTestSupport.h"
#include "services/kit/BrindleError.h"

namespace wharfside::kit {
namespace {

using ErrorKind = BrindleError::Kind;

// The message is the same for each code, so a test can tell the service's own text, which shows
// only for an unlisted code, from a text fixed by the kit. Leaving out the last two arguments
// stands for an answer without a wait and without details.
BrindleError fromCode(const std::string& code, std::optional<double> retryAfter = std::nullopt,
                      std::optional<BrindleJSONObject> details = std::nullopt) {
    return BrindleError::fromErrorBody({code, "The service says no.", std::move(details)}, retryAfter);
}

TEST(BrindleErrorCodes, EachCodeGivesItsCaseAndText) {
    struct Case {
        const char* code;
        ErrorKind kind;
        const char* text;
    };
    // The rows pass neither a wait nor details, so rate_limited and storage_file_not_clean appear
    // here with their texts for absent values. The next two tests vary those values.
    const Case cases[] = {
        {"missing_app_key", ErrorKind::missingAppKey, "Missing Brindle application key."},
        {"invalid_app_key", ErrorKind::invalidAppKey, "The Brindle application key is invalid."},
        {"unauthenticated", ErrorKind::unauthenticated, "The session is unauthenticated."},
        {"auth_exchange_invalid", ErrorKind::authExchangeInvalid,
         "The browser login exchange code is invalid or expired."},
        {"email_unverified", ErrorKind::emailUnverified, "Email verification is required."},
        {"invalid_credentials", ErrorKind::invalidCredentials, "The supplied credentials are invalid."},
        {"invalid_passkey", ErrorKind::invalidPasskey, "The passkey could not be verified."},
        {"verification_code_invalid", ErrorKind::verificationCodeInvalid,
         "The verification code is invalid."},
        {"verification_code_expired", ErrorKind::verificationCodeExpired,
         "The verification code has expired."},
        {"verification_code_attempts_exceeded", ErrorKind::verificationCodeAttemptsExceeded,
         "The verification code has too many failed attempts."},
        {"rate_limited", ErrorKind::rateLimited, "Too many requests."},
        {"storage_quota_exceeded", ErrorKind::storageQuotaExceeded, "Storage quota exceeded."},
        {"storage_app_mismatch", ErrorKind::storageAppMismatch, "The storage object belongs to another app."},
        {"storage_upload_forbidden", ErrorKind::storageUploadForbidden,
         "The upload is not available to this user."},
        {"storage_upload_not_pending", ErrorKind::storageUploadNotPending,
         "The upload is no longer pending."},
        {"storage_upload_expired", ErrorKind::storageUploadExpired, "The upload URL expired."},
        {"storage_object_missing", ErrorKind::storageObjectMissing,
         "The uploaded object could not be found."},
        {"storage_upload_verification_failed", ErrorKind::storageUploadVerificationFailed,
         "The uploaded object failed verification."},
        {"storage_file_not_clean", ErrorKind::storageFileNotClean,
         "The file is not clean yet. Current scan status: unknown."},
        // Codes are compared exactly; anything else is the service's own error with its message.
        {"Rate_Limited", ErrorKind::server, "The service says no."},
        {"rate_limited ", ErrorKind::server, "The service says no."},
        {"", ErrorKind::server, "The service says no."},
    };
    for (const auto& c : cases) {
        const BrindleError error = fromCode(c.code);
        EXPECT_EQ(error.kind(), c.kind) << c.code;
        EXPECT_EQ(error.errorDescription(), c.text) << c.code;
        // what() has to agree with errorDescription(), so code that catches the error as a plain
        // exception logs the same text as the one shown to the user.
        EXPECT_STREQ(error.what(), c.text) << c.code;
    }
    // An unlisted code is not lost: the error carries code, message and details, and comparing
    // with the server factory checks all three at once.
    const BrindleJSONObject details{{"field", BrindleJSONValue::string("x")}};
    EXPECT_EQ(fromCode("teapot", std::nullopt, details),
              BrindleError::server("teapot", "The service says no.", details));
}

TEST(BrindleErrorCodes, RateLimitsSayHowLongToWait) {
    const double inf = std::numeric_limits<double>::infinity();
    // The wait is cut toward zero, not rounded: 30.9 gives 30, 0.4 gives 0 and -30.9 gives -30. A
    // wait that is missing, not a number, infinite or too large gives the text without a number.
    // The limit lies between 9.2e18 and 9.3e18, where the signed 64-bit range ends; in C++,
    // converting a double outside the target range to an integer is undefined behaviour, so such
    // values must be sorted out before the conversion.
    const std::pair<std::optional<double>, const char*> cases[] = {
        {30.9, "Too many requests. Retry after 30 seconds."},
        {0.4, "Too many requests. Retry after 0 seconds."},
        {-30.9, "Too many requests. Retry after -30 seconds."},
        {9.2e18, "Too many requests. Retry after 9200000000000000000 seconds."},
        {std::nullopt, "Too many requests."},
        {std::nan(""), "Too many requests."},
        {inf, "Too many requests."},
        {-inf, "Too many requests."},
        {9.3e18, "Too many requests."},
        {-1e19, "Too many requests."},
    };
    for (const auto& [retryAfter, text] : cases) {
        const BrindleError error = fromCode("rate_limited", retryAfter);
        EXPECT_EQ(error.kind(), ErrorKind::rateLimited);
        EXPECT_EQ(error.errorDescription(), text) << (retryAfter ? *retryAfter : -1);
    }
    EXPECT_EQ(fromCode("rate_limited", 30.9), BrindleError::rateLimited(30.9));
    // Equality looks at the wait as well as the kind: both errors are rateLimited, yet a wait of
    // 30 differs from no wait.
    EXPECT_NE(BrindleError::rateLimited(30), BrindleError::rateLimited(std::nullopt));
}

TEST(BrindleErrorCodes, AFileThatIsNotCleanNamesItsScanStatus) {
    // The status is read from the key scan_status, and only a string that matches a known status
    // exactly counts. A number, a capital letter, the key spelled scanStatus, empty details and
    // absent details all end as unknown instead of failing. An extra key such as x does not
    // disturb the lookup.
    const std::pair<std::optional<BrindleJSONObject>, const char*> cases[] = {
        {BrindleJSONObject{{"scan_status", BrindleJSONValue::string("infected")}}, "infected"},
        {BrindleJSONObject{{"scan_status", BrindleJSONValue::string("pending")}, {"x", {}}}, "pending"},
        {BrindleJSONObject{{"scan_status", BrindleJSONValue::number(3)}}, "unknown"},
        {BrindleJSONObject{{"scan_status", BrindleJSONValue::string("Infected")}}, "unknown"},
        {BrindleJSONObject{{"scanStatus", BrindleJSONValue::string("infected")}}, "unknown"},
        {BrindleJSONObject{}, "unknown"},
        {std::nullopt, "unknown"},
    };
    for (const auto& [details, status] : cases) {
        EXPECT_EQ(fromCode("storage_file_not_clean", std::nullopt, details).errorDescription(),
                  "The file is not clean yet. Current scan status: " + std::string(status) + ".")
            << status;
    }
    // Compares the typed status instead of the text: the string failed has to arrive as
    // StorageScanStatus::failed.
    EXPECT_EQ(fromCode("storage_file_not_clean", std::nullopt,
                       BrindleJSONObject{{"scan_status", BrindleJSONValue::string("failed")}}),
              BrindleError::storageFileNotClean(StorageScanStatus::failed));
}

TEST(BrindleErrors, CasesTheClientAndSignInMakeSayWhatHappened) {
    // invalidResponse prints the status it is given, even -1. authFlowFailed puts its reason after
    // a colon and ends with a full stop when there is none. The text of a network error is shown
    // as it stands, while the fields of a validation failure stay out of the description and have
    // to be read from the error itself.
    const std::pair<BrindleError, const char*> cases[] = {
        {BrindleError::invalidResponse(503), "The server returned an unexpected HTTP 503 response."},
        {BrindleError::invalidResponse(-1), "The server returned an unexpected HTTP -1 response."},
        {BrindleError::authFlowFailed("User cancelled"), "The browser login failed: User cancelled"},
        {BrindleError::authFlowFailed(std::nullopt), "The browser login failed."},
        {BrindleError::decodingFailed("Missing key 'id' at <root>: x"),
         "The server response could not be decoded: Missing key 'id' at <root>: x"},
        {BrindleError::network("The request timed out."), "The request timed out."},
        {BrindleError::validationFailed({{"email", {"is taken"}}}), "The request failed validation."},
        {BrindleError(ErrorKind::invalidCallbackURL), "The login callback URL is invalid."},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.errorDescription(), text);

    // Equal when the case and every value are equal.
    EXPECT_NE(BrindleError::server("c", "m", BrindleJSONObject{{"a", BrindleJSONValue::number(1)}}),
              BrindleError::server("c", "m", BrindleJSONObject{{"a", BrindleJSONValue::number(2)}}));
    // Absent details and empty details are different values, so these two errors are not equal
    // although both have nothing to show.
    EXPECT_NE(BrindleError::server("c", "m", std::nullopt),
              BrindleError::server("c", "m", BrindleJSONObject{}));
    // Both carry the same text x; the kind alone keeps them apart.
    EXPECT_NE(BrindleError::network("x"), BrindleError::decodingFailed("x"));
    EXPECT_NE(BrindleError::validationFailed({{"email", {"a"}}}),
              BrindleError::validationFailed({{"email", {"b"}}}));
    EXPECT_EQ(BrindleError(ErrorKind::unauthenticated), fromCode("unauthenticated"));
}

TEST(BrindleErrorBodies, DetailsAndFieldNamesKeepTheServicesKeys) {
    // The inner key scan_status has to survive decoding unchanged, because fromErrorBody looks for
    // exactly this spelling. If decoding turned it into scanStatus, the status would come out as
    // unknown, as the table of scan statuses shows.
    const auto envelope = decodeKit<ErrorEnvelope>(
        R"({"error":{"code":"storage_file_not_clean","message":"Not yet","details":{"scan_status":"scanning","retry_in":5}}})");
    EXPECT_EQ(envelope.error.details->count("scan_status"), 1u);
    EXPECT_EQ(BrindleError::fromErrorBody(envelope.error, std::nullopt),
              BrindleError::storageFileNotClean(StorageScanStatus::scanning));
    EXPECT_EQ(decodeKit<ErrorEnvelope>(encodeKit(envelope)), envelope);
    // An explicit null counts as no details; it is neither a decoding failure nor an empty object.
    EXPECT_EQ(
        decodeKit<ErrorEnvelope>(R"({"error":{"code":"c","message":"m","details":null}})").error.details,
        std::nullopt);

    // The keys under errors are the service's field names, not members of a type, so first_name
    // must not be respelled. Each field keeps its messages as a list in the order they were sent.
    const auto validation = decodeKit<ValidationErrorEnvelope>(
        R"({"message":"Invalid.","errors":{"first_name":["is required"],"email":["is taken","is long"]}})");
    EXPECT_EQ(validation.errors, (std::map<std::string, std::vector<std::string>>{
                                     {"first_name", {"is required"}}, {"email", {"is taken", "is long"}}}));
    // A missing errors member gives nullopt and an empty one gives an empty map, so a caller can
    // tell the two answers apart.
    EXPECT_EQ(decodeKit<ValidationErrorEnvelope>(R"({"message":"Invalid."})").errors, std::nullopt);
    EXPECT_EQ(decodeKit<ValidationErrorEnvelope>(R"({"message":"Invalid.","errors":{}})").errors,
              (std::map<std::string, std::vector<std::string>>{}));

    // A failure names the place where it was found: the missing code is reported at error, the
    // object that lacks it, and text that is not JSON at all is reported at the root.
    kittest::expectFailure<ErrorEnvelope>(R"({"error":{"message":"m"}})",
                                          {DecodeError::Kind::KeyNotFound, "error"});
    kittest::expectFailure<ErrorEnvelope>("<html>", {DecodeError::Kind::DataCorrupted, "<root>"});
}

}  // namespace
}  // namespace wharfside::kit
