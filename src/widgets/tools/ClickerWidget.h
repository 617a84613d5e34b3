#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "model/AnyDockWidget.h"
#include "widgets/tools/ClickerConfiguration.h"

class QWidget;

namespace wharfside {

namespace platform {
class Scheduler;
}

class ClickerCounters;
class ClickerWidgetStore;
class DockAppDelegate;
class DockState;

// A tally counter in a dock: a chip showing the count, one step more on every click. It grows along a
// horizontal dock with its digits, up to four icons. Its count lives in a store by the widget's id, so
// every view, menu entry and assistant action of the widget changes the same one.
struct ClickerWidget {
    using Configuration = ClickerConfiguration;
    // The width in points of a text set in the system font of that size, semibold or bold.
    using TextWidth = std::function<double(const QString& text, double points, bool bold)>;

    Uuid id;
    ClickerConfiguration configuration;

    static const WidgetMetadata& metadata();
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
    double renderSize(double iconSize, DockOrientation orientation) const;
    // The dock's host tells a click apart from a drag and hands it on: one step up.
    void handleAction(const WidgetAction& action) const;

    // The chip's length along the dock: one icon in a vertical dock; in a horizontal one the count
    // and caption with their margins, from 0.94 to 4 icons.
    static double chipLength(const ClickerConfiguration& configuration, std::int64_t count,
                             DockOrientation orientation, double iconSize);
    // The count's font size in a dock of that icon size: smaller from three digits on.
    static double numberFontSize(const ClickerConfiguration& configuration, std::int64_t count,
                                 double iconSize);
    static double captionFontSize(double iconSize);

    // The widget's store, told the configuration and the dock, or a new one registered with them.
    static std::shared_ptr<ClickerWidgetStore> store(const Uuid& widget,
                                                     const ClickerConfiguration& configuration,
                                                     const Uuid& dock);
    static std::shared_ptr<ClickerWidgetStore> existingStore(const Uuid& widget);
    // Forgets the widget's store and drops the write-back it still waits to make.
    static void releaseStore(const Uuid& widget);

    // Where new stores keep time and find the application delegate, and how texts are measured;
    // tests set their own (none: the application's loop, no delegate, the font's metrics).
    static void setEnvironment(platform::Scheduler* scheduler, std::function<DockAppDelegate*()> delegate,
                               TextWidth textWidth = {});
};

// The stores as the dock's widget menus reach them.
ClickerCounters& clickerWidgetCounters();

}  // namespace wharfside
