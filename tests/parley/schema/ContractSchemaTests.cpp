/*
 * Checks contract loading, validation, export and plain decoding against the docks contract,
 * comparing whole diagnostic messages so that wording, path and order of checks are all fixed.
 * Load cases pass text through ContractSchema::load, which checks size, JSON, declared keys and
 * then the rules. Rule cases change the parsed JSON, decode it without those load checks and call
 * validate alone. Several cases depend on the fixture's contents, such as its 12 types and the
 * order of its actions, so a change to that contract can require changes here.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "TestPaths.h"
#include "SchemaTestSupport.h"

namespace wharfside::parley {
namespace {

using testing::docksContract;
using testing::docksContractJson;
using testing::docksContractText;
using testing::docksContractWith;
using testing::loadFailure;
using testing::typeNamed;
using testing::validationFailure;

// The path is the event's id followed by .payload, so this text fits only the case below that
// declares an event with id e.x.
const std::string kUnsupportedVoid =
    "e.x.payload: unsupported DTO type 'Void'; use String, Bool, Int64, UUID, declared DTO, array, or "
    "optional";

TEST(ContractSchemaLoad, docksContractLoadsAndEqualsThePlainReading) {
    const auto schema = docksContract();
    // Strict loading may refuse more than the plain decoder does, but for a valid contract both
    // must give the same schema.
    EXPECT_EQ(schema, decodeJson<ContractSchema>(docksContractJson()));
    EXPECT_EQ(schema.contractID, "com.brindle.wharfside.docks");
    // The case with 129 types further down adds 117 to these 12, so the two numbers have to change
    // together.
    EXPECT_EQ(schema.types.size(), 12u);
    EXPECT_EQ(schema.actions[1].scope, "wharfside.docks.control");
}

TEST(ContractSchemaLoad, sizeJsonAndDeclarationsAreCheckedInOrder) {
    const std::string docks = docksContractText();
    // Trailing spaces are legal JSON whitespace, so the padded text still parses and only its
    // length is at stake. The contract must not be longer than the limit, or the unsigned
    // subtraction would wrap around.
    const std::string exact = docks + std::string(ContractSchema::kMaximumFileBytes - docks.size(), ' ');
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> failure;
    };
    // The text of 65537 bytes is still valid JSON, so its message shows that size is checked
    // before parsing. A top-level array is told apart from bad JSON, but a bare 7 counts as
    // invalid JSON. The last text has both an unsupported comment key and two missing lists, and
    // only the missing ones are reported.
    const Case cases[] = {
        {"65536 bytes", exact, std::nullopt},
        {"65537 bytes", exact + " ", "contract: exceeds 65536 bytes"},
        {"top-level array", "[]", "contract: expected object"},
        {"bare number", "7", "contract: invalid JSON"},
        {"not JSON", "{\"schemaVersion\":", "contract: invalid JSON"},
        {"missing before unsupported",
         R"({"comment":"x","schemaVersion":1,"contractID":"a.b","contractVersion":"1.0.0","name":"N","types":[]})",
         "contract: missing actions, events"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(loadFailure(testCase.text), testCase.failure);
    }
}

TEST(ContractSchemaLoad, nestedDeclarationsNameTheirPath) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string failure;
    };
    // Paths use zero-based positions, so the third type is types[2]. Its comma expression adds two
    // unknown keys in one statement, and both are named in a single message.
    const Case cases[] = {
        {"third type", [](Json& c) { c["types"][2]["comment"] = "x", c["types"][2]["description"] = "y"; },
         "types[2]: unsupported declarations: comment, description"},
        {"field", [](Json& c) { c["types"][3]["fields"][1].erase("type"); },
         "types[3].fields[1]: missing type"},
        {"action", [](Json& c) { c["actions"][2] = 5; }, "actions[2]: expected object"},
        {"event", [](Json& c) { c["events"][0]["extra"] = true; },
         "events[0]: unsupported declarations: extra"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh copy for each case keeps one change from leaking into the next.
        Json contract = docksContractJson();
        testCase.change(contract);
        EXPECT_EQ(loadFailure(writeJson(contract)), testCase.failure);
    }
    // A null list is declared; the typed reading takes it as absent, and the struct rule refuses it.
    Json contract = docksContractJson();
    // typeNamed returns a reference into contract, so the assignment edits the JSON that is
    // written out next.
    typeNamed(contract, "DockVisibilityChange")["fields"] = nullptr;
    EXPECT_EQ(loadFailure(writeJson(contract)),
              "DockVisibilityChange: struct needs at most 64 fields and no cases");
    // A declared key of the wrong JSON type fails the typed reading.
    contract = docksContractJson();
    contract["actions"][0]["mutation"] = "no";
    const auto failure = loadFailure(writeJson(contract));
    // Stops the test when the contract loads after all, because the lines below dereference the
    // optional.
    ASSERT_TRUE(failure);
    // Only the fixed opening and the closing bracket are compared; the detail between them is left
    // open and printed on failure.
    EXPECT_TRUE(failure->starts_with("contract: missing or incorrectly typed declaration (")) << *failure;
    EXPECT_TRUE(failure->ends_with(")"));
}

// One change to the docks contract and the exact message validate must give; nullopt means the
// changed contract stays valid.
struct RuleCase {
    std::string name;
    std::function<void(Json&)> change;
    std::optional<std::string> failure;
};

void expectRules(const std::vector<RuleCase>& cases) {
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The changed JSON is decoded, not loaded, so the size and declared-key checks cannot
        // answer before the rule under test. As the whole message is compared, a change that
        // breaks two rules passes only if the expected one is reported first.
        EXPECT_EQ(validationFailure(docksContractWith(testCase.change)), testCase.failure);
    }
}

TEST(ContractSchemaRules, identityAndVersion) {
    const std::string version = "contractVersion: expected major.minor.patch without prerelease suffix";
    const std::string stableID = "contractID: expected stable dotted lowercase ID";
    std::vector<RuleCase> cases = {
        {"schema version 2", [](Json& c) { c["schemaVersion"] = 2; },
         "schemaVersion: only version 1 is supported"},
        {"version 1.2.3", [](Json& c) { c["contractVersion"] = "1.2.3"; }, std::nullopt},
        {"version 10.0.20", [](Json& c) { c["contractVersion"] = "10.0.20"; }, std::nullopt},
        {"name 9Docks", [](Json& c) { c["name"] = "9Docks"; }, "name: unsupported C++ identifier"},
        {"name init", [](Json& c) { c["name"] = "init"; }, "name: unsupported C++ identifier"},
        {"name of 65 bytes", [](Json& c) { c["name"] = std::string(65, 'a'); },
         "name: unsupported C++ identifier"},
        {"ID com.example.docks", [](Json& c) { c["contractID"] = "com.example.docks"; }, std::nullopt},
    };
    // Covers too few and too many parts, a leading zero, a suffix, an empty part and an empty
    // string. The lambda captures bad by value because it runs only after the loop has ended; the
    // pointer stays valid since it refers to a string literal.
    for (const char* bad : {"1.2", "1.2.3.4", "01.2.3", "1.2.3-beta", "1..3", ""})
        cases.push_back(
            {std::string("version ") + bad, [bad](Json& c) { c["contractVersion"] = bad; }, version});
    // An ID needs at least two dotted parts, each starting with a lowercase letter. These break
    // that by a single part, an uppercase letter, a hyphen, an empty part, a leading digit and a
    // trailing dot.
    for (const char* bad :
         {"docks", "com.Example", "com.example-docks", "com..docks", "1com.docks", "com.docks."})
        cases.push_back({std::string("ID ") + bad, [bad](Json& c) { c["contractID"] = bad; }, stableID});
    expectRules(cases);
}

TEST(ContractSchemaRules, countsAndDuplicates) {
    // Wire IDs and symbols are each shared between actions and events, so an event may not repeat
    // an action's. Methods are compared only with other methods: snapshot clashes with another
    // action's method, while read, which is only a symbol elsewhere, is allowed.
    expectRules({
        {"no actions", [](Json& c) { c["actions"] = Json::array(); },
         "contract: declaration limit exceeded or no actions"},
        {"129 types",
         [](Json& c) {
             // Adds Extra0 to Extra116 to the 12 types of the docks contract, 129 in total. The
             // names differ, so the duplicate rule cannot be what refuses them.
             for (int i = 0; i < 117; ++i)
                 c["types"].push_back(
                     {{"name", "Extra" + std::to_string(i)}, {"kind", "enum"}, {"cases", {"a"}}});
         },
         "contract: declaration limit exceeded or no actions"},
        {"type twice", [](Json& c) { c["types"].push_back(c["types"][0]); }, "types: duplicate declaration"},
        {"event id of an action", [](Json& c) { c["events"][0]["id"] = "wharfside.docks.read"; },
         "wire IDs: duplicate declaration"},
        {"event symbol of an action", [](Json& c) { c["events"][0]["symbol"] = "observe"; },
         "symbols: duplicate declaration"},
        {"method twice", [](Json& c) { c["actions"][2]["method"] = "snapshot"; },
         "methods: duplicate declaration"},
        {"method equal to another's symbol", [](Json& c) { c["actions"][2]["method"] = "read"; },
         std::nullopt},
    });
}

TEST(ContractSchemaRules, typesAndTheirMembers) {
    // Gives a change that replaces the cases with c0, c1 and so on. The names are distinct, so
    // only the count can break a rule, and count is captured by value because the returned lambda
    // outlives the call.
    const auto enumWith = [](int count) {
        return [count](Json& c) {
            Json cases = Json::array();
            for (int i = 0; i < count; ++i) cases.push_back("c" + std::to_string(i));
            typeNamed(c, "WharfsidePosition")["cases"] = cases;
        };
    };
    const std::string enumRule = "WharfsidePosition: enum needs 1...64 string cases and no fields";
    // An empty list and a null one differ. A struct with an empty fields array is valid, but with
    // null fields it counts as having none declared and is refused. For an enum even an empty
    // fields array is too much. The bounds on enum cases are tried from both sides: 64 pass, 65
    // and 0 fail.
    expectRules({
        {"reserved type", [](Json& c) { c["types"][0]["name"] = "WharfsideDocksClient"; },
         "types.WharfsideDocksClient: reserved C++/runtime type"},
        {"reserved runtime type", [](Json& c) { c["types"][0]["name"] = "JSONValue"; },
         "types.JSONValue: reserved C++/runtime type"},
        {"bad type name", [](Json& c) { c["types"][0]["name"] = "Wharf-Side"; },
         "types.Wharf-Side: unsupported C++ identifier"},
        {"struct with null fields", [](Json& c) { typeNamed(c, "DockVisibilityChange")["fields"] = nullptr; },
         "DockVisibilityChange: struct needs at most 64 fields and no cases"},
        {"struct with no fields",
         [](Json& c) { typeNamed(c, "DockVisibilityChange")["fields"] = Json::array(); }, std::nullopt},
        {"struct with cases", [](Json& c) { typeNamed(c, "DockVisibilityChange")["cases"] = {"a"}; },
         "DockVisibilityChange: struct needs at most 64 fields and no cases"},
        {"field twice",
         [](Json& c) {
             auto& fields = typeNamed(c, "DockVisibilityChange")["fields"];
             // The copy keeps the name of the first field, which is all the duplicate rule needs.
             fields.push_back(fields[0]);
         },
         "DockVisibilityChange: duplicate declaration"},
        {"field encode",
         [](Json& c) { typeNamed(c, "DockVisibilityChange")["fields"][0]["name"] = "encode"; },
         "DockVisibilityChange.encode: reserved Codable member"},
        {"bad field name", [](Json& c) { typeNamed(c, "DockVisibilityChange")["fields"][0]["name"] = "_id"; },
         "DockVisibilityChange._id: unsupported C++ identifier"},
        {"enum of 64", enumWith(64), std::nullopt},
        {"enum of 65", enumWith(65), enumRule},
        {"enum of none", enumWith(0), enumRule},
        {"enum with fields", [](Json& c) { typeNamed(c, "WharfsidePosition")["fields"] = Json::array(); },
         enumRule},
        {"case twice",
         [](Json& c) {
             typeNamed(c, "WharfsidePosition")["cases"] = {"left", "left"};
         },
         "WharfsidePosition: duplicate declaration"},
        {"bad case",
         [](Json& c) {
             // The first case is valid, so the check has to go on past it to find the hyphen in
             // the second.
             typeNamed(c, "WharfsidePosition")["cases"] = {"left", "top-left"};
         },
         "WharfsidePosition: unsupported C++ identifier"},
        {"case rawValue", [](Json& c) { typeNamed(c, "WharfsidePosition")["cases"] = {"rawValue"}; },
         "WharfsidePosition.rawValue: reserved enum member"},
        {"other kind", [](Json& c) { typeNamed(c, "WharfsidePosition")["kind"] = "union"; },
         "WharfsidePosition: unsupported DTO kind; use struct or string enum"},
    });
}

TEST(ContractSchemaRules, actionsAndEvents) {
    // A bad id cannot serve as a path, so it is reported under action.id or event.id; once the id
    // is accepted, later messages start with it. For the input Void? the message names Void, the
    // type left after the question mark is taken off.
    expectRules({
        {"parley namespace", [](Json& c) { c["actions"][0]["id"] = "parley.x.y"; },
         "action.id: parley namespace is reserved"},
        {"action id", [](Json& c) { c["actions"][0]["id"] = "Read"; },
         "action.id: expected stable dotted lowercase ID"},
        {"scope", [](Json& c) { c["actions"][0]["scope"] = "read"; },
         "wharfside.docks.read.scope: expected stable dotted lowercase ID"},
        {"symbol", [](Json& c) { c["actions"][0]["symbol"] = "self"; },
         "wharfside.docks.read.symbol: unsupported C++ identifier"},
        {"method connect", [](Json& c) { c["actions"][0]["method"] = "connect"; },
         "wharfside.docks.read: reserved generated member"},
        {"symbol schema", [](Json& c) { c["actions"][0]["symbol"] = "schema"; },
         "wharfside.docks.read: reserved generated member"},
        {"optional Void input", [](Json& c) { c["actions"][0]["input"] = "Void?"; },
         "wharfside.docks.read.input: unsupported DTO type 'Void'; use String, Bool, Int64, UUID, declared "
         "DTO, "
         "array, or optional"},
        {"event id", [](Json& c) { c["events"][0]["id"] = "changed"; },
         "event.id: expected stable dotted lowercase ID"},
        {"event symbol", [](Json& c) { c["events"][0]["symbol"] = "requirement"; },
         "wharfside.docks.changed: reserved generated member"},
        {"Void event",
         [](Json& c) {
             // Replaces the whole event, so the id, symbol and payload are all known here. The
             // two-part id e.x is accepted, which leaves the payload type as the only fault.
             c["events"][0] = {{"id", "e.x"}, {"symbol", "ex"}, {"payload", "Void"}};
         },
         kUnsupportedVoid},
    });
}

TEST(ContractSchemaRules, typeReferences) {
    // The type is captured by value, since the strings passed in are temporaries that are gone by
    // the time the change runs.
    const auto fieldType = [](std::string type) {
        return [type](Json& c) { typeNamed(c, "DockVisibilityChange")["fields"][0]["type"] = type; };
    };
    const std::string path = "DockVisibilityChange.dockID: ";
    // Puts the given number of array brackets around String, so wrapped(2) is [[String]]. The
    // casts pick the string constructor's count type, and levels must not be negative.
    const auto wrapped = [](int levels) {
        return std::string(static_cast<std::size_t>(levels), '[') + "String" +
               std::string(static_cast<std::size_t>(levels), ']');
    };
    // An unsupported type is named without its wrapping, so [Nope]? reports Nope. One optional
    // outside or inside an array is fine, but two in a row are not. The last type is 1 + 127 + 1 =
    // 129 bytes with a single level of brackets; it gets the nesting message because of its
    // length, ahead of any complaint about an undeclared name.
    expectRules({
        {"Int", fieldType("Int"),
         path +
             "unsupported DTO type 'Int'; use String, Bool, Int64, UUID, declared DTO, array, or optional"},
        {"undeclared in array", fieldType("[Nope]?"),
         path +
             "unsupported DTO type 'Nope'; use String, Bool, Int64, UUID, declared DTO, array, or optional"},
        {"two question marks", fieldType("String??"), path + "nested optionals unsupported"},
        {"optional array", fieldType("[String]?"), std::nullopt},
        {"array of optionals", fieldType("[String?]"), std::nullopt},
        {"8 levels", fieldType(wrapped(8)), std::nullopt},
        {"9 levels", fieldType(wrapped(9)), path + "type nesting exceeds limit"},
        {"over 128 bytes", fieldType("[" + std::string(127, 'A') + "]"), path + "type nesting exceeds limit"},
    });
}

// A chain of structs Link0 -> Link1 -> ... declared top first.
Json chainOf(int length) {
    // chainOf(3) adds Link0 with a next of type Link1?, Link1 with a next of type Link2?, and
    // Link2 with no fields, which a struct may have. Each type refers to one declared after it, so
    // validation cannot depend on declaration order.
    Json contract = docksContractJson();
    for (int i = 0; i < length; ++i) {
        Json fields = Json::array();
        if (i + 1 < length)
            fields.push_back({{"name", "next"}, {"type", "Link" + std::to_string(i + 1) + "?"}});
        contract["types"].push_back(
            {{"name", "Link" + std::to_string(i)}, {"kind", "struct"}, {"fields", fields}});
    }
    return contract;
}

TEST(ContractSchemaRules, nesting) {
    // Neither an array nor an optional breaks a cycle, and the type reported is the first declared
    // one, Ping rather than Pong. An optional link also counts towards depth: 32 structs in a row
    // pass, and with 33 the message names the last, Link32.
    expectRules({
        {"self reference",
         [](Json& c) {
             // In the fields value the outermost braces make the array and the next pair the one
             // field object in it.
             c["types"].push_back({{"name", "Node"},
                                   {"kind", "struct"},
                                   {"fields", {{{"name", "children"}, {"type", "[Node]"}}}}});
         },
         "Node: recursive DTOs are unsupported"},
        {"two structs in a cycle",
         [](Json& c) {
             c["types"].push_back(
                 {{"name", "Ping"}, {"kind", "struct"}, {"fields", {{{"name", "p"}, {"type", "Pong?"}}}}});
             c["types"].push_back(
                 {{"name", "Pong"}, {"kind", "struct"}, {"fields", {{{"name", "p"}, {"type", "Ping"}}}}});
         },
         "Ping: recursive DTOs are unsupported"},
        {"chain of 32", [](Json& c) { c = chainOf(32); }, std::nullopt},
        {"chain of 33", [](Json& c) { c = chainOf(33); }, "Link32: DTO nesting exceeds 32"},
    });
}

TEST(ContractSchemaExport, canonicalJSONIsSortedUnescapedAndReadsBackEqual) {
    const auto schema = docksContract();
    const Bytes canonical = schema.canonicalJSON();
    const std::string text(canonical.begin(), canonical.end());
    // The ASSERT stops here if the closing brace and final newline are absent. The search that
    // follows looks for a backslash before a slash, which JSON permits but the export must not
    // write.
    ASSERT_TRUE(text.ends_with("}\n"));
    EXPECT_EQ(text.find("\\/"), std::string::npos);
    EXPECT_EQ(ContractSchema::load(text), schema);

    // Every object's keys in ascending order, checked by python3 on the text as written.
    if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    // The checks above have already run by now, so a machine without python3 skips only the key
    // order and the comparison with the fixture. The folder and its file are deleted when this
    // object goes out of scope.
    QTemporaryDir folder;
    const QString path = folder.path() + "/canonical.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    // Closing flushes the buffered text, so the other process reads the complete file.
    file.close();
    // The hook gets each object's pairs in the order they were written, which a finished dict
    // comparison would ignore. Unsorted keys raise an assertion, so nothing is printed and the
    // reason goes to standard error. The final comparison also catches keys or values that the
    // export added or dropped relative to the contract file.
    const char* script = R"(
import json, sys
def pairs(items):
    keys = [k for k, _ in items]
    assert keys == sorted(keys), keys
    return dict(items)
canonical = json.load(open(sys.argv[1]), object_pairs_hook=pairs)
fixture = json.load(open(sys.argv[2]))
print("equal" if canonical == fixture else "different")
)";
    QProcess python;
    // With -c, sys.argv[0] is -c itself, so the exported file is argv[1] and the docks contract
    // argv[2].
    python.start("python3", {"-c", script, path, PARLEY_DOCKS_CONTRACT});
    // Waits at most 20 seconds; the result is also false when python3 could not be started.
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "equal") << python.readAllStandardError().constData();
}

TEST(ContractSchemaExport, invalidSchemaIsNotExported) {
    auto schema = docksContract();
    // Set on the loaded struct because loading a contract with a two-part version would fail. The
    // export must therefore validate by itself before writing.
    schema.contractVersion = "1.0";
    EXPECT_THROW(schema.canonicalJSON(), ContractDiagnostic);
}

TEST(ContractSchemaCoding, plainReadingIgnoresUnknownKeysAndTakesNullListsAsAbsent) {
    Json contract = docksContractJson();
    // load would refuse this key as an unsupported declaration, while the plain decoder passes
    // over it.
    contract["comment"] = "not part of the format";
    typeNamed(contract, "WharfsidePosition")["fields"] = nullptr;
    const auto schema = decodeJson<ContractSchema>(contract);
    EXPECT_EQ(schema, docksContract());
    const Json written = encodeJson(schema.types[1]);
    // An absent list is left out of the written JSON instead of appearing as null.
    EXPECT_FALSE(written.contains("fields"));
    // Leniency ends at required keys: an empty object fails with the decoder's own DecodeError,
    // not with a ContractDiagnostic.
    EXPECT_THROW(decodeJson<ContractSchema>(Json::object()), DecodeError);
}

}  // namespace
}  // namespace wharfside::parley
