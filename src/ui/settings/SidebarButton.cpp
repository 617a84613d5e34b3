/*
 * Builds a row from a symbol label, a title label and, for one category, a badge, and paints a
 * rounded accent plate behind them while the row is selected. The constructor fills the layout and
 * ends with setSelected, which stores the flag, recolours the title and asks for a repaint;
 * paintEvent then reads the flag. No click is tied to the selection here, so the owner has to call
 * setSelected.
 */
#include "SidebarButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsStyle.h"

namespace wharfside {

namespace {

constexpr int kOuterPadding = 8;

}  // namespace

SidebarButton::SidebarButton(SettingsCategory category, QWidget* parent)
    : QAbstractButton(parent), category_(category) {
    const QString title = QString::fromUtf8(toRaw(category).data(), qsizetype(toRaw(category).size()));
    setText(title);
    setAccessibleName(title);
    setObjectName("settings.sidebar." + title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    // The plate's own inset is added to the padding: the content starts 24 pixels from the row's
    // edge, 16 inside the plate.
    layout->setContentsMargins(kOuterPadding + 16, 12, kOuterPadding + 16, 12);
    layout->setSpacing(12);
    icon_ = new QLabel(this);
    icon_->setFixedSize(20, 20);
    icon_->setAlignment(Qt::AlignCenter);
    const QIcon symbol = SettingsStyle::symbolIcon(wharfside::icon(category));
    // Without a picture the label stays empty but keeps its 20 by 20, so the titles still line up.
    if (!symbol.isNull()) icon_->setPixmap(symbol.pixmap(16, 16));
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    title_ = new QLabel(title, this);
    title_->setFont(SettingsStyle::font(*title_, SettingsStyle::TextStyle::body, QFont::Medium));
    layout->addWidget(title_, 0, Qt::AlignVCenter);
    if (category == SettingsCategory::appPreviews) {
        layout->addWidget(new BadgeChip(SettingsSection::BetaBadge{}, this), 0, Qt::AlignVCenter);
        hasBeta_ = true;
    }
    layout->addStretch(1);
    // The labels are drawing only: a click anywhere in the row reaches the button.
    for (auto* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needs title_, so it comes after the labels are made.
    setSelected(false);
}

QPixmap SidebarButton::symbol() const {
    return icon_->pixmap();
}

void SidebarButton::setSelected(bool selected) {
    selected_ = selected;
    // The title inside the button draws in the button's text role.
    const QColor text = selected ? QColor(Qt::white) : SettingsStyle::primary(*this);
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    title_->setPalette(palette);
    update();
}

void SidebarButton::paintEvent(QPaintEvent*) {
    if (!selected_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsStyle::accentFill(*this));
    // A row 200 wide gets a plate from 8 to 192, at the row's full height.
    painter.drawRoundedRect(QRectF(rect()).adjusted(kOuterPadding, 0, -kOuterPadding, 0), 8, 8);
}

}  // namespace wharfside
