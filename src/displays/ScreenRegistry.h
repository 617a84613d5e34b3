#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "displays/KnownScreen.h"
#include "displays/ScreenIdentityConfidence.h"
#include "displays/ScreenIdentityRecord.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"

namespace wharfside {

namespace platform {
class Clock;
class NotificationCenter;
class UserDefaults;
}  // namespace platform

// A connected display whose identity is not accepted yet; kept in memory only.
struct PendingScreenRegistration {
    std::string pendingKey;
    std::string fingerprint;
    std::string baseFingerprint;
    std::string label;
    std::optional<std::string> detail;
    Date firstSeenAt;
    Date lastObservedAt;
    int observationCount = 1;

    friend bool operator==(const PendingScreenRegistration&, const PendingScreenRegistration&) = default;
};

// What the registry reads of one dock when it registers the docks' stored assignments.
struct DockScreenBinding {
    struct Assignment {
        std::string fingerprint;
        std::optional<std::string> label;
    };
    std::vector<Assignment> assignments;
    std::optional<std::string> preferredScreenID;
    std::optional<std::string> preferredScreenName;
    std::optional<std::string> preferredScreenFingerprint;
    std::optional<std::string> preferredScreenInstanceKey;
};

// Every display the application has seen, across launches: a label per fingerprint (the label
// registry), the base key of each heuristic fingerprint, and one identity record per physical display
// gathering the fingerprints, labels and connections it has been known by. Kept in the user defaults.
//
// Terms: a screen's fingerprint is its EDID fingerprint key ("edid-v1:" or "heuristic-"); it answers to
// each of its fingerprint aliases; its base key is its fingerprint when that is an EDID one, else its
// "heuristic-v1:" key; eligible screens are the physical displays. The canonical fingerprint of a
// fingerprint is the fingerprint of the one eligible screen that answers to it, else itself.
//
// Operations report whether they changed anything. The outermost ones (registration, the rows'
// renaming, confirming and forgetting, registering stored assignments) save and post
// "wharfSide.screenRegistryChanged"; adding an alias saves by itself; the start-up passes save without
// posting. Main thread only.
class ScreenRegistry {
  public:
    static constexpr const char* kUserDefaultsKey = "com.wharfSide.screenRegistry";
    static constexpr const char* kBaseRegistryDefaultsKey = "com.wharfSide.screenRegistry.baseIdentity";
    static constexpr const char* kIdentityRegistryDefaultsKey = "com.wharfSide.screenIdentityRegistry.v2";
    // Identity data that did not decode is kept here before a save replaces it.
    static constexpr const char* kUnreadableIdentityRegistryDefaultsKey =
        "com.wharfSide.screenIdentityRegistry.v2.unreadable";
    static constexpr const char* kChangedNotification = "wharfSide.screenRegistryChanged";
    static constexpr double kPendingFollowUpDelay = 2.5;
    static constexpr int kPendingAcceptanceThreshold = 3;
    static constexpr double kPendingAcceptanceTimeout = 8.0;
    static constexpr std::size_t kMaxInstanceAnchors = 12;

    struct Collaborators {
        const platform::Screens& screens;
        platform::UserDefaults& defaults;
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        const platform::Clock& clock;
    };

    // Loads (with the legacy import), corrects stored labels and registers the connected screens.
    explicit ScreenRegistry(const Collaborators& collaborators);
    ~ScreenRegistry();
    ScreenRegistry(const ScreenRegistry&) = delete;
    ScreenRegistry& operator=(const ScreenRegistry&) = delete;

    // The stored state.
    const std::map<std::string, std::string>& registry() const { return registry_; }
    const std::map<std::string, std::string>& heuristicBaseRegistry() const { return heuristicBaseRegistry_; }
    const std::map<std::string, ScreenIdentityRecord>& identityRecords() const { return identityRecords_; }
    const std::map<std::string, PendingScreenRegistration>& pendingRegistrations() const {
        return pendingRegistrations_;
    }

    void load();
    void save();

    // The store's primitives.
    std::optional<std::string> recordKey(const std::string& fingerprint) const;
    bool upsertIdentityRecord(const std::string& fingerprint, const std::set<std::string>& aliases,
                              const std::optional<std::string>& baseFingerprint,
                              const std::optional<std::string>& label, const platform::ScreenInfo* screen,
                              bool isUserConfirmed, bool isHiddenFromPicker,
                              const std::optional<std::string>& reason);
    bool addAlias(const std::string& alias, const std::string& canonical, ScreenResolutionReason reason);
    bool updateBaseIdentity(const std::optional<std::string>& base, const std::string& fingerprint);
    std::optional<platform::ScreenInfo> uniqueEligibleScreen(const std::string& fingerprint) const;
    // The connected screen a stored fingerprint names, helped by a dock's preferred screen id and
    // instance key. Changes nothing.
    std::optional<platform::ScreenInfo> connectedScreen(const std::string& fingerprint,
                                                        const std::optional<std::string>& preferredID,
                                                        const std::optional<std::string>& instanceKey) const;

    // Labels: generated names, descriptive names, names fit to show for a screen, picker entries.
    static bool isGenericLabel(const std::string& label);
    static bool isDescriptiveLabel(const std::string& label);
    bool isUsableLabel(const std::string& label, const platform::ScreenInfo& screen) const;
    static bool isPickerCandidate(const std::string& label, const std::set<std::string>& systemLabels,
                                  bool isHiddenFromPicker, bool requiresSpecificLabel);
    std::string preferredLabel(const platform::ScreenInfo& screen, const std::string& fingerprint,
                               const std::vector<std::pair<std::string, std::string>>& candidates) const;
    // Label-registry entries under heuristic keys of the same display, while no twin shares its base key.
    std::vector<std::pair<std::string, std::string>> preservableHeuristicAliases(
        const platform::ScreenInfo& screen, const std::string& fingerprint) const;
    void migrateLegacyAliases();
    void correctBuiltInLabels();

    // Matching and the docks' stored assignments.
    // The trimmed fingerprint first, then the others recorded for the same display; empty when blank.
    std::vector<std::string> equivalentFingerprints(const std::string& fingerprint) const;
    bool hasLegacyEntry(const platform::ScreenInfo& screen) const;
    bool refreshRegistration(const platform::ScreenInfo& screen, const std::string& fingerprint,
                             const std::string& label, bool hideStaleAliases);
    bool hideStaleGenericAliases(const platform::ScreenInfo& screen, const std::string& fingerprint);
    bool migrateFingerprint(const std::string& oldFingerprint, const std::string& newFingerprint,
                            const std::optional<std::string>& label, const platform::ScreenInfo& screen);
    // Registers the docks' stored assignments; changes no dock. True when the registry changed.
    bool registerStoredAssignments(const std::vector<DockScreenBinding>& docks);
    void importLegacyRegistry();
    std::string pendingKey(const platform::ScreenInfo& screen) const;
    bool dropPendingRegistrations(const std::set<std::string>& keeping);
    void schedulePendingFollowUp();

    // Registration and the rows of screen pickers.
    void autoRegisterConnectedScreens();
    std::vector<KnownScreen> knownScreens() const;
    void setUserLabel(const std::string& label, const std::string& fingerprint);
    std::optional<std::string> label(const std::string& fingerprint) const;
    bool addUserConfirmedAlias(const std::string& storedFingerprint, const platform::ScreenInfo& screen,
                               const std::optional<std::string>& label);
    void forgetScreen(const std::string& fingerprint);

  private:
    using Screens = std::vector<platform::ScreenInfo>;

    Screens connected() const;
    bool isEligible(const platform::ScreenInfo& screen, const Screens& all) const;
    std::string canonicalFingerprint(const std::string& fingerprint) const;
    std::optional<platform::ScreenInfo> resolveScreen(const std::optional<std::string>& preferredID,
                                                      const std::optional<std::string>& instanceKey) const;
    bool isLowConfidence(const platform::ScreenInfo& screen, const std::string& fingerprint) const;
    std::string identitySummary(const platform::ScreenInfo& screen, const Screens& all) const;
    ScreenInstanceAnchor instanceAnchor(const platform::ScreenInfo& screen, const Screens& all) const;
    std::string registeredCanonical(const std::string& fingerprint, const std::optional<std::string>& idHint,
                                    const std::optional<std::string>& keyHint) const;
    void loadIdentityRecords();
    void keepUnreadableIdentityData(const std::string& data);
    void postChange();
    void log(const std::string& message) const;

    const platform::Screens& screens_;
    platform::UserDefaults& defaults_;
    platform::NotificationCenter& notifications_;
    platform::Scheduler& scheduler_;
    const platform::Clock& clock_;
    platform::Log log_{"ScreenRegistry"};

    std::map<std::string, std::string> registry_;
    std::map<std::string, std::string> heuristicBaseRegistry_;
    std::map<std::string, ScreenIdentityRecord> identityRecords_;
    std::map<std::string, PendingScreenRegistration> pendingRegistrations_;
    platform::Scheduler::Task pendingConfirmationWorkItem_;
};

}  // namespace wharfside
