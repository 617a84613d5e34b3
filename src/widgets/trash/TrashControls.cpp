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
    for (const TrashedFileMetadata& record : records.records)
        if (!TrashFileManager::isBareName(record.trashedFileName)) trash.unusable.push_back(record);
    return trash;
}

// A record is acted on only by its id and its stored name: two records may share an id.
bool isSameTrashRecord(const TrashedFileMetadata& record, const Uuid& id, const std::string& storedName) {
    return record.id == id && record.trashedFileName == storedName;
}

// An existing file, folder or link named by an absolute path.
fs::path trashControlPath(const JSONValue::Object& parameters) {
    const auto found = parameters.find("path");
    const std::string* text = found == parameters.end() ? nullptr : found->second.stringValue();
    std::error_code ec;
    if (!text || text->empty() || text->front() != '/' || !fs::exists(fs::symlink_status(*text, ec)))
        throw MCPHostError::invalidArgument("Select an existing absolute local file path");
    return *text;
}

Uuid trashControlContentID(const JSONValue::Object& parameters) {
    const auto found = parameters.find("content_id");
    const std::string* text = found == parameters.end() ? nullptr : found->second.stringValue();
    const auto id = text ? Uuid::parse(*text) : std::nullopt;
    if (!id) throw MCPHostError::invalidArgument("content_id must be a UUID");
    return *id;
}

class TrashControl {
  public:
    TrashControl(const WidgetRuntimeCall& call, const TrashControlContext& context)
        : call_(call), context_(context), services_(context.services) {}

    JSONValue run() {
        if (!context_.dataSource) throw MCPHostError::invalidArgument(kTrashControlNotShown);
        const std::any configuration = call_.widget.configuration();
        const auto* typed = std::any_cast<TrashConfiguration>(&configuration);
        if (!typed) throw MCPHostError::invalidArgument("Trash configuration unavailable");
        const bool native = typed->trashMode == TrashMode::native;
        const std::string& action = call_.action;

        if (action == "refresh") {
            context_.dataSource->refreshCount();
            return submitted();
        }
        if (action == "trash_file") return native ? trashNatively() : trashIntoOwnTrash();
        if (action == "empty_trash") return native ? emptyNatively() : emptyOwnTrashAsTheCanDoes();
        if (action == "open_native_trash") {
            requireNative(native);
            opener().open({"trash:///"});
            return submitted();
        }
        if (action == "reveal_trash") {
            requireVirtual(native);
            opener().reveal(services_.fileManager->trashFolderURL());
            return submitted();
        }
        if (action == "list_items") {
            requireVirtual(native);
            JSONValue::Array files;
            // An entry without its record has no original path to tell (""), and is named by the id
            // of its stored name.
            for (const TrashedFileMetadata& item : readTrash().items)
                files.push_back(
                    JSONValue::object({{"id", JSONValue::string(item.id.toString())},
                                       {"name", JSONValue::string(item.fileName)},
                                       {"original_path", JSONValue::string(item.originalPath)},
                                       {"size", JSONValue::number(static_cast<double>(item.fileSize))},
                                       {"stored_name", JSONValue::string(item.trashedFileName)}}));
            return JSONValue::array(std::move(files));
        }
        if (action == "restore_item" || action == "delete_item") {
            requireVirtual(native);
            return actOnOneEntry(action == "restore_item");
        }
        throw MCPHostError::invalidArgument("This widget has no native runtime controls");
    }

  private:
    JSONValue submitted() const {
        return JSONValue::object({{"submitted", JSONValue::string(call_.action)}});
    }

    void requireNative(bool native) const {
        if (!native || !services_.nativeTrashManager)
            throw MCPHostError::invalidArgument(kNativeTrashUnavailable);
    }
    void requireVirtual(bool native) const {
        if (native || !services_.metadataService || !services_.fileManager)
            throw MCPHostError::invalidArgument(kVirtualTrashUnavailable);
    }
    platform::Applications& opener() const {
        if (!context_.applications) throw MCPHostError::invalidArgument(kTrashControlNotShown);
        return *context_.applications;
    }
    void recountShownCans() const {
        if (context_.recountShownCans) context_.recountShownCans();
    }

    JSONValue trashNatively() {
        const fs::path path = trashControlPath(call_.parameters);
        requireNative(true);
        services_.nativeTrashManager->moveToTrash(path);
        context_.dataSource->refreshCount();
        return JSONValue::object(
            {{"completed", JSONValue::string("trash_file")}, {"mode", JSONValue::string("native")}});
    }

    JSONValue trashIntoOwnTrash() {
        const fs::path path = trashControlPath(call_.parameters);
        requireVirtual(false);
        // An unreadable records file fails here, before anything moves.
        (void)services_.metadataService->loadMetadata();
        auto answer = [](const Uuid& id) {
            return JSONValue::object({{"completed", JSONValue::string("trash_file")},
                                      {"content_id", JSONValue::string(id.toString())}});
        };
        try {
            const TrashedFileMetadata record = moveIntoOwnTrash(services_, path);
            context_.dataSource->refreshCount();
            return answer(record.id);
        } catch (const TrashError& error) {
            if (error.kind() == TrashError::Kind::alreadyInTrash)
                throw MCPHostError::invalidArgument(error.what());
            throw;
        } catch (const TrashRecordNotSaved& unsaved) {
            // Put back where it was: nothing changed, and the assistant learns why.
            throw MCPHostError("persistence_failed", unsaved.what(),
                               JSONValue::object({{"appliedInMemory", JSONValue::boolean(false)},
                                                  {"retry", JSONValue::boolean(false)},
                                                  {"reason", JSONValue::string(unsaved.what())}}));
        } catch (const TrashRecordLost& lost) {
            context_.dataSource->refreshCount();
            throw MCPHostError::persistenceFailed(answer(lost.record().id), lost.what());
        }
    }

    AssistantTrash readTrash() const {
        return readAssistantTrash(*services_.fileManager, *services_.metadataService);
    }

    JSONValue actOnOneEntry(bool restoring) {
        const Uuid id = trashControlContentID(call_.parameters);
        const AssistantTrash trash = readTrash();
        const auto found = std::find_if(trash.items.begin(), trash.items.end(),
                                        [&](const TrashedFileMetadata& item) { return item.id == id; });
        if (found == trash.items.end()) {
            const bool unusable =
                std::any_of(trash.unusable.begin(), trash.unusable.end(),
                            [&](const TrashedFileMetadata& record) { return record.id == id; });
            throw MCPHostError::invalidArgument(unusable ? kUnsafeTrashRecord : kTrashItemGone);
        }
        const TrashedFileMetadata record = *found;
        if (restoring && record.originalPath.empty())
            throw MCPHostError::invalidArgument(TrashError::originalUnknown(record.fileName).what());
        if (!record.originalPath.empty() && !TrashFileManager::isSafeRecord(record))
            throw MCPHostError::invalidArgument(kUnsafeTrashRecord);
        if (restoring)
            services_.fileManager->restore(record);
        else
            services_.fileManager->deletePermanently(record);
        const JSONValue result = JSONValue::object({{"completed", JSONValue::string(call_.action)},
                                                    {"content_id", JSONValue::string(id.toString())}});
        try {
            if (trash.recorded.contains(record.trashedFileName))
                services_.metadataService->forgetRecords(
                    [&](const TrashedFileMetadata& each) {
                        return isSameTrashRecord(each, record.id, record.trashedFileName);
                    },
                    false);
        } catch (const std::exception& error) {
            recountShownCans();
            throw MCPHostError::persistenceFailed(result, error.what());
        }
        recountShownCans();
        return result;
    }

    JSONValue emptyNatively() {
        requireNative(true);
        JSONValue result;
        try {
            const int removed = services_.nativeTrashManager->emptyTrash();
            result = JSONValue::object({{"completed", JSONValue::string("empty_trash")},
                                        {"deleted_count", JSONValue::number(removed)}});
        } catch (const std::exception& error) {
            // Some items may have gone: the caller lists again rather than repeating.
            result = JSONValue::object({{"completed", JSONValue::boolean(false)},
                                        {"partial_possible", JSONValue::boolean(true)},
                                        {"retry", JSONValue::boolean(false)},
                                        {"error", JSONValue::string(error.what())}});
        }
        context_.dataSource->refreshCount();
        return result;
    }

    // Empties as the can and its browser do, and says what went by id: an entry without its record
    // by the id of its stored name. Records that name no entry of the folder stay, as failures.
    JSONValue emptyOwnTrashAsTheCanDoes() {
        requireVirtual(false);
        const AssistantTrash before = readTrash();
        const OwnTrashEmptied outcome = emptyOwnTrash(services_, false);
        recountShownCans();
        if (!outcome.listed)
            throw MCPHostError::invalidArgument(outcome.failure.value_or(kVirtualTrashUnavailable));

        std::map<std::string, Uuid> ids;
        for (const TrashedFileMetadata& item : before.items) ids.try_emplace(item.trashedFileName, item.id);
        const auto idOf = [&](const std::string& name) {
            const auto found = ids.find(name);
            return (found == ids.end() ? TrashFileManager::entryID(name) : found->second).toString();
        };
        JSONValue::Array deletedIDs;
        for (const std::string& name : outcome.removed) deletedIDs.push_back(JSONValue::string(idOf(name)));
        JSONValue::Array failures;
        auto fail = [&](const std::string& id, const std::string& error) {
            failures.push_back(JSONValue::object(
                {{"content_id", JSONValue::string(id)}, {"error", JSONValue::string(error)}}));
        };
        for (const TrashedFileMetadata& record : before.unusable)
            fail(record.id.toString(), kUnsafeTrashRecord);
        for (const std::string& name : outcome.remaining) fail(idOf(name), kTrashItemStayed);

        const bool partial = !failures.empty();
        JSONValue::Object answer = {{"deleted_ids", JSONValue::array(std::move(deletedIDs))},
                                    {"failures", JSONValue::array(std::move(failures))},
                                    {"retry", JSONValue::boolean(false)}};
        if (outcome.recordsFailure) {
            answer["status"] = JSONValue::string("persistence_failed");
            answer["appliedInMemory"] = JSONValue::boolean(true);
            answer["error"] = JSONValue::string(*outcome.recordsFailure);
        } else {
            answer["status"] = JSONValue::string(partial ? "partial" : "completed");
        }
        return JSONValue::object(std::move(answer));
    }

    const WidgetRuntimeCall& call_;
    const TrashControlContext& context_;
    TrashServices services_;
};

class TrashRecordsObject final : public WidgetRuntimeObject {
  public:
    TrashRecordsObject(const TrashFileManager* files, const TrashMetadataService& service)
        : files_(files), service_(service) {}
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

JSONValue trashRuntimeAction(const WidgetRuntimeCall& call) {
    const WidgetRuntimeRegistry& runtime = WidgetRuntimeRegistry::shared();
    using R = WidgetRuntimeRole;
    TrashControlContext context;
    if (runtime.object(call.widget.id(), R::trashDataSource))
        context.dataSource = TrashWidget::existingDataSource(call.widget.id());
    if (context.dataSource) {
        // Only what the program has set up; asking makes nothing.
        const TrashServices services = context.dataSource->services();
        if (runtime.sharedObject(R::trashMetadataService))
            context.services.metadataService = services.metadataService;
        if (runtime.sharedObject(R::ownTrashFileManager)) context.services.fileManager = services.fileManager;
        if (runtime.sharedObject(R::systemTrashManager))
            context.services.nativeTrashManager = services.nativeTrashManager;
    }
    if (const TrashWidgetView* view = TrashWidgetView::shown(call.widget.id()))
        context.applications = view->applications();
    context.recountShownCans = TrashWidget::recountShownCans;
    return performTrashControl(call, context);
}

}  // namespace

JSONValue performTrashControl(const WidgetRuntimeCall& call, const TrashControlContext& context) {
    return TrashControl(call, context).run();
}

std::shared_ptr<WidgetRuntimeObject> trashRecordsRuntimeObject(const TrashFileManager* files,
                                                               const TrashMetadataService& service) {
    return std::make_shared<TrashRecordsObject>(files, service);
}

void registerTrashRuntimeControls() {
    static auto* const handler =
        new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerHandler(
            TrashWidget::metadata().identifier, trashRuntimeAction));
    (void)handler;
}

}  // namespace wharfside
