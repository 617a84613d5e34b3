#pragma once

#include <vector>

#include "dock/screens/DockScreenAssignments.h"

namespace wharfside {

class DockState;
class ScreenRegistry;

// The screen registry as the dock settings use it: its picker rows, labels, confirmed aliases and
// forgetting, and the registration of the docks' stored assignments after they are restored.
class RegistryKnownScreens final : public KnownScreenRegistry {
  public:
    explicit RegistryKnownScreens(ScreenRegistry& registry) : registry_(registry) {}

    std::vector<KnownScreen> knownScreens() const override;
    std::optional<std::string> label(const std::string& fingerprint) const override;
    void forgetScreen(const std::string& fingerprint) override;
    void addUserConfirmedAlias(const std::string& oldFingerprint, const platform::ScreenInfo& screen,
                               const std::string& label) override;
    void autoRegisterConnectedScreens() override;
    void setUserLabel(const std::string& label, const std::string& fingerprint) override;

    // Changes no dock; true when the registry changed.
    bool registerStoredAssignments(const std::vector<DockState*>& docks);

  private:
    ScreenRegistry& registry_;
};

}  // namespace wharfside
