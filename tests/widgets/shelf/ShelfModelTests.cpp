/*
 * Fixes the JSON form of shelf entries, configurations and scopes, and the way registered widgets
 * turn stored bytes into a configuration. Most tests decode a small text and compare the result
 * with an expected value or a DecodeError; others encode a value and compare the exact text.
 * Entries are strict about required keys and raw values, while a configuration fills missing keys
 * with defaults. The widget factories go one step further and replace data that cannot be decoded
 * with a default configuration.
 */
#include <gtest/gtest.h>

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/shelf/ShelfModel.h"
#include "widgets/shelf/ShelfWidget.h"

namespace wharfside {
namespace {

// The writing test expects this id back in the same upper case.
constexpr const char* kEntryID = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// A stored entry with the keys of the patch set (a null value stays null).
std::string entryText(const std::string& patch = "{}") {
    // Holds the required keys only. A patch therefore either replaces one, as fileType does, or
    // adds an optional one, as cloudFileID does.
    Json entry = {{"id", kEntryID},
                  {"originalPath", "/home/u/a.txt"},
                  {"originalName", "a.txt"},
                  {"storedFileName", "X_a.txt"},
                  {"dateAdded", "2025-03-01T10:15:30Z"},
                  {"fileType", "file"}};
    const Json changes = parseJson(patch);
    for (const auto& [key, value] : changes.items()) entry[key] = value;
    return writeJson(entry);
}

// A status that is absent or null is derived from the cloud id: with "f1" it is synced, without
// one localOnly. A status that is given wins, so "f1" with "failed" stays failed.
TEST(ShelfItem, ReadingDerivesTheMissingStatusAndRefusesWhatIsNotItsForm) {
    struct Case {
        std::string patch;
        std::optional<ShelfCloudSyncStatus> status;  // none: the entry fails
    };
    // The refused cases show that raw values are compared with their case ("Synced" is not
    // "synced"), that a date with fractions of a second is not accepted, and that a required key
    // may not be null.
    const std::vector<Case> cases = {
        {"{}", ShelfCloudSyncStatus::localOnly},
        {R"({"cloudFileID":"f1"})", ShelfCloudSyncStatus::synced},
        {R"({"cloudFileID":"f1","cloudSyncStatus":null})", ShelfCloudSyncStatus::synced},
        {R"({"cloudFileID":"f1","cloudSyncStatus":"failed"})", ShelfCloudSyncStatus::failed},
        {R"({"cloudFileID":null,"shelfKind":null,"shelfWidgetID":null})", ShelfCloudSyncStatus::localOnly},
        {R"({"fileType":"Folder"})", std::nullopt},
        {R"({"cloudSyncStatus":"Synced"})", std::nullopt},
        {R"({"shelfKind":"shared"})", std::nullopt},
        {R"({"dateAdded":"2025-03-01T10:15:30.500Z"})", std::nullopt},
        {R"({"originalName":null})", std::nullopt},
        {R"({"cloudFileID":7})", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string text = entryText(c.patch);
        if (!c.status) {
            EXPECT_THROW(decodeJsonText<ShelfItem>(text), DecodeError) << text;
            // Decoding such an entry again below would throw out of the test.
            continue;
        }
        const auto item = decodeJsonText<ShelfItem>(text);
        EXPECT_EQ(item.cloudSyncStatus, *c.status) << text;
        EXPECT_FALSE(item.shelfKind) << text;
    }
    // An id alone is not enough, because the other required keys have no defaults.
    EXPECT_THROW(decodeJsonText<ShelfItem>(R"({"id":")" + std::string(kEntryID) + R"("})"), DecodeError);
}

TEST(ShelfItem, WritingLeavesOutAbsentCloudAndFolderFieldsButNeverTheStatus) {
    // The expected text is exact: keys in alphabetical order, no spaces, and each slash in the
    // path written as \/, which the raw string keeps as it stands.
    auto item = decodeJsonText<ShelfItem>(entryText());
    EXPECT_EQ(
        writeJson(encodeJson(item)),
        std::string(R"({"cloudSyncStatus":"localOnly","dateAdded":"2025-03-01T10:15:30Z","fileType":"file",)"
                    R"("id":")") +
            kEntryID +
            R"(","originalName":"a.txt","originalPath":"\/home\/u\/a.txt","storedFileName":"X_a.txt"})");

    // With every optional field set, the round trip below would show a field that is lost in
    // writing or reading.
    item.cloudFileID = "f1";
    item.cloudOwnerUserID = "u1";
    item.cloudServer = "test";
    item.shelfKind = ShelfKind::cloud;
    item.shelfWidgetID = sharedWidgetID(ShelfKind::cloud);
    const Json written = encodeJson(item);
    EXPECT_EQ(written["shelfKind"], "cloud");
    EXPECT_EQ(written["shelfWidgetID"], "00000000-0000-0000-0000-000000000002");
    EXPECT_EQ(decodeJson<ShelfItem>(written), item);
    // Every field counts: a folder id alone tells two entries apart.
    ShelfItem other = item;
    other.shelfWidgetID.reset();
    EXPECT_NE(other, item);
    // Unequal values may share a hash in general. This expects the folder id to be part of the
    // hash.
    EXPECT_NE(std::hash<ShelfItem>{}(other), std::hash<ShelfItem>{}(item));
}

TEST(ShelfItem, OnlyAnEntryOfTheGivenAccountAndServerConfirmedSyncedCountsAsSynced) {
    ShelfItem item;
    // The entry has no owner and no server, just like the arguments. Two absent values that match
    // must not count as synced.
    EXPECT_FALSE(item.isSyncedCloudItem(std::nullopt, std::nullopt));
    item.cloudFileID = "f1";
    item.cloudOwnerUserID = "u1";
    item.cloudServer = "production";
    item.cloudSyncStatus = ShelfCloudSyncStatus::synced;
    EXPECT_TRUE(item.isSyncedCloudItem("u1", "production"));
    // From here each call changes one thing against the matching call above: the server missing,
    // another user, another server, and finally the status.
    EXPECT_FALSE(item.isSyncedCloudItem("u1", std::nullopt));
    EXPECT_FALSE(item.isSyncedCloudItem("u2", "production"));
    EXPECT_FALSE(item.isSyncedCloudItem("u1", "test"));
    item.cloudSyncStatus = ShelfCloudSyncStatus::disconnected;
    EXPECT_FALSE(item.isSyncedCloudItem("u1", "production"));
}

TEST(ShelfConfiguration, MissingKeysTakeTheirDefaultsAndTheActionMustBeItsRawValue) {
    const auto first = decodeJsonText<ShelfConfiguration>("{}");
    const auto second = decodeJsonText<ShelfConfiguration>("{}");
    // A missing id is made anew at each decoding, so the expected value has to take over the first
    // one's id before the two can be compared.
    EXPECT_NE(first.id, second.id);
    ShelfConfiguration expected;
    expected.id = first.id;
    EXPECT_EQ(first, expected);
    EXPECT_EQ(writeJson(encodeJson(first)),
              R"({"cloudSyncEnabled":false,"defaultAction":"Copy","iconColorHex":"#FFFFFF","id":")" +
                  first.id.toString() + R"(","maxItems":50,"persistOnQuit":true,"showBadge":true})");

    // A null maxItems is treated like a missing key, whereas the string "5" below is refused.
    EXPECT_EQ(decodeJsonText<ShelfConfiguration>(R"({"defaultAction":"Move","maxItems":null})").defaultAction,
              ShelfAction::move);
    // Values of the wrong type are not converted: 1 is no boolean, and a text that is no id fails
    // instead of getting a new id.
    for (const char* text : {R"({"defaultAction":"copy"})", R"({"maxItems":"5"})", R"({"showBadge":1})",
                             R"({"id":"not-an-id"})"})
        EXPECT_THROW(decodeJsonText<ShelfConfiguration>(text), DecodeError) << text;
    EXPECT_EQ(decodeJsonText<ShelfScope>(R"({"kind":"cloud"})"), ShelfScope{ShelfKind::cloud});
    EXPECT_THROW(decodeJsonText<ShelfScope>(R"({"kind":"Cloud"})"), DecodeError);
}

// The identifier overrides the stored cloudSyncEnabled in both directions. In the first row the
// stored true becomes false while "Move" is kept; in the last row "move" is no raw value, so the
// action falls back to Copy.
TEST(ShelfWidgets, TheWidgetTypeDecidesCloudSyncAndUnreadableDataGivesTheDefaults) {
    WidgetRegistry registry;
    registerShelfWidgets(registry);
    struct Case {
        const char* identifier;
        std::optional<std::string> stored;
        bool cloudSync;
        ShelfAction action;
    };
    const std::vector<Case> cases = {
        {"com.wharfside.widget.shelf", R"({"cloudSyncEnabled":true,"defaultAction":"Move"})", false,
         ShelfAction::move},
        {"com.wharfside.widget.shelf.cloud", R"({"cloudSyncEnabled":false})", true, ShelfAction::copy},
        {"com.wharfside.widget.shelf.cloud", std::nullopt, true, ShelfAction::copy},
        {"com.wharfside.widget.shelf", R"({"defaultAction":"move"})", false, ShelfAction::copy},
    };
    for (const auto& c : cases) {
        // No value here means that nothing was stored, which is different from stored data that
        // cannot be read.
        const auto data = c.stored ? std::optional(bytesFromString(*c.stored)) : std::nullopt;
        // The factory is dereferenced without a check, so each identifier in the table must be one
        // that registerShelfWidgets adds.
        const AnyDockWidget widget = (*registry.factory(c.identifier))(Uuid::generate(), data);
        // Throws if the widget holds a configuration of another type, so the cast checks the type
        // as well.
        const auto configuration = std::any_cast<ShelfConfiguration>(widget.configuration());
        EXPECT_EQ(configuration.cloudSyncEnabled, c.cloudSync)
            << c.identifier << " " << c.stored.value_or("none");
        EXPECT_EQ(configuration.defaultAction, c.action) << c.stored.value_or("none");
        EXPECT_EQ(widget.renderSize(48, DockOrientation::horizontal), 48);
    }
    EXPECT_EQ(registry.metadata("com.wharfside.widget.shelf")->displayName, "Shelf (Personal)");
    EXPECT_EQ(registry.metadata("com.wharfside.widget.shelf.cloud")->displayName, "Shelf (Cloud)");
    EXPECT_EQ(registry.automationTemplate("com.wharfside.widget.shelf.cloud")["cloudSyncEnabled"], true);
}

}  // namespace
}  // namespace wharfside
