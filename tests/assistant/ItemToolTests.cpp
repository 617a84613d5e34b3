// The item tools: the widget list, and adding, changing, removing and reordering a dock's elements.
#include <QCoreApplication>
#include <fstream>

#include "AssistantHost.h"
#include "platform/AsciiCase.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using bridge::JSONValue;

// The fixture works on real files as well as the model: adding an item checks that its path
// exists, so the folder named in the items has to be on disk before a tool is called.
class ItemTools : public AssistantHost {
  protected:
    ItemTools() { fs::create_directories(folder / "Docs"); }

    // The path goes into the JSON as it stands, without escaping, so the test folder's path must
    // hold no quote or backslash.
    std::string folderItem() const {
        return R"({"kind":"folder","path":")" + (folder / "Docs").string() + R"("})";
    }
    // The answer of a change: the dock's summary and what changed.
    static void expectSummary(const JSONValue& answer, const TestDock& dock) {
        // The whole object is compared, so an extra or missing key fails too. The expected count
        // is read from the model at this moment, so call this only after the change; an answer
        // built before the change would then carry the old count.
        EXPECT_EQ(*answer["dock"], JSONValue::object({{"id", JSONValue::string(idOf(dock))},
                                                      {"name", JSONValue::string(dock.state->customName())},
                                                      {"item_count", JSONValue::number(static_cast<double>(
                                                                         dock.model->elements().size()))}}));
    }
    // The ids come out in dock order, so comparing two of these lists checks order as well as
    // membership. The strings are copies, which lets a list taken before a change serve as the
    // "before" picture.
    static std::vector<std::string> idsOf(const TestDock& dock) {
        std::vector<std::string> result;
        for (const auto& element : dock.model->elements()) result.push_back(element.id().toString());
        return result;
    }
    TestDock& dockOfThree() {
        return world.addDock(
            {DockElement(appItem("a")), DockElement(appItem("b")), DockElement(appItem("c"))});
    }
};

TEST_F(ItemTools, TheWidgetListIsTheRegistryByNameWithoutDebugTypesAndFeedsTheSchema) {
    const JSONValue listed = call("wharfside_list_widgets");
    std::vector<std::string> names;
    for (const auto& widget : *listed.arrayValue()) names.push_back(*widget["displayName"]->stringValue());
    // The order is case-sensitive: "CPU Usage" stands before "Clicker" because a capital P sorts
    // before a small l. The comparison is exact, so registering, renaming or dropping a listed
    // widget means changing this list.
    EXPECT_EQ(names, (std::vector<std::string>{"App stack",       "Battery",       "Bluetooth Battery",
                                               "CPU Usage",       "Clicker",       "Clock",
                                               "Divider",         "File Manager",  "Folder Stack",
                                               "GPU Usage",       "IP Address",    "Live Dock",
                                               "Memory Usage",    "Metronome",     "PixiePaw",
                                               "Sample",          "Shelf (Cloud)", "Shelf (Personal)",
                                               "Space Awareness", "Spacer",        "Stripe Balance",
                                               "Timer",           "Trash",         "URL",
                                               "World Cup 2026"}));

    // Looks a widget up by identifier and returns a copy of its entry. Throwing on a miss ends the
    // test with the identifier in the message, where a null result would be dereferenced by the
    // callers below.
    const auto descriptor = [&](const std::string& identifier) {
        for (const auto& widget : *listed.arrayValue())
            if (*widget["identifier"]->stringValue() == identifier) return widget;
        throw std::logic_error("not listed: " + identifier);
    };
    const JSONValue stripe = descriptor("com.wharfside.widget.stripe");
    // The exact key count makes a field that is added or lost show up here, even though only some
    // of the fields are compared by value.
    EXPECT_EQ(stripe.objectValue()->size(), 8u);
    EXPECT_EQ(*stripe["category"], JSONValue::string("Finance"));
    EXPECT_EQ(*stripe["host_owned_configuration_fields"], JSONValue::parse(R"(["hasAPIKey"])"));
    EXPECT_EQ(*descriptor("com.wharfside.widget.shelf")["host_owned_configuration_fields"],
              JSONValue::parse(R"(["cloudSyncEnabled"])"));
    // The whole default configuration, optional fields as null.
    const JSONValue clock = descriptor("com.wharfside.widget.clock");
    // A widget without such fields leaves the key out: the lookup yields a null pointer. That
    // differs from the optional settings below, whose keys are present and hold a JSON null.
    EXPECT_EQ(clock["host_owned_configuration_fields"], nullptr);
    EXPECT_EQ(*(*clock["configuration"])["timeFormat"], JSONValue::string("12h"));
    EXPECT_TRUE((*clock["configuration"])["backgroundColorCodable"]->isNull());
    EXPECT_TRUE((*clock["configuration"])["customDateFormat"]->isNull());
    // The configuration is copied out because the descriptor is a temporary that ends with this
    // statement; a reference into it would dangle on the next line.
    const JSONValue timer = *descriptor("com.wharfside.widget.timer")["configuration"];
    EXPECT_EQ(*timer["durationSeconds"], JSONValue::number(300));
    EXPECT_EQ(*timer["finishSoundName"], JSONValue::string("Glass"));

    // The schema's widgets are the same list, ids of the templates aside.
    const JSONValue schemaWidgets = *call("wharfside_get_schema")["widgets"];
    // Stops the test on a length mismatch, since the loop below indexes both arrays with the same
    // counter.
    ASSERT_EQ(schemaWidgets.arrayValue()->size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(*(*schemaWidgets.arrayValue())[i]["identifier"], *(*listed.arrayValue())[i]["identifier"]);
}

TEST_F(ItemTools, AddInsertsAtTheIndexOrAppendsAndRefusesAPositionPastTheEnd) {
    auto& dock = dockOfThree();
    // The text is left without its closing brace so that each call can finish it, either with "}"
    // alone or with an index field first.
    const std::string before = R"({"dock_id":")" + idOf(dock) + R"(","item":)" + folderItem();
    const auto initial = idsOf(dock);

    const JSONValue appended = call("wharfside_add_item", before + "}");
    const auto afterAppend = idsOf(dock);
    ASSERT_EQ(afterAppend.size(), 4u);
    EXPECT_EQ(appended.objectValue()->size(), 2u);
    EXPECT_EQ(*(*appended["item"])["kind"], JSONValue::string("folder"));
    // The answer must carry the id the element really has in the dock, because later calls name
    // the item by it.
    EXPECT_EQ(*(*appended["item"])["id"], JSONValue::string(afterAppend[3]));
    expectSummary(appended, dock);
    EXPECT_EQ(std::vector(afterAppend.begin(), afterAppend.begin() + 3), initial);
    EXPECT_EQ(world.delegate.immediateElementSaves.back(), false);
    EXPECT_EQ(saves, 1);

    // An index equal to the current count is still valid and means the end: with four elements,
    // index 4 makes the new one the fifth.
    call("wharfside_add_item", before + R"(,"index":4})");
    EXPECT_EQ(dock.model->elements().size(), 5u);
    const JSONValue first = call("wharfside_add_item", before + R"(,"index":0})");
    const auto afterFirst = idsOf(dock);
    EXPECT_EQ(*(*first["item"])["id"], JSONValue::string(afterFirst[0]));
    // The dock is now the new folder, the three first elements, then the two appended folders, so
    // positions 1 to 3 must be the initial ids in their old order.
    EXPECT_EQ(std::vector(afterFirst.begin() + 1, afterFirst.begin() + 4), initial);
    // With six elements the highest index allowed is 6, the position after the last one, so 7 is
    // the first value refused.
    EXPECT_EQ(failure([&] { call("wharfside_add_item", before + R"(,"index":7})"); }),
              refused("Expected an integer in 0.0...6.0"));
    EXPECT_EQ(failure([&] {
                  call("wharfside_add_item",
                       R"({"dock_id":")" + idOf(dock) + R"(","item":{"kind":"folder","path":"/nowhere/x"}})");
              }),
              refused("Item path does not exist"));
    EXPECT_EQ(dock.model->elements().size(), 6u);
    // One save for each of the three successful additions; the two refused calls added neither an
    // element nor a save.
    EXPECT_EQ(saves, 3);

    // A dock without a model yet is handed a list of the one new element.
    auto& bare = world.addDock();
    // Taking the model away leaves a dock the world still knows by id but whose elements cannot be
    // read, so the tool has no list to insert into.
    world.delegate.models.erase(bare.state->id());
    call("wharfside_add_item",
         R"({"dock_id":")" + idOf(bare) +
             R"(","item":{"kind":"widget","widget_type":"com.wharfside.widget.spacer"}})");
    EXPECT_EQ(world.delegate.updatedElements.back().first, bare.state->id());
    ASSERT_EQ(world.delegate.updatedElements.back().second.size(), 1u);
    EXPECT_TRUE(world.delegate.updatedElements.back().second[0].isWidget());
}

TEST_F(ItemTools, UpdateReplacesTheElementInPlaceUnderItsId) {
    auto& dock =
        world.addDock({DockElement(appItem("a")),
                       DockElement(DockItem("Docs", (folder / "Docs").string(), DockItemType::folder)),
                       DockElement(appItem("c"))});
    const auto initial = idsOf(dock);
    // Only the name is sent. The folder keeps its id and its place between the two applications,
    // which the comparison of all ids below checks in one go.
    const JSONValue updated =
        call("wharfside_update_item", R"({"dock_id":")" + idOf(dock) + R"(","item_id":")" + initial[1] +
                                          R"(","item":{"name":"Papers"}})");
    EXPECT_EQ(idsOf(dock), initial);
    EXPECT_EQ(*(*updated["item"])["id"], JSONValue::string(initial[1]));
    EXPECT_EQ(*(*updated["item"])["name"], JSONValue::string("Papers"));
    expectSummary(updated, dock);
    EXPECT_EQ(dock.model->elements()[1].item()->name, "Papers");
    // The dock is valid and the id is well formed, so the refusal comes from the search among the
    // dock's elements.
    EXPECT_EQ(failure([&] {
                  call("wharfside_update_item", R"({"dock_id":")" + idOf(dock) + R"(","item_id":")" +
                                                    Uuid::generate().toString() + R"(","item":{}})");
              }),
              refused("Item not found"));
}

TEST_F(ItemTools, RemoveAsksFirstEvenForAnUnknownIdAndTheApprovedRetryFindsNothing) {
    auto& dock = dockOfThree();
    const std::string unknown =
        R"({"dock_id":")" + idOf(dock) + R"(","item_id":")" + Uuid::generate().toString() + R"("})";
    EXPECT_EQ(failure([&] { call("wharfside_remove_item", unknown); }).first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    // The retry repeats the same text as the approved call. Only now does the tool look for the
    // element, so the user can be asked about an id that matches nothing.
    EXPECT_EQ(failure([&] { call("wharfside_remove_item", unknown); }), refused("Item not found"));

    const auto initial = idsOf(dock);
    const std::string known = R"({"dock_id":")" + idOf(dock) + R"(","item_id":")" + initial[1] + R"("})";
    // The approval given for the unknown id does not carry over to this one: other arguments need
    // their own prompt. Until it is answered the dock stays as it was.
    EXPECT_EQ(failure([&] { call("wharfside_remove_item", known); }).first, "pending_user_confirmation");
    EXPECT_EQ(idsOf(dock), initial);
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    const JSONValue removed = call("wharfside_remove_item", known);
    EXPECT_EQ(idsOf(dock), (std::vector<std::string>{initial[0], initial[2]}));
    EXPECT_EQ(*removed["removed"], JSONValue::string(initial[1]));
    expectSummary(removed, dock);
}

TEST_F(ItemTools, ReorderTakesEveryIdExactlyOnceInAnyLetterCase) {
    auto& dock = dockOfThree();
    const auto initial = idsOf(dock);
    // Joins the ids into a JSON array: the first gets an opening quote, later ones a comma before
    // it. An empty order yields "[]", which the last case relies on.
    const auto reorder = [&](const std::vector<std::string>& order, TestDock& target) {
        std::string list;
        for (const auto& id : order) list += (list.empty() ? "\"" : ",\"") + id + "\"";
        return call("wharfside_reorder_items",
                    R"({"dock_id":")" + idOf(target) + R"(","item_ids":[)" + list + "]}");
    };
    const auto lower = [](const std::string& text) { return asciiLowercased(text); };
    // The reorder runs before the summary check reads the dock, as arguments are evaluated before
    // the function body. Two ids are lowercased and one is not, yet the dock keeps its own
    // spelling of all three.
    expectSummary(reorder({lower(initial[2]), initial[0], lower(initial[1])}, dock), dock);
    EXPECT_EQ(idsOf(dock), (std::vector<std::string>{initial[2], initial[0], initial[1]}));

    const std::string other = Uuid::generate().toString();
    // The cases are a repeated id that hides a missing one, too few ids, a stranger on top of a
    // full list, a stranger in place of the third, and no ids. Checking the count alone would let
    // the first and fourth through.
    for (const auto& order :
         std::vector<std::vector<std::string>>{{initial[0], initial[0], initial[1]},
                                               {initial[0], initial[1]},
                                               {initial[0], initial[1], initial[2], other},
                                               {initial[0], initial[1], other},
                                               {}})
        EXPECT_EQ(failure([&] { reorder(order, dock); }),
                  refused("item_ids must contain each existing item exactly once"))
            << order.size();
    // The dock still has the order from the successful call above, so no refused list was applied
    // in part.
    EXPECT_EQ(idsOf(dock), (std::vector<std::string>{initial[2], initial[0], initial[1]}));

    // Two elements sharing an id can never be named each once.
    DockItem twin = appItem("twin");
    // Both elements are built from one item and so share its id. Naming it twice breaks the rule
    // against repeats, and naming it once falls short of the two elements, so both attempts are
    // refused.
    auto& twins = world.addDock({DockElement(twin), DockElement(twin)});
    EXPECT_EQ(failure([&] {
                  reorder({twin.id.toString(), twin.id.toString()}, twins);
              }),
              refused("item_ids must contain each existing item exactly once"));
    EXPECT_EQ(failure([&] { reorder({twin.id.toString()}, twins); }),
              refused("item_ids must contain each existing item exactly once"));
    auto& empty = world.addDock();
    // For a dock without elements the empty list is complete, so the same input that was refused
    // above is accepted here.
    expectSummary(reorder({}, empty), empty);
    EXPECT_TRUE(idsOf(empty).empty());
}

}  // namespace
}  // namespace wharfside::testing
