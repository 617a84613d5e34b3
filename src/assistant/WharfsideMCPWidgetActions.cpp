// The widget runtime controls of "wharfside_list_widget_actions" and
// "wharfside_perform_widget_action": the saved-widget lookup, the fingerprint an approval is bound
// to, the controls each widget family offers while its live objects exist, and the perform path.

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPCatalogue.h"
#include "assistant/WharfsideMCPValidation.h"
#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "model/DockElement.h"
#include "model/DockState.h"
#include "platform/AsciiCase.h"
#include "platform/DiskQuestions.h"
#include "platform/FileCallPath.h"
#include "platform/InstalledOpeners.h"
#include "platform/Scheduler.h"
#include "widgets/core/WidgetRuntimeRegistry.h"

namespace wharfside {

namespace fs = std::filesystem;
using bridge::JSONValue;
using namespace assistant;

namespace {

constexpr const char* kWidgetPrefix = "com.wharfside.widget.";
constexpr const char* kNoLongerAvailable = "Widget action is no longer available";

const std::set<std::string>& confirmedWidgetActions() {
    static const std::set<std::string> ids = {"reset",       "open_url",    "open_item",    "open_folder",
                                              "remove_item", "clear_items", "add_file",     "export_item",
                                              "trash_file",  "empty_trash", "restore_item", "delete_item",
                                              "live_click",  "live_quit"};
    return ids;
}

// "stop_and_reset" reads "Stop And Reset".
std::string widgetActionTitle(const std::string& id) {
    std::string title;
    bool wordStart = true;
    for (const char c : id) {
        const char letter = c == '_' ? ' ' : c;
        title += wordStart ? asciiUpper(letter) : asciiLower(letter);
        wordStart = letter == ' ';
    }
    return title;
}

JSONValue widgetActionSchema(const std::string& id) {
    auto text = [](int minLength) {
        return JSONValue::object({{"type", JSONValue::string("string")},
                                  {"minLength", JSONValue::number(minLength)},
                                  {"maxLength", JSONValue::number(4096)}});
    };
    auto absolutePath = [] {
        return JSONValue::object({{"type", JSONValue::string("string")},
                                  {"minLength", JSONValue::number(2)},
                                  {"maxLength", JSONValue::number(4096)},
                                  {"pattern", JSONValue::string("^/")}});
    };
    const JSONValue contentID =
        JSONValue::object({{"type", JSONValue::string("string")}, {"format", JSONValue::string("uuid")}});
    static const std::set<std::string> byContent = {"open_item", "reveal_item", "remove_item", "restore_item",
                                                    "delete_item"};
    static const std::set<std::string> byLiveID = {"live_click", "live_reveal",    "live_hide",
                                                   "live_quit",  "hide_live_item", "list_windows"};
    if (byContent.count(id)) return objectSchema({{"content_id", contentID}}, {"content_id"});
    if (id == "export_item")
        return objectSchema({{"content_id", contentID}, {"destination_directory", absolutePath()}},
                            {"content_id", "destination_directory"});
    if (id == "add_file") {
        const JSONValue mode = JSONValue::object(
            {{"type", JSONValue::string("string")},
             {"enum", JSONValue::array({JSONValue::string("copy"), JSONValue::string("move")})}});
        return objectSchema({{"path", absolutePath()}, {"mode", mode}}, {"path", "mode"});
    }
    if (id == "trash_file") return objectSchema({{"path", absolutePath()}}, {"path"});
    if (id == "open_folder" || id == "reveal_folder") return objectSchema({{"path", text(1)}}, {"path"});
    if (byLiveID.count(id)) return objectSchema({{"live_id", text(1)}}, {"live_id"});
    if (id == "focus_window")
        return objectSchema({{"live_id", text(1)},
                             {"window_id", JSONValue::object({{"type", JSONValue::string("integer")},
                                                              {"minimum", JSONValue::number(1)}})}},
                            {"live_id", "window_id"});
    if (id == "copy_address") return objectSchema({{"row_id", text(1)}}, {"row_id"});
    if (id == "hide_device") return objectSchema({{"device_id", text(1)}}, {"device_id"});
    return objectSchema({}, {});
}

const JSONValue& widgetParametersValue(const JSONValue::Object& arguments) {
    static const JSONValue none = JSONValue::object({});
    const auto found = arguments.find("parameters");
    return found == arguments.end() ? none : found->second;
}

// The saved configuration as the widget stores it, as JSON.
JSONValue widgetConfigurationValue(const AnyDockWidget& widget) {
    const Bytes data = widget.encodeConfiguration();
    JSONValue value =
        JSONValue::parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!value.objectValue() && !value.arrayValue())
        throw std::runtime_error("The widget's configuration is not a JSON object");
    return value;
}

// The trash mode of a trash widget's configuration, "virtual" or "native", from the value it stores
// ("Wharfside Trash", "Native Trash"); none for another widget or a mode it does not know.
std::optional<std::string> trashModeOf(const AnyDockWidget& widget) {
    if (widget.metadata().identifier != std::string(kWidgetPrefix) + "trash") return std::nullopt;
    const JSONValue configuration = widgetConfigurationValue(widget);
    const JSONValue* mode = configuration["trashMode"];
    if (!mode || !mode->stringValue()) return std::nullopt;
    if (*mode->stringValue() == "Wharfside Trash") return "virtual";
    if (*mode->stringValue() == "Native Trash") return "native";
    return std::nullopt;
}

double secondsOf(const struct timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// The file "add_file" or "trash_file" names is not there (or cannot be looked at): the tool's own
// answer, before anyone is asked to approve it.
[[noreturn]] void refuseSourceFile(const std::string& action, const std::string& path, int error) {
    if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG)
        throw MCPHostError::invalidArgument(action == "add_file"
                                                ? "Select an existing file outside Shelf storage"
                                                : "Select an existing absolute local file path");
    throw MCPHostError::invalidArgument("Cannot look at " + path + ": " +
                                        std::error_code(error, std::generic_category()).message());
}

// What "add_file" and "trash_file" are about to touch. The action follows a final link, so the
// target's identity and state are part of it as well as the link's own. Reads the disk: any thread.
JSONValue sourceFileSnapshot(const std::string& action, const JSONValue::Object& parameters) {
    const std::string path = requiredPath(parameters, "path");
    if (path.front() != '/') throw MCPHostError::invalidArgument("Select an absolute local file path");
    struct stat own {};
    if (::lstat(platform::fileCallPath(path), &own) != 0) refuseSourceFile(action, path, errno);
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    if (ec) refuseSourceFile(action, path, ec.value());
    struct stat target {};
    if (::stat(platform::fileCallPath(path), &target) != 0) refuseSourceFile(action, path, errno);
    return JSONValue::object(
        {{"resolved_path", JSONValue::string(resolved.string())},
         {"size", JSONValue::number(static_cast<double>(own.st_size))},
         {"modified", JSONValue::number(secondsOf(own.st_mtim))},
         {"target", JSONValue::object({{"device", JSONValue::number(static_cast<double>(target.st_dev))},
                                       {"inode", JSONValue::number(static_cast<double>(target.st_ino))},
                                       {"size", JSONValue::number(static_cast<double>(target.st_size))},
                                       {"modified", JSONValue::number(secondsOf(target.st_mtim))}})}});
}

// The entry whose "id" is the UUID; none when there is none.
const JSONValue* entryWithID(const std::optional<JSONValue::Array>& entries, const Uuid& id) {
    if (!entries) return nullptr;
    for (const JSONValue& entry : *entries) {
        const JSONValue* value = entry["id"];
        const std::string* text = value ? value->stringValue() : nullptr;
        if (text && Uuid::parse(*text) == id) return &entry;
    }
    return nullptr;
}

JSONValue memberOrNull(const JSONValue& entry, const char* key) {
    const JSONValue* value = entry[key];
    return value ? *value : JSONValue::null();
}

// The visible item of a Live Dock or Space Awareness widget an action names, as it is hashed.
JSONValue liveItemSnapshot(const WidgetRuntimeRegistry& runtime, const AnyDockWidget& widget, bool spaces,
                           const std::string& action, const JSONValue::Object& parameters) {
    const std::string liveID = requiredText(parameters, "live_id");
    const char* gone = spaces ? "Space Awareness item no longer visible" : "Live Dock item no longer visible";
    const auto source = runtime.sharedObject(spaces ? WidgetRuntimeRole::spaceAwarenessDataSource
                                                    : WidgetRuntimeRole::liveDockDataSource);
    if (!source) throw MCPHostError::invalidArgument(gone);
    const JSONValue::Array items = source->entries(widget.id()).value_or(JSONValue::Array{});
    const JSONValue* item = nullptr;
    for (const JSONValue& entry : items) {
        const JSONValue* stable = entry["stable_id"];
        if (stable && stable->stringValue() && *stable->stringValue() == liveID) {
            item = &entry;
            break;
        }
    }
    if (!item) throw MCPHostError::invalidArgument(gone);
    const JSONValue running = memberOrNull(*item, "running_pid");
    if (action == "live_quit") {
        const JSONValue own = memberOrNull(*item, "pid");
        const auto ownPID = own.numberValue();
        const auto runningPID = running.numberValue();
        if (!ownPID || *ownPID < 1 || !runningPID || *runningPID != *ownPID)
            throw MCPHostError::invalidArgument(
                "The visible application's process changed. Refresh the widget before requesting Quit "
                "again.");
    }
    JSONValue::Object content = {{"stable_id", memberOrNull(*item, "stable_id")},
                                 {"path", memberOrNull(*item, "path")},
                                 {"pid", running}};
    if (spaces) content["window"] = memberOrNull(*item, "preferredWindowNumber");
    return JSONValue::object(content);
}

// The own trash's records as the assistant reads them, for a trash widget in that mode whose services
// exist; none otherwise.
std::shared_ptr<WidgetRuntimeObject> trashRecordsOf(const WidgetRuntimeRegistry& runtime,
                                                    const AnyDockWidget& widget) {
    if (widget.metadata().identifier != std::string(kWidgetPrefix) + "trash") return nullptr;
    const auto metadata = runtime.sharedObject(WidgetRuntimeRole::trashMetadataService);
    if (trashModeOf(widget) != "virtual" || !metadata ||
        !runtime.sharedObject(WidgetRuntimeRole::ownTrashFileManager))
        return nullptr;
    return metadata;
}

// The trash's part of the fingerprint: the entry or the entries the action touches, read from the
// disk (any thread). A trash whose folder or records cannot be used refuses the call here, before
// anyone is asked to approve what could not be done.
std::optional<JSONValue> trashContent(const std::shared_ptr<WidgetRuntimeObject>& records, const Uuid& widget,
                                      const std::string& action, const JSONValue::Object& parameters) {
    if (!records) return std::nullopt;
    if (action == "trash_file") {
        records->entries(widget);
        return std::nullopt;
    }
    if (action == "restore_item" || action == "delete_item") {
        const Uuid id = requiredUUID(parameters, "content_id");
        const auto entries = records->entries(widget);
        const JSONValue* entry = entryWithID(entries, id);
        if (!entry) throw MCPHostError::invalidArgument("Trash item no longer exists");
        return *entry;
    }
    if (action == "empty_trash")
        return JSONValue::array(records->entries(widget).value_or(JSONValue::Array{}));
    return std::nullopt;
}

// The family's part of the fingerprint: the entry, the list or the running item the action touches.
std::optional<JSONValue> familyContent(const WidgetRuntimeRegistry& runtime, const AnyDockWidget& widget,
                                       const std::string& action, const JSONValue::Object& parameters) {
    const std::string& identifier = widget.metadata().identifier;
    const std::string prefix = kWidgetPrefix;
    if (identifier == prefix + "shelf" || identifier == prefix + "shelf.cloud") {
        const auto shelf = runtime.object(widget.id(), WidgetRuntimeRole::shelfDataSource);
        if (!shelf) return std::nullopt;
        if (action == "remove_item" || action == "export_item") {
            const Uuid id = requiredUUID(parameters, "content_id");
            const auto entries = shelf->entries(widget.id());
            const JSONValue* entry = entryWithID(entries, id);
            if (!entry) throw MCPHostError::invalidArgument("Shelf item no longer exists");
            return *entry;
        }
        if (action == "clear_items") {
            JSONValue::Array listed;
            for (const JSONValue& entry : shelf->entries(widget.id()).value_or(JSONValue::Array{})) {
                const JSONValue* id = entry["id"];
                const auto uuid = id && id->stringValue() ? Uuid::parse(*id->stringValue()) : std::nullopt;
                listed.push_back(JSONValue::object(
                    {{"id", uuid ? JSONValue::string(uuid->toString()) : memberOrNull(entry, "id")},
                     {"name", memberOrNull(entry, "originalName")},
                     {"stored_name", memberOrNull(entry, "storedFileName")}}));
            }
            return JSONValue::array(std::move(listed));
        }
        return std::nullopt;
    }
    if (identifier == prefix + "trash")
        return trashContent(trashRecordsOf(runtime, widget), widget.id(), action, parameters);
    if (identifier == prefix + "livedock")
        return liveItemSnapshot(runtime, widget, false, action, parameters);
    if (identifier == prefix + "spaceawareness")
        return liveItemSnapshot(runtime, widget, true, action, parameters);
    return std::nullopt;
}

std::vector<std::string> familyActionIDs(const WidgetRuntimeRegistry& runtime, const AnyDockWidget& widget) {
    const std::string& identifier = widget.metadata().identifier;
    if (identifier.rfind(kWidgetPrefix, 0) != 0) return {};
    const std::string family = identifier.substr(std::string(kWidgetPrefix).size());
    const Uuid& id = widget.id();
    auto has = [&](WidgetRuntimeRole role) { return runtime.object(id, role) != nullptr; };
    auto shared = [&](WidgetRuntimeRole role) { return runtime.sharedObject(role) != nullptr; };
    using R = WidgetRuntimeRole;

    if (family == "timer") return {"toggle", "restart", "stop_and_reset"};
    if (family == "clicker") {
        const auto store = runtime.object(id, R::counterStore);
        if (!store) return {};
        std::vector<std::string> ids = {"increment", "reset"};
        if (store->offers("decrement")) ids.push_back("decrement");
        return ids;
    }
    if (family == "metronome") {
        if (!has(R::metronomeEngine)) return {};
        return {"start", "stop", "tap_tempo"};
    }
    if (family == "livedock" || family == "spaceawareness") {
        const auto source =
            runtime.sharedObject(family == "livedock" ? R::liveDockDataSource : R::spaceAwarenessDataSource);
        if (!source || !source->entries(id)) return {};
        return {"list_items", "live_click",     "live_reveal",  "live_hide",
                "live_quit",  "hide_live_item", "list_windows", "focus_window"};
    }
    if (family == "url") return {"open_url"};
    if (family == "finder") return {"open_finder"};
    if (family == "clock") return {"open_date_time_settings"};
    if (family == "dockfolder") return {"list_items", "open_item", "reveal_item", "show_panel"};
    if (family == "folderstack") return {"list_items", "open_folder", "reveal_folder", "show_panel"};
    if (family == "shelf" || family == "shelf.cloud") {
        if (!has(R::shelfDataSource)) return {};
        std::vector<std::string> ids = {"list_items", "reveal_item", "remove_item", "show_panel",
                                        "add_file",   "export_item", "clear_items"};
        if (family == "shelf.cloud" && shared(R::cloudAccountContext)) ids.push_back("sync_now");
        return ids;
    }
    if (family == "trash") {
        const auto mode = trashModeOf(widget);
        if (!has(R::trashDataSource) || !mode) return {};
        std::vector<std::string> ids = {"refresh"};
        if (*mode == "virtual" && shared(R::trashMetadataService) && shared(R::ownTrashFileManager))
            ids.insert(ids.end(), {"list_items", "restore_item", "delete_item", "reveal_trash", "trash_file",
                                   "empty_trash"});
        if (*mode == "native" && shared(R::systemTrashManager))
            ids.insert(ids.end(), {"open_native_trash", "trash_file", "empty_trash"});
        return ids;
    }
    if (family == "ip") {
        if (!has(R::addressDataSource)) return {};
        return {"list_addresses", "copy_address", "refresh"};
    }
    if (family == "stripe") {
        std::vector<std::string> ids = {"open_dashboard"};
        if (has(R::revenueDataSource)) ids.push_back("refresh");
        return ids;
    }
    if (family == "bluetooth") {
        std::vector<std::string> ids = {"open_bluetooth_settings"};
        if (has(R::bluetoothSubscription)) ids.insert(ids.end(), {"refresh", "list_devices", "hide_device"});
        return ids;
    }
    if (family == "pixiepaw") {
        if (!shared(R::petDataSource)) return {};
        return {"pet", "feed", "play"};
    }
    if (family == "worldcup") {
        if (!shared(R::worldCupScheduleStore)) return {};
        return {"refresh_schedule", "show_panel"};
    }
    return {};
}

}  // namespace

std::string hexEncodedString(const std::array<unsigned char, 32>& digest) {
    std::string text;
    text.reserve(digest.size() * 2);
    char pair[3];
    for (const unsigned char byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

const WidgetRuntimeRegistry& WharfsideMCPAdapter::widgetRuntime() const {
    return c_.widgetRuntime ? *c_.widgetRuntime : WidgetRuntimeRegistry::shared();
}

WharfsideMCPAdapter::SavedWidget WharfsideMCPAdapter::savedWidget(const JSONValue::Object& arguments) const {
    // The dock lookup's own wording, which names "dock_id".
    JSONValue::Object dock;
    if (const auto found = arguments.find("dockID"); found != arguments.end())
        dock["dock_id"] = found->second;
    auto window = dockWindow(dock);
    const Uuid item = requiredUUID(arguments, "itemID");
    const DockItemsModel* model = requireDelegate().itemsModel(window->dockState().id());
    if (!model) throw MCPHostError::invalidArgument("Saved widget not found");
    const auto& elements = model->elements();
    const auto found = std::find_if(elements.begin(), elements.end(),
                                    [&](const DockElement& element) { return element.id() == item; });
    if (found == elements.end() || !found->widget())
        throw MCPHostError::invalidArgument("Saved widget not found");
    return {std::move(window), *found->widget()};
}

std::optional<std::string> WharfsideMCPAdapter::unreadWidgetType(const JSONValue::Object& arguments) const {
    JSONValue::Object dock;
    if (const auto found = arguments.find("dockID"); found != arguments.end())
        dock["dock_id"] = found->second;
    const auto window = dockWindow(dock);
    const Uuid item = requiredUUID(arguments, "itemID");
    for (const auto& unread : requireDelegate().unreadWidgets(window->dockState().id()))
        if (unread.id == item) return unread.widgetIdentifier;
    return std::nullopt;
}

namespace {

// What an approval is bound to, gathered in two steps: on the main thread what the docks hold (the
// widget's configuration, the family's live objects), then, where the family works on files, what
// the disk holds (the file an action takes, the trash's entries), which may be read away from it.
struct WidgetApproval {
    JSONValue::Object arguments;
    JSONValue::Object snapshot;
    JSONValue::Object parameters;
    std::string action;
    Uuid widget;
    // The trash's records, read with the file.
    std::shared_ptr<WidgetRuntimeObject> trashRecords;
    // SHA-256 of the snapshot, once it is whole.
    std::string digest;
    // The trash entry the action restores or deletes, as the prompt names it: its name and the place
    // it came from.
    std::optional<JSONValue> shownItem;
    // The program a folder stack's folder opens with, as the prompt names it.
    std::optional<JSONValue> opensWith;
};

// What opens a folder stack's folder, as the prompt names it: the installed application the stack
// names, the desktop's default, or that the stack's application is refused and nothing opens.
std::optional<JSONValue> folderOpenerShown(const AnyDockWidget& widget, const std::string& action,
                                           const platform::Applications* applications) {
    if (action != "open_folder" || widget.metadata().identifier != std::string(kWidgetPrefix) + "folderstack")
        return std::nullopt;
    const JSONValue configuration = widgetConfigurationValue(widget);
    const JSONValue* named = configuration["openWithAppPath"];
    const std::string* path = named ? named->stringValue() : nullptr;
    if (!path || path->empty() || !applications)
        return JSONValue::string("the desktop's default file manager");
    try {
        const auto opener = platform::settingOpener(*applications, platform::kFolderStackOpenerSetting, *path,
                                                    platform::KnownPaths::shared().state(*path));
        if (!opener) return JSONValue::string("the desktop's default file manager");
        return JSONValue::object(
            {{"application", JSONValue::string(opener->name)}, {"id", JSONValue::string(opener->id)}});
    } catch (const platform::LaunchError& refused) {
        return JSONValue::string(std::string("nothing: ") + refused.what());
    }
}

WidgetApproval beginApproval(const WidgetRuntimeRegistry& runtime, const AnyDockWidget& widget,
                             const JSONValue::Object& arguments, const platform::Applications* applications) {
    WidgetApproval approval;
    approval.arguments = arguments;
    approval.snapshot = {{"configuration", widgetConfigurationValue(widget)}};
    approval.parameters = requireObject(widgetParametersValue(arguments));
    approval.action = requiredText(arguments, "actionID");
    approval.widget = widget.id();
    approval.trashRecords = trashRecordsOf(runtime, widget);
    approval.opensWith = folderOpenerShown(widget, approval.action, applications);
    if (!approval.trashRecords)
        if (auto content = familyContent(runtime, widget, approval.action, approval.parameters))
            approval.snapshot["content"] = std::move(*content);
    return approval;
}

// Reads what the disk holds and takes the snapshot's digest: a trash of many entries is a large text,
// which is written and hashed here too rather than on the main thread.
void readApprovalFiles(WidgetApproval& approval) {
    if (approval.action == "add_file" || approval.action == "trash_file")
        approval.snapshot["source_file"] = sourceFileSnapshot(approval.action, approval.parameters);
    if (auto content =
            trashContent(approval.trashRecords, approval.widget, approval.action, approval.parameters)) {
        if (approval.action == "restore_item" || approval.action == "delete_item")
            approval.shownItem =
                JSONValue::object({{"name", memberOrNull(*content, "fileName")},
                                   {"original_path", memberOrNull(*content, "originalPath")}});
        approval.snapshot["content"] = std::move(*content);
    }
    const std::string text = JSONValue::object(approval.snapshot).text();
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        throw std::runtime_error("SHA-256 is not available");
    approval.digest = hexEncodedString(digest);
    approval.snapshot.clear();
}

// The shown widget's live object on whose worker its family reads and moves files (a trash can's, a
// shelf's); none for a family that has none.
std::shared_ptr<WidgetRuntimeObject> fileWorkerOf(const WidgetRuntimeRegistry& runtime, const Uuid& widget) {
    for (const WidgetRuntimeRole role :
         {WidgetRuntimeRole::trashDataSource, WidgetRuntimeRole::shelfDataSource})
        if (auto object = runtime.object(widget, role)) return object;
    return nullptr;
}

// What the user approves besides the call: the digest of what it is bound to and, for a trash entry,
// the entry itself, so that the prompt names the file (the arguments name only its id).
JSONValue::Object approvalBinding(const WidgetApproval& approval) {
    JSONValue::Object binding = {{"_savedWidgetHash", JSONValue::string(approval.digest)}};
    if (approval.shownItem) binding["_trashItem"] = *approval.shownItem;
    if (approval.opensWith) binding["_opensWith"] = *approval.opensWith;
    return binding;
}

JSONValue approvalArguments(const JSONValue::Object& arguments, const JSONValue::Object& binding) {
    JSONValue::Object bound = arguments;
    for (const auto& [key, value] : binding) bound[key] = value;
    // A value that cannot be written fails the call: as null, one approval would cover every such call.
    return JSONValue::parse(JSONValue::object(bound).text());
}

}  // namespace

JSONValue WharfsideMCPAdapter::widgetActionApprovalArguments(const JSONValue::Object& arguments) const {
    WidgetApproval approval = beginApproval(widgetRuntime(), savedWidget(arguments).widget, arguments,
                                            c_.dock ? c_.dock->services.applications : nullptr);
    readApprovalFiles(approval);
    return approvalArguments(approval.arguments, approvalBinding(approval));
}

std::vector<std::string> WharfsideMCPAdapter::widgetActionIDs(const SavedWidget& saved) const {
    std::vector<std::string> ids = {"configure"};
    const auto family = familyActionIDs(widgetRuntime(), saved.widget);
    ids.insert(ids.end(), family.begin(), family.end());
    return ids;
}

JSONValue WharfsideMCPAdapter::listWidgetActions(const JSONValue::Object& arguments) const {
    JSONValue::Array descriptors;
    const auto ids = unreadWidgetType(arguments) ? std::vector<std::string>{"configure"}
                                                 : widgetActionIDs(savedWidget(arguments));
    for (const std::string& id : ids)
        descriptors.push_back(JSONValue::object(
            {{"id", JSONValue::string(id)},
             {"title", JSONValue::string(widgetActionTitle(id))},
             {"parameters", widgetActionSchema(id)},
             {"requires_confirmation", JSONValue::boolean(confirmedWidgetActions().count(id) > 0)}}));
    return JSONValue::array(std::move(descriptors));
}

WharfsideMCPAdapter::CheckedWidgetAction WharfsideMCPAdapter::checkWidgetAction(
    const JSONValue::Object& arguments) const {
    SavedWidget saved = savedWidget(arguments);
    const auto ids = widgetActionIDs(saved);
    std::string action = requiredText(arguments, "actionID");
    const JSONValue& parameters = widgetParametersValue(arguments);
    const JSONValue::Object& values = requireObject(parameters);
    if (std::find(ids.begin(), ids.end(), action) == ids.end())
        throw MCPHostError::invalidArgument(kNoLongerAvailable);
    validateArgument(parameters, widgetActionSchema(action), "parameters");
    return {std::move(saved), std::move(action), values};
}

JSONValue WharfsideMCPAdapter::runWidgetAction(const JSONValue::Object& arguments,
                                               const bridge::MCPRequestContext& context) {
    if (const auto type = unreadWidgetType(arguments)) {
        // Its one action, checked as any other; its settings are no configuration this version knows.
        const std::string action = requiredText(arguments, "actionID");
        const JSONValue& parameters = widgetParametersValue(arguments);
        requireObject(parameters);
        if (action != "configure") throw MCPHostError::invalidArgument(kNoLongerAvailable);
        validateArgument(parameters, widgetActionSchema(action), "parameters");
        throw MCPHostError::invalidArgument("This version of Wharfside cannot read widgets of the type \"" +
                                            *type +
                                            "\", so it cannot show their settings. The widget is kept as "
                                            "stored; update Wharfside to change it.");
    }
    const CheckedWidgetAction checked = checkWidgetAction(arguments);
    if (confirmedWidgetActions().count(checked.action))
        consent().authorize("wharfside_perform_widget_action", widgetActionApprovalArguments(arguments),
                            context);
    // The state of this moment: the prompt may have let the widget change or go.
    const CheckedWidgetAction current = checkWidgetAction(arguments);
    return performWidgetAction(current.action, current.parameters, current.saved);
}

void WharfsideMCPAdapter::runWidgetActionAway(const JSONValue::Object& arguments,
                                              const bridge::MCPRequestContext& context,
                                              std::function<void(JSONValue)> givenAnswer,
                                              std::function<void(std::exception_ptr)> givenFail) {
    // The call is answered once: by its family, or, where its file work waits past the deadline on a
    // disk that does not answer, with that reason; what would follow then (a prompt, the work not
    // begun) is dropped.
    struct Answering {
        std::shared_ptr<std::atomic<bool>> answered = std::make_shared<std::atomic<bool>>(false);
    };
    auto once = std::make_shared<Answering>();
    auto answer = [once, givenAnswer = std::move(givenAnswer)](JSONValue value) {
        if (!once->answered->exchange(true)) givenAnswer(std::move(value));
    };
    auto fail = [once, givenFail = std::move(givenFail)](std::exception_ptr error) {
        if (!once->answered->exchange(true)) givenFail(std::move(error));
    };
    try {
        if (unreadWidgetType(arguments)) return answer(runWidgetAction(arguments, context));
        const CheckedWidgetAction checked = checkWidgetAction(arguments);
        const std::string& identifier = checked.saved.widget.metadata().identifier;
        const auto worker = fileWorkerOf(widgetRuntime(), checked.saved.widget.id());
        if (!widgetRuntime().asyncHandler(identifier) || !worker || checked.action == "configure")
            return answer(runWidgetAction(arguments, context));

        const std::weak_ptr<bool> alive = alive_;
        const auto path = checked.parameters.find("path");
        const std::string* pathText = path == checked.parameters.end() ? nullptr : path->second.stringValue();
        const std::string unanswered =
            pathText ? platform::diskDoesNotAnswer(*pathText)
                     : std::string("The widget is still waiting for a disk that does not answer.");
        // Runs also after an answer, and then does nothing.
        (c_.scheduler ? *c_.scheduler : platform::Scheduler::main())
            .after(kFileWorkDeadline, [fail, unanswered] {
                fail(std::make_exception_ptr(MCPHostError::invalidArgument(
                    unanswered + " The action was given up: what it had not begun is not done.")));
            });
        // The state of the moment the action may run: the prompt may have let the widget change or go.
        auto perform = [this, alive, arguments, answer, fail, once] {
            if (once->answered->load()) return;
            if (alive.expired())
                return fail(std::make_exception_ptr(MCPHostError::invalidArgument(kNotReady)));
            try {
                const CheckedWidgetAction current = checkWidgetAction(arguments);
                const auto* handler =
                    widgetRuntime().asyncHandler(current.saved.widget.metadata().identifier);
                if (!handler)
                    return answer(performWidgetAction(current.action, current.parameters, current.saved));
                (*handler)({current.action, current.parameters, current.saved.window->dockState().id(),
                            current.saved.widget, current.saved.window, c_.dock, once->answered},
                           answer, fail);
            } catch (...) {
                fail(std::current_exception());
            }
        };
        if (!confirmedWidgetActions().count(checked.action)) return perform();

        // What the approval is bound to on disk (the file, the trash's entries) is read on the
        // family's worker, behind its own work; the prompt follows on the main thread. The same call
        // asked again while its reading is under way waits for that reading rather than queueing
        // another.
        const std::string key = (context.connectionID ? context.connectionID->toString() : std::string()) +
                                JSONValue::object(arguments).text();
        auto then = [this, arguments, context, perform, fail, once](const JSONValue::Object& binding,
                                                                    std::exception_ptr refusal) {
            // Answered already: no prompt for a call the assistant was told about.
            if (once->answered->load()) return;
            try {
                if (refusal) std::rethrow_exception(refusal);
                consent().authorize("wharfside_perform_widget_action", approvalArguments(arguments, binding),
                                    context);
            } catch (...) {
                return fail(std::current_exception());
            }
            perform();
        };
        if (const auto reading = approvalReads_.find(key); reading != approvalReads_.end()) {
            reading->second.push_back(std::move(then));
            return;
        }
        auto approval = std::make_shared<WidgetApproval>(
            beginApproval(widgetRuntime(), checked.saved.widget, arguments,
                          c_.dock ? c_.dock->services.applications : nullptr));
        approvalReads_[key].push_back(std::move(then));
        auto refusal = std::make_shared<std::exception_ptr>();
        const bool queued = worker->performAway(
            [approval, refusal] {
                try {
                    readApprovalFiles(*approval);
                } catch (...) {
                    *refusal = std::current_exception();
                }
            },
            [this, alive, key, approval, refusal] {
                if (alive.expired()) return;
                auto continuations = std::move(approvalReads_[key]);
                approvalReads_.erase(key);
                const JSONValue::Object binding = approvalBinding(*approval);
                for (auto& next : continuations) next(binding, *refusal);
            });
        if (!queued) {
            approvalReads_.erase(key);
            answer(runWidgetAction(arguments, context));
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

JSONValue WharfsideMCPAdapter::performWidgetAction(const std::string& action,
                                                   const JSONValue::Object& parameters,
                                                   const SavedWidget& saved) {
    const std::string dock = saved.window->dockState().id().toString();
    if (action == "configure")
        return performNativeAction(
            {{"action", JSONValue::string("configure_widget")},
             {"dock_id", JSONValue::string(dock)},
             {"parameters",
              JSONValue::object({{"item_id", JSONValue::string(saved.widget.id().toString())}})}});
    const auto* handler = widgetRuntime().handler(saved.widget.metadata().identifier);
    if (!handler) throw MCPHostError::invalidArgument("This widget has no native runtime controls");
    return (*handler)(
        {action, parameters, saved.window->dockState().id(), saved.widget, saved.window, c_.dock});
}

}  // namespace wharfside
