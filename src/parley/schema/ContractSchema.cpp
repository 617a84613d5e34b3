/*
 * Loads, validates, exports and looks up contract schemas. Loading text runs in stages: size, JSON
 * syntax, the keys of each object, typed decoding and then validate(), which enforces naming,
 * limits, uniqueness, references and nesting. The Coder specialisations convert between JSON and
 * the structs without applying those rules, so a schema obtained through them alone still needs
 * validate(). The rule checks report through reject, which throws a ContractDiagnostic, so only
 * the first problem met is reported.
 */
#include "parley/schema/ContractSchema.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/JsonText.h"

namespace wharfside::parley {

namespace {

// The language of the generated client modules, as the identifier messages name it.
constexpr std::string_view kLanguage = "C++";
// Applies to types, actions and events separately, not to their sum.
constexpr std::size_t kMaximumDeclarations = 128;
constexpr std::size_t kMaximumMembers = 64;
constexpr std::size_t kMaximumIdentifierBytes = 64;
constexpr std::size_t kMaximumStableIDBytes = 128;
constexpr std::size_t kMaximumReferenceBytes = 128;
// Counts wrappers, not DTOs: each "?" or pair of brackets adds one, and the bare name may sit at
// depth 8 but not 9.
constexpr int kMaximumReferenceDepth = 8;
constexpr std::size_t kMaximumNesting = 32;

const std::set<std::string, std::less<>> kReservedFieldNames = {"encode", "CodingKeys"};
const std::set<std::string, std::less<>> kReservedCaseNames = {"rawValue", "allCases", "encode"};
// Checked against the symbols of both actions and events, while the method names below concern
// actions only.
const std::set<std::string, std::less<>> kReservedSymbols = {"scopes",          "actions", "contractID",
                                                             "contractVersion", "schema",  "requirement"};
const std::set<std::string, std::less<>> kReservedMethods = {"transport", "decodeEvent", "Event", "connect"};
// Refused wherever checkIdentifier runs: contract, type, field, case, symbol and method names.
const std::set<std::string, std::less<>> kReservedWords = {"self",     "Self", "Type",
                                                           "Protocol", "init", "deinit"};
// "Void" is missing on purpose from the reference check's view: validate() lets it through only as
// an action's whole input or output.
const std::set<std::string, std::less<>> kPrimitives = {"String", "Bool", "Int64", "UUID"};

// Being noreturn, it can end a function that returns a value, as in checkTypeReference.
[[noreturn]] void reject(const std::string& message) {
    throw ContractDiagnostic(message);
}

// Plain ASCII ranges, independent of the locale, so bytes of accented or other non-ASCII letters
// are refused.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The set holds views into the given names, so no strings are copied; the names need only last for
// the call.
template <class Names>
bool distinct(const Names& names) {
    std::set<std::string_view> seen;
    for (const auto& name : names)
        if (!seen.insert(name).second) return false;
    return true;
}

// "^[A-Za-z][A-Za-z0-9_]*$", at most 64 bytes, not a reserved word.
void checkIdentifier(const std::string& text, const std::string& path) {
    // The emptiness test comes before text[0] is read, and the letter test on that first byte is
    // what refuses a leading digit or underscore.
    const bool valid =
        !text.empty() && text.size() <= kMaximumIdentifierBytes && isLetter(text[0]) &&
        std::all_of(text.begin(), text.end(), [](char c) { return isLetter(c) || isDigit(c) || c == '_'; }) &&
        !kReservedWords.contains(text);
    if (!valid) reject(path + ": unsupported " + std::string(kLanguage) + " identifier");
}

// "^[a-z][a-z0-9]*(\.[a-z][a-z0-9]*)+$", at most 128 bytes.
void checkStableID(const std::string& text, const std::string& path) {
    bool valid = text.size() <= kMaximumStableIDBytes;
    std::size_t segments = 0;
    std::size_t start = 0;
    // The bound is <= so that a trailing dot still yields one last, empty segment, which fails:
    // "cargo." is refused, as is empty text. After the final segment start is size + 1 and the
    // loop ends.
    while (valid && start <= text.size()) {
        // find gives npos when no dot is left; min turns that into the end of the text.
        const std::size_t end = std::min(text.find('.', start), text.size());
        const std::string_view segment(text.data() + start, end - start);
        valid = !segment.empty() && isLowerLetter(segment[0]) &&
                std::all_of(segment.begin(), segment.end(),
                            [](char c) { return isLowerLetter(c) || isDigit(c); });
        ++segments;
        start = end + 1;
    }
    if (!valid || segments < 2) reject(path + ": expected stable dotted lowercase ID");
}

// "^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$"
bool isSemanticVersion(const std::string& text) {
    std::size_t parts = 0;
    std::size_t start = 0;
    // As in checkStableID, <= makes a trailing dot produce an empty part. "1.0.3" passes, "1.02.0"
    // fails on the leading zero, and "1.0" fails on the count of parts.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('.', start), text.size());
        const std::string_view part(text.data() + start, end - start);
        if (part.empty() || !std::all_of(part.begin(), part.end(), isDigit) ||
            (part.size() > 1 && part[0] == '0'))
            return false;
        ++parts;
        start = end + 1;
    }
    return parts == 3;
}

// The DTO a reference finally names, or nothing for a primitive.
std::optional<std::string> checkTypeReference(std::string_view type,
                                              const std::set<std::string, std::less<>>& dtoNames,
                                              const std::string& path, int depth = 0) {
    // The length is tested before anything is unwrapped, so it covers the whole reference,
    // wrappers included.
    if (depth > kMaximumReferenceDepth || type.size() > kMaximumReferenceBytes)
        reject(path + ": type nesting exceeds limit");
    if (TypeReference::isOptional(type)) {
        const auto inner = TypeReference::unwrapped(type);
        // Only an optional directly inside another is refused; one inside an array is examined on
        // its own at the next depth.
        if (TypeReference::isOptional(inner)) reject(path + ": nested optionals unsupported");
        return checkTypeReference(inner, dtoNames, path, depth + 1);
    }
    if (type.starts_with('[') && type.ends_with(']') && type.size() >= 2)
        return checkTypeReference(TypeReference::unwrapped(type), dtoNames, path, depth + 1);
    // A primitive yields no name and so adds no edge to the nesting graph.
    if (kPrimitives.contains(type)) return std::nullopt;
    // By now the wrappers are gone, so "[Item]?" yields "Item". The graph therefore treats a
    // reference through an array or optional like a direct one.
    if (dtoNames.contains(type)) return std::string(type);
    reject(path + ": unsupported DTO type '" + std::string(type) +
           "'; use String, Bool, Int64, UUID, declared DTO, array, or optional");
}

using Graph = std::map<std::string, std::vector<std::string>, std::less<>>;

// Depth-first walk: visiting is the path from the root to here, and visited holds types whose
// references were all walked. Meeting a name on the current path means a cycle. With A naming B
// and B naming A, the path is A, B when A turns up again and is rejected. A DTO holding an array
// of itself is refused too.
void checkDTONesting(const std::string& name, std::vector<std::string>& visiting,
                     std::set<std::string>& visited, const Graph& graph) {
    if (std::find(visiting.begin(), visiting.end(), name) != visiting.end())
        reject(name + ": recursive DTOs are unsupported");
    // Without this shortcut, a type shared by many others would be walked again for each path that
    // leads to it.
    if (visited.contains(name)) return;
    // This also bounds the recursion of this function, as the path never holds more than 32 names.
    if (visiting.size() >= kMaximumNesting) reject(name + ": DTO nesting exceeds 32");
    visiting.push_back(name);
    if (const auto found = graph.find(name); found != graph.end())
        for (const auto& next : found->second) checkDTONesting(next, visiting, visited, graph);
    // The name must leave the path before its siblings are walked, or two fields of the same DTO
    // type would look like a cycle.
    visiting.pop_back();
    visited.insert(name);
}

// Looks at keys only, not at their values. Missing keys are reported before unsupported ones, and
// both lists come out in ascending order because they are gathered from sets.
void checkDeclarations(JsonView value, const std::set<std::string>& required,
                       const std::set<std::string>& optional, const std::string& path) {
    if (!value.isObject()) reject(path + ": expected object");
    std::set<std::string> present;
    value.forEachMember([&](std::string_view key, JsonView) { present.emplace(key); });
    std::vector<std::string> missing;
    for (const auto& key : required)
        if (!present.contains(key)) missing.push_back(key);
    if (!missing.empty()) reject(path + ": missing " + joined(missing));
    std::vector<std::string> unsupported;
    for (const auto& key : present)
        if (!required.contains(key) && !optional.contains(key)) unsupported.push_back(key);
    if (!unsupported.empty()) reject(path + ": unsupported declarations: " + joined(unsupported));
}

// A member that is absent or not an array is passed over here; the typed decode that follows in
// load deals with it.
template <class Visit>
void forEachElementOf(JsonView object, std::string_view key, Visit&& visit) {
    const auto member = object.find(key);
    if (member && member->isArray()) member->forEachElement(visit);
}

// The Coders ask only for the keys they know, so this pass is what refuses unknown keys, such as a
// misspelt "feilds", in a loaded contract. It must run before decoding, since the decoded structs
// no longer show them.
void checkFileDeclarations(JsonView root) {
    checkDeclarations(
        root, {"schemaVersion", "contractID", "contractVersion", "name", "types", "actions", "events"}, {},
        "contract");
    forEachElementOf(root, "types", [](std::size_t i, JsonView type) {
        const std::string path = "types[" + std::to_string(i) + "]";
        // Both "fields" and "cases" are allowed for either kind at this stage; checkType later
        // demands the one that fits the kind.
        checkDeclarations(type, {"name", "kind"}, {"fields", "cases"}, path);
        forEachElementOf(type, "fields", [&](std::size_t j, JsonView field) {
            checkDeclarations(field, {"name", "type"}, {}, path + ".fields[" + std::to_string(j) + "]");
        });
    });
    forEachElementOf(root, "actions", [](std::size_t i, JsonView action) {
        checkDeclarations(action, {"id", "symbol", "method", "scope", "input", "output", "mutation"}, {},
                          "actions[" + std::to_string(i) + "]");
    });
    forEachElementOf(root, "events", [](std::size_t i, JsonView event) {
        checkDeclarations(event, {"id", "symbol", "payload"}, {}, "events[" + std::to_string(i) + "]");
    });
}

// Needs the names of all declared types, not just the earlier ones, so a field may refer to a DTO
// declared further down.
void checkType(const ContractSchema::DTO& type, const ContractSchema& schema,
               const std::set<std::string, std::less<>>& dtoNames) {
    const std::string& name = type.name;
    checkIdentifier(name, "types." + name);
    static const std::set<std::string, std::less<>> kReservedTypes = {
        "String",    "Bool",         "Int",          "Int64",         "UUID",
        "Void",      "Optional",     "Array",        "Codable",       "Sendable",
        "Equatable", "CaseIterable", "ParleyClient", "ParleyMessage", "ParleyError",
        "JSONValue", "Foundation",   "Parley",       "Event"};
    // The last two names depend on the contract: one named "Cargo" cannot declare "CargoAPI" or
    // "CargoClient".
    if (kReservedTypes.contains(name) || name == schema.name + "API" || name == schema.name + "Client")
        reject("types." + name + ": reserved " + std::string(kLanguage) + "/runtime type");
    if (type.kind == "struct") {
        // The field list must be present but may be empty, whereas an enum needs at least one
        // case.
        if (!type.fields || type.fields->size() > kMaximumMembers || type.cases)
            reject(name + ": struct needs at most 64 fields and no cases");
        std::vector<std::string> fieldNames;
        for (const auto& field : *type.fields) fieldNames.push_back(field.name);
        if (!distinct(fieldNames)) reject(name + ": duplicate declaration");
        for (const auto& field : *type.fields) {
            const std::string path = name + "." + field.name;
            checkIdentifier(field.name, path);
            if (kReservedFieldNames.contains(field.name)) reject(path + ": reserved Codable member");
            checkTypeReference(field.type, dtoNames, path);
        }
    } else if (type.kind == "enum") {
        if (!type.cases || type.cases->empty() || type.cases->size() > kMaximumMembers || type.fields)
            reject(name + ": enum needs 1...64 string cases and no fields");
        if (!distinct(*type.cases)) reject(name + ": duplicate declaration");
        for (const auto& enumCase : *type.cases) {
            checkIdentifier(enumCase, name);
            if (kReservedCaseNames.contains(enumCase))
                reject(name + "." + enumCase + ": reserved enum member");
        }
    } else {
        reject(name + ": unsupported DTO kind; use struct or string enum");
    }
}

}  // namespace

ContractSchema ContractSchema::load(std::string_view text) {
    return load(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The size limit comes first, so oversized input is never parsed. Parse and decode errors are
// turned into ContractDiagnostic, so a caller handles one kind of failure for a bad contract.
ContractSchema ContractSchema::load(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaximumFileBytes) reject("contract: exceeds 65536 bytes");
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The optional lets the document be built inside the try block and still exist afterwards,
    // while root is read.
    std::optional<JsonDocument> document;
    try {
        document.emplace(JsonDocument::parse(text));
    } catch (const DecodeError&) {
        reject("contract: invalid JSON");
    }
    const JsonView root = document->root();
    // A bare string or number is reported as invalid JSON. An array gets past this line and is
    // refused by checkFileDeclarations with "expected object".
    if (!root.isObject() && !root.isArray()) reject("contract: invalid JSON");
    checkFileDeclarations(root);
    ContractSchema schema;
    try {
        schema = Coder<ContractSchema>::decode(root, {});
    } catch (const DecodeError& error) {
        reject(std::string("contract: missing or incorrectly typed declaration (") + error.what() + ")");
    }
    schema.validate();
    return schema;
}

void ContractSchema::validate() const {
    if (schemaVersion != 1) reject("schemaVersion: only version 1 is supported");
    if (!isSemanticVersion(contractVersion))
        reject("contractVersion: expected major.minor.patch without prerelease suffix");
    checkIdentifier(name, "name");
    checkStableID(contractID, "contractID");
    // Types and events may be empty, but at least one action is needed. Checking the counts here
    // also limits the work of the loops below.
    if (types.size() > kMaximumDeclarations || actions.empty() || actions.size() > kMaximumDeclarations ||
        events.size() > kMaximumDeclarations)
        reject("contract: declaration limit exceeded or no actions");

    // Actions and events share one space of wire IDs and one of symbols, so an action and an event
    // cannot use the same one. Methods belong to actions alone.
    std::vector<std::string> typeNames, wireIDs, symbols, methods;
    for (const auto& type : types) typeNames.push_back(type.name);
    for (const auto& action : actions) {
        wireIDs.push_back(action.id);
        symbols.push_back(action.symbol);
        methods.push_back(action.method);
    }
    for (const auto& event : events) {
        wireIDs.push_back(event.id);
        symbols.push_back(event.symbol);
    }
    if (!distinct(typeNames)) reject("types: duplicate declaration");
    if (!distinct(wireIDs)) reject("wire IDs: duplicate declaration");
    if (!distinct(symbols)) reject("symbols: duplicate declaration");
    if (!distinct(methods)) reject("methods: duplicate declaration");

    // Built only after the names proved distinct, so each entry stands for exactly one type.
    const std::set<std::string, std::less<>> dtoNames(typeNames.begin(), typeNames.end());
    for (const auto& type : types) checkType(type, *this, dtoNames);

    for (const auto& action : actions) {
        const std::string& id = action.id;
        checkStableID(id, "action.id");
        if (id.starts_with("parley.")) reject("action.id: parley namespace is reserved");
        checkStableID(action.scope, id + ".scope");
        checkIdentifier(action.symbol, id + ".symbol");
        checkIdentifier(action.method, id + ".method");
        if (kReservedMethods.contains(action.method) || kReservedSymbols.contains(action.symbol))
            reject(id + ": reserved generated member");
        // "Void" is accepted only as the whole reference. "[Void]" or "Void?" goes to
        // checkTypeReference, which does not know the name and rejects it.
        if (action.input != "Void") checkTypeReference(action.input, dtoNames, id + ".input");
        if (action.output != "Void") checkTypeReference(action.output, dtoNames, id + ".output");
    }
    for (const auto& event : events) {
        const std::string& id = event.id;
        checkStableID(id, "event.id");
        checkIdentifier(event.symbol, id + ".symbol");
        if (kReservedSymbols.contains(event.symbol)) reject(id + ": reserved generated member");
        // Unlike an action's input, an event's payload has no "Void" exception and must name a
        // real type.
        checkTypeReference(event.payload, dtoNames, id + ".payload");
    }

    // The field references were already accepted by checkType; they are resolved again here for
    // the DTO names they return. An enum, or a struct with only primitive fields, gets an entry
    // without edges.
    Graph graph;
    for (const auto& type : types) {
        auto& references = graph[type.name];
        if (type.kind != "struct" || !type.fields) continue;
        for (const auto& field : *type.fields)
            if (auto target = checkTypeReference(field.type, dtoNames, type.name + "." + field.name))
                references.push_back(std::move(*target));
    }
    // The walk takes its roots in declaration order.
    std::set<std::string> visited;
    for (const auto& type : types) {
        // The path starts empty for each root, while visited is shared so that finished types are
        // not walked again.
        std::vector<std::string> visiting;
        checkDTONesting(type.name, visiting, visited, graph);
    }
}

// Validating first means an invalid schema is never exported.
Bytes ContractSchema::canonicalJSON() const {
    validate();
    std::string text =
        writeJson(Coder<ContractSchema>::encode(*this), {.pretty = true, .escapeSlashes = false});
    text += '\n';
    // The closing newline is already counted, so the exported bytes fit the limit that load
    // applies.
    if (text.size() > kMaximumFileBytes) reject("contract: canonical export exceeds 65536 bytes");
    return bytesFromString(text);
}

// The pointer leads into types and is valid only while that vector is unchanged. Primitives such
// as "String" give null in a validated schema, which callers use to tell them from DTOs.
const ContractSchema::DTO* ContractSchema::type(std::string_view typeName) const {
    const auto found =
        std::find_if(types.begin(), types.end(), [&](const DTO& type) { return type.name == typeName; });
    return found == types.end() ? nullptr : &*found;
}

std::set<std::string> ContractSchema::actionIDs() const {
    std::set<std::string> ids;
    for (const auto& action : actions) ids.insert(action.id);
    return ids;
}

std::set<std::string> ContractSchema::eventIDs() const {
    std::set<std::string> ids;
    for (const auto& event : events) ids.insert(event.id);
    return ids;
}

}  // namespace wharfside::parley

namespace wharfside {

using parley::ContractSchema;

// Checks presence and JSON types only. The braces evaluate in order, so the first faulty member in
// this sequence is the one reported.
ContractSchema Coder<ContractSchema>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    return ContractSchema{
        .schemaVersion = reader.required<std::int64_t>("schemaVersion"),
        .contractID = reader.required<std::string>("contractID"),
        .contractVersion = reader.required<std::string>("contractVersion"),
        .name = reader.required<std::string>("name"),
        .types = reader.required<std::vector<ContractSchema::DTO>>("types"),
        .actions = reader.required<std::vector<ContractSchema::Action>>("actions"),
        .events = reader.required<std::vector<ContractSchema::Event>>("events"),
    };
}

Json Coder<ContractSchema>::encode(const ContractSchema& schema) {
    return JsonObject()
        .set("schemaVersion", schema.schemaVersion)
        .set("contractID", schema.contractID)
        .set("contractVersion", schema.contractVersion)
        .set("name", schema.name)
        .set("types", schema.types)
        .set("actions", schema.actions)
        .set("events", schema.events);
}

// The two lists stay optional so that an absent list differs from an empty one; checkType depends
// on that difference.
ContractSchema::DTO Coder<ContractSchema::DTO>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    return ContractSchema::DTO{
        .name = reader.required<std::string>("name"),
        .kind = reader.required<std::string>("kind"),
        .fields = reader.optional<std::vector<ContractSchema::Field>>("fields"),
        .cases = reader.optional<std::vector<std::string>>("cases"),
    };
}

// An absent list is left out rather than written, so a struct goes out without a "cases" key and
// can be loaded again.
Json Coder<ContractSchema::DTO>::encode(const ContractSchema::DTO& type) {
    return JsonObject()
        .set("name", type.name)
        .set("kind", type.kind)
        .setIfPresent("fields", type.fields)
        .setIfPresent("cases", type.cases);
}

ContractSchema::Field Coder<ContractSchema::Field>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    return {reader.required<std::string>("name"), reader.required<std::string>("type")};
}

Json Coder<ContractSchema::Field>::encode(const ContractSchema::Field& field) {
    return JsonObject().set("name", field.name).set("type", field.type);
}

ContractSchema::Action Coder<ContractSchema::Action>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    return ContractSchema::Action{
        .id = reader.required<std::string>("id"),
        .symbol = reader.required<std::string>("symbol"),
        .method = reader.required<std::string>("method"),
        .scope = reader.required<std::string>("scope"),
        .input = reader.required<std::string>("input"),
        .output = reader.required<std::string>("output"),
        .mutation = reader.required<bool>("mutation"),
    };
}

// These keys must stay the same as those in decode and checkFileDeclarations, or an exported
// contract could not be loaded again.
Json Coder<ContractSchema::Action>::encode(const ContractSchema::Action& action) {
    return JsonObject()
        .set("id", action.id)
        .set("symbol", action.symbol)
        .set("method", action.method)
        .set("scope", action.scope)
        .set("input", action.input)
        .set("output", action.output)
        .set("mutation", action.mutation);
}

ContractSchema::Event Coder<ContractSchema::Event>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    // The members are filled by position and are all strings, so swapping two of them would still
    // compile.
    return {reader.required<std::string>("id"), reader.required<std::string>("symbol"),
            reader.required<std::string>("payload")};
}

Json Coder<ContractSchema::Event>::encode(const ContractSchema::Event& event) {
    return JsonObject().set("id", event.id).set("symbol", event.symbol).set("payload", event.payload);
}

}  // namespace wharfside
