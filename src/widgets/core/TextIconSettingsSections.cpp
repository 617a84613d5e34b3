/*
 * Provides a preview of a text-and-icon widget and the setting sections that edit its fields. A
 * control's handler calls `edit`, which reads the fields through the binding, changes one, writes
 * them back, notifies if asked and then calls `refresh` to bring the controls in line with the
 * binding. The preview is separate: it draws the look and plate it was last given and does not
 * read the binding. Its size hint and its painting use the same margins and gaps, and must be
 * changed together.
 */
#include "widgets/core/TextIconSettingsSections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ColorWell.h"
#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"
#include "dock/views/PaintColor.h"
#include "widgets/core/BaseTextIconWidgetView.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {

namespace {

// Decides which size cards exist and their order. A stored preset missing from this list would
// leave no card selected.
constexpr FontSizePreset kSectionPresets[] = {FontSizePreset::small, FontSizePreset::medium,
                                              FontSizePreset::large};

struct FamilyOption {
    const char* title;
    ClockFontFamily family;
};
// The position here is also the index in the family picker: the constructor adds the titles in
// this order, the handler looks up the chosen index, and `refresh` sets it.
constexpr FamilyOption kFamilyOptions[] = {{"System", ClockFontFamily::system},
                                           {"Monospace", ClockFontFamily::monospace},
                                           {"Rounded", ClockFontFamily::rounded}};

// A row: the first element at the leading edge, the last at the trailing edge.
QHBoxLayout* edgeRow(QWidget* lead, QWidget* trail) {
    auto* row = new QHBoxLayout;
    row->addWidget(lead, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(trail, 0, Qt::AlignVCenter);
    return row;
}

// Hands back two things: the content widget as the result and its layout through `column`. The
// constructor reuses one `column` variable, so after each call it adds to the newest section.
QWidget* sectionColumn(QWidget* parent, QVBoxLayout*& column) {
    auto* content = new QWidget(parent);
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return content;
}

QWidget* framedSection(const QString& title, QWidget* content, QWidget* parent) {
    return new WidgetSettingsCard(new WidgetSettingsSection(title, content, 16, nullptr), parent);
}

}  // namespace

QWidget* makeSettingsDivider(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the palette's window text colour, so that entry is replaced
    // to colour the line.
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::WindowText, ControlPalette{box->palette()}.separator());
    line->setPalette(linePalette);
    column->addWidget(line);
    return box;
}

TextIconPreview::TextIconPreview(QWidget* parent) : QWidget(parent) {
    // Fixed both ways, so a layout gives the preview its size hint and neither stretches nor
    // squeezes it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double TextIconPreview::textPointSize(FontSizePreset preset) {
    return 14 * multiplier(preset);
}

QFont TextIconPreview::textFont() const {
    return makeTextIconFont(textPointSize(look_.fields.fontSizePreset), look_.fields.fontFamily);
}

// The plate affects only the colour, so a repaint is enough.
void TextIconPreview::setPlate(Color plate) {
    plate_ = plate;
    update();
}

void TextIconPreview::setLook(Look look) {
    look_ = std::move(look);
    // The hint depends on the text, the font and which parts are shown, so the layout has to ask
    // for it again; a repaint alone would keep the old size.
    updateGeometry();
    update();
}

QSize TextIconPreview::sizeHint() const {
    // Starts from the margins: 8 at each side, 4 above and below. An icon alone gives 40×32. An
    // icon with a text 30 wide gives 16 + 24 + 6 + 30 = 76. With neither part shown, 16×8 remains.
    double width = 16;
    double height = 8;
    if (look_.fields.showIcon) {
        width += kIconPointSize;
        height = std::max(height, 8 + kIconPointSize);
    }
    if (look_.fields.showText) {
        const QFontMetricsF metrics(textFont());
        width += metrics.horizontalAdvance(look_.text) + (look_.fields.showIcon ? 6 : 0);
        height = std::max(height, 8 + metrics.height());
    }
    return QSizeF(width, height).toSize();
}

void TextIconPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    // Set before the fills, so that both the plate and the background get the rounded corners.
    painter.setClipPath(clip);
    // On the plate the widget is drawn on: a white text on the light sheet would not show.
    painter.fillRect(rect(), paintColor(plate_));
    // Painted over the plate, so a translucent background lets the plate show through.
    if (look_.fields.backgroundColor) painter.fillRect(rect(), paintColor(*look_.fields.backgroundColor));
    double x = 8;
    if (look_.fields.showIcon) {
        const QRectF box(x, (height() - kIconPointSize) / 2, kIconPointSize, kIconPointSize);
        paintNamedSymbol(painter, look_.iconName, box, paintColor(look_.fields.iconColor));
        // Leaves the 6 point gap that `sizeHint` counts between icon and text. In the 76 wide
        // example the text starts at 8 + 24 + 6 = 38 and gets 76 - 38 - 8 = 30, just its width.
        x += kIconPointSize + 6;
    }
    if (look_.fields.showText) {
        painter.setFont(textFont());
        painter.setPen(paintColor(look_.fields.textColor));
        painter.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         look_.text);
    }
}

// `parent` must not be null, since its palette is read at once. The intervals are copied because
// the handler and `refresh` index them long after the caller's span may be gone.
TextIconSettingsSections::TextIconSettingsSections(Binding binding,
                                                   std::span<const RefreshIntervalOption> intervals,
                                                   QWidget* clickActionGroup, QWidget* parent)
    : QObject(parent), binding_(std::move(binding)), intervals_(intervals.begin(), intervals.end()) {
    const ControlPalette colours{parent->palette()};

    QVBoxLayout* column = nullptr;
    QWidget* displayContent = sectionColumn(parent, column);
    showText_ = new QCheckBox(tr("Show Text"), displayContent);
    showText_->setObjectName("sections.showText");
    // The getter and setter go through the binding at each call, so there is no copy of the colour
    // here to fall out of step. Each colour set is notified, even one equal to the old.
    textWell_ = new ColorWell(
        {[this] { return binding_.get().textColor; },
         [this](const Color& color) { edit([&](TextIconFields& f) { f.textColor = color; }, true); }},
        displayContent);
    column->addLayout(edgeRow(showText_, textWell_));
    column->addWidget(makeSettingsDivider(displayContent));
    showIcon_ = new QCheckBox(tr("Show Icon"), displayContent);
    showIcon_->setObjectName("sections.showIcon");
    iconWell_ = new ColorWell(
        {[this] { return binding_.get().iconColor; },
         [this](const Color& color) { edit([&](TextIconFields& f) { f.iconColor = color; }, true); }},
        displayContent);
    column->addLayout(edgeRow(showIcon_, iconWell_));
    column->addWidget(makeSettingsDivider(displayContent));
    background_ = new QCheckBox(tr("Background Color"), displayContent);
    background_->setObjectName("sections.background");
    backgroundWell_ = new ColorWell(
        {[this] {
             // No background reads as fully transparent; `refresh` disables the well in that case.
             return binding_.get().backgroundColor.value_or(Color{0, 0, 0, 0});
         },
         [this](const Color& color) { edit([&](TextIconFields& f) { f.backgroundColor = color; }, true); }},
        displayContent);
    column->addLayout(edgeRow(background_, backgroundWell_));
    connect(showText_, &QCheckBox::toggled, this, [this](bool on) {
        // The comparison is evaluated before `edit` runs, so it sees the value from before the
        // change.
        edit([on](TextIconFields& f) { f.showText = on; }, binding_.get().showText != on);
    });
    connect(showIcon_, &QCheckBox::toggled, this, [this](bool on) {
        edit([on](TextIconFields& f) { f.showIcon = on; }, binding_.get().showIcon != on);
    });
    connect(background_, &QCheckBox::toggled, this, [this](bool on) {
        edit(
            [on](TextIconFields& f) {
                // Switching off drops the stored colour. Switching on again therefore starts from
                // the default, not from the colour chosen earlier.
                if (on)
                    f.backgroundColor = kDefaultSectionBackground;
                else
                    f.backgroundColor.reset();
            },
            true);
    });
    display_ = framedSection(tr("Display"), displayContent, parent);

    QWidget* fontContent = sectionColumn(parent, column);
    family_ = new QComboBox(fontContent);
    family_->setObjectName("sections.family");
    for (const auto& option : kFamilyOptions) family_->addItem(option.title);
    column->addLayout(
        edgeRow(styledLabel(tr("Family"), TextStyle::body, QFont::Normal, colours.secondary(), fontContent),
                family_));
    // `activated` comes only from the user's choice, not from `setCurrentIndex`, so `refresh` can
    // set the picker without blocking signals. It also fires when the current entry is picked
    // again, hence the comparison.
    connect(family_, &QComboBox::activated, this, [this](int index) {
        const ClockFontFamily chosen = kFamilyOptions[index].family;
        edit([chosen](TextIconFields& f) { f.fontFamily = chosen; }, binding_.get().fontFamily != chosen);
    });
    column->addWidget(makeSettingsDivider(fontContent));
    auto* sizeColumn = new QVBoxLayout;
    sizeColumn->setSpacing(8);
    sizeColumn->addWidget(
        styledLabel(tr("Size"), TextStyle::body, QFont::Normal, colours.secondary(), fontContent));
    sizeColumn->addWidget(styledLabel(tr("Font size scales automatically with dock icon size"),
                                      TextStyle::caption2, QFont::Normal, colours.secondary(), fontContent));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(8);
    for (const FontSizePreset preset : kSectionPresets) {
        // The cards act like radio buttons without a button group: a click stores the preset, and
        // `refresh` then selects the matching card and clears the others.
        auto* card = new FontSizePresetCard(
            preset, false,
            [this, preset] { edit([preset](TextIconFields& f) { f.fontSizePreset = preset; }, true); },
            fontContent);
        cards_.push_back(card);
        cards->addWidget(card);
    }
    sizeColumn->addLayout(cards);
    column->addLayout(sizeColumn);
    font_ = framedSection(tr("Font"), fontContent, parent);

    QWidget* additionalContent = sectionColumn(parent, column);
    interval_ = new QComboBox(additionalContent);
    interval_->setObjectName("sections.refresh");
    // The picker's entries follow `intervals_`, which lets the handler use the picked index
    // directly.
    for (const auto& option : intervals_) interval_->addItem(tr(option.title), option.seconds);
    column->addLayout(edgeRow(styledLabel(tr("Refresh Every"), TextStyle::body, QFont::Normal,
                                          colours.secondary(), additionalContent),
                              interval_));
    connect(interval_, &QComboBox::activated, this, [this](int index) {
        const double seconds = intervals_[std::size_t(index)].seconds;
        edit([seconds](TextIconFields& f) { f.refreshInterval = seconds; },
             binding_.get().refreshInterval != seconds);
    });
    // The group is optional. When given, it becomes a child of this section and is deleted with
    // it.
    if (clickActionGroup) {
        column->addWidget(makeSettingsDivider(additionalContent));
        clickActionGroup->setParent(additionalContent);
        column->addWidget(clickActionGroup);
    }
    additional_ = framedSection(tr("Additional"), additionalContent, parent);
    // Runs once all the controls and cards exist, as it touches each of them.
    refresh();
}

// Null when no card was made for the preset.
FontSizePresetCard* TextIconSettingsSections::sizeCard(FontSizePreset preset) const {
    for (FontSizePresetCard* card : cards_)
        if (card->preset() == preset) return card;
    return nullptr;
}

// Reads the fields afresh, so a change made elsewhere since the last refresh is kept. The write
// happens even when `notify` is false. The notification comes after the write, so a listener that
// reads the binding finds the new value. `get` and `set` must be filled, as calling an empty
// function throws; `notifyChange` may be empty.
void TextIconSettingsSections::edit(const std::function<void(TextIconFields&)>& change, bool notify) {
    TextIconFields fields = binding_.get();
    change(fields);
    binding_.set(fields);
    if (notify && binding_.notifyChange) binding_.notifyChange();
    refresh();
}

void TextIconSettingsSections::refresh() {
    const TextIconFields fields = binding_.get();
    {
        // Without the blockers, `setChecked` would run the toggle handlers. Showing a stored
        // background would then count as switching it on and replace its colour with the default.
        const QSignalBlocker quietText(showText_);
        const QSignalBlocker quietIcon(showIcon_);
        const QSignalBlocker quietBackground(background_);
        showText_->setChecked(fields.showText);
        showIcon_->setChecked(fields.showIcon);
        background_->setChecked(fields.backgroundColor.has_value());
    }
    textWell_->setEnabled(fields.showText);
    iconWell_->setEnabled(fields.showIcon);
    backgroundWell_->setEnabled(fields.backgroundColor.has_value());
    // Asks for a repaint, since the colours in the binding may have changed while the wells stayed
    // enabled.
    textWell_->update();
    iconWell_->update();
    backgroundWell_->update();
    for (std::size_t index = 0; index < std::size(kFamilyOptions); ++index)
        if (kFamilyOptions[index].family == fields.fontFamily) family_->setCurrentIndex(int(index));
    for (FontSizePresetCard* card : cards_) card->setSelected(card->preset() == fields.fontSizePreset);
    // An interval the page does not offer stays stored, with no option shown as chosen.
    interval_->setCurrentIndex(-1);
    // The seconds must match exactly: with a 5 minute option, 300 selects it, while 301 leaves the
    // picker blank.
    for (std::size_t index = 0; index < intervals_.size(); ++index)
        if (intervals_[index].seconds == fields.refreshInterval) interval_->setCurrentIndex(int(index));
}

}  // namespace wharfside
