/*
 * Shows the clock layouts as a grid of buttons, each drawn with a real clock instead of a picture.
 * The picker builds the cards once, and setConfiguration then passes every card its selection and
 * every preview a copy of the configuration carrying that card's preset. A preview keeps the
 * configuration until it is shown, then builds a clock view on a private dock model. Clicks only
 * report the preset through the callback; the selection changes when the host calls
 * setConfiguration.
 */
#include "widgets/clock/ClockLayoutPresetPicker.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "model/DockState.h"
#include "widgets/clock/ClockFace.h"
#include "widgets/clock/ClockRenderSize.h"
#include "widgets/clock/ClockWidgetView.h"

namespace wharfside {

namespace {

// Fixed for every card, so the custom card, which has no preview, is as tall as the others.
constexpr int kPreviewAreaHeight = 80;
constexpr double kCardRadius = 8;

// The title also serves as the button's text, its accessible name and part of its tooltip.
QString presetTitle(ClockLayoutPreset preset) {
    switch (preset) {
        case ClockLayoutPreset::minimal:
            return QStringLiteral("Minimal");
        case ClockLayoutPreset::standard:
            return QStringLiteral("Standard");
        case ClockLayoutPreset::detailed:
            return QStringLiteral("Detailed");
        case ClockLayoutPreset::full:
            return QStringLiteral("Full");
        case ClockLayoutPreset::custom:
            break;
    }
    return QObject::tr("Custom");
}

// The rounded plate behind a card's preview or the custom card's caption.
class PreviewArea final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // The palette is read on each paint, so the plate follows a palette change.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        painter.fillPath(plate, ControlPalette{palette()}.controlBackground());
    }
};

}  // namespace

ClockPreview::ClockPreview(QWidget* parent) : QWidget(parent) {
    // Clicks reach what holds the preview, never the clock.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// As a child widget the clock would otherwise be deleted in the QWidget destructor, which runs
// after dock_ is already destroyed.
ClockPreview::~ClockPreview() {
    // The clock lets go of its dock model before the model goes.
    delete clock_.data();
}

// While hidden this only stores the configuration, and showEvent builds from the latest one. The
// layout is told each time because sizeHint depends on the configuration.
void ClockPreview::display(const ClockConfiguration& configuration) {
    configuration_ = configuration;
    if (isVisible()) build();
    updateGeometry();
}

void ClockPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    build();
}

// Replaces clock and dock as a pair. The new pair is complete before the old one goes, and the old
// clock is deleted while dock_ still owns the model it was built on.
void ClockPreview::build() {
    // Being shown again with an unchanged configuration costs nothing. A clock deleted elsewhere
    // leaves the QPointer null, and then a new one is built.
    if (!configuration_ || (clock_ && clock_->configuration() == *configuration_)) return;
    auto dock = std::make_unique<DockState>(Uuid::generate(), DockOrientation::horizontal,
                                            Color::systemColor("gray").value_or(Color{}), "Preview");
    // The same size sizeHint measures with, so the hint matches the clock drawn.
    dock->setIconSize(kIconSize);
    auto* clock = new ClockWidgetView(*configuration_, *dock, {}, {}, this);
    clock->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The preview's plate is the opaque one it paints itself.
    clock->clock()->setPlate(PlateGrounds::of(paintColor(dock->backgroundColor())));
    clock->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    clock->setVisible(true);
    delete clock_.data();
    clock_ = clock;
    // Moving the pointer leaves the model at its address, so the new clock's dock stays valid.
    dock_ = std::move(dock);
    update();
}

// The width is rounded to the nearest pixel, so 101.5 becomes 102; the height is the icon size.
// Without a configuration the hint is a 64 by 64 square.
QSize ClockPreview::sizeHint() const {
    if (!configuration_) return {int(kIconSize), int(kIconSize)};
    const Size size = clockRenderSize(*configuration_, DockOrientation::horizontal, kIconSize);
    return {int(size.width + 0.5), int(kIconSize)};
}

void ClockPreview::resizeEvent(QResizeEvent*) {
    if (clock_) clock_->setGeometry(rect());
}

// Paints nothing until build has made a dock, whose background colour the plate takes.
void ClockPreview::paintEvent(QPaintEvent*) {
    if (!dock_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    painter.fillPath(plate, paintColor(dock_->backgroundColor()));
}

ClockLayoutCard::ClockLayoutCard(ClockLayoutPreset preset, QWidget* parent)
    : QAbstractButton(parent), preset_(preset) {
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the card, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    // Set first, because the accessible name, the tooltip and the title label below read it back
    // through text().
    setText(presetTitle(preset));
    setAccessibleName(text());
    setToolTip(preset == ClockLayoutPreset::custom ? tr("Customize layout with individual toggles")
                                                   : tr("Select %1 layout").arg(text()));
    const ControlPalette colours{palette()};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto* area = new PreviewArea(this);
    // The area and the title let the mouse through, so a press anywhere on the card reaches the
    // button.
    area->setAttribute(Qt::WA_TransparentForMouseEvents);
    area->setFixedHeight(kPreviewAreaHeight);
    // An explicit minimum replaces the one the contents ask for, so the columns can get narrow.
    area->setMinimumWidth(10);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    if (preset == ClockLayoutPreset::custom) {
        areaLayout->addStretch(1);
        // The icon the menus show for the same symbol.
        const QIcon sliders = QIcon::fromTheme(QStringLiteral("preferences-system"));
        // A theme without this icon leaves the caption alone, still centred between the two
        // stretches.
        if (!sliders.isNull()) {
            auto* symbol = new QLabel(area);
            symbol->setPixmap(sliders.pixmap(24, 24));
            symbol->setAlignment(Qt::AlignCenter);
            areaLayout->addWidget(symbol);
        }
        auto* caption =
            styledLabel(tr("Customize"), TextStyle::caption, QFont::Normal, colours.secondary(), area);
        caption->setAlignment(Qt::AlignCenter);
        areaLayout->addWidget(caption);
        areaLayout->addStretch(1);
    } else {
        preview_ = new ClockPreview(area);
        areaLayout->addWidget(preview_);
    }
    column->addWidget(area);
    auto* title = styledLabel(text(), TextStyle::caption, QFont::Normal, colours.primary(), this);
    title->setAlignment(Qt::AlignCenter);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(title);
}

void ClockLayoutCard::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void ClockLayoutCard::paintEvent(QPaintEvent*) {
    if (!selected_) return;
    // The outline is drawn inside the card, so a card keeps its size whether chosen or not.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlPalette colours{palette()};
    QPainterPath outline;
    // The 2-pixel pen is centred on the path, so an inset of 1 makes it cover exactly the
    // outermost 2 pixels without being clipped.
    outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
    painter.fillPath(outline, colours.accent(0.2));
    painter.setPen(QPen(colours.accent(), 2));
    painter.drawPath(outline);
}

ClockLayoutPresetPicker::ClockLayoutPresetPicker(const ClockConfiguration& configuration,
                                                 std::function<void(ClockLayoutPreset)> onChoose,
                                                 QWidget* parent)
    : QWidget(parent), onChoose_(std::move(onChoose)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(12);
    const std::vector<ClockLayoutPreset> presets = allCases<ClockLayoutPreset>();
    for (std::size_t index = 0; index < presets.size(); ++index) {
        auto* card = new ClockLayoutCard(presets[index], this);
        const std::string_view raw = toRaw(presets[index]);
        card->setObjectName(QStringLiteral("clockLayout.") + QString::fromUtf8(raw.data(), int(raw.size())));
        // The preset is captured by value because the lambda outlives the loop; with the picker as
        // context, the connection ends when the picker is destroyed.
        connect(card, &QAbstractButton::clicked, this, [this, preset = presets[index]] {
            if (onChoose_) onChoose_(preset);
        });
        // Fills row by row: index 3 goes to row 1, column 1, and index 4 to row 2, column 0.
        grid->addWidget(card, int(index / 2), int(index % 2));
        cards_.push_back(card);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Runs last, since it walks cards_, which must be filled by then.
    setConfiguration(configuration);
}

ClockConfiguration ClockLayoutPresetPicker::previewConfiguration(const ClockConfiguration& configuration,
                                                                 ClockLayoutPreset preset) {
    ClockConfiguration preview = configuration;
    preview.setLayoutPreset(preset);
    return preview;
}

// Does not call onChoose_, so the host can call it from inside that callback without a loop.
void ClockLayoutPresetPicker::setConfiguration(const ClockConfiguration& configuration) {
    for (ClockLayoutCard* card : cards_) {
        card->setSelected(card->preset() == configuration.layoutPreset());
        if (ClockPreview* preview = card->preview())
            preview->display(previewConfiguration(configuration, card->preset()));
    }
}

}  // namespace wharfside
