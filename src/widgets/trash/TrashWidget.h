#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/trash/TrashConfiguration.h"

namespace wharfside {

// A trash can in a dock: one icon slot, on the own trash folder or the desktop's Trash.
struct TrashWidget {
    using Configuration = TrashConfiguration;

    Uuid id;
    TrashConfiguration configuration;

    static const WidgetMetadata& metadata();
};

}  // namespace wharfside
