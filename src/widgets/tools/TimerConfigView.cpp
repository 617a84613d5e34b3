/*
 * Builds the timer's settings page and keeps its controls, its preview and the stored
 * configuration in step. The constructor creates the controls section by section and ends with a
 * refresh that fills them in. An edit copies the configuration out of the binding, changes one
 * field and passes the copy to write(), which stores it, refreshes the page and reports the
 * result. Since refresh() itself sets controls, the edits hang on signals that only the user's
 * actions raise, and the two steppers, which have no such signal, are silenced while they are set.
 */
#include "widgets/tools/TimerConfigView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "dock/views/TextCharacters.h"
#include "platform/RawEnum.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/system/RingSettingsPage.h"
#include "widgets/tools/TimerSounds.h"
#include "widgets/tools/TimerWidget.h"

namespace wharfside {

namespace {

// A stepper: its arrows, and its value at the trailing edge of at least 52 points, which also takes
// typed digits (taken when the field is left or Return is pressed).
QSpinBox* timerStepper(int maximum, int step, const QString& unit, std::function<void(int)> set,
                       QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setSingleStep(step);
    box->setSuffix(unit);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMinimumWidth(52 + box->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // With tracking on, typing 25 would report 2 first, and the write and refresh that follow
    // would interfere with the text still being typed.
    box->setKeyboardTracking(false);
    // valueChanged also fires when code changes the value, so refresh() has to block the box's
    // signals.
    QObject::connect(box, &QSpinBox::valueChanged, box, [set = std::move(set)](int value) { set(value); });
    return box;
}

}  // namespace

TimerConfigPreview::TimerConfigPreview(double diameter, QWidget* parent)
    : WidgetGaugeRing(parent), diameter_(diameter) {
    // A fractional diameter is rounded up so that the ring is not cut off: 84.5 gives a widget of
    // 85.
    setFixedSize(int(std::ceil(diameter)), int(std::ceil(diameter)));
    setProgress(1.0);
}

// Keeps a copy, because the time and caption texts are worked out from it at each paint; update()
// asks for that paint.
void TimerConfigPreview::display(const TimerConfiguration& configuration) {
    configuration_ = configuration;
    setTint(gaugeColor(configuration.accentColor));
    update();
}

QString TimerConfigPreview::timeText() const {
    return QString::fromStdString(formatCountdown(configuration_.durationSeconds));
}

QString TimerConfigPreview::captionText() const {
    return configuration_.showsLabel() ? QString::fromStdString(configuration_.label).toUpper() : QString();
}

void TimerConfigPreview::paintCenter(QPainter& painter, const QRectF& square) {
    QFont time = systemFont(timeFontSize(), QFont::DemiBold);
    // Qt takes the first of these families that is installed, so the system's own font is the last
    // resort.
    time.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Quicksand"), time.defaultFamily()});
    QFont caption = systemFont(9, QFont::Bold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const QString captionLine = captionText();
    const double timeHeight = QFontMetricsF(time).height();
    const double captionHeight = captionLine.isEmpty() ? 0 : QFontMetricsF(caption).height();
    // The two lines are centred as one block. With a centre at 42, a time 24 high and a caption 12
    // high, top is 42 - 18 = 24, and the caption starts at 48. Without a caption its height is 0
    // and the time alone is centred.
    const double top = square.center().y() - (timeHeight + captionHeight) / 2;
    painter.setFont(time);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(square.left(), top, square.width(), timeHeight), Qt::AlignCenter, timeText());
    if (captionLine.isEmpty()) return;
    painter.setFont(caption);
    painter.setPen(ControlPalette{palette()}.secondary());
    painter.drawText(QRectF(square.left(), top + timeHeight, square.width(), captionHeight), Qt::AlignCenter,
                     captionLine);
}

// Sections appear in the order in which they are built here. The sound player is kept by reference
// and must outlive the page.
TimerConfigView::TimerConfigView(ConfigurationBinding<TimerConfiguration> configuration, OnChange onChange,
                                 TimerSoundPlaying& sounds, double previewDiameter, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      sounds_(sounds) {
    const RingSettingsPage page = makeRingSettingsPage(
        *this, new WidgetSettingsHeader(
                   QStringLiteral("timer"), Color::systemColor("blue").value_or(Color{}), tr("Timer"),
                   tr("Click to start \u00B7 click again to stop \u00B7 chimes at zero"), this));
    QWidget* content = page.content;
    QVBoxLayout* stack = page.stack;
    preview_ = new TimerConfigPreview(previewDiameter, content);
    addLivePreview(page, preview_);

    // Records the title along with adding the section, so sectionTitles() lists them in page
    // order.
    const auto section = [&](const QString& title, QWidget* body) {
        sectionTitles_.push_back(title);
        stack->addWidget(new WidgetSettingsSection(title, body, content));
    };
    // Turns a change of one switch into a click handler. The configuration is read at the click,
    // not when the handler is made, so edits made to other fields in the meantime are kept.
    const auto edit = [this](auto change) {
        return [this, change](bool on) {
            TimerConfiguration c = configuration_.get();
            change(c, on);
            write(c);
        };
    };

    // Duration: the presets, then minutes and seconds.
    auto [durationBody, durationColumn] = settingsSectionBody(12);
    auto* chips = new QGridLayout;
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setHorizontalSpacing(8);
    chips->setVerticalSpacing(8);
    for (std::size_t index = 0; index < kDurationPresets.size(); ++index) {
        const std::int64_t preset = kDurationPresets[index];
        durationChips_[index] = new WidgetSelectableChip(
            QString::fromStdString(formatCountdown(preset)), false,
            [this, preset] { selectDuration(preset); }, durationBody);
        durationChips_[index]->setMinimumWidth(68);
        // Three chips to a row: index 4, the preset of 1500 seconds, lands in row 1, column 1.
        chips->addWidget(durationChips_[index], int(index / 3), int(index % 3));
    }
    durationColumn->addLayout(chips);
    auto* custom = new QHBoxLayout;
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(16);
    custom->addWidget(styledLabel(tr("Custom"), TextStyle::body, QFont::Normal,
                                  ControlPalette{palette()}.secondary(), durationBody));
    custom->addStretch(1);
    minutesStepper_ = timerStepper(
        int(kMaximumMinutes), 1, tr(" min"), [this](int minutes) { setMinutes(minutes); }, durationBody);
    // The range ends at 59 although the step is 5, so an arrow press at 55 stops at 59 and does
    // not carry into the minutes.
    secondsStepper_ = timerStepper(
        59, int(kSecondsStep), tr(" sec"), [this](int seconds) { setSeconds(seconds); }, durationBody);
    custom->addWidget(minutesStepper_);
    custom->addWidget(secondsStepper_);
    durationColumn->addLayout(custom);
    section(tr("Duration"), durationBody);

    // When it finishes.
    auto [finishBody, finishColumn] = settingsSectionBody(12);
    soundToggle_ = new QCheckBox(tr("Play a sound"), finishBody);
    // clicked, unlike toggled, is not raised by setChecked, so refresh() can set the box without
    // causing another write. The other two switches rely on the same.
    connect(soundToggle_, &QCheckBox::clicked, this,
            edit([](TimerConfiguration& c, bool on) { c.playSoundOnFinish = on; }));
    finishColumn->addWidget(soundToggle_);
    soundRow_ = new QWidget(finishBody);
    auto* soundLine = new QHBoxLayout(soundRow_);
    soundLine->setContentsMargins(0, 0, 0, 0);
    soundLine->addWidget(styledLabel(tr("Sound"), TextStyle::body, QFont::Normal,
                                     ControlPalette{palette()}.secondary(), soundRow_));
    soundLine->addStretch(1);
    soundPicker_ = new QComboBox(soundRow_);
    soundPicker_->setFixedWidth(140);
    // The entries are the names as they are stored, untranslated: the chosen text is saved as it
    // is, and refresh() finds the entry again by it.
    for (const std::string_view name : kTimerSoundNames)
        soundPicker_->addItem(QString::fromUtf8(name.data(), int(name.size())));
    // activated is raised by the user's choice only, also when the current entry is chosen again,
    // which lets the user hear the same chime once more.
    connect(soundPicker_, &QComboBox::activated, this,
            [this](int index) { selectFinishSound(soundPicker_->itemText(index).toStdString()); });
    soundLine->addWidget(soundPicker_);
    finishColumn->addWidget(soundRow_);
    repeatRow_ = new QWidget(finishBody);
    auto* repeatColumn = new QVBoxLayout(repeatRow_);
    repeatColumn->setContentsMargins(0, 0, 0, 0);
    repeatColumn->setSpacing(2);
    repeatToggle_ = new QCheckBox(tr("Keep chiming until stopped"), repeatRow_);
    connect(repeatToggle_, &QCheckBox::clicked, this,
            edit([](TimerConfiguration& c, bool on) { c.repeatUntilStopped = on; }));
    repeatColumn->addWidget(repeatToggle_);
    repeatColumn->addWidget(
        makeCaption(tr("Repeats the sound like an alarm clock until you click the timer."), repeatRow_));
    finishColumn->addWidget(repeatRow_);
    section(tr("When it finishes"), finishBody);

    // Label.
    auto [labelBody, labelColumn] = settingsSectionBody(12);
    captionToggle_ = new QCheckBox(tr("Show a caption under the time"), labelBody);
    connect(captionToggle_, &QCheckBox::clicked, this,
            edit([](TimerConfiguration& c, bool on) { c.showLabel = on; }));
    labelColumn->addWidget(captionToggle_);
    captionField_ = new QLineEdit(labelBody);
    captionField_->setPlaceholderText(tr("e.g. focus, tea, walk"));
    // textEdited is not raised by setText, so the text that refresh() puts back does not come
    // round as an edit.
    connect(captionField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { setLabel(text.toStdString()); });
    labelColumn->addWidget(captionField_);
    section(tr("Label"), labelBody);

    // Appearance.
    auto [appearanceBody, appearanceColumn] = settingsSectionBody(12);
    // The row gets a getter and a setter instead of a colour, so it works on the binding's current
    // value.
    accentRow_ = new WidgetColorRow(tr("Accent color"),
                                    {[this] { return configuration_.get().accentColor; },
                                     [this](const Color& color) {
                                         TimerConfiguration c = configuration_.get();
                                         c.accentColor = color;
                                         write(c);
                                     }},
                                    false, appearanceBody);
    appearanceColumn->addWidget(accentRow_);
    section(tr("Appearance"), appearanceBody);

    // Time Size.
    auto [sizeBody, sizeColumn] = settingsSectionBody(8);
    addFontSizePresetCards(*sizeColumn, sizeBody, sizeCards_, [this](FontSizePreset preset) {
        TimerConfiguration c = configuration_.get();
        c.fontSizePreset = preset;
        write(c);
    });
    section(tr("Time Size"), sizeBody);
    stack->addStretch(1);
    // This must come last, as refresh() uses the controls created above.
    refresh();
}

void TimerConfigView::selectDuration(std::int64_t seconds) {
    TimerConfiguration c = configuration_.get();
    c.durationSeconds = seconds;
    write(c);
}

std::int64_t TimerConfigView::minutesPart() const {
    return configuration_.get().durationSeconds / 60;
}

std::int64_t TimerConfigView::secondsPart() const {
    return configuration_.get().durationSeconds % 60;
}

// Keeps the seconds part and replaces the minutes: 1:30 set to 2 minutes is 2 * 60 + 30 = 150
// seconds. 5:00 set to 0 minutes would be 0 and is stored as 1, which the seconds stepper then
// shows. There is no upper limit here; the stepper and stepMinutes() apply theirs.
void TimerConfigView::setMinutes(std::int64_t minutes) {
    TimerConfiguration c = configuration_.get();
    c.durationSeconds = std::max<std::int64_t>(std::max<std::int64_t>(minutes, 0) * 60 + secondsPart(), 1);
    write(c);
}

// Keeps the minutes part: 5:00 set to 75 seconds is clamped to 59 and stored as 359. Zero seconds
// with zero minutes is stored as 1.
void TimerConfigView::setSeconds(std::int64_t seconds) {
    TimerConfiguration c = configuration_.get();
    c.durationSeconds =
        std::max<std::int64_t>(minutesPart() * 60 + std::clamp<std::int64_t>(seconds, 0, 59), 1);
    write(c);
}

// A duration longer than the stepper's normal maximum drops to that maximum's minutes on a step
// up.
void TimerConfigView::stepMinutes(int direction) {
    setMinutes(std::clamp<std::int64_t>(minutesPart() + direction, 0, kMaximumMinutes));
}

// Seconds stop at the ends of their range and leave the minutes alone: 57 and a step up gives 59,
// 3 and a step down gives 0.
void TimerConfigView::stepSeconds(int direction) {
    setSeconds(std::clamp<std::int64_t>(secondsPart() + direction * kSecondsStep, 0, 59));
}

void TimerConfigView::selectFinishSound(const std::string& name) {
    TimerConfiguration c = configuration_.get();
    c.finishSoundName = name;
    write(c);
    sounds_.play(name);
}

// The cut is made on storing. refresh() then finds the field longer than the stored label and
// replaces its text, so a thirteenth character disappears as it is typed. An empty text is stored
// too and leaves the preview without a caption.
void TimerConfigView::setLabel(const std::string& text) {
    TimerConfiguration c = configuration_.get();
    c.label = TextCharacters::prefix(text, kCaptionLength);
    write(c);
}

// The order matters: refresh() reads the binding, so the value has to be stored first. The
// listener, which may be absent, is given what the binding then holds, not the argument.
void TimerConfigView::write(const TimerConfiguration& configuration) {
    configuration_.set(configuration);
    refresh();
    if (onChange_) onChange_(configuration_.get());
}

// Brings every control to the stored values. It must not cause a write, since write() calls it. A
// duration that equals no preset, such as 301, leaves all chips unselected.
void TimerConfigView::refresh() {
    const TimerConfiguration c = configuration_.get();
    for (std::size_t index = 0; index < durationChips_.size(); ++index)
        durationChips_[index]->setSelected(c.durationSeconds == kDurationPresets[index]);
    {
        // Without the blockers, setting the minutes would call setMinutes() while the seconds box
        // still shows the old value, and write() would enter refresh() again. They are released at
        // the end of this block.
        const QSignalBlocker quietMinutes(minutesStepper_);
        const QSignalBlocker quietSeconds(secondsStepper_);
        // A duration stored longer than the stepper goes is shown as it is.
        minutesStepper_->setMaximum(int(std::max<std::int64_t>(kMaximumMinutes, minutesPart())));
        // Set after the maximum, because a spin box clamps its value to the range it has at that
        // moment.
        minutesStepper_->setValue(int(minutesPart()));
        secondsStepper_->setValue(int(secondsPart()));
    }
    soundToggle_->setChecked(c.playSoundOnFinish);
    // Hiding the rows leaves the chosen sound and the repeat switch stored, so they return
    // unchanged when the sound is switched on again.
    soundRow_->setVisible(c.playSoundOnFinish);
    repeatRow_->setVisible(c.playSoundOnFinish);
    // A stored name that is none of the chimes matches no entry.
    soundPicker_->setCurrentIndex(soundPicker_->findText(QString::fromStdString(c.finishSoundName)));
    repeatToggle_->setChecked(c.repeatUntilStopped);
    captionToggle_->setChecked(c.showLabel);
    captionField_->setVisible(c.showLabel);
    const QString label = QString::fromStdString(c.label);
    // setText moves the cursor to the end, so an unchanged text is left alone; otherwise typing in
    // the middle of the caption would lose its place.
    if (captionField_->text() != label) captionField_->setText(label);
    for (FontSizePresetCard* card : sizeCards_) card->setSelected(card->preset() == c.fontSizePreset);
    accentRow_->well()->update();
    preview_->display(c);
}

// Ties the page to the timer widget's identifier and to the widget's own sound player. The page is
// made with the default preview diameter and without a parent.
WidgetConfigFamily timerConfigFamily() {
    return configFamily<TimerConfiguration>("timer", {TimerWidget::metadata().identifier},
                                            "Saving timer configuration: ", LiveChangeKind::forwarding,
                                            [](const WidgetConfigPage<TimerConfiguration>& page) {
                                                return new TimerConfigView(page.configuration, page.onChange,
                                                                           TimerWidget::sounds());
                                            });
}

}  // namespace wharfside
