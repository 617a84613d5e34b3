#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "model/AnyDockWidget.h"
#include "widgets/core/WidgetObjects.h"
#include "widgets/ip/IPConfiguration.h"
#include "widgets/ip/IPDataSource.h"

class QWidget;

namespace wharfside {

class DockState;
namespace platform {
class Clipboard;
}

// What the IP widgets of the program share: how a data source is made and where copies go.
struct IPWidgetEnvironment {
    // Made on first use: one on the main thread's loop, the shared HTTP session, the service address
    // from the settings ("publicAddressServiceURL") and the machine's interfaces.
    std::function<std::unique_ptr<IPDataSource>()> makeDataSource;
    platform::Clipboard* clipboard = nullptr;

    static IPWidgetEnvironment& shared();
};

// The public address lookup's base address when the settings name none.
inline constexpr const char* kDefaultPublicAddressServiceURL = "https://api.ipify.org";

// The public and local IP addresses in a dock, copied on a click. One data source per widget id
// lives for the rest of the process, so views rebuilt after a change, the length, the menus and the
// assistant all see the same addresses.
struct IPWidget {
    using Configuration = IPConfiguration;

    Uuid id;
    IPConfiguration configuration;

    static const WidgetMetadata& metadata();

    static IPDataSource& sharedDataSource(const Uuid& widget);
    // None for a widget whose data source was never asked for; asking makes none.
    static IPDataSource* existingDataSource(const Uuid& widget);
    static std::vector<IPAddressRow> currentRows(const Uuid& widget);

    // Horizontal: the text as the view sets it, the symbol and the padding; vertical: the tile's
    // height for the data source's rows.
    double renderSize(double iconSize, DockOrientation orientation) const;
    // Configures and starts the data source, and offers it to the assistant; the other stops it.
    void onAppear() const;
    void onDisappear() const;
    // A click copies the addresses (through the widget's view on screen).
    void handleAction(const WidgetAction& action) const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

// The vertical tile's height: the symbol, each row at the preset's row height and the padding.
double ipVerticalTileHeight(const IPConfiguration& configuration, std::size_t rows, double iconSize);

}  // namespace wharfside
