#pragma once

#include <QColor>
#include <QRectF>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace wharfside {

// The symbols the dock's controls draw as vector shapes, and a filled dot for a name we do not draw.
enum class Symbol {
    chevronLeft,         // "chevron.left"
    chevronRight,        // "chevron.right"
    chevronUp,           // "chevron.up"
    chevronDown,         // "chevron.down"
    threeLines,          // "line.3.horizontal"
    questionMarkCircle,  // "questionmark.circle"
    trash,               // "trash"
    starFill,            // "star.fill"
    checkmark,           // "checkmark"
    xmark,               // "xmark"
    minus,               // "minus"
    arrowsOutward,       // "arrow.up.left.and.arrow.down.right"
    arrowClockwise,      // "arrow.clockwise"
    rectangleStack,      // "rectangle.stack"
    window,              // "macwindow"
    eyeSlash,            // "eye.slash"
    // Bluetooth accessories and their connection; not offered in the symbol pickers.
    keyboard,        // "keyboard", "keyboard.fill"
    computerMouse,   // "computermouse", "computermouse.fill"
    headphones,      // "headphones"
    earbuds,         // "airpods", "airpodspro"
    speaker,         // "hifispeaker.fill", "speaker.wave.2.fill"
    gameController,  // "gamecontroller", "gamecontroller.fill"
    trackpad,        // "magictrackpad", "magictrackpad.fill"
    radioWaves,      // "dot.radiowaves.right", "wave.3.right", "wave.3.right.circle"
    antennaSlash,    // "antenna.radiowaves.left.and.right.slash"
    // What widgets show of their state; not offered in the symbol pickers.
    wifi,                     // "wifi"
    wifiSlash,                // "wifi.slash"
    exclamationTriangle,      // "exclamationmark.triangle"
    clockBadgeExclamation,    // "clock.badge.exclamationmark"
    checkmarkCircleFill,      // "checkmark.circle.fill"
    cpu,                      // "cpu"
    memoryChip,               // "memorychip"
    cubeTransparent,          // "cube.transparent"
    battery,                  // "battery.100", "battery.75", "battery.50", "battery.25", "battery.0"
    batteryBolt,              // "battery.100.bolt"
    boltFill,                 // "bolt.fill"
    powerPlug,                // "powerplug", "powerplug.fill"
    paintPalette,             // "paintpalette"
    textFormat,               // "textformat"
    creditcardFill,           // "creditcard.fill"
    exclamationTriangleFill,  // "exclamationmark.triangle.fill"
    exclamationCircleFill,    // "exclamationmark.circle.fill"
    clockFill,                // "clock.fill"
    catFill,                  // "cat.fill"
    tray,                     // "tray"
    trayFull,                 // "tray.full"
    icloud,                   // "icloud"
    icloudFill,               // "icloud.fill"
    // The shelf's cell badges, page header and copy button.
    icloudSlashFill,   // "icloud.slash.fill"
    trayAndArrowDown,  // "tray.and.arrow.down"
    folder,            // "folder"
    listBullet,        // "list.bullet"
    squareGrid,        // "square.grid.2x2"
    link,              // "link"
    globe,             // "globe"
    dot,
};

// The symbol a name in the settings or the menus stands for; none for a name we do not draw.
std::optional<Symbol> symbolNamed(std::string_view name);
// The name of a symbol as the settings write it; empty for the dot, which has none.
std::string_view symbolName(Symbol symbol);
// The names of every symbol the pickers offer, in the order of `Symbol`.
std::vector<std::string_view> symbolNames();

// Draws the symbol fitted into a square in the box.
void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color,
                 double weight = 1.0);

}  // namespace wharfside
