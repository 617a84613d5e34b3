#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/url/URLWidgetConfiguration.h"

class QWidget;

namespace wharfside {

class DockState;
class WidgetRegistry;

// A link in a dock: a click opens its address; the icon is the site's own, a symbol on a circle or
// a picture from the custom icon library, with the title underneath.
struct URLWidget {
    using Configuration = URLWidgetConfiguration;

    Uuid id;
    URLWidgetConfiguration configuration;

    static const WidgetMetadata& metadata();

    // A tap opens the address; every other action is ignored.
    void handleAction(const WidgetAction& action) const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
    // Hands the normalised address to the desktop (under the scheme rule); `done` gets whether it went,
    // at once or once the disk of a file's address answered.
    void open(std::function<void(bool)> done = {}) const;
};

// The type, its view, its settings page and its runtime control.
void registerURLWidget(WidgetRegistry& registry);
void registerURLWidgetViews();

}  // namespace wharfside
