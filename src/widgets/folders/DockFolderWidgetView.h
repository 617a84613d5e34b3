#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "platform/Geometry.h"
#include "widgets/folders/DockFolderWidget.h"

class QVariantAnimation;

namespace wharfside {

class FrameCaptureView;

// The app stack in a dock: a tinted tile with up to nine of its entries' icons (or a plus when it
// is empty), or a folder in the stack's colour with its name under it; it grows under the pointer
// and more while files are dragged over it, shows the dock's tooltip with the stack's name, opens
// the panel on a click and adds dropped files to the stack. Main thread.
class DockFolderWidgetView final : public QWidget {
    Q_OBJECT

  public:
    DockFolderWidgetView(DockFolderWidget widget, DockState& dockState, QWidget* parent = nullptr);
    ~DockFolderWidgetView() override;

    // The view of the stack on screen; none when it shows nowhere.
    static DockFolderWidgetView* shown(const Uuid& widget);

    void handleTap();
    // Adds the files to the stack as the dock holds it, on a later turn of the main loop.
    void addDroppedURLs(const std::vector<std::filesystem::path>& urls);

    const DockFolderConfiguration& configuration() const { return widget_.configuration; }
    bool showsNameLabel() const;
    double iconDisplaySize() const;
    bool isHovered() const { return hovered_; }
    bool isDropTargeted() const { return dropTargeted_; }
    double currentScale() const { return scale_; }
    const QImage& renderedIcon() const { return renderedIcon_; }
    const Rect& widgetFrame() const { return widgetFrame_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void renderIcon();
    void setHovered(bool hovered);
    void setDropTargeted(bool targeted);
    void animateScale();
    void paintIconGrid(QPainter& painter, const QRectF& tile);
    void paintFolder(QPainter& painter, const QRectF& frame);

    DockFolderWidget widget_;
    DockState& dockState_;
    bool hovered_ = false;
    bool dropTargeted_ = false;
    double scale_ = 1.0;
    QImage renderedIcon_;
    std::vector<QImage> gridIcons_;  // the first nine entries' icons
    // Counts the grids drawn: a picture read for an earlier one is dropped.
    int grid_ = 0;
    Rect widgetFrame_;
    FrameCaptureView* frameReporter_;
    QVariantAnimation* scaleAnimation_;
};

}  // namespace wharfside
