#pragma once

#include <QPointer>
#include <array>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bridge/MCPConsentCoordinator.h"
#include "bridge/MCPHostError.h"
#include "bridge/WharfsideMCPBridge.h"
#include "dock/context/DockAppDelegate.h"
#include "model/AnyDockWidget.h"
#include "platform/DesktopEntries.h"
#include "platform/PathState.h"
#include "platform/Uuid.h"

namespace wharfside {

struct DockContext;
struct DockItem;
class AppSettings;
class CustomIconManager;
class CustomWindow;
class DockScreenAssignments;
class NotificationSettings;
class WharfsideMCPConsentPrompt;
class WidgetRegistry;
class WidgetRuntimeRegistry;

namespace platform {
class AccessibilityManager;
class Clock;
class DiskFacts;
class PathQuestions;
class Scheduler;
class Screens;
class WindowActions;
}  // namespace platform

// A digest as 64 lower-case hexadecimal characters, its bytes in order.
std::string hexEncodedString(const std::array<unsigned char, 32>& digest);

// What a tool answers while the docks are not up yet.
inline constexpr const char* kNotReady = "Wharfside is not ready";
// Seconds a call's file work (a widget action's approval's reading included, what an item's path is)
// may wait on a disk before the call is answered with the disk that does not answer.
inline constexpr double kFileWorkDeadline = 8;

// The application's host of the assistant bridge: the catalogue of backing tools and the
// dispatcher that checks every call's arguments against its tool's schema, refuses dock changes
// while a dock is dragged ("busy"), runs the tool's handler, passes guarded calls through the
// consent coordinator and saves at once after a dock change. Main thread only.
//
// The dock tools, item tools, element builder, blueprints, native actions, placement and icon
// actions live in files of their own (WharfsideMCPDockTools.cpp, WharfsideMCPItemTools.cpp,
// WharfsideMCPElementBuilder.cpp, WharfsideMCPBlueprints.cpp, WharfsideMCPNativeActions.cpp,
// WharfsideMCPPlacement.cpp, WharfsideMCPIconActions.cpp); the widget runtime controls in
// WharfsideMCPWidgetActions.cpp.
class WharfsideMCPAdapter : public bridge::WharfsideMCPHost {
  public:
    static constexpr double kConsentLifetime = 300;
    static constexpr std::size_t kMaxApplicationPaths = 2000;
    // Entries looked at in all search folders of one search before it ends, so that folders such as
    // "/" among the application folders cannot hold the program up.
    static constexpr std::size_t kMaxVisitedEntries = 20000;

    // Every collaborator may be missing: then the tools that need it answer as when the program is
    // not ready (no docks, no displays, no version).
    struct Collaborators {
        // The dock context whose delegate is the application delegate.
        DockContext* dock = nullptr;
        const platform::Screens* screens = nullptr;
        // The version people read ("1.2.0"); none when unknown.
        std::function<std::optional<std::string>()> version;
        // The user's own application folders (may begin with "~").
        std::function<std::vector<std::string>()> customAppDirectories;
        // Of the consent coordinator; the system clock and the main loop when missing.
        platform::Clock* clock = nullptr;
        platform::Scheduler* scheduler = nullptr;
        // The application delegate's checks for the assistant: throws while any dock window is
        // dragged ("Finish dragging the dock before changing its configuration"); and the same
        // check followed by writing the pending save at once, throwing what the write throws.
        std::function<void()> ensureNoDockIsDragging;
        std::function<void()> flushPendingSaveForAutomation;
        // The application-wide and badge settings the settings tools read and change, and whether
        // the program may read other windows (needed before badges are turned on; missing: not).
        AppSettings* appSettings = nullptr;
        NotificationSettings* notificationSettings = nullptr;
        platform::AccessibilityManager* accessibility = nullptr;
        // Opens the settings window at a page named as the settings window names it ("General").
        std::function<void(const std::string& page)> showSettingsWindow;
        // Assigning docks to displays, and the custom icon library.
        DockScreenAssignments* screenAssignments = nullptr;
        CustomIconManager* customIcons = nullptr;
        // The widget types assistants may add; the shared registry when missing.
        const WidgetRegistry* widgets = nullptr;
        // Keeps the consent prompt from being minimised out of reach; missing: as the toolkit makes it.
        platform::WindowActions* windowActions = nullptr;
        // The live objects of shown widgets and the families' handlers; the shared registry when missing.
        const WidgetRuntimeRegistry* widgetRuntime = nullptr;
        // Where calls ask the disk about users' paths; the program's path questions when missing.
        platform::PathQuestions* paths = nullptr;
    };

    static constexpr const char* kPermissionRequiredMessage =
        "Notification badges need a window manager that lists the open windows (the EWMH client list); run "
        "Wharfside under one, then retry. Notification badge access needs your approval in Wharfside.";

    WharfsideMCPAdapter();
    explicit WharfsideMCPAdapter(Collaborators collaborators);
    ~WharfsideMCPAdapter() override;

    std::vector<bridge::MCPToolDescriptor> tools() override;
    void callTool(const std::string& name, const bridge::JSONValue& arguments,
                  const bridge::MCPRequestContext& context,
                  std::function<void(bridge::MCPToolCallResult)> done) override;

    // Runs one call to its result; throws MCPHostError (or the errors handlers pass through). Calls that
    // wait, placing a dock with "set_position" and those whose disk answers later than at once (see
    // `paths`), are answered through `callTool` only.
    bridge::JSONValue dispatch(const std::string& name, const bridge::JSONValue& arguments,
                               const bridge::MCPRequestContext& context);

    // Whether a call changes a dock: the nine dock tools, ten native actions and six widget actions.
    static bool isDockMutation(const std::string& name, const bridge::JSONValue::Object& arguments);
    // The primary dock named by "dock_id"; throws "dock_id must be a UUID", "Wharfside is not
    // ready" or "Dock not found".
    std::shared_ptr<CustomWindow> dockWindow(const bridge::JSONValue::Object& arguments) const;

    // Created at the first use, with a lifetime of 300 seconds; its requests are shown as prompt
    // windows, and a prompt whose request a session approval settled is closed.
    bridge::MCPConsentCoordinator& consent();

    // Queues the prompt of one request and reports the user's answer through `decide`, once. One
    // prompt is on screen at a time, the oldest, counting the others ("1 of 3").
    void presentConsent(const bridge::MCPConsentRequest& request,
                        bridge::MCPConsentCoordinator::Decide decide);
    // Closes the prompt of a confirmation, if it is on screen (it reports a denial, which the
    // coordinator ignores because the confirmation is settled), or takes it out of the queue.
    void dismissConsent(const Uuid& id);
    // The prompt on screen by confirmation id: one at most.
    std::map<Uuid, WharfsideMCPConsentPrompt*> consentWindows() const;
    // Prompts on screen or waiting for their turn.
    std::size_t pendingConsentCount() const;

    // The connection's confirmations are forgotten and their prompts closed.
    void connectionClosed(const Uuid& connectionID) override;

    // The global settings snapshot; "Wharfside is not ready" without the settings.
    bridge::JSONValue getSettings() const;
    // Checks the patch, asks for the permission and the user's confirmation where needed, then writes
    // it key by key in ascending order and answers with the new snapshot.
    bridge::JSONValue updateSettings(const bridge::JSONValue::Object& arguments,
                                     const bridge::JSONValue& call, const bridge::MCPRequestContext& context);

    // The item form of a dock element: 13 keys for an application, file or folder, 5 for a widget.
    // Throws what a widget's configuration encoder or the parser throws.
    static bridge::JSONValue itemObject(const DockElement& element);
    // A widget of a type this version cannot read: its id, "kind", "widget_type", "name" (its type)
    // and "readable" false; its settings are not known here.
    static bridge::JSONValue unreadWidgetObject(const DockAppDelegate::UnreadWidget& widget);
    // Lower-case hexadecimal SHA-256 of the element's item form, binding an approval to its state.
    static std::string savedItemHash(const DockElement& element);
    // An application item whose entry file lies in one of the desktop's application folders.
    bool isInstalledApplication(const DockItem& item) const;
    // What one answer may hold of docks and their items, well under the bridge's 1 MiB per frame,
    // which also carries the answer's envelope (and, after a failed save, the error's words).
    static constexpr std::size_t kAnswerBudget = 786432;
    // Which of a dock's items a dock form holds: from the item `cursor` names (the first when none),
    // at most `limit` of them, and never more than the answer has room for. `requested`: the caller
    // asked for a page, so the form says where the next one starts even when none follows.
    struct ItemsPage {
        std::optional<Uuid> cursor;
        std::optional<std::size_t> limit;
        bool requested = false;
    };
    // The dock form: "id", "settings", "position", "hotkey", "screen_assignments", "items"; when the
    // items are a page of the dock's, also "item_count" (all of them) and "next_items_cursor" (the id
    // of the item the next page starts with, null after the last). Throws "The item the cursor names is
    // no longer in the dock; ..." for a cursor of an item that is gone.
    bridge::JSONValue dockObject(CustomWindow& window) const;
    bridge::JSONValue dockObject(CustomWindow& window, const ItemsPage& page,
                                 std::size_t budget = kAnswerBudget) const;
    // Forms of the docks sharing one answer's room, or with `summary` each dock's summary.
    bridge::JSONValue dockObjects(const std::vector<std::shared_ptr<CustomWindow>>& windows,
                                  bool summary) const;
    // The dock's id, name and number of items, as the change tools and the summary list report it.
    bridge::JSONValue dockSummary(CustomWindow& window) const;
    // "wharfside_list_docks": every dock's form; with "limit", "cursor" or "summary" one page of them,
    // {"docks": [...], "next_cursor": the id of the dock the next page starts with, or null}, each
    // dock whole or, with "summary", as its id, name and number of items.
    bridge::JSONValue listDocks(const bridge::JSONValue::Object& arguments) const;
    // The page "items_cursor" and "items_limit" ask for; throws "items_cursor must be a UUID".
    static ItemsPage itemsPage(const bridge::JSONValue::Object& arguments);
    // The first window whose dock is not among the ids; none when every one is.
    static std::shared_ptr<CustomWindow> newDockWindow(
        const std::vector<std::shared_ptr<CustomWindow>>& windows, const std::set<Uuid>& excluding);
    // Opens a new dock as the application's own command does; its window. Throws "Dock creation failed".
    std::shared_ptr<CustomWindow> createDock();
    // Every native action but "set_position", after the dispatcher's checks and gates.
    bridge::JSONValue performNativeAction(const bridge::JSONValue::Object& arguments);
    // Throws when a dock item shows the icon or a widget's configuration names it.
    void ensureCustomIconUnused(const Uuid& icon) const;

    // Builds a checked dock element from an assistant's item object: a new one under a fresh id, or,
    // given the element it replaces, that element with the object as a patch of its item form, under
    // the same id. Changes nothing; throws the builder's refusals.
    DockElement makeElement(const bridge::JSONValue::Object& item, const DockElement* existing) const;
    // The widget types that may be added, by display name, with their default configurations.
    bridge::JSONValue listWidgets() const;
    // The dock as a portable blueprint: its settings and items without ids, display ties or host-owned
    // widget fields. A widget of a type this version cannot read is an entry marked "readable" false
    // with its "widget_type" and the "source_item_id" it is kept under, without its settings.
    bridge::JSONValue exportBlueprint(CustomWindow& window) const;
    // Checks the whole blueprint and builds every item, then opens a new dock with its settings and
    // items; the new dock's form. A marked entry becomes a copy of the widget it names, kept as stored.
    bridge::JSONValue importBlueprint(const bridge::JSONValue& blueprint);
    // The kept widget a blueprint entry marked "readable" false was exported from; none for any
    // other entry. Throws when the marked entry holds more than its type and source, or the widget is
    // gone.
    std::optional<Uuid> unreadSource(const bridge::JSONValue::Object& entry) const;
    // A suggested dock for the needs described, as a blueprint of registered widgets.
    bridge::JSONValue recommendLayout(const std::string& needs) const;

    // A widget element of a dock, found by "dockID" and "itemID".
    struct SavedWidget {
        std::shared_ptr<CustomWindow> window;
        AnyDockWidget widget;
    };
    // Throws the dock lookup's refusals (naming "dock_id"), "itemID must be a UUID", "Wharfside is
    // not ready" or "Saved widget not found".
    SavedWidget savedWidget(const bridge::JSONValue::Object& arguments) const;
    // The type of the widget "dockID" and "itemID" name when this version cannot read it (it is
    // kept as stored and offers only "configure"); none for any other element. Throws the dock
    // lookup's refusals, "itemID must be a UUID" and "Wharfside is not ready".
    std::optional<std::string> unreadWidgetType(const bridge::JSONValue::Object& arguments) const;
    // The call's arguments with "_savedWidgetHash", the fingerprint of the widget's configuration and
    // of what the action is about to touch, so that an approval ends when either changes.
    bridge::JSONValue widgetActionApprovalArguments(const bridge::JSONValue::Object& arguments) const;
    // The widget's current runtime controls: "configure" first, each with its title, parameter
    // schema and whether it needs the user's confirmation.
    bridge::JSONValue listWidgetActions(const bridge::JSONValue::Object& arguments) const;
    // Runs one checked action of one saved widget: "configure" opens its settings window, anything
    // else goes to the family's handler.
    bridge::JSONValue performWidgetAction(const std::string& action,
                                          const bridge::JSONValue::Object& parameters,
                                          const SavedWidget& saved);

    // The error of a change that was made but could not be written.
    static MCPHostError persistenceFailed(const bridge::JSONValue& result, const std::string& reason);

  private:
    // The checks every call passes before its handler; whether the call changes a dock.
    bool admit(const std::string& name, const bridge::JSONValue& arguments) const;
    // Runs the call's handler with what it learns of the disk through the path questions (the disk is
    // never asked on the main thread), and answers once: with its result, or, when a disk did not
    // answer in time, with that reason and nothing done. Once `givenUp` holds true, nothing more runs.
    void answerLearning(const std::string& name, const bridge::JSONValue& arguments,
                        const bridge::MCPRequestContext& context, bool mutation,
                        std::function<void(bridge::MCPToolCallResult)> done,
                        std::shared_ptr<const bool> givenUp = {});
    platform::PathQuestions& paths() const;

    // What a path is, as a call's checks need it: something is there (links followed), it is a
    // folder, and for a desktop entry file of type Application the entry.
    struct PathStatus {
        bool exists = false;
        bool isDirectory = false;
        std::optional<platform::DesktopEntry> application;
    };
    // Learnt for the call under way (platform/DiskFacts.h): asking for what it has not learnt yet ends
    // the handler, which runs again once the disk answered.
    const PathStatus& pathStatus(const std::string& path) const;
    // The same for the widget builders' rules.
    platform::PathLook pathLook() const;
    // What the call under way learnt; throws std::logic_error outside a call.
    platform::DiskFacts& facts() const;
    // Runs `work` at once as a call's handler, with what it learns of a disk that answers at once (a
    // stand-in disk); throws what the work throws, or std::logic_error when the disk would answer later.
    void runNow(const std::function<void()>& work) const;
    bridge::JSONValue route(const std::string& name, const bridge::JSONValue::Object& arguments,
                            const bridge::JSONValue& call, const bridge::MCPRequestContext& context);
    // A dock change is written at once; a failed write is "persistence_failed" with the result.
    bridge::JSONValue finish(bridge::JSONValue result, bool mutation) const;
    static bool isPlacement(const std::string& name, const bridge::JSONValue& arguments);

    // One element of a dock as the assistant sees the dock: a live element or a widget this version
    // cannot read, kept as stored.
    struct DockEntry {
        std::optional<DockElement> element;
        std::optional<DockAppDelegate::UnreadWidget> unread;
        Uuid id() const;
        bridge::JSONValue object() const;
    };
    // The dock's elements in their order, with its unread widgets in their stored places.
    std::vector<DockEntry> dockEntries(const Uuid& dock) const;

    DockAppDelegate* delegate() const;
    // The delegate, or "Wharfside is not ready".
    DockAppDelegate& requireDelegate() const;

    bridge::JSONValue runDockTool(const std::string& name, const bridge::JSONValue::Object& arguments,
                                  const bridge::JSONValue& call, const bridge::MCPRequestContext& context);
    // add_item, update_item, remove_item and reorder_items; each answers with {"dock": the dock's
    // summary} and, but reordering, the added or updated "item" or the "removed" id.
    bridge::JSONValue runItemTool(const std::string& name, const bridge::JSONValue::Object& arguments,
                                  const bridge::JSONValue& call, const bridge::MCPRequestContext& context);
    const WidgetRegistry& widgets() const;
    // The item of an application, file or folder object whose kind is not a widget's.
    DockItem makeItem(const std::string& kind, const bridge::JSONValue::Object& item,
                      const bridge::JSONValue::Object& base, const Uuid& id,
                      const DockElement* existing) const;
    // The consent gates of "delete_custom_icon" and of "activate_item" on anything but an installed
    // application, folder or widget.
    void gateNativeAction(const bridge::JSONValue::Object& arguments, const bridge::JSONValue& call,
                          const bridge::MCPRequestContext& context);
    bridge::JSONValue openItem(const std::string& action, const bridge::JSONValue::Object& arguments,
                               const bridge::JSONValue::Object& parameters);
    bridge::JSONValue changeHotkey(const std::string& action, const bridge::JSONValue::Object& arguments,
                                   const bridge::JSONValue::Object& parameters);
    bridge::JSONValue placeDock(const std::string& action, const bridge::JSONValue::Object& arguments,
                                const bridge::JSONValue::Object& parameters);
    // Checks a "set_position" call (throwing its refusals), then moves the dock and answers once the
    // settings service has applied the new frame, or fails with its error.
    void setPosition(const bridge::JSONValue::Object& arguments,
                     std::function<void(bridge::JSONValue)> answer,
                     std::function<void(std::exception_ptr)> fail);
    bridge::JSONValue runIconAction(const std::string& action, const bridge::JSONValue::Object& parameters);

    const WidgetRuntimeRegistry& widgetRuntime() const;
    // The ids of the widget's current controls, in the order assistants see them.
    std::vector<std::string> widgetActionIDs(const SavedWidget& saved) const;
    // Steps 2-6 of a perform call: the widget, its action id and checked parameters.
    struct CheckedWidgetAction {
        SavedWidget saved;
        std::string action;
        bridge::JSONValue::Object parameters;
    };
    CheckedWidgetAction checkWidgetAction(const bridge::JSONValue::Object& arguments) const;
    // Checks the call, asks the user where the action needs it, checks again and runs it.
    bridge::JSONValue runWidgetAction(const bridge::JSONValue::Object& arguments,
                                      const bridge::MCPRequestContext& context);
    // The same as the bridge runs it: for a shown widget whose family reads and moves files (the
    // trash, the shelves), the approval's reading of the disk and the action's file work run on the
    // family's worker, and `answer` or `fail` follows once on the main thread; any other runs at once.
    void runWidgetActionAway(const bridge::JSONValue::Object& arguments,
                             const bridge::MCPRequestContext& context,
                             std::function<void(bridge::JSONValue)> answer,
                             std::function<void(std::exception_ptr)> fail);

    bridge::JSONValue getStatus() const;
    bridge::JSONValue getSchema() const;
    bridge::JSONValue listDisplays() const;
    bridge::JSONValue findApplications(const bridge::JSONValue::Object& arguments) const;

    void finishConsent(const Uuid& id, int response, const bridge::MCPConsentCoordinator::Decide& decide);
    // Shows the oldest waiting prompt when none is on screen; updates the count of the one shown.
    void showNextConsent();

    struct WaitingConsent {
        bridge::MCPConsentRequest request;
        bridge::MCPConsentCoordinator::Decide decide;
    };

    Collaborators c_;
    std::unique_ptr<bridge::MCPConsentCoordinator> consent_;
    // Oldest first; the first one is on screen once it has a window.
    std::deque<WaitingConsent> waitingConsents_;
    std::map<Uuid, QPointer<WharfsideMCPConsentPrompt>> consentWindows_;
    // The widget actions waiting for one reading of the disk their approval is bound to, by connection
    // and call: what follows for each once what the approval is bound to (or the refusal) is there.
    std::map<std::string,
             std::vector<std::function<void(const bridge::JSONValue::Object&, std::exception_ptr)>>>
        approvalReads_;
    // Tells a placement that finishes after the adapter has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // While a call's handler runs: what the call learnt of the disk.
    mutable platform::DiskFacts* facts_ = nullptr;
};

}  // namespace wharfside
