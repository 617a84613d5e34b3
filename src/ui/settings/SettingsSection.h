#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>
#include <variant>

#include "platform/Color.h"

class QVBoxLayout;

namespace wharfside {

// A titled block of a settings page: the title (with an optional chip beside it) and its description
// above a rounded plate that holds the rows.
class SettingsSection : public QWidget {
    Q_OBJECT

  public:
    // The chip beside a title: a text in the given colours, or "BETA" in orange.
    struct LabelBadge {
        QString text;
        Color background;
        Color foreground;
    };
    struct BetaBadge {};
    using Badge = std::variant<LabelBadge, BetaBadge>;

    SettingsSection(const QString& title, const QString& description, std::optional<Badge> badge = {},
                    QWidget* parent = nullptr);

    // The rows go here, centred, 12 points apart.
    QVBoxLayout* content() const { return content_; }
    void addContent(QWidget* widget);

  private:
    QVBoxLayout* content_;
};

// The drawing of a badge: caption 2 bold on a capsule with a 1-point outline.
class BadgeChip : public QLabel {
    Q_OBJECT

  public:
    explicit BadgeChip(const SettingsSection::Badge& badge, QWidget* parent = nullptr);
};

// A title row with the chip after it when there is one, 10 points apart.
QWidget* titleWithBadge(QLabel* title, const std::optional<SettingsSection::Badge>& badge, QWidget* parent);

}  // namespace wharfside
