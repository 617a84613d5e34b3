/*
 * Builds the controls for a metronome's settings: a start and stop button that mirrors the engine,
 * a tap pad with its ripple, a chip for a subdivision and a card for a click sound. A left press
 * inside the pad's circle goes from the face to the pad's tap handler, which runs the caller's
 * callback, updates the hint and starts two animations. Each animation step stores a number and
 * asks for a repaint, and painting only reads that number. The controls hold no configuration;
 * choices leave through callbacks, and the owner sets the chip's selection and accent back on it.
 */
#include "widgets/tools/MetronomeSettingsControls.h"

#include <QDateTime>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "widgets/tools/MetronomeWidgetEngine.h"

namespace wharfside {

namespace {

// Multiplies the colour's own alpha instead of replacing it, so an accent already at 0.5 becomes
// 0.25 for an opacity of 0.5.
QColor withMetronomeOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// The pad itself: a glowing disc with the tap glyph and "TAP", which takes clicks inside its circle.
class TapTempoPadFace final : public QWidget {
  public:
    TapTempoPadFace(TapTempoPad& owner, QColor accent, double diameter, QWidget* parent)
        : QWidget(parent), owner_(owner), accent_(accent), diameter_(diameter) {
        // Rounded up, so a fractional diameter does not lose its last pixel.
        setFixedSize(int(std::ceil(diameter)), int(std::ceil(diameter)));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(tr("Tap tempo. Tap in rhythm to set the BPM."));
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The tap counts on the press, so the time the button is held does not delay it. The
        // position is in this widget's coordinates, as hits() expects.
        if (event->button() == Qt::LeftButton && owner_.hits(event->position())) owner_.handleTap();
        // Accepted even outside the circle, so the press does not travel on to the parent widgets.
        event->accept();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(width() / 2.0, height() / 2.0);
        // Moving to the centre and back makes the scale act about the middle; without it the pad
        // would shrink towards its top left corner.
        painter.translate(centre);
        painter.scale(owner_.scale(), owner_.scale());
        painter.translate(-centre);
        const double r = diameter_ / 2;
        // The shadow: the accent, faint, a little beyond the edge.
        for (int step = 1; step <= 3; ++step) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withMetronomeOpacity(accent_, 0.12));
            // At a diameter of 128 the radii are 61.3, 62.6 and 63.9, all inside the widget. The
            // discs overlap, so the tint is densest inwards and thins out at the rim.
            painter.drawEllipse(centre, r - 4 + step * 1.3, r - 4 + step * 1.3);
        }
        QRadialGradient fill(centre, r);
        // Gradient stops run from 0 to 1, so 2 / r places this one 2 pixels from the centre. That
        // needs a diameter of at least 4.
        fill.setColorAt(2 / r, withMetronomeOpacity(accent_, 0.9));
        fill.setColorAt(1, withMetronomeOpacity(accent_, 0.45));
        painter.setBrush(fill);
        painter.setPen(QPen(withMetronomeOpacity(accent_, 0.5), 2));
        // The pen is 2 wide and reaches 1 beyond this radius, so the disc ends 4 pixels inside the
        // pad's edge and leaves the shadow visible around it.
        painter.drawEllipse(centre, r - 5, r - 5);

        const double glyph = 26;
        QFont tap = systemFont(14, QFont::Black);
        tap.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        const double tapHeight = QFontMetricsF(tap).height();
        // Glyph, a gap of 2 and the text are centred as one block.
        const double top = centre.y() - (glyph + 2 + tapHeight) / 2;
        paintTapGlyph(painter, QRectF(centre.x() - glyph / 2, top, glyph, glyph));
        painter.setFont(tap);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, top + glyph + 2, width(), tapHeight), Qt::AlignCenter,
                         QStringLiteral("TAP"));
    }

  private:
    // A fingertip touching down: a dot under two widening arcs, in white.
    static void paintTapGlyph(QPainter& painter, const QRectF& box) {
        painter.save();
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        const QPointF tip(box.center().x(), box.bottom() - box.height() * 0.3);
        painter.drawEllipse(tip, box.width() * 0.14, box.width() * 0.14);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, box.width() * 0.09, Qt::SolidLine, Qt::RoundCap));
        for (const double r : {0.32, 0.5}) {
            const double radius = box.width() * r;
            // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: the arc
            // runs from 40 to 140 degrees, centred above the dot.
            painter.drawArc(QRectF(tip.x() - radius, tip.y() - radius, 2 * radius, 2 * radius), 40 * 16,
                            100 * 16);
        }
        painter.restore();
    }

    TapTempoPad& owner_;
    QColor accent_;
    double diameter_;
};

}  // namespace

// The parent must not be null, since its palette gives the text colour.
QLabel* metronomeTransportCaption(QWidget* parent) {
    QLabel* caption =
        styledLabel(QObject::tr("Same as clicking the metronome in your dock."), TextStyle::caption2,
                    QFont::Normal, ControlPalette{parent->palette()}.secondary(), parent);
    caption->setAlignment(Qt::AlignHCenter);
    return caption;
}

MetronomeTransportButton::MetronomeTransportButton(MetronomeWidgetEngine& engine, QWidget* parent)
    : QWidget(parent), engine_(&engine), button_(new QPushButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    button_->setMinimumHeight(32);
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button_, &QPushButton::clicked, this, &MetronomeTransportButton::toggle);
    column->addWidget(button_);
    column->addWidget(metronomeTransportCaption(this));
    // The label changes only through this signal, not in toggle(), so a start or stop made
    // elsewhere shows here too.
    connect(&engine, &MetronomeWidgetEngine::changed, this, &MetronomeTransportButton::follow);
    // The signal reports later changes only; this sets the first text and icon.
    follow();
}

void MetronomeTransportButton::toggle() {
    // The guarded pointer turns null when the engine is destroyed, and a click then does nothing.
    if (!engine_) return;
    if (engine_->isPlaying())
        engine_->stop();
    else
        engine_->start();
}

void MetronomeTransportButton::follow() {
    const bool playing = engine_ && engine_->isPlaying();
    button_->setText(playing ? tr("Stop metronome") : tr("Start metronome"));
    button_->setIcon(settingsSymbolIcon(playing ? "stop.fill" : "play.fill", this));
}

RippleRing::RippleRing(QColor accent, double diameter, QWidget* parent)
    : QWidget(parent), accent_(accent), diameter_(diameter), animation_(new QVariantAnimation(this)) {
    // Presses on the ring's area pass through it instead of being caught by a widget that only
    // decorates.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(kMilliseconds);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
}

void RippleRing::replay() {
    // Starting a running animation has no effect, so a quick second tap needs the stop to begin
    // the ring anew.
    animation_->stop();
    progress_ = 0;
    animation_->start();
}

void RippleRing::paintEvent(QPaintEvent*) {
    // At 1 the ring is fully transparent. It stays there until the next replay.
    if (progress_ >= 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1.5 is half the pen's width, so the stroke's outer edge begins exactly on the pad's
    // edge. At a diameter of 128 the radius grows from 62.5 to 106.25.
    const double r = (diameter_ / 2 - 1.5) * (1 + 0.7 * progress_);
    painter.setPen(QPen(withMetronomeOpacity(accent_, 0.6 * (1 - progress_)), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(width() / 2.0, height() / 2.0), r, r);
}

TapTempoPad::TapTempoPad(QColor accent, std::function<void()> onTap, double diameter, QWidget* parent)
    : QWidget(parent),
      accent_(accent),
      onTap_(std::move(onTap)),
      diameter_(diameter),
      clock_([] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }),
      press_(new QVariantAnimation(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The ring grows beyond the pad, so the pad sits in a wider stage.
    auto* stage = new QWidget(this);
    stage->setFixedSize(int(std::ceil(diameter * 1.7)), int(std::ceil(diameter * 1.4)));
    ripple_ = new RippleRing(accent, diameter, stage);
    ripple_->setGeometry(stage->rect());
    pad_ = new TapTempoPadFace(*this, accent, diameter, stage);
    pad_->move((stage->width() - pad_->width()) / 2, (stage->height() - pad_->height()) / 2);
    // Keeps the face above the ring, which so emerges from behind the disc.
    pad_->raise();
    column->addWidget(stage, 0, Qt::AlignHCenter);
    hint_ =
        styledLabel(hint(), TextStyle::caption, QFont::Normal, ControlPalette{palette()}.secondary(), this);
    hint_->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint_);
    // This curve runs slightly past its target before settling: the press dips a little below 0.9
    // and the release swells a little above 1.
    press_->setEasingCurve(QEasingCurve::OutBack);
    // The face has no scale of its own; it reads scale() from this pad when it paints, so storing
    // the value and repainting is enough.
    connect(press_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        pad_->update();
    });
    // The first ring plays as the pad first shows.
    ripple_->replay();
}

// Uses the full radius whatever the current scale, so a dipped pad still takes taps at its rim.
// With a diameter of 128, (64, 0) is just inside, while (10, 10) is out: 5832 exceeds 4096.
bool TapTempoPad::hits(const QPointF& point) const {
    const double r = diameter_ / 2;
    const double dx = point.x() - r, dy = point.y() - r;
    return dx * dx + dy * dy <= r * r;
}

QString TapTempoPad::hint() const {
    return taps_ < 2 ? tr("Tap along to the beat (3\u20134 times)") : tr("Keep tapping to refine\u2026");
}

void TapTempoPad::handleTap() {
    // The callback must leave the pad alive, since the members are used right after it.
    if (onTap_) onTap_();
    const double now = clock_();
    // lastTap_ starts far in the past, so the first tap begins a run; a gap of exactly 2 s
    // continues one. This count only chooses the hint; no tempo is worked out here.
    if (now - lastTap_ > kRunPause) taps_ = 0;
    lastTap_ = now;
    ++taps_;
    // Keeps growing across runs, unlike taps_.
    ++rippleID_;
    ripple_->replay();
    hint_->setText(hint());
    moveScale(kPressScale, 120);
    // The release begins at 80 ms, while the 120 ms dip is still under way. Passing this pad as
    // the context drops the call if the pad is destroyed first.
    QTimer::singleShot(kPressMilliseconds, this, [this] { moveScale(1.0, 160); });
}

void TapTempoPad::moveScale(double to, int milliseconds) {
    press_->stop();
    // Starts from the scale reached so far, so a move that interrupts another goes on without a
    // jump.
    press_->setStartValue(scale_);
    press_->setEndValue(to);
    press_->setDuration(milliseconds);
    press_->start();
}

SubdivisionChip::SubdivisionChip(MetronomeSubdivision subdivision, bool isSelected, QColor accent,
                                 std::function<void()> onSelect, QWidget* parent)
    : QAbstractButton(parent), subdivision_(subdivision), selected_(isSelected), accent_(accent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(52);
    setCursor(Qt::PointingHandCursor);
    // The face is painted, not made of labels, so assistive tools need the text given here: for
    // eighths, the glyph and "×2".
    setAccessibleName(glyph(subdivision) + QStringLiteral(" \u00D7%1").arg(clicksPerBeat(subdivision)));
    // A click does not select the chip by itself; it only runs the callback, and the look changes
    // once the owner calls setSelected().
    connect(this, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] {
        if (onSelect) onSelect();
    });
}

QString SubdivisionChip::glyph(MetronomeSubdivision subdivision) {
    // With no default label, compilers can warn when a new subdivision lacks a case.
    switch (subdivision) {
        case MetronomeSubdivision::quarter:
            return QStringLiteral("\u2669");
        case MetronomeSubdivision::eighth:
            return QStringLiteral("\u266B");
        case MetronomeSubdivision::triplet:
            return QStringLiteral("\u266A\u00B3");
        case MetronomeSubdivision::sixteenth:
            return QStringLiteral("\u266C");
    }
    return {};
}

void SubdivisionChip::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void SubdivisionChip::setAccent(QColor accent) {
    accent_ = accent;
    update();
}

QSize SubdivisionChip::sizeHint() const {
    return {60, 52};
}

void SubdivisionChip::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void SubdivisionChip::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void SubdivisionChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlPalette colours{palette()};
    // The inset of 1 keeps the outer half of the 2 pixel selection border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Selection comes before hover, so a selected chip looks the same under the pointer.
    const QColor fill = selected_  ? withMetronomeOpacity(accent_, 0.22)
                        : hovered_ ? ControlPalette::with(colours.secondary(), 0.08)
                                   : ControlPalette::with(colours.secondary(), 0.04);
    painter.setPen(selected_ ? QPen(accent_, 2) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 8, 8);
    const QFont glyphFont = systemFont(22, QFont::Normal);
    const QFont countFont = systemFont(10, QFont::DemiBold);
    const double glyphHeight = QFontMetricsF(glyphFont).height(),
                 countHeight = QFontMetricsF(countFont).height();
    const double top = (height() - glyphHeight - 3 - countHeight) / 2;
    painter.setFont(glyphFont);
    painter.setPen(selected_ ? colours.primary() : colours.secondary());
    painter.drawText(QRectF(0, top, width(), glyphHeight), Qt::AlignCenter, glyph(subdivision_));
    painter.setFont(countFont);
    painter.setPen(colours.secondary());
    painter.drawText(QRectF(0, top + glyphHeight + 3, width(), countHeight), Qt::AlignCenter,
                     QStringLiteral("\u00D7%1").arg(clicksPerBeat(subdivision_)));
}

// The base is built before timbre_ is set, so the texts come from static functions given the
// parameter.
TimbreCard::TimbreCard(MetronomeTimbre timbre, bool isSelected, std::function<void()> onSelect,
                       QWidget* parent)
    : OptionCard({name(timbre), description(timbre), {}}, isSelected, std::move(onSelect), parent),
      timbre_(timbre) {}

// Display names for translation, separate from the stored raw names: beep is shown as "Digital
// Beep".
QString TimbreCard::name(MetronomeTimbre timbre) {
    switch (timbre) {
        case MetronomeTimbre::woodblock:
            return tr("Woodblock");
        case MetronomeTimbre::beep:
            return tr("Digital Beep");
        case MetronomeTimbre::click:
            return tr("Click");
        case MetronomeTimbre::cowbell:
            return tr("Cowbell");
        case MetronomeTimbre::rimshot:
            return tr("Rimshot");
    }
    return {};
}

QString TimbreCard::description(MetronomeTimbre timbre) {
    switch (timbre) {
        case MetronomeTimbre::woodblock:
            return tr("Warm, percussive tick");
        case MetronomeTimbre::beep:
            return tr("Clean electronic tone");
        case MetronomeTimbre::click:
            return tr("Sharp, dry click");
        case MetronomeTimbre::cowbell:
            return tr("Bright, metallic ring");
        case MetronomeTimbre::rimshot:
            return tr("Snappy noise burst");
    }
    return {};
}

}  // namespace wharfside
