/*
 * Draws the two controls at the ends of a dock and tells a click on the collapse button from the
 * start of a dock drag. Free functions derive the chevron, text size, labels and neon test from
 * plain values; the widgets read the dock state afresh whenever they paint. A change of that state
 * refreshes the button's texts and repaints it. Press, move and release together decide about a
 * click: the press notes where it began, a move past the threshold marks a drag, and the release
 * toggles when no drag was marked.
 */
#include "dock/views/CollapseControls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "dock/items/IconReorderController.h"
#include "dock/views/PaintColor.h"
#include "dock/views/SymbolPainter.h"
#include "dock/views/TextCharacters.h"
#include "model/DockState.h"

namespace wharfside {

namespace CollapseControls {

// A top-to-bottom dock shows an up chevron while expanded and a down one once collapsed; the other
// directions flip in the same way.
std::optional<Symbol> chevronSymbol(CollapseMode mode, bool collapsed) {
    switch (mode) {
        case CollapseMode::none:
            return std::nullopt;
        case CollapseMode::leftToRight:
            return collapsed ? Symbol::chevronRight : Symbol::chevronLeft;
        case CollapseMode::rightToLeft:
            return collapsed ? Symbol::chevronLeft : Symbol::chevronRight;
        case CollapseMode::topToBottom:
            return collapsed ? Symbol::chevronDown : Symbol::chevronUp;
        case CollapseMode::bottomToTop:
            return collapsed ? Symbol::chevronUp : Symbol::chevronDown;
    }
    return std::nullopt;
}

double textScale(const std::string& text, CollapseIconTextSize size) {
    const auto n = TextCharacters::count(text);
    // Steps at 2 and 4 characters: "abc" gets 0.25, or 0.375 when big, so on a 48-point icon it
    // starts at 12 or 18.
    const double scale = n < 2 ? 0.4 : n < 4 ? 0.25 : 0.19;
    return size == CollapseIconTextSize::big ? scale * 1.5 : scale;
}

// Built from kind, content and text size. Colours are not part of it, so a change of colour alone
// leaves the string equal.
std::string iconIdentity(const DockState& state) {
    switch (state.collapseIconType()) {
        case CollapseIconType::none:
            return "none";
        case CollapseIconType::arrow: {
            const auto chevron = chevronSymbol(state.collapseMode(), state.isCollapsed());
            return "arrow-" + std::string(chevron ? symbolName(*chevron) : "");
        }
        case CollapseIconType::symbol:
            return "symbol-" + state.collapseIconSymbol();
        case CollapseIconType::text:
            return "text-" + state.collapseIconText() + "-" +
                   (state.collapseIconTextSize() == CollapseIconTextSize::big ? "big" : "normal");
    }
    return "none";
}

bool isNeonColor(const Color& color) {
    static constexpr double neon[8][3] = {{1.0, 0.1, 0.8}, {0.0, 0.8, 1.0}, {0.2, 1.0, 0.2}, {0.6, 0.2, 1.0},
                                          {1.0, 0.3, 0.0}, {1.0, 1.0, 0.0}, {1.0, 0.0, 0.5}, {0.0, 1.0, 0.8}};
    // Alpha is not compared. All three channels must fit the same row, so a mix of values from
    // different rows does not count.
    for (const auto& rgb : neon)
        if (std::abs(color.red - rgb[0]) < 0.01 && std::abs(color.green - rgb[1]) < 0.01 &&
            std::abs(color.blue - rgb[2]) < 0.01)
            return true;
    return false;
}

std::string accessibilityLabel(bool collapsed) {
    return collapsed ? "Expand dock" : "Collapse dock";
}

std::string helpTag(bool collapsed) {
    return collapsed ? "Expand dock (drag anywhere to move)" : "Collapse dock";
}

}  // namespace CollapseControls

// Keeps a reference to the state, which therefore has to outlive the button. The refresh at the
// end sets the first name and tooltip, since no change has been signalled yet.
CollapseButton::CollapseButton(DockState& state, std::function<void()> toggle, QWidget* parent)
    : QWidget(parent), state_(state), toggle_(std::move(toggle)) {
    setObjectName("dock.collapseButton");
    connect(&state_, &DockState::changed, this, &CollapseButton::refresh);
    refresh();
}

QSize CollapseButton::sizeHint() const {
    const int s = static_cast<int>(std::lround(state_.iconSize()));
    return {s, s};
}

void CollapseButton::refresh() {
    setAccessibleName(QString::fromStdString(CollapseControls::accessibilityLabel(state_.isCollapsed())));
    setToolTip(QString::fromStdString(CollapseControls::helpTag(state_.isCollapsed())));
    update();
}

void CollapseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    // The face is a square of 90 % of the shorter side. QRect::center() gives whole pixels; the
    // added 0.5 moves the point to the middle of that pixel.
    const QRectF face(rect().center().x() + 0.5 - s * 0.45, rect().center().y() + 0.5 - s * 0.45, s * 0.9,
                      s * 0.9);
    const Color c = state_.color();
    // A clear dock has no colour to fill with, so it gets a faint grey plate and no shadow.
    const bool clear = c == Color::clear();
    const bool neon = !clear && CollapseControls::isNeonColor(c);
    if (clear) {
        QPainterPath path;
        path.addRoundedRect(face, 6, 6);
        painter.fillPath(path, QColor(128, 128, 128, 26));
    } else {
        const double radius = 0.22 * s;
        QPainterPath shadow;
        shadow.addRoundedRect(face.translated(0, 1), radius, radius);
        painter.fillPath(shadow, paintColor(c, neon ? 0.6 : 0.3));
        QPainterPath path;
        path.addRoundedRect(face, radius, radius);
        painter.fillPath(path, paintColor(c, neon ? 0.95 : 0.85));
    }
    const bool collapsed = state_.isCollapsed();
    const double iconScale = collapsed ? 0.95 : 1.0;
    // The face is already painted, so the fade, tilt and shrink of the collapsed state touch just
    // the icon. Moving the origin to the centre and back makes the rotation and scaling turn about
    // the centre instead of the top-left corner.
    painter.setOpacity(collapsed ? 0.9 : 1.0);
    painter.translate(rect().center());
    painter.rotate(collapsed ? 2 : 0);
    painter.scale(iconScale, iconScale);
    painter.translate(-rect().center());
    const QRectF glyph(rect().center().x() - s * 0.175, rect().center().y() - s * 0.175, s * 0.35, s * 0.35);
    switch (state_.collapseIconType()) {
        case CollapseIconType::none:
            break;
        case CollapseIconType::arrow:
            // Without a collapse mode there is no way to point: a dot stands in.
            paintSymbol(
                painter,
                CollapseControls::chevronSymbol(state_.collapseMode(), collapsed).value_or(Symbol::dot),
                glyph, QColor::fromRgbF(1, 1, 1, clear ? 0.85 : 0.95));
            break;
        case CollapseIconType::symbol:
            // A symbol of the settings that we do not draw shows as a dot.
            paintSymbol(painter, symbolNamed(state_.collapseIconSymbol()).value_or(Symbol::dot), glyph,
                        paintColor(state_.collapseIconColor()));
            break;
        case CollapseIconType::text: {
            const QString text = QString::fromStdString(state_.collapseIconText());
            QFont font = painter.font();
            font.setWeight(QFont::Medium);
            double size =
                s * CollapseControls::textScale(state_.collapseIconText(), state_.collapseIconTextSize());
            const double minimum = size * 0.4;
            // Shrinks down to 40 % when the text is wider than the button allows.
            for (;;) {
                // Ends in every case: the size falls by a tenth per turn until it is held at the
                // minimum, where the second test breaks. From 18 it tries 16.2, 14.58 and so on,
                // down to 7.2; a text still too wide is then drawn at that size. Pixel sizes must
                // be above 0, hence the floor of 1.
                font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
                if (QFontMetricsF(font).horizontalAdvance(text) <= s * 0.85 || size <= minimum) break;
                size = std::max(minimum, size * 0.9);
            }
            painter.setFont(font);
            painter.setPen(paintColor(state_.collapseIconColor()));
            const QRectF frame(rect().center().x() - s * 0.425, 0, s * 0.85, height());
            painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, text);
            break;
        }
    }
}

// Ignoring the event passes it on to the parent, so the dock can begin its drag from the same
// press.
void CollapseButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressedAt_ = event->globalPosition();
        dragged_ = false;
    }
    event->ignore();
}

void CollapseButton::mouseMoveEvent(QMouseEvent* event) {
    // Globally: a dock that follows the pointer keeps the button under it.
    if (pressedAt_) {
        // Once set, the mark stays until the next press or the release, so dragging away and back
        // to the start is no click.
        const QPointF moved = event->globalPosition() - *pressedAt_;
        if (std::abs(moved.x()) >= IconReorderController::kDragThreshold ||
            std::abs(moved.y()) >= IconReorderController::kDragThreshold)
            dragged_ = true;
    }
    event->ignore();
}

void CollapseButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    // Decided before the fields are cleared, as it depends on both. They are cleared before the
    // callback runs, so whatever the toggle sets off finds the press finished.
    const bool click = pressedAt_ && !dragged_ && rect().contains(event->position().toPoint());
    pressedAt_.reset();
    dragged_ = false;
    // A click returns with the event still accepted, as mouse events are by default, so its
    // release does not travel on to the parent.
    if (click && toggle_) {
        toggle_();
        return;
    }
    // The end of the dock's drag.
    event->ignore();
}

// Starts transparent for the mouse to match shown_, which begins as false; setShown skips equal
// values and would not set it.
DragHandle::DragHandle(DockState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("dock.dragHandle");
    setToolTip("Drag to move dock");
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

QSize DragHandle::sizeHint() const {
    const int s = static_cast<int>(std::lround(state_.iconSize()));
    return {s, s};
}

// The widget keeps its place in the layout: this switches the painting and the mouse handling, not
// the widget's own visibility.
void DragHandle::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    // Hidden, it lets clicks through to the dock beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    update();
}

void DragHandle::setMoving(bool moving) {
    if (moving == moving_) return;
    moving_ = moving;
    update();
}

void DragHandle::paintEvent(QPaintEvent*) {
    if (!shown_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    const QPointF center = QRectF(rect()).center();
    // Grows the handle about its centre while the dock moves. The disc's radius goes from 0.4 to
    // 0.44 of the side, which still fits inside the widget.
    painter.translate(center);
    const double scale = moving_ ? 1.1 : 1.0;
    painter.scale(scale, scale);
    painter.translate(-center);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 77));
    painter.drawEllipse(center, s * 0.4, s * 0.4);
    const bool clear = state_.color() == Color::clear();
    const QRectF glyph(center.x() - s * 0.2, center.y() - s * 0.2, s * 0.4, s * 0.4);
    paintSymbol(painter, Symbol::threeLines, glyph, QColor::fromRgbF(1, 1, 1, clear ? 0.7 : 0.85));
}

}  // namespace wharfside
