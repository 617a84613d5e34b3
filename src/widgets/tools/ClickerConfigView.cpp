/*
 * Builds the click counter's settings page and paints the chip that previews it. The binding holds
 * the settings and the controls only mirror them: a handler copies the bound configuration,
 * changes one field and gives the copy to write(), which stores it, calls refresh() to bring the
 * controls and preview into line, and then runs the change callback. Because refresh() also sets
 * controls from code, the handlers must react to the user's edits and not to those updates. The
 * function at the end wraps the page's factory for the settings window.
 */
#include "widgets/tools/ClickerConfigView.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "dock/views/TextCharacters.h"
#include "platform/RawEnum.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/system/GaugeViews.h"
#include "widgets/system/RingSettingsPage.h"
#include "widgets/tools/ClickerWidget.h"

namespace wharfside {

namespace {

// A title over its caption, 2 apart.
QWidget* clickerTitledText(const QString& title, const QString& caption, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(title, column));
    layout->addWidget(makeCaption(caption, column));
    return column;
}

}  // namespace

ClickerConfigPreview::ClickerConfigPreview(double iconSize, QWidget* parent)
    : QWidget(parent), iconSize_(iconSize) {
    // Rounded up so that a fractional chip still fits: an icon size of 64 gives a chip 70.4 wide
    // in a widget of 71 by 64.
    setFixedSize(int(std::ceil(iconSize * 1.1)), int(std::ceil(iconSize)));
}

void ClickerConfigPreview::display(const ClickerConfiguration& configuration) {
    configuration_ = configuration;
    // Only schedules a repaint. paintEvent() later draws from the stored copy, so several calls in
    // a row may end in one paint.
    update();
}

double ClickerConfigPreview::numberFontSize() const {
    // At an icon size of 64 the base is 26.88, before the preset's multiplier is applied.
    return iconSize_ * 0.42 * multiplier(configuration_.fontSizePreset);
}

QString ClickerConfigPreview::captionText() const {
    // A caption that is switched on but has no text also gives an empty string, and paintEvent()
    // then leaves out the caption row. Upper case is applied to the QString, so letters outside
    // ASCII are converted too, and the stored label keeps its own case.
    return configuration_.showsLabel() ? QString::fromStdString(configuration_.label).toUpper() : QString();
}

void ClickerConfigPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip(QPointF(0, 0), chipSize());
    const double radius = iconSize_ * 0.24;
    QPainterPath face;
    face.addRoundedRect(chip, radius, radius);
    painter.fillPath(face, gaugeColor(configuration_.backgroundColor));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
    QPainterPath edge;
    // A pen 1 wide is centred on its path, so the outline is inset by half a pixel to keep the
    // whole stroke inside the chip. The radius shrinks by the same amount to keep both corners
    // concentric: 15.36 for the face and 14.86 for the edge at an icon size of 64.
    edge.addRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.drawPath(edge);

    QFont number = systemFont(numberFontSize(), QFont::DemiBold);
    number.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Quicksand"), number.defaultFamily()});
    QFont caption = systemFont(8, QFont::Bold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    const QString captionLine = captionText();
    const double numberHeight = QFontMetricsF(number).height();
    // An absent caption counts as height 0, which centres the number alone. With a number 36 high
    // and a caption 12 high in a chip of 64, the pair starts at 32 - 24 = 8 and the caption at 44.
    const double captionHeight = captionLine.isEmpty() ? 0 : QFontMetricsF(caption).height();
    const double top = chip.center().y() - (numberHeight + captionHeight) / 2;
    painter.setFont(number);
    painter.setPen(gaugeColor(configuration_.textColor));
    // Five digits keep the chip's width; the text may run past its sides.
    painter.drawText(QRectF(chip.left() - chip.width(), top, chip.width() * 3, numberHeight), Qt::AlignCenter,
                     QString::number(configuration_.count));
    if (captionLine.isEmpty()) return;
    painter.setFont(caption);
    painter.setPen(gaugeColor(configuration_.textColor, 0.6));
    painter.drawText(QRectF(chip.left() - chip.width(), top + numberHeight, chip.width() * 3, captionHeight),
                     Qt::AlignCenter, captionLine);
}

ClickerConfigView::ClickerConfigView(ConfigurationBinding<ClickerConfiguration> configuration,
                                     OnChange onChange, double previewIconSize, QWidget* parent)
    : QWidget(parent), configuration_(std::move(configuration)), onChange_(std::move(onChange)) {
    const RingSettingsPage page = makeRingSettingsPage(
        *this, new WidgetSettingsHeader(QStringLiteral("hand.tap.fill"),
                                        Color::systemColor("blue").value_or(Color{}), tr("Clicker"),
                                        tr("Click the chip to count \u00B7 right-click it to reset"), this));
    QWidget* content = page.content;
    QVBoxLayout* stack = page.stack;
    preview_ = new ClickerConfigPreview(previewIconSize, content);
    addLivePreview(page, preview_);

    // Calls to this helper fix the order of the sections on the page, and sectionTitles_ records
    // the same order.
    const auto section = [&](const QString& title, QWidget* body) {
        sectionTitles_.push_back(title);
        stack->addWidget(new WidgetSettingsSection(title, body, content));
    };
    // Turns a change of one field into a slot for a checkbox. The slot reads the binding when it
    // runs, so edits made to other fields in the meantime are kept. It holds the change by value
    // because it outlives this constructor.
    const auto edit = [this](auto change) {
        return [this, change](bool on) {
            ClickerConfiguration c = configuration_.get();
            change(c, on);
            write(c);
        };
    };

    // Counting.
    auto [countingBody, countingColumn] = settingsSectionBody(12);
    auto* stepRow = new QHBoxLayout;
    stepRow->setContentsMargins(0, 0, 0, 0);
    stepRow->addWidget(
        clickerTitledText(tr("Step per click"), tr("How much each click adds."), countingBody));
    stepRow->addStretch(1);
    stepper_ = new QSpinBox(countingBody);
    stepper_->setRange(1, kLargestStep);
    stepper_->setPrefix(QStringLiteral("+"));
    stepper_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stepper_->setMinimumWidth(44);
    // Connected after setRange(), which moves the spin box from its initial 0 to 1 and emits
    // valueChanged. An earlier connection would reach write() and refresh() while most controls do
    // not exist yet.
    connect(stepper_, &QSpinBox::valueChanged, this, [this](int value) {
        // valueChanged also fires when refresh() calls setValue(). Without this check, showing a
        // stored step that lies beyond the range would overwrite it with the clamped one.
        if (!refreshing_) setStep(value);
    });
    stepRow->addWidget(stepper_);
    countingColumn->addLayout(stepRow);
    decreaseToggle_ = new QCheckBox(tr("Allow decrease"), countingBody);
    // clicked is emitted for the user's click but not for setChecked(), so refresh() can set the
    // box without causing a write. toggled would fire in both cases.
    connect(decreaseToggle_, &QCheckBox::clicked, this,
            edit([](ClickerConfiguration& c, bool on) { c.allowDecrement = on; }));
    countingColumn->addWidget(decreaseToggle_);
    countingColumn->addWidget(
        makeCaption(tr("Adds a \u201CDecrease\u201D option to the right-click menu."), countingBody));
    section(tr("Counting"), countingBody);

    // Label.
    auto [labelBody, labelColumn] = settingsSectionBody(12);
    captionToggle_ = new QCheckBox(tr("Show a caption under the number"), labelBody);
    connect(captionToggle_, &QCheckBox::clicked, this,
            edit([](ClickerConfiguration& c, bool on) { c.showLabel = on; }));
    labelColumn->addWidget(captionToggle_);
    captionField_ = new QLineEdit(labelBody);
    captionField_->setPlaceholderText(tr("e.g. reps, people, laps"));
    // textEdited reports the user's edits and stays silent on setText(), so refresh() can replace
    // the text without calling setLabel() again.
    connect(captionField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { setLabel(text.toStdString()); });
    labelColumn->addWidget(captionField_);
    section(tr("Label"), labelBody);

    // Appearance.
    auto [appearanceBody, appearanceColumn] = settingsSectionBody(12);
    // The member pointer lets one helper serve both colours. The row gets a getter and a setter
    // over the binding instead of a colour of its own, and both capture by value because they are
    // used after the constructor has returned.
    const auto colorRow = [&](const QString& title, Color ClickerConfiguration::*field) {
        return new WidgetColorRow(title,
                                  {[this, field] { return configuration_.get().*field; },
                                   [this, field](const Color& color) {
                                       ClickerConfiguration c = configuration_.get();
                                       c.*field = color;
                                       write(c);
                                   }},
                                  true, appearanceBody);
    };
    chipColorRow_ = colorRow(QStringLiteral("Chip color"), &ClickerConfiguration::backgroundColor);
    numberColorRow_ = colorRow(QStringLiteral("Number color"), &ClickerConfiguration::textColor);
    appearanceColumn->addWidget(chipColorRow_);
    appearanceColumn->addWidget(numberColorRow_);
    section(tr("Appearance"), appearanceBody);

    // Number Size.
    auto [sizeBody, sizeColumn] = settingsSectionBody(8);
    addFontSizePresetCards(*sizeColumn, sizeBody, sizeCards_, [this](FontSizePreset preset) {
        ClickerConfiguration c = configuration_.get();
        c.fontSizePreset = preset;
        write(c);
    });
    section(tr("Number Size"), sizeBody);
    stack->addStretch(1);
    // Must come last, because refresh() dereferences the controls created above. It loads the
    // stored values without going through write(), so building the page does not call the change
    // callback.
    refresh();
}

void ClickerConfigView::setStep(std::int64_t step) {
    ClickerConfiguration c = configuration_.get();
    // The stepper already keeps to this range; the clamp covers direct callers, so a step of 0 is
    // stored as 1.
    c.step = std::clamp<std::int64_t>(step, 1, kLargestStep);
    write(c);
}

void ClickerConfigView::setLabel(const std::string& text) {
    ClickerConfiguration c = configuration_.get();
    // The cut text returns to the field through refresh(): after a thirteenth character is typed,
    // the stored label has 12, differs from the field and replaces its text. The limit counts
    // characters, so the string may hold more bytes than that.
    c.label = TextCharacters::prefix(text, kCaptionLength);
    write(c);
}

// The order matters: the value is stored first because refresh() reads the binding, and the
// callback runs last, when the page already shows the new state. It receives the binding's value,
// not the argument. An empty callback is allowed.
void ClickerConfigView::write(const ClickerConfiguration& configuration) {
    configuration_.set(configuration);
    refresh();
    if (onChange_) onChange_(configuration_.get());
}

void ClickerConfigView::refresh() {
    const ClickerConfiguration c = configuration_.get();
    // The flag covers only the stepper, since the other controls use signals that stay silent when
    // their values are set from code.
    refreshing_ = true;
    // A stored step beyond the stepper's range shows at its nearest end and stays until it is used.
    stepper_->setValue(int(std::clamp<std::int64_t>(c.effectiveStep(), 1, kLargestStep)));
    refreshing_ = false;
    decreaseToggle_->setChecked(c.allowDecrement);
    captionToggle_->setChecked(c.showLabel);
    captionField_->setVisible(c.showLabel);
    const QString label = QString::fromStdString(c.label);
    // setText() moves the cursor to the end and clears the undo history, so it is skipped when the
    // text already matches. Otherwise typing in the middle of a caption would throw the cursor to
    // its end after each key.
    if (captionField_->text() != label) captionField_->setText(label);
    for (FontSizePresetCard* card : sizeCards_) card->setSelected(card->preset() == c.fontSizePreset);
    // No colour is assigned here: the rows read theirs through the getter given to them, so a
    // repaint is requested instead.
    chipColorRow_->well()->update();
    numberColorRow_->well()->update();
    preview_->display(c);
}

WidgetConfigFamily clickerConfigFamily() {
    return configFamily<ClickerConfiguration>("clicker", {ClickerWidget::metadata().identifier},
                                              "Saving Clicker configuration: ", LiveChangeKind::forwarding,
                                              [](const WidgetConfigPage<ClickerConfiguration>& page) {
                                                  // The page is created without a parent, so the
                                                  // caller of this factory takes over the widget.
                                                  return new ClickerConfigView(page.configuration,
                                                                               page.onChange);
                                              });
}

}  // namespace wharfside
