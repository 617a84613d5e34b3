#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Bytes.h"
#include "platform/Geometry.h"

namespace wharfside::platform {

// One connected screen as the dock code sees it. Frames are global, y up.
struct ScreenInfo {
    // A number that names the screen while it stays connected, as decimal text; the same monitor on
    // the same connector gets the same number again.
    std::string runtimeId;
    // The output or monitor name of the windowing system ("HDMI-1", "eDP-1").
    std::string name;
    // What a person calls it: the monitor's product name when known, else `name`.
    std::string displayName;
    // The texts the monitor reports of itself (from its EDID); empty when unknown.
    std::string manufacturer;
    std::string model;
    std::string serial;
    // The EDID's manufacturer id, product code and serial number; 0 when unknown.
    std::uint32_t vendorNumber = 0;
    std::uint32_t modelNumber = 0;
    std::uint32_t serialNumber = 0;
    // The monitor's EDID; empty when it cannot be read.
    Bytes edid;
    Rect frame;
    // The frame without the space that panels and docks reserve.
    Rect visibleFrame;
    Size physicalSizeMillimetres;
    double scaleFactor = 1;
    bool isPrimary = false;
    // A camera housing at the top edge: the free areas left and right of it (global, y up) and the
    // height the housing takes from the top. None and 0 where the screen reports none, as every
    // screen of our desktops does.
    std::optional<Rect> auxiliaryTopLeftArea;
    std::optional<Rect> auxiliaryTopRightArea;
    double topSafeAreaInset = 0;

    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

// The screen's runtime id, or none where the windowing system gave it none.
inline std::optional<std::string> runtimeIdOf(const ScreenInfo& screen) {
    if (screen.runtimeId.empty()) return std::nullopt;
    return screen.runtimeId;
}

// What one configuration change did. Screens are told apart by their runtime id; `changed` holds
// the new values of the screens whose other properties changed.
struct ScreenChanges {
    std::vector<ScreenInfo> added;
    std::vector<ScreenInfo> removed;
    std::vector<ScreenInfo> changed;

    bool isEmpty() const { return added.empty() && removed.empty() && changed.empty(); }
};

// The differences between two lists of screens.
ScreenChanges compareScreens(const std::vector<ScreenInfo>& before, const std::vector<ScreenInfo>& after);

// The connected screens.
class Screens : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~Screens() override;

    // In the system's order, the primary screen first; read when called.
    virtual std::vector<ScreenInfo> screens() const = 0;
    // The primary screen; none when no screen is connected.
    std::optional<ScreenInfo> mainScreen() const;

  signals:
    // After screens were added or removed or changed their frames or identity. Several changes
    // that arrive together are reported once.
    void screensChanged(const wharfside::platform::ScreenChanges& changes);
};

}  // namespace wharfside::platform
