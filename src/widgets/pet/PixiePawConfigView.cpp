/*
 * Builds a page of three sections, name, size and mode, and keeps their controls in step with the
 * configuration behind a binding. A typed letter or a clicked card goes through the same path: a
 * setter hands one field's change to apply(), which reads the configuration, edits the copy,
 * writes it back, reports it and calls refresh(). The cards do not decide their own selection;
 * refresh() derives it from the binding after each edit. It also writes the name field with
 * signals blocked, so that showing a value does not count as a new edit.
 */
#include "widgets/pet/PixiePawConfigView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "platform/Color.h"
#include "platform/RawEnum.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {

namespace {

// The order must stay that of the enum: the cards are created in this order, and sizeCard() finds
// them by the enum's numeric value.
constexpr PixiePawWidgetSize kPetSizes[] = {PixiePawWidgetSize::regular, PixiePawWidgetSize::medium,
                                            PixiePawWidgetSize::large};

// A section's content: the caption over the given row.
QWidget* petSectionContent(const QString& caption, QLayout* row) {
    // The content has no parent yet; it is handed to a settings section. The controls in the row
    // have none either, and addLayout() below makes them children of this widget.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The name section passes an empty caption and gets no label, so no blank line or extra
    // spacing appears above its field.
    if (!caption.isEmpty()) {
        const ControlPalette colours{content->palette()};
        column->addWidget(
            styledLabel(caption, TextStyle::caption, QFont::Normal, colours.secondary(), content));
    }
    column->addLayout(row);
    return content;
}

}  // namespace

// The field and the cards are created without showing a value. The refresh() at the end fills them
// in, so it has to stay after the last control is created.
PixiePawConfigView::PixiePawConfigView(ConfigurationBinding<PixiePawConfiguration> configuration,
                                       OnChange onChange, QWidget* parent)
    : QWidget(parent), configuration_(std::move(configuration)), onChange_(std::move(onChange)) {
    const ControlPalette colours{palette()};
    const QColor accent = colours.accent();
    auto* header =
        new WidgetSettingsHeader("pawprint.fill", Color{accent.redF(), accent.greenF(), accent.blueF(), 1.0},
                                 "PixiePaw Configuration", "Customize your virtual pet", this);
    QVBoxLayout* column = widgetSettingsPageColumn(*this, header, 24);
    // The sections are parented to the widget that the column lays out, not to the page itself.
    QWidget* content = column->parentWidget();

    auto* nameRow = new QHBoxLayout;
    nameField_ = new QLineEdit;
    nameField_->setObjectName("pixiepaw.petName");
    nameField_->setPlaceholderText("Enter pet name");
    // Taken as typed: an empty name is a name too.
    connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& text) { setPetName(text); });
    nameRow->addWidget(nameField_);
    column->addWidget(new WidgetSettingsSection("Pet Name", petSectionContent({}, nameRow), content));

    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(8);
    // Cards start unselected and share the row's width equally through the stretch of 1. Each
    // captures its own size by value, since the loop variable is gone by the time of a click.
    for (const PixiePawWidgetSize size : kPetSizes) {
        auto* card =
            new OptionCard({sizeTitle(size), sizeHint(size), {}}, false, [this, size] { selectSize(size); });
        card->setObjectName(QString("pixiepaw.size.") + QString::fromUtf8(toRaw(size).data()));
        sizeCards_.push_back(card);
        sizeRow->addWidget(card, 1);
    }
    column->addWidget(new WidgetSettingsSection(
        "Widget Size", petSectionContent("Choose how much space your pet has", sizeRow), content));

    auto* modeColumn = new QVBoxLayout;
    modeColumn->setSpacing(8);
    simplePetCard_ = new OptionCard({"Simple Pet", "Just a cute cat - no stats to manage", {}}, false,
                                    [this] { selectStatsMode(false); });
    simplePetCard_->setObjectName("pixiepaw.mode.simple");
    statsModeCard_ = new OptionCard({"Stats Mode", "Feed and play to keep your cat happy", {}}, false,
                                    [this] { selectStatsMode(true); });
    statsModeCard_->setObjectName("pixiepaw.mode.stats");
    modeColumn->addWidget(simplePetCard_);
    modeColumn->addWidget(statsModeCard_);
    column->addWidget(new WidgetSettingsSection(
        "Pet Mode", petSectionContent("Choose how you want to interact with your pet", modeColumn), content));
    column->addStretch(1);
    refresh();
}

// The last return is reached only by a value outside the enum, and gives an empty title.
QString PixiePawConfigView::sizeTitle(PixiePawWidgetSize size) {
    switch (size) {
        case PixiePawWidgetSize::regular:
            return "Regular";
        case PixiePawWidgetSize::medium:
            return "Medium";
        case PixiePawWidgetSize::large:
            return "Large";
    }
    return {};
}

// These texts repeat the factors of pixiePawWidthMultiplier() by hand: a new factor there needs a
// new hint here.
QString PixiePawConfigView::sizeHint(PixiePawWidgetSize size) {
    switch (size) {
        case PixiePawWidgetSize::regular:
            return "Same as dock icon";
        case PixiePawWidgetSize::medium:
            return QString::fromUtf8("1.75\u00d7 icon size");
        case PixiePawWidgetSize::large:
            return QString::fromUtf8("2.5\u00d7 icon size");
    }
    return {};
}

OptionCard* PixiePawConfigView::sizeCard(PixiePawWidgetSize size) const {
    // The enum value is the index: regular is 0, medium 1, large 2. There is no range check, so
    // the cards must exist and the size must be one of the three.
    return sizeCards_[static_cast<std::size_t>(size)];
}

// The copy is read afresh for each edit, so fields changed elsewhere through the binding are kept.
// The write comes before the report, and refresh() comes last and reads the binding again, so the
// page shows what was stored rather than what was asked for. The page must still exist when
// onChange_ returns.
void PixiePawConfigView::apply(const std::function<void(PixiePawConfiguration&)>& edit) {
    PixiePawConfiguration configuration = configuration_.get();
    edit(configuration);
    configuration_.set(configuration);
    if (onChange_) onChange_(configuration);
    refresh();
}

// Runs for each change of the text: typing "Tom" into an empty field writes and reports "T", "To"
// and "Tom". When called from code with "Milo", the field still shows the old name, and refresh()
// updates it.
void PixiePawConfigView::setPetName(const QString& name) {
    apply([&name](PixiePawConfiguration& c) { c.petName = name.toStdString(); });
}

void PixiePawConfigView::selectSize(PixiePawWidgetSize size) {
    apply([size](PixiePawConfiguration& c) { c.widgetSize = size; });
}

void PixiePawConfigView::selectStatsMode(bool enabled) {
    apply([enabled](PixiePawConfiguration& c) { c.statsEnabled = enabled; });
}

void PixiePawConfigView::refresh() {
    const PixiePawConfiguration configuration = configuration_.get();
    const QString name = QString::fromStdString(configuration.petName);
    // While the user types, the text already matches and is left alone; setting it again would
    // move the cursor to the end. When it differs, the blocker keeps textChanged from calling
    // setPetName() a second time for one edit.
    if (nameField_->text() != name) {
        const QSignalBlocker quiet(nameField_);
        nameField_->setText(name);
    }
    for (const PixiePawWidgetSize size : kPetSizes)
        sizeCard(size)->setSelected(size == configuration.widgetSize);
    // Both mode cards follow from one flag, so exactly one of them is selected.
    simplePetCard_->setSelected(!configuration.statsEnabled);
    statsModeCard_->setSelected(configuration.statsEnabled);
}

}  // namespace wharfside
