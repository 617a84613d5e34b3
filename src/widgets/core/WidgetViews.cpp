/*
 * Registers the spacer's dock view and its settings page, both under the identifier in its
 * metadata, and builds the box layout that icon rows share.
 */
#include "widgets/core/WidgetViews.h"

#include <QBoxLayout>
#include <algorithm>
#include <cmath>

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

QBoxLayout* makeWidgetIconRow(QWidget& row, const QString& name, DockOrientation orientation,
                              double spacing) {
    row.setObjectName(name);
    row.setAccessibleName(name);
    // Constructed with the row as its parent, the layout installs itself there and is owned by it;
    // the returned pointer must not be deleted separately.
    auto* layout = new QBoxLayout(
        orientation == DockOrientation::vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, &row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Qt takes whole pixels: 4.5 rounds to 5, and -3 is raised to 0 first.
    layout->setSpacing(static_cast<int>(std::lround(std::max(0.0, spacing))));
    layout->setAlignment(Qt::AlignCenter);
    return layout;
}

}  // namespace wharfside
