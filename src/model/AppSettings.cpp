/*
 * Loads the application's settings from the user defaults, writes changes back and carries out
 * what a change entails, such as registering the login item or switching the app mode.
 * Construction migrates, reads every field with a default for unusable data, then asks the
 * keychain whether a Stripe key exists. Keychain answers may arrive late, so each question is
 * numbered and only the latest may alter the state. The shared instance needs its login items
 * handed over before its first use.
 */
#include "AppSettings.h"

#include <QPointer>
#include <array>
#include <stdexcept>

#include "NativeDockManager.h"
#include "platform/DecodeError.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/LoginItems.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace wharfside {

namespace {

using platform::UserDefaults;

// What the shared settings are made with; kept for the life of the process, like the settings.
struct SharedLoginItems {
    std::shared_ptr<platform::LoginItems> loginItems;
    // Set once the shared settings exist. They hold a reference to the login items, so replacing
    // the pointer after that could leave them with a destroyed object.
    bool inUse = false;
};

SharedLoginItems& sharedLoginItems() {
    static SharedLoginItems loginItems;
    return loginItems;
}

// Indexed by the numeric value of Setting, so the order here must match the enumerators exactly.
// An entry inserted in one place only shifts each later setting onto its neighbour's key. These
// texts are also the names under which users' values are already stored, so renaming one loses its
// saved value.
constexpr std::array<std::string_view, AppSettings::kSettingCount> kKeys = {
    "launchAtLogin",
    "appMode",
    "showManagementWindowOnLaunch",
    "leftClickBehavior",
    "folderOpenerPreference",
    "disableMagneticSnapping",
    "respectDockSpace",
    "respectDockSpaceActiveOnDrag",
    "disableNativeMacOSDock",
    "accessibilityPermissionBannerSuppressed",
    "enableDockHoverWindowPreviews",
    "previewShowCurrentSpaceOnly",
    "previewIncludeHiddenWindows",
    "previewIncludeMinimizedWindows",
    "previewGroupAppInstances",
    "previewKeepOnAppTerminate",
    "previewHoverDelay",
    "previewSortOrder",
    "previewBufferDistance",
    "excludedAppNames",
    "windowTitleFilters",
    "customAppDirectories",
    "previewWidth",
    "previewHeight",
    "lockAspectRatio",
    "allowDynamicImageSizing",
    "showAppName",
    "appNameStyle",
    "showAppIconOnly",
    "dockPreviewControlPosition",
    "showWindowTitle",
    "windowTitleVisibility",
    "disableDockStyleTitles",
    "disableDockStyleTrafficLights",
    "useEmbeddedDockPreviewElements",
    "previewMaxRows",
    "previewMaxColumns",
    "disableImagePreview",
    "compactModeTitleFormat",
    "compactModeItemSize",
    "compactModeHideTrafficLights",
    "dockPreviewCompactThreshold",
    "hoverWindowOpenDelay",
    "useDelayOnlyForInitialOpen",
    "fadeOutDuration",
    "preventPreviewReentryDuringFadeOut",
    "inactivityTimeout",
    "windowProcessingDebounceInterval",
    "preventDockHide",
    "raisedWindowLevel",
    "windowImageCaptureQuality",
    "screenCaptureCacheLifespan",
    "windowPreviewImageScale",
    "PreferredDockMapping",
    "",
    "StripeAPIKeyLastUpdated",
};

constexpr const char* kLegacyToggleKey = "leftClickTogglesWindowState";
constexpr const char* kHoverPreviewsMigrationKey = "enableDockHoverWindowPreviews";

const platform::Log settingsLog{"AppSettings"};

std::string keyText(AppSettings::Setting setting) {
    return std::string(kKeys[static_cast<std::size_t>(setting)]);
}

// Depends on enumerator order: whatever lies between the two ends counts as a hover preview
// setting. A new setting placed in that stretch will post the previews notification when it
// changes.
bool isHoverPreviewSetting(AppSettings::Setting setting) {
    return setting >= AppSettings::Setting::enableDockHoverWindowPreviews &&
           setting <= AppSettings::Setting::windowPreviewImageScale;
}

// The reading rules: a value of another kind, or a text that is no raw value, gives the default.
class Reader {
  public:
    explicit Reader(const UserDefaults& defaults) : defaults_(defaults) {}

    bool boolean(AppSettings::Setting s, bool fallback) const {
        return defaults_.boolValue(keyText(s)).value_or(fallback);
    }
    double number(AppSettings::Setting s, double fallback) const {
        return defaults_.doubleValue(keyText(s)).value_or(fallback);
    }
    // A stored number outside the range is pulled to the nearer end rather than replaced by the
    // default. The fallback passes through the same clamp.
    double number(AppSettings::Setting s, double fallback, Range<double> range) const {
        return range.clamp(number(s, fallback));
    }
    std::int64_t integer(AppSettings::Setting s, std::int64_t fallback) const {
        return defaults_.integer(keyText(s)).value_or(fallback);
    }
    std::int64_t integer(AppSettings::Setting s, std::int64_t fallback, Range<std::int64_t> range) const {
        return range.clamp(integer(s, fallback));
    }
    // Both a missing text and one that matches no case give the fallback, so a value written under
    // a name this enum lacks does no harm to the rest of the reading.
    template <RawEnum E>
    E option(AppSettings::Setting s, E fallback) const {
        const auto text = defaults_.string(keyText(s));
        if (!text) return fallback;
        return fromRaw<E>(*text).value_or(fallback);
    }
    // All or nothing: the array ["Mail", 3] gives an empty list, not one with "Mail" alone.
    std::vector<std::string> texts(AppSettings::Setting s) const {
        const auto value = defaults_.object(keyText(s));
        if (!value || !value->is_array()) return {};
        std::vector<std::string> result;
        for (const auto& element : *value) {
            if (!element.is_string()) return {};
            result.push_back(element.get<std::string>());
        }
        return result;
    }

  private:
    // Held by reference, so a Reader must not outlive the defaults it was given.
    const UserDefaults& defaults_;
};

// The mapping is stored as JSON bytes. Missing data, broken JSON, a value that is no object, or a
// single entry that is no string gives an empty map, never a partial one.
std::map<std::string, std::string> readDockMapping(const UserDefaults& defaults) {
    const auto data = defaults.data(keyText(AppSettings::Setting::preferredDockMapping));
    if (!data) return {};
    try {
        const Json value = parseJson(stringFromBytes(*data));
        if (!value.is_object()) return {};
        std::map<std::string, std::string> mapping;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!it.value().is_string()) return {};
            mapping.emplace(it.key(), it.value().get<std::string>());
        }
        return mapping;
    } catch (const DecodeError&) {
        return {};
    }
}

}  // namespace

std::optional<std::string_view> AppSettings::key(Setting setting) {
    // This flag follows from the keychain's answer and is not kept in the defaults, so it has no
    // key to offer.
    if (setting == Setting::hasStripeAPIKey) return std::nullopt;
    return kKeys[static_cast<std::size_t>(setting)];
}

AppSettings::AppSettings(Collaborators collaborators, QObject* parent)
    : QObject(parent),
      defaults_(collaborators.defaults),
      notifications_(collaborators.notifications),
      keychainContains_(std::move(collaborators.keychainContains)),
      nativeDock_(collaborators.nativeDock),
      loginItems_(collaborators.loginItems) {
    // Runs before the reading, so the fields are filled from defaults that are already migrated.
    migrateSettingsIfNeeded();
    readSettings();
    preferredDockMapping_ = readDockMapping(defaults_);
    // Quiet only while the question is being put. An answer given before askKeychain returns is
    // stored without signals or notifications; one that arrives later finds the flag false and is
    // announced.
    askingQuietly_ = true;
    askKeychain(false);
    askingQuietly_ = false;
    // Through the setter, so that a value of another kind under the key is cleared.
    setStripeAPIKeyLastUpdated(defaults_.date(keyText(Setting::stripeAPIKeyLastUpdated)));
    // Writes the resolved choice back, so a stored "cycleWindows" is replaced by the raw value of
    // the normal behaviour. It must come after readSettings, which still needs the old text.
    defaults_.set(keyText(Setting::leftClickBehavior), std::string(toRaw(leftClickBehavior_)));
    for (const char* legacy : {"cycleWindows", "rotateWindows", "normalLeftClickMultiWindowBehavior"})
        defaults_.remove(legacy);
}

void AppSettings::setSharedLoginItems(std::shared_ptr<platform::LoginItems> loginItems) {
    auto& shared = sharedLoginItems();
    // The shared settings hold on to the ones they were made with.
    if (shared.inUse) throw std::logic_error("The shared settings already have their login items");
    shared.loginItems = std::move(loginItems);
}

// Makes the settings on the first successful call and never destroys them, so the reference stays
// valid until the process ends.
AppSettings& AppSettings::shared() {
    auto& loginItems = sharedLoginItems();
    // Checked ahead of the static below, so a call that came too early can be repeated once the
    // login items are set.
    if (!loginItems.loginItems)
        throw std::logic_error("The shared settings are used before the program gave them login items");
    // The keychain service plugs its query in through setKeychainQuery once it exists.
    static AppSettings* settings =
        new AppSettings({platform::UserDefaults::standard(), platform::NotificationCenter::shared(),
                         [](const std::string&, const KeychainAnswer& answer) {
                             // Nothing is known of the keyring until the program plugs it in.
                             answer(platform::KeychainPresence::unavailable);
                         },
                         NativeDockManager::shared(), *loginItems.loginItems});
    // Marked only after construction has succeeded; if the constructor throws, the login items can
    // still be exchanged.
    loginItems.inUse = true;
    return *settings;
}

// Fills the fields directly, without signals, side effects or writing back. A new setting needs a
// line here, or it keeps its initial value whatever is stored.
void AppSettings::readSettings() {
    const Reader read(defaults_);
    using S = Setting;
    launchAtLogin_ = read.boolean(S::launchAtLogin, false);
    // Kept as raw text without checking it against the known modes; applyAppModeNow decides what
    // an unknown text means.
    appMode_ = defaults_.string(keyText(S::appMode)).value_or("menuBarOnly");
    showManagementWindowOnLaunch_ = read.boolean(S::showManagementWindowOnLaunch, true);
    leftClickBehavior_ = resolveLeftClickBehavior(defaults_.string(keyText(S::leftClickBehavior)),
                                                  defaults_.boolValue(kLegacyToggleKey).value_or(false));
    folderOpenerPreference_ = loadFolderOpenerPreference(defaults_);
    disableMagneticSnapping_ = read.boolean(S::disableMagneticSnapping, false);
    respectDockSpace_ = read.boolean(S::respectDockSpace, false);
    respectDockSpaceActiveOnDrag_ = read.boolean(S::respectDockSpaceActiveOnDrag, false);
    disableNativeMacOSDock_ = read.boolean(S::disableNativeMacOSDock, false);
    accessibilityPermissionBannerSuppressed_ =
        read.boolean(S::accessibilityPermissionBannerSuppressed, false);
    enableDockHoverWindowPreviews_ = read.boolean(S::enableDockHoverWindowPreviews, false);
    previewShowCurrentSpaceOnly_ = read.boolean(S::previewShowCurrentSpaceOnly, false);
    previewIncludeHiddenWindows_ = read.boolean(S::previewIncludeHiddenWindows, true);
    previewIncludeMinimizedWindows_ = read.boolean(S::previewIncludeMinimizedWindows, true);
    previewGroupAppInstances_ = read.boolean(S::previewGroupAppInstances, false);
    previewKeepOnAppTerminate_ = read.boolean(S::previewKeepOnAppTerminate, false);
    previewHoverDelay_ = read.number(S::previewHoverDelay, 0.2, kPreviewHoverDelayRange);
    previewSortOrder_ = read.option(S::previewSortOrder, PreviewSortOrder::mostRecentFirst);
    previewBufferDistance_ = read.number(S::previewBufferDistance, 12.0, kPreviewDistanceRange);
    excludedAppNames_ = read.texts(S::excludedAppNames);
    windowTitleFilters_ = read.texts(S::windowTitleFilters);
    customAppDirectories_ = read.texts(S::customAppDirectories);
    previewWidth_ = read.number(S::previewWidth, 300.0, kPreviewWidthRange);
    previewHeight_ = read.number(S::previewHeight, 187.5, kPreviewHeightRange);
    lockAspectRatio_ = read.boolean(S::lockAspectRatio, true);
    allowDynamicImageSizing_ = read.boolean(S::allowDynamicImageSizing, false);
    showAppName_ = read.boolean(S::showAppName, true);
    appNameStyle_ = read.option(S::appNameStyle, AppNameStyle::defaultStyle);
    showAppIconOnly_ = read.boolean(S::showAppIconOnly, false);
    dockPreviewControlPosition_ =
        read.option(S::dockPreviewControlPosition, PreviewControlPosition::topLeading);
    showWindowTitle_ = read.boolean(S::showWindowTitle, true);
    windowTitleVisibility_ =
        read.option(S::windowTitleVisibility, WindowTitleVisibility::whenHoveringPreview);
    disableDockStyleTitles_ = read.boolean(S::disableDockStyleTitles, false);
    disableDockStyleTrafficLights_ = read.boolean(S::disableDockStyleTrafficLights, false);
    useEmbeddedDockPreviewElements_ = read.boolean(S::useEmbeddedDockPreviewElements, false);
    previewMaxRows_ = read.integer(S::previewMaxRows, 3, kPreviewGridRange);
    previewMaxColumns_ = read.integer(S::previewMaxColumns, 3, kPreviewGridRange);
    disableImagePreview_ = read.boolean(S::disableImagePreview, false);
    compactModeTitleFormat_ = read.option(S::compactModeTitleFormat, CompactModeTitleFormat::appNameAndTitle);
    // Stored as an integer. A missing number, or one that stands for no item size, gives medium.
    const auto itemSize = defaults_.integer(keyText(S::compactModeItemSize));
    compactModeItemSize_ = (itemSize ? wharfside::compactModeItemSize(*itemSize) : std::nullopt)
                               .value_or(CompactModeItemSize::medium);
    compactModeHideTrafficLights_ = read.boolean(S::compactModeHideTrafficLights, false);
    dockPreviewCompactThreshold_ = read.integer(S::dockPreviewCompactThreshold, 0, kCompactThresholdRange);
    hoverWindowOpenDelay_ = read.number(S::hoverWindowOpenDelay, 0.2);
    useDelayOnlyForInitialOpen_ = read.boolean(S::useDelayOnlyForInitialOpen, false);
    fadeOutDuration_ = read.number(S::fadeOutDuration, 0.4, kFadeOutDurationRange);
    preventPreviewReentryDuringFadeOut_ = read.boolean(S::preventPreviewReentryDuringFadeOut, false);
    inactivityTimeout_ = read.number(S::inactivityTimeout, 0.2, kInactivityTimeoutRange);
    windowProcessingDebounceInterval_ = read.number(S::windowProcessingDebounceInterval, 0.3);
    preventDockHide_ = read.boolean(S::preventDockHide, false);
    raisedWindowLevel_ = read.boolean(S::raisedWindowLevel, true);
    windowImageCaptureQuality_ =
        read.option(S::windowImageCaptureQuality, WindowImageCaptureQuality::nominal);
    screenCaptureCacheLifespan_ = read.number(S::screenCaptureCacheLifespan, 60.0);
    windowPreviewImageScale_ = read.number(S::windowPreviewImageScale, 1.0);
}

// An explicit stored choice wins over the old toggle flag. With nothing stored, the flag decides:
// true gives toggleMinimize, false gives normal. A text that is no known behaviour falls back to
// the flag in the same way, while the two retired names give normal even when the flag is true.
LeftClickBehavior AppSettings::resolveLeftClickBehavior(const std::optional<std::string>& stored,
                                                        bool legacyToggle) {
    const auto legacy = legacyToggle ? LeftClickBehavior::toggleMinimize : LeftClickBehavior::normal;
    if (!stored) return legacy;
    // The retired window-cycling behaviours become a plain click.
    if (*stored == "cycleWindows" || *stored == "rotateWindows") return LeftClickBehavior::normal;
    return fromRaw<LeftClickBehavior>(*stored).value_or(legacy);
}

// Data that is missing or cannot be decoded gives the Finder, so a damaged preference does not
// stop the settings from loading.
FolderOpenerPreference AppSettings::loadFolderOpenerPreference(const platform::UserDefaults& defaults) {
    const auto data = defaults.data(keyText(Setting::folderOpenerPreference));
    if (!data) return FolderOpenerPreference::finder();
    try {
        return decodeJsonText<FolderOpenerPreference>(stringFromBytes(*data));
    } catch (const DecodeError&) {
        return FolderOpenerPreference::finder();
    }
}

// Stores the preference as JSON bytes, the form loadFolderOpenerPreference reads. On failure the
// key is removed, so no outdated choice stays behind.
void AppSettings::storeFolderOpenerPreference(const FolderOpenerPreference& preference,
                                              platform::UserDefaults& defaults) {
    const std::string key = keyText(Setting::folderOpenerPreference);
    try {
        defaults.setData(key, bytesFromString(writeJson(encodeJson(preference))));
    } catch (const EncodeError&) {
        // The next start then uses the file manager.
        defaults.remove(key);
    }
}

void AppSettings::writeValue(Setting setting, bool value) {
    defaults_.set(keyText(setting), value);
}
void AppSettings::writeValue(Setting setting, double value) {
    defaults_.set(keyText(setting), value);
}
void AppSettings::writeValue(Setting setting, std::int64_t value) {
    defaults_.set(keyText(setting), value);
}
void AppSettings::writeValue(Setting setting, const std::string& value) {
    defaults_.set(keyText(setting), value);
}
void AppSettings::writeValue(Setting setting, const std::vector<std::string>& value) {
    defaults_.setObject(keyText(setting), Json(value));
}
void AppSettings::writeValue(Setting setting, CompactModeItemSize value) {
    defaults_.set(keyText(setting), rawValue(value));
}
// The setting argument is ignored because the store function always uses the folder opener's own
// key.
void AppSettings::writeValue(Setting, const FolderOpenerPreference& value) {
    storeFolderOpenerPreference(value, defaults_);
}
void AppSettings::writeValue(Setting setting, const std::map<std::string, std::string>& value) {
    // A map that cannot be encoded leaves the key's earlier data in place.
    try {
        defaults_.setData(keyText(setting), bytesFromString(writeJson(Json(value))));
    } catch (const EncodeError&) {
    }
}
// No date is stored as no key at all, which is also what the constructor reads as none.
void AppSettings::writeValue(Setting setting, const std::optional<Date>& value) {
    if (value)
        defaults_.setDate(keyText(setting), *value);
    else
        defaults_.remove(keyText(setting));
}

// Acts on the field's present value, so the field must be assigned before this is called. Settings
// without a case of their own do nothing unless they belong to the hover previews.
void AppSettings::runSideEffect(Setting setting) {
    switch (setting) {
        case Setting::launchAtLogin:
            applyLaunchAtLogin(launchAtLogin_);
            return;
        case Setting::appMode:
            applyAppMode();
            return;
        case Setting::respectDockSpace:
        case Setting::respectDockSpaceActiveOnDrag:
            notifications_.post(kDockConfigurationChanged);
            return;
        case Setting::disableNativeMacOSDock: {
            // The answer may come after these settings are destroyed; the guarded pointer is then
            // null and the callback does nothing. The docks are renormalised whatever the bool
            // says.
            QPointer<AppSettings> self(this);
            nativeDock_.setNativeDockHiddenInBackground(disableNativeMacOSDock_, [self](bool) {
                if (self && self->renormalizeNotchDocks_) self->renormalizeNotchDocks_();
            });
            return;
        }
        default:
            if (isHoverPreviewSetting(setting)) notifications_.post(kDockHoverPreviewsSettingChanged);
    }
}

void AppSettings::setHasStripeAPIKey(bool value) {
    // The two signals go out even when the value stays the same, which setStripeAPIKeyPresence
    // uses to announce a new presence. The notification is posted only for a real change, after
    // the field is assigned, so its receivers already see the new value.
    emit willChange(Setting::hasStripeAPIKey);
    const bool changed = hasStripeAPIKey_ != value;
    hasStripeAPIKey_ = value;
    if (changed) notifications_.post(kStripeIntegrationStatusDidChange, nullptr, Json{{"hasKey", value}});
    emit didChange(Setting::hasStripeAPIKey);
}

// Puts the work on the main queue. The mode is read when the task runs, not when it is posted, so
// after two quick changes both tasks apply the second mode.
void AppSettings::applyAppMode() {
    QPointer<AppSettings> self(this);
    platform::MainQueue::async([self] {
        if (self) self->applyAppModeNow();
    });
}

void AppSettings::applyAppModeNow() {
    using Policy = AppPresentation::ActivationPolicy;
    // Accessory with a status item is the starting point, so "menuBarOnly" and unknown texts need
    // no assignments. "withDockIcon" changes only the policy; "dockAppOnly" also hides the status
    // item.
    Policy policy = Policy::accessory;
    bool showStatusItem = true;
    if (appMode_ == "dockAppOnly") {
        settingsLog.info("AppSettings: Changing to dock app only mode");
        policy = Policy::regular;
        showStatusItem = false;
    } else if (appMode_ == "withDockIcon") {
        settingsLog.info("AppSettings: Changing to menu bar with dock icon mode");
        policy = Policy::regular;
    } else if (appMode_ == "menuBarOnly") {
        settingsLog.info("AppSettings: Changing to menu bar only mode");
    } else {
        settingsLog.info("AppSettings: Unknown app mode, defaulting to menu bar only");
    }
    // Until a presentation is set nothing is applied, and the mode is not remembered as pending;
    // it takes another call to apply it.
    if (!presentation_) return;
    presentation_->setActivationPolicy(policy);
    if (showStatusItem)
        presentation_->showStatusItem();
    else
        presentation_->hideStatusItem();
}

// Only ever hides the native Dock again. With the preference off it leaves the Dock alone rather
// than showing it.
void AppSettings::reapplyNativeDockPreference() {
    if (!disableNativeMacOSDock_) return;
    nativeDock_.setNativeDockHiddenInBackground(true);
}

void AppSettings::markStripeAPIKeyStored(Date at) {
    // Outdates any question still open, so an answer from before the key was stored cannot report
    // it absent again.
    ++keyQuestion_;
    stripeAPIKeyPresence_ = platform::KeychainPresence::readable;
    setHasStripeAPIKey(true);
    setStripeAPIKeyLastUpdated(at);
}

void AppSettings::markStripeAPIKeyRemoved() {
    // As when storing: a late answer that still saw the key must not bring it back.
    ++keyQuestion_;
    stripeAPIKeyPresence_ = platform::KeychainPresence::absent;
    setHasStripeAPIKey(false);
    setStripeAPIKeyLastUpdated(std::nullopt);
}

// Derives the yes or no flag from the presence: absent gives false, unavailable keeps the flag as
// it was, and anything else gives true.
void AppSettings::setStripeAPIKeyPresence(platform::KeychainPresence presence) {
    using Presence = platform::KeychainPresence;
    // Locked is there all the same; a keyring that did not answer tells nothing new.
    const bool kept = presence == Presence::unavailable ? hasStripeAPIKey_ : presence != Presence::absent;
    if (askingQuietly_) {
        stripeAPIKeyPresence_ = presence;
        hasStripeAPIKey_ = kept;
        return;
    }
    const bool changed = presence != stripeAPIKeyPresence_;
    stripeAPIKeyPresence_ = presence;
    // A new presence is announced even if the flag stands. Going from readable to unavailable with
    // a key known keeps true, so willChange and didChange are emitted but no status notification
    // is posted.
    if (kept != hasStripeAPIKey_ || changed) setHasStripeAPIKey(kept);
}

// Puts one question to the keychain; the answer may come at once or later. `answered` may be empty
// and is called after the state is updated, so it can read the result.
void AppSettings::askKeychain(bool forgetDate, std::function<void()> answered) {
    // Each question takes a new number, which makes earlier ones stale. If question 5 is open when
    // question 6 is asked, the answer to 5 changes nothing.
    const std::uint64_t question = ++keyQuestion_;
    if (!keychainContains_) {
        // No keyring at all holds no key.
        if (askingQuietly_) {
            hasStripeAPIKey_ = false;
            stripeAPIKeyPresence_ = platform::KeychainPresence::absent;
        }
        if (answered) answered();
        return;
    }
    keychainContains_(kStripeKeychainAccount,
                      [self = QPointer<AppSettings>(this), question, forgetDate,
                       answered = std::move(answered)](platform::KeychainPresence presence) {
                          // With the settings gone, `answered` is not called either, so a caller
                          // must not count on it past their lifetime.
                          if (!self) return;
                          if (self->keyQuestion_ == question) {
                              self->setStripeAPIKeyPresence(presence);
                              // Only a definite absence clears the date. An unavailable keyring
                              // leaves it, since the key may still be there.
                              if (forgetDate && presence == platform::KeychainPresence::absent)
                                  self->setStripeAPIKeyLastUpdated(std::nullopt);
                          }
                          // Called for a stale answer too, so whoever waits on an overtaken
                          // question is still released.
                          if (answered) answered();
                      });
}

// Replaces the query and asks at once, which also outdates a question put to the previous one. As
// in construction, an immediate answer is stored quietly and a later one is announced.
void AppSettings::setKeychainQuery(KeychainQuery query) {
    keychainContains_ = std::move(query);
    askingQuietly_ = true;
    askKeychain(false);
    askingQuietly_ = false;
}

void AppSettings::refreshStripeAPIKeyState(std::function<void()> answered) {
    // Unlike the question asked at construction, this one also clears the last updated date when
    // the key turns out to be absent.
    askKeychain(true, std::move(answered));
}

bool AppSettings::isLaunchAtLoginRegistered() const {
    return loginItems_.status() == platform::LoginItems::Status::enabled;
}

// Brings the system's registration into line with the setting. The earlier failure is cleared
// first, so launchAtLoginFailure_ describes only the latest attempt.
void AppSettings::applyLaunchAtLogin(bool enabled) {
    launchAtLoginFailure_.reset();
    // Compared with the system's actual status, not with an earlier setting, so a registration
    // already in the wanted state is not repeated.
    if (enabled == isLaunchAtLoginRegistered()) return;
    try {
        if (enabled) {
            loginItems_.registerApplication();
            settingsLog.info("✅ Successfully registered Wharfside as login item");
        } else {
            loginItems_.unregisterApplication();
            settingsLog.info("✅ Successfully unregistered Wharfside as login item");
        }
    } catch (const platform::LoginItemError& error) {
        // The error is kept and logged instead of thrown. The setting itself is not turned back,
        // so it can differ from the registration after a failure.
        launchAtLoginFailure_ = error.what();
        settingsLog.info(std::string("❌ Failed to ") + (enabled ? "enable" : "disable") +
                         " launch at login: " + error.what());
    }
}

void AppSettings::migrateSettingsIfNeeded() {
    // A missing version counts as 0 and is migrated; any other number ends the method here, newer
    // versions included.
    if (defaults_.integer(kSettingsVersionKey).value_or(0) != 0) return;
    // An installation that never chose has hover window previews off.
    if (!defaults_.contains(kHoverPreviewsMigrationKey)) defaults_.set(kHoverPreviewsMigrationKey, false);
    // Written last, so a run cut short before this point is repeated at the next start. Repeating
    // is harmless because the step above leaves an existing choice alone.
    defaults_.set(kSettingsVersionKey, kCurrentSettingsVersion);
}

}  // namespace wharfside
