#pragma once

#include <QMetaObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "displays/DisplayIdentitySnapshot.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/RawEnum.h"
#include "platform/Scheduler.h"

namespace wharfside {

namespace platform {
class DisplayReconfigurations;
class PowerEvents;
class Screens;
}  // namespace platform

struct DockContext;
class KnownScreenRegistry;

// Why a reconciliation was asked for: the display server's report of a changed output, CRTC or
// screen; the desktop's notice that the screens changed; the service's own look after an unsettled
// one; the system waking.
enum class ScreenReconciliationReason {
    coreGraphicsReconfiguration,
    appKitScreenParametersChanged,
    snapshotUnsettledFollowUp,
    systemWake
};

template <>
struct EnumTraits<ScreenReconciliationReason> {
    using R = ScreenReconciliationReason;
    static constexpr std::string_view name = "ScreenReconciliationReason";
    static constexpr std::pair<R, std::string_view> cases[] = {
        {R::coreGraphicsReconfiguration, "coreGraphicsReconfiguration"},
        {R::appKitScreenParametersChanged, "appKitScreenParametersChanged"},
        {R::snapshotUnsettledFollowUp, "snapshotUnsettledFollowUp"},
        {R::systemWake, "systemWake"}};
};

// Brings every dock back to its own display after displays change or the machine wakes. A change
// is reported several times and through three sources; each report becomes one debounced request
// (1.25 s, shrinking so that the first look comes no later than 4 s after the burst began). A look
// compares the signature of the connected screens with the previous look's; only when two looks
// agree does it reconcile, once: registers the connected screens, returns docks to their preferred
// screens (pass A), hides or moves docks whose screens are gone (pass B), reveals auto-hidden docks
// whose screen is back (pass C), lets the delegate reconcile, asks for a geometry pass and saves.
// Every request stamps the delegate's time of the latest screen change. Main thread.
class ScreenConfigurationService {
  public:
    static constexpr double kReconciliationDelay = 1.25;
    static constexpr double kMaxReconciliationSettleWindow = 4.0;

    struct Collaborators {
        // The docks and the delegate, the connected screens and the position validation.
        DockContext& dock;
        // Times the debounce.
        platform::Scheduler& scheduler;
        // Stamps the delegate's time of the latest screen change.
        const platform::Clock& clock;
        // The three sources; each may be absent.
        platform::DisplayReconfigurations* reconfigurations = nullptr;
        platform::Screens* screens = nullptr;
        platform::PowerEvents* power = nullptr;
        // Registers the connected screens before the docks are reconciled; none skips that.
        KnownScreenRegistry* registry = nullptr;
    };

    explicit ScreenConfigurationService(Collaborators collaborators);
    ~ScreenConfigurationService();
    ScreenConfigurationService(const ScreenConfigurationService&) = delete;
    ScreenConfigurationService& operator=(const ScreenConfigurationService&) = delete;

    // Listens to the three sources; nothing when it already does. The display server's reports, once
    // listened to, stay so: one that arrives after the stop still schedules a reconciliation.
    void startMonitoring();
    // Stops listening to the desktop's screen notices and the wake; nothing when not monitoring.
    void stopMonitoring();
    bool isMonitoring() const { return isMonitoring_; }

    void handleDisplayReconfiguration(std::uint32_t display, std::uint32_t flags);
    void screenParametersChanged();
    void systemDidWake();

    // Replaces the pending reconciliation by one for this reason, after the debounce delay.
    void scheduleReconciliation(ScreenReconciliationReason reason);
    // One look: reconciles when the screens show the same signature as at the previous look, else
    // looks again later.
    void runSettledReconciliation(ScreenReconciliationReason reason);
    bool hasPendingReconciliation() const { return pendingReconciliation_.isPending(); }

    // One entry per connected screen, sorted.
    std::vector<std::string> currentScreenSnapshotSignature() const;
    // Fourteen fields joined with "|".
    static std::string snapshotSignature(const DisplayIdentitySnapshot& snapshot);

    void returnDocksToPreferredScreens();
    void handleDocksWithUnavailableScreens();
    void clearAutohideAfterScreenChange();
    // The connected screen a preferred screen id (with its fingerprint and instance key) names.
    std::optional<platform::ScreenInfo> screen(const std::string& preferredID,
                                               const std::optional<std::string>& fingerprint,
                                               const std::optional<std::string>& instanceKey) const;

  private:
    void reconcile(ScreenReconciliationReason reason);

    Collaborators c_;
    platform::Log log_{"ScreenConfiguration"};
    bool isMonitoring_ = false;
    platform::Scheduler::Task pendingReconciliation_;
    std::optional<double> reconciliationStartedAt_;
    std::optional<std::vector<std::string>> lastScreenSnapshotSignature_;
    QMetaObject::Connection reconfigurationObserver_;
    std::vector<QMetaObject::Connection> observers_;
    std::shared_ptr<ScreenConfigurationService*> self_;
};

}  // namespace wharfside
