/*
 * Answers an assistant's runtime calls on a shelf in two steps. ShelfControl checks the call and
 * turns it into a ShelfPlan, which holds either a finished answer or, for adding and exporting a
 * file, work still to be run. That work does the disk part and returns a finish, a second function
 * that makes the answer and, for an addition, puts the entry in the list. performShelfControl runs
 * both stages in place, while performShelfControlAway hands the work to the data source's worker.
 * Registration ties both variants to the two shelf widgets and builds a new context for each call.
 */
#include "widgets/shelf/ShelfControls.h"

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/MCPHostError.h"
#include "dock/context/DockContext.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/Applications.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfDataSourceStore.h"
#include "widgets/shelf/ShelfPanel.h"
#include "widgets/shelf/ShelfWidget.h"

namespace wharfside {

namespace fs = std::filesystem;
using bridge::JSONValue;

namespace {

// This refusal comes before the action is looked at, so even an unknown action gets it while the
// shelf is not shown.
constexpr const char* kShelfControlNotShown = "Show the widget before using runtime controls";
constexpr const char* kShelfItemGone = "Shelf item no longer exists";
// Sent with a cloud removal's answer, which goes out before the outcome of the remote deletion is
// known; the entry's cloud_status tells it later.
constexpr const char* kCloudRemovalCheck =
    "Poll list_items; a failed cloud_status means native deletion failed.";

// Gives the text of a required parameter, never null: a missing key and a value that is not a
// string are refused alike. An empty string passes, so callers check the content themselves. The
// pointer leads into `parameters`; callers that need the text for later work copy it.
const std::string* shelfParameterText(const JSONValue::Object& parameters, const char* key) {
    const auto found = parameters.find(key);
    const std::string* text = found == parameters.end() ? nullptr : found->second.stringValue();
    if (!text) throw MCPHostError::invalidArgument(std::string(key) + " is required");
    return text;
}

// The availability is asked of the storage during the call, so an entry can be listed although its
// file is not there.
JSONValue shelfItemValue(const ShelfDataSource& source, const ShelfItem& item) {
    return JSONValue::object({{"id", JSONValue::string(item.id.toString())},
                              {"name", JSONValue::string(item.originalName)},
                              {"available", JSONValue::boolean(source.storage().fileExists(item))},
                              {"cloud_status", JSONValue::string(std::string(toRaw(item.cloudSyncStatus)))}});
}

using ShelfFinish = RuntimeFinish;
using ShelfWork = RuntimeWork;

// One of the two is filled: a plan with an answer has an empty work, and a plan with work has no
// answer. Callers test the answer first, because an empty work cannot be called.
struct ShelfPlan {
    std::optional<JSONValue> answer;
    ShelfWork work;
};

// A refusal of the disk, as the assistant is told it: the transfer's own words, as an argument it
// should change rather than a fault of the program.
[[noreturn]] void refuseWithReason(const std::exception& error, const std::string& what) {
    // An MCPHostError already carries its own kind and wording, so it is passed on without the
    // prefix. Everything else becomes an invalid argument with `what` in front.
    if (const auto* host = dynamic_cast<const MCPHostError*>(&error)) throw *host;
    throw MCPHostError::invalidArgument(what + shelfTransferFailureText(error));
}

// The control of one call, checked on the main thread; the files an addition or an export touches are
// touched by the work it plans, which holds only copies and the data source, whose worker runs it.
class ShelfControl {
  public:
    // Only references to the call and the context are kept, so the object must not outlive them.
    // Both callers create it, take the plan and drop it within one expression.
    ShelfControl(const WidgetRuntimeCall& call, const ShelfControlContext& context)
        : call_(call), context_(context), cloud_(isCloud(context.kind)) {}

    // Checks the call and carries out at once whatever needs no file transfer. For add_file and
    // export_item it only checks the parameters and prepares the transfer, so a bad parameter is
    // refused before any work is queued. Refusals are thrown as MCPHostError.
    ShelfPlan plan() {
        if (!context_.dataSource) throw MCPHostError::invalidArgument(kShelfControlNotShown);
        ShelfDataSource& source = *context_.dataSource;
        const std::string& action = call_.action;
        if (action == "list_items") {
            JSONValue::Array items;
            for (const auto& item : source.items()) items.push_back(shelfItemValue(source, item));
            return {JSONValue::array(std::move(items)), {}};
        }
        // The answer says "submitted" even when the context has no showPanel, so it confirms the
        // request and not an open panel.
        if (action == "show_panel") {
            if (context_.showPanel) context_.showPanel(source);
            return {submitted(), {}};
        }
        if (action == "sync_now") {
            source.requestCloudSync();
            return {JSONValue::object({{"submitted", JSONValue::string("sync_now")},
                                       {"scope", JSONValue::string(std::string(toRaw(context_.kind)))}}),
                    {}};
        }
        if (action == "add_file") return {std::nullopt, addFile(source)};
        if (action == "clear_items") return {clearItems(source), {}};
        // These three share the lookup of content_id, so a missing or stale id is refused the same
        // way for each.
        if (action == "export_item" || action == "reveal_item" || action == "remove_item") {
            const ShelfItem item = namedItem(source);
            if (action == "export_item") return {std::nullopt, exportItem(source, item)};
            if (action == "reveal_item") return {revealItem(source, item), {}};
            return {removeItem(source, item), {}};
        }
        throw MCPHostError::invalidArgument("Widget action is no longer available");
    }

  private:
    JSONValue submitted() const {
        return JSONValue::object({{"submitted", JSONValue::string(call_.action)}});
    }

    // A text that is no Uuid and the id of an entry that has gone give the same refusal. The entry
    // is returned by value because the pointer from the source leads into its list, which a
    // removal changes.
    ShelfItem namedItem(const ShelfDataSource& source) const {
        const auto id = Uuid::parse(*shelfParameterText(call_.parameters, "content_id"));
        const ShelfItem* item = id ? source.item(*id) : nullptr;
        if (!item) throw MCPHostError::invalidArgument(kShelfItemGone);
        return *item;
    }

    // Accepts only an absolute path, such as "/tmp/a.txt"; "a.txt" and an empty text are refused.
    // The mode must be exactly "copy" or "move", so the conditional below can take everything that
    // is not "copy" as a move.
    ShelfWork addFile(ShelfDataSource& source) const {
        const std::string path = *shelfParameterText(call_.parameters, "path");
        if (path.empty() || path.front() != '/')
            throw MCPHostError::invalidArgument("Select an absolute local file path");
        const std::string mode = *shelfParameterText(call_.parameters, "mode");
        if (mode != "copy" && mode != "move") throw MCPHostError::invalidArgument("Unsupported Shelf mode");
        // Both stages share this one object: the work fills it through transfer, and the finish
        // gives it to completeAddition.
        auto addition = std::make_shared<ShelfAddition>(
            source.beginAddition(path, mode == "copy" ? ShelfAction::copy : ShelfAction::move));
        // The lambda captures the source and the cloud flag but not `this`, since the ShelfControl
        // has gone by the time a worker runs it. The source itself must outlive the work.
        return [addition, source = &source, cloud = cloud_]() -> ShelfFinish {
            try {
                addition->transfer();
            } catch (const std::exception& error) {
                refuseWithReason(error, "The file could not be added to the Shelf: ");
            }
            // The list is changed only in this second stage, which the worker does not run. It
            // moves the addition out, so it can be called just once.
            return [addition, source, cloud] {
                const ShelfItem added = source->completeAddition(std::move(*addition));
                return JSONValue::object(
                    {{"completed", JSONValue::string("add_file")},
                     {"content_id", JSONValue::string(added.id.toString())},
                     {"cloud_upload", JSONValue::string(cloud ? "scheduled" : "not_applicable")}});
            };
        };
    }

    // An export leaves the shelf's list alone, so its finish needs only the path of the copy and
    // the entry's id, not the source.
    ShelfWork exportItem(ShelfDataSource& source, const ShelfItem& item) const {
        const std::string folder = *shelfParameterText(call_.parameters, "destination_directory");
        if (folder.empty() || folder.front() != '/')
            throw MCPHostError::invalidArgument("Select an absolute export directory");
        // beginExport is called now, while the plan is made; only its transfer is left for the
        // worker.
        return [exporting = source.beginExport(item.id, folder), id = item.id]() -> ShelfFinish {
            fs::path copy;
            try {
                copy = exporting.transfer();
            } catch (const std::exception& error) {
                refuseWithReason(error, "The file could not be exported: ");
            }
            return [copy, id] {
                return JSONValue::object({{"completed", JSONValue::string("export_item")},
                                          {"content_id", JSONValue::string(id.toString())},
                                          {"exported_path", JSONValue::string(copy.string())}});
            };
        };
    }

    // The file is checked before the desktop is asked, so a cloud entry that has no local file
    // gives a reason instead of a reveal that shows nothing.
    JSONValue revealItem(const ShelfDataSource& source, const ShelfItem& item) const {
        const auto stored = source.storage().fileURL(item);
        if (!stored || !source.storage().fileExists(item))
            throw MCPHostError::invalidArgument("Shelf file is not downloaded or no longer exists");
        if (context_.applications) context_.applications->reveal(*stored);
        return submitted();
    }

    // The two scopes use different overloads. A cloud entry is passed whole and may stay in the
    // list until its remote copy is deleted, so the answer is "submitted" and pending, even where
    // the source could drop the entry at once. A personal entry is removed by id, and the count is
    // read after that.
    JSONValue removeItem(ShelfDataSource& source, const ShelfItem& item) const {
        const JSONValue id = JSONValue::string(item.id.toString());
        if (cloud_) {
            source.removeItem(item);
            return JSONValue::object({{"submitted", JSONValue::string("remove_item")},
                                      {"content_id", id},
                                      {"pending", JSONValue::boolean(true)},
                                      {"verification", JSONValue::string(kCloudRemovalCheck)}});
        }
        source.removeItem(item.id);
        return JSONValue::object({{"completed", JSONValue::string("remove_item")},
                                  {"content_id", id},
                                  {"count", JSONValue::number(static_cast<double>(source.items().size()))}});
    }

    // Removes entry by entry and does not stop at a failure. With three personal entries of which
    // the second fails, the status is "partial", removed_ids has two ids and failures has one. An
    // empty personal shelf gives "completed" with empty lists.
    JSONValue clearItems(ShelfDataSource& source) const {
        // Works on a copy, because each removal can change the source's own list during the loop.
        const std::vector<ShelfItem> snapshot = source.items();
        JSONValue::Array done;
        JSONValue::Array failures;
        for (const auto& item : snapshot) {
            if (cloud_) {
                source.removeItem(item);
                done.push_back(JSONValue::string(item.id.toString()));
                continue;
            }
            // The more specific type is caught first, so that a host error reports its message()
            // rather than what().
            try {
                source.removeItem(item.id);
                done.push_back(JSONValue::string(item.id.toString()));
            } catch (const MCPHostError& error) {
                failures.push_back(JSONValue::object({{"content_id", JSONValue::string(item.id.toString())},
                                                      {"error", JSONValue::string(error.message())}}));
            } catch (const std::exception& error) {
                failures.push_back(JSONValue::object({{"content_id", JSONValue::string(item.id.toString())},
                                                      {"error", JSONValue::string(error.what())}}));
            }
        }
        const JSONValue retry = JSONValue::boolean(false);
        if (cloud_)
            return JSONValue::object({{"status", JSONValue::string("submitted")},
                                      {"submitted_ids", JSONValue::array(std::move(done))},
                                      {"failures", JSONValue::array({})},
                                      {"retry", retry}});
        const bool partial = !failures.empty();
        return JSONValue::object({{"status", JSONValue::string(partial ? "partial" : "completed")},
                                  {"removed_ids", JSONValue::array(std::move(done))},
                                  {"failures", JSONValue::array(std::move(failures))},
                                  {"retry", retry}});
    }

    const WidgetRuntimeCall& call_;
    const ShelfControlContext& context_;
    bool cloud_;
};

// The data source stays null unless the registry holds one for the calling widget, and plan then
// refuses the call. showPanel captures `call` by reference, so the context must not be kept beyond
// the call.
ShelfControlContext shelfRuntimeContext(const WidgetRuntimeCall& call, ShelfKind kind) {
    ShelfControlContext context;
    context.kind = kind;
    if (WidgetRuntimeRegistry::shared().object(call.widget.id(), WidgetRuntimeRole::shelfDataSource))
        context.dataSource = ShelfDataSourceStore::shared().existing(kind);
    if (call.context) context.applications = call.context->services.applications;
    // Each part of the anchor is filled only if the call has it; without a context or a window the
    // panel gets the anchor's defaults.
    context.showPanel = [&call, kind](ShelfDataSource& source) {
        ShelfPanelController::Anchor anchor;
        if (call.context) {
            anchor.pointer = call.context->environment.pointer;
            anchor.applications = call.context->services.applications;
        }
        // Beside the dock, at the centre of its window.
        if (call.window) {
            const Rect frame = call.window->frame();
            anchor.location = {frame.midX(), frame.midY()};
            anchor.window = std::static_pointer_cast<DockStateWindow>(call.window);
            anchor.vertical = call.window->dockState().orientation() == DockOrientation::vertical;
        }
        ShelfPanelController::shared().show(source, kind, anchor);
    };
    return context;
}

}  // namespace

JSONValue performShelfControl(const WidgetRuntimeCall& call, const ShelfControlContext& context) {
    ShelfPlan plan = ShelfControl(call, context).plan();
    if (plan.answer) return *plan.answer;
    // The first call does the file work and the second runs the finish it returned, both on this
    // thread.
    return plan.work()();
}

void performShelfControlAway(const WidgetRuntimeCall& call, const ShelfControlContext& context,
                             std::function<void(JSONValue)> answer,
                             std::function<void(std::exception_ptr)> fail) {
    ShelfPlan plan;
    // Refusals made while planning go to `fail` instead of being thrown, so the caller has one way
    // to hear of errors.
    try {
        plan = ShelfControl(call, context).plan();
    } catch (...) {
        return fail(std::current_exception());
    }
    if (plan.answer) return answer(std::move(*plan.answer));
    // Taken out as a plain pointer because `context` is only a reference that may end before the
    // work does. It is not null here, since plan refuses a context without a source.
    ShelfDataSource* source = context.dataSource;
    performRuntimeWork(
        [source](std::function<void()> work, std::function<void()> done) {
            source->perform(std::move(work), std::move(done));
        },
        std::move(plan.work), std::move(answer), std::move(fail), call.abandoned);
}

// Registers two handlers for each of the two widgets, four in all. The vector is allocated once
// and never freed, so the registrations last as long as the program, and a second call finds it
// filled and returns.
void registerShelfRuntimeControls() {
    static auto* const registrations = new std::vector<WidgetRuntimeRegistry::Registration>;
    if (!registrations->empty()) return;
    auto& runtime = WidgetRuntimeRegistry::shared();
    for (const auto& [identifier, kind] :
         {std::pair(ShelfWidget::metadata().identifier, ShelfKind::personal),
          std::pair(ShelfCloudWidget::metadata().identifier, ShelfKind::cloud)}) {
        // The context is built inside the handler, so every call sees whether the widget is shown
        // at that moment.
        registrations->push_back(runtime.registerHandler(identifier, [kind](const WidgetRuntimeCall& call) {
            return performShelfControl(call, shelfRuntimeContext(call, kind));
        }));
        registrations->push_back(runtime.registerAsyncHandler(
            identifier, [kind](const WidgetRuntimeCall& call, std::function<void(JSONValue)> answer,
                               std::function<void(std::exception_ptr)> fail) {
                performShelfControlAway(call, shelfRuntimeContext(call, kind), std::move(answer),
                                        std::move(fail));
            }));
    }
}

}  // namespace wharfside
