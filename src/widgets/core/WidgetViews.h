#pragma once

#include <any>
#include <concepts>

#include "dock/views/WidgetView.h"
#include "model/AnyDockWidget.h"
#include "model/DockOptions.h"

class QBoxLayout;
class QString;

namespace wharfside {

class DockState;

// A widget type with a view of its own: `makeView` builds the view for a dock, reading the dock
// state and taking the shared objects it needs; the dock's widget host places it.
template <class W>
concept DockWidgetWithView = DockWidgetType<W> && requires(const W w, DockState& state, QWidget* parent) {
    { w.makeView(state, parent) } -> std::convertible_to<QWidget*>;
};

// Lets every dock show the widgets of this type through the type's own view.
template <DockWidgetWithView W>
void registerWidgetView() {
    WidgetView::registerViewMaker(
        W::metadata().identifier,
        [](const AnyDockWidget& widget, DockState& state, QWidget* parent) -> QWidget* {
            // A widget is its id and its configuration.
            const std::any configuration = widget.configuration();
            const auto* typed = std::any_cast<typename W::Configuration>(&configuration);
            return typed ? W{widget.id(), *typed}.makeView(state, parent) : nullptr;
        });
}

// The box of a row of icons a widget shows in a dock, set on the row: along the dock, without
// margins, centred, the icons `spacing` apart (none below 0). The row takes the name as its object
// and accessible name.
QBoxLayout* makeWidgetIconRow(QWidget& row, const QString& name, DockOrientation orientation, double spacing);

// The views and settings pages of every widget type the application ships. Called once at start,
// before any dock shows.
void registerBuiltInWidgetViews();

}  // namespace wharfside
