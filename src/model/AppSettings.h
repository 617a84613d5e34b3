#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DockNotifications.h"
#include "FolderOpenerPreference.h"
#include "SettingsOptions.h"
#include "platform/Date.h"
#include "platform/Keychain.h"
#include "platform/Range.h"

namespace wharfside {

class NativeDockManager;

namespace platform {
class LoginItems;
class NotificationCenter;
class UserDefaults;
}  // namespace platform

// How the application presents itself; the application implements it (the activation policy and
// the status-bar item of the menu bar service).
class AppPresentation {
  public:
    enum class ActivationPolicy { regular, accessory };
    virtual ~AppPresentation() = default;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual void showStatusItem() = 0;
    virtual void hideStatusItem() = 0;
};

// The application-wide settings. Each is read once from the user defaults (with its default),
// and every assignment, also of an unchanged value, writes it back at once and runs its side
// effect: a notification, the activation mode, the system Dock's settings, the login item.
class AppSettings : public QObject {
    Q_OBJECT

  public:
    // Every setting, in declaration order.
    enum class Setting {
        launchAtLogin,
        appMode,
        showManagementWindowOnLaunch,
        leftClickBehavior,
        folderOpenerPreference,
        disableMagneticSnapping,
        respectDockSpace,
        respectDockSpaceActiveOnDrag,
        disableNativeMacOSDock,
        accessibilityPermissionBannerSuppressed,
        enableDockHoverWindowPreviews,
        previewShowCurrentSpaceOnly,
        previewIncludeHiddenWindows,
        previewIncludeMinimizedWindows,
        previewGroupAppInstances,
        previewKeepOnAppTerminate,
        previewHoverDelay,
        previewSortOrder,
        previewBufferDistance,
        excludedAppNames,
        windowTitleFilters,
        customAppDirectories,
        previewWidth,
        previewHeight,
        lockAspectRatio,
        allowDynamicImageSizing,
        showAppName,
        appNameStyle,
        showAppIconOnly,
        dockPreviewControlPosition,
        showWindowTitle,
        windowTitleVisibility,
        disableDockStyleTitles,
        disableDockStyleTrafficLights,
        useEmbeddedDockPreviewElements,
        previewMaxRows,
        previewMaxColumns,
        disableImagePreview,
        compactModeTitleFormat,
        compactModeItemSize,
        compactModeHideTrafficLights,
        dockPreviewCompactThreshold,
        hoverWindowOpenDelay,
        useDelayOnlyForInitialOpen,
        fadeOutDuration,
        preventPreviewReentryDuringFadeOut,
        inactivityTimeout,
        windowProcessingDebounceInterval,
        preventDockHide,
        raisedWindowLevel,
        windowImageCaptureQuality,
        screenCaptureCacheLifespan,
        windowPreviewImageScale,
        preferredDockMapping,
        hasStripeAPIKey,
        stripeAPIKeyLastUpdated,
    };
    Q_ENUM(Setting)
    static constexpr int kSettingCount = 56;

    // The user-defaults key of a setting; nothing for hasStripeAPIKey, which the keychain holds.
    static std::optional<std::string_view> key(Setting setting);

    static constexpr const char* kDockConfigurationChanged = DockNotifications::dockConfigurationChanged;
    static constexpr const char* kDockHoverPreviewsSettingChanged =
        DockNotifications::dockHoverPreviewsSettingChanged;
    static constexpr const char* kStripeIntegrationStatusDidChange = "StripeIntegrationStatusDidChange";
    static constexpr const char* kStripeKeychainAccount = "kbeatl_vjz_rku_ugtoob";
    static constexpr const char* kSettingsVersionKey = "appSettingsVersion";
    static constexpr std::int64_t kCurrentSettingsVersion = 1;

    // What the keyring says of the account's item (platform/Keychain.h).
    using KeychainAnswer = std::function<void(platform::KeychainPresence presence)>;
    // Asks the keyring and gives the answer, at once or later on the main thread; never waits.
    using KeychainQuery = std::function<void(const std::string& account, KeychainAnswer answer)>;

    struct Collaborators {
        platform::UserDefaults& defaults;
        platform::NotificationCenter& notifications;
        KeychainQuery keychainContains;
        NativeDockManager& nativeDock;
        platform::LoginItems& loginItems;
    };

    // Migrates the stored settings, reads them, and tidies the legacy keys; no side effect runs
    // and nothing is posted.
    explicit AppSettings(Collaborators collaborators, QObject* parent = nullptr);
    // Created on first use, never released, with the login items given by setSharedLoginItems and
    // the shared system dock manager; throws std::logic_error before there are login items.
    static AppSettings& shared();
    // The login items of this desktop, given once at start-up before shared() is first used. Throws
    // std::logic_error once the shared settings exist.
    static void setSharedLoginItems(std::shared_ptr<platform::LoginItems> loginItems);

    // The parts the application plugs in once it runs. Without a presentation the activation mode
    // is only announced; without a renormaliser (no application delegate yet) notch docks are left.
    void setPresentation(AppPresentation* presentation) { presentation_ = presentation; }
    void setNotchDockRenormalizer(std::function<void()> renormalize) {
        renormalizeNotchDocks_ = std::move(renormalize);
    }
    // The keychain asked from now on; the key's presence is asked again at once, as at creation: an
    // answer given at once is announced to nobody, a later one like any change, and the stored date
    // is left as it is (a keyring still locked at launch must not cost the user that date).
    void setKeychainQuery(KeychainQuery query);

    // Reading.
    bool launchAtLogin() const { return launchAtLogin_; }
    const std::string& appMode() const { return appMode_; }
    bool showManagementWindowOnLaunch() const { return showManagementWindowOnLaunch_; }
    LeftClickBehavior leftClickBehavior() const { return leftClickBehavior_; }
    const FolderOpenerPreference& folderOpenerPreference() const { return folderOpenerPreference_; }
    bool disableMagneticSnapping() const { return disableMagneticSnapping_; }
    bool respectDockSpace() const { return respectDockSpace_; }
    bool respectDockSpaceActiveOnDrag() const { return respectDockSpaceActiveOnDrag_; }
    // Whether notch docks may take the bottom edge. (Its stored name is older: no dock of this
    // desktop's is hidden by it.)
    bool disableNativeMacOSDock() const { return disableNativeMacOSDock_; }
    // The setting as the pages name it.
    static constexpr const char* kBottomEdgeTitle = "Let notch docks use the bottom edge";
    static constexpr const char* kBottomEdgeSubtitle =
        "Wharfside does not hide the desktop's own dock or panels: turn this on where the bottom edge is "
        "free";
    bool accessibilityPermissionBannerSuppressed() const { return accessibilityPermissionBannerSuppressed_; }
    bool enableDockHoverWindowPreviews() const { return enableDockHoverWindowPreviews_; }
    bool previewShowCurrentSpaceOnly() const { return previewShowCurrentSpaceOnly_; }
    bool previewIncludeHiddenWindows() const { return previewIncludeHiddenWindows_; }
    bool previewIncludeMinimizedWindows() const { return previewIncludeMinimizedWindows_; }
    bool previewGroupAppInstances() const { return previewGroupAppInstances_; }
    bool previewKeepOnAppTerminate() const { return previewKeepOnAppTerminate_; }
    // What the App Previews page offers; stored values are held to it when read.
    static constexpr Range<double> kPreviewHoverDelayRange{0, 1};
    static constexpr Range<double> kPreviewDistanceRange{4, 32};
    static constexpr Range<double> kPreviewWidthRange{100, 600};
    static constexpr Range<double> kPreviewHeightRange{60, 400};
    static constexpr Range<std::int64_t> kPreviewGridRange{1, 8};
    static constexpr Range<std::int64_t> kCompactThresholdRange{0, 20};
    static constexpr Range<double> kInactivityTimeoutRange{0.05, 1};
    static constexpr Range<double> kFadeOutDurationRange{0, 2};
    double previewHoverDelay() const { return previewHoverDelay_; }
    PreviewSortOrder previewSortOrder() const { return previewSortOrder_; }
    double previewBufferDistance() const { return previewBufferDistance_; }
    const std::vector<std::string>& excludedAppNames() const { return excludedAppNames_; }
    const std::vector<std::string>& windowTitleFilters() const { return windowTitleFilters_; }
    const std::vector<std::string>& customAppDirectories() const { return customAppDirectories_; }
    double previewWidth() const { return previewWidth_; }
    double previewHeight() const { return previewHeight_; }
    bool lockAspectRatio() const { return lockAspectRatio_; }
    bool allowDynamicImageSizing() const { return allowDynamicImageSizing_; }
    bool showAppName() const { return showAppName_; }
    AppNameStyle appNameStyle() const { return appNameStyle_; }
    bool showAppIconOnly() const { return showAppIconOnly_; }
    PreviewControlPosition dockPreviewControlPosition() const { return dockPreviewControlPosition_; }
    bool showWindowTitle() const { return showWindowTitle_; }
    WindowTitleVisibility windowTitleVisibility() const { return windowTitleVisibility_; }
    bool disableDockStyleTitles() const { return disableDockStyleTitles_; }
    bool disableDockStyleTrafficLights() const { return disableDockStyleTrafficLights_; }
    bool useEmbeddedDockPreviewElements() const { return useEmbeddedDockPreviewElements_; }
    std::int64_t previewMaxRows() const { return previewMaxRows_; }
    std::int64_t previewMaxColumns() const { return previewMaxColumns_; }
    bool disableImagePreview() const { return disableImagePreview_; }
    CompactModeTitleFormat compactModeTitleFormat() const { return compactModeTitleFormat_; }
    CompactModeItemSize compactModeItemSize() const { return compactModeItemSize_; }
    bool compactModeHideTrafficLights() const { return compactModeHideTrafficLights_; }
    std::int64_t dockPreviewCompactThreshold() const { return dockPreviewCompactThreshold_; }
    double hoverWindowOpenDelay() const { return hoverWindowOpenDelay_; }
    bool useDelayOnlyForInitialOpen() const { return useDelayOnlyForInitialOpen_; }
    double fadeOutDuration() const { return fadeOutDuration_; }
    bool preventPreviewReentryDuringFadeOut() const { return preventPreviewReentryDuringFadeOut_; }
    double inactivityTimeout() const { return inactivityTimeout_; }
    double windowProcessingDebounceInterval() const { return windowProcessingDebounceInterval_; }
    bool preventDockHide() const { return preventDockHide_; }
    bool raisedWindowLevel() const { return raisedWindowLevel_; }
    WindowImageCaptureQuality windowImageCaptureQuality() const { return windowImageCaptureQuality_; }
    double screenCaptureCacheLifespan() const { return screenCaptureCacheLifespan_; }
    double windowPreviewImageScale() const { return windowPreviewImageScale_; }
    const std::map<std::string, std::string>& preferredDockMapping() const { return preferredDockMapping_; }
    // Whether the key is kept in the keyring: readable now, or there behind a locked keyring. A
    // keyring that does not answer changes nothing of what was known.
    bool hasStripeAPIKey() const { return hasStripeAPIKey_; }
    // What the keyring said of the key when last asked; `unavailable` until it answered. Announced as
    // a change of hasStripeAPIKey.
    platform::KeychainPresence stripeAPIKeyPresence() const { return stripeAPIKeyPresence_; }
    // Whether the key may be there: not known to be absent. Widgets then read it, and say why when
    // they cannot.
    bool mayHaveStripeAPIKey() const {
        return hasStripeAPIKey_ || stripeAPIKeyPresence_ != platform::KeychainPresence::absent;
    }
    const std::optional<Date>& stripeAPIKeyLastUpdated() const { return stripeAPIKeyLastUpdated_; }

    // Assigning. A changed list or map is assigned whole.
    void setLaunchAtLogin(bool v) { assign(launchAtLogin_, Setting::launchAtLogin, v); }
    void setAppMode(std::string v) { assign(appMode_, Setting::appMode, std::move(v)); }
    void setShowManagementWindowOnLaunch(bool v) {
        assign(showManagementWindowOnLaunch_, Setting::showManagementWindowOnLaunch, v);
    }
    void setLeftClickBehavior(LeftClickBehavior v) {
        assign(leftClickBehavior_, Setting::leftClickBehavior, v);
    }
    void setFolderOpenerPreference(FolderOpenerPreference v) {
        assign(folderOpenerPreference_, Setting::folderOpenerPreference, std::move(v));
    }
    void setDisableMagneticSnapping(bool v) {
        assign(disableMagneticSnapping_, Setting::disableMagneticSnapping, v);
    }
    void setRespectDockSpace(bool v) { assign(respectDockSpace_, Setting::respectDockSpace, v); }
    void setRespectDockSpaceActiveOnDrag(bool v) {
        assign(respectDockSpaceActiveOnDrag_, Setting::respectDockSpaceActiveOnDrag, v);
    }
    void setDisableNativeMacOSDock(bool v) {
        assign(disableNativeMacOSDock_, Setting::disableNativeMacOSDock, v);
    }
    void setAccessibilityPermissionBannerSuppressed(bool v) {
        assign(accessibilityPermissionBannerSuppressed_, Setting::accessibilityPermissionBannerSuppressed, v);
    }
    void setEnableDockHoverWindowPreviews(bool v) {
        assign(enableDockHoverWindowPreviews_, Setting::enableDockHoverWindowPreviews, v);
    }
    void setPreviewShowCurrentSpaceOnly(bool v) {
        assign(previewShowCurrentSpaceOnly_, Setting::previewShowCurrentSpaceOnly, v);
    }
    void setPreviewIncludeHiddenWindows(bool v) {
        assign(previewIncludeHiddenWindows_, Setting::previewIncludeHiddenWindows, v);
    }
    void setPreviewIncludeMinimizedWindows(bool v) {
        assign(previewIncludeMinimizedWindows_, Setting::previewIncludeMinimizedWindows, v);
    }
    void setPreviewGroupAppInstances(bool v) {
        assign(previewGroupAppInstances_, Setting::previewGroupAppInstances, v);
    }
    void setPreviewKeepOnAppTerminate(bool v) {
        assign(previewKeepOnAppTerminate_, Setting::previewKeepOnAppTerminate, v);
    }
    void setPreviewHoverDelay(double v) { assign(previewHoverDelay_, Setting::previewHoverDelay, v); }
    void setPreviewSortOrder(PreviewSortOrder v) { assign(previewSortOrder_, Setting::previewSortOrder, v); }
    void setPreviewBufferDistance(double v) {
        assign(previewBufferDistance_, Setting::previewBufferDistance, v);
    }
    void setExcludedAppNames(std::vector<std::string> v) {
        assign(excludedAppNames_, Setting::excludedAppNames, std::move(v));
    }
    void setWindowTitleFilters(std::vector<std::string> v) {
        assign(windowTitleFilters_, Setting::windowTitleFilters, std::move(v));
    }
    void setCustomAppDirectories(std::vector<std::string> v) {
        assign(customAppDirectories_, Setting::customAppDirectories, std::move(v));
    }
    void setPreviewWidth(double v) { assign(previewWidth_, Setting::previewWidth, v); }
    void setPreviewHeight(double v) { assign(previewHeight_, Setting::previewHeight, v); }
    void setLockAspectRatio(bool v) { assign(lockAspectRatio_, Setting::lockAspectRatio, v); }
    void setAllowDynamicImageSizing(bool v) {
        assign(allowDynamicImageSizing_, Setting::allowDynamicImageSizing, v);
    }
    void setShowAppName(bool v) { assign(showAppName_, Setting::showAppName, v); }
    void setAppNameStyle(AppNameStyle v) { assign(appNameStyle_, Setting::appNameStyle, v); }
    void setShowAppIconOnly(bool v) { assign(showAppIconOnly_, Setting::showAppIconOnly, v); }
    void setDockPreviewControlPosition(PreviewControlPosition v) {
        assign(dockPreviewControlPosition_, Setting::dockPreviewControlPosition, v);
    }
    void setShowWindowTitle(bool v) { assign(showWindowTitle_, Setting::showWindowTitle, v); }
    void setWindowTitleVisibility(WindowTitleVisibility v) {
        assign(windowTitleVisibility_, Setting::windowTitleVisibility, v);
    }
    void setDisableDockStyleTitles(bool v) {
        assign(disableDockStyleTitles_, Setting::disableDockStyleTitles, v);
    }
    void setDisableDockStyleTrafficLights(bool v) {
        assign(disableDockStyleTrafficLights_, Setting::disableDockStyleTrafficLights, v);
    }
    void setUseEmbeddedDockPreviewElements(bool v) {
        assign(useEmbeddedDockPreviewElements_, Setting::useEmbeddedDockPreviewElements, v);
    }
    void setPreviewMaxRows(std::int64_t v) { assign(previewMaxRows_, Setting::previewMaxRows, v); }
    void setPreviewMaxColumns(std::int64_t v) { assign(previewMaxColumns_, Setting::previewMaxColumns, v); }
    void setDisableImagePreview(bool v) { assign(disableImagePreview_, Setting::disableImagePreview, v); }
    void setCompactModeTitleFormat(CompactModeTitleFormat v) {
        assign(compactModeTitleFormat_, Setting::compactModeTitleFormat, v);
    }
    void setCompactModeItemSize(CompactModeItemSize v) {
        assign(compactModeItemSize_, Setting::compactModeItemSize, v);
    }
    void setCompactModeHideTrafficLights(bool v) {
        assign(compactModeHideTrafficLights_, Setting::compactModeHideTrafficLights, v);
    }
    void setDockPreviewCompactThreshold(std::int64_t v) {
        assign(dockPreviewCompactThreshold_, Setting::dockPreviewCompactThreshold, v);
    }
    void setHoverWindowOpenDelay(double v) {
        assign(hoverWindowOpenDelay_, Setting::hoverWindowOpenDelay, v);
    }
    void setUseDelayOnlyForInitialOpen(bool v) {
        assign(useDelayOnlyForInitialOpen_, Setting::useDelayOnlyForInitialOpen, v);
    }
    void setFadeOutDuration(double v) { assign(fadeOutDuration_, Setting::fadeOutDuration, v); }
    void setPreventPreviewReentryDuringFadeOut(bool v) {
        assign(preventPreviewReentryDuringFadeOut_, Setting::preventPreviewReentryDuringFadeOut, v);
    }
    void setInactivityTimeout(double v) { assign(inactivityTimeout_, Setting::inactivityTimeout, v); }
    void setWindowProcessingDebounceInterval(double v) {
        assign(windowProcessingDebounceInterval_, Setting::windowProcessingDebounceInterval, v);
    }
    void setPreventDockHide(bool v) { assign(preventDockHide_, Setting::preventDockHide, v); }
    void setRaisedWindowLevel(bool v) { assign(raisedWindowLevel_, Setting::raisedWindowLevel, v); }
    void setWindowImageCaptureQuality(WindowImageCaptureQuality v) {
        assign(windowImageCaptureQuality_, Setting::windowImageCaptureQuality, v);
    }
    void setScreenCaptureCacheLifespan(double v) {
        assign(screenCaptureCacheLifespan_, Setting::screenCaptureCacheLifespan, v);
    }
    void setWindowPreviewImageScale(double v) {
        assign(windowPreviewImageScale_, Setting::windowPreviewImageScale, v);
    }
    void setPreferredDockMapping(std::map<std::string, std::string> v) {
        assign(preferredDockMapping_, Setting::preferredDockMapping, std::move(v));
    }
    void setHasStripeAPIKey(bool v);
    void setStripeAPIKeyLastUpdated(std::optional<Date> v) {
        assign(stripeAPIKeyLastUpdated_, Setting::stripeAPIKeyLastUpdated, std::move(v));
    }

    // Applies appMode to the running application from a later pass of the main event loop.
    void applyAppMode();
    // Hides the system Dock again after a start when disableNativeMacOSDock is on.
    void reapplyNativeDockPreference();

    void markStripeAPIKeyStored(Date at);
    void markStripeAPIKeyRemoved();
    // Asks the keyring again; `answered`, when given, runs once the answer is in (on the main thread).
    void refreshStripeAPIKeyState(std::function<void()> answered = {});

    // Registers (true) or unregisters the application as a login item; reports on standard output.
    void applyLaunchAtLogin(bool enabled);
    // Whether the login item is there now, which after a failure differs from launchAtLogin.
    bool isLaunchAtLoginRegistered() const;
    // Why the last change of the login item failed; cleared when the next change begins.
    const std::optional<std::string>& launchAtLoginFailure() const { return launchAtLoginFailure_; }
    // Brings the stored settings to the current settings version, before any is read.
    void migrateSettingsIfNeeded();

    static LeftClickBehavior resolveLeftClickBehavior(const std::optional<std::string>& stored,
                                                      bool legacyToggle);
    // Absent, not data, or not readable: the file manager.
    static FolderOpenerPreference loadFolderOpenerPreference(const platform::UserDefaults& defaults);
    // Removes the key when the preference cannot be encoded.
    static void storeFolderOpenerPreference(const FolderOpenerPreference& preference,
                                            platform::UserDefaults& defaults);

  signals:
    // Before a setting takes its new value.
    void willChange(AppSettings::Setting setting);
    // After the value is in place, stored and its side effect has run.
    void didChange(AppSettings::Setting setting);

  private:
    template <class T>
    void assign(T& field, Setting setting, T value) {
        emit willChange(setting);
        field = std::move(value);
        writeValue(setting, field);
        runSideEffect(setting);
        emit didChange(setting);
    }
    // How each kind of value is stored under the setting's key.
    void writeValue(Setting setting, bool value);
    void writeValue(Setting setting, double value);
    void writeValue(Setting setting, std::int64_t value);
    void writeValue(Setting setting, const std::string& value);
    void writeValue(Setting setting, const std::vector<std::string>& value);
    void writeValue(Setting setting, CompactModeItemSize value);
    void writeValue(Setting setting, const FolderOpenerPreference& value);
    void writeValue(Setting setting, const std::map<std::string, std::string>& value);
    void writeValue(Setting setting, const std::optional<Date>& value);
    template <RawEnum E>
    void writeValue(Setting setting, E value) {
        writeValue(setting, std::string(toRaw(value)));
    }
    void readSettings();
    void runSideEffect(Setting setting);
    void applyAppModeNow();

    platform::UserDefaults& defaults_;
    platform::NotificationCenter& notifications_;
    // Asks whether the key is there and applies the answer, unless the flag was set since; the stored
    // date goes only when `forgetDate` and the keyring said that no item is there.
    void askKeychain(bool forgetDate, std::function<void()> answered = {});
    void setStripeAPIKeyPresence(platform::KeychainPresence presence);
    KeychainQuery keychainContains_;
    // Counts the questions and the flag's settings: an answer to an older question is dropped.
    std::uint64_t keyQuestion_ = 0;
    // While the query runs inside askKeychain from the constructor or setKeychainQuery.
    bool askingQuietly_ = false;
    NativeDockManager& nativeDock_;
    platform::LoginItems& loginItems_;
    AppPresentation* presentation_ = nullptr;
    std::function<void()> renormalizeNotchDocks_;
    std::optional<std::string> launchAtLoginFailure_;

    bool launchAtLogin_ = false;
    std::string appMode_ = "menuBarOnly";
    bool showManagementWindowOnLaunch_ = true;
    LeftClickBehavior leftClickBehavior_ = LeftClickBehavior::normal;
    FolderOpenerPreference folderOpenerPreference_ = FolderOpenerPreference::finder();
    bool disableMagneticSnapping_ = false;
    bool respectDockSpace_ = false;
    bool respectDockSpaceActiveOnDrag_ = false;
    bool disableNativeMacOSDock_ = false;
    bool accessibilityPermissionBannerSuppressed_ = false;
    bool enableDockHoverWindowPreviews_ = false;
    bool previewShowCurrentSpaceOnly_ = false;
    bool previewIncludeHiddenWindows_ = true;
    bool previewIncludeMinimizedWindows_ = true;
    bool previewGroupAppInstances_ = false;
    bool previewKeepOnAppTerminate_ = false;
    double previewHoverDelay_ = 0.2;
    PreviewSortOrder previewSortOrder_ = PreviewSortOrder::mostRecentFirst;
    double previewBufferDistance_ = 12.0;
    std::vector<std::string> excludedAppNames_;
    std::vector<std::string> windowTitleFilters_;
    std::vector<std::string> customAppDirectories_;
    double previewWidth_ = 300.0;
    double previewHeight_ = 187.5;
    bool lockAspectRatio_ = true;
    bool allowDynamicImageSizing_ = false;
    bool showAppName_ = true;
    AppNameStyle appNameStyle_ = AppNameStyle::defaultStyle;
    bool showAppIconOnly_ = false;
    PreviewControlPosition dockPreviewControlPosition_ = PreviewControlPosition::topLeading;
    bool showWindowTitle_ = true;
    WindowTitleVisibility windowTitleVisibility_ = WindowTitleVisibility::whenHoveringPreview;
    bool disableDockStyleTitles_ = false;
    bool disableDockStyleTrafficLights_ = false;
    bool useEmbeddedDockPreviewElements_ = false;
    std::int64_t previewMaxRows_ = 3;
    std::int64_t previewMaxColumns_ = 3;
    bool disableImagePreview_ = false;
    CompactModeTitleFormat compactModeTitleFormat_ = CompactModeTitleFormat::appNameAndTitle;
    CompactModeItemSize compactModeItemSize_ = CompactModeItemSize::medium;
    bool compactModeHideTrafficLights_ = false;
    std::int64_t dockPreviewCompactThreshold_ = 0;
    double hoverWindowOpenDelay_ = 0.2;
    bool useDelayOnlyForInitialOpen_ = false;
    double fadeOutDuration_ = 0.4;
    bool preventPreviewReentryDuringFadeOut_ = false;
    double inactivityTimeout_ = 0.2;
    double windowProcessingDebounceInterval_ = 0.3;
    bool preventDockHide_ = false;
    bool raisedWindowLevel_ = true;
    WindowImageCaptureQuality windowImageCaptureQuality_ = WindowImageCaptureQuality::nominal;
    double screenCaptureCacheLifespan_ = 60.0;
    double windowPreviewImageScale_ = 1.0;
    std::map<std::string, std::string> preferredDockMapping_;
    bool hasStripeAPIKey_ = false;
    platform::KeychainPresence stripeAPIKeyPresence_ = platform::KeychainPresence::unavailable;
    std::optional<Date> stripeAPIKeyLastUpdated_;
};

}  // namespace wharfside
