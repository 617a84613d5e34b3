/*
 * Builds the metronome's settings page and keeps its controls in step with the configuration
 * behind the binding. A control's handler reads the current configuration, changes one field and
 * passes the result to write(), which stores it, refreshes the page and then calls the listener.
 * Tempo changes from the buttons, the slider and the tap pad first go through setBPM(), which
 * bounds them and drops those that change nothing. While refresh() sets the controls, refreshing_
 * keeps their change signals from being taken for the user's edits. Refreshing also picks between
 * a working transport button and a disabled one, depending on whether the widget has an engine.
 */
#include "widgets/tools/MetronomeConfigView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/system/GaugeViews.h"
#include "widgets/system/RingSettingsPage.h"
#include "widgets/tools/MetronomeSettingsControls.h"
#include "widgets/tools/MetronomeWidget.h"
#include "widgets/tools/MetronomeWidgetEngine.h"

namespace wharfside {

namespace {

QString metronomeSubdivisionName(MetronomeSubdivision subdivision) {
    switch (subdivision) {
        case MetronomeSubdivision::quarter:
            return QObject::tr("Quarter notes");
        case MetronomeSubdivision::eighth:
            return QObject::tr("Eighth notes");
        case MetronomeSubdivision::triplet:
            return QObject::tr("Triplets");
        case MetronomeSubdivision::sixteenth:
            return QObject::tr("Sixteenth notes");
    }
    // Reached only by a value outside the four enumerators. Leaving out a default case lets the
    // compiler warn when an enumerator is added without a name.
    return {};
}

// A body and its caption, stacked 2 apart at the leading edge.
QWidget* metronomeTitledText(const QString& title, const QString& caption, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(
        styledLabel(title, TextStyle::body, QFont::Normal, ControlPalette{box->palette()}.primary(), box));
    column->addWidget(makeCaption(caption, box));
    return box;
}

}  // namespace

MetronomeConfigView::MetronomeConfigView(ConfigurationBinding<MetronomeConfiguration> configuration,
                                         const Uuid& widgetId, OnChange onChange, Uptime uptime,
                                         QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      widgetId_(widgetId),
      onChange_(std::move(onChange)),
      uptime_(uptime ? std::move(uptime) : Uptime([] {
          // Stands in when the caller passes an empty function. A steady clock does not move when
          // the system time is set, so the gaps between taps stay true.
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      })) {
    // A snapshot for building the controls, used for the accent colour. Handlers must not use it,
    // since it goes stale with the first edit; they read the binding again.
    const MetronomeConfiguration initial = configuration_.get();
    header_ = new WidgetSettingsHeader(
        QStringLiteral("music.note"), initial.accentColor, tr("Metronome"),
        tr("Click the widget to start/stop \u00B7 right-click for these settings"), this);
    const RingSettingsPage page = makeRingSettingsPage(*this, header_);
    QWidget* content = page.content;
    const ControlPalette colours{palette()};
    // Adds a titled section to the page and returns its body and layout to be filled. Titles are
    // recorded in the order of the calls, so sectionTitles() gives Tempo, Feel, Sound, Appearance;
    // the tips card is not made here and has no entry.
    const auto section = [&](const QString& title, int spacing) {
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        sectionTitles_.push_back(title);
        page.stack->addWidget(new WidgetSettingsSection(title, body, content));
        return std::pair{body, layout};
    };
    // Wraps a change of one field into a handler for a control's signal. The configuration is
    // fetched when the signal arrives, so edits made since the page was built are kept. `change`
    // is captured by copy because the handler outlives this constructor.
    const auto edit = [this](auto change) {
        return [this, change](auto value) {
            if (refreshing_) return;
            MetronomeConfiguration c = configuration_.get();
            change(c, value);
            write(c);
        };
    };

    // Tempo.
    auto [tempoBody, tempo] = section(tr("Tempo"), 16);
    auto* readout = new QHBoxLayout;
    readout->setSpacing(8);
    bpmLabel_ = new QLabel(tempoBody);
    QFont big = systemFont(44, QFont::Bold);
    big.setStyleHint(QFont::SansSerif);
    bpmLabel_->setFont(big);
    readout->addWidget(bpmLabel_, 0, Qt::AlignBaseline);
    readout->addWidget(styledLabel(QStringLiteral("BPM"), TextStyle::headline, QFont::DemiBold,
                                   colours.secondary(), tempoBody),
                       0, Qt::AlignBaseline);
    readout->addStretch(1);
    markingLabel_ = new QLabel(tempoBody);
    makeChip(*markingLabel_, TextStyle::caption, QFont::Normal, colours.secondary(),
             ControlPalette::with(colours.secondary(), 0.1), Qt::transparent, 8);
    readout->addWidget(markingLabel_, 0, Qt::AlignVCenter);
    tempo->addLayout(readout);

    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(10);
    const auto stepButton = [&](const char* symbol, int by) {
        auto* button = new QToolButton(tempoBody);
        button->setIcon(settingsSymbolIcon(symbol, button));
        button->setFixedSize(32, 32);
        button->setIconSize(QSize(16, 16));
        // Holding the button down repeats clicked(), so the tempo keeps moving by one step at a
        // time.
        button->setAutoRepeat(true);
        // Steps from the stored tempo, not from the slider's position. At 240 plus asks for 241,
        // which setBPM() bounds to 240 and drops as unchanged.
        connect(button, &QToolButton::clicked, this, [this, by] { setBPM(configuration_.get().bpm + by); });
        return button;
    };
    minus_ = stepButton("minus", -1);
    slider_ = new QSlider(Qt::Horizontal, tempoBody);
    // The range is set before valueChanged is connected. A new slider stands at 0, so this moves
    // it to 40 and emits the signal; a connected handler would store 40 as the tempo and refresh
    // controls that do not exist yet.
    slider_->setRange(MetronomeConfiguration::kMinimumBPM, MetronomeConfiguration::kMaximumBPM);
    slider_->setSingleStep(1);
    // valueChanged also fires when refresh() moves the slider, hence the check. Without it a
    // stored tempo outside the range would be overwritten by the bounded position just for being
    // shown.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!refreshing_) setSliderValue(value);
    });
    plus_ = stepButton("plus", 1);
    stepper->addWidget(minus_);
    stepper->addWidget(slider_, 1);
    stepper->addWidget(plus_);
    tempo->addLayout(stepper);

    pad_ = new TapTempoPad(
        gaugeColor(initial.accentColor), [this] { handleTempoTap(); }, 128, tempoBody);
    tempo->addWidget(pad_);
    // An empty layout that holds the place under the tap pad, so that refreshTransport() can
    // exchange its content later without disturbing the rest of the column.
    transportSlot_ = new QVBoxLayout;
    transportSlot_->setContentsMargins(0, 0, 0, 0);
    tempo->addLayout(transportSlot_);

    // Feel.
    auto [feelBody, feel] = section(tr("Feel"), 14);
    auto* beats = new QHBoxLayout;
    beats->addWidget(
        metronomeTitledText(tr("Beats per measure"), tr("Where the accented \u201C1\u201D lands."), feelBody),
        1);
    beatsPicker_ = new QComboBox(feelBody);
    beatsPicker_->setFixedWidth(90);
    // Each entry carries its number as item data. refresh() finds the stored measure by that
    // number and the handler below reads it back, so neither depends on the text shown.
    for (const int n : kTimeSignatureOptions) beatsPicker_->addItem(QStringLiteral("%1/4").arg(n), n);
    // activated fires for the user's choice and not for setCurrentIndex(), so refresh() does not
    // set it off. It also fires when the current entry is picked again, which writes and reports
    // the same measure once more.
    connect(beatsPicker_, &QComboBox::activated, this, [this, edit](int index) {
        edit([](MetronomeConfiguration& c, int beatsPerMeasure) { c.beatsPerMeasure = beatsPerMeasure; })(
            beatsPicker_->itemData(index).toInt());
    });
    beats->addWidget(beatsPicker_, 0, Qt::AlignVCenter);
    feel->addLayout(beats);

    auto* subdivisionBlock = new QVBoxLayout;
    subdivisionBlock->setSpacing(6);
    subdivisionBlock->addWidget(
        styledLabel(tr("Subdivision"), TextStyle::subheadline, QFont::Normal, colours.primary(), feelBody));
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    // Chip i stands for case i of the enumeration, so the size of chips_ has to match the number
    // of subdivisions. The chips start unselected; the refresh() that ends the constructor marks
    // the stored one.
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        const auto subdivision = allCases<MetronomeSubdivision>().at(i);
        chips_[i] = new SubdivisionChip(
            subdivision, false, gaugeColor(initial.accentColor),
            [this, subdivision] {
                MetronomeConfiguration c = configuration_.get();
                c.subdivision = subdivision;
                write(c);
            },
            feelBody);
        chipRow->addWidget(chips_[i], 1);
    }
    subdivisionBlock->addLayout(chipRow);
    subdivisionCaption_ = makeCaption(QString(), feelBody);
    subdivisionBlock->addWidget(subdivisionCaption_);
    feel->addLayout(subdivisionBlock);
    auto* downbeatRow = new QHBoxLayout;
    downbeat_ = new QCheckBox(feelBody);
    // clicked, unlike toggled, is not emitted by setChecked(), so showing a stored value does not
    // come back as an edit. The label toggle below relies on the same difference.
    connect(downbeat_, &QCheckBox::clicked, this,
            edit([](MetronomeConfiguration& c, bool on) { c.accentFirstBeat = on; }));
    downbeatRow->addWidget(downbeat_, 0, Qt::AlignTop);
    downbeatRow->addWidget(
        metronomeTitledText(tr("Accent the downbeat"),
                            tr("Play the first beat louder & higher (forte vs. piano)."), feelBody),
        1);
    feel->addLayout(downbeatRow);

    // Sound.
    auto [soundBody, sound] = section(tr("Sound"), 12);
    auto* cardColumn = new QVBoxLayout;
    cardColumn->setSpacing(8);
    // The cards pair with the timbres by position, as the chips do with the subdivisions, so
    // cards_ must be as long as the list of timbres.
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        const auto timbre = allCases<MetronomeTimbre>().at(i);
        cards_[i] = new TimbreCard(
            timbre, false,
            [this, timbre] {
                MetronomeConfiguration c = configuration_.get();
                c.timbre = timbre;
                write(c);
            },
            soundBody);
        cardColumn->addWidget(cards_[i]);
    }
    sound->addLayout(cardColumn);
    auto* volumeRow = new QHBoxLayout;
    auto* quiet = new SettingsSymbolView("speaker.fill", colours.secondary(), 16, soundBody);
    volume_ = new QSlider(Qt::Horizontal, soundBody);
    volume_->setRange(0, kVolumeSteps);
    // QSlider holds whole numbers, so the volume moves in thousandths: position 755 is stored as
    // 0.755. The check in `edit` matters here, because refresh() rounds to a position: a stored
    // 0.12345 shows as 123 and would otherwise be written back as 0.123.
    connect(volume_, &QSlider::valueChanged, this,
            edit([](MetronomeConfiguration& c, int steps) { c.volume = double(steps) / kVolumeSteps; }));
    auto* loud = new SettingsSymbolView("speaker.wave.3.fill", colours.secondary(), 16, soundBody);
    volumeRow->addWidget(quiet);
    volumeRow->addWidget(volume_, 1);
    volumeRow->addWidget(loud);
    sound->addLayout(volumeRow);

    // Appearance.
    auto [appearanceBody, appearance] = section(tr("Appearance"), 12);
    // The row gets a getter and a setter instead of a colour, so it can ask for the present accent
    // whenever it needs it, and a picked colour goes through write() like the other edits.
    accentRow_ = new WidgetColorRow(tr("Accent color"),
                                    {[this] { return configuration_.get().accentColor; },
                                     [this](const Color& color) {
                                         MetronomeConfiguration c = configuration_.get();
                                         c.accentColor = color;
                                         write(c);
                                     }},
                                    false, appearanceBody);
    appearance->addWidget(accentRow_);
    labelToggle_ = new QCheckBox(tr("Show BPM & beat dots next to the pendulum"), appearanceBody);
    connect(labelToggle_, &QCheckBox::clicked, this,
            edit([](MetronomeConfiguration& c, bool on) { c.showBpmLabel = on; }));
    appearance->addWidget(labelToggle_);

    // Tips.
    auto* tips = new QWidget(content);
    // The style sheet selects by this name, which keeps the yellow background and the rounded
    // corners off the labels inside the card.
    tips->setObjectName(QStringLiteral("metronomeTips"));
    tips->setAttribute(Qt::WA_StyledBackground);
    tips->setStyleSheet(
        QStringLiteral("#metronomeTips { background: rgba(255, 204, 0, 20); border-radius: 8px; }"));
    auto* tipsRow = new QHBoxLayout(tips);
    tipsRow->setContentsMargins(12, 12, 12, 12);
    tipsRow->setSpacing(10);
    tipsRow->addWidget(new SettingsSymbolView("lightbulb.fill", QColor(255, 204, 0), 16, tips), 0,
                       Qt::AlignTop);
    auto* tipTexts = new QVBoxLayout;
    tipTexts->setSpacing(4);
    tipTexts->addWidget(
        styledLabel(tr("Tips"), TextStyle::subheadline, QFont::DemiBold, colours.primary(), tips));
    tipTexts->addWidget(makeCaption(tr("\u2022 Tap \u201CTap tempo\u201D in rhythm to set BPM by feel.\n"
                                       "\u2022 The pendulum keeps swinging even when the dock auto-hides.\n"
                                       "\u2022 Left-click the widget itself to start or stop."),
                                    tips));
    tipsRow->addLayout(tipTexts, 1);
    page.stack->addWidget(tips);
    page.stack->addStretch(1);
    // Has to come last, as it uses the controls of all the sections. It fills in the stored values
    // without writing or reporting anything.
    refresh();
}

MetronomeWidgetEngine* MetronomeConfigView::registeredEngine() const {
    // Looked up on each call and not kept in a member, so the answer follows the engine's
    // registration while the page is open.
    return MetronomeWidget::existingEngine(widgetId_);
}

void MetronomeConfigView::setBPM(int bpm) {
    const int clamped =
        std::clamp(bpm, MetronomeConfiguration::kMinimumBPM, MetronomeConfiguration::kMaximumBPM);
    MetronomeConfiguration c = configuration_.get();
    // Compares the bounded tempo with the stored one. A stored 240 and a request for 241 therefore
    // end here, while a stored 300 and a request for 300 go on and store 240.
    if (c.bpm == clamped) return;
    c.bpm = clamped;
    write(c);
}

void MetronomeConfigView::setSliderValue(double value) {
    setBPM(static_cast<int>(std::lround(value)));
}

void MetronomeConfigView::handleTempoTap() {
    // registerTap() gives no tempo when it has no estimate to offer; the configuration then stays
    // as it is. An estimate is bounded like other tempos, so very fast tapping ends at 240.
    if (const std::optional<int> tempo = tapCalc_.registerTap(uptime_())) setBPM(*tempo);
}

QString MetronomeConfigView::tempoMarking(int bpm) {
    // The tests run upwards and each states just its upper bound, so their order matters. The
    // names change at 60, 76, 108, 120, 156 and 176: 75 is still Adagio and 76 is Andante.
    if (bpm < 60) return tr("Largo");
    if (bpm <= 75) return tr("Adagio");
    if (bpm <= 107) return tr("Andante");
    if (bpm <= 119) return tr("Moderato");
    if (bpm <= 155) return tr("Allegro");
    if (bpm <= 175) return tr("Vivace");
    return tr("Presto");
}

QString MetronomeConfigView::tempoMarking() const {
    return tempoMarking(configuration_.get().bpm);
}

QString MetronomeConfigView::subdivisionCaption() const {
    const MetronomeSubdivision subdivision = configuration_.get().subdivision;
    const int clicks = clicksPerBeat(subdivision);
    // The plural ending is added for counts other than 1, as in "1 click per beat" and "2 clicks
    // per beat".
    return metronomeSubdivisionName(subdivision) + QStringLiteral(" \u00B7 %1 click").arg(clicks) +
           (clicks == 1 ? QString() : QStringLiteral("s")) + tr(" per beat");
}

void MetronomeConfigView::write(const MetronomeConfiguration& configuration) {
    // The binding is set first because refresh() reads from it. The listener comes last and
    // receives the configuration as read back from the binding, at a time when the page already
    // shows it. An empty listener is skipped.
    configuration_.set(configuration);
    refresh();
    if (onChange_) onChange_(configuration_.get());
}

void MetronomeConfigView::refresh() {
    // Raised before the first control is touched and lowered after the last. The tempo and volume
    // sliders emit valueChanged from setValue(), and their handlers would otherwise call write(),
    // which leads back here.
    refreshing_ = true;
    const MetronomeConfiguration c = configuration_.get();
    bpmLabel_->setText(QString::number(c.bpm));
    markingLabel_->setText(tempoMarking(c.bpm));
    // The slider holds the value within its range while the label above shows it as stored: a
    // stored 300 reads "300" with the slider at 240.
    slider_->setValue(c.bpm);
    // A stored measure that is not offered matches no entry until one is picked.
    beatsPicker_->setCurrentIndex(beatsPicker_->findData(c.beatsPerMeasure));
    for (SubdivisionChip* chip : chips_) {
        chip->setSelected(chip->subdivision() == c.subdivision);
        chip->setAccent(gaugeColor(c.accentColor));
    }
    subdivisionCaption_->setText(subdivisionCaption());
    downbeat_->setChecked(c.accentFirstBeat);
    for (TimbreCard* card : cards_) card->setSelected(card->timbre() == c.timbre);
    // Turns the volume back into a position: 0.5 becomes 500, and a stored 1.7 shows as 1000
    // without being changed in the configuration.
    volume_->setValue(int(std::lround(std::clamp(c.volume, 0.0, 1.0) * kVolumeSteps)));
    labelToggle_->setChecked(c.showBpmLabel);
    // A repaint is enough, as the row was built with a getter for the accent colour.
    accentRow_->well()->update();
    header_->setSymbolColor(c.accentColor);
    refreshTransport();
    refreshing_ = false;
}

void MetronomeConfigView::refreshTransport() {
    MetronomeWidgetEngine* engine = registeredEngine();
    // Keeps the widget already in place when it still fits. refresh() follows each write, so
    // without these two returns the button would be rebuilt at every step of a slider drag. On the
    // first call both pointers are null and neither return applies.
    if (engine && transport_) return;
    if (!engine && disabledTransport_) return;
    // At most one of the two exists, and deleting a null pointer does nothing. Deleting a widget
    // also takes it out of its layout. The pointers must be reset, because the returns above and
    // the public getters depend on them.
    delete transport_;
    transport_ = nullptr;
    delete disabledTransport_;
    disabledTransport_ = nullptr;
    if (engine) {
        transport_ = new MetronomeTransportButton(*engine, this);
        transportSlot_->addWidget(transport_);
        return;
    }
    // Without an engine (no dock has shown the widget yet) the button is there, but does nothing.
    disabledTransport_ = new QWidget(this);
    auto* column = new QVBoxLayout(disabledTransport_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* button = new QPushButton(settingsSymbolIcon("play.fill", disabledTransport_), tr("Start metronome"),
                                   disabledTransport_);
    button->setMinimumHeight(32);
    button->setEnabled(false);
    column->addWidget(button);
    column->addWidget(metronomeTransportCaption(disabledTransport_));
    transportSlot_->addWidget(disabledTransport_);
}

// Ties the page to the metronome's widget identifier and supplies the function that builds it. No
// clock is passed, so the page falls back to the steady clock; no parent is passed either, so the
// page is returned without an owner.
WidgetConfigFamily metronomeConfigFamily() {
    return configFamily<MetronomeConfiguration>(
        "metronome", {MetronomeWidget::metadata().identifier},
        "Saving metronome configuration: ", LiveChangeKind::forwarding,
        [](const WidgetConfigPage<MetronomeConfiguration>& page) {
            return new MetronomeConfigView(page.configuration, page.widgetId, page.onChange);
        });
}

}  // namespace wharfside
