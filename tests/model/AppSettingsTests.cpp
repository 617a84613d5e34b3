// The app's settings: their defaults, reading rules, stored forms and what each assignment announces.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../support/KeychainQueries.h"
#include "AppSettingsFixture.h"
#include "ModelTestSupport.h"
#include "SettingsTestSupport.h"
#include "model/AppSettings.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "platform/UserDefaults.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using platform::UserDefaults;
using testing::CenterNotificationRecorder;
using testing::TempFolder;
using testing::appsettings::AppSettingsTest;
using S = AppSettings::Setting;

// The recorder listens for these names alone, so an empty list in a test means that none of the
// three was posted.
const std::vector<std::string> kAllNotifications = {AppSettings::kDockConfigurationChanged,
                                                    AppSettings::kDockHoverPreviewsSettingChanged,
                                                    AppSettings::kStripeIntegrationStatusDidChange};

// Pins the value each setting has when nothing is stored. A change to a default alters the app for
// every user who never touched that setting, so it has to be made here as well.
TEST_F(AppSettingsTest, EmptyDefaultsGiveEveryDefaultAndWriteOnlyTheNamedKeys) {
    // Recorder and log capture are in place before make(), so that anything announced during
    // creation is caught; the queue is drained for what creation might have put off.
    CenterNotificationRecorder posted(center, kAllNotifications);
    LogCapture log;
    auto settings = make();
    testing::drainMainQueue();
    EXPECT_TRUE(log.messages("AppSettings").empty());

    const auto& s = *settings;
    EXPECT_FALSE(s.launchAtLogin());
    EXPECT_EQ(s.appMode(), "menuBarOnly");
    EXPECT_TRUE(s.showManagementWindowOnLaunch());
    EXPECT_EQ(s.leftClickBehavior(), LeftClickBehavior::normal);
    EXPECT_EQ(s.folderOpenerPreference(), FolderOpenerPreference::finder());
    EXPECT_FALSE(s.disableMagneticSnapping());
    EXPECT_FALSE(s.respectDockSpace());
    EXPECT_FALSE(s.respectDockSpaceActiveOnDrag());
    EXPECT_FALSE(s.disableNativeMacOSDock());
    EXPECT_FALSE(s.accessibilityPermissionBannerSuppressed());
    EXPECT_FALSE(s.enableDockHoverWindowPreviews());
    EXPECT_FALSE(s.previewShowCurrentSpaceOnly());
    EXPECT_TRUE(s.previewIncludeHiddenWindows());
    EXPECT_TRUE(s.previewIncludeMinimizedWindows());
    EXPECT_FALSE(s.previewGroupAppInstances());
    EXPECT_FALSE(s.previewKeepOnAppTerminate());
    EXPECT_EQ(s.previewHoverDelay(), 0.2);
    EXPECT_EQ(s.previewSortOrder(), PreviewSortOrder::mostRecentFirst);
    EXPECT_EQ(s.previewBufferDistance(), 12.0);
    EXPECT_TRUE(s.excludedAppNames().empty());
    EXPECT_TRUE(s.windowTitleFilters().empty());
    EXPECT_TRUE(s.customAppDirectories().empty());
    // The default width and height are 16 to 10: 300 / 187.5 = 1.6.
    EXPECT_EQ(s.previewWidth(), 300.0);
    EXPECT_EQ(s.previewHeight(), 187.5);
    EXPECT_TRUE(s.lockAspectRatio());
    EXPECT_FALSE(s.allowDynamicImageSizing());
    EXPECT_TRUE(s.showAppName());
    EXPECT_EQ(s.appNameStyle(), AppNameStyle::defaultStyle);
    EXPECT_FALSE(s.showAppIconOnly());
    EXPECT_EQ(s.dockPreviewControlPosition(), PreviewControlPosition::topLeading);
    EXPECT_TRUE(s.showWindowTitle());
    EXPECT_EQ(s.windowTitleVisibility(), WindowTitleVisibility::whenHoveringPreview);
    EXPECT_FALSE(s.disableDockStyleTitles());
    EXPECT_FALSE(s.disableDockStyleTrafficLights());
    EXPECT_FALSE(s.useEmbeddedDockPreviewElements());
    EXPECT_EQ(s.previewMaxRows(), 3);
    EXPECT_EQ(s.previewMaxColumns(), 3);
    EXPECT_FALSE(s.disableImagePreview());
    EXPECT_EQ(s.compactModeTitleFormat(), CompactModeTitleFormat::appNameAndTitle);
    EXPECT_EQ(s.compactModeItemSize(), CompactModeItemSize::medium);
    EXPECT_FALSE(s.compactModeHideTrafficLights());
    EXPECT_EQ(s.dockPreviewCompactThreshold(), 0);
    EXPECT_EQ(s.hoverWindowOpenDelay(), 0.2);
    EXPECT_FALSE(s.useDelayOnlyForInitialOpen());
    EXPECT_EQ(s.fadeOutDuration(), 0.4);
    EXPECT_FALSE(s.preventPreviewReentryDuringFadeOut());
    EXPECT_EQ(s.inactivityTimeout(), 0.2);
    EXPECT_EQ(s.windowProcessingDebounceInterval(), 0.3);
    EXPECT_FALSE(s.preventDockHide());
    EXPECT_TRUE(s.raisedWindowLevel());
    EXPECT_EQ(s.windowImageCaptureQuality(), WindowImageCaptureQuality::nominal);
    EXPECT_EQ(s.screenCaptureCacheLifespan(), 60.0);
    EXPECT_EQ(s.windowPreviewImageScale(), 1.0);
    EXPECT_TRUE(s.preferredDockMapping().empty());
    // Comes from the fixture's empty keychain set and not from the defaults.
    EXPECT_FALSE(s.hasStripeAPIKey());
    EXPECT_FALSE(s.stripeAPIKeyLastUpdated());

    // Reading a default does not store it. The three keys here come from the two conversions that
    // run at creation: the one for the left click, and the one that brings the settings version to
    // 1 and gives the hover previews an explicit false.
    EXPECT_EQ(storedKeys(), (std::set<std::string>{"appSettingsVersion", "enableDockHoverWindowPreviews",
                                                   "leftClickBehavior"}));
    EXPECT_EQ(defaults.string("leftClickBehavior"), "normal");
    EXPECT_EQ(defaults.integer("appSettingsVersion"), 1);
    EXPECT_EQ(defaults.boolValue("enableDockHoverWindowPreviews"), false);
    EXPECT_TRUE(posted.posted().empty());
    // Making the settings sends no command to the system dock and leaves the login items alone;
    // the app's outside state changes on assignment or when reapplying is asked for.
    EXPECT_TRUE(dock.history().empty());
    EXPECT_TRUE(loginItems.calls.empty());
}

TEST_F(AppSettingsTest, EverySettingHasItsOwnKey) {
    std::set<std::string> keys;
    // Casting the counter to the enum relies on the settings being numbered from 0 without gaps up
    // to kSettingCount.
    for (int i = 0; i < AppSettings::kSettingCount; ++i) {
        const auto key = AppSettings::key(static_cast<S>(i));
        // This flag mirrors the keychain and has no place in the defaults, so key() returns
        // nothing for it.
        if (static_cast<S>(i) == S::hasStripeAPIKey) {
            EXPECT_FALSE(key);
            continue;
        }
        ASSERT_TRUE(key);
        keys.insert(std::string(*key));
    }
    // The set drops repeats, so 55 also proves that no two settings share a key. The number has to
    // grow with every stored setting that is added.
    EXPECT_EQ(keys.size(), 55u);
    EXPECT_EQ(AppSettings::key(S::previewWidth), "previewWidth");
    // These names are written in users' files, and this one begins with a capital; another
    // spelling would leave the stored value unread.
    EXPECT_EQ(AppSettings::key(S::preferredDockMapping), "PreferredDockMapping");
    EXPECT_EQ(AppSettings::key(S::stripeAPIKeyLastUpdated), "StripeAPIKeyLastUpdated");
    EXPECT_EQ(AppSettings::key(S::windowPreviewImageScale), "windowPreviewImageScale");
}

// Each row stores one value, makes settings over it and asks whether the getter gives what the row
// expects. The stored value must come through untouched, even where the default is used in its
// place.
TEST_F(AppSettingsTest, ReadingRules) {
    struct Case {
        const char* key;
        // Held as JSON and not as the setting's own type, so that a row can store a value of the
        // wrong kind.
        Json stored;
        std::function<bool(const AppSettings&)> holds;
        const char* what;
    };
    // A value of the wrong kind, or one no enum case stands for, gives the default and is not
    // converted. For previewMaxRows 7 and 6.0 count as whole numbers, while 6.5 and the text "5"
    // fall back to 3. compactModeItemSize knows 0 to 4, so 5 and -1 give medium. Texts are matched
    // with their case. A single number among the names voids the whole list. appMode takes
    // whatever text it finds and falls back for other kinds.
    const Case cases[] = {
        {"showAppName", false, [](auto& s) { return !s.showAppName(); }, "a stored false"},
        {"showAppName", 0, [](auto& s) { return s.showAppName(); }, "a number is no boolean: default true"},
        {"launchAtLogin", "yes", [](auto& s) { return !s.launchAtLogin(); }, "text is no boolean"},
        {"lockAspectRatio", "false", [](auto& s) { return s.lockAspectRatio(); }, "text: default"},
        {"previewMaxRows", "5", [](auto& s) { return s.previewMaxRows() == 3; }, "text instead of a number"},
        {"previewMaxRows", 7, [](auto& s) { return s.previewMaxRows() == 7; }, "an integer"},
        {"previewMaxRows", 6.0, [](auto& s) { return s.previewMaxRows() == 6; }, "a whole double"},
        {"previewMaxRows", 6.5, [](auto& s) { return s.previewMaxRows() == 3; }, "a fraction is no integer"},
        {"previewWidth", 420, [](auto& s) { return s.previewWidth() == 420.0; }, "an integer as a double"},
        {"previewHoverDelay", true, [](auto& s) { return s.previewHoverDelay() == 0.2; }, "boolean: default"},
        {"compactModeItemSize", 4,
         [](auto& s) { return s.compactModeItemSize() == CompactModeItemSize::xLarge; }, "4"},
        {"compactModeItemSize", 0,
         [](auto& s) { return s.compactModeItemSize() == CompactModeItemSize::xSmall; }, "0"},
        {"compactModeItemSize", 5,
         [](auto& s) { return s.compactModeItemSize() == CompactModeItemSize::medium; }, "5"},
        {"compactModeItemSize", -1,
         [](auto& s) { return s.compactModeItemSize() == CompactModeItemSize::medium; }, "-1"},
        {"compactModeItemSize", "large",
         [](auto& s) { return s.compactModeItemSize() == CompactModeItemSize::medium; }, "text"},
        {"appMode", "somethingElse", [](auto& s) { return s.appMode() == "somethingElse"; },
         "any text is kept"},
        {"appMode", 3, [](auto& s) { return s.appMode() == "menuBarOnly"; }, "a number: default"},
        {"previewSortOrder", "alphabetical",
         [](auto& s) { return s.previewSortOrder() == PreviewSortOrder::alphabetical; }, "a raw text"},
        {"previewSortOrder", "Alphabetical",
         [](auto& s) { return s.previewSortOrder() == PreviewSortOrder::mostRecentFirst; }, "case matters"},
        {"appNameStyle", "default", [](auto& s) { return s.appNameStyle() == AppNameStyle::defaultStyle; },
         "the raw text of the default case"},
        {"appNameStyle", "popover", [](auto& s) { return s.appNameStyle() == AppNameStyle::popover; },
         "popover"},
        {"dockPreviewControlPosition", "diagonalTopRightBottomLeft",
         [](auto& s) {
             return s.dockPreviewControlPosition() == PreviewControlPosition::diagonalTopRightBottomLeft;
         },
         "the last case"},
        {"windowImageCaptureQuality", "best",
         [](auto& s) { return s.windowImageCaptureQuality() == WindowImageCaptureQuality::best; }, "best"},
        {"excludedAppNames", Json::array({"Mail", "Notes"}),
         [](auto& s) {
             return s.excludedAppNames() == std::vector<std::string>{"Mail", "Notes"};
         },
         "texts"},
        {"excludedAppNames", Json::array({"Mail", 3}), [](auto& s) { return s.excludedAppNames().empty(); },
         "a number among the texts"},
        {"windowTitleFilters", "Mail", [](auto& s) { return s.windowTitleFilters().empty(); },
         "not an array"},
        {"customAppDirectories", Json::array(), [](auto& s) { return s.customAppDirectories().empty(); },
         "empty"},
    };
    for (const auto& c : cases) {
        // A folder for each row, so that no stored value reaches the next one.
        TempFolder folder;
        UserDefaults stored(folder / "defaults.json");
        stored.setObject(c.key, c.stored);
        AppSettings settings({stored, center, {}, nativeDock, loginItems});
        EXPECT_TRUE(c.holds(settings)) << c.key << ": " << c.what;
        // Reading never corrects a stored value.
        EXPECT_EQ(stored.object(c.key), c.stored) << c.key;
    }
}

TEST_F(AppSettingsTest, LegacyLeftClickRules) {
    // stored goes under leftClickBehavior, legacy under the old flag leftClickTogglesWindowState;
    // nullopt leaves the key out. The flag is JSON, so that it can also hold something other than
    // a boolean.
    struct Case {
        std::optional<std::string> stored;
        std::optional<Json> legacy;
        LeftClickBehavior expected;
    };
    // A known text beats the flag: "normal" stays normal although the flag is true, and
    // "cycleWindows" and "rotateWindows" are read as normal too. With no text or an unknown one
    // the flag decides, and it counts only as a real boolean: true gives toggleMinimize, the text
    // "true" gives normal. "ToggleMinimize" is unknown because of its capital and, without a flag,
    // ends as normal.
    const Case cases[] = {
        {std::nullopt, std::nullopt, LeftClickBehavior::normal},
        {std::nullopt, true, LeftClickBehavior::toggleMinimize},
        {std::nullopt, false, LeftClickBehavior::normal},
        {std::nullopt, "true", LeftClickBehavior::normal},
        {"cycleWindows", true, LeftClickBehavior::normal},
        {"rotateWindows", true, LeftClickBehavior::normal},
        {"normal", true, LeftClickBehavior::normal},
        {"toggleMinimize", false, LeftClickBehavior::toggleMinimize},
        {"somethingOld", true, LeftClickBehavior::toggleMinimize},
        {"somethingOld", std::nullopt, LeftClickBehavior::normal},
        {"ToggleMinimize", std::nullopt, LeftClickBehavior::normal},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        UserDefaults stored(folder / "defaults.json");
        if (c.stored) stored.set("leftClickBehavior", *c.stored);
        if (c.legacy) stored.setObject("leftClickTogglesWindowState", *c.legacy);
        // Three further old keys are planted in every case; creation has to remove them whatever
        // the other two values say.
        for (const char* old : {"cycleWindows", "rotateWindows", "normalLeftClickMultiWindowBehavior"})
            stored.set(old, 1);
        AppSettings settings({stored, center, {}, nativeDock, loginItems});
        const std::string trace = c.stored.value_or("-") + " / " + (c.legacy ? c.legacy->dump() : "-");
        EXPECT_EQ(settings.leftClickBehavior(), c.expected) << trace;
        // The result is written back, unlike the values in ReadingRules. "somethingOld" with the
        // flag set to true is therefore stored as "toggleMinimize", and the next start no longer
        // depends on the flag.
        EXPECT_EQ(stored.string("leftClickBehavior"), std::string(toRaw(c.expected))) << trace;
        // Compares two optionals, so it covers both the flag that must keep its value and the flag
        // that must not appear.
        EXPECT_EQ(stored.object("leftClickTogglesWindowState"), c.legacy) << "the legacy flag stays";
        for (const char* old : {"cycleWindows", "rotateWindows", "normalLeftClickMultiWindowBehavior"})
            EXPECT_FALSE(stored.contains(old)) << old;
    }
}

TEST_F(AppSettingsTest, SettingsMigration) {
    struct Case {
        std::optional<Json> version, hoverPreviews;
        // nullopt means that the key is absent, which differs from a stored false: the first row
        // expects false to be written, the fourth expects nothing.
        std::optional<Json> expectedVersion, expectedHoverPreviews;
        bool previewsOn;
    };
    // The conversion runs when the version is missing or 0. It writes false for the hover previews
    // if that key is absent, leaves a value that is present, and sets the version to 1. So "yes"
    // stays stored but reads as the default, false. Versions 1, 2 and -1 are left alone, and no
    // key is added for them.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1, false, false},
        {std::nullopt, true, 1, true, true},
        {0, "yes", 1, "yes", false},
        {2, std::nullopt, 2, std::nullopt, false},
        {-1, std::nullopt, -1, std::nullopt, false},
        {1, std::nullopt, 1, std::nullopt, false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        UserDefaults stored(folder / "defaults.json");
        if (c.version) stored.setObject("appSettingsVersion", *c.version);
        if (c.hoverPreviews) stored.setObject("enableDockHoverWindowPreviews", *c.hoverPreviews);
        AppSettings settings({stored, center, {}, nativeDock, loginItems});
        const std::string trace = (c.version ? c.version->dump() : "-");
        EXPECT_EQ(stored.object("appSettingsVersion"), c.expectedVersion) << trace;
        EXPECT_EQ(stored.object("enableDockHoverWindowPreviews"), c.expectedHoverPreviews) << trace;
        EXPECT_EQ(settings.enableDockHoverWindowPreviews(), c.previewsOn) << trace;
    }
}

// Assigns each setting the value it already has.
std::function<void(AppSettings&)> reassignment(S setting) {
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // out a setting missing here.
    switch (setting) {
        case S::launchAtLogin:
            // Goes through the login items as well; in the test that calls it both sides are
            // false, so there is nothing to register or unregister.
            return [](AppSettings& s) { s.setLaunchAtLogin(s.launchAtLogin()); };
        case S::appMode:
            // Queues an application of the mode even though the text is the same; the caller
            // drains the main queue for it.
            return [](AppSettings& s) { s.setAppMode(s.appMode()); };
        case S::showManagementWindowOnLaunch:
            return
                [](AppSettings& s) { s.setShowManagementWindowOnLaunch(s.showManagementWindowOnLaunch()); };
        case S::leftClickBehavior:
            return [](AppSettings& s) { s.setLeftClickBehavior(s.leftClickBehavior()); };
        case S::folderOpenerPreference:
            return [](AppSettings& s) { s.setFolderOpenerPreference(s.folderOpenerPreference()); };
        case S::disableMagneticSnapping:
            return [](AppSettings& s) { s.setDisableMagneticSnapping(s.disableMagneticSnapping()); };
        case S::respectDockSpace:
            return [](AppSettings& s) { s.setRespectDockSpace(s.respectDockSpace()); };
        case S::respectDockSpaceActiveOnDrag:
            return
                [](AppSettings& s) { s.setRespectDockSpaceActiveOnDrag(s.respectDockSpaceActiveOnDrag()); };
        case S::disableNativeMacOSDock:
            // Also hands work to the system dock manager's thread, which is why the caller waits
            // for the manager to go idle before it ends.
            return [](AppSettings& s) { s.setDisableNativeMacOSDock(s.disableNativeMacOSDock()); };
        case S::accessibilityPermissionBannerSuppressed:
            return [](AppSettings& s) {
                s.setAccessibilityPermissionBannerSuppressed(s.accessibilityPermissionBannerSuppressed());
            };
        case S::enableDockHoverWindowPreviews:
            return
                [](AppSettings& s) { s.setEnableDockHoverWindowPreviews(s.enableDockHoverWindowPreviews()); };
        case S::previewShowCurrentSpaceOnly:
            return [](AppSettings& s) { s.setPreviewShowCurrentSpaceOnly(s.previewShowCurrentSpaceOnly()); };
        case S::previewIncludeHiddenWindows:
            return [](AppSettings& s) { s.setPreviewIncludeHiddenWindows(s.previewIncludeHiddenWindows()); };
        case S::previewIncludeMinimizedWindows:
            return [](AppSettings& s) {
                s.setPreviewIncludeMinimizedWindows(s.previewIncludeMinimizedWindows());
            };
        case S::previewGroupAppInstances:
            return [](AppSettings& s) { s.setPreviewGroupAppInstances(s.previewGroupAppInstances()); };
        case S::previewKeepOnAppTerminate:
            return [](AppSettings& s) { s.setPreviewKeepOnAppTerminate(s.previewKeepOnAppTerminate()); };
        case S::previewHoverDelay:
            return [](AppSettings& s) { s.setPreviewHoverDelay(s.previewHoverDelay()); };
        case S::previewSortOrder:
            return [](AppSettings& s) { s.setPreviewSortOrder(s.previewSortOrder()); };
        case S::previewBufferDistance:
            return [](AppSettings& s) { s.setPreviewBufferDistance(s.previewBufferDistance()); };
        case S::excludedAppNames:
            return [](AppSettings& s) { s.setExcludedAppNames(s.excludedAppNames()); };
        case S::windowTitleFilters:
            return [](AppSettings& s) { s.setWindowTitleFilters(s.windowTitleFilters()); };
        case S::customAppDirectories:
            return [](AppSettings& s) { s.setCustomAppDirectories(s.customAppDirectories()); };
        case S::previewWidth:
            return [](AppSettings& s) { s.setPreviewWidth(s.previewWidth()); };
        case S::previewHeight:
            return [](AppSettings& s) { s.setPreviewHeight(s.previewHeight()); };
        case S::lockAspectRatio:
            return [](AppSettings& s) { s.setLockAspectRatio(s.lockAspectRatio()); };
        case S::allowDynamicImageSizing:
            return [](AppSettings& s) { s.setAllowDynamicImageSizing(s.allowDynamicImageSizing()); };
        case S::showAppName:
            return [](AppSettings& s) { s.setShowAppName(s.showAppName()); };
        case S::appNameStyle:
            return [](AppSettings& s) { s.setAppNameStyle(s.appNameStyle()); };
        case S::showAppIconOnly:
            return [](AppSettings& s) { s.setShowAppIconOnly(s.showAppIconOnly()); };
        case S::dockPreviewControlPosition:
            return [](AppSettings& s) { s.setDockPreviewControlPosition(s.dockPreviewControlPosition()); };
        case S::showWindowTitle:
            return [](AppSettings& s) { s.setShowWindowTitle(s.showWindowTitle()); };
        case S::windowTitleVisibility:
            return [](AppSettings& s) { s.setWindowTitleVisibility(s.windowTitleVisibility()); };
        case S::disableDockStyleTitles:
            return [](AppSettings& s) { s.setDisableDockStyleTitles(s.disableDockStyleTitles()); };
        case S::disableDockStyleTrafficLights:
            return
                [](AppSettings& s) { s.setDisableDockStyleTrafficLights(s.disableDockStyleTrafficLights()); };
        case S::useEmbeddedDockPreviewElements:
            return [](AppSettings& s) {
                s.setUseEmbeddedDockPreviewElements(s.useEmbeddedDockPreviewElements());
            };
        case S::previewMaxRows:
            return [](AppSettings& s) { s.setPreviewMaxRows(s.previewMaxRows()); };
        case S::previewMaxColumns:
            return [](AppSettings& s) { s.setPreviewMaxColumns(s.previewMaxColumns()); };
        case S::disableImagePreview:
            return [](AppSettings& s) { s.setDisableImagePreview(s.disableImagePreview()); };
        case S::compactModeTitleFormat:
            return [](AppSettings& s) { s.setCompactModeTitleFormat(s.compactModeTitleFormat()); };
        case S::compactModeItemSize:
            return [](AppSettings& s) { s.setCompactModeItemSize(s.compactModeItemSize()); };
        case S::compactModeHideTrafficLights:
            return
                [](AppSettings& s) { s.setCompactModeHideTrafficLights(s.compactModeHideTrafficLights()); };
        case S::dockPreviewCompactThreshold:
            return [](AppSettings& s) { s.setDockPreviewCompactThreshold(s.dockPreviewCompactThreshold()); };
        case S::hoverWindowOpenDelay:
            return [](AppSettings& s) { s.setHoverWindowOpenDelay(s.hoverWindowOpenDelay()); };
        case S::useDelayOnlyForInitialOpen:
            return [](AppSettings& s) { s.setUseDelayOnlyForInitialOpen(s.useDelayOnlyForInitialOpen()); };
        case S::fadeOutDuration:
            return [](AppSettings& s) { s.setFadeOutDuration(s.fadeOutDuration()); };
        case S::preventPreviewReentryDuringFadeOut:
            return [](AppSettings& s) {
                s.setPreventPreviewReentryDuringFadeOut(s.preventPreviewReentryDuringFadeOut());
            };
        case S::inactivityTimeout:
            return [](AppSettings& s) { s.setInactivityTimeout(s.inactivityTimeout()); };
        case S::windowProcessingDebounceInterval:
            return [](AppSettings& s) {
                s.setWindowProcessingDebounceInterval(s.windowProcessingDebounceInterval());
            };
        case S::preventDockHide:
            return [](AppSettings& s) { s.setPreventDockHide(s.preventDockHide()); };
        case S::raisedWindowLevel:
            return [](AppSettings& s) { s.setRaisedWindowLevel(s.raisedWindowLevel()); };
        case S::windowImageCaptureQuality:
            return [](AppSettings& s) { s.setWindowImageCaptureQuality(s.windowImageCaptureQuality()); };
        case S::screenCaptureCacheLifespan:
            return [](AppSettings& s) { s.setScreenCaptureCacheLifespan(s.screenCaptureCacheLifespan()); };
        case S::windowPreviewImageScale:
            return [](AppSettings& s) { s.setWindowPreviewImageScale(s.windowPreviewImageScale()); };
        case S::preferredDockMapping:
            return [](AppSettings& s) { s.setPreferredDockMapping(s.preferredDockMapping()); };
        case S::hasStripeAPIKey:
            // With no key in the defaults, this assignment shows itself through the two signals
            // alone.
            return [](AppSettings& s) { s.setHasStripeAPIKey(s.hasStripeAPIKey()); };
        case S::stripeAPIKeyLastUpdated:
            // No date has been set in the calling test, so this assigns nullopt, which leaves the
            // key absent instead of writing it.
            return [](AppSettings& s) { s.setStripeAPIKeyLastUpdated(s.stripeAPIKeyLastUpdated()); };
    }
    // Reached by a number that matches no case. Calling the empty function throws
    // std::bad_function_call, so a setting forgotten above fails the test instead of slipping
    // through.
    return {};
}

// Goes through all settings by number and checks three things for each: the pair of signals, the
// notifications, and whether the key was written again. The setters do not compare with the old
// value first, so assigning the same value must do all of this too.
TEST_F(AppSettingsTest, EveryAssignmentStoresAndAnnouncesAlsoAnUnchangedValue) {
    auto settings = make();
    CenterNotificationRecorder posted(center, kAllNotifications);
    for (int i = 0; i < AppSettings::kSettingCount; ++i) {
        const auto setting = static_cast<S>(i);
        const auto key = AppSettings::key(setting);
        SCOPED_TRACE(key ? std::string(*key) : "hasStripeAPIKey");
        // Removing the key shows whether the assignment writes it again.
        if (key) defaults.remove(std::string(*key));
        posted.clear();
        std::vector<std::string> events;
        // Connected anew in each pass because the lambdas refer to events, which lives for one
        // pass; both connections are cut before it goes.
        auto before = QObject::connect(settings.get(), &AppSettings::willChange, [&](S s) {
            events.push_back("will " + std::to_string(static_cast<int>(s)));
        });
        auto after = QObject::connect(settings.get(), &AppSettings::didChange, [&](S s) {
            events.push_back("did " + std::to_string(static_cast<int>(s)));
        });
        reassignment(setting)(*settings);
        QObject::disconnect(before);
        QObject::disconnect(after);

        // Exactly one announcement before and one after, both with this setting's number: an
        // assignment must neither announce twice nor change another setting along the way.
        EXPECT_EQ(events,
                  (std::vector<std::string>{"will " + std::to_string(i), "did " + std::to_string(i)}));
        std::vector<std::string> expected;
        // The two settings about dock space affect the docks themselves, so they post the
        // configuration notification.
        if (setting == S::respectDockSpace || setting == S::respectDockSpaceActiveOnDrag)
            expected = {AppSettings::kDockConfigurationChanged};
        // Relies on the order of the enum: everything from the first to the last of these two
        // counts as a preview setting. One added between them is expected to post this
        // notification, one added outside is not.
        if (setting >= S::enableDockHoverWindowPreviews && setting <= S::windowPreviewImageScale)
            expected = {AppSettings::kDockHoverPreviewsSettingChanged};
        // For the remaining settings the list is empty. That includes hasStripeAPIKey, whose
        // notification is posted when the flag changes and not for an equal value.
        EXPECT_EQ(posted.names(), expected);
        for (const auto& n : posted.posted()) {
            // These notifications say only that something changed; a listener has to read the new
            // value from the settings. The Stripe status notification differs and carries the
            // flag.
            EXPECT_EQ(n.object, nullptr);
            EXPECT_TRUE(n.userInfo().is_null());
        }
        // The date is the one stored setting whose value here is nullopt, so after its assignment
        // the removed key must still be missing.
        const bool written = key && setting != S::stripeAPIKeyLastUpdated;
        if (key) {
            EXPECT_EQ(defaults.contains(std::string(*key)), written);
        }
    }
    // The loop left work with the dock manager and on the main queue; both are finished while the
    // settings still exist.
    nativeDock.waitUntilIdle();
    testing::drainMainQueue();
}

TEST_F(AppSettingsTest, ObserversAreToldBeforeTheValueChanges) {
    auto settings = make();
    std::vector<double> seen;
    // The slots run inside the setter, on the same thread, so what they read is the value at that
    // very moment: 300, the default, before the change and 420 after it.
    QObject::connect(settings.get(), &AppSettings::willChange,
                     [&](S) { seen.push_back(settings->previewWidth()); });
    QObject::connect(settings.get(), &AppSettings::didChange,
                     [&](S) { seen.push_back(settings->previewWidth()); });
    settings->setPreviewWidth(420);
    EXPECT_EQ(seen, (std::vector<double>{300.0, 420.0}));
}

// Pins how each kind of value lies in the defaults, since files written by one run are read by the
// next, and then reads them back through a second instance.
TEST_F(AppSettingsTest, StoredForms) {
    auto settings = make();
    settings->setAppMode("withDockIcon");
    settings->setLeftClickBehavior(LeftClickBehavior::toggleMinimize);
    settings->setPreviewSortOrder(PreviewSortOrder::byScreenPosition);
    settings->setAppNameStyle(AppNameStyle::defaultStyle);
    settings->setCompactModeItemSize(CompactModeItemSize::large);
    settings->setPreviewMaxColumns(5);
    settings->setPreviewBufferDistance(14.5);
    settings->setExcludedAppNames({"Mail", "Notes"});
    // Given with B first, to show below that the order of assignment does not reach the stored
    // bytes.
    settings->setPreferredDockMapping({{"B", "2"}, {"A", "1"}});
    settings->setStripeAPIKeyLastUpdated(Date{736250400});
    // Runs the application that setAppMode queued; the stored texts do not depend on it.
    testing::drainMainQueue();

    EXPECT_EQ(defaults.object("appMode"), Json("withDockIcon"));
    EXPECT_EQ(defaults.object("leftClickBehavior"), Json("toggleMinimize"));
    EXPECT_EQ(defaults.object("previewSortOrder"), Json("byScreenPosition"));
    // The stored text is "default" and not the enumerator's name, defaultStyle.
    EXPECT_EQ(defaults.object("appNameStyle"), Json("default"));
    // This enum is stored as a number, unlike the others here: xSmall is 0 and xLarge is 4, which
    // makes large 3. Reordering its cases would change the meaning of stored files.
    EXPECT_EQ(defaults.object("compactModeItemSize"), Json(3));
    EXPECT_EQ(defaults.object("previewMaxColumns"), Json(5));
    EXPECT_EQ(defaults.object("previewBufferDistance"), Json(14.5));
    EXPECT_EQ(defaults.object("excludedAppNames"), Json::array({"Mail", "Notes"}));
    // The mapping is stored as the bytes of a JSON object with its keys in order, so equal
    // mappings give equal bytes.
    EXPECT_EQ(defaults.data("PreferredDockMapping"), bytesFromString(R"({"A":"1","B":"2"})"));
    EXPECT_EQ(defaults.date("StripeAPIKeyLastUpdated"), Date{736250400});
    // The getter would give the Finder default, but a default is not put into the file by being
    // read.
    EXPECT_EQ(defaults.data("folderOpenerPreference"), std::nullopt) << "written only when assigned";

    // What was stored reads back the same at the next start.
    AppSettings next({defaults, center, {}, nativeDock, loginItems});
    EXPECT_EQ(next.appMode(), "withDockIcon");
    EXPECT_EQ(next.leftClickBehavior(), LeftClickBehavior::toggleMinimize);
    EXPECT_EQ(next.previewSortOrder(), PreviewSortOrder::byScreenPosition);
    EXPECT_EQ(next.compactModeItemSize(), CompactModeItemSize::large);
    EXPECT_EQ(next.previewMaxColumns(), 5);
    EXPECT_EQ(next.previewBufferDistance(), 14.5);
    EXPECT_EQ(next.excludedAppNames(), (std::vector<std::string>{"Mail", "Notes"}));
    EXPECT_EQ(next.preferredDockMapping(), (std::map<std::string, std::string>{{"A", "1"}, {"B", "2"}}));
    EXPECT_EQ(next.stripeAPIKeyLastUpdated(), Date{736250400});
}

TEST_F(AppSettingsTest, PreferredDockMappingThatCannotBeReadIsEmptyAndLeftUntilAssigned) {
    // An array, an object whose value is a number, and a bare text. All three are valid JSON, so
    // it is their shape that is refused; one number in place of a text is enough to give up the
    // whole mapping.
    const Json unreadable[] = {Json::array({"a"}), Json{{"a", 1}}, Json("text")};
    for (const auto& value : unreadable) {
        defaults.setData("PreferredDockMapping", bytesFromString(writeJson(value)));
        auto settings = make();
        EXPECT_TRUE(settings->preferredDockMapping().empty()) << value.dump();
        // Creation leaves the unreadable bytes where they are; they go when a new mapping is
        // assigned.
        EXPECT_EQ(defaults.data("PreferredDockMapping"), bytesFromString(writeJson(value)));
    }
    // Here the key holds a plain text instead of data, so reading stops before there are bytes to
    // parse.
    defaults.set("PreferredDockMapping", "not data");
    EXPECT_TRUE(make()->preferredDockMapping().empty());
}

// Two things are kept in step: a flag taken from the keychain and a date kept in the defaults. The
// steps build on each other, so the state left by one is the starting point of the next.
TEST_F(AppSettingsTest, StripeKeyState) {
    // Reads like a date but is stored as text, which the settings do not accept for this key.
    defaults.set("StripeAPIKeyLastUpdated", "2024-05-01");
    // Inserted before make(), because creation asks the keychain for the flag.
    keychain.insert(AppSettings::kStripeKeychainAccount);
    auto settings = make();
    EXPECT_TRUE(settings->hasStripeAPIKey()) << "read from the keychain";
    EXPECT_FALSE(settings->stripeAPIKeyLastUpdated());
    EXPECT_FALSE(defaults.contains("StripeAPIKeyLastUpdated")) << "a value of another kind is cleared";

    CenterNotificationRecorder posted(center, kAllNotifications);
    // Three calls, two notifications: the flag goes from true to false, then to true, and the
    // repeated true changes nothing. The willChange and didChange signals have no such condition.
    settings->markStripeAPIKeyRemoved();
    settings->setHasStripeAPIKey(true);
    settings->setHasStripeAPIKey(true);
    ASSERT_EQ(posted.posted().size(), 2u);
    EXPECT_EQ(posted.posted()[0].userInfo(), (Json{{"hasKey", false}}));
    EXPECT_EQ(posted.posted()[1].userInfo(), (Json{{"hasKey", true}}));
    EXPECT_EQ(posted.posted()[1].name, "StripeIntegrationStatusDidChange");

    posted.clear();
    // Sets the flag and stores the given date together; the date is written although the flag does
    // not change.
    settings->markStripeAPIKeyStored(Date{1000});
    EXPECT_TRUE(posted.posted().empty()) << "the flag was already set";
    EXPECT_EQ(defaults.date("StripeAPIKeyLastUpdated"), Date{1000});

    // The keychain no longer holds the key: the flag and the date go.
    keychain.clear();
    // Asks the keychain again. As the account is gone, the flag drops, the date is removed with
    // it, and the change is announced once.
    settings->refreshStripeAPIKeyState();
    EXPECT_FALSE(settings->hasStripeAPIKey());
    EXPECT_FALSE(defaults.contains("StripeAPIKeyLastUpdated"));
    EXPECT_EQ(posted.posted().size(), 1u);

    // Present again: the flag follows, the date is left alone.
    defaults.setDate("StripeAPIKeyLastUpdated", Date{5});
    keychain.insert(AppSettings::kStripeKeychainAccount);
    settings->refreshStripeAPIKeyState();
    EXPECT_TRUE(settings->hasStripeAPIKey());
    EXPECT_EQ(defaults.date("StripeAPIKeyLastUpdated"), Date{5});
    EXPECT_FALSE(defaults.contains("hasStripeAPIKey")) << "never stored";

    // A query plugged in later reads the flag as creation does: silently, keeping the date.
    posted.clear();
    keychain.clear();
    settings->setKeychainQuery(testing::answeredAtOnce([](const std::string&) { return false; }));
    EXPECT_FALSE(settings->hasStripeAPIKey());
    EXPECT_EQ(defaults.date("StripeAPIKeyLastUpdated"), Date{5});
    // Answers yes for the Stripe account alone, so a true flag also proves that the right account
    // name was asked for.
    settings->setKeychainQuery(testing::answeredAtOnce(
        [](const std::string& account) { return account == AppSettings::kStripeKeychainAccount; }));
    EXPECT_TRUE(settings->hasStripeAPIKey());
    EXPECT_TRUE(posted.posted().empty());
}

TEST_F(AppSettingsTest, FolderOpenerPreferenceInTheUserDefaults) {
    // Loading and storing work on the defaults they are given, without an AppSettings; with
    // nothing stored, loading gives the Finder preference.
    EXPECT_EQ(AppSettings::loadFolderOpenerPreference(defaults), FolderOpenerPreference::finder());
    const FolderOpenerPreference files("Files", "org.example.Files",
                                       "/usr/share/applications/org.example.Files.desktop");
    AppSettings::storeFolderOpenerPreference(files, defaults);
    // The data is JSON with its keys in order and each slash written as \/. The comparison is byte
    // for byte, so another way of writing the same JSON would fail here.
    EXPECT_EQ(defaults.data("folderOpenerPreference"),
              bytesFromString(R"({"applicationPath":"\/usr\/share\/applications\/org.example.Files.desktop",)"
                              R"("bundleIdentifier":"org.example.Files","displayName":"Files"})"));
    EXPECT_EQ(AppSettings::loadFolderOpenerPreference(defaults), files);
    // An AppSettings made afterwards reads the same stored data, so both ways of loading agree.
    EXPECT_EQ(make()->folderOpenerPreference(), files);

    // The first value is a text and not data at all. The other two have the form in which the
    // defaults file holds bytes, but their content cannot be read as a preference. All of them
    // give the Finder default.
    for (const Json& unreadable :
         {Json("text"), Json{{"$data", "bm90IGpzb24="}}, Json{{"$data", "eyJkaXNwbGF5TmFtZSI6M30="}}}) {
        defaults.setObject("folderOpenerPreference", unreadable);
        EXPECT_EQ(AppSettings::loadFolderOpenerPreference(defaults), FolderOpenerPreference::finder())
            << unreadable;
    }

    // A preference that cannot be written leaves no stale value behind.
    AppSettings::storeFolderOpenerPreference(files, defaults);
    // The byte \xff cannot occur in UTF-8, so this name cannot be written as JSON. The good
    // preference stored just before makes the removal visible: if its data stayed, the next start
    // would bring back "Files" although another choice had been made since.
    AppSettings::storeFolderOpenerPreference(
        FolderOpenerPreference("Bad \xff name", "org.example.Bad", std::nullopt), defaults);
    EXPECT_FALSE(defaults.contains("folderOpenerPreference"));
}

// A defaults file someone else wrote: the preview numbers that size windows, grids and captures
// are held to what the App Previews page offers.
TEST_F(AppSettingsTest, StoredPreviewNumbersAreHeldToTheRangesTheirPageOffers) {
    // A number outside the range is moved to the nearest end and not replaced by the default: 1e7
    // gives the greatest width, 600, and not the default 300. A value of the wrong kind, as in
    // ReadingRules, does give the default.
    defaults.set("previewWidth", 1e7);
    defaults.set("previewHeight", -5.0);
    // The integer type is spelled out so that the value is stored as a whole number. 100000 rows
    // become 8, and 0 columns become 1, so a grid keeps at least one column.
    defaults.set("previewMaxRows", std::int64_t{100000});
    defaults.set("previewMaxColumns", std::int64_t{0});
    // The threshold may be 0, so -3 comes up to 0 and not to 1 as a column count would.
    defaults.set("dockPreviewCompactThreshold", std::int64_t{-3});
    defaults.set("fadeOutDuration", 1e9);
    // A zero timeout is raised to 0.05, the lower end of its range, while the fade of 1e9 comes
    // down to 2, the upper end of its own.
    defaults.set("inactivityTimeout", 0.0);
    defaults.set("previewBufferDistance", 12.0);
    const auto settings = make();
    EXPECT_EQ(settings->previewWidth(), 600);
    EXPECT_EQ(settings->previewHeight(), 60);
    EXPECT_EQ(settings->previewMaxRows(), 8);
    EXPECT_EQ(settings->previewMaxColumns(), 1);
    EXPECT_EQ(settings->dockPreviewCompactThreshold(), 0);
    EXPECT_EQ(settings->fadeOutDuration(), 2);
    EXPECT_EQ(settings->inactivityTimeout(), 0.05);
    EXPECT_EQ(settings->previewBufferDistance(), 12) << "a value in range stays as it is";
}

}  // namespace
}  // namespace wharfside
