/*
 * Answers an assistant's tool calls on the running dock program. callTool passes a call through
 * admit, then sends set_position and widget actions down callback paths of their own and the rest
 * through answerLearning and route; finish saves dock changes before the answer leaves. Handlers
 * read the disk through facts(), which works only while a call's DiskFacts are installed, and a
 * fact not yet known abandons the run with DiskFacts::Needed. Consent prompts are a separate flow:
 * requests wait in waitingConsents_, one window at a time stands in consentWindows_, and an answer
 * or a dismissal brings up the next. Both maps must be updated before the next prompt is looked
 * for.
 */
#include "assistant/WharfsideMCPAdapter.h"

#include <sys/stat.h>

#include <QString>
#include <algorithm>
#include <filesystem>
#include <set>

#include "assistant/WharfsideMCPCatalogue.h"
#include "assistant/WharfsideMCPConsentPrompt.h"
#include "assistant/WharfsideMCPGlobalSettings.h"
#include "assistant/WharfsideMCPValidation.h"
#include "bridge/MCPHostError.h"
#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "model/DockState.h"
#include "model/NotificationSettings.h"
#include "platform/AccessibilityManager.h"
#include "platform/CanonicalText.h"
#include "platform/Clock.h"
#include "platform/DesktopEntries.h"
#include "platform/DiskFacts.h"
#include "platform/DiskQuestions.h"
#include "platform/FileCallPath.h"
#include "platform/KnownPaths.h"
#include "platform/PathQuestions.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/WindowActions.h"

namespace wharfside {

namespace fs = std::filesystem;
using bridge::JSONValue;
using namespace assistant;

namespace {

// Tools that change docks whatever their arguments are. A name listed here makes admit check for a
// drag and makes finish flush the save; a new tool that changes docks needs its entry, or its
// result is reported without that flush.
const std::set<std::string>& mutatingTools() {
    static const std::set<std::string> names = {
        "wharfside_create_dock",    "wharfside_update_dock",   "wharfside_delete_dock",
        "wharfside_duplicate_dock", "wharfside_add_item",      "wharfside_update_item",
        "wharfside_remove_item",    "wharfside_reorder_items", "wharfside_import_dock"};
    return names;
}

// The same list for wharfside_perform_action, looked up by its "action" argument. Actions not
// named here run without the drag check and without the flush.
const std::set<std::string>& mutatingActions() {
    static const std::set<std::string> names = {"show_dock",
                                                "hide_dock",
                                                "toggle_collapse",
                                                "set_position",
                                                "assign_screen",
                                                "remove_screen_assignment",
                                                "clear_screen_assignments",
                                                "reorder_docks",
                                                "set_hotkey",
                                                "clear_hotkey"};
    return names;
}

// Widget actions that count as dock changes, looked up by "actionID".
const std::set<std::string>& mutatingWidgetActions() {
    static const std::set<std::string> names = {"increment",      "decrement",   "reset",
                                                "hide_live_item", "hide_device", "tap_tempo"};
    return names;
}

// Folds a missing member into an empty text, so callers can compare or look up the result without
// a null check.
std::string textMember(const JSONValue::Object& arguments, const char* key) {
    const std::string* text = textMemberOf(arguments, key);
    return text ? *text : std::string();
}

// The ".desktop" files under one folder: hidden entries skipped, links to folders not followed,
// other file systems not entered, every entry looked at taken from `budget` (shared by all folders
// of one search, so that many large folders together cannot hold the program up either), and no
// more once `paths` holds `maxPaths`.
void collectApplications(const fs::path& root, std::set<std::string>& paths, std::size_t maxPaths,
                         std::size_t& budget) {
    struct stat rootInfo {};
    // stat follows links, so a root that is itself a link to a folder is searched. A root that is
    // missing or is no folder adds nothing and raises no error.
    if (budget == 0 || ::stat(platform::fileCallPath(root), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode))
        return;
    std::error_code error;
    fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error);
    if (error) return;
    // The error-code form of increment reports a failed step instead of throwing, so a walk that
    // breaks off keeps the paths gathered so far.
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (error || budget == 0) break;
        // Paid before the entry is examined, so hidden entries, folders and entries that cannot be
        // read count as well.
        --budget;
        const fs::path& path = walk->path();
        const std::string name = path.filename().string();
        struct stat info {};
        // lstat describes a link itself and not its target, so below a link never counts as a
        // folder. An entry that vanished since it was listed is passed over.
        if (::lstat(platform::fileCallPath(path), &info) != 0) continue;
        if (!name.empty() && name.front() == '.') {
            // Must happen before the next increment, which is the step that would enter the
            // folder. Without it the contents of a hidden folder would still be visited.
            if (S_ISDIR(info.st_mode)) walk.disable_recursion_pending();
            continue;
        }
        // A different device number marks a mount point. The entry itself is still looked at, but
        // the walk does not go below it.
        if (S_ISDIR(info.st_mode) && info.st_dev != rootInfo.st_dev) walk.disable_recursion_pending();
        // A link is listed when it leads to an entry file; a link to a folder is not entered (the
        // iterator does not follow links).
        if (path.extension() == ".desktop" && !S_ISDIR(info.st_mode)) paths.insert(path.string());
        // Tested after the insert, so a search that starts with a full set can still add one path.
        // A path already in the set does not raise the count.
        if (paths.size() >= maxPaths) break;
    }
}

}  // namespace

// With no collaborators the adapter can still be built and list its tools; calls that need a
// collaborator fall back to a default, an empty answer or an error.
WharfsideMCPAdapter::WharfsideMCPAdapter() : WharfsideMCPAdapter(Collaborators{}) {}

WharfsideMCPAdapter::WharfsideMCPAdapter(Collaborators collaborators) : c_(std::move(collaborators)) {}

WharfsideMCPAdapter::~WharfsideMCPAdapter() {
    // Goes first, so that the weak copies held by callbacks expire and those callbacks answer
    // kNotReady instead of using this object.
    alive_.reset();
    // The prompts go with their host; their answers would reach no one.
    for (auto& [id, window] : consentWindows_) delete window.data();
}

std::vector<bridge::MCPToolDescriptor> WharfsideMCPAdapter::tools() {
    return toolCatalogue();
}

// Builds the coordinator on first use. Its callbacks capture this object, which owns it. Clock and
// scheduler come from the collaborators when given, otherwise from the system clock and the main
// scheduler.
bridge::MCPConsentCoordinator& WharfsideMCPAdapter::consent() {
    if (!consent_) {
        consent_ = std::make_unique<bridge::MCPConsentCoordinator>(
            kConsentLifetime,
            [this](const bridge::MCPConsentRequest& request, bridge::MCPConsentCoordinator::Decide decide) {
                presentConsent(request, std::move(decide));
            },
            c_.clock ? *c_.clock : platform::Clock::system(),
            c_.scheduler ? *c_.scheduler : platform::Scheduler::main());
        // The way back from the coordinator: it names a confirmation whose prompt should go,
        // whether that prompt is on screen or still queued.
        consent_->setDismiss([this](const Uuid& id) { dismissConsent(id); });
    }
    return *consent_;
}

void WharfsideMCPAdapter::presentConsent(const bridge::MCPConsentRequest& request,
                                         bridge::MCPConsentCoordinator::Decide decide) {
    // The request joins the queue even when it can be shown at once, because the shown prompt
    // stays at the front until it is answered.
    waitingConsents_.push_back({request, std::move(decide)});
    showNextConsent();
}

// Shows the front request if no prompt is up, otherwise only refreshes the count on the one that
// is. The count includes the prompt on screen: with one shown and two more arriving, it reads 3.
void WharfsideMCPAdapter::showNextConsent() {
    if (waitingConsents_.empty()) return;
    // An entry in consentWindows_ holds the screen. Whoever removes a prompt must erase its entry
    // before calling here, or the next request stays hidden.
    if (!consentWindows_.empty()) {
        for (auto& [id, window] : consentWindows_)
            if (window) window->setPendingCount(waitingConsents_.size());
        return;
    }
    const WaitingConsent& next = waitingConsents_.front();
    auto* window = new WharfsideMCPConsentPrompt(next.request);
    // The adapter ends the window's life itself, in finishConsent or the destructor, so closing
    // must not delete it as well.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setPendingCount(waitingConsents_.size());
    // winId creates the native window if there is none yet, which gives a handle to pass on before
    // the prompt is shown.
    if (c_.windowActions)
        c_.windowActions->keepFromMinimizing(static_cast<platform::WindowHandle>(window->winId()));
    // Recorded before the window is presented, so that an answer or a dismissal finds it.
    consentWindows_[next.request.id] = window;
    // The window is the connection's context, so deleting it also drops the lambda and its
    // captured pointer to the adapter. The id and the decision callback are copied because
    // finishConsent erases the queue entry they come from.
    QObject::connect(window, &QDialog::finished, window,
                     [this, id = next.request.id, decide = next.decide](int response) {
                         finishConsent(id, response, decide);
                     });
    window->present();
}

// Runs inside the window's finished signal, for a button as well as for a dismissal. Window entry
// and queue entry are both gone before decide is called, so whatever decide sets off, such as
// further dismissals or a new request, meets a consistent queue.
void WharfsideMCPAdapter::finishConsent(const Uuid& id, int response,
                                        const bridge::MCPConsentCoordinator::Decide& decide) {
    if (const auto found = consentWindows_.find(id); found != consentWindows_.end()) {
        // deleteLater and not delete: the signal is still being delivered, and id and decide refer
        // to copies held by the connection, which would die with the window.
        if (found->second) found->second->deleteLater();
        consentWindows_.erase(found);
    }
    std::erase_if(waitingConsents_,
                  [&id](const WaitingConsent& waiting) { return waiting.request.id == id; });
    // A session approval closes the connection's other prompts while this one is already gone.
    decide(WharfsideMCPConsentPrompt::decision(response));
    // If decide has already led to another prompt being shown, this only refreshes that prompt's
    // count.
    showNextConsent();
}

// Takes back a prompt without an answer from the user. There are three cases: still queued, its
// window already destroyed, or on screen. An id that is known nowhere changes nothing.
void WharfsideMCPAdapter::dismissConsent(const Uuid& id) {
    const auto found = consentWindows_.find(id);
    if (found == consentWindows_.end()) {
        // Not on screen yet: it leaves the queue unseen, and the one shown counts one fewer.
        const auto before = waitingConsents_.size();
        std::erase_if(waitingConsents_,
                      [&id](const WaitingConsent& waiting) { return waiting.request.id == id; });
        if (waitingConsents_.size() != before) showNextConsent();
        return;
    }
    // A copy of the pointer, because done() leads to finishConsent, which erases the map entry
    // that found refers to.
    QPointer<WharfsideMCPConsentPrompt> window = found->second;
    // The window was destroyed without finishing, so no finished signal will clean up after it.
    // Both entries are removed here, and the request leaves without a decision being reported.
    if (!window) {
        consentWindows_.erase(found);
        std::erase_if(waitingConsents_,
                      [&id](const WaitingConsent& waiting) { return waiting.request.id == id; });
        showNextConsent();
        return;
    }
    // Ends like an answer, with the code of no button: reported as a denial, which the coordinator
    // ignores because the confirmation is no longer pending; the next prompt takes its place.
    window->done(WharfsideMCPConsentPrompt::kDismissed);
    // finishConsent only schedules the deletion, so the object normally outlives done() until the
    // event loop runs; this makes sure it is off the screen by then.
    if (window) window->hide();
}

// Lists the prompts whose windows still exist. The pointers remain the adapter's and become
// invalid once the prompt is answered or dismissed and the event loop has run.
std::map<Uuid, WharfsideMCPConsentPrompt*> WharfsideMCPAdapter::consentWindows() const {
    std::map<Uuid, WharfsideMCPConsentPrompt*> windows;
    for (const auto& [id, window] : consentWindows_)
        if (window) windows.emplace(id, window.data());
    return windows;
}

// Counts the prompt on screen as well as those behind it.
std::size_t WharfsideMCPAdapter::pendingConsentCount() const {
    return waitingConsents_.size();
}

void WharfsideMCPAdapter::connectionClosed(const Uuid& connectionID) {
    // With no coordinator built yet there is nothing to forget, and none is created for it.
    if (consent_) consent_->forgetConnection(connectionID);
}

// The entry point for calls whose answer may come later. The outcome goes to done, as a value or
// as an exception pointer, and that includes a refusal by admit. The caller must therefore be
// ready for done to run before callTool returns.
void WharfsideMCPAdapter::callTool(const std::string& name, const JSONValue& arguments,
                                   const bridge::MCPRequestContext& context,
                                   std::function<void(bridge::MCPToolCallResult)> done) {
    try {
        const bool mutation = admit(name, arguments);
        if (isPlacement(name, arguments)) {
            // admit has already required an argument object, so objectValue() is not null here or
            // in the widget branch below.
            setPosition(
                *arguments.objectValue(),
                [this, mutation, done](JSONValue result) {
                    // The callback may run after callTool has returned, when the outer catch no
                    // longer covers it, so a failed save in finish has to be caught here.
                    try {
                        done({finish(std::move(result), mutation), nullptr});
                    } catch (...) {
                        done({std::nullopt, std::current_exception()});
                    }
                },
                [done](std::exception_ptr error) {
                    done({std::nullopt, error});
                });
            return;
        }
        if (name == "wharfside_perform_widget_action") {
            // A widget action may end after the adapter is gone. The answer checks this weak
            // pointer before it calls finish, which uses members.
            const std::weak_ptr<bool> alive = alive_;
            runWidgetActionAway(
                *arguments.objectValue(), context,
                [this, alive, mutation, done](JSONValue result) {
                    try {
                        if (alive.expired()) throw MCPHostError::invalidArgument(kNotReady);
                        done({finish(std::move(result), mutation), nullptr});
                    } catch (...) {
                        done({std::nullopt, std::current_exception()});
                    }
                },
                [done](std::exception_ptr error) {
                    done({std::nullopt, error});
                });
            return;
        }
        answerLearning(name, arguments, context, mutation, std::move(done));
    } catch (...) {
        done({std::nullopt, std::current_exception()});
    }
}

namespace {

// The facts of the call whose handler runs, while it runs.
class FactsInUse {
  public:
    // Installs the call's facts and remembers what was there before. Work nested in a handler, as
    // through runNow, thus gets its own facts, and the outer call has its own again afterwards.
    FactsInUse(platform::DiskFacts*& slot, platform::DiskFacts& facts)
        : slot_(slot), previous_(std::exchange(slot, &facts)) {}
    // Also runs when a handler is left by an exception, DiskFacts::Needed included, so facts_ does
    // not keep pointing at the facts of a run that has ended.
    ~FactsInUse() { slot_ = previous_; }
    // A copy would put the previous pointer back a second time, possibly over facts installed
    // since.
    FactsInUse(const FactsInUse&) = delete;
    FactsInUse& operator=(const FactsInUse&) = delete;

  private:
    platform::DiskFacts*& slot_;
    platform::DiskFacts* previous_;
};

// What a call that waited on a disk past its deadline is told.
std::exception_ptr diskGaveNoAnswer(const std::string& path) {
    // Returned as an exception pointer and not thrown, because it is handed to callbacks that run
    // outside the call's own stack.
    return std::make_exception_ptr(MCPHostError::invalidArgument(
        platform::diskDoesNotAnswer(path) + " The call was given up: nothing was changed."));
}

// Converts seconds to whole milliseconds; the cast drops any fraction, so 0.25 would become 250
// and 0.0015 would become 1.
constexpr std::chrono::milliseconds kFileWorkMilliseconds{static_cast<int>(kFileWorkDeadline * 1000)};

}  // namespace

// Runs route under runLearning, which supplies the DiskFacts. A fact not yet known throws Needed
// out of the handler, and the work is entered again later from its beginning. A handler should
// therefore ask for its facts before it changes anything, or the change would be made twice.
// givenUp is optional: dispatch passes it to cancel work it no longer waits for.
void WharfsideMCPAdapter::answerLearning(const std::string& name, const JSONValue& arguments,
                                         const bridge::MCPRequestContext& context, bool mutation,
                                         std::function<void(bridge::MCPToolCallResult)> done,
                                         std::shared_ptr<const bool> givenUp) {
    const std::weak_ptr<bool> alive = alive_;
    platform::runLearning(
        paths(), nullptr, kFileWorkMilliseconds,
        [this, alive, name, arguments, context, mutation, done, givenUp](platform::DiskFacts& facts) {
            // The caller has stopped waiting and has thrown its own error, so there is no one to
            // answer. This comes before any use of the adapter.
            if (givenUp && *givenUp) return;
            if (alive.expired())
                return done(
                    {std::nullopt, std::make_exception_ptr(MCPHostError::invalidArgument(kNotReady))});
            // Kept outside the try block so that done is called after it. An exception thrown by
            // done itself is then not caught here and reported through a second call of done.
            std::optional<JSONValue> result;
            try {
                const FactsInUse inUse(facts_, facts);
                // finish is reached only after route has returned, so a run abandoned for a
                // missing fact does not flush a save.
                result = finish(route(name, *arguments.objectValue(), arguments, context), mutation);
            } catch (const platform::DiskFacts::Needed&) {
                // This is a request for the disk and not a failure. It has to reach runLearning,
                // and must be caught ahead of the general handler, which would report it as the
                // call's error.
                throw;
            } catch (...) {
                return done({std::nullopt, std::current_exception()});
            }
            done({std::move(result), nullptr});
        },
        [done](const std::string& path) {
            done({std::nullopt, diskGaveNoAnswer(path)});
        });
}

platform::PathQuestions& WharfsideMCPAdapter::paths() const {
    return c_.paths ? *c_.paths : platform::PathQuestions::shared();
}

// Runs work that uses facts() and returns only once it has ended; its exceptions are rethrown to
// the caller. It suits work whose facts are at hand at once, and throws logic_error when the disk
// would have to be waited for.
void WharfsideMCPAdapter::runNow(const std::function<void()>& work) const {
    struct Run {
        bool ended = false;
        std::exception_ptr failure;
    };
    // Shared and not local, because runLearning's callbacks may still run after this function has
    // thrown and its frame is gone.
    auto run = std::make_shared<Run>();
    auto givenUp = std::make_shared<bool>(false);
    platform::runLearning(
        paths(), nullptr, kFileWorkMilliseconds,
        [this, run, givenUp, &work](platform::DiskFacts& facts) {
            // Guards the reference to work as well as the adapter: both may be gone if the disk
            // answers after runNow has given up.
            if (*givenUp) return;
            try {
                const FactsInUse inUse(facts_, facts);
                work();
            } catch (const platform::DiskFacts::Needed&) {
                throw;
            } catch (...) {
                run->failure = std::current_exception();
            }
            run->ended = true;
        },
        [run](const std::string& path) {
            run->ended = true;
            run->failure = diskGaveNoAnswer(path);
        });
    // Neither the work nor the deadline callback has ended the run, so it is waiting on the disk.
    // The flag is set by the line below before the throw, so that a late entry does nothing.
    if (!run->ended) {
        *givenUp = true;
        throw std::logic_error("Work waiting on the disk answers through callTool");
    }
    if (run->failure) std::rethrow_exception(run->failure);
}

// Usable only while a FactsInUse is in place. A call from elsewhere is a programming error and is
// told so, instead of following a null pointer.
platform::DiskFacts& WharfsideMCPAdapter::facts() const {
    if (!facts_) throw std::logic_error("The disk is asked only by a call under way");
    return *facts_;
}

// Looks at a path once per set of facts and keeps the result under its key. The "status:" prefix
// keeps it apart from pathLook's "state:" entry for the same path, which has another type. The
// reference belongs to the current facts and should not be kept beyond the call.
const WharfsideMCPAdapter::PathStatus& WharfsideMCPAdapter::pathStatus(const std::string& path) const {
    // The closure copies the path and does not capture the adapter, so it depends on nothing that
    // could go while the disk is being asked.
    return facts().get<PathStatus>("status:" + path, path, [path] {
        PathStatus status;
        struct stat info {};
        // stat follows links, so a link is judged by its target. A broken link or a missing file
        // leaves the status as constructed.
        if (::stat(platform::fileCallPath(path), &info) != 0) return status;
        status.exists = true;
        status.isDirectory = S_ISDIR(info.st_mode);
        const std::string extension = fs::path(path).extension().string();
        // Upper and lower case are treated alike, so "Editor.DESKTOP" qualifies. A folder with
        // such a name does not, nor does an entry of another type, such as a link entry.
        if (!status.isDirectory && QString::fromStdString(extension).toLower() == ".desktop")
            if (auto entry = platform::readDesktopEntryFile(path);
                entry && entry->value("Type") == "Application")
                status.application = std::move(entry);
        return status;
    });
}

// The function returned captures the adapter and calls facts() on each use, so it works only
// during the call it was made for.
platform::PathLook WharfsideMCPAdapter::pathLook() const {
    return [this](const std::string& path) {
        return facts().get<platform::PathState>("state:" + path, path,
                                                [path] { return platform::KnownPaths::look(path); });
    };
}

// Decides by tool name first, and for the two general tools by the action named in the arguments.
// For example, wharfside_perform_action with "hide_dock" is a change, while the same tool with an
// unlisted action is not.
bool WharfsideMCPAdapter::isDockMutation(const std::string& name, const JSONValue::Object& arguments) {
    if (mutatingTools().count(name)) return true;
    if (name == "wharfside_perform_action")
        return mutatingActions().count(textMember(arguments, "action")) > 0;
    if (name == "wharfside_perform_widget_action")
        return mutatingWidgetActions().count(textMember(arguments, "actionID")) > 0;
    return false;
}

// Recognises the one native action that answers through callbacks. It accepts any JSON value, so
// arguments that are no object simply give false.
bool WharfsideMCPAdapter::isPlacement(const std::string& name, const JSONValue& arguments) {
    const auto* object = arguments.objectValue();
    return name == "wharfside_perform_action" && object && textMember(*object, "action") == "set_position";
}

// The synchronous form of callTool: it returns the value or throws the error. Widget actions go
// through route and runWidgetAction here, not through runWidgetActionAway, and set_position is
// refused because its answer comes by callback.
JSONValue WharfsideMCPAdapter::dispatch(const std::string& name, const JSONValue& arguments,
                                        const bridge::MCPRequestContext& context) {
    const bool mutation = admit(name, arguments);
    if (isPlacement(name, arguments)) throw std::logic_error("set_position answers through callTool");
    // Answered here only where the disk answers at once (a stand-in disk); a call left waiting on one
    // does nothing when its answer comes.
    struct Answer {
        bool ended = false;
        bridge::MCPToolCallResult result;
    };
    // Shared with the callback, which may outlive this frame if the call is left waiting.
    auto answer = std::make_shared<Answer>();
    auto givenUp = std::make_shared<bool>(false);
    answerLearning(
        name, arguments, context, mutation,
        [answer](bridge::MCPToolCallResult result) {
            answer->ended = true;
            answer->result = std::move(result);
        },
        givenUp);
    // Nothing has answered during the call, so the work is waiting on the disk. The flag keeps it
    // from running the tool after the caller has already been told that it failed.
    if (!answer->ended) {
        *givenUp = true;
        throw std::logic_error("A call waiting on the disk answers through callTool");
    }
    if (answer->result.error) std::rethrow_exception(answer->result.error);
    return answer->result.value.value_or(JSONValue::null());
}

// Checks a call without carrying it out, and returns whether it is a dock change. Callers pass
// that on to finish, so that the decision made here also governs the save.
bool WharfsideMCPAdapter::admit(const std::string& name, const JSONValue& arguments) const {
    // 1-3. The argument object, the tool and its schema.
    const JSONValue::Object& object = requireObject(arguments);
    // Held in a local because the iterator and the schema reference below point into it.
    const auto catalogue = toolCatalogue();
    const auto tool =
        std::find_if(catalogue.begin(), catalogue.end(), [&](const auto& d) { return d.name == name; });
    if (tool == catalogue.end()) throw MCPHostError::invalidArgument("Unknown tool: " + name);
    const JSONValue::Object& schema = requireObject(tool->inputSchema);

    // 4-6. The schema check, and the two guards behind it.
    validateArgument(arguments, tool->inputSchema, "arguments");
    // A schema without a "properties" object permits no arguments at all: any key is then refused
    // as unknown.
    const JSONValue::Object* properties =
        schema.count("properties") ? schema.at("properties").objectValue() : nullptr;
    for (const auto& [key, value] : object)
        if (!properties || !properties->count(key))
            throw MCPHostError::invalidArgument("Unknown tool argument");
    if (const auto found = schema.find("required"); found != schema.end() && found->second.arrayValue())
        for (const auto& required : *found->second.arrayValue())
            if (const auto* key = required.stringValue(); key && !object.count(*key))
                throw MCPHostError::invalidArgument("Missing required argument: " + *key);

    // 7. No dock changes while the program is not ready or a dock is being dragged.
    const bool mutation = isDockMutation(name, object);
    if (mutation) {
        // A missing drag check counts as not ready, so a change is refused rather than let through
        // unchecked.
        if (!delegate() || !c_.ensureNoDockIsDragging) throw MCPHostError("busy", kNotReady);
        try {
            c_.ensureNoDockIsDragging();
        } catch (const MCPHostError&) {
            // An error that already carries its own code passes unchanged; other exceptions are
            // given the code "busy" below, with their text kept.
            throw;
        } catch (const std::exception& error) {
            throw MCPHostError("busy", error.what());
        }
    }
    return mutation;
}

// Picks the handler by tool name. object is the member view of arguments; the whole value is
// passed along too, for handlers that seek approval for the call as it was made. Because of
// answerLearning, one call may come through here more than once.
JSONValue WharfsideMCPAdapter::route(const std::string& name, const JSONValue::Object& object,
                                     const JSONValue& arguments, const bridge::MCPRequestContext& context) {
    static const std::set<std::string> dockTools = {"wharfside_list_docks",  "wharfside_get_dock",
                                                    "wharfside_create_dock", "wharfside_update_dock",
                                                    "wharfside_delete_dock", "wharfside_duplicate_dock"};
    static const std::set<std::string> itemTools = {"wharfside_add_item", "wharfside_update_item",
                                                    "wharfside_remove_item", "wharfside_reorder_items"};
    if (name == "wharfside_get_confirmation_status")
        return consent().status(requiredUUID(object, "confirmationId"), context);
    if (name == "wharfside_get_status") return getStatus();
    if (name == "wharfside_get_schema") return getSchema();
    if (dockTools.count(name)) return runDockTool(name, object, arguments, context);
    if (name == "wharfside_get_settings") return getSettings();
    if (name == "wharfside_update_settings") return updateSettings(object, arguments, context);
    if (name == "wharfside_list_displays") return listDisplays();
    if (name == "wharfside_find_applications") return findApplications(object);
    if (name == "wharfside_perform_action") {
        // Must stay ahead of the action: an exception from the gate is what keeps
        // performNativeAction from running.
        gateNativeAction(object, arguments, context);
        return performNativeAction(object);
    }
    if (name == "wharfside_list_widgets") return listWidgets();
    if (itemTools.count(name)) return runItemTool(name, object, arguments, context);
    if (name == "wharfside_export_dock") return exportBlueprint(*dockWindow(object));
    if (name == "wharfside_import_dock") {
        // Stands in for an absent blueprint, so that importBlueprint receives a value in either
        // case and judges it itself.
        static const JSONValue missing;
        return importBlueprint(object.count("blueprint") ? object.at("blueprint") : missing);
    }
    if (name == "wharfside_recommend_layout") return recommendLayout(requiredText(object, "needs"));
    if (name == "wharfside_list_widget_actions") return listWidgetActions(object);
    if (name == "wharfside_perform_widget_action") return runWidgetAction(object, context);
    // admit has refused names outside the catalogue, so by way of callTool and dispatch this is
    // reached by a tool that is listed but has no branch above.
    throw MCPHostError::invalidArgument("Unsupported tool");
}

MCPHostError WharfsideMCPAdapter::persistenceFailed(const JSONValue& result, const std::string& reason) {
    return MCPHostError::persistenceFailed(result, reason);
}

// The last step of a call. For a dock change it flushes the pending save, so that success is
// reported only once the flush has returned without an exception.
JSONValue WharfsideMCPAdapter::finish(JSONValue result, bool mutation) const {
    if (!mutation) return result;
    try {
        if (!delegate() || !c_.flushPendingSaveForAutomation) throw MCPHostError::invalidArgument(kNotReady);
        c_.flushPendingSaveForAutomation();
    } catch (const std::exception& error) {
        // The change has already been made in the running program, so the error carries its
        // result. A caller whose new dock could not be saved still learns which dock was created.
        throw persistenceFailed(result, error.what());
    }
    return result;
}

// Finds the dock by its "dock_id", skipping empty slots. It throws when there is no match and
// never returns null, which is why route can dereference the result directly.
std::shared_ptr<CustomWindow> WharfsideMCPAdapter::dockWindow(const JSONValue::Object& arguments) const {
    const Uuid id = requiredUUID(arguments, "dock_id");
    for (const auto& window : requireDelegate().docks())
        if (window && window->dockState().id() == id) return window;
    throw MCPHostError::invalidArgument("Dock not found");
}

JSONValue WharfsideMCPAdapter::getStatus() const {
    // Both a missing version source and one that has no answer end up as "unknown" below.
    const auto version = c_.version ? c_.version() : std::nullopt;
    const DockAppDelegate& delegate = requireDelegate();
    auto list = [](std::initializer_list<const char*> entries) {
        JSONValue::Array array;
        for (const char* entry : entries) array.push_back(JSONValue::string(entry));
        return JSONValue::array(std::move(array));
    };
    return JSONValue::object(
        {{"app", JSONValue::string("Wharfside 4")},
         {"version", JSONValue::string(version.value_or("unknown"))},
         {"dock_count", JSONValue::number(static_cast<double>(delegate.docks().size()))},
         {"script_widgets", JSONValue::boolean(false)},
         {"native_confirmation",
          list({"delete_dock", "remove_item", "counter reset", "saved file/URL/live item opening",
                "live app quit", "Shelf add/move/clear/removal", "Trash drop/empty/restore/delete",
                "custom icon deletion", "notification enabling", "letting notch docks use the bottom edge"})},
         {"native_only", list({"credential entry", "desktop permission grants"})},
         {"widget_runtime",
          JSONValue::string(
              "Use list_widget_actions for current family controls, parameter schemas and confirmation "
              "requirements. Configure is navigation, not runtime coverage; submitted means native "
              "asynchronous "
              "work has not yet completed.")}});
}

// Describes the settings, items, widgets and actions in one answer. The widgets come from
// listWidgets, the same function that answers wharfside_list_widgets, so the two agree.
JSONValue WharfsideMCPAdapter::getSchema() const {
    return JSONValue::object(
        {{"version", JSONValue::number(1)},
         {"app", JSONValue::string("v4")},
         {"dock_settings", dockSettingsSchema()},
         {"global_settings", globalSettingsSchema()},
         {"legacy_notes",
          JSONValue::object(
              {{"preferredDockMapping",
                JSONValue::string(
                    "Preserved legacy mapping; the current app has no runtime consumer. Use display "
                    "assignment actions for actual placement.")}})},
         {"item", objectSchema(itemPropertiesSchema(), {})},
         {"widgets", listWidgets()},
         {"actions", JSONValue::object(nativeActionSchemas())}});
}

JSONValue WharfsideMCPAdapter::getSettings() const {
    // Both settings objects are needed, since the target dereferences them.
    if (!c_.appSettings || !c_.notificationSettings) throw MCPHostError::invalidArgument(kNotReady);
    GlobalSettingsTarget target{*c_.appSettings, *c_.notificationSettings};
    return settingsSnapshot(target, globalSettingsFields());
}

// Applies a patch of global settings in a fixed order: validation, readiness, permission,
// approval, then the writes. A refusal at any of these steps leaves the settings untouched. The
// tool is not in mutatingTools, so neither the drag check nor the flush in finish applies to it.
JSONValue WharfsideMCPAdapter::updateSettings(const JSONValue::Object& arguments, const JSONValue& call,
                                              const bridge::MCPRequestContext& context) {
    static const JSONValue missing;
    const auto found = arguments.find("settings");
    const JSONValue::Object& patch = requireObject(found == arguments.end() ? missing : found->second);
    const auto fields = globalSettingsFields();
    validateSettingsPatch(patch, fields);
    if (!c_.appSettings || !c_.notificationSettings) throw MCPHostError::invalidArgument(kNotReady);

    const JSONValue* badges =
        patch.count("notificationsEnabled") ? &patch.at("notificationsEnabled") : nullptr;
    // Only an explicit true counts. Switching badges off needs neither the permission nor, on its
    // own account, an approval.
    const bool enablesBadges = badges && badges->boolValue() == true;
    // Checked before approval is sought, so the user is not asked to confirm something the missing
    // permission would prevent.
    if (enablesBadges && !(c_.accessibility && c_.accessibility->isTrusted()))
        throw MCPHostError("permission_required", kPermissionRequiredMessage);
    // Badges and the system dock are the user's to turn on or off; the approval covers exactly this patch.
    if (enablesBadges || patch.count("disableNativeMacOSDock"))
        consent().authorize("wharfside_update_settings", call, context);

    GlobalSettingsTarget target{*c_.appSettings, *c_.notificationSettings};
    // at() throws for a key that has no field, which would leave a patch half applied; the
    // validation above therefore has to come before the first write.
    for (const auto& [key, value] : patch) fields.at(key).write(target, value);
    // Read back after the writes, so the answer shows the settings as they now stand and not
    // merely the patch.
    return settingsSnapshot(target, globalSettingsFields());
}

JSONValue WharfsideMCPAdapter::listDisplays() const {
    JSONValue::Array displays;
    // Without a screen source the answer is an empty list, not an error.
    if (!c_.screens) return JSONValue::array({});
    // The full list is kept because the instance key of a screen is worked out from the screen
    // together with all the others.
    const auto screens = c_.screens->screens();
    for (const auto& screen : screens) {
        const Rect& frame = screen.frame;
        displays.push_back(JSONValue::object(
            {{"id", JSONValue::string(runtimeID(screen).value_or(""))},
             {"name", JSONValue::string(friendlyName(screen))},
             {"fingerprint", JSONValue::string(edidFingerprint(screen).value_or(""))},
             {"instance_key", JSONValue::string(instanceKey(screen, screens))},
             {"frame", JSONValue::object({{"x", JSONValue::number(frame.origin.x)},
                                          {"y", JSONValue::number(frame.origin.y)},
                                          {"width", JSONValue::number(frame.size.width)},
                                          {"height", JSONValue::number(frame.size.height)}})}}));
    }
    return JSONValue::array(std::move(displays));
}

// Lists installed applications from the standard folders and the user's own, filtered by an
// optional query. The scan is stored as a fact and the filter applied afterwards, so a repeated
// run of the handler can reuse the scan.
JSONValue WharfsideMCPAdapter::findApplications(const JSONValue::Object& arguments) const {
    const QString query = QString::fromStdString(textMember(arguments, "query"));
    std::vector<fs::path> roots = standardApplicationFolders();
    if (c_.customAppDirectories)
        for (const auto& folder : c_.customAppDirectories()) roots.push_back(expandingTilde(folder));
    // The folders are searched where the disk is asked; the query is matched here.
    struct Found {
        std::string name, path, bundleID;
    };
    // The key names each folder searched, so a different set of custom folders is a different
    // fact. The query is left out because it does not affect what is read.
    std::string key = "applications";
    for (const auto& root : roots) key += '\n' + root.string();
    // The first folder stands for the whole search as its path, so the list of roots must not be
    // empty. The roots are captured by value because the scan may outlast this run of the handler.
    const auto& applications = facts().get<std::vector<Found>>(key, roots.front().string(), [roots] {
        // A set, so a file reached through two overlapping folders appears once; the results come
        // out in path order.
        std::set<std::string> paths;
        // One allowance for the whole search, passed by reference: what the first folders use up
        // is no longer there for the later ones.
        std::size_t budget = kMaxVisitedEntries;
        // Suppose the bound were 3 and the first folder filled it. The second would then be called
        // with max(3, 4) = 4 and could add one path, and the third with 5.
        for (const auto& root : roots) {
            // Past the bound, each later folder still adds at most its first entry.
            collectApplications(root, paths, std::max(kMaxApplicationPaths, paths.size() + 1), budget);
        }
        std::vector<Found> found;
        for (const auto& path : paths) {
            // An application as the desktop's menus show it: by its own name, and not at all when its
            // entry asks to stay out of menus or is deleted for this user.
            const auto entry = platform::readDesktopEntryFile(path);
            // Also drops links whose target cannot be read as an entry, which collectApplications
            // lists without following them.
            if (!entry || entry->value("Type") != "Application" || entry->value("NoDisplay") == "true" ||
                entry->value("Hidden") == "true")
                continue;
            // Serves as the name too when the entry has none, so that an application is not listed
            // with a blank name.
            const std::string bundleID = desktopEntryIdentifier(path);
            found.push_back({entry->name().empty() ? bundleID : entry->name(), path, bundleID});
        }
        return found;
    });
    JSONValue::Array found;
    for (const auto& application : applications) {
        // An empty query keeps everything. Otherwise the name or the identifier has to contain it,
        // in any case: "edit" finds "Text Editor". The path is not searched.
        if (!query.isEmpty() &&
            !QString::fromStdString(application.name).contains(query, Qt::CaseInsensitive) &&
            !QString::fromStdString(application.bundleID).contains(query, Qt::CaseInsensitive))
            continue;
        found.push_back(
            JSONValue::object({{"name", JSONValue::string(utf8TextOf(application.name))},
                               {"path", JSONValue::string(utf8TextOf(application.path))},
                               {"bundle_id", JSONValue::string(utf8TextOf(application.bundleID))}}));
    }
    return JSONValue::array(std::move(found));
}

}  // namespace wharfside
