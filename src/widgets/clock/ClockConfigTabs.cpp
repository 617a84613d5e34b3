/*
 * Builds the three option pages of the clock widget: display, appearance and advanced. Each page
 * creates its controls once in its constructor and ends with refresh, which copies the stored
 * configuration into them and shows or hides the dependent parts. A user's change travels the
 * other way: the control's callback alters a copy of the current configuration, and write stores
 * it and then notifies the context. Programmatic updates must not start that second path, so the
 * pages connect to signals that only the user triggers or block the signal while refreshing.
 */
#include "widgets/clock/ClockConfigTabs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/SegmentedPicker.h"
#include "controls/TextStyle.h"
#include "widgets/clock/ClockLayoutPresetPicker.h"
#include "widgets/clock/ClockThemePicker.h"
#include "widgets/clock/ClockTimezonePicker.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {

namespace {

// The colour is read from the parent's palette when the label is made, so the parent must already
// exist.
QLabel* optionsHeading(const QString& text, QWidget* parent) {
    return styledLabel(text, TextStyle::subheadline, QFont::Medium,
                       ControlPalette{parent->palette()}.primary(), parent);
}

QLabel* optionsCaption(const QString& text, QWidget* parent) {
    return styledLabel(text, TextStyle::caption, QFont::Normal, ControlPalette{parent->palette()}.secondary(),
                       parent);
}

QFrame* optionsDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A column with no margins of its own but those given.
QVBoxLayout* optionsColumn(QWidget* owner, int spacing, QMargins margins = {}) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return column;
}

// A string_view need not end in a null character, so its size is passed along with the pointer.
QString enumText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString timeFormatName(ClockTimeFormat format) {
    return format == ClockTimeFormat::twelve ? QStringLiteral("12-Hour") : QStringLiteral("24-Hour");
}

// The switch has no default, which lets compilers warn when a new enumerator lacks a name. A value
// outside the enumerators falls through to an empty string.
QString fontFamilyName(ClockFontFamily family) {
    switch (family) {
        case ClockFontFamily::system:
            return QStringLiteral("System");
        case ClockFontFamily::monospace:
            return QStringLiteral("Monospace");
        case ClockFontFamily::rounded:
            return QStringLiteral("Rounded");
    }
    return {};
}

QString fontWeightName(FontWeight weight) {
    switch (weight) {
        case FontWeight::thin:
            return QStringLiteral("Thin");
        case FontWeight::light:
            return QStringLiteral("Light");
        case FontWeight::regular:
            return QStringLiteral("Regular");
        case FontWeight::medium:
            return QStringLiteral("Medium");
        case FontWeight::semibold:
            return QStringLiteral("Semibold");
        case FontWeight::bold:
            return QStringLiteral("Bold");
    }
    return {};
}

QString cornerRadiusName(ClockCornerRadiusPreset preset) {
    switch (preset) {
        case ClockCornerRadiusPreset::sharp:
            return QStringLiteral("Sharp");
        case ClockCornerRadiusPreset::subtle:
            return QStringLiteral("Subtle");
        case ClockCornerRadiusPreset::moderate:
            return QStringLiteral("Moderate");
        case ClockCornerRadiusPreset::rounded:
            return QStringLiteral("Rounded");
        case ClockCornerRadiusPreset::pill:
            return QStringLiteral("Pill");
    }
    return {};
}

// The order is that of the font weight menu, whose row number is used directly as an index here.
// Items are added by looping over this same array, which keeps the two in step.
constexpr FontWeight kWeights[] = {FontWeight::thin,   FontWeight::light,    FontWeight::regular,
                                   FontWeight::medium, FontWeight::semibold, FontWeight::bold};
// The date formats the Display tab offers; none is the presets' own.
constexpr DateFormatStyle kDateFormats[] = {DateFormatStyle::short_, DateFormatStyle::long_,
                                            DateFormatStyle::custom};

struct ClickActionTexts {
    ClockClickAction action;
    const char* name;
    const char* description;
};
// Row n describes the button clickActions_[n]. Both loops over the buttons run to the size of
// clickActions_, so this table must have at least that many rows.
constexpr ClickActionTexts kClickActions[] = {
    {ClockClickAction::noAction, "No Action", "Clock does nothing when clicked"},
    {ClockClickAction::openSystemPreferences, "Open Date & Time Settings", "Opens Date & Time settings"},
    {ClockClickAction::openClockSettings, "Open Clock Settings", "Opens clock widget configuration"}};

}  // namespace

ClockOptionsTab::ClockOptionsTab(ClockOptionsContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {}

// Applies the change to a copy and writes only if the copy differs. Picking the value already
// stored therefore neither stores anything nor calls the context's hooks. The change runs before
// this returns, so callers may capture their arguments by reference.
void ClockOptionsTab::edit(const std::function<void(ClockConfiguration&)>& change) {
    const ClockConfiguration before = current();
    ClockConfiguration after = before;
    change(after);
    if (after != before) write(after);
}

// Stores first and notifies afterwards, so both hooks find the new configuration in place. Either
// hook may be absent. No comparison is made here: callers that must hand on an unchanged choice
// use this instead of edit.
void ClockOptionsTab::write(const ClockConfiguration& configuration) {
    context_.configuration.set(configuration);
    if (context_.written) context_.written();
    if (context_.applyChange) context_.applyChange();
}

// Display.

ClockDisplayOptions::ClockDisplayOptions(ClockOptionsContext context, QWidget* parent)
    : ClockOptionsTab(std::move(context), parent) {
    // The controls are built without their stored values; the refresh at the end of the
    // constructor fills them in.
    auto* column = optionsColumn(this, 12);
    column->addWidget(optionsHeading(tr("Format & Layout"), this));

    auto* timeSection = new QWidget(this);
    auto* timeColumn = optionsColumn(timeSection, 6);
    timeColumn->addWidget(optionsCaption(tr("Time Format"), timeSection));
    timeFormat_ = new SegmentedPicker(
        {timeFormatName(ClockTimeFormat::twelve), timeFormatName(ClockTimeFormat::twentyFour)},
        tr("Time Format"),
        [this](int index) {
            // Segment 0 is the 12-hour format and segment 1 the 24-hour one, matching the order of
            // the names above. refresh makes the same mapping in reverse.
            edit([index](ClockConfiguration& c) {
                c.timeFormat = index == 0 ? ClockTimeFormat::twelve : ClockTimeFormat::twentyFour;
            });
        },
        timeSection);
    timeFormat_->setObjectName("clock.timeFormat");
    timeColumn->addWidget(timeFormat_);
    column->addWidget(timeSection);

    auto* layoutSection = new QWidget(this);
    auto* layoutColumn = optionsColumn(layoutSection, 12);
    layoutColumn->addWidget(optionsHeading(tr("Layout Preset"), layoutSection));
    // Every click hands the choice on, also the chosen card's.
    layoutPicker_ = new ClockLayoutPresetPicker(
        current(),
        [this](ClockLayoutPreset preset) {
            // Goes to write directly because edit would drop a click on the preset that is already
            // set.
            ClockConfiguration configuration = current();
            configuration.setLayoutPreset(preset);
            write(configuration);
        },
        layoutSection);
    layoutColumn->addWidget(layoutPicker_);

    // Holds everything that only the custom preset lets the user choose; refresh hides the whole
    // block for the other presets.
    customOptions_ = new QWidget(layoutSection);
    customOptions_->setObjectName("clock.customLayoutOptions");
    auto* customColumn = optionsColumn(customOptions_, 8, {0, 8, 0, 0});
    // One helper serves all six boxes by taking a pointer to the bool member that the box stands
    // for. It listens to clicked, which Qt does not emit for setChecked, so refresh can set the
    // boxes without writing the configuration back.
    const auto toggle = [this](const QString& title, QWidget* parent, bool ClockConfiguration::*field) {
        auto* box = new QCheckBox(title, parent);
        connect(box, &QCheckBox::clicked, this,
                [this, field](bool on) { edit([field, on](ClockConfiguration& c) { c.*field = on; }); });
        return box;
    };
    // The positions in toggles_ have to agree with the values array in refresh: seconds, weekday,
    // date, timezone, timezone label, timezone offset.
    toggles_[0] = toggle(tr("Show Seconds"), customOptions_, &ClockConfiguration::showSeconds);
    toggles_[1] =
        toggle(tr("Show Day of Week (Mon, Tue, …)"), customOptions_, &ClockConfiguration::showWeekday);
    toggles_[2] = toggle(tr("Show Date"), customOptions_, &ClockConfiguration::showDate);
    // Only the first three go in here. The date options have to follow the date box directly, and
    // the last two boxes belong to the indented timezone block.
    for (int index = 0; index < 3; ++index) customColumn->addWidget(toggles_[std::size_t(index)]);

    dateOptions_ = new QWidget(customOptions_);
    // Margins run left, top, right, bottom: the 20 pixels on the left indent these options under
    // the box that reveals them.
    auto* dateColumn = optionsColumn(dateOptions_, 8, {20, 4, 0, 0});
    dateColumn->addWidget(optionsCaption(tr("Date Format"), dateOptions_));
    dateFormat_ = new SegmentedPicker(
        {QStringLiteral("Short"), QStringLiteral("Long"), QStringLiteral("Custom")}, tr("Date Format"),
        [this](int index) {
            // The segment number indexes kDateFormats, so the three names above must keep its
            // order: segment 1, "Long", stores long_.
            edit([index](ClockConfiguration& c) { c.dateFormat = kDateFormats[std::size_t(index)]; });
        },
        dateOptions_);
    dateFormat_->setObjectName("clock.dateFormat");
    dateColumn->addWidget(dateFormat_);
    // The field reports through textEdited, which Qt emits for the user's edits and not for
    // setText, so filling it from refresh stores nothing.
    customFormat_ = new QLineEdit(dateOptions_);
    customFormat_->setObjectName("clock.customDateFormat");
    customFormat_->setPlaceholderText(tr("Custom Format (e.g., MM/dd/yyyy)"));
    // Stored as typed; an empty field stores none.
    connect(customFormat_, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&text](ClockConfiguration& c) {
            c.customDateFormat = text.isEmpty() ? std::nullopt : std::optional(text.toStdString());
        });
    });
    dateColumn->addWidget(customFormat_);
    customColumn->addWidget(dateOptions_);

    toggles_[3] = toggle(tr("Show Timezone"), customOptions_, &ClockConfiguration::showTimezone);
    customColumn->addWidget(toggles_[3]);
    timezoneOptions_ = new QWidget(customOptions_);
    auto* zoneColumn = optionsColumn(timezoneOptions_, 8, {20, 4, 0, 0});
    zoneColumn->addWidget(optionsCaption(tr("Timezone Display"), timezoneOptions_));
    toggles_[4] = toggle(tr("Show Timezone Label (PST, EST, etc.)"), timezoneOptions_,
                         &ClockConfiguration::showTimezoneLabel);
    toggles_[5] = toggle(tr("Show Offset from Local Time (+3h, -5h)"), timezoneOptions_,
                         &ClockConfiguration::showTimezoneOffset);
    zoneColumn->addWidget(toggles_[4]);
    zoneColumn->addWidget(toggles_[5]);
    customColumn->addWidget(timezoneOptions_);
    layoutColumn->addWidget(customOptions_);
    column->addWidget(layoutSection);
    column->addStretch(1);
    // Has to come last, since refresh uses every control created above without a null check.
    refresh();
}

// Takes one copy of the configuration and sets all controls from it, so they agree with each
// other. Nested parts also depend on their parents: the custom format field appears only when the
// preset is custom, the date is shown and the format is custom.
void ClockDisplayOptions::refresh() {
    const ClockConfiguration c = current();
    timeFormat_->setCurrent(c.timeFormat == ClockTimeFormat::twelve ? 0 : 1);
    layoutPicker_->setConfiguration(c);
    customOptions_->setVisible(c.layoutPreset() == ClockLayoutPreset::custom);
    // Same order as toggles_; a new toggle needs its value at the matching place.
    const bool values[] = {c.showSeconds,  c.showWeekday,       c.showDate,
                           c.showTimezone, c.showTimezoneLabel, c.showTimezoneOffset};
    for (std::size_t index = 0; index < toggles_.size(); ++index) toggles_[index]->setChecked(values[index]);
    dateOptions_->setVisible(c.showDate);
    // Stays empty when the stored format is none of the three, and the picker is then given no
    // current segment. A stored long_ is found at index 1 and a stored custom at index 2.
    std::optional<int> dateIndex;
    for (int index = 0; index < 3; ++index)
        if (kDateFormats[index] == c.dateFormat) dateIndex = index;
    dateFormat_->setCurrent(dateIndex);
    customFormat_->setVisible(c.dateFormat == DateFormatStyle::custom);
    const QString stored = QString::fromStdString(c.customDateFormat.value_or(""));
    // setText puts the cursor at the end, which would disturb someone typing in the middle of the
    // format, so a text that already matches is left alone.
    if (customFormat_->text() != stored) customFormat_->setText(stored);
    timezoneOptions_->setVisible(c.showTimezone);
}

// Appearance.

QString ClockAppearanceOptions::cornerRadiusCaption(ClockCornerRadiusPreset preset) {
    // The cast cuts off any fraction, so a radius of 7.5 would read as "7px". The preset's name is
    // put in lower case because it stands inside the sentence.
    return tr("%1px radius - %2 corners")
        .arg(static_cast<long long>(wharfside::cornerRadius(preset)))
        .arg(cornerRadiusName(preset).toLower());
}

QString ClockAppearanceOptions::shadowIntensityCaption(double intensity) {
    // One decimal is enough for the slider's half steps: five steps give 2.5, shown as "2.5".
    return tr("Shadow Intensity: ") + QString::asprintf("%.1f", intensity);
}

ClockAppearanceOptions::ClockAppearanceOptions(ClockOptionsContext context, QWidget* parent)
    : ClockOptionsTab(std::move(context), parent) {
    const ControlPalette colours{palette()};
    auto* column = optionsColumn(this, 24);

    auto* sizeSection = new QWidget(this);
    auto* sizeColumn = optionsColumn(sizeSection, 12);
    sizeColumn->addWidget(optionsHeading(tr("Size & Font"), sizeSection));
    auto* note = new QFrame(sizeSection);
    note->setObjectName("clock.sizeNote");
    // In a style sheet an unescaped dot after the name would start a class selector, so it is
    // escaped to belong to the object name. The name also keeps the background off the labels
    // inside. HexArgb carries the colour's alpha, which the plain colour name would lose.
    note->setStyleSheet(QStringLiteral("#clock\\.sizeNote { background: %1; border-radius: 6px; }")
                            .arg(colours.accent(0.08).name(QColor::HexArgb)));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 12, 12, 12);
    noteRow->setSpacing(8);
    // The symbolic icon is the fallback for themes without the first one. If neither exists the
    // icon is null and the note shows its text alone.
    const QIcon info = QIcon::fromTheme(QStringLiteral("dialog-information"),
                                        QIcon::fromTheme(QStringLiteral("dialog-information-symbolic")));
    if (!info.isNull()) {
        auto* symbol = new QLabel(note);
        symbol->setPixmap(info.pixmap(14, 14));
        noteRow->addWidget(symbol);
    }
    noteRow->addWidget(optionsCaption(tr("Clock size scales automatically with dock icon size"), note), 1);
    sizeColumn->addWidget(note);

    // The row has no parent when created; addLayout gives it to the column, which then owns it.
    // The label and the menu belong to sizeSection.
    const auto menuRow = [sizeSection, sizeColumn](const QString& title, QComboBox* menu) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(title, sizeSection));
        row->addWidget(menu);
        row->addStretch(1);
        sizeColumn->addLayout(row);
    };
    fontFamily_ = new QComboBox(sizeSection);
    fontFamily_->setObjectName("clock.fontFamily");
    // Each item also stores the family's raw text, by which refresh finds it. The callback uses
    // the row number instead, so the items must stay in the order of allCases.
    for (const ClockFontFamily family : allCases<ClockFontFamily>())
        fontFamily_->addItem(fontFamilyName(family), enumText(toRaw(family)));
    // activated is emitted for the user's choice and not for setCurrentIndex, so refresh does not
    // come back through here.
    connect(fontFamily_, &QComboBox::activated, this, [this](int index) {
        edit([index](ClockConfiguration& c) {
            c.fontFamily = allCases<ClockFontFamily>().at(std::size_t(index));
        });
    });
    menuRow(tr("Font Family"), fontFamily_);
    fontWeight_ = new QComboBox(sizeSection);
    fontWeight_->setObjectName("clock.fontWeight");
    for (const FontWeight weight : kWeights) fontWeight_->addItem(fontWeightName(weight), int(weight));
    // One menu sets both weights: the label's follows the time's whenever the time's changes.
    connect(fontWeight_, &QComboBox::activated, this, [this](int index) {
        const FontWeight weight = kWeights[index];
        // Only the time's weight is compared. With the time bold and the label light, picking Bold
        // again leaves the label light, while picking Medium sets both to medium.
        if (current().timeFontWeight == weight) return;
        edit([weight](ClockConfiguration& c) { c.timeFontWeight = c.labelFontWeight = weight; });
    });
    menuRow(tr("Font Weight"), fontWeight_);
    column->addWidget(sizeSection);
    column->addWidget(optionsDivider(this));

    auto* themeSection = new QWidget(this);
    auto* themeColumn = optionsColumn(themeSection, 8);
    themeColumn->addWidget(optionsHeading(tr("Theme"), themeSection));
    // The selection is optional. An empty one means the clock uses its own colours, and refresh
    // then shows the custom colour section. Every selection is written, also one equal to the
    // stored.
    themePicker_ = new ClockThemePicker(
        current().themePreset,
        [this](ClockThemePicker::Selection selection) {
            ClockConfiguration configuration = current();
            configuration.themePreset = selection;
            write(configuration);
        },
        themeSection);
    themeColumn->addWidget(themePicker_);
    column->addWidget(themeSection);
    column->addWidget(optionsDivider(this));

    auto* cornerSection = new QWidget(this);
    auto* cornerColumn = optionsColumn(cornerSection, 8);
    cornerColumn->addWidget(optionsHeading(tr("Corner Radius"), cornerSection));
    // Names are listed in the order of allCases, because the callback turns the segment number
    // back into a preset through that same list.
    QStringList cornerNames;
    for (const ClockCornerRadiusPreset preset : allCases<ClockCornerRadiusPreset>())
        cornerNames << cornerRadiusName(preset);
    cornerRadius_ = new SegmentedPicker(
        cornerNames, tr("Corner Radius"),
        [this](int index) {
            edit([index](ClockConfiguration& c) {
                c.cornerRadiusPreset = allCases<ClockCornerRadiusPreset>().at(std::size_t(index));
            });
        },
        cornerSection);
    cornerRadius_->setObjectName("clock.cornerRadius");
    cornerColumn->addWidget(cornerRadius_);
    cornerCaption_ = optionsCaption({}, cornerSection);
    cornerColumn->addWidget(cornerCaption_);
    column->addWidget(cornerSection);

    customColors_ = new QWidget(this);
    customColors_->setObjectName("clock.customColors");
    auto* colorsColumn = optionsColumn(customColors_, 8);
    colorsColumn->addWidget(optionsDivider(customColors_));
    colorsColumn->addWidget(optionsHeading(tr("Custom Colors"), customColors_));
    using ColorField = CodableColor ClockConfiguration::*;
    // Each entry names the colour member that its row edits, so one loop builds all the rows. The
    // loop runs over colorRows_, so the table needs an entry for each of its places.
    const std::pair<QString, ColorField> wells[] = {
        {tr("Primary Text Color"), &ClockConfiguration::textColorCodable},
        {tr("Secondary Text Color"), &ClockConfiguration::secondaryTextColorCodable},
        {tr("Shadow Color"), &ClockConfiguration::shadowColorCodable}};
    for (std::size_t index = 0; index < colorRows_.size(); ++index) {
        // Copied out because the bindings capture it by value and are used after the constructor
        // has ended, when the local table no longer exists.
        const ColorField field = wells[index].second;
        // Every colour the well picks is handed on, also one equal to the stored.
        ColorBinding binding{[this, field] { return (current().*field).color(); },
                             [this, field](const Color& color) {
                                 ClockConfiguration configuration = current();
                                 configuration.*field = CodableColor::from(color);
                                 write(configuration);
                             }};
        colorRows_[index] = new WidgetColorRow(wells[index].first, std::move(binding), true, customColors_);
        colorsColumn->addWidget(colorRows_[index]);
    }
    shadowCaption_ = styledLabel({}, TextStyle::caption, QFont::Normal, colours.primary(), customColors_);
    colorsColumn->addWidget(shadowCaption_);
    // A QSlider counts whole numbers only, so one step stands for half a unit of intensity:
    // position 3 means 1.5. The range is doubled for the same reason.
    shadowSlider_ = new QSlider(Qt::Horizontal, customColors_);
    shadowSlider_->setObjectName("clock.shadowIntensity");
    // Half steps.
    shadowSlider_->setRange(int(ClockConfiguration::kShadowIntensityRange.minimum * 2),
                            int(ClockConfiguration::kShadowIntensityRange.maximum * 2));
    // One arrow key press moves the intensity by 0.5, one page step by 1.0.
    shadowSlider_->setSingleStep(1);
    shadowSlider_->setPageStep(2);
    // Connected after the range is set, since setRange may move the value and would otherwise
    // write it. valueChanged covers dragging, keys and wheel, but also setValue, which is why
    // refresh has to block it.
    connect(shadowSlider_, &QSlider::valueChanged, this,
            [this](int steps) { edit([steps](ClockConfiguration& c) { c.shadowIntensity = steps / 2.0; }); });
    colorsColumn->addWidget(shadowSlider_);
    column->addWidget(customColors_);
    column->addStretch(1);
    refresh();
}

void ClockAppearanceOptions::refresh() {
    const ClockConfiguration c = current();
    // Looks the item up by its stored data, not by its position. A value not in the menu gives -1,
    // which leaves the menu with nothing selected.
    fontFamily_->setCurrentIndex(fontFamily_->findData(enumText(toRaw(c.fontFamily))));
    fontWeight_->setCurrentIndex(fontWeight_->findData(int(c.timeFontWeight)));
    themePicker_->setSelection(c.themePreset);
    const auto corners = allCases<ClockCornerRadiusPreset>();
    // The distance from the start of the list is the preset's segment number, the reverse of the
    // lookup in the picker's callback.
    cornerRadius_->setCurrent(
        int(std::find(corners.begin(), corners.end(), c.cornerRadiusPreset) - corners.begin()));
    cornerCaption_->setText(cornerRadiusCaption(c.cornerRadiusPreset));
    customColors_->setVisible(!c.themePreset);
    // The wells get their colour through the getter in their binding, so they are asked to repaint
    // instead of being handed a value.
    for (WidgetColorRow* row : colorRows_) row->well()->update();
    {
        // Showing a stored value between two steps must not write the step back.
        const QSignalBlocker quiet(shadowSlider_);
        // Rounds to the nearest half step: a stored 1.3 doubles to 2.6 and puts the slider at 3.
        // With its signals on, the slider would then store 1.5.
        shadowSlider_->setValue(int(std::lround(c.shadowIntensity * 2)));
    }
    // Shows the stored value and not the slider's: for 1.3 the caption reads 1.3 while the slider
    // stands at the step for 1.5.
    shadowCaption_->setText(shadowIntensityCaption(c.shadowIntensity));
}

// Advanced.

ClockAdvancedOptions::ClockAdvancedOptions(ClockOptionsContext context, QWidget* parent)
    : ClockOptionsTab(std::move(context), parent) {
    auto* column = optionsColumn(this, 24);
    auto* zoneSection = new QWidget(this);
    auto* zoneColumn = optionsColumn(zoneSection, 8);
    zoneColumn->addWidget(optionsHeading(tr("Timezone"), zoneSection));
    // The zone is captured by reference, which holds because edit applies the change before it
    // returns.
    timezonePicker_ = new ClockTimezonePicker(
        current().timezone,
        [this](const ClockTimezone& zone) { edit([&zone](ClockConfiguration& c) { c.timezone = zone; }); },
        zoneSection);
    zoneColumn->addWidget(timezonePicker_);
    column->addWidget(zoneSection);
    column->addWidget(optionsDivider(this));

    auto* clickSection = new QWidget(this);
    auto* clickColumn = optionsColumn(clickSection, 8);
    clickColumn->addWidget(optionsHeading(tr("Click Action"), clickSection));
    clickColumn->addWidget(new QLabel(tr("When clicked"), clickSection));
    // Radio buttons exclude each other on their own only among siblings. Here every button sits in
    // its own container widget, so without the group several could be checked at once.
    auto* group = new QButtonGroup(clickSection);
    for (std::size_t index = 0; index < clickActions_.size(); ++index) {
        const ClickActionTexts& texts = kClickActions[index];
        auto* choice = new QWidget(clickSection);
        auto* choiceColumn = optionsColumn(choice, 2);
        // A button reads "&" as the mark of its shortcut key.
        clickActions_[index] = new QRadioButton(QString::fromUtf8(texts.name).replace('&', "&&"), choice);
        // The button's text has its "&" doubled for display, so the plain name is set separately
        // for assistive tools.
        clickActions_[index]->setAccessibleName(QString::fromUtf8(texts.name));
        clickActions_[index]->setObjectName(QStringLiteral("clock.clickAction.") +
                                            enumText(toRaw(texts.action)));
        group->addButton(clickActions_[index]);
        // clicked comes from the user and not from setChecked, so refresh can move the mark
        // without storing an action.
        connect(clickActions_[index], &QRadioButton::clicked, this, [this, action = texts.action] {
            edit([action](ClockConfiguration& c) { c.clickAction = action; });
        });
        choiceColumn->addWidget(clickActions_[index]);
        auto* description = optionsCaption(QString::fromUtf8(texts.description), choice);
        // Under the button's text, past its indicator.
        description->setContentsMargins(24, 0, 0, 0);
        choiceColumn->addWidget(description);
        clickColumn->addWidget(choice);
    }
    column->addWidget(clickSection);
    column->addStretch(1);
    refresh();
}

void ClockAdvancedOptions::refresh() {
    const ClockConfiguration c = current();
    // The picker is set only when its zone differs from the stored one, so a refresh caused by
    // another option does not touch it.
    if (!(timezonePicker_->selection() == c.timezone)) timezonePicker_->setSelection(c.timezone);
    // The group ignores unchecking its current button; the mark moves when the matching one is
    // checked. Going from "Open Clock Settings" to "No Action", checking button 0 is what clears
    // button 2.
    for (std::size_t index = 0; index < clickActions_.size(); ++index)
        clickActions_[index]->setChecked(kClickActions[index].action == c.clickAction);
}

}  // namespace wharfside
