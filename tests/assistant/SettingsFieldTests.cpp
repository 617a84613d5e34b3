#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <set>
#include <sstream>

#include "../dock/DockWorld.h"
#include "assistant/WharfsideMCPDockSettings.h"
#include "assistant/WharfsideMCPGlobalSettings.h"
#include "bridge/MCPHostError.h"
#include "dock/settings/DockSettingsService.h"
#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "model/NotificationSettings.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberText.h"
#include "platform/UserDefaults.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimLoginItems.h"

namespace wharfside {
namespace {

using assistant::GlobalSettingsTarget;
using bridge::JSONValue;

// A field schema from a short form: "bool", "num 0 1", "int 1 20", "text 200", "choice a,b" (at
// most 1024 characters), "color", "list", "textmap", "boolmap".
JSONValue shape(const std::string& form) {
    std::istringstream in(form);
    std::string kind;
    in >> kind;
    if (kind == "bool") return JSONValue::parse(R"({"type":"boolean"})");
    if (kind == "num" || kind == "int") {
        std::string minimum, maximum;
        in >> minimum >> maximum;
        return JSONValue::object({{"type", JSONValue::string(kind == "int" ? "integer" : "number")},
                                  {"minimum", JSONValue::number(readNumber(minimum).value())},
                                  {"maximum", JSONValue::number(readNumber(maximum).value())}});
    }
    if (kind == "text") {
        double length = 0;
        in >> length;
        return JSONValue::object(
            {{"type", JSONValue::string("string")}, {"maxLength", JSONValue::number(length)}});
    }
    if (kind == "choice") {
        std::string list, entry;
        in >> list;
        JSONValue::Array choices;
        std::istringstream entries(list);
        while (std::getline(entries, entry, ',')) choices.push_back(JSONValue::string(entry));
        return JSONValue::object({{"type", JSONValue::string("string")},
                                  {"maxLength", JSONValue::number(1024)},
                                  {"enum", JSONValue::array(choices)}});
    }
    if (kind == "color")
        return JSONValue::parse(R"({"type":"string","pattern":"^#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$"})");
    if (kind == "list")
        return JSONValue::parse(
            R"({"type":"array","maxItems":200,"items":{"type":"string","maxLength":4096}})");
    if (kind == "textmap")
        return JSONValue::parse(
            R"({"type":"object","additionalProperties":{"type":"string","maxLength":4096},"maxProperties":200})");
    if (kind == "boolmap")
        return JSONValue::parse(
            R"({"type":"object","additionalProperties":{"type":"boolean"},"maxProperties":200})");
    ADD_FAILURE() << "no shape " << form;
    return {};
}

template <class Table>
void expectSchemas(const Table& fields, const std::vector<std::pair<std::string, std::string>>& expected) {
    std::set<std::string> keys;
    for (const auto& [key, form] : expected) {
        keys.insert(key);
        const auto field = fields.find(key);
        ASSERT_NE(field, fields.end()) << key;
        EXPECT_EQ(JSONValue::object(field->second.schema), shape(form)) << key;
    }
    std::set<std::string> actual;
    for (const auto& [key, field] : fields) actual.insert(key);
    EXPECT_EQ(actual, keys);
}

// The message a check fails with; empty when it passes.
template <class Table>
std::string checkFailure(const std::string& patch, const Table& fields) {
    try {
        assistant::validateSettingsPatch(*JSONValue::parse(patch).objectValue(), fields);
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "invalid_argument");
        EXPECT_FALSE(error.details());
        return error.message();
    }
    return {};
}

// ---- The dock table ----

TEST(DockSettingsFields, FiftyThreeFieldsWithTheirSchemas) {
    const auto fields = assistant::dockSettingsFields();
    EXPECT_EQ(fields.size(), 53u);
    expectSchemas(fields, {
                              {"showDragIcon", "bool"},
                              {"isPositionLocked", "bool"},
                              {"blurEnabled", "bool"},
                              {"blurMaterial", "choice 0,1,2,8,9,3,4,5,6,7,10,11,12,13,15,17,18,21,22"},
                              {"liquidGlassEnabled", "bool"},
                              {"liquidGlassStyle", "choice clear,frosted"},
                              {"borderEnabled", "bool"},
                              {"snowEffectEnabled", "bool"},
                              {"fireworksEffectEnabled", "bool"},
                              {"auroraEffectEnabled", "bool"},
                              {"hideOnWindowHover", "bool"},
                              {"autohideEnabled", "bool"},
                              {"hideOnFullscreen", "bool"},
                              {"actAsDesktopWidget", "bool"},
                              {"spaceFromEdges", "bool"},
                              {"fullWidthEnabled", "bool"},
                              {"hoverToExpand", "bool"},
                              {"showOnAllScreens", "bool"},
                              {"attachedToScreen", "bool"},
                              {"visible", "bool"},
                              {"customName", "text 200"},
                              {"color", "color"},
                              {"backgroundColor", "color"},
                              {"borderColor", "color"},
                              {"collapseIconColor", "color"},
                              {"iconSize", "num 16 256"},
                              {"backgroundOpacity", "num 0 1"},
                              {"borderWidth", "num 0.5 10"},
                              {"autohideDelay", "num 0 60"},
                              {"autohideRevealDelay", "num 0 10"},
                              {"hotkeyAutoHideDelay", "num 0 3600"},
                              {"hoverExpandDelay", "num 0 10"},
                              {"hoverCollapseDelay", "num 0 10"},
                              {"orientation", "choice horizontal,vertical"},
                              {"itemSpacingPreset", "choice default,more,spacious"},
                              {"dragHandleSide", "choice automatic,screenEdge,inward,leading,trailing"},
                              {"edgeAlignment", "choice leading,center,trailing"},
                              {"collapseMode", "choice none,leftToRight,rightToLeft,topToBottom,bottomToTop"},
                              {"layoutMode", "choice dock,notch"},
                              {"collapseIconType", "choice none,arrow,symbol,text"},
                              {"collapseIconTextSize", "choice normal,big"},
                              {"notchIdleMode", "choice show,pill,hidden"},
                              {"collapseIconSymbol", "text 120"},
                              {"collapseIconText", "text 32"},
                              {"magnificationEnabled", "bool"},
                              {"magnificationScale", "num 1 4"},
                              {"magnificationRadius", "num 1 400"},
                              {"respectDockSpace", "bool"},
                              {"hotkeyEnabled", "bool"},
                              {"paddingTop", "num 0 1000"},
                              {"paddingRight", "num 0 1000"},
                              {"paddingBottom", "num 0 1000"},
                              {"paddingLeft", "num 0 1000"},
                          });
}

class DockSettingsPatch : public ::testing::Test {
  protected:
    void apply(const std::string& patch, testing::TestDock& dock) {
        assistant::applyDockSettingsPatch(*JSONValue::parse(patch).objectValue(), *dock.window);
    }
    JSONValue snapshot(testing::TestDock& dock) {
        return assistant::settingsSnapshot(*dock.window, assistant::dockSettingsFields());
    }

    testing::DockWorld world;
};

// Every field writes what it reads: a value other than the default, written on a fresh dock, reads
// back as given (or in its one spelling).
TEST_F(DockSettingsPatch, EveryFieldReadsBackWhatItWrote) {
    struct Case {
        std::string key;
        std::string value;
        std::string readBack = {};
        // Other members of the patch, where the field only acts in some state.
        std::string also = {};
    };
    const std::vector<Case> cases = {
        {"showDragIcon", "true"},
        {"isPositionLocked", "true"},
        {"blurEnabled", "false"},
        {"blurMaterial", R"("13")"},
        {"liquidGlassEnabled", "true"},
        {"liquidGlassStyle", R"("frosted")"},
        {"borderEnabled", "false"},
        {"snowEffectEnabled", "true"},
        {"fireworksEffectEnabled", "true"},
        {"auroraEffectEnabled", "true"},
        {"hideOnWindowHover", "true"},
        {"autohideEnabled", "true"},
        {"hideOnFullscreen", "false"},
        {"actAsDesktopWidget", "true"},
        {"spaceFromEdges", "true"},
        {"fullWidthEnabled", "true"},
        {"hoverToExpand", "true"},
        {"showOnAllScreens", "true"},
        {"attachedToScreen", "true"},
        {"visible", "false"},
        {"customName", R"("Work")"},
        {"color", R"("#112233")", R"("#112233FF")"},
        {"backgroundColor", R"("#aabbccdd")", R"("#AABBCCDD")"},
        {"borderColor", R"("#ffffff80")", R"("#FFFFFF80")"},
        {"collapseIconColor", R"("#00ff00")", R"("#00FF00FF")"},
        {"iconSize", "64"},
        {"backgroundOpacity", "0.5"},
        {"borderWidth", "2.5"},
        {"autohideDelay", "3"},
        {"autohideRevealDelay", "0.5"},
        {"hotkeyAutoHideDelay", "120"},
        {"hoverExpandDelay", "1"},
        {"hoverCollapseDelay", "2"},
        {"orientation", R"("vertical")"},
        {"itemSpacingPreset", R"("spacious")"},
        {"dragHandleSide", R"("inward")"},
        {"edgeAlignment", R"("trailing")"},
        {"collapseMode", R"("rightToLeft")"},
        {"layoutMode", R"("notch")"},
        {"collapseIconType", R"("text")"},
        {"collapseIconTextSize", R"("big")"},
        {"notchIdleMode", R"("show")", "", R"("layoutMode":"notch",)"},
        {"collapseIconSymbol", R"("bolt.fill")"},
        {"collapseIconText", R"("AB")"},
        {"magnificationEnabled", "true"},
        {"magnificationScale", "2.5"},
        {"magnificationRadius", "150"},
        {"respectDockSpace", "true"},
        {"hotkeyEnabled", "true"},
        {"paddingTop", "8"},
        {"paddingRight", "9"},
        {"paddingBottom", "10"},
        {"paddingLeft", "11"},
    };
    std::set<std::string> covered;
    for (const auto& c : cases) {
        covered.insert(c.key);
        auto& dock = world.addDock();
        const JSONValue before = *snapshot(dock)[c.key];
        const JSONValue expected = JSONValue::parse(c.readBack.empty() ? c.value : c.readBack);
        ASSERT_NE(before, expected) << c.key << " already holds the value";
        apply("{" + c.also + "\"" + c.key + "\":" + c.value + "}", dock);
        EXPECT_EQ(*snapshot(dock)[c.key], expected) << c.key;
    }
    EXPECT_EQ(covered.size(), assistant::dockSettingsFields().size());
}

TEST_F(DockSettingsPatch, LayoutComesFirstThenOrientationThenTheRestInOrder) {
    auto& dock = world.addDock();
    std::vector<DockState::Property> written;
    QObject::connect(dock.state.get(), &DockState::propertyWritten,
                     [&](DockState::Property property) { written.push_back(property); });
    const auto position = [&](DockState::Property property) {
        return std::find(written.begin(), written.end(), property) - written.begin();
    };
    // On the left edge a notch dock stands upright, so the orientation asked for is the one it takes.
    dock.state->setMode(DockMode::fixed);
    dock.state->setPinnedEdge(DockEdge::left);
    apply(R"({"iconSize":64,"orientation":"vertical","layoutMode":"notch"})", dock);
    EXPECT_LT(position(DockState::Property::layoutMode), position(DockState::Property::orientation));
    EXPECT_LT(position(DockState::Property::orientation), position(DockState::Property::storedIconSize));
    EXPECT_LT(position(DockState::Property::storedIconSize), static_cast<std::ptrdiff_t>(written.size()));
    // The service takes a ratio to the standard 45-point icon.
    EXPECT_DOUBLE_EQ(dock.state->storedIconSize(), 64.0 / 45.0 * 45.0);

    auto& plain = world.addDock();
    written.clear();
    QObject::connect(plain.state.get(), &DockState::propertyWritten,
                     [&](DockState::Property property) { written.push_back(property); });
    apply(R"({"collapseMode":"topToBottom","orientation":"horizontal"})", plain);
    EXPECT_LT(position(DockState::Property::orientation), position(DockState::Property::collapseMode));
    // The collapse mode came last and turned the dock to fit it.
    EXPECT_EQ(*snapshot(plain)["collapseMode"], JSONValue::string("topToBottom"));
    EXPECT_EQ(*snapshot(plain)["orientation"], JSONValue::string("vertical"));
}

TEST_F(DockSettingsPatch, APaddingSideReplacesOnlyThatSide) {
    auto& dock = world.addDock({}, [](DockState& s) { s.setFixedEdgePadding({4, 5, 6, 7}); });
    apply(R"({"paddingLeft":12})", dock);
    EXPECT_EQ(dock.state->fixedEdgePadding(), (DockEdgePadding{4, 5, 6, 12}));
}

TEST_F(DockSettingsPatch, ARefusedPatchWritesNothing) {
    auto& dock = world.addDock();
    const auto fields = assistant::dockSettingsFields();
    const std::string longName(201, 'n');
    for (const auto& [patch, message] : std::vector<std::pair<std::string, std::string>>{
             {R"({"zoom":2,"showDragIcon":true})", "Unknown or read-only setting: zoom"},
             {R"({"IconSize":64})", "Unknown or read-only setting: IconSize"},
             {R"({"iconSize":15})", "iconSize: Expected a number in 16.0...256.0"},
             {R"({"iconSize":true})", "iconSize: Expected a number in 16.0...256.0"},
             {R"({"color":"red"})", "color: Expected #RRGGBB or #RRGGBBAA color"},
             {R"({"blurMaterial":"14"})",
              "blurMaterial: Invalid text value; expected 0, 1, 2, 8, 9, 3, 4, 5, 6, 7, 10, 11, 12, 13, 15, "
              "17, 18, 21, 22"},
             {R"({"customName":")" + longName + R"("})", "customName: Invalid text value"},
             {R"({"visible":1})", "visible: Expected a boolean"},
             {R"({"showDragIcon":true,"collapseIconSymbol":""})",
              "collapseIconSymbol: Symbol name cannot be empty"},
             {R"({"collapseIconText":"","iconSize":64})", "collapseIconText: Icon text cannot be empty"},
         }) {
        EXPECT_EQ(checkFailure(patch, fields), message) << patch;
        const auto writes = dock.state->publishedWriteCount();
        const auto saves = world.delegate.scheduledSaves.size();
        EXPECT_THROW(apply(patch, dock), MCPHostError) << patch;
        EXPECT_EQ(dock.state->publishedWriteCount(), writes) << patch;
        EXPECT_EQ(world.delegate.scheduledSaves.size(), saves) << patch;
    }
    EXPECT_EQ(checkFailure(R"({"iconSize":256,"customName":""})", fields), "");
}

TEST_F(DockSettingsPatch, WhatANotchDocksLayoutDecidesIsRefusedWithWhatItKeepsAndNothingIsWritten) {
    auto& notch = world.addDock({}, [](DockState& s) {
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::top);
        s.setLayoutMode(DockLayoutMode::notch);
    });
    auto& plain = world.addDock();
    const char* keep = R"(Set layoutMode to "dock" first to choose it.)";
    const std::pair<testing::TestDock*, std::pair<std::string, std::string>> refusals[] = {
        {&notch,
         {R"({"iconSize":64,"orientation":"vertical"})",
          R"(orientation cannot be changed on a notch dock: its layout keeps it "horizontal". )"}},
        {&notch,
         {R"({"paddingTop":8})", "paddingTop cannot be changed on a notch dock: its layout keeps it 0. "}},
        {&notch,
         {R"({"fullWidthEnabled":true})",
          "fullWidthEnabled cannot be changed on a notch dock: its layout keeps it false. "}},
        {&notch,
         {R"({"auroraEffectEnabled":true})",
          "auroraEffectEnabled cannot be changed on a notch dock: its layout keeps it false. "}},
        // A patch that makes the dock a notch dock is held to the same.
        {&plain,
         {R"({"layoutMode":"notch","paddingLeft":12})",
          "paddingLeft cannot be changed on a notch dock: its layout keeps it 0. "}},
    };
    for (const auto& [dock, c] : refusals) {
        const auto& [patch, message] = c;
        const auto writes = dock->state->publishedWriteCount();
        try {
            apply(patch, *dock);
            ADD_FAILURE() << patch << " was answered as applied";
        } catch (const MCPHostError& error) {
            EXPECT_EQ(error.code(), "invalid_argument");
            EXPECT_EQ(error.message(), message + keep) << patch;
        }
        EXPECT_EQ(dock->state->publishedWriteCount(), writes) << patch;
    }
    EXPECT_EQ(plain.state->layoutMode(), DockLayoutMode::dock);
    // What the layout keeps anyway may be asked for, and the rest of the dock is free.
    apply(R"({"orientation":"horizontal","paddingTop":0,"iconSize":64})", notch);
    EXPECT_EQ(*snapshot(notch)["iconSize"], JSONValue::number(64));
    apply(R"({"paddingLeft":12})", plain);
    EXPECT_EQ(plain.state->fixedEdgePadding().left, 12);
}

TEST_F(DockSettingsPatch, EvenAnEmptyPatchAnnouncesAndArmsTheSave) {
    auto& dock = world.addDock();
    testing::NotificationRecorder posted({DockNotifications::dockConfigurationChanged});
    apply("{}", dock);
    EXPECT_EQ(posted.count(DockNotifications::dockConfigurationChanged), 1u);
    EXPECT_EQ(world.delegate.scheduledSaves, std::vector<bool>{true});
    EXPECT_EQ(world.context.settings().automationMutationDepth(), 0);
}

TEST_F(DockSettingsPatch, ModelFieldsMarkTheUserChoiceAndReachTheHotKey) {
    auto& dock = world.addDock({}, [](DockState& s) {
        s.setScreenAssignments(
            {ScreenAssignment{"fingerprint", std::nullopt, std::nullopt, std::nullopt, std::nullopt}});
        s._attachedToScreen = false;
    });
    EXPECT_EQ(*snapshot(dock)["attachedToScreen"], JSONValue::boolean(true));
    apply(R"({"magnificationScale":3,"hotkeyEnabled":true})", dock);
    EXPECT_TRUE(dock.state->magnification().userConfigured);
    EXPECT_EQ(dock.state->magnification().maxScale, 3);
    EXPECT_EQ(world.delegate.hotkeyRegistrations, std::vector<Uuid>{dock.state->id()});
    EXPECT_EQ(snapshot(dock).objectValue()->size(), 53u);
}

// ---- The global table ----

TEST(GlobalSettingsFields, FiftySixFieldsWithTheirSchemasAndNoCredentials) {
    const auto fields = assistant::globalSettingsFields();
    EXPECT_EQ(fields.size(), 56u);
    expectSchemas(
        fields,
        {
            {"notificationsEnabled", "bool"},
            {"notificationFullNumbers", "bool"},
            {"notificationAppOverrides", "boolmap"},
            {"preferredDockMapping", "textmap"},
            {"launchAtLogin", "bool"},
            {"appMode", "choice menuBarOnly,dockAppOnly,withDockIcon"},
            {"showManagementWindowOnLaunch", "bool"},
            {"leftClickBehavior", "choice normal,toggleMinimize"},
            {"disableMagneticSnapping", "bool"},
            {"respectDockSpace", "bool"},
            {"respectDockSpaceActiveOnDrag", "bool"},
            {"disableNativeMacOSDock", "bool"},
            {"accessibilityPermissionBannerSuppressed", "bool"},
            {"enableDockHoverWindowPreviews", "bool"},
            {"previewShowCurrentSpaceOnly", "bool"},
            {"previewIncludeHiddenWindows", "bool"},
            {"previewIncludeMinimizedWindows", "bool"},
            {"previewGroupAppInstances", "bool"},
            {"previewKeepOnAppTerminate", "bool"},
            {"previewHoverDelay", "num 0 60"},
            {"previewSortOrder", "choice mostRecentFirst,alphabetical,byCreationTime,byScreenPosition"},
            {"previewBufferDistance", "num 0 200"},
            {"excludedAppNames", "list"},
            {"windowTitleFilters", "list"},
            {"customAppDirectories", "list"},
            {"previewWidth", "num 100 1000"},
            {"previewHeight", "num 100 1000"},
            {"lockAspectRatio", "bool"},
            {"allowDynamicImageSizing", "bool"},
            {"showAppName", "bool"},
            {"appNameStyle", "choice default,shadowed,popover"},
            {"showAppIconOnly", "bool"},
            {"dockPreviewControlPosition",
             "choice topLeading,topTrailing,bottomLeading,bottomTrailing,diagonalTopLeftBottomRight,"
             "diagonalTopRightBottomLeft"},
            {"showWindowTitle", "bool"},
            {"windowTitleVisibility", "choice whenHoveringPreview,alwaysVisible"},
            {"disableDockStyleTitles", "bool"},
            {"disableDockStyleTrafficLights", "bool"},
            {"useEmbeddedDockPreviewElements", "bool"},
            {"previewMaxRows", "int 1 20"},
            {"previewMaxColumns", "int 1 20"},
            {"disableImagePreview", "bool"},
            {"compactModeTitleFormat", "choice appNameAndTitle,titleOnly,appNameOnly"},
            {"compactModeItemSize", "choice 0,1,2,3,4"},
            {"compactModeHideTrafficLights", "bool"},
            {"dockPreviewCompactThreshold", "int 1 100"},
            {"hoverWindowOpenDelay", "num 0 60"},
            {"useDelayOnlyForInitialOpen", "bool"},
            {"fadeOutDuration", "num 0 60"},
            {"preventPreviewReentryDuringFadeOut", "bool"},
            {"inactivityTimeout", "num 0 60"},
            {"windowProcessingDebounceInterval", "num 0 60"},
            {"preventDockHide", "bool"},
            {"raisedWindowLevel", "bool"},
            {"windowImageCaptureQuality", "choice nominal,best"},
            {"screenCaptureCacheLifespan", "num 0 60"},
            {"windowPreviewImageScale", "num 0.1 4"},
        });
}

class GlobalSettings : public ::testing::Test {
  protected:
    GlobalSettingsTarget target() { return {settings, badges}; }
    void write(const std::string& key, const std::string& value) {
        auto t = target();
        assistant::globalSettingsFields().at(key).write(t, JSONValue::parse(value));
    }
    JSONValue snapshot() {
        auto t = target();
        return assistant::settingsSnapshot(t, assistant::globalSettingsFields());
    }

    QTemporaryDir root;
    std::filesystem::path temp = root.path().toStdString();
    platform::UserDefaults defaults{temp / "defaults.json"};
    platform::NotificationCenter center;
    platform::sim::RecordingSystemDock dock{temp / "dock.json"};
    NativeDockManager nativeDock{defaults, dock, dock};
    platform::SimLoginItems loginItems;
    AppSettings settings{{defaults, center, {}, nativeDock, loginItems}};
    NotificationSettings badges{defaults, center};
};

// Each field writes its own setting with the setting's change handling: what reads back, what is
// stored under which key, and which notification follows at once.
TEST_F(GlobalSettings, EveryFieldWritesItsSettingWithItsChangeHandling) {
    constexpr const char* previews = AppSettings::kDockHoverPreviewsSettingChanged;
    constexpr const char* configuration = AppSettings::kDockConfigurationChanged;
    struct Case {
        std::string key;
        std::string value;
        std::string storedKey;
        const char* posted = nullptr;
    };
    const std::vector<Case> cases = {
        {"notificationFullNumbers", "false", NotificationSettings::kShowFullNumberKey},
        {"notificationAppOverrides", R"({"org.example.mail":false})", NotificationSettings::kPerAppKey},
        {"preferredDockMapping", R"({"HDMI-1":"Work"})", "PreferredDockMapping"},
        {"launchAtLogin", "true", "launchAtLogin"},
        {"appMode", R"("dockAppOnly")", "appMode"},
        {"showManagementWindowOnLaunch", "false", "showManagementWindowOnLaunch"},
        {"leftClickBehavior", R"("toggleMinimize")", "leftClickBehavior"},
        {"disableMagneticSnapping", "true", "disableMagneticSnapping"},
        {"respectDockSpace", "true", "respectDockSpace", configuration},
        {"respectDockSpaceActiveOnDrag", "true", "respectDockSpaceActiveOnDrag", configuration},
        {"disableNativeMacOSDock", "true", "disableNativeMacOSDock"},
        {"accessibilityPermissionBannerSuppressed", "true", "accessibilityPermissionBannerSuppressed"},
        {"enableDockHoverWindowPreviews", "true", "enableDockHoverWindowPreviews", previews},
        {"previewShowCurrentSpaceOnly", "true", "previewShowCurrentSpaceOnly", previews},
        {"previewIncludeHiddenWindows", "false", "previewIncludeHiddenWindows", previews},
        {"previewIncludeMinimizedWindows", "false", "previewIncludeMinimizedWindows", previews},
        {"previewGroupAppInstances", "true", "previewGroupAppInstances", previews},
        {"previewKeepOnAppTerminate", "true", "previewKeepOnAppTerminate", previews},
        {"previewHoverDelay", "1.5", "previewHoverDelay", previews},
        {"previewSortOrder", R"("alphabetical")", "previewSortOrder", previews},
        {"previewBufferDistance", "40", "previewBufferDistance", previews},
        {"excludedAppNames", R"(["Mail",""])", "excludedAppNames", previews},
        {"windowTitleFilters", R"(["secret"])", "windowTitleFilters", previews},
        {"customAppDirectories", R"(["~/Apps"])", "customAppDirectories", previews},
        {"previewWidth", "640", "previewWidth", previews},
        {"previewHeight", "480", "previewHeight", previews},
        {"lockAspectRatio", "false", "lockAspectRatio", previews},
        {"allowDynamicImageSizing", "true", "allowDynamicImageSizing", previews},
        {"showAppName", "false", "showAppName", previews},
        {"appNameStyle", R"("popover")", "appNameStyle", previews},
        {"showAppIconOnly", "true", "showAppIconOnly", previews},
        {"dockPreviewControlPosition", R"("diagonalTopRightBottomLeft")", "dockPreviewControlPosition",
         previews},
        {"showWindowTitle", "false", "showWindowTitle", previews},
        {"windowTitleVisibility", R"("alwaysVisible")", "windowTitleVisibility", previews},
        {"disableDockStyleTitles", "true", "disableDockStyleTitles", previews},
        {"disableDockStyleTrafficLights", "true", "disableDockStyleTrafficLights", previews},
        {"useEmbeddedDockPreviewElements", "true", "useEmbeddedDockPreviewElements", previews},
        {"previewMaxRows", "7", "previewMaxRows", previews},
        {"previewMaxColumns", "20", "previewMaxColumns", previews},
        {"disableImagePreview", "true", "disableImagePreview", previews},
        {"compactModeTitleFormat", R"("titleOnly")", "compactModeTitleFormat", previews},
        {"compactModeItemSize", R"("4")", "compactModeItemSize", previews},
        {"compactModeHideTrafficLights", "true", "compactModeHideTrafficLights", previews},
        {"dockPreviewCompactThreshold", "100", "dockPreviewCompactThreshold", previews},
        {"hoverWindowOpenDelay", "2", "hoverWindowOpenDelay", previews},
        {"useDelayOnlyForInitialOpen", "true", "useDelayOnlyForInitialOpen", previews},
        {"fadeOutDuration", "0", "fadeOutDuration", previews},
        {"preventPreviewReentryDuringFadeOut", "true", "preventPreviewReentryDuringFadeOut", previews},
        {"inactivityTimeout", "5", "inactivityTimeout", previews},
        {"windowProcessingDebounceInterval", "1", "windowProcessingDebounceInterval", previews},
        {"preventDockHide", "true", "preventDockHide", previews},
        {"raisedWindowLevel", "false", "raisedWindowLevel", previews},
        {"windowImageCaptureQuality", R"("best")", "windowImageCaptureQuality", previews},
        {"screenCaptureCacheLifespan", "30", "screenCaptureCacheLifespan", previews},
        {"windowPreviewImageScale", "0.1", "windowPreviewImageScale", previews},
    };
    std::vector<std::string> posted;
    std::vector<platform::ObserverRegistration> observers;
    for (const char* name : {previews, configuration})
        observers.emplace_back(center, center.addObserver(name, [&](const platform::Notification& n) {
            posted.push_back(n.name);
        }));
    for (const auto& c : cases) {
        posted.clear();
        ASSERT_NE(*snapshot()[c.key], JSONValue::parse(c.value)) << c.key << " already holds the value";
        write(c.key, c.value);
        EXPECT_EQ(*snapshot()[c.key], JSONValue::parse(c.value)) << c.key;
        EXPECT_TRUE(defaults.contains(c.storedKey)) << c.key;
        EXPECT_EQ(posted, c.posted ? std::vector<std::string>{c.posted} : std::vector<std::string>{})
            << c.key;
    }
    // "compactModeItemSize" is stored as its number.
    EXPECT_EQ(settings.compactModeItemSize(), CompactModeItemSize::xLarge);
    EXPECT_TRUE(loginItems.registered);
    EXPECT_EQ(cases.size() + 1, assistant::globalSettingsFields().size());  // and "notificationsEnabled"

    const JSONValue all = snapshot();
    EXPECT_EQ(all.objectValue()->size(), 56u);
    for (const char* hidden : {"folderOpenerPreference", "hasStripeAPIKey", "stripeAPIKeyLastUpdated"})
        EXPECT_FALSE(all[hidden]) << hidden;
}

TEST_F(GlobalSettings, TurningBadgesOnIsTheUsersOwnRequest) {
    platform::LogCapture log;
    write("notificationsEnabled", "true");
    EXPECT_TRUE(badges.globalBadgesEnabled());
    EXPECT_TRUE(badges.userHasOptedIn());
    EXPECT_EQ(defaults.boolValue(NotificationSettings::kUserOptedInKey), true);
    const auto flow = log.messages("BadgeFlow");
    ASSERT_FALSE(flow.empty());
    EXPECT_EQ(flow.front(), "[BadgeFlow] NotificationSettings.userRequestedEnable");
    write("notificationsEnabled", "false");
    EXPECT_FALSE(badges.globalBadgesEnabled());
    EXPECT_EQ(*snapshot()["notificationsEnabled"], JSONValue::boolean(false));
}

TEST_F(GlobalSettings, ChecksNameTheFieldAndItsRule) {
    const auto fields = assistant::globalSettingsFields();
    std::string tooMany = "{";
    for (int i = 0; i < 201; ++i) tooMany += (i ? ",\"" : "\"") + std::to_string(i) + "\":true";
    tooMany += "}";
    std::string manyNames = "[";
    for (int i = 0; i < 201; ++i) manyNames += i ? ",\"\"" : "\"\"";
    const std::string longKey(513, 'k');
    for (const auto& [patch, message] : std::vector<std::pair<std::string, std::string>>{
             {R"({"previewMaxRows":2.5})", "previewMaxRows: Expected an integer in 1.0...20.0"},
             {R"({"windowPreviewImageScale":0.05})",
              "windowPreviewImageScale: Expected a number in 0.1...4.0"},
             {R"({"compactModeItemSize":"5"})",
              "compactModeItemSize: Invalid text value; expected 0, 1, 2, 3, 4"},
             {R"({"notificationAppOverrides":)" + tooMany + "}",
              "notificationAppOverrides: Expected at most 200 named boolean values"},
             {R"({"notificationAppOverrides":{"":true}})",
              "notificationAppOverrides: Expected at most 200 named boolean values"},
             {R"({"notificationAppOverrides":{")" + longKey + R"(":true}})",
              "notificationAppOverrides: Expected at most 200 named boolean values"},
             {R"({"notificationAppOverrides":{"a":true,"b":1}})",
              "notificationAppOverrides: Expected a boolean"},
             {R"({"excludedAppNames":)" + manyNames + "]}",
              "excludedAppNames: Expected at most 200 text values"},
             {R"({"folderOpenerPreference":"x"})", "Unknown or read-only setting: folderOpenerPreference"},
             {R"({"hasStripeAPIKey":true})", "Unknown or read-only setting: hasStripeAPIKey"},
             {R"({"previewMaxRows":3})", ""},
             {R"({"compactModeItemSize":"2"})", ""},
             {R"({"excludedAppNames":)" + manyNames.substr(0, manyNames.size() - 3) + "]}", ""},
         })
        EXPECT_EQ(checkFailure(patch, fields), message) << patch.substr(0, 80);
    // A whole map replaces the stored one.
    write("notificationAppOverrides", R"({"a":true,"b":false})");
    write("notificationAppOverrides", R"({"c":true})");
    EXPECT_EQ(badges.perAppSettings(), (std::map<std::string, bool>{{"c", true}}));
}

}  // namespace
}  // namespace wharfside
