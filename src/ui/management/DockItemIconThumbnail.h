#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "model/DockItem.h"

namespace wharfside {

// The 32-point icon at the start of an item's row. With `onChangeIcon` it is the control that
// changes the icon: a pencil badge marks it, hovering darkens it under a large pencil with the
// pointing hand, and a click (which goes no further) starts the change. Main thread.
class DockItemIconThumbnail : public QWidget {
    Q_OBJECT
  public:
    DockItemIconThumbnail(const DockItem& item, QImage icon, std::function<void()> onChangeIcon,
                          QWidget* parent = nullptr);

    // Another picture, as one read after the row was made.
    void setIcon(QImage icon);
    const QImage& icon() const { return icon_; }

    bool isEditable() const { return static_cast<bool>(onChangeIcon_); }
    bool isHighlighted() const { return isEditable() && isHovering_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QImage icon_;
    bool folder_;
    std::function<void()> onChangeIcon_;
    bool isHovering_ = false;
};

}  // namespace wharfside
