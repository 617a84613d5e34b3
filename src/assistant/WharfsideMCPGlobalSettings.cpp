/*
 * Builds the table of application-wide settings, tying each key to a schema, a check and accessors
 * on the application or badge settings. Two small adapters turn pointers to AppSettings methods
 * into the callables the field builders take, and lambdas cover settings that need a conversion or
 * several calls. Building the table reads and writes no setting: the target is passed in later,
 * when a field's read or write is called. A write expects a value that the same field's check has
 * accepted.
 */
#include "assistant/WharfsideMCPGlobalSettings.h"

#include <type_traits>

#include "model/AppSettings.h"
#include "model/NotificationSettings.h"
#include "model/PerformanceDiagnostics.h"

namespace wharfside::assistant {

namespace {

using G = GlobalSettingsTarget;
using A = AppSettings;

// Returns a real std::function rather than a bare lambda because choiceField() deduces its
// enumeration from that type. The decay drops const and reference from the getter's result, so a
// getter returning a const reference to a list still yields a list by value, independent of the
// settings object.
template <class R>
auto get(R (AppSettings::*getter)() const) {
    return std::function<std::decay_t<R>(G&)>([getter](G& g) { return (g.app.*getter)(); });
}

// V is taken from the setter's own parameter. For choiceField() it has to be the same plain type
// the getter yields, or the deduction of the enumeration conflicts and the table does not compile.
template <class V>
std::function<void(G&, V)> set(void (AppSettings::*setter)(V)) {
    return [setter](G& g, V value) { (g.app.*setter)(std::move(value)); };
}

}  // namespace

// Keys are matched exactly, so renaming one changes what callers must send. The order of the
// entries below carries no meaning, since the map sorts by key, and emplace keeps the first entry
// if a key is repeated, dropping the later one without an error.
GlobalSettingsFields globalSettingsFields() {
    GlobalSettingsFields f;
    // Turning badges on is what the user's own request does: recorded, opted in, then enabled.
    f.emplace("notificationsEnabled", booleanField<G>([](G& g) { return g.badges.globalBadgesEnabled(); },
                                                      [](G& g, bool enabled) {
                                                          // Turning badges off returns early, so the opt-in
                                                          // call below is made only on the way to enabling.
                                                          if (!enabled) {
                                                              g.badges.disableFeature();
                                                              return;
                                                          }
                                                          PerformanceDiagnostics::logBadgeFlow(
                                                              "NotificationSettings.userRequestedEnable");
                                                          g.badges.setUserHasOptedIn(true);
                                                          g.badges.enableAfterPermissionGranted();
                                                      }));
    f.emplace("notificationFullNumbers",
              booleanField<G>([](G& g) { return g.badges.showFullNumber(); },
                              [](G& g, bool value) { g.badges.setShowFullNumber(value); }));
    // The setter receives the whole map from the patch, with no merging here: if two apps have
    // entries and the patch names one, a map of one entry is passed on. To change a single app,
    // read the map, edit it and send all of it back.
    f.emplace("notificationAppOverrides",
              namedBooleanMapField<G>(
                  [](G& g) { return g.badges.perAppSettings(); },
                  [](G& g, std::map<std::string, bool> map) { g.badges.setPerAppSettings(std::move(map)); }));
    f.emplace("preferredDockMapping",
              namedTextMapField<G>(get(&A::preferredDockMapping), set(&A::setPreferredDockMapping)));
    f.emplace("launchAtLogin", booleanField<G>(get(&A::launchAtLogin), set(&A::setLaunchAtLogin)));
    // The mode is handled as text, so there is no enumeration to take the choices from and they
    // are spelled out here. A mode missing from this list is refused by the check before it
    // reaches the setter.
    f.emplace("appMode",
              textField<G>(std::vector<std::string>{"menuBarOnly", "dockAppOnly", "withDockIcon"}, 1024,
                           get(&A::appMode), [](G& g, const std::string& mode) { g.app.setAppMode(mode); }));
    f.emplace("showManagementWindowOnLaunch", booleanField<G>(get(&A::showManagementWindowOnLaunch),
                                                              set(&A::setShowManagementWindowOnLaunch)));
    // The accepted texts and the conversion both come from the enumeration's traits, so a case
    // added there is offered here without an edit to this table.
    f.emplace("leftClickBehavior", choiceField<G>(get(&A::leftClickBehavior), set(&A::setLeftClickBehavior)));
    // Keys worded as "disable" are passed through without inversion: true reaches the setter as
    // true.
    f.emplace("disableMagneticSnapping",
              booleanField<G>(get(&A::disableMagneticSnapping), set(&A::setDisableMagneticSnapping)));
    f.emplace("respectDockSpace", booleanField<G>(get(&A::respectDockSpace), set(&A::setRespectDockSpace)));
    f.emplace("respectDockSpaceActiveOnDrag", booleanField<G>(get(&A::respectDockSpaceActiveOnDrag),
                                                              set(&A::setRespectDockSpaceActiveOnDrag)));
    f.emplace("disableNativeMacOSDock",
              booleanField<G>(get(&A::disableNativeMacOSDock), set(&A::setDisableNativeMacOSDock)));
    f.emplace("accessibilityPermissionBannerSuppressed",
              booleanField<G>(get(&A::accessibilityPermissionBannerSuppressed),
                              set(&A::setAccessibilityPermissionBannerSuppressed)));
    f.emplace("enableDockHoverWindowPreviews", booleanField<G>(get(&A::enableDockHoverWindowPreviews),
                                                               set(&A::setEnableDockHoverWindowPreviews)));
    f.emplace("previewShowCurrentSpaceOnly",
              booleanField<G>(get(&A::previewShowCurrentSpaceOnly), set(&A::setPreviewShowCurrentSpaceOnly)));
    f.emplace("previewIncludeHiddenWindows",
              booleanField<G>(get(&A::previewIncludeHiddenWindows), set(&A::setPreviewIncludeHiddenWindows)));
    f.emplace("previewIncludeMinimizedWindows", booleanField<G>(get(&A::previewIncludeMinimizedWindows),
                                                                set(&A::setPreviewIncludeMinimizedWindows)));
    f.emplace("previewGroupAppInstances",
              booleanField<G>(get(&A::previewGroupAppInstances), set(&A::setPreviewGroupAppInstances)));
    f.emplace("previewKeepOnAppTerminate",
              booleanField<G>(get(&A::previewKeepOnAppTerminate), set(&A::setPreviewKeepOnAppTerminate)));
    // The one pair of bounds feeds both the schema and the check, so the two cannot drift apart.
    // Zero lies within the schema's range, 61 does not.
    f.emplace("previewHoverDelay",
              numberField<G>(0, 60, get(&A::previewHoverDelay), set(&A::setPreviewHoverDelay)));
    f.emplace("previewSortOrder", choiceField<G>(get(&A::previewSortOrder), set(&A::setPreviewSortOrder)));
    f.emplace("previewBufferDistance",
              numberField<G>(0, 200, get(&A::previewBufferDistance), set(&A::setPreviewBufferDistance)));
    // As with the maps, a write hands over the complete list. Adding one name means sending the
    // existing names with it, and an empty array passes an empty list to the setter.
    f.emplace("excludedAppNames", textListField<G>(get(&A::excludedAppNames), set(&A::setExcludedAppNames)));
    f.emplace("windowTitleFilters",
              textListField<G>(get(&A::windowTitleFilters), set(&A::setWindowTitleFilters)));
    f.emplace("customAppDirectories",
              textListField<G>(get(&A::customAppDirectories), set(&A::setCustomAppDirectories)));
    // Width and height are checked one at a time, and neither check looks at the other or at
    // lockAspectRatio, so 100 by 1000 is within bounds.
    f.emplace("previewWidth", numberField<G>(100, 1000, get(&A::previewWidth), set(&A::setPreviewWidth)));
    f.emplace("previewHeight", numberField<G>(100, 1000, get(&A::previewHeight), set(&A::setPreviewHeight)));
    f.emplace("lockAspectRatio", booleanField<G>(get(&A::lockAspectRatio), set(&A::setLockAspectRatio)));
    f.emplace("allowDynamicImageSizing",
              booleanField<G>(get(&A::allowDynamicImageSizing), set(&A::setAllowDynamicImageSizing)));
    f.emplace("showAppName", booleanField<G>(get(&A::showAppName), set(&A::setShowAppName)));
    f.emplace("appNameStyle", choiceField<G>(get(&A::appNameStyle), set(&A::setAppNameStyle)));
    f.emplace("showAppIconOnly", booleanField<G>(get(&A::showAppIconOnly), set(&A::setShowAppIconOnly)));
    f.emplace("dockPreviewControlPosition",
              choiceField<G>(get(&A::dockPreviewControlPosition), set(&A::setDockPreviewControlPosition)));
    f.emplace("showWindowTitle", booleanField<G>(get(&A::showWindowTitle), set(&A::setShowWindowTitle)));
    f.emplace("windowTitleVisibility",
              choiceField<G>(get(&A::windowTitleVisibility), set(&A::setWindowTitleVisibility)));
    f.emplace("disableDockStyleTitles",
              booleanField<G>(get(&A::disableDockStyleTitles), set(&A::setDisableDockStyleTitles)));
    f.emplace("disableDockStyleTrafficLights", booleanField<G>(get(&A::disableDockStyleTrafficLights),
                                                               set(&A::setDisableDockStyleTrafficLights)));
    f.emplace("useEmbeddedDockPreviewElements", booleanField<G>(get(&A::useEmbeddedDockPreviewElements),
                                                                set(&A::setUseEmbeddedDockPreviewElements)));
    // JSON numbers arrive as doubles and the write casts to an integer, which would cut 2.5 down
    // to 2. The integer flag given to the check is there to rule out such values beforehand.
    f.emplace("previewMaxRows", integerField<G>(1, 20, get(&A::previewMaxRows), set(&A::setPreviewMaxRows)));
    f.emplace("previewMaxColumns",
              integerField<G>(1, 20, get(&A::previewMaxColumns), set(&A::setPreviewMaxColumns)));
    f.emplace("disableImagePreview",
              booleanField<G>(get(&A::disableImagePreview), set(&A::setDisableImagePreview)));
    f.emplace("compactModeTitleFormat",
              choiceField<G>(get(&A::compactModeTitleFormat), set(&A::setCompactModeTitleFormat)));
    // The size is an enumeration with numeric raw values, offered as text. A write of "3" is
    // matched against the list, parsed to 3, turned into the enumeration value and then set; a
    // read goes the other way and gives "3". The lookup result is dereferenced untested, so each
    // text listed here must have a matching case: extend the enumeration before the list.
    f.emplace("compactModeItemSize",
              decimalChoiceField<G>(
                  {"0", "1", "2", "3", "4"}, [](G& g) { return rawValue(g.app.compactModeItemSize()); },
                  [](G& g, std::int64_t raw) { g.app.setCompactModeItemSize(*compactModeItemSize(raw)); }));
    f.emplace("compactModeHideTrafficLights", booleanField<G>(get(&A::compactModeHideTrafficLights),
                                                              set(&A::setCompactModeHideTrafficLights)));
    f.emplace("dockPreviewCompactThreshold", integerField<G>(1, 100, get(&A::dockPreviewCompactThreshold),
                                                             set(&A::setDockPreviewCompactThreshold)));
    // A separate setting from previewHoverDelay, with its own accessors, although the bounds are
    // the same.
    f.emplace("hoverWindowOpenDelay",
              numberField<G>(0, 60, get(&A::hoverWindowOpenDelay), set(&A::setHoverWindowOpenDelay)));
    f.emplace("useDelayOnlyForInitialOpen",
              booleanField<G>(get(&A::useDelayOnlyForInitialOpen), set(&A::setUseDelayOnlyForInitialOpen)));
    f.emplace("fadeOutDuration",
              numberField<G>(0, 60, get(&A::fadeOutDuration), set(&A::setFadeOutDuration)));
    f.emplace("preventPreviewReentryDuringFadeOut",
              booleanField<G>(get(&A::preventPreviewReentryDuringFadeOut),
                              set(&A::setPreventPreviewReentryDuringFadeOut)));
    f.emplace("inactivityTimeout",
              numberField<G>(0, 60, get(&A::inactivityTimeout), set(&A::setInactivityTimeout)));
    f.emplace("windowProcessingDebounceInterval",
              numberField<G>(0, 60, get(&A::windowProcessingDebounceInterval),
                             set(&A::setWindowProcessingDebounceInterval)));
    f.emplace("preventDockHide", booleanField<G>(get(&A::preventDockHide), set(&A::setPreventDockHide)));
    f.emplace("raisedWindowLevel",
              booleanField<G>(get(&A::raisedWindowLevel), set(&A::setRaisedWindowLevel)));
    f.emplace("windowImageCaptureQuality",
              choiceField<G>(get(&A::windowImageCaptureQuality), set(&A::setWindowImageCaptureQuality)));
    f.emplace("screenCaptureCacheLifespan", numberField<G>(0, 60, get(&A::screenCaptureCacheLifespan),
                                                           set(&A::setScreenCaptureCacheLifespan)));
    // Unlike the intervals above, the lower bound is not zero, so a scale of 0 is refused and 0.1
    // is the smallest in the schema's range.
    f.emplace("windowPreviewImageScale",
              numberField<G>(0.1, 4, get(&A::windowPreviewImageScale), set(&A::setWindowPreviewImageScale)));
    // The fields capture accessors, bounds and choice lists but no target, so the returned table
    // does not depend on the lifetime of any settings object and can be used with whichever target
    // is passed to it.
    return f;
}

}  // namespace wharfside::assistant
