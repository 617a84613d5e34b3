/*
 * Checks how the sign-in models are read from and written to JSON, including the exact failure for
 * bad input. Good input is decoded with `decodeKit`, and several values are encoded and decoded
 * again to show that nothing is lost. Bad input goes through `expectFailure`, which compares the
 * error kind, the coding path and, where one is given, the description.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "services/kit/SignInModels.h"

namespace wharfside::kit {
namespace {

using kittest::expectFailure;
using Kind = DecodeError::Kind;

TEST(DeviceCoding, TheIdIsTextOrAWholeNumber) {
    // Whole numbers become their decimal text. The last value is the largest signed 64-bit
    // integer; a detour through `double` would round it to 9223372036854775808.
    const std::pair<const char*, const char*> read[] = {
        {R"("42")", "42"}, {"42", "42"}, {"-7", "-7"}, {"9223372036854775807", "9223372036854775807"}};
    for (const auto& [id, expected] : read)
        EXPECT_EQ(decodeKit<Device>(std::string(R"({"current":false,"id":)") + id + "}").id, expected) << id;

    struct Case {
        const char* text;
        kittest::Failure failure;
    };
    // The path depends on what is wrong. A value that is present but unusable is reported at its
    // key, `id`, while a missing key is reported at the object that should hold it, here `<root>`.
    // The kinds differ as well: 4.5 is a number but not a whole one (`DataCorrupted`), while
    // `true` is no number or text at all (`TypeMismatch`).
    const Case failing[] = {
        {R"({"current":false,"id":4.5})", {Kind::DataCorrupted, "id"}},
        {R"({"current":false,"id":null})", {Kind::ValueNotFound, "id"}},
        {R"({"current":false,"id":true})", {Kind::TypeMismatch, "id"}},
        {R"({"current":false})", {Kind::KeyNotFound, "<root>"}},
        {R"({"id":"d"})", {Kind::KeyNotFound, "<root>"}},
    };
    for (const auto& c : failing) expectFailure<Device>(c.text, c.failure);

    // Written, the id is always text.
    EXPECT_EQ(encodeKit(decodeKit<Device>(R"({"current":true,"id":42})")), R"({"current":true,"id":"42"})");
}

TEST(DeviceCoding, OptionalFieldsAndForeignApplications) {
    const Device device = decodeKit<Device>(
        R"({"id":"d1","current":true,"app_identifier":"Seaglass","last_used_at":"2025-03-01T12:00:00Z"})");
    // The identifier is kept as plain text, so a device of an application that this kit doesn't
    // know still decodes.
    EXPECT_EQ(device.appIdentifier, "Seaglass");
    EXPECT_EQ(device.deviceName, std::nullopt);
    EXPECT_EQ(device.abilities, std::nullopt);
    EXPECT_TRUE(device.lastUsedAt);
    // `device_name` and `name` are separate keys; `Mac` must not end up in `deviceName`.
    const Device full = decodeKit<Device>(
        R"({"id":"d1","current":true,"device_name":"Studio","abilities":["*"],"name":"Mac"})");
    EXPECT_EQ(full.deviceName, "Studio");
    EXPECT_EQ(full.abilities, std::vector<std::string>{"*"});
    EXPECT_EQ(decodeKit<Device>(encodeKit(full)), full);
}

TEST(SignInAnswerCoding, AnswersAreReadFromTheirSnakeCaseKeys) {
    const auto success = decodeKit<AuthSuccess>(
        R"({"user":{"id":"u","email":"e"},"token":{"type":"bearer","plain_text_token":"1|abc"}})");
    EXPECT_EQ(success.token.plainTextToken, "1|abc");
    EXPECT_EQ(decodeKit<AuthSuccess>(encodeKit(success)), success);
    // Equality has to reach into the nested token: changing only its type makes the answers
    // differ.
    AuthSuccess otherType = success;
    otherType.token.type = "personal";
    EXPECT_NE(success, otherType);

    EXPECT_EQ(decodeKit<RegistrationPending>(R"({"user_id":"u-9","requires_verification":true})"),
              (RegistrationPending{"u-9", true}));
    // This compares the raw text, so it also fixes the format: no spaces, and
    // `requires_verification` ahead of `user_id`.
    EXPECT_EQ(encodeKit(RegistrationPending{"u-9", true}),
              R"({"requires_verification":true,"user_id":"u-9"})");
    EXPECT_EQ(decodeKit<EmailCodeIssued>(R"({"requires_code":false})"), EmailCodeIssued{false});
    EXPECT_EQ(decodeKit<CodeRetry>(R"({"authenticated":false,"requires_code":false})"),
              (CodeRetry{false, false}));
    expectFailure<CodeRetry>(R"({"requires_code":false})", {Kind::KeyNotFound, "<root>"});

    const auto start = decodeKit<BrowserLoginStart>(
        R"({"login_url":"https://brindle.example/login?flow=f1","flow_id":"f1","expires_at":"2025-03-01T12:10:00Z"})");
    EXPECT_EQ(start.loginUrl, QUrl("https://brindle.example/login?flow=f1"));
    EXPECT_EQ(decodeKit<BrowserLoginStart>(encodeKit(start)), start);
    // Coding paths use the member name, `loginUrl`, and not the wire key, `login_url`. The value
    // has the right JSON type, so the failure is `DataCorrupted` and not `TypeMismatch`.
    expectFailure<BrowserLoginStart>(
        R"({"login_url":"not a url","flow_id":"f1","expires_at":"2025-03-01T12:10:00Z"})",
        {Kind::DataCorrupted, "loginUrl"});
    // A string of digits is not taken as a time. The description is compared here too and must
    // quote the rejected text.
    expectFailure<BrowserLoginStart>(
        R"({"login_url":"https://b.example","flow_id":"f1","expires_at":"1740830400"})",
        {Kind::DataCorrupted, "expiresAt", "Invalid ISO-8601 date: 1740830400"});

    const auto link = decodeKit<DashboardLoginLink>(
        R"({"dashboard_url":"https://brindle.example/d?t=1","expires_at":"2025-03-01T12:10:00Z"})");
    EXPECT_EQ(link.dashboardUrl, QUrl("https://brindle.example/d?t=1"));
}

TEST(SignInAnswerCoding, PasskeysKeepAnEmptyTransportList) {
    const auto withEmpty = decodeKit<Passkey>(R"({"id":"p","name":"Key","transports":[]})");
    const auto without = decodeKit<Passkey>(R"({"id":"p","name":"Key"})");
    // An empty list and a missing key are different states: `[]` is read as a set but empty
    // optional, compares unequal to an unset one, and is written back as `[]`.
    EXPECT_EQ(withEmpty.transports, std::vector<std::string>{});
    EXPECT_NE(withEmpty, without);
    EXPECT_EQ(encodeKit(withEmpty), R"({"id":"p","name":"Key","transports":[]})");
    // List positions in a path count from zero, so the number 3, the second entry, is `Index 1`.
    expectFailure<Passkey>(R"({"id":"p","name":"Key","transports":["usb",3]})",
                           {Kind::TypeMismatch, "transports.Index 1"});
}

TEST(SignInAnswerCoding, DashboardDestinationsAreCaseSensitive) {
    EXPECT_EQ(decodeKit<DashboardDestination>(R"("packages")"), DashboardDestination::packages);
    // The input is a bare JSON string with no object around it, so the failure sits at `<root>`.
    expectFailure<DashboardDestination>(R"("Packages")", {Kind::DataCorrupted, "<root>"});
}

}  // namespace
}  // namespace wharfside::kit
