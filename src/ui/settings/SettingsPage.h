#pragma once

#include <QScrollArea>
#include <optional>

#include "ui/settings/SettingsSection.h"

class QHBoxLayout;
class QVBoxLayout;

namespace wharfside {

class SettingsRow;

// The frame of every settings page: a vertical scroll view on the window background holding a
// left-aligned column inset 32 points, the header first and 32 points below it the sections, 24
// points apart.
class SettingsPage : public QScrollArea {
    Q_OBJECT

  public:
    SettingsPage(const QString& title, const QString& subtitle,
                 std::optional<SettingsSection::Badge> badge = {}, QWidget* parent = nullptr);

    // A section at the end of the column; its rows go into its content.
    SettingsSection* addSection(const QString& title, const QString& description,
                                std::optional<SettingsSection::Badge> badge = {});

    // The row of this title on the page, or null.
    SettingsRow* row(const QString& title) const;

  protected:
    // A thin line between rows.
    static QWidget* divider(QWidget* parent);
    // Any block at the end of the column, like a section.
    void addBlock(QWidget* block);
    // A widget at the trailing end of the header row, top-aligned (a status pill).
    void setHeaderAccessory(QWidget* accessory);

  private:
    QVBoxLayout* column_;
    QHBoxLayout* headerRow_;
};

}  // namespace wharfside
