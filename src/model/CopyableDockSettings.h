#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DockMagnificationSettings.h"
#include "DockOptions.h"
#include "platform/Bytes.h"
#include "platform/Color.h"

namespace wharfside {

class DockState;

// The behaviour settings of one dock that travel between docks by copy and paste: the icon size,
// the drag handle, magnification and the hiding behaviour. No colours, position, name or elements.
struct CopyableDockSettings {
    double iconSizeRatio = 1;
    bool showDragIcon = false;
    std::optional<DockDragHandleSide> dragHandleSide;
    std::optional<DockMagnificationSettings> magnification;
    std::optional<bool> hideOnWindowHover;
    bool autohideEnabled = false;
    double autohideDelay = 0;
    std::optional<double> autohideRevealDelay;
    bool hideOnFullscreen = false;
    std::optional<bool> actAsDesktopWidget;
    bool hoverToExpand = false;
    std::optional<bool> showOnAllScreens;
    std::int64_t version = 1;

    // The icon size is carried as a ratio of this size.
    static constexpr double kReferenceIconSize = 45.0;

    static CopyableDockSettings from(const DockState& state);

    friend bool operator==(const CopyableDockSettings&, const CopyableDockSettings&) = default;
};

// A payload that is not a property list of the copyable settings.
class PropertyListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The clipboard form: a binary property list, a dictionary keyed by the field names. The optional
// fields are written only when present.
Bytes encodePropertyList(const CopyableDockSettings& settings);
// Reads binary and XML property lists. The seven non-optional keys are required, unknown keys are
// ignored, and a value of the wrong type fails the whole read; so does a payload above 64 KiB.
CopyableDockSettings decodePropertyList(const Bytes& data);

// One of the named dock colours offered by the properties editor and the status-bar menu.
struct ColorTheme {
    std::string name;
    Color color;
};

// The 21 themes, "None" (clear) first.
const std::vector<ColorTheme>& colorThemes();

}  // namespace wharfside
