/*
 * Answers a tap on the file manager widget, makes its view and registers both with the program. A
 * tap goes to the view shown under the widget's id if there is one, and otherwise to a click
 * without a view, which reports trouble on the console. Both ways end at the shared
 * FileManagerWindows, which may be null and is checked before use. The two functions at the end
 * register the type with a widget registry, and its view and settings page with the view-side
 * tables.
 */
#include "widgets/folders/FinderWidget.h"

#include <QPointer>
#include <filesystem>
#include <iostream>

#include "dock/views/WidgetView.h"
#include "model/WidgetRegistry.h"
#include "platform/KnownPaths.h"
#include "platform/Log.h"
#include "platform/PathQuestions.h"
#include "platform/Paths.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/folders/FinderConfigView.h"
#include "widgets/folders/FinderWidgetView.h"
#include "widgets/stacks/FileManagerWindows.h"

namespace wharfside {

const WidgetMetadata& FinderWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.finder",
                                         "File Manager",
                                         "Quick access to the file manager at your favorite location",
                                         "folder.fill",
                                         "System",
                                         "1.0.0"};
    return metadata;
}

void FinderWidget::handleAction(const WidgetAction& action) const {
    if (action.kind != WidgetAction::Kind::tap) return;
    // The view knows its dock's services and can present a path that does not answer; performClick
    // has just the shared services and the console.
    if (FinderWidgetView* view = FinderWidgetView::shown(id)) return view->handleClick();
    performClick();
}

void FinderWidget::performClick() const {
    FileManagerWindows* windows = FileManagerWindows::shared();
    if (configuration.behavior == FinderBehaviorPreset::openNewWindow) {
        // Resolved once and captured by the callbacks, so the question, the window and the
        // messages all speak of the same folder.
        const std::string path = configuration.resolvedPath();
        // Asked away from the main thread: the location may be on a hung share.
        platform::askAboutPath<bool>(
            platform::PathQuestions::shared(), nullptr, platform::joining("there", path),
            [path] { return platform::KnownPaths::look(path) != platform::PathState::missing; },
            [path](bool there) {
                // Looked up again rather than captured, since the answer arrives after the click
                // has returned.
                FileManagerWindows* windows = FileManagerWindows::shared();
                if (there) {
                    if (windows) windows->showFolder(path);
                    return;
                }
                platform::writeConsoleLine("[FinderWidget] Error: Path does not exist: " + path);
                // A missing folder still opens a window, at home; a path that does not answer
                // opens none.
                if (windows) windows->showFolder(platform::Paths::home());
            },
            [path] { platform::writeConsoleLine("[FinderWidget] Error: Path does not answer: " + path); });
        return;
    }
    platform::writeConsoleLine("[FinderWidget] Activating the file manager");
    if (!windows || !windows->fileManager()) return;
    if (const auto failure = windows->start({}))
        platform::writeConsoleLine("[FinderWidget] Error activating the file manager: " + *failure);
}

QWidget* FinderWidget::makeView(DockState& dockState, QWidget* parent) const {
    // The dock's services are the host's, known once the dock has placed it.
    const QPointer<WidgetView> host = qobject_cast<WidgetView*>(parent);
    // Both callbacks look through the QPointer at each call: a parent that is no WidgetView, or
    // one deleted since, gives a null context and no menu entries.
    return new FinderWidgetView(
        *this, dockState, [host]() -> DockContext* { return host ? host->dockContext() : nullptr; },
        [host] { return host ? host->dockMenuEntries() : std::vector<MenuEntry>{}; }, parent);
}

void registerFinderWidget(WidgetRegistry& registry) {
    registry.registerWidgetOfPaths<FinderWidget>(
        [](const FinderConfiguration& c, const platform::PathLook& look) { return c.locationExists(look); });
}

void registerFinderWidgetViews() {
    registerWidgetView<FinderWidget>();
    WidgetConfigFamilies::shared().add(configFamily<FinderConfiguration>(
        "finder", {FinderWidget::metadata().identifier}, "Saving file manager configuration: ",
        LiveChangeKind::storing, [](const WidgetConfigPage<FinderConfiguration>& page) {
            return new FinderConfigView(page.configuration, page.onChange);
        }));
}

}  // namespace wharfside
