/*
 * Merges a partial configuration into a full one, and checks a requested configuration against the
 * one written back. Both walks follow the keys of the requested side, recurse where both sides
 * hold objects, and throw an MCPHostError at the first thing that does not fit. Neither keeps
 * state or changes its inputs.
 */
#include "bridge/ConfigurationPatch.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>

#include "bridge/MCPHostError.h"

namespace wharfside::bridge {

namespace {

[[noreturn]] void reject(const std::string& path) {
    throw MCPHostError::invalidArgument(path + " was rejected by its native configuration");
}

// Numbers of any stored form compare by value: 1 and 1.0 are equal. Whole numbers are compared
// exactly, so two integers past 2^53 that differ do not meet as one double.
bool numbersEqual(const Json& a, const Json& b) {
    // One float is enough to compare both as doubles, so an integer past 2^53 is rounded before it
    // meets a float.
    if (a.is_number_float() || b.is_number_float()) return a.get<double>() == b.get<double>();
    if (a.is_number_unsigned() && b.is_number_unsigned())
        return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    // At least one is signed; an unsigned number beyond the signed range equals none of them.
    const auto signedValue = [](const Json& j) -> std::optional<std::int64_t> {
        if (!j.is_number_unsigned()) return j.get<std::int64_t>();
        const auto u = j.get<std::uint64_t>();
        // Casting instead would turn 18446744073709551615 into -1 and make it equal to a requested
        // -1.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    };
    const auto x = signedValue(a);
    const auto y = signedValue(b);
    return x && y && *x == *y;
}

}  // namespace

Json mergeConfigurationPatch(const Json& patch, const Json& base) {
    if (!patch.is_object() || !base.is_object()) throw MCPHostError::invalidArgument("Expected an object");
    // Work happens on a copy, so a throw halfway leaves the caller's base as it was.
    Json merged = base;
    for (const auto& [key, value] : patch.items()) {
        // Patch {"a":{"b":2}} over {"a":{"b":1,"c":3}} recurses at "a" and gives
        // {"a":{"b":2,"c":3}}; patch {"a":null} replaces the whole object.
        const auto found = merged.find(key);
        if (found == merged.end()) throw MCPHostError::invalidArgument("Unknown configuration field: " + key);
        *found = value.is_object() && found->is_object() ? mergeConfigurationPatch(value, *found) : value;
    }
    return merged;
}

void validateConfigurationPatch(const Json& requested, const Json& actual, const std::string& path) {
    if (requested.is_object() && actual.is_object()) {
        for (const auto& [key, value] : requested.items()) {
            const std::string keyPath = path + "." + key;
            const auto found = actual.find(key);
            if (found == actual.end()) {
                // Null asks for no value, which a missing key satisfies; null against a key that
                // is present with a value is still rejected below.
                if (value.is_null()) continue;
                throw MCPHostError::invalidArgument(keyPath + " is unsupported");
            }
            validateConfigurationPatch(value, *found, keyPath);
        }
        return;
    }
    if (requested.is_array() && actual.is_array()) {
        // Must come before the loop, which indexes `actual` by the positions of `requested`.
        if (requested.size() != actual.size()) reject(path);
        for (std::size_t i = 0; i < requested.size(); ++i)
            validateConfigurationPatch(requested[i], actual[i], path + "[" + std::to_string(i) + "]");
        return;
    }
    if (requested.is_boolean() && actual.is_boolean()) {
        if (requested.get<bool>() != actual.get<bool>()) reject(path);
        return;
    }
    if (requested.is_number() && actual.is_number()) {
        if (!numbersEqual(requested, actual)) reject(path);
        return;
    }
    if (requested.is_string() && actual.is_string()) {
        if (requested.get_ref<const std::string&>() != actual.get_ref<const std::string&>()) reject(path);
        return;
    }
    if (requested.is_null() && actual.is_null()) return;
    // Values of different kinds end here, such as true against 1 or null against an empty object.
    reject(path);
}

}  // namespace wharfside::bridge
