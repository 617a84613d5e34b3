/*
 * Checks how folder browser settings are defaulted, read and written as JSON, limited to usable
 * ranges, compared, hashed and used to order a listing. Reading is forgiving: a key that is
 * absent, null or unusable leaves its default, and a number outside its range moves to the nearest
 * bound. Writing keeps the stored numbers, so the limits act on reading or in the clamped
 * accessors. The table tests start each row from default settings, apply that row's change and
 * compare whole objects. The ordering tests run the comparison through a stable sort, which needs
 * it to be a strict ordering.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/FolderBrowserSettings.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;
using FB = FolderBrowserSettings;

// Goes through JSON text instead of a ready-made document, so the parser's treatment of numbers
// such as 6.0 and 1e30 is covered as well.
FB decode(const char* text) {
    return decodeJsonText<FB>(text);
}

TEST(FolderBrowserSettingsValue, DefaultsOfANewItem) {
    const FB s;
    EXPECT_EQ(s.openMode, FB::OpenMode::browse);
    EXPECT_EQ(s.layout, FB::Layout::grid);
    EXPECT_EQ(s.iconSize, 48.0);
    EXPECT_EQ(s.columns, 4);
    EXPECT_TRUE(s.showNames);
    EXPECT_FALSE(s.showHiddenFiles);
    EXPECT_TRUE(s.foldersFirst);
    EXPECT_EQ(s.sort, FB::Sort::name);
    EXPECT_FALSE(s.descending);
}

TEST(FolderBrowserSettingsValue, RawTexts) {
    EXPECT_EQ(allCases<FB::OpenMode>(), (std::vector{FB::OpenMode::browse, FB::OpenMode::finder}));
    EXPECT_EQ(toRaw(FB::OpenMode::finder), "finder");
    EXPECT_EQ(allCases<FB::Layout>(), (std::vector{FB::Layout::grid, FB::Layout::list, FB::Layout::fan}));
    EXPECT_EQ(toRaw(FB::Layout::fan), "fan");
    EXPECT_EQ(allCases<FB::Sort>(), (std::vector{FB::Sort::name, FB::Sort::kind, FB::Sort::modified}));
    EXPECT_EQ(toRaw(FB::Sort::modified), "modified");
    // Raw texts match by exact case. The reading test depends on this: "Finder" as an openMode is
    // an unknown text there and leaves the default, browse.
    EXPECT_EQ(fromRaw<FB::OpenMode>("Finder"), std::nullopt);
}

// Stored numbers may lie outside the usable range and must survive writing unchanged. Here 200 and
// 20 are written as they stand, while the accessors give 96 and 8 from the same object.
TEST(FolderBrowserSettingsJson, WritesNineKeysAsStoredWithoutClamping) {
    FB s;
    s.openMode = FB::OpenMode::finder;
    s.layout = FB::Layout::fan;
    s.iconSize = 200;
    s.columns = 20;
    s.showNames = false;
    s.showHiddenFiles = true;
    s.foldersFirst = false;
    s.sort = FB::Sort::kind;
    s.descending = true;
    // The whole document is compared, so a key that is missing, misspelled or added fails the test
    // as surely as a wrong value.
    EXPECT_EQ(encodeJson(s),
              Json::parse(R"({"openMode": "finder", "layout": "fan", "iconSize": 200, "columns": 20,
        "showNames": false, "showHiddenFiles": true, "foldersFirst": false, "sort": "kind", "descending": true})"));
    // The browser uses the values within range.
    EXPECT_EQ(s.clampedIconSize(), 96.0);
    EXPECT_EQ(s.clampedColumns(), 8);
}

// One unusable key must not spoil its neighbours: with an unknown layout beside "columns": 5, the
// layout stays grid and the 5 is still taken.
TEST(FolderBrowserSettingsJson, EveryKeyIsReadOnItsOwn) {
    struct Case {
        const char* text;
        std::function<void(FB&)> change;  // applied to the defaults to give the expected value
    };
    // Two different rules meet in these rows. A column count that cannot be read as a 64-bit whole
    // number, such as 5.5 or 1e30, leaves the default 4. One that can be read but is out of range
    // is clamped instead, so 12 becomes 8 and not 4.
    const std::vector<Case> cases = {
        {R"({})", [](FB&) {}},
        {R"({"layout": "mosaic", "columns": 5})", [](FB& s) { s.columns = 5; }},
        {R"({"openMode": "Finder"})", [](FB&) {}},
        {R"({"openMode": "finder", "layout": "list", "sort": "modified"})",
         [](FB& s) {
             s.openMode = FB::OpenMode::finder;
             s.layout = FB::Layout::list;
             s.sort = FB::Sort::modified;
         }},
        {R"({"showNames": "no", "showHiddenFiles": true})", [](FB& s) { s.showHiddenFiles = true; }},
        {R"({"iconSize": "big", "columns": [6], "sort": 3, "descending": true})",
         [](FB& s) { s.descending = true; }},
        {R"({"openMode": null, "iconSize": null, "foldersFirst": null, "foldersFirst2": false})", [](FB&) {}},
        {R"({"layout": "mosaic", "openMode": "finder", "sort": "kind", "descending": true, "iconSize": 64})",
         [](FB& s) {
             // The unknown layout comes first in the text, which shows that reading carries on
             // after a bad key: the four keys behind it all take effect.
             s.openMode = FB::OpenMode::finder;
             s.sort = FB::Sort::kind;
             s.descending = true;
             s.iconSize = 64;
         }},
        // Columns must be a whole number.
        {R"({"columns": 6.0})", [](FB& s) { s.columns = 6; }},
        {R"({"columns": 5.5})", [](FB&) {}},
        {R"({"columns": 1e30})", [](FB&) {}},
        // Brought into range after reading.
        {R"({"iconSize": 200, "columns": 1})",
         [](FB& s) {
             s.iconSize = 96;
             s.columns = 3;
         }},
        {R"({"iconSize": 200, "columns": 0})",
         [](FB& s) {
             // Zero is an ordinary number below the minimum here, not a sign for "use the
             // default", so it becomes 3 and not 4.
             s.iconSize = 96;
             s.columns = 3;
         }},
        {R"({"iconSize": 10, "columns": 12})",
         [](FB& s) {
             s.iconSize = 24;
             s.columns = 8;
         }},
        {R"({"iconSize": -1e308, "columns": -7})",
         [](FB& s) {
             // A huge negative size is still finite, so it goes to the lower bound 24. The default
             // 48 is kept for sizes that are not finite, as the clamping test shows.
             s.iconSize = 24;
             s.columns = 3;
         }},
        {R"({"iconSize": 95.5, "columns": 8})",
         [](FB& s) {
             // Sizes within range keep their fraction: 95.5 is neither rounded nor raised to the
             // limit of 96.
             s.iconSize = 95.5;
             s.columns = 8;
         }},
        {R"({"iconSize": 24, "columns": 3})",
         [](FB& s) {
             s.iconSize = 24;
             s.columns = 3;
         }},
    };
    for (const auto& c : cases) {
        // Starting again from the defaults in each round means a row's change names just the
        // fields that should differ, and the comparison still covers the rest.
        FB expected;
        c.change(expected);
        EXPECT_EQ(decode(c.text), expected) << c.text;
    }
}

// Forgiveness stops at the outermost value. Without an object there are no keys to fall back from,
// so even null is a type mismatch here, although null for a single key means its default.
TEST(FolderBrowserSettingsJson, OnlyAValueThatIsNotAnObjectFails) {
    for (const char* text : {R"("grid")", R"([])", R"(4)", R"(null)", R"(true)"}) {
        auto error = decodeErrorOf([&] { decode(text); });
        ASSERT_TRUE(error.has_value()) << text;
        EXPECT_EQ(error->kind(), DecodeError::Kind::TypeMismatch) << text;
    }
}

TEST(FolderBrowserSettingsValue, ClampedValues) {
    FB s;
    // Sizes that are not finite give the default 48, even positive infinity, which a plain clamp
    // would turn into 96. Finite sizes are held between 24 and 96.
    const std::vector<std::pair<double, double>> sizes = {{std::numeric_limits<double>::quiet_NaN(), 48},
                                                          {std::numeric_limits<double>::infinity(), 48},
                                                          {-std::numeric_limits<double>::infinity(), 48},
                                                          {0, 24},
                                                          {50, 50},
                                                          {97, 96}};
    for (const auto& [stored, used] : sizes) {
        s.iconSize = stored;
        EXPECT_EQ(s.clampedIconSize(), used) << stored;
    }
    // Column counts are held between 3 and 8, both ends included. The lowest 64-bit value is there
    // because it must reach 3 without overflowing on the way.
    for (const auto& [stored, used] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {std::numeric_limits<std::int64_t>::min(), 3}, {2, 3}, {3, 3}, {7, 7}, {9, 8}}) {
        s.columns = stored;
        EXPECT_EQ(s.clampedColumns(), used) << stored;
    }
}

// A new field needs a row here. If it is left out of the comparison or the hash, the label in the
// failure names it.
TEST(FolderBrowserSettingsValue, EveryFieldTakesPartInEqualityAndHashing) {
    const std::vector<std::pair<const char*, std::function<void(FB&)>>> changes = {
        {"openMode", [](FB& s) { s.openMode = FB::OpenMode::finder; }},
        {"layout", [](FB& s) { s.layout = FB::Layout::list; }},
        {"iconSize", [](FB& s) { s.iconSize = 49; }},
        {"columns", [](FB& s) { s.columns = 5; }},
        {"showNames", [](FB& s) { s.showNames = false; }},
        {"showHiddenFiles", [](FB& s) { s.showHiddenFiles = true; }},
        {"foldersFirst", [](FB& s) { s.foldersFirst = false; }},
        {"sort", [](FB& s) { s.sort = FB::Sort::kind; }},
        {"descending", [](FB& s) { s.descending = true; }},
    };
    const FB base;
    const std::hash<FB> hash;
    EXPECT_EQ(hash(base), hash(FB{}));
    for (const auto& [field, change] : changes) {
        FB changed;
        change(changed);
        EXPECT_NE(changed, base) << field;
        // Different values may share a hash in general, so this relies on these particular changes
        // not colliding with the defaults.
        EXPECT_NE(hash(changed), hash(base)) << field;
    }
}

// The names of a listing sorted as the browser sorts it.
std::vector<std::string> sortedNames(const FB& settings, std::vector<FB::Entry> entries) {
    // The sort keeps the input order of entries that compare equal, so the expected lists are
    // fully determined. The entries are a copy, which leaves the case's own list untouched.
    std::stable_sort(entries.begin(), entries.end(), [&](const FB::Entry& a, const FB::Entry& b) {
        return settings.areInIncreasingOrder(a, b);
    });
    std::vector<std::string> names;
    for (const auto& entry : entries) names.emplace_back(entry.name);
    return names;
}

TEST(FolderBrowserSettingsOrder, SortsAsAFileManagerListsAFolder) {
    // Only the order of the two dates matters. An entry with an empty date stands for a file whose
    // modification time is unknown.
    const Date early{1000}, late{2000};
    // Folders "Item 10", "Item 9" and two files, one of them undated.
    const std::vector<FB::Entry> mixed = {
        {"Item 10", true, late}, {"b.txt", false, early}, {"Item 9", true, early}, {"A.txt", false, {}}};
    // Files of several kinds, each kind twice or with a date tie.
    const std::vector<FB::Entry> kinds = {{"z.txt", false, late},     {"Docs", true, early},
                                          {"a.txt", false, late},     {"README", false, {}},
                                          {"b.md", false, early},     {"LICENSE", false, {}},
                                          {"x.tar.gz", false, early}, {".profile", false, early}};
    struct Case {
        const char* what;
        std::function<void(FB&)> set;
        std::vector<FB::Entry> entries;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"folders first, numbers and case as people read them",
         [](FB&) {},
         mixed,
         {"Item 9", "Item 10", "A.txt", "b.txt"}},
        {"descending keeps the folders first",
         [](FB& s) { s.descending = true; },
         mixed,
         {"Item 10", "Item 9", "b.txt", "A.txt"}},
        {"without grouping folders mix in",
         [](FB& s) { s.foldersFirst = false; },
         mixed,
         {"A.txt", "b.txt", "Item 9", "Item 10"}},
        {"undated first ascending",
         [](FB& s) {
             // The undated A.txt comes first. b.txt and "Item 9" share the early date and are
             // ordered by name, and "Item 10" has the late date.
             s.sort = FB::Sort::modified;
             s.foldersFirst = false;
         },
         mixed,
         {"A.txt", "b.txt", "Item 9", "Item 10"}},
        {"undated last descending",
         [](FB& s) {
             // Descending turns the tie-break round too: "Item 9" now precedes b.txt although both
             // have the early date.
             s.sort = FB::Sort::modified;
             s.foldersFirst = false;
             s.descending = true;
         },
         mixed,
         {"Item 10", "Item 9", "b.txt", "A.txt"}},
        {"by kind: no extension, then Folder among the extensions, names breaking ties",
         [](FB& s) {
             // The order is no extension, Folder, gz, md, txt. Only the last part of x.tar.gz
             // counts, and the leading dot of .profile does not start an extension.
             s.sort = FB::Sort::kind;
             s.foldersFirst = false;
         },
         kinds,
         {".profile", "LICENSE", "README", "Docs", "x.tar.gz", "b.md", "a.txt", "z.txt"}},
        {"by date, names breaking ties",
         [](FB& s) {
             s.sort = FB::Sort::modified;
             s.foldersFirst = false;
         },
         kinds,
         {"LICENSE", "README", ".profile", "b.md", "Docs", "x.tar.gz", "a.txt", "z.txt"}},
    };
    for (const auto& c : cases) {
        FB settings;
        c.set(settings);
        EXPECT_EQ(sortedNames(settings, c.entries), c.expected) << c.what;
    }
}

// The names differ only in case and count as equal. A descending order made by negating the
// ascending one would answer true both ways, which breaks the strict ordering that the standard
// sort requires.
TEST(FolderBrowserSettingsOrder, EqualEntriesGoBeforeEachOtherInNeitherDirection) {
    for (const bool descending : {false, true}) {
        FB settings;
        settings.descending = descending;
        const FB::Entry a{"Notes", false, {}}, b{"notes", false, {}};
        EXPECT_FALSE(settings.areInIncreasingOrder(a, b)) << descending;
        EXPECT_FALSE(settings.areInIncreasingOrder(b, a)) << descending;
    }
}

}  // namespace
}  // namespace wharfside
