#include "widgets/trash/TrashWidgetFamily.h"

#include <any>

#include "platform/JsonCoding.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/trash/TrashCanActions.h"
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
        const auto* typed = std::any_cast<TrashConfiguration>(&configuration);
        if (!typed) return {};
        const TrashWidget trash{widget.id(), *typed};
        return TrashCanActions(trash.dataSource(), *typed, alerts, applications).menuItems();
    }
};

}  // namespace

void registerTrashWidgetViews() {
    registerWidgetView<TrashWidget>();
}

TrashWidgetMenus& trashWidgetMenus() {
    static TrashCanMenus menus;
    return menus;
}

}  // namespace wharfside
