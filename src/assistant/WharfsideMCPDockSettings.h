#pragma once

#include "assistant/WharfsideMCPField.h"

namespace wharfside {
class CustomWindow;
}

// The dock settings offered to assistants: 53 fields read from a dock window's model and written
// through the dock settings service of the window's own context (a few straight into the model).
namespace wharfside::assistant {

using DockSettingsFields = WharfsideMCPFieldTable<CustomWindow>;

DockSettingsFields dockSettingsFields();

// Checks the whole patch, then writes it in one automation batch of the settings service so that
// every change has landed when it returns: "layoutMode", "orientation", "collapseMode" and
// "notchIdleMode" first (in this order), then the other keys in ascending order. Afterwards the
// notch placement is refreshed, "wharfSide.dockConfigurationChanged" posted and the dock save armed.
// Throws "invalid_argument" for a refused patch (nothing written) and "Wharfside is not ready" when
// the window's context has no delegate (the writes stay).
void applyDockSettingsPatch(const JSONValue::Object& patch, CustomWindow& window);

}  // namespace wharfside::assistant
