#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dock/items/DragAndDropHandler.h"
#include "dock/items/IconReorderController.h"
#include "dock/views/DockContentRules.h"
#include "dock/window/DockCanvasController.h"
#include "model/DockItem.h"

namespace wharfside {

class CollapseButton;
class DockItemsModel;
class DockStackLayout;
class NotchDockLayout;
class NotchFoldAnimator;
class MagnificationSlot;
class DockState;
struct DockContext;
struct DockServices;
class DragHandle;
class EmptyDockPlate;
class IconView;
class WidgetView;

// The root view of one dock window: the empty plate, or the row or column of the dock's elements
// between its collapse button and drag handle, with the item and widget views kept under their
// identity texts. It answers drops of files, the hover, Ctrl+A and removals; the window's drag,
// quick menu and widget menus reach their owners through its signals. Main thread.
class ContentView final : public QWidget {
    Q_OBJECT

  public:
    ContentView(DockItemsModel& itemsModel, DockState& dockState, DockContext& context,
                QWidget* parent = nullptr);
    ~ContentView() override;
    // Makes the root view of a dock's canvas on its window's context.
    static DockCanvasController::ContentFactory canvasContent();

    DockItemsModel& itemsModel() const { return itemsModel_; }
    DockState& dockState() const { return dockState_; }

    // Derived values.
    bool shouldShowDragHandle() const;
    bool shouldShowButtonFirst() const;
    bool shouldShowDragHandleFirst() const;
    DockContentRules::Alignment collapseAlignment() const;
    bool needsAutohideTracking() const;
    DockContentRules::MainContent mainContent() const;
    std::vector<DockContentRules::Slot> slotOrder() const;

    // The views.
    IconView* itemView(const Uuid& id) const;
    WidgetView* widgetView(const Uuid& id) const;
    CollapseButton* collapseButton() const { return collapseButton_; }
    DragHandle* dragHandle() const { return dragHandle_; }
    EmptyDockPlate* emptyPlate() const { return emptyPlate_; }
    // The views of the slots in their order along the dock; empty while the plate shows.
    std::vector<QWidget*> slotWidgets() const;
    // The magnification participant that wraps a slot's view.
    static MagnificationSlot* participant(const QWidget* view);
    // The dock layout that draws the bar around the content; none for the plate and the notch layout.
    DockStackLayout* stackLayout() const { return stackLayout_; }
    // The notch layout's surface around the content; none in the dock layout.
    NotchDockLayout* notchLayout() const { return notchLayout_; }
    // How far an element of a notch dock is open as it folds or unfolds (1 in the dock layout).
    double notchFoldOpenness(const Uuid& id) const;
    // The stack of slots handed to the dock layout.
    QWidget* dockContent() const { return content_; }
    // The size of the dock's bar at rest: the plate, or the elements with their padding.
    QSize restingBarSize() const;
    QSize sizeHint() const override;

    // View state, also written by the dock's reorder controller.
    const IconReorderState& dragState() const { return drag_; }
    const std::optional<DockItem>& draggedItem() const { return drag_.draggedItem; }
    void setDraggedItem(std::optional<DockItem> item);
    void setDragOffset(QPointF offset);
    bool showRemovalIndicator() const { return drag_.showRemovalIndicator; }
    void setShowRemovalIndicator(bool show);
    bool isMovingDock() const { return drag_.isMovingDock; }
    void setIsMovingDock(bool moving);
    bool isReorderMode() const { return drag_.isReorderMode; }
    const std::optional<DockItem>& pendingRemovalItem() const { return drag_.pendingRemovalItem; }
    // A change of the item's id asks the user about removing it.
    void setPendingRemovalItem(std::optional<DockItem> item);
    bool isHoveringDock() const { return isHoveringDock_; }
    bool showDragHandle() const { return showDragHandle_; }
    Point dragHandleCenter() const { return dragHandleCenter_; }
    bool isAnimating() const { return isAnimating_; }
    void setIsAnimating(bool animating) { isAnimating_ = animating; }

    // Operations.
    void updateDragHandleVisibility();
    void updateDragHandleCenter();
    void setHoveringDock(bool hovering);
    void expandFromPill();
    void showAddItemsPanel();
    bool handleDrop(const std::vector<QUrl>& urls);
    void presentPendingRemoval();
    void confirmRemoval(const DockItem& item);
    void removeItem(const DockItem& item);
    void toggleCollapse();
    // A controller for one event of the drag on the dock; all it keeps lives in this view's drag state.
    std::unique_ptr<IconReorderController> makeReorderController();
    // The drag on the dock's area, in this view's coordinates.
    void handleDragChanged(QPointF start, QPointF location);
    void handleDragEnded(QPointF start, QPointF location);
    // Ends the drag going on where it is, as the window asks when the press was lost.
    void endDrag();
    DragAndDropHandler& dragDropHandler() { return dragDropHandler_; }
    // The magnification model of the canvas that hosts this view; its item views follow it.
    void setMagnification(DockMagnification* magnification);
    // Asks for the menu of the widget at the global position; false when no widget is there. A
    // widget without a dock menu of its own takes the click and shows nothing.
    bool requestWidgetMenu(QPoint globalPosition);
    // Asks for the dock's menu of the widget shown by the view.
    void openWidgetMenu(const WidgetView& host, QPoint globalPosition);

  signals:
    void restingBarSizeChanged(QSize size);
    // A right click on the dock outside its items and widgets.
    void quickMenuRequested(QPoint globalPosition);
    void widgetMenuRequested(const wharfside::AnyDockWidget& widget, QPoint globalPosition);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    class ArtworkLayer;
    class WindowHost;
    struct ElementView {
        std::string identity;
        QPointer<QWidget> view;
        QPointer<MagnificationSlot> slot;
    };

    void rebuild();
    void syncElementViews();
    void layoutSlots();
    // A widget's content asked for another size: the slots are laid out again after the current
    // update, once however many ask, when a widget's size differs from its slot's.
    void widgetSizeChanged();
    void ensureStackLayout();
    void ensureNotchLayout(bool notch);
    // The notch dock's elements fade and slide with their fold.
    void updateNotchFold();
    void applyNotchFold();
    // The window takes the pointer only within the notch surface's outline.
    void publishNotchShape();
    QSize contentSize() const;
    double overhang() const;
    void stateWritten(int property);
    void discard(QWidget* view);
    void dragStateChanged();
    std::vector<Rect> elementFrames() const;

    DockItemsModel& itemsModel_;
    DockState& dockState_;
    DockContext& context_;
    DockServices& services_;
    DragAndDropHandler dragDropHandler_;

    IconReorderState drag_;
    std::optional<Uuid> presentedPendingId_;
    std::shared_ptr<IconReorderController::Window> reorderWindow_;
    // Owns nothing: the lifetime that a state lent without a window is tied to (the view's).
    std::shared_ptr<void> lentStateLifetime_ = std::make_shared<char>();
    bool isHoveringDock_ = false;
    bool isAnimating_ = false;
    bool showDragHandle_ = false;
    Point dragHandleCenter_{0.5, 0.5};
    static constexpr double kDragThreshold = 1.0;

    std::map<Uuid, ElementView> elementViews_;
    std::vector<Uuid> elementOrder_;
    CollapseButton* collapseButton_ = nullptr;
    DragHandle* dragHandle_ = nullptr;
    EmptyDockPlate* emptyPlate_ = nullptr;
    QWidget* content_ = nullptr;
    DockStackLayout* stackLayout_ = nullptr;
    struct StackKey {
        DockOrientation orientation;
        bool showsDragHandle;
        DockContentRules::Alignment alignment;
        friend bool operator==(const StackKey&, const StackKey&) = default;
    };
    std::optional<StackKey> stackKey_;
    NotchDockLayout* notchLayout_ = nullptr;
    std::unique_ptr<NotchFoldAnimator> notchFold_;
    // Where each slot of a notch dock rests, before its fold moves it.
    std::map<Uuid, QPoint> notchSlotOrigins_;
    std::optional<std::vector<Rect>> publishedShape_;
    ArtworkLayer* artwork_ = nullptr;
    std::optional<QPointF> dragStart_;
    QSize lastBarSize_;
    bool widgetLayoutPending_ = false;
    QPointer<QWidget> watchedWindow_;
    QPointer<QWidget> dockWindowWidget_;
    QPointer<DockMagnification> magnification_;
    // How the dock window reaches this view while it hosts it.
    std::shared_ptr<WindowHost> windowHost_;
};

}  // namespace wharfside
