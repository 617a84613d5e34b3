/*
 * Reads the schedule document into plain structs through one Coder specialization for each record
 * type. OFFile::decode is the way in: it checks the top level strictly, then decodes the matches
 * one by one, and the match coder draws in those for scores and goals. The goal and score
 * specializations must stand before the match one, which uses them.
 */
#include "widgets/worldcup/OFFile.h"

#include "platform/JsonCoding.h"

namespace wharfside {

template <>
struct Coder<OFGoal> {
    static OFGoal decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        return {r.required<std::string>("name"), r.optional<std::string>("minute")};
    }
};

template <>
struct Coder<OFScore> {
    static OFScore decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        return {r.optional<std::vector<std::int64_t>>("ft"), r.optional<std::vector<std::int64_t>>("ht")};
    }
};

template <>
struct Coder<OFMatch> {
    static OFMatch decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        // Filled by position, so the order must follow the fields of OFMatch: swapping team1 and
        // team2 would still compile.
        return {r.required<std::string>("round"),
                r.optional<std::int64_t>("num"),
                r.required<std::string>("date"),
                r.optional<std::string>("time"),
                r.required<std::string>("team1"),
                r.required<std::string>("team2"),
                r.optional<std::string>("group"),
                r.optional<std::string>("ground"),
                r.optional<OFScore>("score"),
                r.optional<std::vector<OFGoal>>("goals1"),
                r.optional<std::vector<OFGoal>>("goals2")};
    }
};

OFFile OFFile::decode(std::string_view text) {
    const auto document = JsonDocument::parse(text);
    const CodingPath root;
    const ObjectReader r(document.root(), root);
    OFFile file;
    file.name = r.optional<std::string>("name");
    const auto key = root.appending("matches");
    const auto matches = r.find("matches");
    // The lookup finds nothing for a missing key and for a null one; contains tells them apart for
    // the error.
    if (!matches) {
        if (!r.contains("matches")) throw DecodeError::keyNotFound(root, "matches");
        throw DecodeError::valueNotFound(key, "Array");
    }
    if (!matches->isArray()) throw DecodeError::typeMismatch(key, "Array");
    file.matches.reserve(matches->size());
    matches->forEachElement([&](std::size_t index, JsonView element) {
        // A match without "team2", say, throws inside its own element and the loop goes on.
        try {
            file.matches.push_back(Coder<OFMatch>::decode(element, key.appending(index)));
        } catch (const DecodeError&) {
            // One unreadable record costs only itself.
        }
    });
    return file;
}

}  // namespace wharfside
