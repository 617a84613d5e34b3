#pragma once

#include <QWidget>

#include "model/CustomIconManager.h"

namespace wharfside {

// One tile of the icon library's grid: the icon's picture in a 64-point rounded frame (a dashed
// question mark when the picture does not load), ringed in the accent colour while selected, and the
// application it was chosen for under it. It takes no input; the picker adds clicks and the menu.
class IconThumbnail : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPicture = 64;
    static constexpr int kPadding = 4;

    IconThumbnail(CustomIconManager& icons, CustomIconLibraryItem libraryItem, bool isSelected,
                  QWidget* parent = nullptr);

    const CustomIconLibraryItem& libraryItem() const { return libraryItem_; }
    bool isSelected() const { return isSelected_; }
    void setSelected(bool selected);
    // Whether the picture loaded (else the placeholder shows).
    bool showsPicture() const;
    std::optional<QImage> picture() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CustomIconManager& icons_;
    CustomIconLibraryItem libraryItem_;
    bool isSelected_;
};

}  // namespace wharfside
