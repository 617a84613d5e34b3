/*
 * Stacks a title row above a subtitle label, reading both text colours from the widget's own
 * palette while it is being built.
 */
#include "SettingsPageHeader.h"

#include <QVBoxLayout>

#include "ui/settings/SettingsStyle.h"

namespace wharfside {

using SettingsStyle::TextStyle;

SettingsPageHeader::SettingsPageHeader(const QString& title, const QString& subtitle,
                                       std::optional<SettingsSection::Badge> badge, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* titleLabel =
        SettingsStyle::label(title, TextStyle::largeTitle, QFont::Bold, SettingsStyle::primary(*this), this);
    titleLabel->setObjectName("settings.page.title");
    // titleWithBadge returns a new row widget that holds the title and chip, so the layout takes
    // that row and not the label itself.
    layout->addWidget(titleWithBadge(titleLabel, badge, this));
    layout->addWidget(SettingsStyle::label(subtitle, TextStyle::subheadline, QFont::Normal,
                                           SettingsStyle::secondary(*this), this));
}

}  // namespace wharfside
