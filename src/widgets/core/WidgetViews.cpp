#include "widgets/core/WidgetViews.h"

#include "platform/JsonCoding.h"
#include "widgets/core/SpacerConfigView.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

void registerBuiltInWidgetViews() {
    registerWidgetView<SpacerWidget>();

    auto& families = WidgetConfigFamilies::shared();
    families.add(configFamily<SpacerConfiguration>(
        "spacer", {SpacerWidget::metadata().identifier}, "Saving spacer configuration: ",
        LiveChangeKind::forwarding, [](const WidgetConfigPage<SpacerConfiguration>& page) {
            return new SpacerConfigView(page.configuration, page.onChange, 64);
        }));
}

}  // namespace wharfside
