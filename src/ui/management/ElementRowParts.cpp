/*
 * Builds the shared pieces of a row and joins them in layOutElementRow(), which places the drag
 * handle, a clickable main area and the buttons from left to right. Icons are painted into pixmaps
 * when a button is made. RowMainArea notes where a press began, passes it on, and decides only at
 * the release whether it was a click. The main area is returned so that the caller can exclude a
 * child from its clicks.
 */
#include "ui/management/ElementRowParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "controls/NamedSymbol.h"

namespace wharfside {

namespace {

// The symbols the shared controls do not draw, at the size of a row's buttons.
QIcon paintedIcon(const QString& symbol, const QColor& color) {
    // Twice the 18 px of the largest button icon here. A symbol matching neither branch leaves the
    // pixmap transparent.
    const int size = 36;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2, 2, size - 4, size - 4);
    if (symbol == "minus.circle.fill") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(box);
        painter.setBrush(Qt::white);
        // The fractions centre the bar: 0.22 + 0.56 + 0.22 spans the width, and 0.07 is half the
        // height of 0.14. In the 32 px box it is about 17.9 by 4.5 px.
        painter.drawRoundedRect(
            QRectF(box.left() + box.width() * 0.22, box.center().y() - box.height() * 0.07,
                   box.width() * 0.56, box.height() * 0.14),
            2, 2);
    } else if (symbol == "gearshape.fill") {
        const QPointF c = box.center();
        const double outer = box.width() * 0.5, inner = box.width() * 0.36;
        QPainterPath teeth;
        // Eight teeth at 45 degrees close the circle. Each is built at the origin pointing up,
        // then rotated and moved to the centre. Its height of 16 - 11.52 + 2 = 6.48 px reaches 2
        // px into the body, so the union has no gap.
        for (int tooth = 0; tooth < 8; ++tooth) {
            QTransform turn;
            turn.translate(c.x(), c.y());
            turn.rotate(tooth * 45);
            QPainterPath one;
            one.addRect(QRectF(-box.width() * 0.09, -outer, box.width() * 0.18, outer - inner + 2));
            teeth.addPath(turn.map(one));
        }
        QPainterPath body;
        body.addEllipse(c, inner, inner);
        QPainterPath hole;
        hole.addEllipse(c, inner * 0.45, inner * 0.45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(body.united(teeth).subtracted(hole));
    }
    return QIcon(pixmap);
}

}  // namespace

QLabel* makeDragHandle() {
    auto* handle = new QLabel;
    handle->setObjectName("dockItems.dragHandle");
    handle->setFixedWidth(20);
    handle->setAlignment(Qt::AlignCenter);
    handle->setToolTip("Drag to reorder");
    const QColor secondary = QApplication::palette().color(QPalette::PlaceholderText);
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintNamedSymbol(painter, "line.3.horizontal", QRectF(0, 0, 28, 28), secondary);
    // Painting must end before the pixmap is changed and handed over. At a ratio of 2 its 28 px
    // show as 14, within the handle's width of 20.
    painter.end();
    pixmap.setDevicePixelRatio(2);
    handle->setPixmap(pixmap);
    return handle;
}

QToolButton* makeSymbolButton(const QString& symbol, const QString& tooltip) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    // The colour is read once, so an icon already made does not follow a later palette change.
    const QColor secondary = QApplication::palette().color(QPalette::PlaceholderText);
    button->setIcon(paintedIcon(symbol, secondary));
    button->setIconSize(QSize(16, 16));
    return button;
}

QToolButton* makeRemoveButton() {
    auto* button = new QToolButton;
    button->setObjectName("dockItems.removeButton");
    button->setAutoRaise(true);
    button->setIcon(paintedIcon("minus.circle.fill", QColor(0xff, 0x3b, 0x30)));
    button->setIconSize(QSize(18, 18));
    // The button has neither text nor a tooltip, so this is the name screen readers get.
    button->setAccessibleName("Remove from Dock");
    return button;
}

RowMainArea* layOutElementRow(QWidget& row, QWidget* picture, QLayout* lines,
                              const std::vector<QWidget*>& extraButtons,
                              const std::function<void()>& onConfigure, const QString& configureTooltip,
                              const std::function<void()>& onRemove) {
    auto* main = new RowMainArea(onConfigure);
    main->setObjectName("dockItems.rowMainArea");
    auto* mainLayout = new QHBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(12);
    mainLayout->addWidget(picture);
    mainLayout->addLayout(lines, 1);

    // The row must not have a layout yet. Adding the widgets to it makes them children of the row,
    // which then owns them.
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->addWidget(makeDragHandle());
    layout->addWidget(main, 1);
    for (QWidget* button : extraButtons) layout->addWidget(button);
    if (onConfigure) {
        QToolButton* configure = makeSymbolButton("gearshape.fill", configureTooltip);
        configure->setObjectName("dockItems.configureButton");
        // The action is copied into the connection, and using the row as context ends the
        // connection when the row is destroyed.
        QObject::connect(configure, &QToolButton::clicked, &row, [onConfigure] { onConfigure(); });
        layout->addWidget(configure);
    }
    QToolButton* remove = makeRemoveButton();
    // onRemove may be empty; calling an empty std::function would throw, hence the check.
    QObject::connect(remove, &QToolButton::clicked, &row, [onRemove] {
        if (onRemove) onRemove();
    });
    layout->addWidget(remove);
    return main;
}

RowMainArea::RowMainArea(std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), onClick_(std::move(onClick)) {}

// Only a left press can begin a click. Ignoring the event lets it travel on to the parent.
void RowMainArea::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    pressedAt_ = event->position().toPoint();
    event->ignore();
}

void RowMainArea::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A click must also end inside the area and close to its start: with a drag distance of 10,
    // going from (10, 10) to (14, 13) moves 7 and counts, while a move of 10 does not.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(at) &&
                       (at - pressedAt_).manhattanLength() < QApplication::startDragDistance();
    pressed_ = false;
    // geometry() is in the parent's coordinates, so the test holds only for a direct child of this
    // area.
    const bool onExcluded = excluded_ && excluded_->geometry().contains(at);
    if (!click || onExcluded || !onClick_) {
        event->ignore();
        return;
    }
    event->accept();
    // Called last, so no member is read after the action has run.
    onClick_();
}

}  // namespace wharfside
