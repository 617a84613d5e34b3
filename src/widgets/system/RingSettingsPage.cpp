/*
 * Builds the shared pieces of a settings page out of Qt widgets and layouts. A page is made first,
 * and the content and stack it returns are then passed to the live preview step, which appends to
 * that stack. The row, section and card builders need no page and keep no state, so they can be
 * called in any order.
 */
#include "widgets/system/RingSettingsPage.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"
#include "platform/RawEnum.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {

RingSettingsPage makeRingSettingsPage(QWidget& page, QWidget* header) {
    QVBoxLayout* stack = widgetSettingsPageColumn(page, header, 24);
    // The content is the widget the column is installed on, so a group added to the stack lands
    // inside it.
    return {stack->parentWidget(), stack};
}

void addLivePreview(const RingSettingsPage& page, QWidget* preview) {
    auto* previewColumn = new QVBoxLayout;
    previewColumn->setContentsMargins(0, 4, 0, 4);
    previewColumn->setSpacing(6);
    // The new column has no widget yet, so adding to it cannot parent the preview; this hands
    // ownership to the content.
    preview->setParent(page.content);
    previewColumn->addWidget(preview, 0, Qt::AlignHCenter);
    auto* caption =
        styledLabel(QCoreApplication::translate("RingSettingsPage", "Live preview"), TextStyle::caption2,
                    QFont::Normal, ControlPalette{page.content->palette()}.secondary(), page.content);
    caption->setAlignment(Qt::AlignHCenter);
    previewColumn->addWidget(caption);
    page.stack->addLayout(previewColumn);
}

QWidget* settingsSymbolCaption(std::string_view symbol, const QString& text, QLabel** label,
                               QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    icon->setPixmap(namedSymbolIcon(symbol, row).pixmap(14, 14));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* caption = makeCaption(text, row);
    layout->addWidget(caption, 1);
    if (label) *label = caption;
    return row;
}

QHBoxLayout* settingsChipRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

// The body has no parent and owns its layout; the caller must place or delete it.
std::pair<QWidget*, QVBoxLayout*> settingsSectionBody(int spacing) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return {body, layout};
}

void addFontSizePresetCards(QVBoxLayout& column, QWidget* parent, std::array<FontSizePresetCard*, 3>& cards,
                            std::function<void(FontSizePreset)> select) {
    const std::vector<FontSizePreset> presets = allCases<FontSizePreset>();
    for (std::size_t index = 0; index < cards.size(); ++index) {
        // Card and preset share an index; at() throws if there are fewer than three presets.
        const FontSizePreset preset = presets.at(index);
        cards[index] = new FontSizePresetCard(
            preset, false, [select, preset] { select(preset); }, parent);
        column.addWidget(cards[index]);
    }
}

}  // namespace wharfside
