/*
 * Puts widgets on a test dock and calls the assistant's tools for listing and performing widget
 * actions. What a widget offers depends on its family and on the live objects registered for it at
 * that moment; performing an action checks that list and the parameters, asks for approval where
 * needed, and then runs the family's handler. An approval is bound to a fingerprint of what the
 * action touches, so a change in between makes the assistant ask again. The later tests hold a
 * data source's worker to show that file work leaves the main thread free, keeps its deadline and
 * is shared by repeated calls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "../support/InstalledFiles.h"
#include "../support/Spin.h"
#include "../widgets/shelf/ShelfTestSupport.h"
#include "../widgets/trash/TrashTestSupport.h"
#include "AssistantHost.h"
#include "assistant/WharfsideMCPAdapter.h"
#include "dock/items/DockItemsModel.h"
#include "platform/DiskQuestions.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/shelf/ShelfControls.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfWidget.h"
#include "widgets/stacks/FolderStackWidget.h"
#include "widgets/tools/TimerWidget.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/TrashControls.h"
#include "widgets/trash/TrashDataSource.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"
#include "widgets/trash/TrashWidget.h"

namespace wharfside::testing {

// A trash widget's configuration: the mode is all the assistant reads of it.
struct TrashStandInConfiguration {
    Uuid id = Uuid::generate();
    std::string trashMode = "Wharfside Trash";
};

}  // namespace wharfside::testing

namespace wharfside {

// This specialization has to stand before the first AnyDockWidget made from a TrashStandIn, since
// the language requires it to be declared before its first use. A stored object without
// "trashMode" reads as "Wharfside Trash", while one without "id" is an error.
template <>
struct Coder<testing::TrashStandInConfiguration> {
    static testing::TrashStandInConfiguration decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        return {r.required<Uuid>("id"), r.valueOr<std::string>("trashMode", "Wharfside Trash")};
    }
    static Json encode(const testing::TrashStandInConfiguration& c) {
        return JsonObject().set("id", c.id).set("trashMode", c.trashMode);
    }
};

}  // namespace wharfside

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// Carries the trash family's identifier but keeps its mode as free text, so a test can store a
// mode the program does not know, such as "virtual".
struct TrashStandIn {
    using Configuration = TrashStandInConfiguration;
    Uuid id;
    TrashStandInConfiguration configuration;
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{
            "com.wharfside.widget.trash", "Trash", "Files", "trash", "Utility", "1.0"};
        return m;
    }
};

// Lends a sample configuration the live dock's identifier, which is what ties it to that family's
// actions.
struct LiveDockStandIn {
    using Configuration = SampleConfiguration;
    Uuid id;
    SampleConfiguration configuration;
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{
            "com.wharfside.widget.livedock", "Live Dock", "Apps", "dock", "Utility", "1.0"};
        return m;
    }
};

// A live object whose answers a test sets.
struct StandInObject : WidgetRuntimeObject {
    bool allowsDecrement = true;
    // Empty means that the object has no list to give, which differs from an array with no
    // entries. Tests change it in place while the object stays registered, and the next call sees
    // the change.
    std::optional<JSONValue::Array> items;
    // Says yes to whatever it is asked about except "decrement", which follows the flag.
    bool offers(std::string_view action) const override { return action != "decrement" || allowsDecrement; }
    std::optional<JSONValue::Array> entries(const Uuid&) const override { return items; }
};

// A shown can whose file work runs on its data source's worker.
struct ShownCanStandIn : WidgetRuntimeObject {
    // Not owned: the data source has to outlive this object's registration. The holders below get
    // that by keeping their registrations as the last member.
    TrashDataSource* source = nullptr;
    // Passes both callbacks to the worker and returns at once; the result says that the work was
    // taken, not that it is finished.
    bool performAway(std::function<void()> work, std::function<void()> done) override {
        source->perform(std::move(work), std::move(done));
        return true;
    }
};

class WidgetActions : public AssistantHost {
  protected:
    // A trash can in the private trash mode on the dock, with its family's live objects and controls as
    // the program offers them.
    struct OwnTrashCan {
        OwnTrashCan(WidgetActions& host, const fs::path& support)
            : files{support, host.clock},
              records{support, host.clock},
              source{TrashServices{&files, &records, &native}, TrashMode::virtual_,
                     host.world.scheduler.manual},
              id{host.addWidget(TrashWidget{Uuid::generate(), {}})},
              shown{host.runtime.registerObject(id, WidgetRuntimeRole::trashDataSource,
                                                std::make_shared<StandInObject>())},
              recordsOffered{host.runtime.registerShared(WidgetRuntimeRole::trashMetadataService,
                                                         trashRecordsRuntimeObject(&files, records))},
              filesOffered{host.runtime.registerShared(WidgetRuntimeRole::ownTrashFileManager,
                                                       std::make_shared<StandInObject>())},
              handler{host.runtime.registerHandler(
                  TrashWidget::metadata().identifier, [this, &host](const WidgetRuntimeCall& call) {
                      return performTrashControl(
                          call, {{&files, &records, &native}, &source, &host.applications, {}});
                  })} {}
        // The order of these members matters. The source is built from pointers to the three
        // services above it, and the id has to exist before the shown object is registered under
        // it. In destruction the registrations go first, so no handler is left that points at a
        // source already gone.
        TrashFileManager files;
        TrashMetadataService records;
        NativeTrashManager native;
        TrashDataSource source;
        Uuid id;
        WidgetRuntimeRegistry::Registration shown, recordsOffered, filesOffered, handler;
    };
    template <class W>
    Uuid addWidget(W widget) {
        // Read before the widget is moved into the dock's list, since it could not be relied on
        // afterwards.
        const Uuid id = widget.id;
        auto elements = dock.model->elements();
        elements.emplace_back(AnyDockWidget(std::move(widget)));
        dock.model->setElements(elements);
        return id;
    }
    // Returns the two members without braces, so that callers can add "actionID" and "parameters"
    // before they close the object.
    std::string target(const Uuid& item) const {
        return R"("dockID":")" + idOf(dock) + R"(","itemID":")" + item.toString() + R"(")";
    }
    JSONValue list(const Uuid& item) {
        return call("wharfside_list_widget_actions", "{" + target(item) + "}");
    }
    std::vector<std::string> ids(const Uuid& item) {
        std::vector<std::string> names;
        // Kept in a local variable because arrayValue() returns a pointer into it; looping over
        // the temporary result directly would leave that pointer dangling.
        const JSONValue descriptors = list(item);
        for (const JSONValue& descriptor : *descriptors.arrayValue())
            names.push_back(*descriptor["id"]->stringValue());
        return names;
    }
    // The parameters are pasted in as JSON, not quoted as a string, so a caller can also hand over
    // a value of the wrong type, such as "[]".
    JSONValue perform(const Uuid& item, const std::string& action, const std::string& parameters = "{}") {
        return call("wharfside_perform_widget_action", "{" + target(item) + R"(,"actionID":")" + action +
                                                           R"(","parameters":)" + parameters + "}");
    }
    std::pair<std::string, std::string> performFailure(const Uuid& item, const std::string& action,
                                                       const std::string& parameters = "{}") {
        return failure([&] { perform(item, action, parameters); });
    }
    // Reads the count from the dock's model, not from the handler's answer, so it shows what was
    // really stored. An id that is not on the dock gives -1, a value the tests never expect.
    std::int64_t count(const Uuid& clicker) const {
        for (const DockElement& element : dock.model->elements())
            if (element.id() == clicker)
                return std::any_cast<CounterConfiguration>(element.widget()->configuration()).count;
        return -1;
    }
    // The clicker's stand-in handler: counts as the counter family would, saying what it did.
    WidgetRuntimeRegistry::Registration clickerHandler() {
        return runtime.registerHandler("com.wharfside.widget.clicker", [this](const WidgetRuntimeCall& call) {
            performed.push_back(call.action);
            // The cast yields a copy, so the new count reaches the widget only through
            // setConfiguration below. From a count of 0 and a step of 1, "increment" stores 1, and
            // "reset" then stores 0.
            auto configuration = std::any_cast<CounterConfiguration>(call.widget.configuration());
            configuration.count = call.action == "reset" ? 0 : configuration.count + configuration.step;
            call.widget.setConfiguration(configuration);
            return JSONValue::object(
                {{"completed", JSONValue::string(call.action)},
                 {"count", JSONValue::number(static_cast<double>(configuration.count))}});
        });
    }

    // A trash can of the dock, shown, whose file work runs on its data source's worker through the
    // family's asynchronous handler; the assistant reads the records through `offered` when given.
    struct AwayCan {
        // Uses a file manager whose move waits until the test releases it, which gives the tests a
        // moment in which file work has begun but not ended.
        AwayCan(const fs::path& support, platform::Clock& clock, platform::Scheduler& scheduler)
            : files(support, clock),
              records(support, clock),
              source(TrashServices{&files, &records, &native}, TrashMode::virtual_, scheduler) {}
        HeldOwnTrash files;
        TrashMetadataService records;
        NativeTrashManager native;
        TrashDataSource source;
        Uuid id;
        // Last, so that the registrations are withdrawn before the source and the services they
        // lead to are destroyed.
        std::vector<WidgetRuntimeRegistry::Registration> offered;
    };
    // A caller may pass its own records object to watch or replace the reading; otherwise the real
    // one over the can's files and records is registered. The can lives on the heap because the
    // handler and the shown object keep its address, which stays the same when the pointer is
    // returned.
    std::unique_ptr<AwayCan> showAwayCan(std::shared_ptr<WidgetRuntimeObject> records = nullptr) {
        auto can = std::make_unique<AwayCan>(folder / "support", clock, world.scheduler.manual);
        can->id = addWidget(TrashWidget{Uuid::generate(), {}});
        auto shownCan = std::make_shared<ShownCanStandIn>();
        shownCan->source = &can->source;
        can->offered.push_back(runtime.registerObject(can->id, WidgetRuntimeRole::trashDataSource, shownCan));
        can->offered.push_back(
            runtime.registerShared(WidgetRuntimeRole::trashMetadataService,
                                   records ? records : trashRecordsRuntimeObject(&can->files, can->records)));
        can->offered.push_back(runtime.registerShared(WidgetRuntimeRole::ownTrashFileManager,
                                                      std::make_shared<StandInObject>()));
        // Registered as the asynchronous kind: it returns straight away and reports later through
        // exactly one of the two callbacks it was given, which is what lets the main thread go on
        // during a move.
        can->offered.push_back(runtime.registerAsyncHandler(
            TrashWidget::metadata().identifier,
            [this, shown = can.get()](const WidgetRuntimeCall& call, std::function<void(JSONValue)> answer,
                                      std::function<void(std::exception_ptr)> fail) {
                performTrashControlAway(
                    call,
                    {{&shown->files, &shown->records, &shown->native}, &shown->source, &applications, {}},
                    std::move(answer), std::move(fail));
            }));
        return can;
    }

    // The dock begins with an application, so the first element is one that is not a widget. The
    // refusal test uses it for that, and the ordering test counts it as an element of its own.
    TestDock& dock = world.addDock({DockElement(appItem("xterm"))});
    std::vector<std::string> performed;
};

TEST_F(WidgetActions, DescriptorsFollowTheFamilyAndItsLiveObjects) {
    const Uuid spacer = addWidget(SpacerWidget{Uuid::generate(), {}});
    EXPECT_EQ(list(spacer),
              JSONValue::parse(R"([{"id":"configure","title":"Configure","parameters":{"type":"object",
        "properties":{},"required":[],"additionalProperties":false},"requires_confirmation":false}])"));

    const Uuid clock = addWidget(SampleWidget<SampleType::clock>{Uuid::generate(), {}});
    // Entry 0 is "configure", which leads the lists in these tests; the family's own actions
    // follow from index 1.
    EXPECT_EQ(*(*list(clock).arrayValue())[1]["title"], JSONValue::string("Open Date Time Settings"));
    // A timer's controls need nothing live; its titles are spelled word by word.
    const Uuid timer = addWidget(TimerWidget{Uuid::generate(), {}});
    EXPECT_EQ(ids(timer), (std::vector<std::string>{"configure", "toggle", "restart", "stop_and_reset"}));
    EXPECT_EQ(*(*list(timer).arrayValue())[3]["title"], JSONValue::string("Stop And Reset"));

    // A clicker offers its counting only while shown, and going down only when its store allows it.
    const Uuid clicker = addWidget(CounterWidget{Uuid::generate(), {}});
    EXPECT_EQ(ids(clicker), std::vector<std::string>{"configure"});
    auto store = std::make_shared<StandInObject>();
    store->allowsDecrement = false;
    {
        // The inner block sets how long the widget counts as shown. When the registration leaves
        // it, the list shrinks back to "configure", as the check after the block confirms.
        auto shown = runtime.registerObject(clicker, WidgetRuntimeRole::counterStore, store);
        EXPECT_EQ(ids(clicker), (std::vector<std::string>{"configure", "increment", "reset"}));
        // Changed on the object that is already registered: the list is worked out anew for each
        // call, so no second registration is needed. "decrement" is added at the end, at index 3,
        // and the indexes of the others stay.
        store->allowsDecrement = true;
        const JSONValue descriptors = list(clicker);
        ASSERT_EQ(descriptors.arrayValue()->size(), 4u);
        EXPECT_EQ(*(*descriptors.arrayValue())[3]["id"], JSONValue::string("decrement"));
        EXPECT_EQ(*(*descriptors.arrayValue())[2]["requires_confirmation"], JSONValue::boolean(true));
        EXPECT_EQ(*(*descriptors.arrayValue())[3]["requires_confirmation"], JSONValue::boolean(false));
    }
    EXPECT_EQ(ids(clicker), std::vector<std::string>{"configure"});

    // A trash offers what its mode's services allow, once shown; the mode is read as the widget
    // stores it, and a mode it does not know offers nothing of a trash.
    const Uuid native = addWidget(TrashStandIn{Uuid::generate(), {Uuid::generate(), "Native Trash"}});
    const Uuid own = addWidget(TrashStandIn{Uuid::generate(), {Uuid::generate(), "Wharfside Trash"}});
    const Uuid unknown = addWidget(TrashStandIn{Uuid::generate(), {Uuid::generate(), "virtual"}});
    // The three cans differ in mode alone. Being shown adds "refresh" for the two known modes, and
    // the services then add the rest: the system trash for the native one, records together with
    // files for the own one.
    EXPECT_EQ(ids(native), std::vector<std::string>{"configure"});
    const auto object = std::make_shared<StandInObject>();
    auto nativeShown = runtime.registerObject(native, WidgetRuntimeRole::trashDataSource, object);
    auto ownShown = runtime.registerObject(own, WidgetRuntimeRole::trashDataSource, object);
    auto unknownShown = runtime.registerObject(unknown, WidgetRuntimeRole::trashDataSource, object);
    EXPECT_EQ(ids(native), (std::vector<std::string>{"configure", "refresh"}));
    auto systemTrash = runtime.registerShared(WidgetRuntimeRole::systemTrashManager, object);
    EXPECT_EQ(ids(native), (std::vector<std::string>{"configure", "refresh", "open_native_trash",
                                                     "trash_file", "empty_trash"}));
    // The system trash is registered by now, yet it adds nothing to a can in the other mode.
    EXPECT_EQ(ids(own), (std::vector<std::string>{"configure", "refresh"}));
    auto metadata = runtime.registerShared(WidgetRuntimeRole::trashMetadataService, object);
    auto files = runtime.registerShared(WidgetRuntimeRole::ownTrashFileManager, object);
    EXPECT_EQ(ids(own),
              (std::vector<std::string>{"configure", "refresh", "list_items", "restore_item", "delete_item",
                                        "reveal_trash", "trash_file", "empty_trash"}));
    EXPECT_EQ(ids(unknown), std::vector<std::string>{"configure"});
    // Index 6 in the list just above is "trash_file", counting "configure" as 0. Its pattern "^/"
    // turns away relative paths in the schema itself.
    const JSONValue trashFile = *(*list(own).arrayValue())[6]["parameters"];
    EXPECT_EQ(*trashFile["required"], JSONValue::parse(R"(["path"])"));
    EXPECT_EQ(*trashFile["properties"]->operator[]("path")->operator[]("pattern"), JSONValue::string("^/"));
}

TEST_F(WidgetActions, OnlyTheCloudShelfOffersASyncAndOnlyWhileSomeoneIsSignedIn) {
    const Uuid personal = addWidget(ShelfWidget{Uuid::generate(), {}});
    const Uuid cloud = addWidget(ShelfCloudWidget{Uuid::generate(), {}});
    const std::vector<std::string> shelfIDs = {"configure",  "list_items", "reveal_item", "remove_item",
                                               "show_panel", "add_file",   "export_item", "clear_items"};
    // Neither shelf is shown yet, and the family's actions wait for that. The account alone then
    // makes the difference between the two: both have the same live object.
    EXPECT_EQ(ids(cloud), std::vector<std::string>{"configure"});
    const auto object = std::make_shared<StandInObject>();
    auto personalShown = runtime.registerObject(personal, WidgetRuntimeRole::shelfDataSource, object);
    auto cloudShown = runtime.registerObject(cloud, WidgetRuntimeRole::shelfDataSource, object);
    EXPECT_EQ(ids(cloud), shelfIDs);
    auto signedIn = runtime.registerShared(WidgetRuntimeRole::cloudAccountContext, object);
    std::vector<std::string> withSync = shelfIDs;
    withSync.push_back("sync_now");
    EXPECT_EQ(ids(cloud), withSync);
    EXPECT_EQ(ids(personal), shelfIDs);
    // Performing consults the same list as showing it, so an action that is not offered to this
    // shelf is refused even though its sibling has it.
    EXPECT_EQ(performFailure(personal, "sync_now"), refused("Widget action is no longer available"));
}

TEST_F(WidgetActions, RefusalsOfTheLookupTheListAndTheParameters) {
    const Uuid spacer = addWidget(SpacerWidget{Uuid::generate(), {}});
    const Uuid clicker = addWidget(CounterWidget{Uuid::generate(), {}});
    const Uuid timer = addWidget(TimerWidget{Uuid::generate(), {}});
    // An element that exists on the dock but is no widget. It is refused in the same words as an
    // id that is found nowhere.
    const Uuid application = dock.model->elements().front().id();
    auto store =
        runtime.registerObject(clicker, WidgetRuntimeRole::counterStore, std::make_shared<StandInObject>());
    struct Case {
        Uuid item;
        std::string action;
        std::string parameters;
        std::pair<std::string, std::string> expected;
    };
    // The cases follow the order of the checks: the widget, then the offered action, then the
    // parameters, then the handler. No handler is registered here, so the clicker's unknown field
    // "by" is caught before a handler is looked for, while the timer's "toggle" passes the earlier
    // checks and fails at the last one.
    for (const Case& c : std::vector<Case>{
             {application, "configure", "{}", refused("Saved widget not found")},
             {Uuid::generate(), "configure", "{}", refused("Saved widget not found")},
             {spacer, "x", "{}", refused("Widget action is no longer available")},
             {spacer, "increment", "{}", refused("Widget action is no longer available")},
             {clicker, "increment", R"({"by":2})", refused("parameters contains an unknown field")},
             {timer, "toggle", "{}", refused("This widget has no native runtime controls")},
         })
        EXPECT_EQ(performFailure(c.item, c.action, c.parameters), c.expected) << c.action;
    EXPECT_EQ(failure([&] {
                  call("wharfside_list_widget_actions", R"({"dockID":")" + Uuid::generate().toString() +
                                                            R"(","itemID":")" + spacer.toString() + R"("})");
              }),
              refused("Dock not found"));
    // The tool's own schema asks for an object first; the shared reading says so in its words.
    EXPECT_EQ(performFailure(spacer, "configure", "[]").first, "invalid_argument");
    // Goes to the adapter directly and so past the tool's schema, which would have stopped the
    // array earlier. This reaches the check that stands behind it.
    EXPECT_EQ(failure([&] {
                  adapter->widgetActionApprovalArguments(
                      *JSONValue::parse("{" + target(spacer) + R"(,"actionID":"reset","parameters":[]})")
                           .objectValue());
              }),
              refused("Expected an object"));

    // "configure" opens the widget's settings window through the native action.
    EXPECT_EQ(perform(spacer, "configure"), JSONValue::parse(R"({"completed":"configure_widget"})"));
    EXPECT_EQ(world.delegate.widgetSettingsRequests,
              (std::vector<std::pair<Uuid, Uuid>>{{spacer, dock.state->id()}}));
    // A shown widget that goes before the call has no counting left to do.
    store.reset();
    // Withdrawing the registration takes "increment" off the list, so the refusal comes from the
    // lookup and not from a handler.
    EXPECT_EQ(performFailure(clicker, "increment"), refused("Widget action is no longer available"));
    EXPECT_TRUE(performed.empty());
}

TEST_F(WidgetActions, AWidgetOfATypeThisVersionCannotReadOffersOnlyConfigure) {
    const Uuid spacer = addWidget(SpacerWidget{Uuid::generate(), {}});
    const Uuid later = Uuid::generate();
    const Uuid first = Uuid::generate();
    // Each row gives an id, a type and the element it follows. Without one, the row belongs at the
    // front: "first" comes before the application, and "later" comes right after the spacer, which
    // makes it the fourth item.
    world.delegate.unread[dock.state->id()] = {{first, "com.example.widget.first", std::nullopt},
                                               {later, "com.example.widget.later", spacer}};
    EXPECT_EQ(list(later), list(spacer)) << "the table's last row: \"configure\" alone";
    // "configure" is offered for such a widget but ends in this explanation, and no settings
    // window is requested. The unknown field two checks further down is refused in its own words,
    // so the parameters are looked at before the type is.
    EXPECT_EQ(
        performFailure(later, "configure"),
        refused("This version of Wharfside cannot read widgets of the type \"com.example.widget.later\", "
                "so it cannot show their settings. The widget is kept as stored; update Wharfside to "
                "change it."));
    EXPECT_EQ(performFailure(later, "increment"), refused("Widget action is no longer available"));
    EXPECT_EQ(performFailure(later, "configure", R"({"x":1})"),
              refused("parameters contains an unknown field"));
    EXPECT_TRUE(world.delegate.widgetSettingsRequests.empty());
    // The dock's form lists it in its stored place, marked as not readable.
    const JSONValue items = *call("wharfside_get_dock", R"({"dock_id":")" + idOf(dock) + R"("})")["items"];
    std::vector<std::string> order;
    for (const JSONValue& item : *items.arrayValue()) order.push_back(*item["id"]->stringValue());
    EXPECT_EQ(order, (std::vector<std::string>{first.toString(), dock.model->elements()[0].id().toString(),
                                               spacer.toString(), later.toString()}));
    EXPECT_EQ((*items.arrayValue())[3],
              JSONValue::object({{"id", JSONValue::string(later.toString())},
                                 {"kind", JSONValue::string("widget")},
                                 {"widget_type", JSONValue::string("com.example.widget.later")},
                                 {"name", JSONValue::string("com.example.widget.later")},
                                 {"readable", JSONValue::boolean(false)}}));
}

TEST_F(WidgetActions, AFamilysHandlerReachesTheProgramsDockContext) {
    const Uuid clicker = addWidget(CounterWidget{Uuid::generate(), {}});
    auto store =
        runtime.registerObject(clicker, WidgetRuntimeRole::counterStore, std::make_shared<StandInObject>());
    const DockContext* reached = nullptr;
    auto handler =
        runtime.registerHandler("com.wharfside.widget.clicker", [&](const WidgetRuntimeCall& call) {
            // The call object belongs to the caller, so just the pointer to the context is kept
            // for the comparison after the call.
            reached = call.context;
            return JSONValue::object({});
        });
    perform(clicker, "increment");
    EXPECT_EQ(reached, &world.context) << "the services a live control acts through";
}

TEST_F(WidgetActions, ResetWaitsForApprovalOfTheCounterAsItIs) {
    const Uuid clicker = addWidget(CounterWidget{Uuid::generate(), {}});
    auto store =
        runtime.registerObject(clicker, WidgetRuntimeRole::counterStore, std::make_shared<StandInObject>());
    auto handler = clickerHandler();

    // Counting up needs no approval: the count goes from 0 to 1 and the dock is saved once. The
    // reset that follows is refused until it is allowed, and it saves a second time only when it
    // has run.
    EXPECT_EQ(*perform(clicker, "increment")["count"], JSONValue::number(1));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(performFailure(clicker, "reset").first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    EXPECT_EQ(perform(clicker, "reset"), JSONValue::parse(R"({"completed":"reset","count":0})"));
    EXPECT_EQ(saves, 2);

    // An approval given before the count changed does not cover the changed counter.
    EXPECT_EQ(performFailure(clicker, "reset").first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    // The approval above was given for a counter at 0. This call makes it 1, so the fingerprint no
    // longer matches, the reset asks again, and the count stays at 1.
    perform(clicker, "increment");
    EXPECT_EQ(performFailure(clicker, "reset").first, "pending_user_confirmation");
    EXPECT_EQ(count(clicker), 1);

    // No counting while a dock is dragged.
    dragging = true;
    // "increment" is chosen because it needs no approval; what stops it here can only be the drag.
    EXPECT_EQ(performFailure(clicker, "increment"),
              std::make_pair(std::string("busy"),
                             std::string("Finish dragging the dock before changing its configuration")));
    EXPECT_EQ(count(clicker), 1);
    // Three entries, although more calls were made: those waiting for approval and the one during
    // the drag never reached the handler.
    EXPECT_EQ((performed), (std::vector<std::string>{"increment", "reset", "increment"}));
}

TEST_F(WidgetActions, AddingALinkedFileAsksAgainWhenTheTargetChanges) {
    const Uuid shelf = addWidget(ShelfWidget{Uuid::generate(), {}});
    auto source =
        runtime.registerObject(shelf, WidgetRuntimeRole::shelfDataSource, std::make_shared<StandInObject>());
    auto handler =
        runtime.registerHandler("com.wharfside.widget.shelf", [this](const WidgetRuntimeCall& call) {
            performed.push_back(*call.parameters.at("path").stringValue());
            return JSONValue::object({{"completed", JSONValue::string(call.action)}});
        });
    const fs::path file = folder / "notes.txt";
    const fs::path link = folder / "latest";
    // The stream is a temporary that is closed at the end of this statement, so the text is on
    // disk before the file is read for an approval. The other one-line writes rely on the same.
    std::ofstream(file) << "one";
    fs::create_symlink(file, link);
    const std::string parameters = R"({"path":")" + link.string() + R"(","mode":"copy"})";

    EXPECT_EQ(performFailure(shelf, "add_file", parameters).first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    EXPECT_EQ(perform(shelf, "add_file", parameters), JSONValue::parse(R"({"completed":"add_file"})"));

    // The link itself stays as it was; what it leads to does not.
    EXPECT_EQ(performFailure(shelf, "add_file", parameters).first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    // The file now holds "one two", while the path in the call and the link are as before. The
    // approval just given was for the shorter content, so the same call has to ask once more.
    std::ofstream(file, std::ios::app) << " two";
    EXPECT_EQ(performFailure(shelf, "add_file", parameters).first, "pending_user_confirmation");
    // One entry, since the handler ran for the approved call alone. It receives the path as the
    // assistant wrote it, not the file that the link leads to.
    EXPECT_EQ(performed, std::vector<std::string>{link.string()});
}

// The trash's own controls over a private trash: each change waits for its approval of the file
// or record as it is, and a record that has gone fails before anyone is asked.
TEST_F(WidgetActions, TrashingAndRestoringWaitForApprovalOfTheFileAndTheRecordAsTheyAre) {
    OwnTrashCan trash(*this, folder / "support");
    TrashFileManager& files = trash.files;
    const Uuid can = trash.id;
    const fs::path report = folder / "report.txt";
    std::ofstream(report) << "draft";
    const std::string trashing = R"({"path":")" + report.string() + R"("})";

    // The first call only asks. The file being still in place shows that nothing is moved before
    // the answer, and the identical second call then uses up the approval.
    EXPECT_EQ(performFailure(can, "trash_file", trashing).first, "pending_user_confirmation");
    EXPECT_TRUE(fs::exists(report));
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    const JSONValue trashed = perform(can, "trash_file", trashing);
    EXPECT_EQ(*trashed["completed"], JSONValue::string("trash_file"));
    EXPECT_FALSE(fs::exists(report));
    const std::string id = *trashed["content_id"]->stringValue();
    EXPECT_EQ(*(*perform(can, "list_items").arrayValue())[0]["id"], JSONValue::string(id));

    const std::string restoring = R"({"content_id":")" + id + R"("})";
    EXPECT_EQ(performFailure(can, "restore_item", restoring).first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    EXPECT_EQ(perform(can, "restore_item", restoring),
              JSONValue::parse(R"({"completed":"restore_item","content_id":")" + id + R"("})"));
    EXPECT_TRUE(fs::exists(report));
    // The same parameters as the call that just succeeded. The entry has left the trash, so the
    // answer is a refusal and not another request for confirmation, and no window is left open.
    EXPECT_EQ(performFailure(can, "restore_item", restoring), refused("Trash item no longer exists"));
    EXPECT_TRUE(adapter->consentWindows().empty());

    // An entry whose record was lost is one the approval sees and the action reaches, by the id the
    // list gives it; an approved emptying does not cover an entry that came since.
    std::ofstream(folder / ".unrecorded") << "lost";
    // Goes straight to the file manager, so the records service is not told of the file. The entry
    // gets its id and stored name from the file manager's answer.
    const TrashedFileMetadata lost = files.moveToTrash(folder / ".unrecorded");
    const JSONValue listed = perform(can, "list_items");
    ASSERT_EQ(listed.arrayValue()->size(), 1u);
    EXPECT_EQ(*(*listed.arrayValue())[0]["id"], JSONValue::string(lost.id.toString()));
    EXPECT_EQ(*(*listed.arrayValue())[0]["stored_name"], JSONValue::string(lost.trashedFileName));
    EXPECT_EQ(performFailure(can, "empty_trash").first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    std::ofstream(folder / "late.txt") << "late";
    // The approval was given for a trash with one entry. With this second one inside, the emptying
    // has to be approved again, and it then deletes both, which is the 2 checked below.
    files.moveToTrash(folder / "late.txt");
    EXPECT_EQ(performFailure(can, "empty_trash").first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    const JSONValue emptied = perform(can, "empty_trash");
    EXPECT_EQ(*emptied["status"], JSONValue::string("completed"));
    EXPECT_EQ(emptied["deleted_ids"]->arrayValue()->size(), 2u);
    EXPECT_TRUE(fs::is_empty(files.trashFolderURL()));
}

// The prompts to restore or delete a trash entry name its file and where it came from, escaped as a
// person reads it; a trash whose folder cannot be used refuses a move in before anyone is asked.
TEST_F(WidgetActions, TheTrashsPromptsNameTheFileAndAnUnusableTrashRefusesBeforeAsking) {
    OwnTrashCan trash(*this, folder / "support");
    TrashFileManager& files = trash.files;
    const Uuid can = trash.id;
    // The name holds a right-to-left override and a line break. Shown raw, the part after the
    // override would be drawn backwards, so "FDP.exe" would read as "exe.PDF", and the 2 would
    // stand on a line of its own.
    const fs::path named = folder / "Asst\u202eFDP.exe\n2";
    std::ofstream(named) << "draft";
    // The JSON library writes the string here, because a raw line break inside quotes would not
    // parse.
    const std::string trashCall = R"({"path":)" + JSONValue::string(named.string()).text() + "}";
    EXPECT_EQ(performFailure(can, "trash_file", trashCall).first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    const std::string id = *perform(can, "trash_file", trashCall)["content_id"]->stringValue();

    const std::string shownPlace = (folder / "Asst\\u202eFDP.exe\\n2").string();
    for (const char* action : {"restore_item", "delete_item"}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(performFailure(can, action, R"({"content_id":")" + id + R"("})").first,
                  "pending_user_confirmation");
        // The window is not opened inside the call that asks for it. The simulated scheduler has
        // to run what is due, and the event loop what is posted, before there is one to look at.
        world.scheduler.advance(0);
        QApplication::processEvents();
        const auto windows = adapter->consentWindows();
        ASSERT_EQ(windows.size(), 1u);
        const std::string text = windows.begin()->second->informativeTextShown().toStdString();
        EXPECT_NE(text.find(R"("_trashItem":{"name":"Asst\u202eFDP.exe\n2","original_path":")"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(shownPlace), std::string::npos) << text;
        EXPECT_EQ(text.find("\u202e"), std::string::npos);
        // Closes the window, so the second action finds exactly one and the first action's text is
        // not read twice.
        answerPrompt(WharfsideMCPConsentPrompt::kCancel);
    }

    // A link in the trash folder's place: nothing could move in, so nobody is asked.
    std::ofstream(folder / "report.txt") << "draft";
    // The folder is moved away whole and a link to it takes its place. The path still leads to a
    // usable directory, so what is refused is the link and not a missing folder.
    fs::rename(files.trashFolderURL(), folder / "elsewhere");
    fs::create_directory_symlink(folder / "elsewhere", files.trashFolderURL());
    const auto refusal =
        performFailure(can, "trash_file", R"({"path":")" + (folder / "report.txt").string() + R"("})");
    EXPECT_EQ(refusal.first, "invalid_argument") << refusal.second;
    world.scheduler.advance(0);
    QApplication::processEvents();
    EXPECT_TRUE(adapter->consentWindows().empty());
    EXPECT_TRUE(fs::exists(folder / "report.txt"));
}

// As the bridge runs them, the trash's controls take the approval's reading of the file and the move
// itself to the can's worker: no dock waits while a large file crosses file systems, and the answer
// and the prompt come on the main thread.
// The prompt to open a stack's folder names the program it opens with; a stack whose application is
// no installed one is refused by the control whatever the answer, and nothing runs.
TEST_F(WidgetActions, TheFolderPromptNamesTheProgramThatWouldOpenIt) {
    applications.setInstalled({testing::installedFiles()});
    fs::create_directory(folder / "Work");
    const std::string work = (folder / "Work").string();
    // A well-formed desktop entry, but one that lies outside the installed applications set above.
    // It is refused for its place, not for its content.
    std::ofstream(folder / "opener.desktop") << "[Desktop Entry]\nType=Application\nExec=sh\n";
    const std::string stray = (folder / "opener.desktop").string();
    // Each case pairs the stack's stored choice with the text the prompt has to contain. Without a
    // choice the desktop's default is named, and an installed application appears by name and id.
    // The last text stops after the path, because it is searched for as a part of a longer
    // sentence.
    const struct {
        std::optional<std::string> opener;
        std::string shown;
    } cases[] = {
        {std::nullopt, R"("_opensWith":"the desktop's default file manager")"},
        {"/usr/share/applications/org.example.Files.desktop",
         R"("_opensWith":{"application":"Files","id":"org.example.Files.desktop"})"},
        {stray,
         "\"_opensWith\":\"nothing: The folder stack\u2019s \u201cOpen Folders With\u201d application \\\"" +
             stray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        FolderStackConfiguration stack;
        stack.sourceFolderPaths = {work};
        stack.openWithAppPath = c.opener;
        // A new stack for each case, all over the same folder, so the difference between the
        // prompts comes from the stored application alone.
        const Uuid widget = addWidget(FolderStackWidget{Uuid::generate(), stack});
        const std::string call = R"({"path":)" + JSONValue::string(work).text() + "}";
        EXPECT_EQ(performFailure(widget, "open_folder", call).first, "pending_user_confirmation");
        world.scheduler.advance(0);
        QApplication::processEvents();
        const auto windows = adapter->consentWindows();
        ASSERT_EQ(windows.size(), 1u);
        const std::string text = windows.begin()->second->informativeTextShown().toStdString();
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        // Cancelling leaves no window behind, which the next case's count of one depends on.
        answerPrompt(WharfsideMCPConsentPrompt::kCancel);
    }
}

TEST_F(WidgetActions, TheTrashsFileWorkRunsOnTheCansWorkerAndTheMainThreadGoesOn) {
    const auto shown = showAwayCan();
    HeldOwnTrash& files = shown->files;
    const Uuid can = shown->id;
    std::optional<bridge::MCPToolCallResult> result;
    // Clears the previous result before the call, since the later waits only ask whether a result
    // is there and would otherwise be content with the old one.
    const auto start = [&](const std::string& parameters) {
        result.reset();
        adapter->callTool("wharfside_perform_widget_action",
                          JSONValue::parse("{" + target(can) + R"(,"actionID":"trash_file","parameters":)" +
                                           parameters + "}"),
                          context, [&result](bridge::MCPToolCallResult r) { result = std::move(r); });
    };
    const auto code = [&] { return failure([&] { std::rethrow_exception(result->error); }); };

    // Even this refusal needs a wait: the look at the disk happens on the can's worker, and the
    // answer comes back through the event loop. No window has been opened for it.
    start(R"({"path":")" + (folder / "missing.iso").string() + R"("})");
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(code(), refused("Select an existing absolute local file path"));
    EXPECT_TRUE(adapter->consentWindows().empty());

    const fs::path large = folder / "large.iso";
    std::ofstream(large) << "pretend it is 3 GiB";
    const std::string trashing = R"({"path":")" + large.string() + R"("})";
    start(trashing);
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(code().first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);

    start(trashing);
    // From here the move is under way and held on the worker. Going on earlier would test the time
    // before the move instead.
    ASSERT_TRUE(spinUntil([&] { return files.entered.load(); }));
    bool mainTurned = false;
    // A zero timer fires only if the main thread's event loop turns. It does so while the move is
    // held and the call has no result yet, which together show that the main thread is not waiting
    // for the file.
    QTimer::singleShot(0, [&] { mainTurned = true; });
    ASSERT_TRUE(spinUntil([&] { return mainTurned; }));
    EXPECT_FALSE(result);
    // Lets the move finish. Without it, the wait below would have nothing to wait for.
    files.release.set_value();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->error);
    EXPECT_EQ(*(*result->value)["completed"], JSONValue::string("trash_file"));
    EXPECT_NE(files.ranOn, std::this_thread::get_id());
    EXPECT_FALSE(fs::exists(large));
}

// A disk that does not answer, under the approval's reading of the file and under the move once
// allowed: each call is answered once, with that reason, when its deadline passes; what was still
// waiting then follows as no prompt and no second answer once the disk answers.
TEST_F(WidgetActions, TheTrashsFileWorkAnswersWithItsReasonWhenTheDiskDoesNotAnswerAndNothingFollows) {
    const auto shown = showAwayCan();
    TrashDataSource& source = shown->source;
    const Uuid can = shown->id;
    const fs::path report = folder / "report.txt";
    std::ofstream(report) << "draft";
    std::optional<bridge::MCPToolCallResult> result;
    int answers = 0;
    // Resets the count together with the result, so a second answer to the same call would show up
    // as 2.
    const auto start = [&] {
        result.reset();
        answers = 0;
        adapter->callTool(
            "wharfside_perform_widget_action",
            JSONValue::parse("{" + target(can) + R"(,"actionID":"trash_file","parameters":{"path":")" +
                             report.string() + R"("}})"),
            context, [&](bridge::MCPToolCallResult r) {
                result = std::move(r);
                ++answers;
            });
    };
    // The simulated time is moved on first, and then the event loop gets a short while to deliver
    // what that set off. A false result means that no answer came within it.
    const auto answeredWithin = [&](double seconds) {
        world.scheduler.advance(seconds);
        return spinUntil([&] { return result.has_value(); }, 500);
    };
    // Waits until the worker is idle before it counts, because a late prompt or a second answer
    // could only come after the stalled work has ended. Checking sooner would pass without proving
    // anything.
    const auto nothingFollows = [&] {
        EXPECT_TRUE(spinUntil([&] { return !source.isBusy(); }, 5000));
        world.scheduler.advance(0);
        QApplication::processEvents();
        EXPECT_EQ(answers, 1);
        EXPECT_TRUE(adapter->consentWindows().empty());
        EXPECT_EQ(adapter->pendingConsentCount(), 0u);
    };
    const auto unanswered = refused(platform::diskDoesNotAnswer(report) +
                                    " The action was given up: what it had not begun is not done.");

    // The approval's reading waits behind a disk that holds the can's worker.
    auto release = std::make_shared<std::promise<void>>();
    // A std::function has to be copyable and a plain future is not, so the work holds a shared
    // one. The worker now waits on it, and the approval's reading queues behind.
    source.perform([future = release->get_future().share()] { future.wait(); }, {});
    start();
    // One second short of the deadline there is still no answer; the one second more in the next
    // line reaches it exactly. The two steps together pin the moment down from both sides.
    EXPECT_FALSE(answeredWithin(kFileWorkDeadline - 1));
    ASSERT_TRUE(answeredWithin(1));
    EXPECT_EQ(failure([&] { std::rethrow_exception(result->error); }), unanswered);
    release->set_value();
    nothingFollows();
    EXPECT_TRUE(fs::exists(report));

    // Answering again, the disk lets the call ask as any other; allowed, the move then stalls.
    start();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(failure([&] { std::rethrow_exception(result->error); }).first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    start();
    // Waits for the move to begin before time is advanced, so this deadline runs out on the move
    // and not on the reading that precedes it.
    ASSERT_TRUE(spinUntil([&] { return shown->files.entered.load(); }));
    EXPECT_FALSE(answeredWithin(kFileWorkDeadline - 1));
    ASSERT_TRUE(answeredWithin(1));
    EXPECT_EQ(failure([&] { std::rethrow_exception(result->error); }), unanswered);
    shown->files.release.set_value();
    nothingFollows();
}

// A shown shelf whose file work runs on its data source's worker, as the program's does.
struct ShownShelfStandIn : WidgetRuntimeObject {
    // Not owned. In the test below the source is a local declared before the registrations, so it
    // outlives them.
    ShelfDataSource* source = nullptr;
    bool performAway(std::function<void()> work, std::function<void()> done) override {
        source->perform(std::move(work), std::move(done));
        return true;
    }
};

// As the bridge runs it, the shelf's "add_file" reads the file for its approval and copies it on the
// shelf's own worker: while that worker is held (a large file, a disk that stalls) the main thread
// goes on and no answer comes; the prompt and the answer follow on the main thread.
TEST_F(WidgetActions, TheShelfsFileWorkRunsOnItsWorkerAndTheMainThreadGoesOn) {
    ShelfFolders shelfFolders;
    ShelfDataSource::Collaborators collaborators;
    collaborators.files = shelfFolders.files;
    collaborators.scheduler = &world.scheduler.manual;
    ShelfDataSource source(ShelfScope{ShelfKind::personal}, collaborators);
    const Uuid shelf = addWidget(ShelfWidget{Uuid::generate(), {}});
    auto shown = std::make_shared<ShownShelfStandIn>();
    shown->source = &source;
    // Declared after the source and the shown object, so that it is emptied first when the test
    // ends and no handler is left with a reference to a source that is gone.
    std::vector<WidgetRuntimeRegistry::Registration> offered;
    offered.push_back(runtime.registerObject(shelf, WidgetRuntimeRole::shelfDataSource, shown));
    offered.push_back(
        runtime.registerHandler(ShelfWidget::metadata().identifier, [&](const WidgetRuntimeCall& call) {
            return performShelfControl(call, {ShelfKind::personal, &source, &applications, {}});
        }));
    // Stands beside the ordinary handler for the same family. The test's "add_file" calls take
    // this way, as the pending results show while the worker is held.
    offered.push_back(runtime.registerAsyncHandler(
        ShelfWidget::metadata().identifier,
        [&](const WidgetRuntimeCall& call, std::function<void(JSONValue)> answer,
            std::function<void(std::exception_ptr)> fail) {
            performShelfControlAway(call, {ShelfKind::personal, &source, &applications, {}},
                                    std::move(answer), std::move(fail));
        }));
    const fs::path large = folder / "large.iso";
    std::ofstream(large) << "pretend it is 3 GiB";
    std::optional<bridge::MCPToolCallResult> result;
    const auto start = [&] {
        result.reset();
        adapter->callTool(
            "wharfside_perform_widget_action",
            JSONValue::parse("{" + target(shelf) + R"(,"actionID":"add_file","parameters":{"path":")" +
                             large.string() + R"(","mode":"copy"}})"),
            context, [&result](bridge::MCPToolCallResult r) { result = std::move(r); });
    };
    // Holds the shelf's worker until the returned promise is kept.
    const auto holdWorker = [&source] {
        // Shared between the work and the test, because this lambda has returned long before the
        // worker is released; locals captured by reference would be gone by then.
        auto release = std::make_shared<std::promise<void>>();
        auto entered = std::make_shared<std::atomic<bool>>(false);
        source.perform(
            [future = release->get_future().share(), entered] {
                entered->store(true);
                future.wait();
            },
            {});
        // Returns only when the worker is really inside the waiting work. Whatever is handed to
        // the source after that has to queue, so the tests do not depend on which thread is
        // quicker.
        EXPECT_TRUE(spinUntil([&] { return entered->load(); }));
        return release;
    };
    const auto mainTurns = [] {
        // True when a zero timer gets its turn, which it could not if the main thread were blocked
        // in the call just made.
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        return spinUntil([&] { return turned; });
    };

    auto release = holdWorker();
    start();
    EXPECT_TRUE(mainTurns());
    EXPECT_FALSE(result) << "the approval's look at the file waits on the shelf's worker";
    release->set_value();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(failure([&] { std::rethrow_exception(result->error); }).first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);

    // Held anew for the second call: the first hold covered the reading for the approval, this one
    // covers the approved copy.
    release = holdWorker();
    start();
    EXPECT_TRUE(mainTurns());
    EXPECT_FALSE(result);
    // The item is not listed before its copy is made, so a held worker leaves the shelf empty.
    EXPECT_TRUE(source.items().empty());
    release->set_value();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->error);
    EXPECT_EQ(*(*result->value)["completed"], JSONValue::string("add_file"));
    ASSERT_EQ(source.items().size(), 1u);
    // Reads the stored copy back through the shelf's own storage, so the check covers the content
    // and not just the entry.
    EXPECT_EQ(ShelfFolders::read(*source.storage().fileURL(source.items()[0])), "pretend it is 3 GiB");
    // Ends outstanding transfers while the folders and the source still exist; both are locals
    // about to be destroyed.
    source.waitForTransfers();
}

// The trash's records as the approval reads them, counting the readings.
struct CountedRecords : WidgetRuntimeObject {
    std::shared_ptr<WidgetRuntimeObject> records;
    // Atomic because the reading happens on the can's worker while the test reads the number on
    // the main thread.
    std::atomic<int> readings{0};
    std::optional<JSONValue::Array> entries(const Uuid& widget) const override {
        // The interface makes this method const, so the cast is needed to count. It is allowed
        // because the object itself is not created const.
        ++const_cast<CountedRecords*>(this)->readings;
        return records->entries(widget);
    }
};

// An assistant that asks again and again while the approval's reading of a large trash is under way
// gets the one reading's answer: no second reading waits behind the first on the can's worker.
TEST_F(WidgetActions, TheSameCallAskedAgainWaitsForTheOneReadingOfTheTrash) {
    // Made empty and registered first, since the records it passes on to are built from the can's
    // own files. They have to be set on the line after the can is made, before a call can read
    // them.
    auto counted = std::make_shared<CountedRecords>();
    const auto shown = showAwayCan(counted);
    counted->records = trashRecordsRuntimeObject(&shown->files, shown->records);
    TrashDataSource& source = shown->source;
    const Uuid can = shown->id;
    // The can's worker is busy with work of its own while the calls come in.
    std::promise<void> release;
    source.perform([future = release.get_future().share()] { future.wait(); }, {});
    // Sized once and never resized, because the callbacks keep references to the elements.
    std::vector<std::optional<bridge::MCPToolCallResult>> results(5);
    for (auto& result : results)
        adapter->callTool(
            "wharfside_perform_widget_action",
            JSONValue::parse("{" + target(can) + R"(,"actionID":"empty_trash","parameters":{}})"), context,
            [&result](bridge::MCPToolCallResult r) { result = std::move(r); });
    release.set_value();
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(results.begin(), results.end(), [](const auto& r) { return r.has_value(); });
    }));
    // Five calls went in and one reading was made, yet each of the five gets an answer of its own
    // below. They also share one request, so a person is asked once and not five times.
    EXPECT_EQ(counted->readings.load(), 1);
    for (auto& result : results)
        EXPECT_EQ(failure([&] { std::rethrow_exception(result->error); }).first, "pending_user_confirmation");
    world.scheduler.advance(0);
    QApplication::processEvents();
    EXPECT_EQ(adapter->pendingConsentCount(), 1u);
}

TEST_F(WidgetActions, TheFingerprintCoversWhatTheActionTouches) {
    // Builds the arguments an approval is tied to, without asking anyone or running the action,
    // and picks the fingerprint out of them.
    auto hashOf = [&](const Uuid& item, const std::string& action, const std::string& parameters) {
        const JSONValue approval = adapter->widgetActionApprovalArguments(
            *JSONValue::parse("{" + target(item) + R"(,"actionID":")" + action + R"(","parameters":)" +
                              parameters + "}")
                 .objectValue());
        return *approval["_savedWidgetHash"]->stringValue();
    };
    const Uuid shelf = addWidget(ShelfWidget{Uuid::generate(), {}});
    const std::string hash = hashOf(shelf, "clear_items", "{}");
    // Thirty-two bytes spelled as two hexadecimal digits each make 64 characters.
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(hashOf(shelf, "clear_items", "{}"), hash);

    // A shown shelf's files are part of it; a removed entry fails before anyone is asked.
    const auto files = std::make_shared<StandInObject>();
    const Uuid entry = Uuid::generate();
    files->items = JSONValue::Array{JSONValue::object({{"id", JSONValue::string(entry.toString())},
                                                       {"originalName", JSONValue::string("a.txt")},
                                                       {"storedFileName", JSONValue::string("1-a.txt")}})};
    auto shown = runtime.registerObject(shelf, WidgetRuntimeRole::shelfDataSource, files);
    const std::string listed = hashOf(shelf, "clear_items", "{}");
    EXPECT_NE(listed, hash);
    const std::string removal = R"({"content_id":")" + entry.toString() + R"("})";
    const std::string before = hashOf(shelf, "remove_item", removal);
    // A second, unrelated entry. It leaves the fingerprint for removing the first one as it was,
    // but changes the one for clearing the shelf, which touches the whole list.
    files->items->push_back(JSONValue::object({{"id", JSONValue::string(Uuid::generate().toString())}}));
    EXPECT_EQ(hashOf(shelf, "remove_item", removal), before);
    EXPECT_NE(hashOf(shelf, "clear_items", "{}"), listed);
    // Takes out the first entry, the one that the removal names. The other one stays, so the
    // refusal is about this id and not about an empty shelf.
    files->items->erase(files->items->begin());
    EXPECT_EQ(failure([&] { hashOf(shelf, "remove_item", removal); }),
              refused("Shelf item no longer exists"));

    // A relative path and a missing one are turned down while the arguments are being built, so
    // neither gets as far as a fingerprint.
    for (const auto& [parameters, expected] :
         std::vector<std::pair<std::string, std::pair<std::string, std::string>>>{
             {R"({"path":"notes.txt"})", refused("Select an absolute local file path")},
             {R"({"mode":"copy"})", refused("path is required")},
         })
        EXPECT_EQ(failure([&] { hashOf(shelf, "add_file", parameters); }), expected) << parameters;
    // A file that is not there is the tool's own refusal, before anyone is asked.
    EXPECT_EQ(failure([&] {
                  hashOf(shelf, "trash_file", R"({"path":")" + (folder / "missing").string() + R"("})");
              }),
              refused("Select an existing absolute local file path"));

    // Quitting needs the item's own process to be the one running; opening does not.
    const Uuid liveDock = addWidget(LiveDockStandIn{Uuid::generate(), {}});
    const auto visible = std::make_shared<StandInObject>();
    // The item has no process of its own (pid null), though process 412 is running. Quitting is
    // refused on that account, while a click still gets a fingerprint.
    visible->items = JSONValue::Array{JSONValue::parse(
        R"({"stable_id":"org.xterm","path":"/usr/bin/xterm","pid":null,"running_pid":412})")};
    auto source = runtime.registerShared(WidgetRuntimeRole::liveDockDataSource, visible);
    const std::string item = R"({"live_id":"org.xterm"})";
    EXPECT_EQ(
        failure([&] { hashOf(liveDock, "live_quit", item); }),
        refused(
            "The visible application's process changed. Refresh the widget before requesting Quit again."));
    const std::string click = hashOf(liveDock, "live_click", item);
    (*visible->items)[0] = JSONValue::parse(R"({"stable_id":"org.xterm","path":"/usr/bin/xterm","pid":412,
        "running_pid":412})");
    // The item's own pid went from null to 412 and the fingerprint for a click did not move. Only
    // when the running process becomes 977 does it change, so a click is tied to the running
    // process and not to the item's own.
    EXPECT_EQ(hashOf(liveDock, "live_click", item), click);
    EXPECT_EQ(hashOf(liveDock, "live_quit", item).size(), 64u);
    (*visible->items)[0] = JSONValue::parse(R"({"stable_id":"org.xterm","path":"/usr/bin/xterm","pid":412,
        "running_pid":977})");
    EXPECT_NE(hashOf(liveDock, "live_click", item), click);
    EXPECT_EQ(failure([&] { hashOf(liveDock, "live_click", R"({"live_id":"org.gimp"})"); }),
              refused("Live Dock item no longer visible"));
}

TEST(HexEncodedString, SpellsEachByteInOrder) {
    std::array<unsigned char, 32> digest{};
    // Gives 1, 9, 17 and so on up to 31 * 8 + 1 = 249, that is 01, 09, 11 to f9. The first two
    // bytes need a leading zero, and the values above 127 would show a sign error.
    for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<unsigned char>(i * 8 + 1);
    EXPECT_EQ(hexEncodedString(digest), "0109111921293139414951596169717981899199a1a9b1b9c1c9d1d9e1e9f1f9");
}

}  // namespace
}  // namespace wharfside::testing
