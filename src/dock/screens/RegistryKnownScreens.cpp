/*
 * Hands each call of the dock settings' registry interface straight to the ScreenRegistry, which
 * is held by reference and so must outlive this adapter. Only the stored assignments take work
 * here: they are copied out of the docks into plain bindings, so the registry is given values
 * rather than docks. The compile-time check below keeps the two spellings of the change
 * notification equal, since a listener under one name would miss a post under the other.
 */
#include "RegistryKnownScreens.h"

#include <string_view>

#include "displays/ScreenRegistry.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"

namespace wharfside {

// The registry sits below the model and spells its notification itself.
static_assert(std::string_view(ScreenRegistry::kChangedNotification) ==
              DockNotifications::screenRegistryChanged);

std::vector<KnownScreen> RegistryKnownScreens::knownScreens() const {
    return registry_.knownScreens();
}

std::optional<std::string> RegistryKnownScreens::label(const std::string& fingerprint) const {
    return registry_.label(fingerprint);
}

void RegistryKnownScreens::forgetScreen(const std::string& fingerprint) {
    registry_.forgetScreen(fingerprint);
}

void RegistryKnownScreens::autoRegisterConnectedScreens() { registry_.autoRegisterConnectedScreens(); }

void RegistryKnownScreens::setUserLabel(const std::string& label, const std::string& fingerprint) {
    registry_.setUserLabel(label, fingerprint);
}

void RegistryKnownScreens::addUserConfirmedAlias(const std::string& oldFingerprint,
                                                 const platform::ScreenInfo& screen,
                                                 const std::string& label) {
    registry_.addUserConfirmedAlias(oldFingerprint, screen, label);
}

// Makes one binding per dock, in the order given, so a dock without assignments still contributes
// its preferred-screen fields. The pointers are dereferenced untested and must not be null.
bool RegistryKnownScreens::registerStoredAssignments(const std::vector<DockState*>& docks) {
    std::vector<DockScreenBinding> bindings;
    bindings.reserve(docks.size());
    for (const DockState* dock : docks) {
        DockScreenBinding binding;
        for (const auto& assignment : dock->screenAssignments())
            binding.assignments.push_back({assignment.fingerprint, assignment.label});
        binding.preferredScreenID = dock->preferredScreenID;
        binding.preferredScreenName = dock->preferredScreenName;
        binding.preferredScreenFingerprint = dock->preferredScreenFingerprint;
        binding.preferredScreenInstanceKey = dock->preferredScreenInstanceKey;
        bindings.push_back(std::move(binding));
    }
    return registry_.registerStoredAssignments(bindings);
}

}  // namespace wharfside
