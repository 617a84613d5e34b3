#include "widgets/system/RingSettingsPage.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {

RingSettingsPage makeRingSettingsPage(QWidget& page, QWidget* header) {
    QVBoxLayout* stack = widgetSettingsPageColumn(page, header, 24);
    return {stack->parentWidget(), stack};
}

void addLivePreview(const RingSettingsPage& page, QWidget* preview) {
    auto* previewColumn = new QVBoxLayout;
    previewColumn->setContentsMargins(0, 4, 0, 4);
    previewColumn->setSpacing(6);
    preview->setParent(page.content);
    previewColumn->addWidget(preview, 0, Qt::AlignHCenter);
    auto* caption =
        styledLabel(QCoreApplication::translate("RingSettingsPage", "Live preview"), TextStyle::caption2,
                    QFont::Normal, ControlPalette{page.content->palette()}.secondary(), page.content);
    caption->setAlignment(Qt::AlignHCenter);
    previewColumn->addWidget(caption);
    page.stack->addLayout(previewColumn);
}

}  // namespace wharfside
