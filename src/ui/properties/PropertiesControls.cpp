/*
 * Builds the small widgets of the properties editor: a collapsible section, a sub-heading, a red
 * warning banner, a bare switch and a wheel filter for controls inside a scrolling page. A section
 * keeps its open state in one flag; a click on its title or arrow flips the flag, updates arrow
 * and content, then tells the owner through the callback. The muted and red texts get their
 * colours through palettes, and the banner paints its own plate.
 */
#include "ui/properties/PropertiesControls.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"

namespace wharfside::properties {

namespace {

const QColor kWarningRed{255, 59, 48};

// Scrolling the page over a slider or a pop-up must not change it: the wheel turns the page unless the
// control has the keyboard focus.
class WheelToPage final : public QObject {
  public:
    using QObject::QObject;
    // Returning false lets the control handle the event as usual. Returning true keeps it from the
    // control, and that holds even when no scrolling ancestor was found.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Wheel || !control || control->hasFocus()) return false;
        // The walk stops at the nearest scrolling ancestor, so with nested pages the inner one
        // turns.
        for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
            if (auto* page = qobject_cast<QAbstractScrollArea*>(up)) {
                QCoreApplication::sendEvent(page->verticalScrollBar(), event);
                break;
            }
        return true;
    }
};

void useSecondaryColour(QWidget* widget) {
    QPalette palette = widget->palette();
    // A label draws its text with WindowText. The muted colour is copied into that role once, at
    // the time of the call.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    widget->setPalette(palette);
}

}  // namespace

void turnPageWithWheel(QWidget* control) {
    // StrongFocus accepts focus by click and Tab but not by the wheel. With WheelFocus a turn of
    // the wheel could focus the control, and the filter would then let the events through to
    // change its value.
    control->setFocusPolicy(Qt::StrongFocus);
    // The control is the filter's parent and deletes it along with itself.
    control->installEventFilter(new WheelToPage(control));
}

QCheckBox* makeSwitch(const QString& accessibilityLabel) {
    auto* box = new QCheckBox;
    box->setAccessibleName(accessibilityLabel);
    return box;
}

SettingsSection::SettingsSection(const QString& title, const QString& systemImage, bool expanded,
                                 std::function<void(bool)> onToggle, QWidget* parent)
    : QFrame(parent), title_(title), expanded_(expanded), onToggle_(std::move(onToggle)) {
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(title);
    disclosure_ = new QToolButton;
    disclosure_->setText(title);
    disclosure_->setIcon(namedSymbolIcon(systemImage.toStdString(), this));
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setAutoRaise(true);
    disclosure_->setFont(systemFont(13, QFont::DemiBold));
    disclosure_->setAccessibleName(title);
    connect(disclosure_, &QToolButton::clicked, this, [this] {
        // The flag flips before the callback runs, so the owner receives the new state: a click on
        // a closed section reports true. A direct call of setExpanded() reports nothing.
        setExpanded(!expanded_);
        if (onToggle_) onToggle_(expanded_);
    });
    auto* arrow = new QToolButton;
    arrow->setAutoRaise(true);
    arrow->setFocusPolicy(Qt::NoFocus);
    // The arrow passes its click on to the title button, so both run the one handler above. It
    // takes no focus, which leaves a single Tab stop for the two.
    connect(arrow, &QToolButton::clicked, disclosure_, &QToolButton::click);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(arrow);
    header->addWidget(disclosure_);
    header->addStretch();

    content_ = new QWidget;
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(8, 8, 8, 8);
    contentLayout_->setSpacing(12);
    contentLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(content_);

    // setExpanded() uses arrow_ and content_, so both must be set before this first call.
    arrow_ = arrow;
    setExpanded(expanded);
}

void SettingsSection::setExpanded(bool expanded) {
    expanded_ = expanded;
    arrow_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(expanded);
}

SubsectionHeader::SubsectionHeader(const QString& title, QWidget* parent) : QLabel(title, parent) {
    setFont(systemFont(12, QFont::DemiBold));
    setContentsMargins(0, 4, 0, 0);
    useSecondaryColour(this);
}

ScreenAssignmentWarningBanner::ScreenAssignmentWarningBanner(const QString& title, const QString& message,
                                                             QWidget* parent)
    : QFrame(parent) {
    auto* symbol = new QLabel;
    if (const QIcon icon = namedSymbolIcon("exclamationmark.triangle.fill", this); !icon.isNull()) {
        symbol->setPixmap(icon.pixmap(14, 14));
    } else {
        symbol->setText(QString::fromUtf8("⚠"));
        QPalette red = symbol->palette();
        red.setColor(QPalette::WindowText, kWarningRed);
        symbol->setPalette(red);
    }
    symbol->setContentsMargins(0, 1, 0, 0);
    title_ = new QLabel(title);
    title_->setFont(systemFont(12, QFont::DemiBold));
    QPalette red = title_->palette();
    red.setColor(QPalette::WindowText, kWarningRed);
    title_->setPalette(red);
    message_ = makeCaption(message);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(title_);
    text->addWidget(message_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(10);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addLayout(text, 1);
}

QString ScreenAssignmentWarningBanner::title() const {
    return title_->text();
}

QString ScreenAssignmentWarningBanner::message() const {
    return message_->text();
}

void ScreenAssignmentWarningBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    // Half a pixel inwards on each side puts the one-pixel outline on whole pixels: a banner 200
    // wide gets edges at 0.5 and 199.5, and the left stroke covers 0 to 1 instead of being half
    // cut off.
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QColor fill = kWarningRed;
    fill.setAlphaF(0.1);
    painter.fillPath(plate, fill);
    QColor stroke = kWarningRed;
    stroke.setAlphaF(0.2);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(plate);
}

}  // namespace wharfside::properties
