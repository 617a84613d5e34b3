#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/MCPConsentCoordinator.h"
#include "bridge/WharfsideMCPBridge.h"
#include "platform/Uuid.h"

namespace wharfside {

struct DockContext;
class AppSettings;
class CustomWindow;
class NotificationSettings;
class WharfsideMCPConsentPrompt;

namespace platform {
class AccessibilityManager;
class Clock;
class Scheduler;
class Screens;
}  // namespace platform

// The application's host of the assistant bridge: the catalogue of backing tools and the
// dispatcher that checks every call's arguments against its tool's schema, refuses dock changes
// while a dock is dragged ("busy"), runs the tool's handler, passes guarded calls through the
// consent coordinator and saves at once after a dock change. Tools whose handlers have not arrived
// yet answer "Unsupported tool". Main thread only.
class WharfsideMCPAdapter : public bridge::WharfsideMCPHost {
  public:
    static constexpr double kConsentLifetime = 300;
    static constexpr std::size_t kMaxApplicationPaths = 2000;
    // Entries looked at in one search folder before it is left, so that a folder such as "/" as an
    // application folder cannot hold the program up.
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
        const platform::AccessibilityManager* accessibility = nullptr;
    };

    static constexpr const char* kPermissionRequiredMessage =
        "Run Wharfside under a window manager that lists its windows (Accessibility access on this desktop), "
        "then retry. Notification badge access needs your approval in Wharfside.";

    WharfsideMCPAdapter();
    explicit WharfsideMCPAdapter(Collaborators collaborators);
    ~WharfsideMCPAdapter() override;

    std::vector<bridge::MCPToolDescriptor> tools() override;
    void callTool(const std::string& name, const bridge::JSONValue& arguments,
                  const bridge::MCPRequestContext& context,
                  std::function<void(bridge::MCPToolCallResult)> done) override;

    // Runs one call to its result; throws MCPHostError (or the errors handlers pass through).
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

    // Shows the prompt of one request and reports the user's answer through `decide`, once.
    void presentConsent(const bridge::MCPConsentRequest& request,
                        bridge::MCPConsentCoordinator::Decide decide);
    // Closes the prompt of a confirmation, if it is on screen; it reports a denial, which the
    // coordinator ignores because the confirmation is settled.
    void dismissConsent(const Uuid& id);
    // The prompts on screen by confirmation id.
    std::map<Uuid, WharfsideMCPConsentPrompt*> consentWindows() const;

    // The global settings snapshot; "Wharfside is not ready" without the settings.
    bridge::JSONValue getSettings() const;
    // Checks the patch, asks for the permission and the user's confirmation where needed, then writes
    // it key by key in ascending order and answers with the new snapshot.
    bridge::JSONValue updateSettings(const bridge::JSONValue::Object& arguments,
                                     const bridge::JSONValue& call, const bridge::MCPRequestContext& context);

  private:
    bridge::JSONValue getStatus() const;
    bridge::JSONValue getSchema() const;
    bridge::JSONValue listDisplays() const;
    bridge::JSONValue findApplications(const bridge::JSONValue::Object& arguments) const;

    void finishConsent(const Uuid& id, int response, const bridge::MCPConsentCoordinator::Decide& decide);

    Collaborators c_;
    std::unique_ptr<bridge::MCPConsentCoordinator> consent_;
    std::map<Uuid, QPointer<WharfsideMCPConsentPrompt>> consentWindows_;
};

}  // namespace wharfside
