#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "bridge/JSONValue.h"
#include "dock/items/AppWindowToggleService.h"
#include "platform/Applications.h"

namespace wharfside {

struct DockContext;
struct WidgetRuntimeCall;

// What the assistant's controls of the two widgets that mirror other applications share (the Live Dock
// and Space Awareness): the services they reach, the checks before "live_quit" and the actions on a
// tile's running application. Every failure is an "invalid_argument" MCPHostError. Main thread.
namespace LiveControls {

// The program's dock context with its applications; "Wharfside is not ready" without them.
DockContext& readyContext(const WidgetRuntimeCall& call);
// The "live_id" the call names.
std::string liveID(const WidgetRuntimeCall& call);
// The running application whose processes include the process, as it is known (by its first).
std::optional<platform::RunningApplication> applicationOfProcess(const platform::Applications& applications,
                                                                 std::optional<std::int32_t> pid);
// Refuses a quit unless the tile's own process and that of its running application are known, the
// tile's is at least 1 and they are the same.
void checkQuitProcess(std::optional<std::int32_t> tileProcess, std::optional<std::int32_t> runningProcess);
// Stores the widget's new configuration through the delegate; "Wharfside is not ready" without one.
void storeConfiguration(DockContext& context, const std::any& configuration, const WidgetRuntimeCall& call);
// Asks the window service to act on the application; "Native app activation failed" when it failed.
DockItemActivationResult activate(DockContext& context,
                                  const std::optional<platform::RunningApplication>& app,
                                  const DockItemActivationRequest& request);
// The outcome's name, with the window number where it has one: "focusedWindow(12)".
std::string outcomeText(const DockItemActivationResult& result);
// "live_hide", "live_quit", "list_windows" and "focus_window" on the tile's application (none when it
// does not run).
bridge::JSONValue runningApplicationAction(DockContext& context, const WidgetRuntimeCall& call,
                                           const std::optional<platform::RunningApplication>& application);

}  // namespace LiveControls

// The Live Dock's controls: its tiles, what they open, reveal, hide and quit, their windows, and a tile
// hidden from the widget for good.
bridge::JSONValue liveDockRuntimeAction(const WidgetRuntimeCall& call);

}  // namespace wharfside
