/*
 * Builds one document in memory that the tests encode, compare with a stored file, or copy and
 * change a single field of. The first dock fills the optional parts of the format, while the
 * second leaves them absent, so one sample covers both sides. Its values, element order and absent
 * fields are relied on by position in the tests, so a change here also changes the expected text
 * and key lists there.
 */
#pragma once

#include <string>

#include "../platform/TestSupport.h"
#include "ModelTestSupport.h"
#include "model/DockDataV5.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {

// A document that uses every field of the format: two docks, items with every optional field, a
// spacer widget, screen assignments with a topology anchor, and every optional setting present.
inline DockDataV5 makeFullDocument() {
    using V5 = DockDataV5;
    V5 data;
    data.version = 5;
    data.globalSettings = {45.0, 1.0};

    V5::DockConfiguration work;
    work.id = uuid("3F2A6C1E-8B4D-4E5F-9A0B-1C2D3E4F5A6B");
    work.metadata = {"Main / Work", at("2024-05-01T10:00:00Z"), at("2024-06-15T08:30:45Z")};

    // These short names are references into the dock, so the assignments land in it directly. They
    // have to be finished before the dock is copied into the document at the end.
    auto& a = work.appearance;
    a.color = {V5::DockAppearance::Color::Type::hex, "#1E1E1ECC"};
    a.iconSize = 64;
    a.itemSpacingPreset = DockItemSpacingPreset::more;
    a.orientation = V5::DockAppearance::Orientation::horizontal;
    a.showDockName = true;
    a.showDragIcon = false;
    a.dragHandleSide = DockDragHandleSide::inward;
    a.magnification = DockMagnificationSettings{true, 2.25, 140, true};
    a.backgroundColor = "#000000B3";
    a.backgroundOpacity = 0.7;
    a.blurEnabled = true;
    a.blurMaterial = "hudWindow";
    a.liquidGlassEnabled = true;
    a.liquidGlassStyle = "frosted";
    a.borderEnabled = true;
    a.borderWidth = 1.5;
    a.borderColor = "#FFFFFF40";
    a.snowEffectEnabled = false;
    a.fireworksEffectEnabled = false;
    a.auroraEffectEnabled = true;

    auto& b = work.behavior;
    b.mode = {"fixed"};
    b.autohide = {true, 0.35, 0.1};
    b.collapse.mode = "leftToRight";
    b.collapse.isCollapsed = false;
    b.collapse.hoverToExpand = true;
    b.collapse.iconType = "symbol";
    b.collapse.iconSymbolName = "chevron.left";
    b.collapse.iconText = "Apps";
    b.collapse.iconTextSize = "big";
    b.collapse.iconColorHex = "#FF9500FF";
    b.collapse.hoverExpandDelay = 0.25;
    b.collapse.hoverCollapseDelay = 1;
    b.fullscreen = {true};
    b.desktopWidget = V5::DockBehavior::DesktopWidgetSettings{false};
    b.hotkey = V5::DockBehavior::HotkeySettings{true, 3};
    b.isVisible = true;
    b.layout = "notch";
    b.hideOnWindowHover = true;

    auto& p = work.position;
    p.screenId = "2";
    p.preferredScreenId = "OFFICE-27";
    p.preferredScreenName = "Office 27 (2)";
    // The fingerprint and instance key equal those of the first screen assignment further down.
    p.screenFingerprint = "edid-v1:10ac:a0d4:4c4a4b30";
    p.preferredScreenInstanceKey = "9f86d081884c7d65";
    p.coordinates = {1920, 0};
    p.pinnedEdge = V5::DockPosition::Edge::bottom;
    p.positionPercentage = V5::DockPosition::Point{0.5, 0};
    p.attachedToScreen = true;
    p.showOnAllScreens = true;
    p.spaceFromEdges = true;
    p.fullWidthEnabled = true;
    p.respectDockSpace = true;
    p.isPositionLocked = true;
    p.edgeAlignment = "center";
    // The order is top, right, bottom, left, so this means right 8, bottom 4 and left 12. One side
    // that is not zero is enough to have all four written.
    p.fixedEdgePadding = {0, 8, 4, 12};

    V5::DockItem notes;
    notes.id = uuid("A1B2C3D4-E5F6-4789-8ABC-DEF012345678");
    notes.name = "Notes";
    notes.path = "/Applications/Notes.app";
    notes.bundleID = "com.apple.Notes";
    notes.type = V5::DockItem::ItemType::application;
    notes.metadata = {at("2024-05-01T10:00:00Z"), at("2024-05-02T09:15:00Z"), 12};
    notes.customDisplayName = "My notes";
    notes.displayNameMode = "custom";
    notes.customVisibleName = "Notes";
    notes.iconTintColor = "#336699FF";
    notes.alwaysDisplayName = true;
    notes.customIconId = "C0FFEE00-1234-4567-89AB-CDEF01234567";
    notes.networkURL = "smb://nas.local/share";
    notes.hideFileExtension = true;
    // Each folder browser value differs from its default, so a field lost in writing or reading
    // would show up as a difference. The numbers also stay inside the ranges the reader enforces,
    // 24 to 96 for the icon size and 3 to 8 for the columns; a value outside would be clamped and
    // not read back equal.
    notes.folderBrowser.openMode = FolderBrowserSettings::OpenMode::finder;
    notes.folderBrowser.layout = FolderBrowserSettings::Layout::list;
    notes.folderBrowser.iconSize = 64;
    notes.folderBrowser.columns = 6;
    notes.folderBrowser.showNames = false;
    notes.folderBrowser.showHiddenFiles = true;
    notes.folderBrowser.foldersFirst = false;
    notes.folderBrowser.sort = FolderBrowserSettings::Sort::modified;
    notes.folderBrowser.descending = true;
    notes.folderOpenWithAppBundleID = "org.example.Files";

    // The configuration bytes come from the widget's own encoder, which lets a test rebuild the
    // widget and expect the same bytes again.
    const AnyDockWidget spacer(
        SpacerWidget{uuid("6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"),
                     {uuid("11111111-2222-4333-8444-555555555555"), SpacerSizePreset::custom, 240}});
    V5::WidgetData spacerData{spacer.id(), spacer.metadata().identifier, spacer.encodeConfiguration()};

    V5::DockItem projects;
    projects.id = uuid("B2C3D4E5-F6A7-4890-9BCD-EF0123456789");
    projects.name = "Projects";
    projects.path = "/home/me/Projects";
    projects.type = V5::DockItem::ItemType::folder;
    projects.metadata = {at("2024-05-01T10:00:00Z"), std::nullopt, 0};

    // The spacer sits at index 1 and an item at index 0; tests fetch both by these positions.
    work.elements = {{notes}, {spacerData}, {projects}};

    DisplayTopologyAnchor anchor;
    anchor.stableServicePathHash = "5f2c9a";
    anchor.serviceLocation = "DP-2";
    anchor.portID = 3;
    anchor.displayIndex = 1;
    anchor.frame = Rect(1920, 0, 2560, 1440);
    // The visible frame is 25 lower than the full one, 1440 against 1415, so swapping the two
    // would be noticed.
    anchor.visibleFrame = Rect(1920, 0, 2560, 1415);
    anchor.runtimeID = "69733382";
    anchor.capturedAt = at("2024-05-01T09:59:30Z");
    anchor.confidence = TopologyAnchorConfidence::servicePath;
    // The first assignment fills all its fields, the second only the fingerprint, so both the full
    // and the shortest form are written.
    work.screenAssignments = std::vector<V5::ScreenAssignmentData>{
        {"edid-v1:10ac:a0d4:4c4a4b30", "Office 27", "9f86d081884c7d65", anchor, at("2024-05-03T18:00:00Z")},
        {"edid-v1:0610:a050:0", std::nullopt, std::nullopt, std::nullopt, std::nullopt}};

    // A test lists the exact keys this dock is written with, so setting another optional field
    // here breaks that list.
    V5::DockConfiguration side;
    side.id = uuid("4E5F6A7B-8C9D-4EAF-B0C1-D2E3F4A5B6C7");
    side.metadata = {"Side", at("2023-12-31T23:59:59Z"), at("2024-01-01T00:00:00Z")};
    side.appearance.color = {V5::DockAppearance::Color::Type::system, "blue"};
    side.appearance.iconSize = 48;
    side.appearance.orientation = V5::DockAppearance::Orientation::vertical;
    side.behavior.mode = {"floating"};
    side.behavior.autohide = {false, 0.5, std::nullopt};
    side.behavior.collapse.mode = "none";
    side.behavior.fullscreen = {false};
    side.position.coordinates = {12.5, 300.25};
    side.position.attachedToScreen = false;
    // These three are optional but set to false on purpose: the reader turns an absent key into
    // false, so leaving them unset would not compare equal after a round trip.
    side.position.fullWidthEnabled = false;
    side.position.respectDockSpace = false;
    side.position.isPositionLocked = false;

    V5::DockItem report;
    report.id = uuid("C3D4E5F6-A7B8-4901-ACDE-F01234567890");
    report.name = "Report.pdf";
    report.path = "/home/me/Documents/Report.pdf";
    report.type = V5::DockItem::ItemType::file;
    report.metadata = {at("2024-02-29T12:00:00Z"), std::nullopt, 3};
    side.elements = {{report}};

    // The docks are copied here, so later changes to the local variables would not reach the
    // document.
    data.docks = {work, side};
    return data;
}

}  // namespace wharfside::testing
