/*
 * Pins down the stored form of the trash configuration and the widget built from it. The first two
 * tests work on the configuration alone: decoding with defaults and strict values, then encoding,
 * equality and hashing. The third goes through the widget registry, from stored bytes to a widget
 * and back to bytes, and shows that input which makes direct decoding throw still yields a widget
 * there. Since an absent id is replaced by a newly generated one, comparisons of whole
 * configurations first copy the id across.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"
#include "widgets/WidgetFamilies.h"
#include "widgets/trash/TrashConfiguration.h"
#include "widgets/trash/TrashWidget.h"

namespace wharfside::testing {
namespace {

TEST(TrashConfiguration, MissingKeysKeepTheirDefaultsAndRawValuesMustMatchExactly) {
    const TrashConfiguration defaults;
    const TrashConfiguration first = decodeJsonText<TrashConfiguration>("{}");
    // A null id is treated like an absent one, whereas a malformed id string is an error, as the
    // last case in the table shows.
    const TrashConfiguration second = decodeJsonText<TrashConfiguration>(R"({"id": null})");
    EXPECT_NE(first.id, second.id) << "a new id at every decoding";
    TrashConfiguration expected = defaults;
    // Ids differ between any two decodings without one, so it is copied over before comparing; the
    // remaining fields must then equal the defaults.
    expected.id = first.id;
    EXPECT_EQ(first, expected);
    EXPECT_TRUE(first.showBadge);
    EXPECT_EQ(first.badgeColor, (CodableColor{1, 0, 0, 1}));
    EXPECT_EQ(first.iconStyle, TrashIconStyle::automatic);
    EXPECT_TRUE(first.confirmEmpty);
    EXPECT_TRUE(first.confirmProtected);
    EXPECT_EQ(first.trashMode, TrashMode::virtual_);

    const struct {
        std::string text;
        // Edits a default configuration into the expected one. An empty function converts to
        // false, which is how the loop tells failing cases from the others.
        std::function<void(TrashConfiguration&)> expect;  // none: the decoding fails
    } cases[] = {
        {R"({"trashMode": "Native Trash"})", [](TrashConfiguration& c) { c.trashMode = TrashMode::native; }},
        {R"({"trashMode": "Wharfside Trash"})", [](TrashConfiguration&) {}},
        {R"({"iconStyle": "Full Trash"})", [](TrashConfiguration& c) { c.iconStyle = TrashIconStyle::full; }},
        {R"({"iconStyle": "Empty Trash", "surplus": 1})",
         [](TrashConfiguration& c) { c.iconStyle = TrashIconStyle::empty; }},
        {R"({"badgeColor": {"red": 0, "green": 0.5, "blue": 1, "alpha": 0.25}, "confirmEmpty": false})",
         [](TrashConfiguration& c) {
             c.badgeColor = {0, 0.5, 1, 0.25};
             c.confirmEmpty = false;
         }},
        {R"({"trashMode": "native"})", {}},
        {R"({"iconStyle": "full trash"})", {}},
        {R"({"trashMode": 1})", {}},
        {R"({"showBadge": "yes"})", {}},
        {R"({"badgeColor": {"red": 1, "green": 0, "blue": 0}})", {}},
        {R"({"id": "not-a-uuid"})", {}},
    };
    // Strictness applies to values, not to missing or extra top-level keys. "Native Trash" decodes
    // but the enumerator's name "native" throws, as does "full trash" with the wrong case. A
    // colour lacking alpha throws too, although a wholly absent badgeColor takes its default, and
    // the unknown key "surplus" is ignored.
    for (const auto& one : cases) {
        if (!one.expect) {
            EXPECT_THROW(decodeJsonText<TrashConfiguration>(one.text), DecodeError) << one.text;
            continue;
        }
        const TrashConfiguration decoded = decodeJsonText<TrashConfiguration>(one.text);
        TrashConfiguration want = defaults;
        want.id = decoded.id;
        // Starting from the defaults means that a case also fails when decoding disturbs a field
        // its JSON did not mention.
        one.expect(want);
        EXPECT_EQ(decoded, want) << one.text;
    }
}

TEST(TrashConfiguration, EncodingWritesAllSevenKeysAndEveryFieldCountsForEquality) {
    TrashConfiguration c;
    // These three fields leave their defaults, so a key lost in encoding would come back as the
    // default and break the round trip below.
    c.trashMode = TrashMode::native;
    c.iconStyle = TrashIconStyle::empty;
    c.badgeColor = {0.25, 0.5, 0.75, 1};
    const Json encoded = encodeJson(c);
    // The text is compared exactly, which fixes key order as well: keys are sorted by name, inside
    // the colour too. The channel values are exact binary fractions, so they print without
    // rounding noise.
    EXPECT_EQ(writeJson(encoded), R"({"badgeColor":{"alpha":1,"blue":0.75,"green":0.5,"red":0.25},)"
                                  R"("confirmEmpty":true,"confirmProtected":true,"iconStyle":"Empty Trash",)"
                                  R"("id":")" +
                                      c.id.toString() + R"(","showBadge":true,"trashMode":"Native Trash"})");
    EXPECT_EQ(decodeJson<TrashConfiguration>(encoded), c);

    // Each edit must change the value c already holds. That is why the mode goes back to virtual_
    // and the style to full: c is native and empty, and setting those again would leave the copy
    // equal.
    const std::function<void(TrashConfiguration&)> edits[] = {
        [](TrashConfiguration& e) { e.id = Uuid::generate(); },
        [](TrashConfiguration& e) { e.showBadge = false; },
        [](TrashConfiguration& e) { e.badgeColor.alpha = 0.5; },
        [](TrashConfiguration& e) { e.iconStyle = TrashIconStyle::full; },
        [](TrashConfiguration& e) { e.confirmEmpty = false; },
        [](TrashConfiguration& e) { e.confirmProtected = false; },
        [](TrashConfiguration& e) { e.trashMode = TrashMode::virtual_; },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        TrashConfiguration edited = c;
        edits[i](edited);
        EXPECT_NE(edited, c) << i;
        // Unequal values may in principle share a hash; the check is here to show that each field
        // feeds into it, since a field left out would give the same hash for its edit.
        EXPECT_NE(std::hash<TrashConfiguration>{}(edited), std::hash<TrashConfiguration>{}(c)) << i;
    }
}

TEST(TrashWidget, TheRegistryMakesTrashWidgetsOfOneIconSlotFromWhatIsStored) {
    WidgetRegistry registry;
    registerWidgetTypes(registry);
    const auto metadata = registry.metadata("com.wharfside.widget.trash");
    ASSERT_TRUE(metadata);
    EXPECT_EQ(*metadata, (WidgetMetadata{"com.wharfside.widget.trash", "Trash",
                                         "Drag files to trash, monitor count, and empty trash", "trash",
                                         "System", "1.0.0"}));

    const auto factory = registry.factory("com.wharfside.widget.trash");
    ASSERT_TRUE(factory);
    const Uuid id = Uuid::generate();
    // The stored text has no id, so the one passed to the factory must become the widget's id.
    const AnyDockWidget stored = (*factory)(id, bytesFromString(R"({"trashMode":"Native Trash"})"));
    EXPECT_EQ(stored.id(), id);
    const auto configuration = std::any_cast<TrashConfiguration>(stored.configuration());
    EXPECT_EQ(configuration.trashMode, TrashMode::native);
    // The bytes come back with their single key, not expanded to seven. Filling in defaults is
    // left to encodeOwnConfiguration, checked next.
    EXPECT_EQ(stringFromBytes(stored.encodeConfiguration()), R"({"trashMode":"Native Trash"})")
        << "stored again as read while nothing changed it";
    EXPECT_EQ(parseJson(stringFromBytes(stored.encodeOwnConfiguration())).size(), 7u)
        << "its own form has every key";
    // The widget takes as much length as the icon size it is given, in either orientation: 45
    // gives 45 and 64 gives 64.
    EXPECT_EQ(stored.renderSize(45, DockOrientation::horizontal), 45);
    EXPECT_EQ(stored.renderSize(64, DockOrientation::vertical), 64);

    // The same text throws DecodeError in the decoding table above. Through the factory it must
    // not throw, and the mode falls back to virtual_.
    const AnyDockWidget unreadable = (*factory)(id, bytesFromString(R"({"trashMode":"native"})"));
    EXPECT_EQ(std::any_cast<TrashConfiguration>(unreadable.configuration()).trashMode, TrashMode::virtual_)
        << "an unreadable configuration gives the defaults";

    // The template carries the raw strings that decoding accepts, not enumerator names, and spells
    // out every key even where the value is the default.
    const Json sample = registry.automationTemplate("com.wharfside.widget.trash");
    EXPECT_EQ(sample["trashMode"], "Wharfside Trash");
    EXPECT_EQ(sample["iconStyle"], "Auto (based on count)");
    EXPECT_EQ(sample.size(), 7u);
}

}  // namespace
}  // namespace wharfside::testing
