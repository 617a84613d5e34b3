/*
 * Checks the plain values behind the connections page: a stored pairing record becomes a row, a
 * lookup verdict becomes an availability, a proposed name becomes a label, and a connection
 * request passes or is refused. No service is started; the tests call static and free functions
 * and mostly run a table of inputs against expected results. One rule runs through the row and
 * request tests: an application is its bundle identifier together with its team, so neither a
 * label nor an identifier alone makes a record the companion's.
 */
#include <gtest/gtest.h>

#include "ProviderServiceWorld.h"
#include "integrations/ParleyIntegrationRow.h"
#include "integrations/ParleyLibraryAvailability.h"

namespace wharfside::testing {
namespace {

using State = parley::IntegrationStatus::State;

TEST(ParleyIntegrationRow, TakesTheStatusAndMarksOnlyTheCompanionsOwnRecord) {
    const auto companion =
        consumerRecord(1, companionIdentity(), "Tidewalk",
                       {"wharfside.docks.read", "wharfside.docks.observe", "wharfside.docks.control"});
    // Same bundle identifier as the companion but another team, so this record must not be marked.
    const auto otherTeam =
        consumerRecord(2, parley::AppIdentity{"com.brindle.Tidewalk", "OTHERTEAM1"}, "Impostor");
    // A record may lack both identity and label; it still yields a row, only without the mark.
    const auto anonymous = consumerRecord(3, std::nullopt, std::nullopt);
    const std::vector records{companion, otherTeam, anonymous};

    const auto row =
        ParleyIntegrationRow::of(parley::IntegrationStatus::of(companion, State::revocationPending), records);
    EXPECT_EQ(row.id, companion.credential.id());
    EXPECT_EQ(row.label, "Tidewalk");
    // The scopes come out in alphabetical order: read, observe, control go in above, and control,
    // observe, read come out.
    EXPECT_EQ(row.scopes, (std::vector<std::string>{"wharfside.docks.control", "wharfside.docks.observe",
                                                    "wharfside.docks.read"}));
    EXPECT_EQ(row.state, ParleyIntegrationRowState::revocationPending);
    EXPECT_TRUE(row.isTidewalk);

    // Each case gives the record the row is made from and the list passed beside it. The last case
    // uses the companion's own record, so it is the list that withholds the mark there.
    const struct {
        parley::PairingRecord record;
        std::vector<parley::PairingRecord> records;
    } notCompanion[] = {
        {otherTeam, records},
        {anonymous, records},
        // No record could be read: nothing is the companion's.
        {companion, {}},
    };
    for (const auto& row : notCompanion)
        EXPECT_FALSE(
            ParleyIntegrationRow::of(parley::IntegrationStatus::of(row.record, State::ready), row.records)
                .isTidewalk)
            << row.record.label.value_or("-");

    // Equal rows hash alike; the label's presence counts.
    auto unlabelled = row;
    // Only the copy loses its label, so the two rows differ in nothing else when they are
    // compared.
    unlabelled.label.reset();
    EXPECT_EQ(std::hash<ParleyIntegrationRow>{}(row),
              std::hash<ParleyIntegrationRow>{}(ParleyIntegrationRow(row)));
    // The differing pair is checked for inequality only, since unequal values may still share a
    // hash.
    EXPECT_NE(row, unlabelled);
    EXPECT_EQ(fromRaw<ParleyIntegrationRowState>("revocationPending"),
              ParleyIntegrationRowState::revocationPending);
    // Raw names match by exact letter case, and an unknown name gives no value instead of a
    // default.
    EXPECT_EQ(fromRaw<ParleyIntegrationRowState>("Ready"), std::nullopt);
}

TEST(ParleyLibraryAvailability, TheLookupsVerdictMapsByItsNameAndAnythingElseIsUnverified) {
    // "checking" names an enumerator, yet as a verdict it maps to unverified: it is no result a
    // lookup may report. "Available" shows that letter case counts.
    const struct {
        const char* verdict;
        ParleyLibraryAvailability availability;
    } rows[] = {
        {"available", ParleyLibraryAvailability::available},
        {"notInstalled", ParleyLibraryAvailability::notInstalled},
        {"updateRequired", ParleyLibraryAvailability::updateRequired},
        {"ambiguousInstallation", ParleyLibraryAvailability::ambiguousInstallation},
        {"unverified", ParleyLibraryAvailability::unverified},
        {"checking", ParleyLibraryAvailability::unverified},
        {"Available", ParleyLibraryAvailability::unverified},
        {"", ParleyLibraryAvailability::unverified},
    };
    for (const auto& row : rows) EXPECT_EQ(libraryAvailability(row.verdict), row.availability) << row.verdict;
    EXPECT_EQ(allCases<ParleyLibraryAvailability>().front(), ParleyLibraryAvailability::checking);
}

TEST(ParleyProviderLabels, AreCleanedCutTo120BytesAndNumberedPastTheLabelsInUse) {
    // Ten bytes over the limit of 120, in plain ASCII, so that bytes and characters are the same
    // here.
    const std::string id130(130, 'a');
    // Numbering starts at 2 and takes the first free number: with "id" and "id 3" in use the
    // answer is "id 2", not "id 4". Cleaning comes before the fallback, so a proposal of nothing
    // but blanks and invisible characters becomes "App connection". The cut comes before the
    // number: 120 letters already in use give 122 bytes, so the limit holds for the name without
    // its number.
    const struct {
        std::optional<std::string> proposed;
        std::set<std::string> inUse;
        std::string label;
    } rows[] = {
        {"Tidewalk", {}, "Tidewalk"},
        {"Tidewalk", {"Tidewalk"}, "Tidewalk 2"},
        {"id", {"id", "id 2"}, "id 3"},
        {"id", {"id", "id 3"}, "id 2"},
        {std::nullopt, {}, "App connection"},
        {" \u200B\t\n", {}, "App connection"},
        {" \u0007Tide\u200Bwalk \n", {}, "Tidewalk"},
        {std::nullopt, {"App connection"}, "App connection 2"},
        {id130, {}, std::string(120, 'a')},
        {id130, {std::string(120, 'a')}, std::string(120, 'a') + " 2"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Service::uniqueLabel(row.proposed, row.inUse), row.label)
            << row.proposed.value_or("(none)");

    // A whole user-perceived character goes at a time: 60 accented letters of 3 bytes each leave 40.
    std::string accented;
    // An "e" of 1 byte and a combining accent of 2 bytes in UTF-8, so 60 of them make 180 bytes;
    // 40 fill the 120 exactly.
    for (int i = 0; i < 60; ++i) accented += "e\u0301";
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "e\u0301";
    EXPECT_EQ(Service::uniqueLabel(accented, {}), forty);
}

TEST(ParleyProviderRequests, OnlyTheDocksScopesWithReadAndOnlyTheConsumersOwnRecordsPass) {
    const parley::AppIdentity other{"com.example.viewer", "TEAM123456"};
    const auto companionsRecord = consumerRecord(1, companionIdentity(), "Tidewalk");
    const auto othersRecord = consumerRecord(2, other, "com.example.viewer");
    const std::vector records{companionsRecord, othersRecord};
    const std::set<std::string> read{"wharfside.docks.read"};

    // A request that passes gives true for the companion and false for another application. A
    // refusal is no false but an error, which the table below expects.
    EXPECT_TRUE(Service::validateConnectionRequest(companionIdentity(), read, std::nullopt, records));
    EXPECT_TRUE(Service::validateConnectionRequest(
        companionIdentity(), {"wharfside.docks.read", "wharfside.docks.control", "wharfside.docks.observe"},
        companionsRecord.credential.id(), records));
    // Another application may replace a record too, as long as the record is its own.
    EXPECT_FALSE(Service::validateConnectionRequest(other, read, othersRecord.credential.id(), records));
    // The companion's identifier signed by another team is another application.
    EXPECT_FALSE(Service::validateConnectionRequest({"com.brindle.Tidewalk", "OTHERTEAM1"}, read,
                                                    std::nullopt, records));

    // The first three cases fail on the scopes, the others on the record to replace, which must be
    // in the list and carry the consumer's own identity in both parts.
    const struct {
        const char* why;
        parley::AppIdentity consumer;
        std::set<std::string> scopes;
        std::optional<Uuid> replaces;
    } refused[] = {
        {"no read scope", companionIdentity(), {"wharfside.docks.observe"}, std::nullopt},
        {"a scope beyond the contract",
         companionIdentity(),
         {"wharfside.docks.read", "wharfside.docks.delete"},
         std::nullopt},
        {"a scope in another letter case",
         companionIdentity(),
         {"wharfside.docks.read", "Wharfside.docks.control"},
         std::nullopt},
        {"replacing another application's record", companionIdentity(), read, othersRecord.credential.id()},
        {"replacing a record of the same identifier by another team",
         {"com.brindle.Tidewalk", "OTHERTEAM1"},
         read,
         companionsRecord.credential.id()},
        {"replacing a record nobody holds", other, read, Uuid::generate()},
    };
    for (const auto& row : refused)
        EXPECT_EQ(failureOf([&] {
                      Service::validateConnectionRequest(row.consumer, row.scopes, row.replaces, records);
                  }),
                  parley::ParleyError::permissionDenied)
            << row.why;
}

}  // namespace
}  // namespace wharfside::testing
