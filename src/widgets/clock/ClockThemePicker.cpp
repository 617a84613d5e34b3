/*
 * Shows the clock themes as a two-column grid of cards, each painting a small sample of its theme,
 * with a last card for custom settings. A click on a card goes to the picker, which moves the
 * selection mark and then tells its owner. An empty optional stands for the custom choice
 * throughout, in the cards, the selection and the callback.
 */
#include "widgets/clock/ClockThemePicker.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "model/DockSettings.h"
#include "widgets/clock/ClockFace.h"

namespace wharfside {

namespace {

constexpr int kInset = 8;
constexpr int kPreviewHeight = 60;
constexpr double kRadius = 8;
// The palette of the program's symbols stands for the brush of the system's.
constexpr const char* kCustomThemeSymbol = "paintpalette";

}  // namespace

ClockThemeCard::ClockThemeCard(std::optional<ClockThemePreset> preset, QWidget* parent)
    : QAbstractButton(parent), preset_(preset) {
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the card, while a mouse click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    // The text serves twice, as the caption painted under the preview and as the accessible name.
    setText(preset ? QString::fromUtf8(displayName(*preset).data(), int(displayName(*preset).size()))
                   : QStringLiteral("Custom"));
    setAccessibleName(text());
}

void ClockThemeCard::setSelected(bool selected) {
    // The picker calls this on every card at each change; only those whose state differs are
    // repainted.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize ClockThemeCard::sizeHint() const {
    const int caption = fontMetrics().height();
    // Must agree with the positions in `paintEvent`: margin 8, preview 60, gap 8, caption, margin
    // 8. A caption 16 pixels high gives 100.
    return {120, kInset + kPreviewHeight + 8 + caption + kInset};
}

void ClockThemeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlPalette colours{palette()};
    // The selection pen is 2 wide and centred on the outline, so one pixel of inset keeps its
    // outer half inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath outline;
    outline.addRoundedRect(bounds, kRadius, kRadius);
    if (selected_) {
        painter.fillPath(outline, colours.accent(0.2));
        painter.setPen(QPen(colours.accent(), 2));
        painter.drawPath(outline);
    }

    const QRectF preview(kInset, kInset, width() - 2 * kInset, kPreviewHeight);
    QPainterPath previewShape;
    previewShape.addRoundedRect(preview, kRadius, kRadius);
    // On a dock's own colour, where the clock is seen: the light themes' text would vanish on a
    // light plate.
    static const Color dockBackground = DockSettings{}.backgroundColor;
    painter.fillPath(previewShape, paintColor(dockBackground));
    painter.save();
    // Keeps the theme's square-cornered background and the text's glow within the rounded plate.
    painter.setClipPath(previewShape);
    if (preset_) {
        const ClockTheme& theme = ClockTheme::theme(*preset_);
        const QRectF inner = preview.adjusted(kInset, kInset, -kInset, -kInset);
        if (theme.backgroundColor) painter.fillRect(inner, paintColor(*theme.backgroundColor));
        // The sample texts in the system's design, whatever the theme's family.
        const auto sample = [&theme](const char* text, FontWeight weight, double size, const Color& color,
                                     double glow) {
            ClockFaceLine line;
            line.text = QString::fromUtf8(text);
            line.font = clockFont(ClockFontFamily::system, weight, size);
            line.color = paintColor(color);
            line.glowColor = paintColor(theme.shadowColor);
            line.glow = glow;
            const QFontMetricsF metrics(line.font);
            // The box starts at the origin and the baseline is measured from its top; both are
            // moved into place once the heights of the two lines are known.
            line.box = QRectF(0, 0, metrics.horizontalAdvance(line.text), metrics.height());
            line.baseline = metrics.ascent();
            return line;
        };
        std::vector<ClockFaceLine> lines = {
            sample("12:34", theme.timeFontWeight, 20, theme.primaryTextColor, theme.shadowIntensity * 0.5),
            sample("Oct 23", theme.labelFontWeight, 10, theme.secondaryTextColor,
                   theme.shadowIntensity * 0.25)};
        // Centres both lines with a gap of 2 as one block. With heights 24 and 12 the block is 38
        // high; around a centre at 38 it starts at 19, and the second line at 45.
        double top = inner.center().y() - (lines[0].box.height() + 2 + lines[1].box.height()) / 2;
        for (ClockFaceLine& line : lines) {
            line.box.moveTopLeft(QPointF(inner.center().x() - line.box.width() / 2, top));
            // Has to use `top` before it advances to the next line, or the text would leave its
            // box.
            line.baseline += top;
            top += line.box.height() + 2;
        }
        // The cache is a temporary, so nothing of the glow is kept from one paint to the next.
        ClockGlowCache().paint(painter, lines);
    } else {
        QFont caption = font();
        const double captionHeight = QFontMetricsF(caption).height();
        // Symbol 24, gap 4 and caption are centred as one block, which is why the text below
        // starts at `top + 28`.
        const double top = preview.center().y() - (24 + 4 + captionHeight) / 2;
        paintNamedSymbol(painter, kCustomThemeSymbol, QRectF(preview.center().x() - 12, top, 24, 24),
                         colours.accent());
        // Light, as text on the dock reads.
        painter.setPen(QColor(255, 255, 255, 180));
        painter.drawText(QRectF(preview.left(), top + 28, preview.width(), captionHeight), Qt::AlignCenter,
                         QStringLiteral("Custom"));
    }
    // Lifts the clip before the caption is drawn, since that lies below the plate and would be cut
    // away.
    painter.restore();

    painter.setPen(colours.primary());
    painter.drawText(QRectF(kInset, preview.bottom() + 8, width() - 2 * kInset, fontMetrics().height()),
                     Qt::AlignCenter, text());
}

ClockThemePicker::ClockThemePicker(Selection selected, std::function<void(Selection)> onChange,
                                   QWidget* parent)
    : QWidget(parent), selection_(selected), onChange_(std::move(onChange)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(12);
    std::vector<Selection> choices;
    for (const ClockThemePreset preset : allCases<ClockThemePreset>()) choices.emplace_back(preset);
    // Comes last, so the custom card follows the presets: with seven of them it has index 7, which
    // is row 3, column 1.
    choices.emplace_back(std::nullopt);
    for (std::size_t index = 0; index < choices.size(); ++index) {
        auto* card = new ClockThemeCard(choices[index], this);
        const std::string_view raw = choices[index] ? toRaw(*choices[index]) : std::string_view("custom");
        card->setObjectName(QStringLiteral("clockTheme.") + QString::fromUtf8(raw.data(), int(raw.size())));
        // `choice` is copied into the handler because `choices` ends with the constructor. The
        // selection is set first, so the callback already finds the new one in place; clicking the
        // selected card calls it again.
        connect(card, &QAbstractButton::clicked, this, [this, choice = choices[index]] {
            setSelection(choice);
            if (onChange_) onChange_(choice);
        });
        grid->addWidget(card, int(index / 2), int(index % 2));
        cards_.push_back(card);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Waits until the cards exist, as the mark is set on them and not on the picker.
    setSelection(selected);
}

// Does not call `onChange_`, so an owner can set the selection from outside without hearing its
// own change back.
void ClockThemePicker::setSelection(Selection selection) {
    selection_ = selection;
    // Two empty optionals compare equal, which is how the custom card gets its mark when no preset
    // is selected.
    for (ClockThemeCard* card : cards_) card->setSelected(card->preset() == selection);
}

}  // namespace wharfside
