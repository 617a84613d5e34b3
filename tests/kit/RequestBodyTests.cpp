/*
 * Checks both directions of the wire format in memory, without a server. For requests, a body
 * struct is encoded to text by `RequestBody`, parsed back into a `QJsonObject` and compared with
 * expected JSON that went through the same parser, so key order and spacing do not count but key
 * names, values and absent keys do. For responses, literal JSON goes through `decodeKit`, and the
 * tests look at the resulting value or at the `DecodeError`. Text that depends on exact spelling,
 * such as a large number, is checked before it is parsed.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "services/kit/APIClient.h"
#include "services/kit/RequestBodies.h"
#include "services/kit/ResponseEnvelopes.h"

namespace wharfside::kit {
namespace {

// A parse error is recorded without stopping the test: `fromJson` then gives a null document,
// whose `object()` is empty, and the later comparison still runs.
QJsonObject object(const std::string& text) {
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

template <class T>
QJsonObject written(const T& body) {
    return object(RequestBody(body).encode());
}

// The two sets differ in the device name and in the fingerprint, so an expected body shows which
// one was used: `f1` comes with `device_name`, `f2` without it.
const DeviceFields kNamed{"Studio", "f1", AppIdentifier::wharfside, std::vector<std::string>{"*"}};
const DeviceFields kUnnamed{std::nullopt, "f2", AppIdentifier::wharfside, std::vector<std::string>{"*"}};

TEST(RequestBodies, AreWrittenWithTheirWireKeysAndWithoutAbsentFields) {
    const std::vector<std::pair<QJsonObject, std::string>> cases = {
        {written(DashboardLoginLinkRequest{}), "{}"},
        {written(DashboardLoginLinkRequest{DashboardDestination::billing}), R"({"destination":"billing"})"},
        {written(PasskeyRegistrationOptionsRequest{}), "{}"},
        {written(LoginRequest{"a@example.org", LoginRequest::Mode::emailCode, std::nullopt, kUnnamed}),
         R"({"email":"a@example.org","mode":"email_code","device_fingerprint":"f2","app_identifier":"wharfside","abilities":["*"]})"},
        {written(LoginRequest{"a@example.org", LoginRequest::Mode::password, "pw", kNamed}),
         R"({"email":"a@example.org","mode":"password","password":"pw","device_name":"Studio","device_fingerprint":"f1","app_identifier":"wharfside","abilities":["*"]})"},
        {written(BrowserLoginStartRequest{std::nullopt, QUrl("wharfside://auth/callback"), kUnnamed}),
         R"({"callback_url":"wharfside://auth/callback","device_fingerprint":"f2","app_identifier":"wharfside","abilities":["*"]})"},
        {written(BrowserLoginExchangeRequest{"", std::nullopt, DeviceFields{}}),
         R"({"code":"","app_identifier":"wharfside"})"},
        {written(RegisterRequest{"a@x", std::nullopt, "Ann", "cf-token", kUnnamed}),
         R"({"email":"a@x","name":"Ann","cf_turnstile_response":"cf-token","device_fingerprint":"f2","app_identifier":"wharfside","abilities":["*"]})"},
        {written(VerifyEmailRequest{"a@x", "123", kUnnamed}),
         R"({"email":"a@x","code":"123","device_fingerprint":"f2","app_identifier":"wharfside","abilities":["*"]})"},
        {written(ResendVerificationRequest{"a@x"}), R"({"email":"a@x"})"},
        {written(LoginCodeRequest{"a@x", "9", kNamed}),
         R"({"email":"a@x","code":"9","device_name":"Studio","device_fingerprint":"f1","app_identifier":"wharfside","abilities":["*"]})"},
        {written(PasskeyLoginOptionsRequest{"a@x"}), R"({"email":"a@x"})"},
        {written(PasskeyLoginVerifyRequest("cred+/=", std::nullopt, {"auth\u00e9", "{\"c\":1}", "sig"},
                                           AppIdentifier::bramlet)),
         R"({"credential_id":"cred+/=","type":"public-key","response":{"authenticator_data":"auth\u00e9","client_data_json":"{\"c\":1}","signature":"sig"},"app_identifier":"bramlet"})"},
        {written(PasskeyRegistrationVerifyRequest(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                  {"cd", "ao", std::nullopt})),
         R"({"type":"public-key","response":{"client_data_json":"cd","attestation_object":"ao"}})"},
        {written(PasskeyRegistrationVerifyRequest("c", "i", "r", "Key",
                                                  {"cd", "ao", std::vector<std::string>{"usb"}})),
         R"({"credential_id":"c","id":"i","raw_id":"r","type":"public-key","name":"Key","response":{"client_data_json":"cd","attestation_object":"ao","transports":["usb"]}})"},
        {written(CreateUploadRequest{AppIdentifier::wharfside, "big.iso", 5368709120,
                                     "application/octet-stream", "abc", std::nullopt}),
         R"({"app":"wharfside","name":"big.iso","size":5368709120,"mime":"application/octet-stream","checksum":"abc"})"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, object(expected)) << expected;
}

TEST(RequestBodies, KeepLargeSizesAndTheCallbackExactly) {
    // The encoded text itself is searched, because parsing would hide a change of notation:
    // `5.36870912e+09` reads back as the same number but is not the integer the body must contain.
    const std::string text =
        RequestBody(CreateUploadRequest{AppIdentifier::wharfside, "n", 5368709120, "m", "c", "shelf"})
            .encode();
    EXPECT_NE(text.find("\"size\":5368709120"), std::string::npos) << text;
    const auto start = written(BrowserLoginStartRequest{"a@x", QUrl("wharfside://auth/callback"), kNamed});
    EXPECT_EQ(start["callback_url"].toString(), "wharfside://auth/callback");
    // The lookup goes by wire spelling, not by enumerator name. A spelling it doesn't know gives
    // `nullopt` and does not throw.
    EXPECT_EQ(fromRaw<LoginRequest::Mode>("email_code"), LoginRequest::Mode::emailCode);
    EXPECT_EQ(fromRaw<LoginRequest::Mode>("emailCode"), std::nullopt);
}

TEST(ResponseEnvelopes, ReadTheirPayloads) {
    EXPECT_TRUE(decodeKit<PasskeyListEnvelope>(R"({"passkeys":[]})").passkeys.empty());
    // Keys the envelope doesn't know, such as `extra`, are ignored.
    EXPECT_TRUE(decodeKit<DeviceListEnvelope>(R"({"devices":[],"extra":1})").devices.empty());
    EXPECT_TRUE(decodeKit<DataEnvelope<std::vector<StorageFile>>>(R"({"data":[]})").data.empty());

    // `meta` itself is required, but both cursors in it are optional. An empty `meta` reads as two
    // unset cursors, a null cursor is accepted, and leaving `meta` out throws.
    const auto page = decodeKit<StorageFileCollectionEnvelope>(R"({"data":[],"meta":{}})");
    EXPECT_EQ(page.meta.nextCursor, std::nullopt);
    EXPECT_EQ(page.meta.prevCursor, std::nullopt);
    EXPECT_EQ(decodeKit<StorageFileCollectionEnvelope>(
                  R"({"data":[],"meta":{"next_cursor":null,"prev_cursor":"p"}})")
                  .meta.prevCursor,
              "p");
    EXPECT_THROW(decodeKit<StorageFileCollectionEnvelope>(R"({"data":[]})"), DecodeError);

    const auto changes = decodeKit<StorageChangesEnvelope>(
        R"({"data":[{"type":"file.created","file_id":"f","app":"bramlet"}],"meta":{"cursor":"2025-01-31T12:00:00Z"}})");
    ASSERT_EQ(changes.data.size(), 1u);
    // The six `{}` are the fields the JSON does not mention; they must compare equal to default
    // values.
    EXPECT_EQ(changes.data[0],
              (StorageChangeDTO{"file.created", "f", AppIdentifier::bramlet, {}, {}, {}, {}, {}, {}}));
    // One bad part fails the whole envelope: an `app` outside the known identifiers, a `status`
    // that is not recognised, or a `meta` without its cursor, which is required here, unlike in
    // the file listing.
    for (
        const char* bad :
        {R"({"data":[{"type":"t","file_id":"f","app":"other"}],"meta":{"cursor":"2025-01-31T12:00:00Z"}})",
         R"({"data":[{"type":"t","file_id":"f","app":"wharfside","status":"odd"}],"meta":{"cursor":"2025-01-31T12:00:00Z"}})",
         R"({"data":[],"meta":{}})"})
        EXPECT_THROW(decodeKit<StorageChangesEnvelope>(bad), DecodeError) << bad;
}

TEST(ResponseEnvelopes, ACodeAnswerIsASignInElseARetry) {
    // This answer also carries both keys of a `CodeRetry`, so it would fit either alternative. The
    // sign-in has to win, or the token would be lost.
    const auto success = decodeKit<LoginCodeResult>(
        R"({"user":{"id":"u","email":"e@x"},"token":{"type":"Bearer","plain_text_token":"t"},"authenticated":true,"requires_code":false})");
    ASSERT_TRUE(std::holds_alternative<AuthSuccess>(success));
    EXPECT_EQ(std::get<AuthSuccess>(success).token.plainTextToken, "t");
    const auto retry = decodeKit<LoginCodeResult>(R"({"authenticated":false,"requires_code":true})");
    EXPECT_EQ(std::get<CodeRetry>(retry), (CodeRetry{false, true}));
    try {
        // An empty object fits neither alternative. The error that comes out is the one about the
        // retry shape, naming `authenticated`, and not one about a missing `user` or `token`.
        decodeKit<LoginCodeResult>("{}");
        ADD_FAILURE() << "{} was read";
    } catch (const DecodeError& error) {
        EXPECT_EQ(error.kind(), DecodeError::Kind::KeyNotFound);
        EXPECT_EQ(error.subject(), "authenticated");
    }
}

}  // namespace
}  // namespace wharfside::kit
