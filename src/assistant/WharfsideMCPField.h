#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assistant/WharfsideMCPCatalogue.h"
#include "assistant/WharfsideMCPValidation.h"
#include "bridge/MCPHostError.h"
#include "platform/Color.h"
#include "platform/RawEnum.h"

// One setting offered to assistants: its JSON schema fragment, how its value is read as JSON, how a
// candidate value is checked, and how a checked value is written into the application through the
// same setters its own windows use. A table maps field names (exact, case-sensitive) to fields; the
// tables hold no state and are built afresh wherever they are needed.
namespace wharfside::assistant {

template <class Target>
struct WharfsideMCPField {
    JSONValue::Object schema;
    std::function<JSONValue(Target&)> read;
    // Throws MCPHostError "invalid_argument" with the check's sentence.
    std::function<void(const JSONValue&)> validate;
    // Only ever given a value its check accepted; never fails on one.
    std::function<void(Target&, const JSONValue&)> write;
};

template <class Target>
using WharfsideMCPFieldTable = std::map<std::string, WharfsideMCPField<Target>>;

// A named map of booleans: at most 200 entries with keys of 1 to 512 characters, every value a JSON
// boolean.
void validateNamedBooleanMap(const JSONValue& value);

// The schema fragments of the field shapes.
JSONValue::Object booleanSchema();
JSONValue::Object numberSchema(bool integer, double minimum, double maximum);
JSONValue::Object textSchema(std::size_t maxLength, const std::optional<std::vector<std::string>>& allowed);
JSONValue::Object colorSchema();
JSONValue::Object textListSchema();
JSONValue::Object namedTextMapSchema();
JSONValue::Object namedBooleanMapSchema();

// Patch check shared by both tables: an unknown key, or a value its field refuses, ends the check
// with "invalid_argument" before anything is written.
[[noreturn]] void failUnknownSetting(const std::string& key);
[[noreturn]] void failSettingValue(const std::string& key, const MCPHostError& error);

template <class Target>
void validateSettingsPatch(const JSONValue::Object& patch, const WharfsideMCPFieldTable<Target>& fields) {
    for (const auto& [key, value] : patch) {
        const auto field = fields.find(key);
        if (field == fields.end()) failUnknownSetting(key);
        try {
            field->second.validate(value);
        } catch (const MCPHostError& error) {
            failSettingValue(key, error);
        }
    }
}

// Every field of the table read from the target.
template <class Target>
JSONValue settingsSnapshot(Target& target, const WharfsideMCPFieldTable<Target>& fields) {
    JSONValue::Object snapshot;
    for (const auto& [key, field] : fields) snapshot.emplace(key, field.read(target));
    return JSONValue::object(snapshot);
}

// The object schema with one property per field, none required, no other key allowed.
template <class Target>
JSONValue settingsObjectSchema(const WharfsideMCPFieldTable<Target>& fields) {
    JSONValue::Object properties;
    for (const auto& [key, field] : fields) properties.emplace(key, JSONValue::object(field.schema));
    return objectSchema(properties, {});
}

// ---- Builders, one per shape ----

template <class Target>
WharfsideMCPField<Target> booleanField(std::function<bool(Target&)> read,
                                       std::function<void(Target&, bool)> write) {
    return {booleanSchema(), [read](Target& t) { return JSONValue::boolean(read(t)); }, validateBoolean,
            [write](Target& t, const JSONValue& v) { write(t, *v.boolValue()); }};
}

template <class Target>
WharfsideMCPField<Target> numberField(double minimum, double maximum, std::function<double(Target&)> read,
                                      std::function<void(Target&, double)> write) {
    return {numberSchema(false, minimum, maximum), [read](Target& t) { return JSONValue::number(read(t)); },
            [minimum, maximum](const JSONValue& v) { validateNumber(v, false, minimum, maximum); },
            [write](Target& t, const JSONValue& v) { write(t, *v.numberValue()); }};
}

template <class Target>
WharfsideMCPField<Target> integerField(double minimum, double maximum,
                                       std::function<std::int64_t(Target&)> read,
                                       std::function<void(Target&, std::int64_t)> write) {
    return {
        numberSchema(true, minimum, maximum),
        [read](Target& t) { return JSONValue::number(static_cast<double>(read(t))); },
        [minimum, maximum](const JSONValue& v) { validateNumber(v, true, minimum, maximum); },
        [write](Target& t, const JSONValue& v) { write(t, static_cast<std::int64_t>(*v.numberValue())); }};
}

// Text, or a choice when a list is given.
template <class Target>
WharfsideMCPField<Target> textField(std::optional<std::vector<std::string>> allowed, std::size_t maxLength,
                                    std::function<std::string(Target&)> read,
                                    std::function<void(Target&, const std::string&)> write) {
    return {textSchema(maxLength, allowed), [read](Target& t) { return JSONValue::string(read(t)); },
            [allowed, maxLength](const JSONValue& v) { validateText(v, maxLength, allowed); },
            [write](Target& t, const JSONValue& v) { write(t, *v.stringValue()); }};
}

// A choice over an enumeration's raw texts, in its case order.
template <class Target, RawEnum E>
WharfsideMCPField<Target> choiceField(std::function<E(Target&)> read, std::function<void(Target&, E)> write) {
    std::vector<std::string> cases;
    for (const auto& [value, raw] : EnumTraits<E>::cases) cases.emplace_back(raw);
    return textField<Target>(
        cases, 1024, [read](Target& t) { return std::string(toRaw(read(t))); },
        [write](Target& t, const std::string& raw) { write(t, *fromRaw<E>(raw)); });
}

// A choice among decimal numbers: read as the number's text, written as the parsed number.
template <class Target>
WharfsideMCPField<Target> decimalChoiceField(std::vector<std::string> allowed,
                                             std::function<std::int64_t(Target&)> read,
                                             std::function<void(Target&, std::int64_t)> write) {
    return textField<Target>(
        std::move(allowed), 1024, [read](Target& t) { return std::to_string(read(t)); },
        [write](Target& t, const std::string& text) { write(t, std::stoll(text, nullptr, 10)); });
}

template <class Target>
WharfsideMCPField<Target> colorField(std::function<Color(Target&)> read,
                                     std::function<void(Target&, Color)> write) {
    return {colorSchema(), [read](Target& t) { return JSONValue::string(read(t).hexString()); },
            validateColorHex,
            [write](Target& t, const JSONValue& v) { write(t, *Color::fromHexString(*v.stringValue())); }};
}

JSONValue textListValue(const std::vector<std::string>& list);
std::vector<std::string> textList(const JSONValue& value);
JSONValue namedTextMapValue(const std::map<std::string, std::string>& map);
std::map<std::string, std::string> namedTextMap(const JSONValue& value);
JSONValue namedBooleanMapValue(const std::map<std::string, bool>& map);
std::map<std::string, bool> namedBooleanMap(const JSONValue& value);

template <class Target>
WharfsideMCPField<Target> textListField(std::function<std::vector<std::string>(Target&)> read,
                                        std::function<void(Target&, std::vector<std::string>)> write) {
    return {textListSchema(), [read](Target& t) { return textListValue(read(t)); }, validateTextList,
            [write](Target& t, const JSONValue& v) { write(t, textList(v)); }};
}

template <class Target>
WharfsideMCPField<Target> namedTextMapField(
    std::function<std::map<std::string, std::string>(Target&)> read,
    std::function<void(Target&, std::map<std::string, std::string>)> write) {
    return {namedTextMapSchema(), [read](Target& t) { return namedTextMapValue(read(t)); },
            validateNamedTextMap, [write](Target& t, const JSONValue& v) { write(t, namedTextMap(v)); }};
}

template <class Target>
WharfsideMCPField<Target> namedBooleanMapField(
    std::function<std::map<std::string, bool>(Target&)> read,
    std::function<void(Target&, std::map<std::string, bool>)> write) {
    return {namedBooleanMapSchema(), [read](Target& t) { return namedBooleanMapValue(read(t)); },
            validateNamedBooleanMap,
            [write](Target& t, const JSONValue& v) { write(t, namedBooleanMap(v)); }};
}

}  // namespace wharfside::assistant
