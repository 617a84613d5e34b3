/*
 * Checks which differences between a client's and a provider's contract
 * ContractCompatibility::check reports, and which it lets pass. Each case edits the JSON of a
 * common base contract, runs the check and compares the messages, including their order. The rules
 * depend on direction: inputs travel from client to provider, outputs and events from provider to
 * client, and the receiver must cope with whatever the sender may send. Incompatibilities come
 * back as a list of findings, while a schema that is itself invalid is thrown.
 */
#include <gtest/gtest.h>

#include "SchemaTestSupport.h"
#include "parley/schema/ContractCompatibility.h"

namespace wharfside::parley {
namespace {

using testing::docksContract;
using testing::docksContractWith;
using testing::typeNamed;

// Keeps the order of the findings, so the tests fix that order along with the wording.
std::vector<std::string> messages(const std::vector<ContractDiagnostic>& findings) {
    std::vector<std::string> texts;
    for (const auto& finding : findings) texts.push_back(finding.message());
    return texts;
}

using Messages = std::vector<std::string>;

TEST(ContractCompatibility, versions) {
    const auto client = docksContract();
    // Gives the base contract another version; used for the provider, while the client stays as it
    // is.
    const auto at = [](const char* version) {
        return docksContractWith([version](Json& c) { c["contractVersion"] = version; });
    };
    EXPECT_EQ(messages(ContractCompatibility::check(client, client)), Messages{});
    // The last argument is the lowest provider minor allowed, and it is inclusive: 1.4.0 fails for
    // 5 and passes for 4.
    EXPECT_EQ(messages(ContractCompatibility::check(client, at("1.4.0"), std::nullopt, std::nullopt, 5)),
              Messages{"contractVersion: provider minor is below required 5"});
    EXPECT_EQ(messages(ContractCompatibility::check(client, at("1.4.0"), std::nullopt, std::nullopt, 4)),
              Messages{});
    // A negative minimum is reported even for minor 99, though 99 is greater than -1.
    EXPECT_EQ(messages(ContractCompatibility::check(client, at("1.99.0"), std::nullopt, std::nullopt, -1)),
              Messages{"contractVersion: provider minor is below required -1"});
    // A minor beyond 64 bits cannot be read, so it cannot satisfy a minimum.
    EXPECT_EQ(messages(ContractCompatibility::check(client, at("1.99999999999999999999.0"))),
              Messages{"contractVersion: provider minor is below required 0"});
    const auto older = docksContractWith([](Json& c) { c["contractVersion"] = "1.3.0"; });
    // The major must be equal, whatever the minor. The message gives the provider's full version
    // but just the client's major.
    EXPECT_EQ(messages(ContractCompatibility::check(older, at("2.0.0"))),
              Messages{"contractVersion: incompatible major 2.0.0; client expects 1"});
}

// A different contract ID does not end the check: the changed mutation flag is still found, after
// the ID.
TEST(ContractCompatibility, differentContractStillComparesTheRest) {
    const auto provider = docksContractWith([](Json& c) {
        c["contractID"] = "com.other.docks";
        c["actions"][0]["mutation"] = true;
    });
    EXPECT_EQ(messages(ContractCompatibility::check(docksContract(), provider)),
              (Messages{"contractID: different contract",
                        "wharfside.docks.read.mutation: mutation classification changed"}));
}

TEST(ContractCompatibility, requiredIDsComeOutSortedAndMissingOnesAreNamed) {
    const auto client = docksContract();
    // Action 1 is the visibility action, so the provider now lacks it and has no events at all.
    const auto provider = docksContractWith([](Json& c) {
        c["actions"].erase(1);
        c["events"] = Json::array();
    });
    // An ID that the client schema lacks is told apart from one that the client knows but the
    // provider does not offer. Actions come before events, and each group is sorted by ID, so
    // b.unknown.event follows z.unknown.action.
    const auto findings = ContractCompatibility::check(
        client, provider,
        std::set<std::string>{"z.unknown.action", "wharfside.docks.visibility", "a.unknown.action"},
        std::set<std::string>{"wharfside.docks.changed", "b.unknown.event"});
    EXPECT_EQ(messages(findings), (Messages{
                                      "a.unknown.action: required capability absent from client schema",
                                      "wharfside.docks.visibility: required action unavailable on provider",
                                      "z.unknown.action: required capability absent from client schema",
                                      "b.unknown.event: required event absent from client schema",
                                      "wharfside.docks.changed: required event unavailable on provider",
                                  }));
}

TEST(ContractCompatibility, enumCasesTravelOneWay) {
    // The status is part of an output, so the provider sends it and the client must know each case
    // the provider may send.
    const auto withoutRejected = docksContractWith([](Json& c) {
        typeNamed(c, "DockVisibilityStatus")["cases"] = {"applied", "notFound", "disabled", "unavailable"};
    });
    // The [] in the path stands for the elements of an array, so one finding covers them all.
    EXPECT_EQ(messages(ContractCompatibility::check(withoutRejected, docksContract())),
              Messages{"wharfside.docks.visibility.output.outcomes[].status: receiver does not accept enum "
                       "cases: rejected"});
    // The reverse is harmless: the client knows a case, queued, that this provider does not send.
    const auto withExtra =
        docksContractWith([](Json& c) { typeNamed(c, "DockVisibilityStatus")["cases"].push_back("queued"); });
    EXPECT_EQ(messages(ContractCompatibility::check(withExtra, docksContract())), Messages{});
    // Not required, not compared.
    EXPECT_EQ(messages(ContractCompatibility::check(withoutRejected, docksContract(),
                                                    std::set<std::string>{"wharfside.docks.read"},
                                                    std::set<std::string>{})),
              Messages{});
}

// Each case edits two separate copies of the base contract, one per side, and names the findings
// expected.
TEST(ContractCompatibility, typeShapes) {
    struct Case {
        const char* name;
        std::function<void(Json&)> client;
        std::function<void(Json&)> provider;
        Messages findings;
    };
    const auto nothing = [](Json&) {};
    // Returns an edit that adds a field to the named type. The inner lambda copies the three
    // pointers, which point to string literals and so stay valid after this call.
    const auto visibilityField = [](const char* type, const char* fieldName, const char* fieldType) {
        return [=](Json& c) {
            typeNamed(c, type)["fields"].push_back({{"name", fieldName}, {"type", fieldType}});
        };
    };
    // A sender may be stricter than the receiver but not looser. A provider that needs a new input
    // field "reason" as String is refused, since the client does not send it; as String? it
    // passes. An extra field in an output is ignored. Where a shared type changes, there is a
    // finding for each place that uses it, with the actions in ID order (observe before read) and
    // then the event.
    const Case cases[] = {
        {"optional input to required",
         [](Json& c) { c["actions"][1]["input"] = "SetDockVisibilityRequest?"; },
         nothing,
         {"wharfside.docks.visibility.input: sender may omit/null a required value"}},
        {"optional output to required",
         nothing,
         [](Json& c) { c["actions"][0]["output"] = "WharfsidesSnapshot?"; },
         {"wharfside.docks.read.output: sender may omit/null a required value"}},
        {"required output to optional",
         [](Json& c) { c["actions"][0]["output"] = "WharfsidesSnapshot?"; },
         nothing,
         {}},
        {"provider sends a new field", nothing, visibilityField("WharfsidesSnapshot", "extra", "String"), {}},
        {"provider needs a new input field",
         nothing,
         visibilityField("SetDockVisibilityRequest", "reason", "String"),
         {"wharfside.docks.visibility.input.reason: required field is absent from sender"}},
        {"provider takes a new optional input field",
         nothing,
         visibilityField("SetDockVisibilityRequest", "reason", "String?"),
         {}},
        {"struct against enum",
         nothing,
         [](Json& c) {
             // The entry keeps its name, so the fields that refer to it still resolve and the kind
             // is what differs.
             typeNamed(c, "WharfsideGeneration") = {
                 {"name", "WharfsideGeneration"}, {"kind", "struct"}, {"fields", Json::array()}};
         },
         {"wharfside.docks.observe.output.generation: DTO kind changed",
          "wharfside.docks.read.output.generation: DTO kind changed",
          "wharfside.docks.changed.event.generation: DTO kind changed"}},
        {"Int64 against String",
         nothing,
         [](Json& c) { typeNamed(c, "WharfsidesSnapshot")["fields"][3]["type"] = "Int64"; },
         {"wharfside.docks.observe.output.appVersion: wire type Int64 cannot be decoded as String",
          "wharfside.docks.read.output.appVersion: wire type Int64 cannot be decoded as String",
          "wharfside.docks.changed.event.appVersion: wire type Int64 cannot be decoded as String"}},
        {"array against String",
         nothing,
         [](Json& c) { typeNamed(c, "WharfsidesSnapshot")["fields"][3]["type"] = "[String]"; },
         {"wharfside.docks.observe.output.appVersion: wire type [String] cannot be decoded as String",
          "wharfside.docks.read.output.appVersion: wire type [String] cannot be decoded as String",
          "wharfside.docks.changed.event.appVersion: wire type [String] cannot be decoded as String"}},
        {"renamed DTO of the same shape",
         nothing,
         [](Json& c) {
             // Type names are not compared, just the shapes behind them.
             typeNamed(c, "DockVisibilityChange")["name"] = "VisibilityChange";
             // The reference must follow the rename, or it would name a type that the contract no
             // longer has.
             typeNamed(c, "SetDockVisibilityRequest")["fields"][0]["type"] = "[VisibilityChange]";
         },
         {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(messages(ContractCompatibility::check(docksContractWith(testCase.client),
                                                        docksContractWith(testCase.provider))),
                  testCase.findings);
    }
}

TEST(ContractCompatibility, comparisonLimitIsReportedOnce) {
    // Wide holds 64 fields of Row, each Row 64 strings: 1 + 64 * 65 = 4161 comparisons for the input.
    const auto wide = docksContractWith([](Json& c) {
        // Wide itself counts 1 and each Row 1 + 64 = 65. Fields f0 to f62 take 63 * 65 = 4095,
        // which makes 4096 in all, so the Row of f63 is the first past the limit. Both sides are
        // the same contract, so no other finding can appear, and neither the rest of that Row nor
        // the output repeats this one.
        Json rowFields = Json::array(), wideFields = Json::array();
        for (int i = 0; i < 64; ++i) {
            rowFields.push_back({{"name", "s" + std::to_string(i)}, {"type", "String"}});
            wideFields.push_back({{"name", "f" + std::to_string(i)}, {"type", "Row"}});
        }
        c["types"].push_back({{"name", "Row"}, {"kind", "struct"}, {"fields", rowFields}});
        c["types"].push_back({{"name", "Wide"}, {"kind", "struct"}, {"fields", wideFields}});
        // Replaces the input of the visibility action, the one action the check below asks for.
        c["actions"][1]["input"] = "Wide";
    });
    // Only the visibility action: its input is the first comparison, so the 4097th is field f63's Row.
    EXPECT_EQ(messages(ContractCompatibility::check(
                  wide, wide, std::set<std::string>{"wharfside.docks.visibility"}, std::set<std::string>{})),
              Messages{"wharfside.docks.visibility.input.f63: compatibility complexity limit exceeded"});
}

TEST(ContractCompatibility, invalidSchemasFailBeforeAnyComparison) {
    const auto badClient = docksContractWith([](Json& c) { c["name"] = "1x"; });
    const auto badProvider = docksContractWith([](Json& c) { c["contractVersion"] = "1"; });
    try {
        // Both contracts are invalid, and the failure names the client's fault: the client schema
        // is validated first.
        ContractCompatibility::check(badClient, badProvider);
        FAIL() << "no failure";
    } catch (const ContractDiagnostic& diagnostic) {
        EXPECT_EQ(diagnostic.message(), "name: unsupported C++ identifier");
    }
    try {
        // With a valid client, the provider's own fault comes through. It is thrown as a single
        // diagnostic, not returned among the findings.
        ContractCompatibility::check(docksContract(), badProvider);
        FAIL() << "no failure";
    } catch (const ContractDiagnostic& diagnostic) {
        EXPECT_EQ(diagnostic.message(),
                  "contractVersion: expected major.minor.patch without prerelease suffix");
    }
}

}  // namespace
}  // namespace wharfside::parley
