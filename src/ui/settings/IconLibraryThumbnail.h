#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "model/CustomIconManager.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;

namespace wharfside {

// One cell of the icon library page: the icon's picture in a 64-point frame (a dashed question mark
// when it does not load) and its label under it. While the pointer is over it, a delete and a rename
// button sit at the picture's corner; the name is renamed in place (Return keeps the text exactly as
// typed, also when empty, Escape keeps the old name); the context menu offers the same two actions.
// The cell changes nothing itself: it hands the deletion and the new name to the page.
class IconLibraryThumbnail : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kPicture = 64;
    static constexpr int kPadding = 6;
    static constexpr int kNameWidth = 70;
    static constexpr int kFieldWidth = 80;

    IconLibraryThumbnail(CustomIconManager& icons, CustomIconLibraryItem item, std::function<void()> onDelete,
                         std::function<void(const std::string&)> onRename, QWidget* parent = nullptr);
    ~IconLibraryThumbnail() override;

    const CustomIconLibraryItem& item() const { return item_; }
    bool isHovered() const { return isHovered_; }
    bool isEditing() const { return isEditing_; }
    QString editingName() const;
    // Whether the picture loads (else the placeholder shows).
    bool showsPicture() const;
    // The label as drawn: the item's label, cut to one line of 70 points.
    QString shownName() const;

    // Pointer tracking sets this; the buttons show only while hovered and not editing.
    void setHovered(bool hovered);
    // The field opens with the display name, empty when there is none.
    void startEditing();
    void commitEditing();
    void cancelEditing();

    QAbstractButton* deleteButton() const { return delete_; }
    QAbstractButton* renameButton() const { return rename_; }
    QLineEdit* nameField() const { return field_; }
    QWidget* picture() const { return picture_; }
    // "Rename", then "Delete Icon"; the menu the cell opens on a right click.
    std::unique_ptr<QMenu> makeContextMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void showState();
    void placeButtons();

    CustomIconManager& icons_;
    CustomIconLibraryItem item_;
    std::function<void()> onDelete_;
    std::function<void(const std::string&)> onRename_;
    bool isHovered_ = false;
    bool isEditing_ = false;
    QWidget* picture_;
    QLabel* name_;
    QLineEdit* field_;
    QAbstractButton* delete_;
    QAbstractButton* rename_;
};

}  // namespace wharfside
