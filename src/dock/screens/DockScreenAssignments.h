#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "displays/KnownScreen.h"
#include "displays/ScreenResolutionResult.h"
#include "model/ScreenAssignment.h"
#include "model/ScreenResolving.h"
#include "platform/Clock.h"
#include "platform/RawEnum.h"
#include "platform/Screens.h"
#include "platform/Uuid.h"

namespace wharfside {

class DockState;
class CustomWindow;
struct DockContext;

enum class ScreenAssignmentDiagnosticStatus { connected, recovered, missing, ambiguous, unsettled };

template <>
struct EnumTraits<ScreenAssignmentDiagnosticStatus> {
    using S = ScreenAssignmentDiagnosticStatus;
    static constexpr std::string_view name = "ScreenAssignmentDiagnosticStatus";
    static constexpr std::pair<S, std::string_view> cases[] = {{S::connected, "connected"},
                                                               {S::recovered, "recovered"},
                                                               {S::missing, "missing"},
                                                               {S::ambiguous, "ambiguous"},
                                                               {S::unsettled, "unsettled"}};
};

// One row of a dock's screen-assignment report.
struct ScreenAssignmentDiagnostic {
    std::string id;  // the index, ":" and the fingerprint
    std::size_t index = 0;
    ScreenAssignment assignment;
    std::string label;
    ScreenAssignmentDiagnosticStatus status = ScreenAssignmentDiagnosticStatus::missing;
    std::optional<ScreenResolutionReason> reason;
    std::optional<std::string> detail;

    bool needsAttention() const {
        return status == ScreenAssignmentDiagnosticStatus::missing ||
               status == ScreenAssignmentDiagnosticStatus::ambiguous;
    }
};

// The registry of known displays as the dock settings use it.
class KnownScreenRegistry {
  public:
    virtual ~KnownScreenRegistry() = default;
    virtual std::vector<KnownScreen> knownScreens() const = 0;
    virtual std::optional<std::string> label(const std::string& fingerprint) const = 0;
    virtual void forgetScreen(const std::string& fingerprint) = 0;
    // Records, as confirmed by the user, that the old fingerprint belongs to the screen.
    virtual void addUserConfirmedAlias(const std::string& oldFingerprint, const platform::ScreenInfo& screen,
                                       const std::string& label) = 0;
    // Registers every connected screen that has no record yet, so that a forgotten screen that is
    // still connected comes back at once as a new screen.
    virtual void autoRegisterConnectedScreens() {}
    // Stores the user's name for a screen the registry knows, directly or through the connected
    // screen that carries the fingerprint; changes nothing for a screen it does not know.
    virtual void setUserLabel(const std::string& /*label*/, const std::string& /*fingerprint*/) {}

    // "Built-in Display", "Primary Display (...", "Display (..." or "Display <n> (...", trimmed.
    static bool isGeneratedLabel(const std::string& label);
};

// The least registry: the connected displays under their names, with the confirmed aliases and
// forgotten fingerprints of this run.
class ConnectedScreenRegistry final : public KnownScreenRegistry {
  public:
    explicit ConnectedScreenRegistry(const ScreenResolving& screens) : screens_(screens) {}
    std::vector<KnownScreen> knownScreens() const override;
    std::optional<std::string> label(const std::string& fingerprint) const override;
    void forgetScreen(const std::string& fingerprint) override;
    void addUserConfirmedAlias(const std::string& oldFingerprint, const platform::ScreenInfo& screen,
                               const std::string& label) override;
    void autoRegisterConnectedScreens() override;
    void setUserLabel(const std::string& label, const std::string& fingerprint) override;

    struct Alias {
        std::string oldFingerprint;
        std::string screenRuntimeId;
        std::string label;
    };
    const std::vector<Alias>& confirmedAliases() const { return aliases_; }

  private:
    const ScreenResolving& screens_;
    std::set<std::string> forgotten_;
    std::map<std::string, std::string> userLabels_;
    std::vector<Alias> aliases_;
};

// A dock's screen assignments: the diagnostic rows and summary, and assigning, removing, forgetting
// and repairing through the settings service's lookup. Every change is logged, announced, saved and
// followed by the application delegate's pass that moves docks to their screens. Main thread.
class DockScreenAssignments {
  public:
    // Changes go through the context's settings service and application delegate.
    DockScreenAssignments(DockContext& context, const ScreenResolving& screens, KnownScreenRegistry& registry,
                          const platform::Clock& clock = platform::Clock::system())
        : context_(context), screens_(screens), registry_(registry), clock_(clock) {}

    std::vector<ScreenAssignmentDiagnostic> diagnostics(const DockState& state) const;
    std::string assignmentLabel(const ScreenAssignment& assignment,
                                const std::optional<DisplayIdentitySnapshot>& snapshot,
                                const std::vector<KnownScreen>& known) const;
    std::string summary(const DockState& state) const;

    void assignScreen(const Uuid& dock, const std::string& fingerprint, const std::string& label,
                      const std::optional<std::string>& instanceKey);
    void removeScreenAssignment(std::ptrdiff_t index, const Uuid& dock);
    void removeAllScreenAssignments(const Uuid& dock);
    void forgetScreen(const std::string& fingerprint);
    std::vector<std::string> dockNames(const std::string& fingerprint) const;
    void repairScreenAssignment(std::ptrdiff_t index, const Uuid& dock, const std::string& replacement,
                                const std::optional<std::string>& replacementInstanceKey);
    void repairScreenAssignment(std::ptrdiff_t index, CustomWindow& window, const std::string& replacement,
                                const std::optional<std::string>& replacementInstanceKey);

    // The identity of a connected screen as one line for reports.
    std::string identityLine(const DisplayIdentitySnapshot& snapshot) const;

  private:
    DisplayIdentitySnapshot snapshotOf(const platform::ScreenInfo& screen) const;
    void finish();

    DockContext& context_;
    const ScreenResolving& screens_;
    KnownScreenRegistry& registry_;
    const platform::Clock& clock_;
};

}  // namespace wharfside
