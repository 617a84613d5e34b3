/*
 * Plugs the trash can into the docks: its view, the assistant's controls, its settings page and
 * its context menu entries. The menu code rebuilds a typed widget from the generic one, then
 * builds the entries from the same actions that a click on the can uses.
 */
#include "widgets/trash/TrashWidgetFamily.h"

#include <QPointer>
#include <any>

#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/trash/TrashCanActions.h"
#include "widgets/trash/TrashConfigView.h"
#include "widgets/trash/TrashControls.h"
#include "widgets/trash/TrashWidget.h"
#include "widgets/trash/TrashWidgetView.h"

namespace wharfside {

namespace {

class TrashCanMenus final : public TrashWidgetMenus {
  public:
    std::vector<WidgetMenuItem> trashMenuItems(const AnyDockWidget& widget, DockAlertPresenter* alerts,
                                               platform::Applications* applications) override {
        if (widget.metadata().identifier != TrashWidget::metadata().identifier) return {};
        const std::any configuration = widget.configuration();
        // The pointer form gives null for another type instead of throwing. It points into the
        // local copy above, which must live as long as it is used.
        const auto* typed = std::any_cast<TrashConfiguration>(&configuration);
        if (!typed) return {};
        const TrashWidget trash{widget.id(), *typed};
        // The browser belongs to the can on screen; a can shown nowhere offers none.
        TrashWidgetView* view = TrashWidgetView::shown(widget.id());
        if (!view) return TrashCanActions(trash.dataSource(), *typed, alerts, applications).menuItems();
        // The guarded pointer turns null when the view is destroyed, so an entry chosen after that
        // does nothing.
        return TrashCanActions(trash.dataSource(), *typed, alerts, applications,
                               [view = QPointer<TrashWidgetView>(view)] {
                                   if (view) view->openBrowser();
                               })
            .menuItems();
    }
};

}  // namespace

void registerTrashWidgetViews() {
    registerWidgetView<TrashWidget>();
    registerTrashRuntimeControls();
    // The page is tied to the widget by its metadata identifier, the same one the menu code
    // compares.
    WidgetConfigFamilies::shared().add(configFamily<TrashConfiguration>(
        "trash", {TrashWidget::metadata().identifier}, "Saving trash configuration: ",
        LiveChangeKind::storing, [](const WidgetConfigPage<TrashConfiguration>& page) {
            return new TrashConfigView(page.configuration, page.onChange);
        }));
}

TrashWidgetMenus& trashWidgetMenus() {
    static TrashCanMenus menus;
    return menus;
}

}  // namespace wharfside
