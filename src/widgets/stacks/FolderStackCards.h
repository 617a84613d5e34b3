#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/stacks/FolderStackConfiguration.h"

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace wharfside {

// The card of one display mode of a folder stack: the ring, the mode's symbol, "List" or "Grid" and a
// sentence. A click reports the mode, also on the selected card; the page shows the choice.
class FolderStackModeCard final : public OptionCard {
    Q_OBJECT
  public:
    FolderStackModeCard(FolderStackDisplayMode mode, bool isSelected, std::function<void()> onSelect,
                        QWidget* parent = nullptr);
    FolderStackDisplayMode mode() const { return mode_; }

    static QString title(FolderStackDisplayMode mode);
    static QString description(FolderStackDisplayMode mode);
    static const char* symbol(FolderStackDisplayMode mode);

  private:
    FolderStackDisplayMode mode_;
};

// A card with a switch in its header: the symbol on a tile, a title over a sentence, and the switch;
// while the bound value is on, a divider and the content show under the header. The switch writes
// the bound value; the card shows what the value reads after `refresh`.
class FolderStackAppearanceCard final : public QWidget {
    Q_OBJECT
  public:
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    FolderStackAppearanceCard(const QString& title, const QString& subtitle, const std::string& systemName,
                              Binding isEnabled, QWidget* content, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return toggle_; }
    QWidget* content() const { return content_; }
    QString title() const;
    // Reads the bound value into the switch and shows or hides the content.
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Binding isEnabled_;
    QLabel* title_;
    QCheckBox* toggle_;
    QWidget* revealed_;
    QWidget* content_;
};

// One source folder of a folder stack: its name over its path, or a warning and "Folder unavailable: "
// with the path when the folder is missing, and a button that removes it. Main thread.
class SourceFolderRow final : public QWidget {
    Q_OBJECT
  public:
    SourceFolderRow(std::string path, bool isValid, std::function<void()> onRemove,
                    QWidget* parent = nullptr);

    const std::string& path() const { return path_; }
    bool isValid() const { return valid_; }
    QLabel* nameLabel() const { return name_; }
    // The detail line as read: the path, or the unavailable line.
    QString detailText() const;
    QAbstractButton* removeButton() const { return remove_; }
    const std::string& symbolName() const;
    // Whether the pointer is over the remove button.
    bool isHovered() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string path_;
    bool valid_;
    SettingsSymbolView* symbol_;
    QLabel* name_;
    QLabel* detail_;
    QAbstractButton* remove_;
};

}  // namespace wharfside
