#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/MCPConsentCoordinator.h"
#include "bridge/WharfsideMCPBridge.h"

namespace wharfside {

struct DockContext;
class CustomWindow;

namespace platform {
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
    };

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

    // Created at the first use, with a lifetime of 300 seconds.
    bridge::MCPConsentCoordinator& consent();
    // Shows a confirmation request; none until the prompt window exists (requests then expire).
    void setConsentPresenter(bridge::MCPConsentCoordinator::Present present);

  private:
    bridge::JSONValue getStatus() const;
    bridge::JSONValue getSchema() const;
    bridge::JSONValue listDisplays() const;
    bridge::JSONValue findApplications(const bridge::JSONValue::Object& arguments) const;

    Collaborators c_;
    std::unique_ptr<bridge::MCPConsentCoordinator> consent_;
    bridge::MCPConsentCoordinator::Present present_;
};

}  // namespace wharfside
