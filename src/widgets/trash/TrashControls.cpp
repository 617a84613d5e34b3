/*
 * Carries out the runtime controls of the trash widget: listing, trashing, restoring, deleting,
 * emptying, opening and refreshing. A call first becomes a plan, which holds either a ready answer
 * or work that touches the files. The work returns a second function, the finish, which recounts
 * the can and then gives the answer or throws the refusal. performTrashControl() runs these steps
 * in a row, while performTrashControlAway() hands the work to the data source's worker and reports
 * through callbacks. Work and finish hold copies of what they need, because the call and its
 * context may be gone by then.
 */
#include "widgets/trash/TrashControls.h"

#include <algorithm>
#include <any>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "bridge/MCPHostError.h"
#include "platform/Applications.h"
#include "platform/CanonicalText.h"
#include "platform/JsonCoding.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/OwnTrashContents.h"
#include "widgets/trash/TrashCanActions.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"
#include "widgets/trash/TrashWidget.h"
#include "widgets/trash/TrashWidgetView.h"

namespace wharfside {

namespace fs = std::filesystem;
using bridge::JSONValue;

namespace {

constexpr const char* kTrashControlNotShown = "Show the widget before using runtime controls";
constexpr const char* kVirtualTrashUnavailable = "Virtual Trash unavailable";
constexpr const char* kNativeTrashUnavailable = "Native Trash unavailable";
constexpr const char* kUnsafeTrashRecord = "Invalid native Trash metadata";
constexpr const char* kTrashItemGone = "Trash item no longer exists";
constexpr const char* kTrashItemStayed = "The item could not be removed from Wharfside Trash";
constexpr const char* kSelectExistingPath = "Select an existing absolute local file path";

// Goes through JSON text: the record is encoded, written out and parsed again as the bridge's own
// value type.
JSONValue trashRecordValue(const TrashedFileMetadata& record) {
    return JSONValue::parse(writeJson(encodeJson(record)));
}

// What the assistant's trash tools act on: what the can counts and its browser lists (`readOwnTrash`),
// which of it is recorded, and the records that name no entry of the folder (their stored name is not
// a bare name), which are never acted on. A trash folder that is refused, or records that cannot be
// read, refuse the call with why, as the user would be told.
struct AssistantTrash {
    std::vector<TrashedFileMetadata> items;
    std::set<std::string> recorded;
    std::vector<TrashedFileMetadata> unusable;
};

AssistantTrash readAssistantTrash(const TrashFileManager& files, const TrashMetadataService& service) {
    // Loaded once and used for the items, the recorded names and the unusable records alike, so
    // the three describe the same moment.
    const OwnTrashRecords records = loadOwnTrashRecords(&service);
    if (records.failure)
        throw MCPHostError::invalidArgument("The Wharfside Trash records cannot be read: " +
                                            *records.failure);
    AssistantTrash trash;
    try {
        trash.items = readOwnTrash(files, records).items;
    } catch (const std::exception& error) {
        throw MCPHostError::invalidArgument(error.what());
    }
    trash.recorded = records.storedNames();
    // These are kept apart so that callers can report such a record without using its name as a
    // path.
    for (const TrashedFileMetadata& record : records.records)
        if (!TrashFileManager::isBareName(record.trashedFileName)) trash.unusable.push_back(record);
    return trash;
}

// A record is acted on only by its id and its stored name: two records may share an id.
bool isSameTrashRecord(const TrashedFileMetadata& record, const Uuid& id, const std::string& storedName) {
    return record.id == id && record.trashedFileName == storedName;
}

// The "path" parameter: text beginning with "/". Whether it names something is asked with the file
// work, off the main thread.
fs::path trashControlPathText(const JSONValue::Object& parameters) {
    const auto found = parameters.find("path");
    // A missing key and a value that is not text both end as null and get the same refusal as a
    // relative path: "/tmp/a" passes, while "a", "~/a" and an empty text do not. The test for
    // empty has to come before front(), which needs a character.
    const std::string* text = found == parameters.end() ? nullptr : found->second.stringValue();
    if (!text || text->empty() || text->front() != '/')
        throw MCPHostError::invalidArgument(kSelectExistingPath);
    return *text;
}

// An existing file, folder or link.
void requireExistingTrashPath(const fs::path& path) {
    std::error_code ec;
    // symlink_status() looks at the link itself, so a link whose target is gone still counts as
    // existing and can be trashed.
    if (!fs::exists(fs::symlink_status(path, ec))) throw MCPHostError::invalidArgument(kSelectExistingPath);
}

Uuid trashControlContentID(const JSONValue::Object& parameters) {
    const auto found = parameters.find("content_id");
    // A missing key, a value that is not text and a text that does not parse all end in the one
    // message below.
    const std::string* text = found == parameters.end() ? nullptr : found->second.stringValue();
    const auto id = text ? Uuid::parse(*text) : std::nullopt;
    if (!id) throw MCPHostError::invalidArgument("content_id must be a UUID");
    return *id;
}

// A refusal of the file system or of the own trash, as the assistant is told it: the move's own
// words, as an argument it should change rather than a fault of the program.
[[noreturn]] void refuseWithReason(const std::exception& error) {
    // An error that already is an MCPHostError is thrown on as it is; wrapping it would replace
    // its own kind with an invalid argument.
    if (const auto* host = dynamic_cast<const MCPHostError*>(&error)) throw *host;
    throw MCPHostError::invalidArgument(error.what());
}

// What a trash control does after its checks: the file work, for the can's worker, which gives what
// then follows on the main thread (the recount and the answer, or the refusal).
using TrashFinish = std::function<JSONValue()>;
using TrashWork = std::function<TrashFinish()>;

// One of the two is set. A plan without an answer must have work, since the callers run it without
// asking.
struct TrashPlan {
    std::optional<JSONValue> answer;
    TrashWork work;
};

// The control of one call, checked on the main thread; every file it touches is touched by the work
// it plans. The work holds only copies: it may run after the call's objects have gone.
class TrashControl {
  public:
    // The call and the context are held by reference, so both must outlive this object; the
    // services are copied. The lambdas below name the copies they take and do not capture this
    // object.
    TrashControl(const WidgetRuntimeCall& call, const TrashControlContext& context)
        : call_(call), context_(context), services_(context.services) {}

    // Picks the action and runs its checks at once, so a refusal is thrown from here before any
    // work is queued. The helpers that return work do their own checks now as well, and only the
    // lambda they return waits.
    TrashPlan plan() const {
        // Asked first for every action, which is why the work below uses the data source without a
        // null check.
        if (!context_.dataSource) throw MCPHostError::invalidArgument(kTrashControlNotShown);
        const std::any configuration = call_.widget.configuration();
        // The pointer form of any_cast gives null for another type instead of throwing. It points
        // into the local copy, which has to live as long as it is used.
        const auto* typed = std::any_cast<TrashConfiguration>(&configuration);
        if (!typed) throw MCPHostError::invalidArgument("Trash configuration unavailable");
        const bool native = typed->trashMode == TrashMode::native;
        const std::string& action = call_.action;

        if (action == "refresh") {
            context_.dataSource->refreshCount();
            return {submitted(), {}};
        }
        // The same action name serves both trashes; the widget's mode decides which one takes the
        // file.
        if (action == "trash_file") return {std::nullopt, native ? trashNatively() : trashIntoOwnTrash()};
        if (action == "empty_trash")
            return {std::nullopt, native ? emptyNatively() : emptyOwnTrashAsTheCanDoes()};
        if (action == "open_native_trash") {
            requireNative(native);
            opener().open({"trash:///"});
            return {submitted(), {}};
        }
        if (action == "reveal_trash") {
            requireVirtual(native);
            opener().reveal(services_.fileManager->trashFolderURL());
            return {submitted(), {}};
        }
        if (action == "list_items") {
            requireVirtual(native);
            return {std::nullopt, listOwnTrash()};
        }
        if (action == "restore_item" || action == "delete_item") {
            requireVirtual(native);
            return {std::nullopt, actOnOneEntry(action == "restore_item")};
        }
        // An action that matches none of the names above ends here.
        throw MCPHostError::invalidArgument("This widget has no native runtime controls");
    }

  private:
    JSONValue submitted() const {
        return JSONValue::object({{"submitted", JSONValue::string(call_.action)}});
    }

    // Fails when the widget is in the other mode and also when the manager is not set up, with the
    // same message for both.
    void requireNative(bool native) const {
        if (!native || !services_.nativeTrashManager)
            throw MCPHostError::invalidArgument(kNativeTrashUnavailable);
    }
    void requireVirtual(bool native) const {
        if (native || !services_.metadataService || !services_.fileManager)
            throw MCPHostError::invalidArgument(kVirtualTrashUnavailable);
    }
    // The context gets its applications from the widget's shown view, so without a view the caller
    // is asked to show the widget.
    platform::Applications& opener() const {
        if (!context_.applications) throw MCPHostError::invalidArgument(kTrashControlNotShown);
        return *context_.applications;
    }

    TrashWork trashNatively() const {
        // The path's form is checked before the trash itself, so a call that is wrong in both ways
        // hears about the path.
        const fs::path path = trashControlPathText(call_.parameters);
        requireNative(true);
        return [path, services = services_, source = context_.dataSource]() -> TrashFinish {
            requireExistingTrashPath(path);
            try {
                services.nativeTrashManager->moveToTrash(path);
            } catch (const std::exception& error) {
                refuseWithReason(error);
            }
            // The recount belongs to the finish, so it does not run when the move failed: the
            // refusal has left the work by then.
            return [source] {
                source->refreshCount();
                return JSONValue::object(
                    {{"completed", JSONValue::string("trash_file")}, {"mode", JSONValue::string("native")}});
            };
        };
    }

    TrashWork trashIntoOwnTrash() const {
        const fs::path path = trashControlPathText(call_.parameters);
        requireVirtual(false);
        return [path, services = services_, source = context_.dataSource]() -> TrashFinish {
            requireExistingTrashPath(path);
            // Shared by the plain success and by the lost record below, which has moved the item
            // too and has to tell its id.
            auto answer = [](const Uuid& id) {
                return JSONValue::object({{"completed", JSONValue::string("trash_file")},
                                          {"content_id", JSONValue::string(id.toString())}});
            };
            try {
                // An unreadable records file fails here, before anything moves.
                (void)services.metadataService->loadMetadata();
                // The two catches for records have to stand before the general one: handlers are
                // tried in order, and the general one would turn their messages into a plain
                // invalid argument.
                const TrashedFileMetadata record = moveIntoOwnTrash(services, path);
                return [source, result = answer(record.id)] {
                    source->refreshCount();
                    return result;
                };
            } catch (const TrashRecordNotSaved& unsaved) {
                // Put back where it was: nothing changed, and the assistant learns why.
                throw MCPHostError("persistence_failed", unsaved.what(),
                                   JSONValue::object({{"appliedInMemory", JSONValue::boolean(false)},
                                                      {"retry", JSONValue::boolean(false)},
                                                      {"reason", JSONValue::string(unsaved.what())}}));
            } catch (const TrashRecordLost& lost) {
                // The error is kept for the finish instead of being thrown here, because the item
                // did move: the can has to be recounted before the caller hears of the failure.
                // The error carries the answer with the id.
                return [source, error = MCPHostError::persistenceFailed(answer(lost.record().id),
                                                                        lost.what())]() -> JSONValue {
                    source->refreshCount();
                    throw error;
                };
            } catch (const std::exception& error) {
                refuseWithReason(error);
            }
        };
    }

    TrashWork listOwnTrash() const {
        return [services = services_]() -> TrashFinish {
            JSONValue::Array files;
            // An entry without its record has no original path to tell (""), and is named by the id
            // of its stored name. A name that is no UTF-8 is told as text, its odd bytes as U+FFFD:
            // the entry is acted on by its id.
            for (const TrashedFileMetadata& item :
                 readAssistantTrash(*services.fileManager, *services.metadataService).items)
                files.push_back(JSONValue::object(
                    {{"id", JSONValue::string(item.id.toString())},
                     {"name", JSONValue::string(utf8TextOf(item.fileName))},
                     {"original_path", JSONValue::string(utf8TextOf(item.originalPath))},
                     {"size", JSONValue::number(static_cast<double>(item.fileSize))},
                     {"stored_name", JSONValue::string(utf8TextOf(item.trashedFileName))}}));
            // The list is built with the file work and the finish merely hands it over. Listing
            // changes nothing, so there is no recount.
            return [result = JSONValue::array(std::move(files))] { return result; };
        };
    }

    TrashWork actOnOneEntry(bool restoring) const {
        // Parsed while planning, so a malformed id is refused without reading the trash.
        const Uuid id = trashControlContentID(call_.parameters);
        return [id, restoring, action = call_.action, services = services_,
                recount = context_.recountShownCans]() -> TrashFinish {
            // Read anew for each call, so an id from an earlier list whose item has since gone is
            // refused below.
            const AssistantTrash trash = readAssistantTrash(*services.fileManager, *services.metadataService);
            // Where several items share the id, the first in the list is taken. From there on its
            // stored name tells it from the others.
            const auto found = std::find_if(trash.items.begin(), trash.items.end(),
                                            [&](const TrashedFileMetadata& item) { return item.id == id; });
            // An id that belongs to an unusable record gets its own message, so the caller does
            // not take the record for gone.
            if (found == trash.items.end()) {
                const bool unusable =
                    std::any_of(trash.unusable.begin(), trash.unusable.end(),
                                [&](const TrashedFileMetadata& record) { return record.id == id; });
                throw MCPHostError::invalidArgument(unusable ? kUnsafeTrashRecord : kTrashItemGone);
            }
            const TrashedFileMetadata record = *found;
            // Restoring needs a place to go back to. Deleting does not, so an entry without its
            // record can still be deleted.
            if (restoring && record.originalPath.empty())
                throw MCPHostError::invalidArgument(TrashError::originalUnknown(record.fileName).what());
            // The record's check is left out for an entry without an original path, which at this
            // point can only be a deletion.
            if (!record.originalPath.empty() && !TrashFileManager::isSafeRecord(record))
                throw MCPHostError::invalidArgument(kUnsafeTrashRecord);
            // The file goes first and the record after it. If this step fails the record stays,
            // and the item can still be found by its id.
            try {
                if (restoring)
                    services.fileManager->restore(record);
                else
                    services.fileManager->deletePermanently(record);
            } catch (const std::exception& error) {
                refuseWithReason(error);
            }
            const JSONValue result = JSONValue::object(
                {{"completed", JSONValue::string(action)}, {"content_id", JSONValue::string(id.toString())}});
            // By now the file has been restored or deleted, so a failure to update the records
            // must not look like a refusal. It is kept here and thrown by the finish after the
            // recount.
            std::optional<MCPHostError> unsaved;
            try {
                // An item that came without a record has nothing to forget, and the records are
                // left untouched.
                if (trash.recorded.contains(record.trashedFileName))
                    services.metadataService->forgetRecords(
                        [&](const TrashedFileMetadata& each) {
                            return isSameTrashRecord(each, record.id, record.trashedFileName);
                        },
                        false);
            } catch (const std::exception& error) {
                unsaved = MCPHostError::persistenceFailed(result, error.what());
            }
            return [recount, result, unsaved]() -> JSONValue {
                // The callback may be empty, so it is tested. It runs before the throw, because
                // the trash has changed even when the records could not be saved.
                if (recount) recount();
                if (unsaved) throw *unsaved;
                return result;
            };
        };
    }

    TrashWork emptyNatively() const {
        requireNative(true);
        return [services = services_, source = context_.dataSource]() -> TrashFinish {
            JSONValue result;
            // A failure is answered rather than thrown. "completed" then is false instead of the
            // action's name, so a reader has to expect both a text and a boolean there.
            try {
                const int removed = services.nativeTrashManager->emptyTrash();
                result = JSONValue::object({{"completed", JSONValue::string("empty_trash")},
                                            {"deleted_count", JSONValue::number(removed)}});
            } catch (const std::exception& error) {
                // Some items may have gone: the caller lists again rather than repeating.
                result = JSONValue::object({{"completed", JSONValue::boolean(false)},
                                            {"partial_possible", JSONValue::boolean(true)},
                                            {"retry", JSONValue::boolean(false)},
                                            {"error", JSONValue::string(error.what())}});
            }
            return [source, result] {
                // Runs after a failure too, as part of the items may be gone.
                source->refreshCount();
                return result;
            };
        };
    }

    // Empties as the can and its browser do, and says what went by id: an entry without its record
    // by the id of its stored name. Records that name no entry of the folder stay, as failures.
    TrashWork emptyOwnTrashAsTheCanDoes() const {
        requireVirtual(false);
        return [services = services_, recount = context_.recountShownCans,
                listed = context_.answeredEntries]() -> TrashFinish {
            // Has to come before the emptying: the ids are looked up by stored name, and
            // afterwards the removed entries could no longer be listed.
            const AssistantTrash before =
                readAssistantTrash(*services.fileManager, *services.metadataService);
            const OwnTrashEmptied outcome = emptyOwnTrash(services, false);
            // Nothing was listed, so there are no names to report. The error waits for the finish,
            // so that the cans are recounted first.
            if (!outcome.listed)
                return [recount, error = MCPHostError::invalidArgument(
                                     outcome.failure.value_or(kVirtualTrashUnavailable))]() -> JSONValue {
                    if (recount) recount();
                    throw error;
                };

            // Maps each stored name to the id the caller knows from the list. try_emplace keeps
            // the first id if a name comes twice.
            std::map<std::string, Uuid> ids;
            for (const TrashedFileMetadata& item : before.items)
                ids.try_emplace(item.trashedFileName, item.id);
            // A name that was not in the earlier reading, such as an entry added in between, gets
            // the id derived from its name.
            const auto idOf = [&](const std::string& name) {
                const auto found = ids.find(name);
                return (found == ids.end() ? TrashFileManager::entryID(name) : found->second).toString();
            };
            // A trash of tens of thousands of entries says what went in an answer the bridge still
            // carries: the first ids, and how many there were.
            JSONValue::Array deletedIDs;
            // Stops at the limit: with a limit of 2 and three removed names, two ids are listed
            // and the full number goes into "deleted_count" below.
            for (const std::string& name : outcome.removed) {
                if (deletedIDs.size() == listed) break;
                deletedIDs.push_back(JSONValue::string(idOf(name)));
            }
            JSONValue::Array failures;
            std::size_t failureCount = 0;
            auto fail = [&](const std::string& id, const std::string& error) {
                // Counts before it tests, so failures past the limit are still counted: with a
                // limit of 2, the third raises the count to 3 and adds no entry.
                if (++failureCount > listed) return;
                failures.push_back(JSONValue::object(
                    {{"content_id", JSONValue::string(id)}, {"error", JSONValue::string(error)}}));
            };
            for (const TrashedFileMetadata& record : before.unusable)
                fail(record.id.toString(), kUnsafeTrashRecord);
            // Reasons are matched to the remaining names by position. There may be fewer of them:
            // with three names and two reasons, the third is reported with the plain message.
            for (std::size_t i = 0; i < outcome.remaining.size(); ++i)
                fail(idOf(outcome.remaining[i]), i < outcome.stayed.size()
                                                     ? kTrashItemStayed + (": " + outcome.stayed[i].reason)
                                                     : std::string(kTrashItemStayed));

            // Has to be read before the array is moved into the answer below, after which its
            // content is unspecified.
            const bool partial = !failures.empty();
            JSONValue::Object answer = {{"deleted_ids", JSONValue::array(std::move(deletedIDs))},
                                        {"failures", JSONValue::array(std::move(failures))},
                                        {"retry", JSONValue::boolean(false)}};
            // The counts appear only when a list was cut, and then both do, even if just one was
            // too long. A caller that does not find them can count the lists.
            if (outcome.removed.size() > listed || failureCount > listed) {
                answer["deleted_count"] = JSONValue::number(static_cast<double>(outcome.removed.size()));
                answer["failure_count"] = JSONValue::number(static_cast<double>(failureCount));
                answer["lists_truncated"] = JSONValue::boolean(true);
            }
            // A failure to save the records outranks "partial", since the files were already dealt
            // with. The failures stay in their list either way.
            if (outcome.recordsFailure) {
                answer["status"] = JSONValue::string("persistence_failed");
                answer["appliedInMemory"] = JSONValue::boolean(true);
                answer["error"] = JSONValue::string(*outcome.recordsFailure);
            } else {
                answer["status"] = JSONValue::string(partial ? "partial" : "completed");
            }
            return [recount, result = JSONValue::object(std::move(answer))] {
                if (recount) recount();
                return result;
            };
        };
    }

    // Valid only while plan() runs. A lambda that outlives it must copy what it needs from these.
    const WidgetRuntimeCall& call_;
    const TrashControlContext& context_;
    TrashServices services_;
};

class TrashRecordsObject final : public WidgetRuntimeObject {
  public:
    TrashRecordsObject(const TrashFileManager* files, const TrashMetadataService& service)
        : files_(files), service_(service) {}
    // The widget's id is not used, as the entries are the same for every widget. Without a file
    // manager the result is nullopt, unlike an empty trash, which gives an empty array. Unusable
    // records follow the items, and a trash that cannot be read makes this throw.
    std::optional<JSONValue::Array> entries(const Uuid& widget) const override {
        (void)widget;
        if (!files_) return std::nullopt;
        const AssistantTrash trash = readAssistantTrash(*files_, service_);
        JSONValue::Array entries;
        for (const TrashedFileMetadata& item : trash.items) entries.push_back(trashRecordValue(item));
        for (const TrashedFileMetadata& record : trash.unusable) entries.push_back(trashRecordValue(record));
        return entries;
    }

  private:
    const TrashFileManager* files_;
    const TrashMetadataService& service_;
};

// Collects what a control may use from what is already registered. Whatever is absent stays unset,
// and the checks in plan() and its helpers turn that into a refusal.
TrashControlContext trashRuntimeContext(const WidgetRuntimeCall& call) {
    const WidgetRuntimeRegistry& runtime = WidgetRuntimeRegistry::shared();
    using R = WidgetRuntimeRole;
    TrashControlContext context;
    // The registry is asked first, and the data source is fetched only if the widget has one
    // there.
    if (runtime.object(call.widget.id(), R::trashDataSource))
        context.dataSource = TrashWidget::existingDataSource(call.widget.id());
    if (context.dataSource) {
        // Only what the program has set up; asking makes nothing.
        const TrashServices services = context.dataSource->services();
        // Each service is passed on only if its role is registered, so a service held by the data
        // source alone does not reach the controls.
        if (runtime.sharedObject(R::trashMetadataService))
            context.services.metadataService = services.metadataService;
        if (runtime.sharedObject(R::ownTrashFileManager)) context.services.fileManager = services.fileManager;
        if (runtime.sharedObject(R::systemTrashManager))
            context.services.nativeTrashManager = services.nativeTrashManager;
    }
    // A widget without a shown view leaves the applications unset, and the actions that open or
    // reveal something are then refused.
    if (const TrashWidgetView* view = TrashWidgetView::shown(call.widget.id()))
        context.applications = view->applications();
    context.recountShownCans = TrashWidget::recountShownCans;
    return context;
}

}  // namespace

// Runs everything on the calling thread, the file work included, and returns when it is done.
// Refusals reach the caller as exceptions.
JSONValue performTrashControl(const WidgetRuntimeCall& call, const TrashControlContext& context) {
    TrashPlan plan = TrashControl(call, context).plan();
    if (plan.answer) return *plan.answer;
    // The first call does the file work and the second runs the finish it returned.
    return plan.work()();
}

// The variant with callbacks: a refusal from the checks goes to fail and is not thrown. A ready
// answer is given before this function returns.
void performTrashControlAway(const WidgetRuntimeCall& call, const TrashControlContext& context,
                             std::function<void(JSONValue)> answer,
                             std::function<void(std::exception_ptr)> fail) {
    TrashPlan plan;
    try {
        plan = TrashControl(call, context).plan();
    } catch (...) {
        return fail(std::current_exception());
    }
    if (plan.answer) return answer(std::move(*plan.answer));
    // The pointer is taken out of the context because the lambda may run after the context has
    // gone. It is not null here: plan() refuses a call without a data source.
    TrashDataSource* source = context.dataSource;
    // The data source supplies the thread through perform(), and the planned work is moved in, so
    // the plan must not be used after this.
    performRuntimeWork(
        [source](std::function<void()> work, std::function<void()> done) {
            source->perform(std::move(work), std::move(done));
        },
        std::move(plan.work), std::move(answer), std::move(fail), call.abandoned);
}

std::shared_ptr<WidgetRuntimeObject> trashRecordsRuntimeObject(const TrashFileManager* files,
                                                               const TrashMetadataService& service) {
    // The object keeps a pointer and a reference to what it is given, so both must outlive it.
    return std::make_shared<TrashRecordsObject>(files, service);
}

// Registers a blocking and an asynchronous handler under the same widget identifier. Both build a
// fresh context for each call, so a service set up later is seen by the next call.
void registerTrashRuntimeControls() {
    auto& runtime = WidgetRuntimeRegistry::shared();
    // A function's static is initialised once, so calling this again registers nothing more. The
    // registration is allocated and not deleted, so its destructor does not run at exit.
    static auto* const handler = new WidgetRuntimeRegistry::Registration(runtime.registerHandler(
        TrashWidget::metadata().identifier,
        [](const WidgetRuntimeCall& call) { return performTrashControl(call, trashRuntimeContext(call)); }));
    static auto* const away = new WidgetRuntimeRegistry::Registration(runtime.registerAsyncHandler(
        TrashWidget::metadata().identifier,
        [](const WidgetRuntimeCall& call, std::function<void(JSONValue)> answer,
           std::function<void(std::exception_ptr)> fail) {
            performTrashControlAway(call, trashRuntimeContext(call), std::move(answer), std::move(fail));
        }));
    (void)handler;
    (void)away;
}

}  // namespace wharfside
