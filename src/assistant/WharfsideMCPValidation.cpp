/*
 * Checks JSON arguments and throws an invalid-argument error at the first violation.
 * validateArgument() walks a value along its schema, calling itself for array elements and object
 * members and extending the path that its messages carry. The other functions serve callers
 * without a schema: lookups return a null pointer for what is absent, the required ones turn that
 * into an error, and the remaining validators hold fixed rules for single values. They share
 * fail() for the error and characterCount() for text lengths.
 */
#include "assistant/WharfsideMCPValidation.h"

#include <QDir>
#include <QString>
#include <QTextBoundaryFinder>
#include <charconv>
#include <cmath>
#include <regex>

#include "bridge/MCPHostError.h"
#include "platform/FileCallPath.h"

namespace wharfside::assistant {

namespace {

// Being noreturn, it can end a function that returns a value, as in requireObject(), and callers
// may use a checked pointer right after it.
[[noreturn]] void fail(const std::string& message) {
    throw MCPHostError::invalidArgument(message);
}

bool isFiniteNumber(const JSONValue& value) {
    const auto number = value.numberValue();
    return number && std::isfinite(*number);
}

// Type names "string" and "null" with " or " between them give "string or null".
std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

// The names of "type": one name or a list of them; none when it has another form.
std::vector<std::string> typeNames(const JSONValue* type) {
    // Entries that are not text are left out. An empty result means no type restriction to
    // validateArgument().
    std::vector<std::string> names;
    if (!type) return names;
    if (const auto* name = type->stringValue()) names.push_back(*name);
    if (const auto* list = type->arrayValue())
        for (const auto& entry : *list)
            if (const auto* name = entry.stringValue()) names.push_back(*name);
    return names;
}

// A whole number held by a keyword, for the counting keywords.
std::optional<double> integerKeyword(const JSONValue* keyword) {
    // Judged by value: 3.0 counts as 3, while 2.5 or a text makes the keyword count as absent.
    if (!keyword || !jsonTypeMatches("integer", *keyword)) return std::nullopt;
    return keyword->numberValue();
}

std::optional<double> numberKeyword(const JSONValue* keyword) {
    if (!keyword || !isFiniteNumber(*keyword)) return std::nullopt;
    return keyword->numberValue();
}

}  // namespace

// Counts what a reader sees as one character, not bytes: an "e" followed by a combining accent is
// one. For "ab" the finder stops at 1 and 2 and then returns -1, giving 2; an empty text gives 0.
std::size_t characterCount(const std::string& text) {
    const QString string = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    std::size_t count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

std::string boundText(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // Whole bounds get a decimal part, so 200 reads "200.0" while 0.5 stays. The "n" in the search
    // set keeps "inf" and "nan" from getting one, the "e" does so for exponents.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

// A number without fraction is an integer however it was written, so 2.0 passes and 2.5 does not.
// An unknown type name matches no value.
bool jsonTypeMatches(const std::string& type, const JSONValue& value) {
    if (type == "null") return value.isNull();
    if (type == "boolean") return value.boolValue().has_value();
    if (type == "number") return isFiniteNumber(value);
    if (type == "integer")
        return isFiniteNumber(value) && *value.numberValue() == std::round(*value.numberValue());
    if (type == "string") return value.stringValue() != nullptr;
    if (type == "array") return value.arrayValue() != nullptr;
    if (type == "object") return value.objectValue() != nullptr;
    return false;
}

// A keyword that is absent or has an unexpected form is skipped, and so is one meant for another
// kind of value. The path grows with the depth: from "layout", element 1 and its member "name"
// give "layout[1].name".
void validateArgument(const JSONValue& value, const JSONValue& schema, const std::string& path) {
    // 1. Type.
    const auto types = typeNames(schema["type"]);
    // Null gets no exemption here: with type "string" it fails, with "string" and "null" it passes
    // and the next check ends the work.
    if (!types.empty() && std::none_of(types.begin(), types.end(),
                                       [&](const auto& type) { return jsonTypeMatches(type, value); }))
        fail(path + ": expected " + joined(types, " or "));
    // 2. Null passes whatever else the schema says.
    if (value.isNull()) return;

    if (const auto* text = value.stringValue()) {
        // 3. Enum.
        if (const auto* choices = schema["enum"]; choices && choices->arrayValue()) {
            std::vector<std::string> names;
            bool allText = true;
            for (const auto& choice : *choices->arrayValue()) {
                if (const auto* name = choice.stringValue())
                    names.push_back(*name);
                else
                    allText = false;
            }
            // One choice that is not text switches the check off: with "a" and 1 as choices, the
            // text "b" passes.
            if (allText && std::find(names.begin(), names.end(), *text) == names.end())
                fail(path + ": expected " + joined(names, ", "));
        }
        // 5. Strings.
        const auto length = [&] { return static_cast<double>(characterCount(*text)); };
        // length() stands behind the keyword test so that the characters are counted only when a
        // limit exists.
        if (const auto minimum = integerKeyword(schema["minLength"]); minimum && length() < *minimum)
            fail(path + " is too short");
        if (const auto maximum = integerKeyword(schema["maxLength"]); maximum && length() > *maximum)
            fail(path + " is too long");
        if (const auto* format = schema["format"];
            format && format->stringValue() && *format->stringValue() == "uuid" && !Uuid::parse(*text))
            fail(path + " must be a UUID");
        if (const auto* pattern = schema["pattern"]; pattern && pattern->stringValue()) {
            bool matches = false;
            try {
                // A search, not a full match: the pattern "b" accepts "abc" unless it is anchored
                // with ^ and $.
                matches = std::regex_search(*text, std::regex(*pattern->stringValue()));
            } catch (const std::regex_error&) {
                matches = true;  // a pattern that does not compile is no keyword of ours
            }
            if (!matches) fail(path + " has invalid format");
        }
    }

    // 4. Bounds.
    if (const auto number = value.numberValue()) {
        // Both bounds are inclusive, so a value equal to the minimum or maximum passes.
        if (const auto minimum = numberKeyword(schema["minimum"]); minimum && *number < *minimum)
            fail(path + " is below its minimum");
        if (const auto maximum = numberKeyword(schema["maximum"]); maximum && *number > *maximum)
            fail(path + " exceeds its maximum");
    }

    // 6. Arrays.
    if (const auto* elements = value.arrayValue()) {
        if (const auto maximum = integerKeyword(schema["maxItems"]);
            maximum && static_cast<double>(elements->size()) > *maximum)
            fail(path + " has too many items");
        // Applies one schema to all elements; when "items" is not an object, the elements go
        // unchecked.
        if (const auto* items = schema["items"]; items && items->objectValue())
            for (std::size_t i = 0; i < elements->size(); ++i)
                validateArgument((*elements)[i], *items, path + "[" + std::to_string(i) + "]");
    }

    // 7. Objects.
    if (const auto* members = value.objectValue()) {
        // Gives the reference below something to bind to when the schema has no usable
        // "properties"; every member then counts as undeclared.
        static const JSONValue::Object none;
        const auto* propertiesValue = schema["properties"];
        const JSONValue::Object& properties =
            propertiesValue && propertiesValue->objectValue() ? *propertiesValue->objectValue() : none;
        const auto isProperty = [&](const std::string& key) {
            // A property counts as declared only if its schema is an object. With true in that
            // place, a closed object refuses the field.
            const auto found = properties.find(key);
            return found != properties.end() && found->second.objectValue();
        };
        const auto* additional = schema["additionalProperties"];
        // An empty optional does not equal false, so only a literal false closes the object. A
        // schema object is applied to undeclared members further down; with the keyword absent or
        // true they pass unchecked.
        const bool closed = additional && additional->boolValue() == false;
        if (closed)
            for (const auto& [key, member] : *members)
                if (!isProperty(key)) fail(path + " contains an unknown field");
        // Asks only for presence: a member holding null satisfies it.
        if (const auto* required = schema["required"]; required && required->arrayValue())
            for (const auto& name : *required->arrayValue())
                if (const auto* key = name.stringValue(); key && !members->count(*key))
                    fail(path + "." + *key + " is required");
        if (const auto maximum = integerKeyword(schema["maxProperties"]);
            maximum && *maximum < static_cast<double>(members->size()))
            fail(path + " has too many fields");
        for (const auto& [key, member] : *members) {
            if (isProperty(key))
                validateArgument(member, properties.at(key), path + "." + key);
            else if (additional && additional->objectValue())
                validateArgument(member, *additional, path + "." + key);
        }
    }
}

// The result refers into the given value, so it must not be used after that value is gone.
const JSONValue::Object& requireObject(const JSONValue& value) {
    if (const auto* object = value.objectValue()) return *object;
    fail("Expected an object");
}

// Null means that the key is absent; a member holding JSON null still gives a pointer. Both
// lookups return pointers into the object, valid only while it lives unchanged.
const JSONValue* memberOf(const JSONValue::Object& object, std::string_view key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

const std::string* textMemberOf(const JSONValue::Object& object, std::string_view key) {
    const JSONValue* value = memberOf(object, key);
    return value ? value->stringValue() : nullptr;
}

// An absent key, a value that is not text and a malformed text all get the same message.
Uuid requiredUUID(const JSONValue::Object& arguments, const std::string& key) {
    const std::string* text = textMemberOf(arguments, key);
    const auto id = text ? Uuid::parse(*text) : std::nullopt;
    if (!id) fail(key + " must be a UUID");
    return *id;
}

std::string requiredText(const JSONValue::Object& arguments, const std::string& key) {
    const std::string* text = textMemberOf(arguments, key);
    // Only the empty text is refused; one made of spaces passes.
    if (!text || text->empty()) fail(key + " is required");
    return *text;
}

std::string requiredPath(const JSONValue::Object& arguments, const std::string& key) {
    std::string path = requiredText(arguments, key);
    // C file calls end a path at its first NUL byte, so the rest would be dropped and another file
    // meant.
    if (platform::holdsNul(path)) fail(key + " must not hold a NUL byte");
    return path;
}

std::string expandingTilde(const std::string& path) {
    // "~/Docs" becomes the home folder plus "/Docs". A tilde followed by a name, as in "~other/x",
    // is left as it is.
    if (path == "~" || path.rfind("~/", 0) == 0) return QDir::homePath().toStdString() + path.substr(1);
    return path;
}

// Without a value the index is the end. The range includes count: with 3 entries, 0 to 3 are valid
// and 3 appends. A JSON null is a value and fails. The cast loses nothing, as validateNumber()
// passed only whole numbers within the range.
std::size_t insertionIndex(const JSONValue* value, std::size_t count) {
    if (!value) return count;
    validateNumber(*value, true, 0, static_cast<double>(count));
    return static_cast<std::size_t>(*value->numberValue());
}

void validateBoolean(const JSONValue& value) {
    if (!value.boolValue()) fail("Expected a boolean");
}

// Both ends are inclusive. The message writes them through boundText(), so an integer from 0 to 3
// reads "Expected an integer in 0.0...3.0".
void validateNumber(const JSONValue& value, bool integer, double minimum, double maximum) {
    const auto number = value.numberValue();
    const bool valid = number && std::isfinite(*number) && minimum <= *number && *number <= maximum &&
                       (!integer || *number == std::round(*number));
    if (!valid)
        fail(std::string("Expected ") + (integer ? "an integer" : "a number") + " in " + boundText(minimum) +
             "..." + boundText(maximum));
}

// No list allows any text up to the length limit; an empty list allows none.
void validateText(const JSONValue& value, std::size_t maxLength,
                  const std::optional<std::vector<std::string>>& allowed) {
    const auto* text = value.stringValue();
    const bool valid = text && characterCount(*text) <= maxLength &&
                       (!allowed || std::find(allowed->begin(), allowed->end(), *text) != allowed->end());
    if (!valid)
        fail("Invalid text value" + (allowed ? "; expected " + joined(*allowed, ", ") : std::string()));
}

void validateColorHex(const JSONValue& value) {
    // Six digits with an optional pair for alpha, in either case; the short form "#abc" is
    // refused. Being static, the pattern is compiled once.
    static const std::regex color("^#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$");
    const auto* text = value.stringValue();
    if (!text || !std::regex_search(*text, color)) fail("Expected #RRGGBB or #RRGGBBAA color");
}

void validateNamedTextMap(const JSONValue& value) {
    constexpr const char* message = "Expected at most 200 named text values";
    const auto* members = value.objectValue();
    if (!members || members->size() > 200) fail(message);
    for (const auto& [key, member] : *members) {
        const auto* text = member.stringValue();
        // Names need 1 to 512 characters and texts at most 4096, where an empty text is accepted.
        // Each violation gives the same message, also one of length.
        if (key.empty() || characterCount(key) > 512 || !text || characterCount(*text) > 4096) fail(message);
    }
}

void validateTextList(const JSONValue& value) {
    constexpr const char* message = "Expected at most 200 text values";
    const auto* elements = value.arrayValue();
    // An empty list passes; a single element that is not text refuses the whole list.
    if (!elements || elements->size() > 200) fail(message);
    for (const auto& element : *elements) {
        const auto* text = element.stringValue();
        if (!text || characterCount(*text) > 4096) fail(message);
    }
}

}  // namespace wharfside::assistant
