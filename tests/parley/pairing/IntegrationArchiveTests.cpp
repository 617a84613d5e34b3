/*
 * Checks how a list of pairing records becomes archive bytes and comes back, and which input is
 * refused. A stored fixture and a round trip through encode and decode cover good input. A table
 * of texts covers refusals, where the expected ParleyError separates a broken archive from a
 * record that breaks a rule of its own. checkRecords is then called directly on built lists to pin
 * the order of its checks. The tests share nothing but small helpers, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "TestPaths.h"
#include "../IntegrationTestSupport.h"
#include "../ParleyTestSupport.h"
#include "parley/pairing/IntegrationArchive.h"
#include "platform/JsonText.h"

namespace wharfside::parley {
namespace {

using testing::numberedRecord;
using testing::numberedRecords;
using testing::parleyFailureOf;

Bytes fixture(const char* name) {
    QFile file(QString(WHARFSIDE_FIXTURES_DIR) + "/parley/" + name);
    file.open(QIODevice::ReadOnly);
    return bytesFromString(file.readAll().toStdString());
}

Bytes archiveText(const std::string& text) {
    return bytesFromString(text);
}

TEST(IntegrationArchive, readsAStoredArchiveValueByValueInItsOrder) {
    const auto records = IntegrationArchive::decode(fixture("pairing-archive.json"));
    ASSERT_EQ(records.size(), 2u);
    const auto& tidewalk = records[0];
    EXPECT_EQ(tidewalk.credential.id().toString(), "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    EXPECT_EQ(tidewalk.credential.secret(), Bytes(32, 4));
    EXPECT_EQ(tidewalk.providerBundleID, "corvane.wharfSide");
    EXPECT_EQ(tidewalk.label, "Tidewalk");
    EXPECT_EQ(tidewalk.replacesID, std::nullopt);
    EXPECT_EQ(tidewalk.scopes, (std::set<std::string>{"wharfside.docks.read", "wharfside.docks.observe"}));
    EXPECT_EQ(tidewalk.consumerIdentity, (AppIdentity{"com.brindle.Tidewalk", "TX4Q7LM2HZ"}));
    // The second was written with a lower-case id and keys of a later copy, which are ignored.
    const auto& other = records[1];
    // toString gives upper case although the archive held this id in lower case.
    EXPECT_EQ(other.credential.id().toString(), "7D444840-9DC0-11D1-B245-5FFDCE74FAD2");
    EXPECT_EQ(other.label, std::nullopt);
    // The replaced record stands in the same list, so decode accepts a replacesID that points at a
    // record still held.
    EXPECT_EQ(other.replacesID, tidewalk.credential.id());
    EXPECT_EQ(other.scopes, (std::set<std::string>{"wharfside.docks.control"}));
    EXPECT_EQ(other.consumerIdentity, std::nullopt);
}

TEST(IntegrationArchive, writesVersionTwoAndReadsItsOwnArchiveBack) {
    // Record 2 comes before record 1 on purpose: if encode or decode sorted the list, the
    // comparison below would fail.
    const auto records = std::vector{numberedRecord(2), numberedRecord(1)};
    const auto written = IntegrationArchive::encode(records);
    const Json json = parseJson(stringFromBytes(written));
    // Two top-level keys and no more, so a key added to the format has to be added here too.
    EXPECT_EQ(json.size(), 2u);
    EXPECT_EQ(json["version"], 2);
    EXPECT_EQ(json["records"].size(), 2u);
    EXPECT_EQ(IntegrationArchive::decode(written), records) << "the stored order is kept";
    EXPECT_EQ(IntegrationArchive::decode(IntegrationArchive::encode({})), std::vector<PairingRecord>{});
}

TEST(IntegrationArchive, refusesWhatIsNoArchiveOfThisVersion) {
    const std::string record = stringFromBytes(fixture("pairing-record.json"));
    // The smallest good archive, 26 bytes long. With a limit of 131072 it is padded by 131046
    // spaces to land exactly on the limit, and one more space goes over it.
    const std::string good = R"({"version":2,"records":[]})";
    // Exactly at the limit with white space after the object, which JSON allows.
    std::string atLimit = good + std::string(IntegrationArchive::kMaximumBytes - good.size(), ' ');
    // One input and its outcome; a failure of nullopt means that decode must accept the text.
    struct Case {
        const char* name;
        std::string text;
        std::optional<ParleyError> failure;
    };
    // The version must be the number 2, not the text "2", and both older and newer numbers are
    // refused. The record listed twice is taken from a fixture, so the repeated id is what the
    // case is about.
    const Case cases[] = {
        {"131072 bytes", atLimit, std::nullopt},
        {"131073 bytes", atLimit + " ", ParleyError::credentialStorage},
        {"version 1", R"({"version":1,"records":[]})", ParleyError::credentialStorage},
        {"version 3", R"({"version":3,"records":[]})", ParleyError::credentialStorage},
        {"version as text", R"({"version":"2","records":[]})", ParleyError::credentialStorage},
        {"no version", R"({"records":[]})", ParleyError::credentialStorage},
        {"no records", R"({"version":2})", ParleyError::credentialStorage},
        {"records not a list", R"({"version":2,"records":{}})", ParleyError::credentialStorage},
        {"a record that does not read", R"({"version":2,"records":[{"providerBundleID":"x"}]})",
         ParleyError::credentialStorage},
        {"not JSON", "version=2", ParleyError::credentialStorage},
        {"empty", "", ParleyError::credentialStorage},
        {"an array", "[]", ParleyError::credentialStorage},
        {"a record", record, ParleyError::credentialStorage},
        {"the record listed twice", R"({"version":2,"records":[)" + record + "," + record + "]}",
         ParleyError::credentialStorage},
        // A record that reads but breaks a rule fails with its own check's case.
        {"a short secret",
         R"({"version":2,"records":[{"credential":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","secret":"AAAA"},)"
         R"("providerBundleID":"p","scopes":["s"]}]})",
         ParleyError::invalidInvitation},
        {"no scopes",
         R"({"version":2,"records":[{"credential":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","secret":)"
         R"("BAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQ="},"providerBundleID":"p","scopes":[]}]})",
         ParleyError::invalidMessage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parleyFailureOf([&] { IntegrationArchive::decode(archiveText(c.text)); }), c.failure)
            << c.name;
}

// The bounds are inclusive: an empty list and one of 16 records pass, 17 fail.
TEST(IntegrationArchive, checksCountAndIdsBeforeEachRecordInOrder) {
    EXPECT_EQ(parleyFailureOf([] { IntegrationArchive::checkRecords({}); }), std::nullopt);
    EXPECT_EQ(parleyFailureOf([] { IntegrationArchive::checkRecords(numberedRecords(16)); }), std::nullopt);
    EXPECT_EQ(parleyFailureOf([] { IntegrationArchive::checkRecords(numberedRecords(17)); }),
              ParleyError::credentialStorage);

    auto broken = numberedRecords(3);
    // Two records are broken in different ways so that the failure shows which one was reached
    // first. Empty scopes give invalidMessage, while a short secret gave invalidInvitation in the
    // table above. The unchecked factory is needed to build a credential with a secret of only 3
    // bytes.
    broken[1].scopes.clear();
    broken[2].credential = PairingCredential::unchecked(broken[2].credential.id(), Bytes(3));
    EXPECT_EQ(parleyFailureOf([&] { IntegrationArchive::checkRecords(broken); }), ParleyError::invalidMessage)
        << "the first broken record decides";
    // The list now holds four records, the last with the id of the first, and record 1 is still
    // broken. Getting credentialStorage instead of invalidMessage proves that ids are compared
    // across the whole list first.
    broken.push_back(broken[0]);
    EXPECT_EQ(parleyFailureOf([&] { IntegrationArchive::checkRecords(broken); }),
              ParleyError::credentialStorage)
        << "a repeated id is found before any record's own check";
}

}  // namespace
}  // namespace wharfside::parley
