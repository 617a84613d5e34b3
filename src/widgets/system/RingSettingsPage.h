#pragma once

#include <QString>
#include <array>
#include <functional>
#include <string_view>
#include <utility>

#include "widgets/core/FontSizePreset.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace wharfside {

class FontSizePresetCard;

// The shape the ring widgets' settings pages share (the gauges', the timer's): the header, a
// divider, and a scroll view, its bar always shown, whose content stacks the page's groups 24 apart
// inside a margin of 20.
struct RingSettingsPage {
    QWidget* content;
    QVBoxLayout* stack;
};
RingSettingsPage makeRingSettingsPage(QWidget& page, QWidget* header);
// The live preview, centred over "Live preview" in caption 2, 4 above and below, as the stack's next
// group.
void addLivePreview(const RingSettingsPage& page, QWidget* preview);

// A caption with its symbol in front, in the secondary colour; `label`, when given, receives the text.
QWidget* settingsSymbolCaption(std::string_view symbol, const QString& text, QLabel** label, QWidget* parent);
// A row of chips, 8 apart, without margins.
QHBoxLayout* settingsChipRow();
// The body of a section: a widget whose column, without margins, keeps its rows `spacing` apart.
std::pair<QWidget*, QVBoxLayout*> settingsSectionBody(int spacing);
// Adds the three text size cards, unselected, to `column` (their parent `parent`) and keeps them in
// `cards`; a click hands the card's preset to `select`.
void addFontSizePresetCards(QVBoxLayout& column, QWidget* parent, std::array<FontSizePresetCard*, 3>& cards,
                            std::function<void(FontSizePreset)> select);

}  // namespace wharfside
