#include "ui/management/CustomIconTipBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "platform/UserDefaults.h"

namespace wharfside {

CustomIconTipBanner::CustomIconTipBanner(platform::UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), defaults_(defaults) {
    setObjectName("dockItems.customIconTip");
    auto* symbol = new QLabel("✎");
    symbol->setFixedSize(28, 28);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setStyleSheet("background: rgba(0, 122, 255, 38); border-radius: 6px; color: #007aff;");
    auto* title = new QLabel("Customize Your Icons");
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto* text = new QLabel("Click any icon to give it a custom look — or right-click for more options");
    text->setForegroundRole(QPalette::PlaceholderText);
    text->setMinimumWidth(1);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(title);
    lines->addWidget(text);
    auto* close = new QToolButton;
    close->setObjectName("dockItems.customIconTip.close");
    close->setText("✕");
    close->setAutoRaise(true);
    close->setToolTip("Dismiss tip");
    connect(close, &QToolButton::clicked, this, [this] { dismiss(); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(symbol);
    layout->addLayout(lines, 1);
    layout->addWidget(close);
    setVisible(!hideTip());
}

bool CustomIconTipBanner::hideTip() const {
    return defaults_.boolValue(kHideKey).value_or(false);
}

void CustomIconTipBanner::dismiss() {
    defaults_.set(kHideKey, true);
    hide();
}

void CustomIconTipBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(plate, ControlPalette{palette()}.controlBackground());
    painter.setPen(QPen(QColor(0, 122, 255, 77), 1));
    painter.drawPath(plate);
}

}  // namespace wharfside
