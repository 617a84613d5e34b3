#include "SettingsPage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/SettingsRow.h"
#include "ui/settings/SettingsPageHeader.h"
#include "ui/settings/SettingsStyle.h"

namespace wharfside {

SettingsPage::SettingsPage(const QString& title, const QString& subtitle,
                           std::optional<SettingsSection::Badge> badge, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName("settings.page");
    setAccessibleName(title);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget();
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, SettingsStyle::windowBackground(*this));
    content->setPalette(palette);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(32, 32, 32, 32);
    column_->setSpacing(24);
    auto* header = new SettingsPageHeader(title, subtitle, std::move(badge), content);
    // 32 points to the first section: the column's 24 and 8 of the header's own.
    header->layout()->setContentsMargins(0, 0, 0, 32 - 24);
    headerRow_ = new QHBoxLayout();
    headerRow_->setContentsMargins(0, 0, 0, 0);
    headerRow_->setSpacing(16);
    headerRow_->addWidget(header, 1, Qt::AlignTop);
    column_->addLayout(headerRow_);
    column_->addStretch(1);
    setWidget(content);
}

SettingsSection* SettingsPage::addSection(const QString& title, const QString& description,
                                          std::optional<SettingsSection::Badge> badge) {
    auto* section = new SettingsSection(title, description, std::move(badge), widget());
    section->content()->setSpacing(16);
    column_->insertWidget(column_->count() - 1, section);
    return section;
}

void SettingsPage::addBlock(QWidget* block) {
    block->setParent(widget());
    column_->insertWidget(column_->count() - 1, block);
}

void SettingsPage::setHeaderAccessory(QWidget* accessory) {
    accessory->setParent(widget());
    headerRow_->addWidget(accessory, 0, Qt::AlignTop);
}

SettingsRow* SettingsPage::row(const QString& title) const {
    for (auto* candidate : widget()->findChildren<SettingsRow*>()) {
        const auto* label = candidate->findChild<QLabel*>("settings.row.title");
        if (label && label->text() == title) return candidate;
    }
    return nullptr;
}

QWidget* SettingsPage::divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, SettingsStyle::withOpacity(SettingsStyle::primary(*line), 0.15));
    line->setPalette(palette);
    return line;
}

}  // namespace wharfside
