/*
 * Builds a header above a rounded plate, and supplies the title row that SettingsPageHeader uses
 * too. The constructor passes its title and badge to titleWithBadge, which makes a BadgeChip when
 * there is a badge. Rows arrive afterwards through addContent or content() and land in the layout
 * inside the plate. The colours are read once, during construction.
 */
#include "SettingsSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "dock/views/Legibility.h"
#include "dock/views/PaintColor.h"
#include "ui/settings/SettingsStyle.h"

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;

}  // namespace

BadgeChip::BadgeChip(const SettingsSection::Badge& badge, QWidget* parent) : QLabel(parent) {
    QColor text, fill, outline;
    // get_if gives null when the variant holds the other alternative, so the else branch stands
    // for BetaBadge. A third alternative would also end up there and read "BETA" until it got a
    // branch of its own.
    if (const auto* label = std::get_if<SettingsSection::LabelBadge>(&badge)) {
        setText(label->text);
        text = paintColor(label->foreground);
        fill = paintColor(label->background);
        outline = SettingsStyle::withOpacity(text, 0.18);
    } else {
        setText("BETA");
        text = SettingsStyle::orange();
        // Opaque, so that it reads the same on a selected row as on the window.
        fill = drawnOver(SettingsStyle::withOpacity(text, 0.15), SettingsStyle::windowBackground(*this));
        outline = SettingsStyle::withOpacity(text, 0.35);
    }
    setObjectName("settings.badge");
    SettingsStyle::makeChip(*this, TextStyle::caption2, QFont::Bold, text, fill, outline, 6);
}

// Adding the title to the row's layout makes the row its parent, whatever parent it had before.
// The caller has to place the returned row, not the title.
QWidget* titleWithBadge(QLabel* title, const std::optional<SettingsSection::Badge>& badge, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // A title kept on one line lets the chip sit level with it, not halfway down a wrapped block.
    title->setWordWrap(false);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    if (badge) layout->addWidget(new BadgeChip(*badge, row), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

SettingsSection::SettingsSection(const QString& title, const QString& description, std::optional<Badge> badge,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* header = new QVBoxLayout();
    header->setSpacing(4);
    auto* titleLabel =
        SettingsStyle::label(title, TextStyle::title2, QFont::Bold, SettingsStyle::primary(*this), this);
    titleLabel->setObjectName("settings.section.title");
    header->addWidget(titleWithBadge(titleLabel, badge, this));
    // An empty description keeps its line.
    auto* descriptionLabel = SettingsStyle::label(description, TextStyle::body, QFont::Normal,
                                                  SettingsStyle::secondary(*this), this);
    descriptionLabel->setMinimumHeight(descriptionLabel->fontMetrics().height());
    header->addWidget(descriptionLabel);
    layout->addLayout(header);

    // The outline has zero alpha, which makes RoundedPlate paint without a pen.
    auto* plate = new RoundedPlate(12, SettingsStyle::controlBackground(*this), Qt::transparent, this);
    // The plate owns this layout and content_ only points to it.
    content_ = new QVBoxLayout(plate);
    content_->setContentsMargins(20, 20, 20, 20);
    content_->setSpacing(12);
    layout->addWidget(plate);
}

// The layout makes the plate the parent of the widget, so the plate deletes it. Widgets appear in
// the order of the calls.
void SettingsSection::addContent(QWidget* widget) {
    content_->addWidget(widget);
}

}  // namespace wharfside
