/*
 * Pins the docks contract and the constants around it to literal values, so that a change to an
 * identifier, a scope, a JSON member or a limit shows up as a failing test. The contract's types
 * are checked by encoding them to JSON and comparing parsed values, and by decoding hand-written
 * JSON back into them. The tests share one constant id and no other state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "../schema/SchemaTestSupport.h"
#include "parley/contracts/WharfsideParley.h"

namespace wharfside::parley {
namespace {

namespace docks = contracts::WharfsideDocks;
using docks::WharfsideDocksAPI;
using docks::WharfsideParley;

// The optional from parse is dereferenced while statics are initialised, before a test runs, so
// the text must stay a valid UUID.
const Uuid kContractID = *Uuid::parse("8A0E5E32-3C43-4B8E-9E2A-2E4F7D5A1B6C");

TEST(WharfsideDocksContract, isTheContractFileTheProgramIsBuiltWith) {
    EXPECT_EQ(WharfsideDocksAPI::contractID, "com.brindle.wharfside.docks");
    EXPECT_EQ(WharfsideDocksAPI::contractVersion, "1.0.0");
    EXPECT_EQ(WharfsideDocksAPI::requirement().actions(),
              (std::set<std::string>{"wharfside.docks.read", "wharfside.docks.visibility",
                                     "wharfside.docks.observe"}));
    EXPECT_EQ(WharfsideDocksAPI::requirement().minimumMinor(), 0);
    // Scopes are the values of the action map below, not its keys: wharfside.docks.visibility is
    // an action but no scope, and wharfside.docks.control is a scope but no action. An action
    // given another scope changes both expectations.
    EXPECT_EQ(WharfsideDocksAPI::scopes,
              (std::set<std::string>{"wharfside.docks.control", "wharfside.docks.observe",
                                     "wharfside.docks.read"}));
    // The visibility action alone has a scope other than its id.
    EXPECT_EQ(WharfsideDocksAPI::actions,
              (std::map<std::string, std::string>{{"wharfside.docks.read", "wharfside.docks.read"},
                                                  {"wharfside.docks.visibility", "wharfside.docks.control"},
                                                  {"wharfside.docks.observe", "wharfside.docks.observe"}}));
    EXPECT_EQ(WharfsideDocksAPI::changed, "wharfside.docks.changed");
}

TEST(WharfsideDocksContract, absentOptionalsAreLeftOutAndReadFromNull) {
    const docks::WharfsideItemSummary item(kContractID, "Notes", docks::WharfsideItemKind::application,
                                           std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(JSONValue::encoding(item),
              JSONValue::parse(
                  R"({"id":"8A0E5E32-3C43-4B8E-9E2A-2E4F7D5A1B6C","name":"Notes","kind":"application"})"));
    const docks::WharfsideSummary dock(kContractID, "Dock", true, true, std::nullopt, 12, {item});
    // The search works on the whole text, the nested item included, so no name used in this dock
    // may contain "position".
    const auto written = JSONValue::encoding(dock);
    EXPECT_EQ(written.text().find("position"), std::string::npos) << written.text();
    // Reading is more lenient than writing: the lower-case id equals the upper-case constant, a
    // null position reads as absent, and the unknown member "later" is ignored. An itemCount of 12
    // beside an empty items list is accepted too, so the count can't be taken as the length of the
    // list.
    const auto read =
        JSONValue::parse(R"({"id":"8a0e5e32-3c43-4b8e-9e2a-2e4f7d5a1b6c","name":"Dock","isVisible":true,)"
                         R"("isEnabled":false,"position":null,"itemCount":12,"items":[],"later":1})")
            .decode<docks::WharfsideSummary>();
    EXPECT_EQ(read.id, kContractID);
    EXPECT_EQ(read.position, std::nullopt);
    EXPECT_EQ(read.itemCount, 12);
}

TEST(WharfsideDocksContract, enumerationsReadTheirExactCaseNamesOnly) {
    // The action is spliced into the JSON unescaped, so pass no quotes or backslashes; they would
    // change the document itself.
    const auto change = [](const std::string& action) {
        return JSONValue::parse(R"({"dockID":"8A0E5E32-3C43-4B8E-9E2A-2E4F7D5A1B6C","action":")" + action +
                                "\"}")
            .decode<docks::DockVisibilityChange>();
    };
    EXPECT_EQ(change("show").action, docks::DockVisibilityAction::show);
    // "Show" differs only in case and "shown" merely starts with a valid name; both throw instead
    // of falling back to a default case.
    EXPECT_THROW(change("Show"), DecodeError);
    EXPECT_THROW(change("shown"), DecodeError);
    // Compared as a vector, so the order of the cases counts as well as their presence.
    EXPECT_EQ(allCases<docks::DockVisibilityStatus>(),
              (std::vector{docks::DockVisibilityStatus::applied, docks::DockVisibilityStatus::notFound,
                           docks::DockVisibilityStatus::disabled, docks::DockVisibilityStatus::unavailable,
                           docks::DockVisibilityStatus::rejected}));
    // An empty list is written as [], unlike an absent optional, which loses its member.
    EXPECT_EQ(JSONValue::encoding(docks::SetDockVisibilityRequest({})),
              JSONValue::parse(R"({"changes":[]})"));
}

TEST(WharfsideParley, namesTheProgramsGenerationsScopesAndLimits) {
    EXPECT_EQ(WharfsideParley::readScope(), "wharfside.docks.read");
    EXPECT_EQ(WharfsideParley::controlScope(), "wharfside.docks.control");
    EXPECT_EQ(WharfsideParley::observeScope(), "wharfside.docks.observe");
    // Equal addresses show that each call returns a reference to the same object, not to a fresh
    // string.
    EXPECT_EQ(&WharfsideParley::readScope(), &WharfsideParley::readScope());
    EXPECT_EQ(WharfsideParley::appBundleIdentifiers(),
              (std::vector<std::string>{"com.brindleworks.Wharfside", "corvane.wharfSide"}));
    EXPECT_EQ(WharfsideParley::companionBundleIdentifier, "com.brindle.Tidewalk");
    EXPECT_EQ(WharfsideParley::maximumSnapshotDocks, 24u);
    EXPECT_EQ(WharfsideParley::maximumItemsPerDock, 8u);
    EXPECT_EQ(WharfsideParley::maximumPathLength, 512u);

    // Lookup is exact: a capital C in "Corvane.wharfSide" is enough to give no generation. The
    // companion's identifier and the empty string give nullopt too, without throwing.
    const std::pair<const char*, std::optional<docks::WharfsideGeneration>> generations[] = {
        {"corvane.wharfSide", docks::WharfsideGeneration::wharfSide4},
        {"com.brindleworks.Wharfside", docks::WharfsideGeneration::wharfSide5},
        {"Corvane.wharfSide", std::nullopt},
        {"com.brindle.Tidewalk", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [identifier, generation] : generations)
        EXPECT_EQ(WharfsideParley::generation(identifier), generation) << identifier;
    EXPECT_EQ(WharfsideParley::displayName(docks::WharfsideGeneration::wharfSide4), "Wharfside 4");
    EXPECT_EQ(WharfsideParley::displayName(docks::WharfsideGeneration::wharfSide5), "Wharfside 5");
}

}  // namespace
}  // namespace wharfside::parley
