/*
 * Turns a widget's configuration, held as a std::any, into bytes by looking up the widget's
 * identifier in a table. Each row binds one configuration type to the identifiers that use it and
 * carries the writer for that type. The lookup stops at the first row that lists the identifier,
 * and its result says either what was written or which of three reasons prevented it. A widget
 * whose identifier is in no row cannot have its configuration written here.
 */
#include "app/WidgetConfigurationEncoding.h"

#include <algorithm>

#include "platform/JsonCoding.h"
#include "widgets/clock/ClockConfiguration.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/folders/FinderConfiguration.h"
#include "widgets/ip/IPConfiguration.h"
#include "widgets/livedock/LiveDockModel.h"
#include "widgets/pet/PixiePawConfiguration.h"
#include "widgets/shelf/ShelfModel.h"
#include "widgets/spaces/SpaceAwarenessModel.h"
#include "widgets/stacks/DockFolderConfiguration.h"
#include "widgets/stacks/FolderStackConfiguration.h"
#include "widgets/stripe/StripeConfiguration.h"
#include "widgets/system/BluetoothBatteryConfiguration.h"
#include "widgets/system/SystemGaugeConfiguration.h"
#include "widgets/tools/MetronomeConfiguration.h"
#include "widgets/tools/TimerConfiguration.h"
#include "widgets/trash/TrashConfiguration.h"
#include "widgets/url/URLWidgetConfiguration.h"
#include "widgets/worldcup/WorldCupConfiguration.h"

namespace wharfside {

const std::vector<WidgetConfigurationRow>& widgetConfigurationRows() {
    // Built at the first call and kept for the rest of the run. Results carry pointers into this
    // vector, so it must stay unchanged once built.
    static const std::vector<WidgetConfigurationRow> rows = {
        configurationRow<SpacerConfiguration>({"com.wharfside.widget.spacer"}, "spacer"),
        configurationRow<TrashConfiguration>({"com.wharfside.widget.trash"}, "trash"),
        configurationRow<StripeConfiguration>({"com.wharfside.widget.stripe"}, "stripe"),
        configurationRow<IPConfiguration>({"com.wharfside.widget.ip"}, "ip"),
        configurationRow<LiveDockConfiguration>({"com.wharfside.widget.livedock"}, "livedock"),
        configurationRow<ClockConfiguration>({"com.wharfside.widget.clock"}, "clock"),
        configurationRow<SystemGaugeConfiguration>(
            {"com.wharfside.widget.cpu", "com.wharfside.widget.memory", "com.wharfside.widget.gpu",
             "com.wharfside.widget.battery"},
            "system stats"),
        configurationRow<ShelfConfiguration>(
            {"com.wharfside.widget.shelf", "com.wharfside.widget.shelf.cloud"}, "shelf",
            [](ShelfConfiguration& c, const std::string& id) {
                // Both shelf identifiers share one type, and the identifier alone decides the
                // flag: "com.wharfside.widget.shelf.cloud" sets it, "com.wharfside.widget.shelf"
                // clears it, whatever the value held before. Only the row's copy changes, not the
                // caller's value.
                c.cloudSyncEnabled = id.ends_with(".cloud");
            }),
        configurationRow<SpaceAwarenessConfiguration>({"com.wharfside.widget.spaceawareness"},
                                                      "spaceawareness"),
        configurationRow<WorldCupConfiguration>({"com.wharfside.widget.worldcup"}, "World Cup"),
        configurationRow<DockFolderConfiguration>({"com.wharfside.widget.dockfolder"}, "app stack"),
        configurationRow<PixiePawConfiguration>({"com.wharfside.widget.pixiepaw"}, "pixiepaw"),
        configurationRow<TimerConfiguration>({"com.wharfside.widget.timer"}, "timer"),
        configurationRow<MetronomeConfiguration>({"com.wharfside.widget.metronome"}, "metronome"),
        configurationRow<URLWidgetConfiguration>({"com.wharfside.widget.url"}, "url"),
        configurationRow<FolderStackConfiguration>({"com.wharfside.widget.folderstack"}, "folder stack"),
        configurationRow<FinderConfiguration>({"com.wharfside.widget.finder"}, "file manager"),
        configurationRow<BluetoothBatteryConfiguration>({"com.wharfside.widget.bluetooth"}, "bluetooth"),
    };
    return rows;
}

// For "com.wharfside.widget.clock" with a ClockConfiguration the clock row gives the bytes; with a
// TimerConfiguration the same row gives typeMismatch, and with an unlisted identifier no row is
// found.
WidgetConfigurationEncoding encodeWidgetConfigurationForIdentifier(const std::any& configuration,
                                                                   const std::string& identifier) {
    using Failure = WidgetConfigurationEncoding::Failure;
    for (const auto& row : widgetConfigurationRows()) {
        // Whole identifiers are compared, so a plain name does not also catch longer ones that
        // begin with it.
        if (std::find(row.identifiers.begin(), row.identifiers.end(), identifier) == row.identifiers.end())
            continue;
        try {
            // An empty result means the std::any was empty or held another type. The type must
            // match exactly: a derived class or a pointer to the right type does not count.
            if (auto data = row.encode(configuration, identifier))
                return {std::move(data), Failure::none, &row};
        } catch (const EncodeError&) {
            // Only EncodeError becomes a result; another exception passes on to the caller.
            return {std::nullopt, Failure::encodingFailed, &row};
        }
        // A wrong type ends the search: later rows are not tried, even if one listed the same
        // identifier.
        return {std::nullopt, Failure::typeMismatch, &row};
    }
    // The only result without a row, so callers must look at `failure` before they use `row`, for
    // example for its trace name.
    return {std::nullopt, Failure::unknownIdentifier, nullptr};
}

}  // namespace wharfside
