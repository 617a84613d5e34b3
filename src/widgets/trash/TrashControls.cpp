#include "widgets/trash/TrashControls.h"

#include <algorithm>
#include <any>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "bridge/MCPHostError.h"
#include "platform/Applications.h"
#include "platform/JsonCoding.h"
#include "widgets/trash/NativeTrashManager.h"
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

JSONValue trashRecordValue(const TrashedFileMetadata& record) {
    return JSONValue::parse(writeJson(encodeJson(record)));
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
        if (action == "empty_trash") return native ? emptyNatively() : emptyOwnTrashByRecord();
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
            if (const auto metadata = services_.metadataService->loadMetadata())
                for (const TrashedFileMetadata& record : metadata->files)
                    files.push_back(JSONValue::object(
                        {{"id", JSONValue::string(record.id.toString())},
                         {"name", JSONValue::string(record.fileName)},
                         {"original_path", JSONValue::string(record.originalPath)},
                         {"size", JSONValue::number(static_cast<double>(record.fileSize))}}));
            return JSONValue::array(std::move(files));
        }
        if (action == "restore_item" || action == "delete_item") {
            requireVirtual(native);
            return actOnOneRecord(action == "restore_item");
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

    JSONValue actOnOneRecord(bool restoring) {
        const Uuid id = trashControlContentID(call_.parameters);
        const auto metadata = services_.metadataService->loadMetadata();
        const auto& files = metadata ? metadata->files : std::vector<TrashedFileMetadata>{};
        const auto found = std::find_if(files.begin(), files.end(),
                                        [&](const TrashedFileMetadata& record) { return record.id == id; });
        if (found == files.end()) throw MCPHostError::invalidArgument(kTrashItemGone);
        const TrashedFileMetadata record = *found;
        if (!TrashFileManager::isSafeRecord(record)) throw MCPHostError::invalidArgument(kUnsafeTrashRecord);
        if (restoring)
            services_.fileManager->restore(record);
        else
            services_.fileManager->deletePermanently(record);
        const JSONValue result = JSONValue::object({{"completed", JSONValue::string(call_.action)},
                                                    {"content_id", JSONValue::string(id.toString())}});
        try {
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

    // Deletes record by record, so that what is not recorded, and what is recorded unsafely, stays.
    JSONValue emptyOwnTrashByRecord() {
        requireVirtual(false);
        const auto metadata = services_.metadataService->loadMetadata();
        std::vector<std::pair<Uuid, std::string>> deleted;
        JSONValue::Array deletedIDs;
        JSONValue::Array failures;
        auto fail = [&](const TrashedFileMetadata& record, const std::string& error) {
            failures.push_back(JSONValue::object({{"content_id", JSONValue::string(record.id.toString())},
                                                  {"error", JSONValue::string(error)}}));
        };
        for (const TrashedFileMetadata& record :
             metadata ? metadata->files : std::vector<TrashedFileMetadata>{}) {
            if (!TrashFileManager::isSafeRecord(record)) {
                fail(record, kUnsafeTrashRecord);
                continue;
            }
            try {
                services_.fileManager->deletePermanently(record);
                deleted.emplace_back(record.id, record.trashedFileName);
                deletedIDs.push_back(JSONValue::string(record.id.toString()));
            } catch (const std::exception& error) {
                fail(record, error.what());
            }
        }
        std::optional<std::string> saveFailure;
        try {
            services_.metadataService->forgetRecords(
                [&](const TrashedFileMetadata& record) {
                    return std::any_of(deleted.begin(), deleted.end(), [&](const auto& gone) {
                        return isSameTrashRecord(record, gone.first, gone.second);
                    });
                },
                false);
        } catch (const std::exception& error) {
            saveFailure = error.what();
        }
        recountShownCans();
        const bool partial = !failures.empty();
        JSONValue::Object answer = {{"deleted_ids", JSONValue::array(std::move(deletedIDs))},
                                    {"failures", JSONValue::array(std::move(failures))},
                                    {"retry", JSONValue::boolean(false)}};
        if (saveFailure) {
            answer["status"] = JSONValue::string("persistence_failed");
            answer["appliedInMemory"] = JSONValue::boolean(true);
            answer["error"] = JSONValue::string(*saveFailure);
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
    explicit TrashRecordsObject(const TrashMetadataService& service) : service_(service) {}
    std::optional<JSONValue::Array> entries(const Uuid& widget) const override {
        (void)widget;
        const auto metadata = service_.loadMetadata();
        if (!metadata) return std::nullopt;
        JSONValue::Array records;
        for (const TrashedFileMetadata& record : metadata->files) records.push_back(trashRecordValue(record));
        return records;
    }

  private:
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

std::shared_ptr<WidgetRuntimeObject> trashRecordsRuntimeObject(const TrashMetadataService& service) {
    return std::make_shared<TrashRecordsObject>(service);
}

void registerTrashRuntimeControls() {
    static auto* const handler =
        new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerHandler(
            TrashWidget::metadata().identifier, trashRuntimeAction));
    (void)handler;
}

}  // namespace wharfside
