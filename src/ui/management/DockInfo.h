#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/DockOptions.h"
#include "platform/Color.h"
#include "platform/Uuid.h"

namespace wharfside {

class CustomWindow;

// A plain snapshot of one dock as the management window shows it, taken from the dock's window and
// model by `DockManager`.
struct DockInfo {
    Uuid id;
    std::string name;
    std::optional<std::string> screenId;
    std::string screenName;
    int itemCount = 0;
    // The dock's widgets, which `itemCount` leaves out.
    int widgetCount = 0;
    bool isVisible = false;
    std::string position;
    Color color;
    DockOrientation orientation = DockOrientation::horizontal;
    DockMode mode = DockMode::floating;
    std::optional<DockEdge> pinnedEdge;
    double iconSize = 0;
    bool isCollapsed = false;
    CollapseMode collapseMode = CollapseMode::leftToRight;
    bool autohideEnabled = false;
    double autohideDelay = 0;
    bool hideOnFullscreen = false;
    bool hoverToExpand = false;
    bool hotkeyEnabled = false;
    // The window may be gone by the time a view uses the snapshot.
    std::weak_ptr<CustomWindow> window;

    // What the window shows of a dock: a change of any of these must reach it, so they take part;
    // the behaviour settings the window does not show do not.
    friend bool operator==(const DockInfo& a, const DockInfo& b) {
        return a.id == b.id && a.name == b.name && a.screenId == b.screenId && a.itemCount == b.itemCount &&
               a.widgetCount == b.widgetCount && a.isVisible == b.isVisible && a.color == b.color &&
               a.orientation == b.orientation && a.mode == b.mode && a.pinnedEdge == b.pinnedEdge &&
               a.screenName == b.screenName && a.position == b.position && a.iconSize == b.iconSize &&
               a.hotkeyEnabled == b.hotkeyEnabled;
    }
};

}  // namespace wharfside
