#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/Color.h"
#include "widgets/stacks/DockFolderConfiguration.h"

class QAbstractButton;
class QLabel;

namespace wharfside {

// One entry of an app stack on its settings page: its icon (faded while nothing is at its path),
// its name over its path, each on one line, and buttons that reveal it in the file manager and
// remove it. It keeps no state: both buttons call back into the page. Main thread.
class DockFolderConfigItemRow final : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kMissingOpacity = 0.45;

    DockFolderConfigItemRow(DockFolderItem item, std::function<void()> onRemove,
                            std::function<void()> onReveal, QWidget* parent = nullptr);

    const DockFolderItem& item() const { return item_; }
    // The icon's opacity now: 1 while something is at the entry's path, 0.45 otherwise.
    double iconOpacity() const;
    QLabel* nameLabel() const { return name_; }
    QLabel* pathLabel() const { return path_; }
    QAbstractButton* revealButton() const { return reveal_; }
    QAbstractButton* removeButton() const { return remove_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    DockFolderItem item_;
    QLabel* name_;
    QLabel* path_;
    QAbstractButton* reveal_;
    QAbstractButton* remove_;
};

// How the stack's dock icon will look, 52 points on a side: with the icon-grid style and no custom
// icon, the first nine entries' icons in three rows of three (a plus while there are none) on a
// tile of the colour; otherwise the display icon on a light tile of the colour. Main thread.
class DockFolderConfigIconPreview final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSide = 52;
    static constexpr std::size_t kGridCells = 9;

    explicit DockFolderConfigIconPreview(QWidget* parent = nullptr);

    void setContent(const DockFolderConfiguration& configuration, const Color& selectedColor,
                    const QImage& displayIcon);
    // Whether the grid look is shown, and the icons in its cells.
    bool showsGrid() const { return grid_; }
    std::size_t gridCellCount() const { return cells_.size(); }
    const Color& color() const { return color_; }
    const QImage& displayIcon() const { return displayIcon_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool grid_ = true;
    std::vector<QImage> cells_;
    // Counts the contents shown: a picture read for an earlier one is dropped.
    int content_ = 0;
    Color color_;
    QImage displayIcon_;
};

}  // namespace wharfside
