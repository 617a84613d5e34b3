/*
 * Feeds JSON text to decodeKit and compares the resulting value, or the failure's kind, path and
 * message, with the expected one; encodeKit is checked in the other direction. The stored-file
 * tests start from the record fileWith builds and add the members they are about. Written text is
 * mostly compared character by character, so key order, escaped slashes and omitted members are
 * part of what is fixed here. Round trips then show that a written value reads back as an equal
 * one.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "services/kit/StorageModels.h"

namespace wharfside::kit {
namespace {

using kittest::expectFailure;
using Kind = DecodeError::Kind;

// A stored file's record with the given members after the ones every record needs.
std::string fileWith(std::string_view members) {
    // The object stays open after these four members and is closed on return. Empty members add no
    // comma, because a comma before the closing brace would make the text invalid JSON. Callers
    // pass members without a comma at either end.
    std::string text = R"({"id":"f1","app":"wharfside","name":"a.txt","scan_status":"clean")";
    if (!members.empty()) text += "," + std::string(members);
    return text + "}";
}

// Fills in the members that a test about the type or the metadata is not interested in. It is a
// plain pointer, so the other operand of a + has to be a std::string.
constexpr const char* kSizeAndChecksum = R"("size":3,"checksum":"abc")";

TEST(StorageFileCoding, EachOfTwoKeysMayCarryAValue) {
    // The first key wins when it holds a string. A null or a value of another type under it falls
    // through to the second key: "mime":7 with "mime_type":"text/plain" reads as text/plain.
    const std::pair<std::string, const char*> read[] = {
        {R"("mime_type":"text/plain")", "text/plain"},
        {R"("mimeType":"text/plain")", "text/plain"},
        {R"("mime":"text/markdown","mime_type":"text/plain")", "text/markdown"},
        {R"("mime":null,"mime_type":"text/plain")", "text/plain"},
        {R"("mime":7,"mime_type":"text/plain")", "text/plain"},
        // Two keys that read as one name: the later one counts.
        {R"("mime_type":"text/plain","mimeType":"text/html")", "text/html"},
    };
    for (const auto& [members, mime] : read)
        EXPECT_EQ(decodeKit<StorageFile>(fileWith(members + "," + kSizeAndChecksum)).mime, mime) << members;

    // The size and the checksum have a second key too. Neither first key is present here, so both
    // values must come from size_bytes and checksum_sha256.
    const auto sized =
        decodeKit<StorageFile>(fileWith(R"("mime":"m","size_bytes":12,"checksum_sha256":"c")"));
    EXPECT_EQ(sized.size, 12);
    EXPECT_EQ(sized.checksum, "c");

    struct Case {
        std::string members;
        kittest::Failure failure;
    };
    // The kind tells what went wrong. A key that is there without a usable value gives
    // ValueNotFound at that member, while no key at all gives KeyNotFound at the root. The text
    // "3" is not converted to a number. Messages spell the second key in camel case,
    // checksumSha256, although the JSON has checksum_sha256.
    const Case failing[] = {
        {R"("mime":null,"size":3,"checksum":"abc")", {Kind::ValueNotFound, "mime"}},
        {R"("mime":null,"mime_type":1,"size":3,"checksum":"abc")", {Kind::ValueNotFound, "mime"}},
        {R"("mime":"m","size":"3","checksum":"abc")", {Kind::TypeMismatch, "size"}},
        {R"("mime":"m","size":3)",
         {Kind::KeyNotFound, "<root>", "No value found for any of: checksum, checksumSha256."}},
        {R"("size":3,"checksum":"abc")",
         {Kind::KeyNotFound, "<root>", "No value found for any of: mime, mimeType."}},
    };
    for (const auto& c : failing) expectFailure<StorageFile>(fileWith(c.members), c.failure);
}

TEST(StorageFileCoding, MetadataIsReadLeniently) {
    // An empty map and no metadata are different results: {} and [] give an empty object, null and
    // an absent key give nullopt. Keys inside the metadata keep their spelling at every depth, so
    // a_b must not turn into aB.
    const std::pair<std::string, std::optional<BrindleJSONObject>> read[] = {
        {R"("metadata":{})", BrindleJSONObject{}},
        {R"("metadata":[])", BrindleJSONObject{}},
        {R"("metadata":null)", std::nullopt},
        {"", std::nullopt},
        {R"("metadata":{"snake_key":1,"nested":{"a_b":[true,null]}})",
         BrindleJSONObject{{"snake_key", BrindleJSONValue::number(1)},
                           {"nested", BrindleJSONValue::object(
                                          {{"a_b", BrindleJSONValue::array({BrindleJSONValue::boolean(true),
                                                                            BrindleJSONValue::null()})}})}}},
    };
    for (const auto& [members, metadata] : read) {
        // The row with empty members is the one for the absent key, so the separating comma has to
        // go with it.
        const std::string text = fileWith(std::string(kSizeAndChecksum) + ",\"mime\":\"m\"" +
                                          (members.empty() ? "" : "," + members));
        EXPECT_EQ(decodeKit<StorageFile>(text).metadata, metadata) << members;
    }
    // All four are valid JSON of the wrong shape. "[1]" shows that the array form is accepted only
    // when it is empty.
    for (const char* metadata : {"[1]", R"("x")", "3", "true"}) {
        expectFailure<StorageFile>(
            fileWith(std::string(kSizeAndChecksum) + R"(,"mime":"m","metadata":)" + metadata),
            {Kind::TypeMismatch, "metadata", "Expected metadata to be an object, null, or an empty array."});
    }
}

TEST(StorageFileCoding, OnlyTheFirstKeysAreWrittenAndMapKeysStayAsTheyCame) {
    // Every value with two keys comes in under its second one here, so the text below proves that
    // writing goes back to mime, size and checksum.
    const auto file = decodeKit<StorageFile>(fileWith(
        R"("mime_type":"text/plain","size_bytes":3,"checksum_sha256":"abc","scanned_at":"2025-03-01T12:00:00.5Z","metadata":{"snake_key":"v","camelKey":2})"));
    // Keys come out sorted, in the metadata as well, and a slash is written as \/. The half second
    // of scanned_at is dropped: 12:00:00.5Z becomes 12:00:00Z.
    EXPECT_EQ(
        encodeKit(file),
        R"({"app":"wharfside","checksum":"abc","id":"f1","metadata":{"camelKey":2,"snake_key":"v"},)"
        R"("mime":"text\/plain","name":"a.txt","scan_status":"clean","scanned_at":"2025-03-01T12:00:00Z","size":3})");
    // The value read back holds 12:00:00 where the first one holds 12:00:00.5. Without copying
    // that field over, the comparison would fail on the fraction alone.
    StorageFile roundTrip = decodeKit<StorageFile>(encodeKit(file));
    roundTrip.scannedAt = file.scannedAt;  // written in whole seconds
    EXPECT_EQ(roundTrip, file);
}

TEST(StorageFileCoding, AnUnknownStateOrApplicationFailsTheWholeListing) {
    const std::string good = fileWith(kSizeAndChecksum + std::string(R"(,"mime":"m")"));
    EXPECT_EQ(decodeKit<std::vector<StorageFile>>("[" + good + "]").size(), 1u);
    std::string badStatus = good;
    // The quotes belong to the search, so a whole value is matched; 7 and 11 are the lengths of
    // "clean" and "wharfside" with their quotes. If fileWith stopped writing these values, find
    // would return npos and replace would throw.
    badStatus.replace(badStatus.find("\"clean\""), 7, "\"quarantined\"");
    std::string badApp = good;
    badApp.replace(badApp.find("\"wharfside\""), 11, "\"seaglass\"");
    // The valid record at index 0 does not save the listing. The path counts from zero and names
    // the member in camel case, scanStatus, not by its JSON key.
    expectFailure<std::vector<StorageFile>>(
        "[" + good + "," + badStatus + "]",
        {Kind::DataCorrupted, "Index 1.scanStatus",
         "Cannot initialize StorageScanStatus from invalid String value quarantined"});
    expectFailure<std::vector<StorageFile>>("[" + badApp + "]", {Kind::DataCorrupted, "Index 0.app"});
}

TEST(UploadSlotCoding, HeaderNamesAreSentExactlyAsNamed) {
    // The record's own keys are translated to members, but the keys of the headers map are data.
    // content_type must stay as it is, since it is sent as a header name.
    const auto slot = decodeKit<UploadSlot>(
        R"({"upload_id":"up1","presigned_put_url":"https://bucket.example/o?X-Amz-Signature=s%2Fx","expires_at":"2025-03-01T12:00:00Z",)"
        R"("headers":{"X-Amz-Meta-A":"1","content_type":"text/plain"}})");
    EXPECT_EQ(slot.headers,
              (std::map<std::string, std::string>{{"X-Amz-Meta-A", "1"}, {"content_type", "text/plain"}}));
    const std::string written = encodeKit(slot);
    // Searching for a part leaves the rest of the text open and pins just the two values at risk.
    // The signature's %2F must survive undecoded; \/ is merely JSON's escape for a slash and reads
    // back as one.
    EXPECT_NE(written.find(R"("headers":{"X-Amz-Meta-A":"1","content_type":"text\/plain"})"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find(R"("presigned_put_url":"https:\/\/bucket.example\/o?X-Amz-Signature=s%2Fx")"),
              std::string::npos)
        << written;
    EXPECT_EQ(decodeKit<UploadSlot>(written), slot);
    // A number is not turned into a header's text, and the path reaches down to the key inside the
    // map.
    expectFailure<UploadSlot>(
        R"({"upload_id":"u","presigned_put_url":"https://b.example","expires_at":"2025-03-01T12:00:00Z","headers":{"A":1}})",
        {Kind::TypeMismatch, "headers.A"});
}

TEST(BrindleJSONValueCoding, EachJSONFormHasItsOwnCase) {
    const auto value = decodeKit<BrindleJSONValue>(R"([true, 1, "1", null, {"k": 2.5}, []])");
    const auto* elements = value.arrayValue();
    // Ends the test before a null pointer is dereferenced below; the size check does the same for
    // the indexing.
    ASSERT_TRUE(elements);
    ASSERT_EQ(elements->size(), 6u);
    EXPECT_EQ((*elements)[0], BrindleJSONValue::boolean(true));
    EXPECT_EQ((*elements)[1], BrindleJSONValue::number(1));
    EXPECT_EQ((*elements)[2], BrindleJSONValue::string("1"));
    EXPECT_TRUE((*elements)[3].isNull());
    EXPECT_EQ((*elements)[4], BrindleJSONValue::object({{"k", BrindleJSONValue::number(2.5)}}));
    EXPECT_EQ((*elements)[5], BrindleJSONValue::array({}));
    // A whole number is written without a fraction, 1 and not 1.0, and the elements keep their
    // order.
    EXPECT_EQ(encodeKit(value), R"([true,1,"1",null,{"k":2.5},[]])");

    // Values of different forms are never equal here, even when they look alike, and containers
    // are compared by their content. Numbers are compared by value, so 1.0 equals 1.
    EXPECT_NE(BrindleJSONValue::number(1), BrindleJSONValue::boolean(true));
    EXPECT_NE(BrindleJSONValue::number(1), BrindleJSONValue::string("1"));
    EXPECT_NE(BrindleJSONValue::object({{"a", {}}}), BrindleJSONValue::object({{"b", {}}}));
    EXPECT_NE(BrindleJSONValue::array({{}}), BrindleJSONValue::array({}));
    EXPECT_EQ(decodeKit<BrindleJSONValue>("1.0"), decodeKit<BrindleJSONValue>("1"));
}

TEST(StorageChangeCoding, ChangeRecordsAndAccountAnswersUseTheSameKeys) {
    EXPECT_EQ(
        decodeKit<FileScanCompletedChange>(
            R"({"type":"file.scan_completed","file_id":"f1","app":"wharfside","status":"infected","scanned_at":"2025-03-01T12:00:00Z"})"),
        (FileScanCompletedChange{"file.scan_completed", "f1", AppIdentifier::wharfside,
                                 StorageScanStatus::infected, *Date::parseIso8601("2025-03-01T12:00:00Z")}));
    const auto created = decodeKit<FileCreatedChange>(
        R"({"type":"file.created","file_id":"f1","app":"bramlet","size":null,"created_at":"2025-03-01T12:00:00Z"})");
    // A null size is accepted and reads as no value, whereas the deletion record below fails
    // because a key it needs is absent.
    EXPECT_EQ(created.size, std::nullopt);
    EXPECT_EQ(created.app, AppIdentifier::bramlet);
    expectFailure<FileDeletedChange>(R"({"type":"file.deleted","file_id":"f1","app":"wharfside"})",
                                     {Kind::KeyNotFound, "<root>"});

    const auto deletion = decodeKit<ScheduledDeletion>(
        R"({"id":"d","status":"scheduled","scheduled_for":"2025-04-01T00:00:00Z","cancel_url":"https://brindle.example/c/1"})");
    EXPECT_EQ(deletion.cancelUrl, QUrl("https://brindle.example/c/1"));
    EXPECT_EQ(decodeKit<ScheduledDeletion>(encodeKit(deletion)), deletion);
    // An optional member without a value is left out of the text, not written as null.
    EXPECT_EQ(encodeKit(ScheduledExport{"e", "job-1", "queued", std::nullopt}),
              R"({"id":"e","job_id":"job-1","status":"queued"})");
}

}  // namespace
}  // namespace wharfside::kit
