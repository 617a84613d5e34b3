/*
 * Lays out four edge buttons on a painted panel and reports clicks through a callback. The picker
 * holds the current edge, the disabled edges, their hint and the marks; the setters of these store
 * the value and call refresh(), which copies the state onto the buttons. A click goes only to
 * onSelect_, so the highlight stays put until setCurrentEdge is called.
 */
#include "controls/EdgePickerView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"

namespace wharfside {

namespace {

constexpr DockEdge kEdges[] = {DockEdge::top, DockEdge::left, DockEdge::right, DockEdge::bottom};

}  // namespace

EdgeButton::EdgeButton(DockEdge edge, QWidget* parent) : QAbstractButton(parent), edge_(edge) {
    setFixedSize(frameSize(edge));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, while a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

QSize EdgeButton::frameSize(DockEdge edge) {
    return edge == DockEdge::top || edge == DockEdge::bottom ? QSize(160, 20) : QSize(40, 60);
}

std::string_view EdgeButton::symbolName(DockEdge edge) {
    switch (edge) {
        case DockEdge::left:
            return "rectangle.lefthalf.inset.filled";
        case DockEdge::right:
            return "rectangle.righthalf.inset.filled";
        case DockEdge::top:
            return "rectangle.tophalf.inset.filled";
        case DockEdge::bottom:
            return "rectangle.bottomhalf.inset.filled";
    }
    // Reached only by a value outside the four enumerators; the switch has no default.
    return {};
}

void EdgeButton::setSelected(bool selected) {
    // refresh() calls this on all four buttons after any change, so the check spares the unchanged
    // ones a repaint.
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

void EdgeButton::setMarked(bool marked) {
    if (marked == marked_) return;
    marked_ = marked;
    update();
}

void EdgeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    const ControlPalette colours{palette()};
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath plate;
    plate.addRoundedRect(frame, 4, 4);
    painter.fillPath(plate, selected_ ? colours.accent() : colours.control());
    painter.strokePath(plate, QPen(selected_ ? colours.accent() : colours.accent(0.2), 1));
    // A selected plate is filled with the accent colour, so the symbol, and the dot below, turn
    // white to stand out from it.
    const QColor symbolColour = selected_ ? QColor(Qt::white) : colours.controlText();
    const QPointF centre = QRectF(rect()).center();
    paintNamedSymbol(painter, symbolName(edge_), QRectF(centre.x() - 6, centre.y() - 6, 12, 12),
                     symbolColour);
    if (marked_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected_ ? QColor(Qt::white) : colours.accent());
        painter.drawEllipse(QPointF(width() - 6, 6), 2.5, 2.5);
    }
}

EdgePickerView::EdgePickerView(std::optional<DockEdge> currentEdge, OnSelect onSelect, QWidget* parent)
    : QWidget(parent), currentEdge_(currentEdge), onSelect_(std::move(onSelect)) {
    setFixedSize(kWidth, kHeight);
    for (const DockEdge edge : kEdges) {
        auto* button = new EdgeButton(edge, this);
        // The handler is looked up at the time of the click, so one replaced later through
        // setOnSelect takes effect without reconnecting. An empty handler makes the click do
        // nothing.
        connect(button, &QAbstractButton::clicked, this, [this, edge] {
            if (onSelect_) onSelect_(edge);
        });
        buttons_[edge] = button;
    }
    // A small screen: the top and bottom buttons centred across the full width, the side buttons at
    // the sides, centred between them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buttons_[DockEdge::top], 0, Qt::AlignHCenter);
    // The top and bottom buttons take 40 of the 120 pixels and the side buttons are 60 high, so
    // the two equal stretches get 10 pixels each.
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(buttons_[DockEdge::left], 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(buttons_[DockEdge::right], 0, Qt::AlignVCenter);
    column->addLayout(row);
    column->addStretch(1);
    column->addWidget(buttons_[DockEdge::bottom], 0, Qt::AlignHCenter);
    // Must follow the loop that fills buttons_, since refresh() walks that map.
    refresh();
}

EdgeButton* EdgePickerView::button(DockEdge edge) const {
    // The constructor enters all four edges, so at() finds each of them; for any other value it
    // throws.
    return buttons_.at(edge);
}

void EdgePickerView::setCurrentEdge(std::optional<DockEdge> edge) {
    currentEdge_ = edge;
    refresh();
}

void EdgePickerView::setDisabledEdges(std::set<DockEdge> edges) {
    disabledEdges_ = std::move(edges);
    refresh();
}

void EdgePickerView::setDisabledHint(DisabledHint hint) {
    disabledHint_ = std::move(hint);
    refresh();
}

void EdgePickerView::setMarkedEdges(std::map<DockEdge, QString> marks) {
    markedEdges_ = std::move(marks);
    refresh();
}

QString EdgePickerView::helpText(DockEdge edge) const {
    // Stays empty for an enabled edge, without a hint function, or when the function itself
    // returns none; the usual text is then used.
    std::optional<QString> hint;
    if (disabledEdges_.contains(edge) && disabledHint_) hint = disabledHint_(edge);
    // The help names the edge by its stored name: "left", "right", "top" or "bottom".
    QString text = hint ? *hint : "Pin dock to " + QString::fromUtf8(toRaw(edge)) + " edge";
    // A mark is appended to a hint as well as to the usual text, as in "Pin dock to left edge. "
    // followed by the mark.
    if (const auto mark = markedEdges_.find(edge); mark != markedEdges_.end()) text += ". " + mark->second;
    return text;
}

void EdgePickerView::refresh() {
    for (const auto& [edge, button] : buttons_) {
        // An empty currentEdge_ equals no edge, so it clears the selection on all four buttons.
        button->setSelected(currentEdge_ == edge);
        button->setEnabled(!disabledEdges_.contains(edge));
        button->setMarked(markedEdges_.contains(edge));
        // The tool tip is a stored copy. If the hint function starts to answer differently, the
        // tip shows it only after the next refresh().
        button->setToolTip(helpText(edge));
    }
}

void EdgePickerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlPalette colours{palette()};
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(panel, colours.controlBackground());
    painter.strokePath(panel, QPen(colours.separator(), 1));
}

}  // namespace wharfside
