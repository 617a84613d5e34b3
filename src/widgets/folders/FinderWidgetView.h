#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "dock/views/MenuEntries.h"
#include "dock/views/WidgetView.h"
#include "platform/Applications.h"
#include "widgets/core/WidgetHoverSpring.h"
#include "widgets/folders/FinderWidget.h"

class QMenu;

namespace wharfside {

struct DockContext;

// The file manager widget in a dock: the file manager's icon, grown under the pointer; a dot while
// the file manager has the active window (read when the view is drawn anew: no timer, no watch);
// a click as the configuration says; a menu of the standard folders. Main thread.
class FinderWidgetView final : public QWidget, public WidgetContentMenu {
    Q_OBJECT

  public:
    FinderWidgetView(FinderWidget widget, DockState& dockState, std::function<DockContext*()> context,
                     std::function<std::vector<MenuEntry>()> dockEntries, QWidget* parent = nullptr);
    ~FinderWidgetView() override;

    static FinderWidgetView* shown(const Uuid& widget);

    void handleClick();
    void activateFinder();
    bool openConfiguredLocation();
    void openLocation(FinderLocationPreset preset);
    bool isFinderActive() const;
    bool isDockOnLeftSide() const;
    std::optional<platform::RunningApplication> runningFinderApplication() const;
    void loadFinderIcon();

    // The dot's centre in the view, while it shows.
    std::optional<QPointF> runningIndicatorCentre() const;
    const QImage& finderIcon() const { return finderIcon_; }
    // The menu the view opens (for the tests): its own entries and the dock's.
    QMenu* makeMenu();
    void popUpMenu(QPoint globalPosition) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void setHovered(bool hovered);
    QRectF iconSquare() const;

    FinderWidget widget_;
    DockState& dockState_;
    std::function<DockContext*()> context_;
    std::function<std::vector<MenuEntry>()> dockEntries_;
    // Close to a spring of stiffness 450 and damping 25: quick, with a small overshoot.
    WidgetHoverSpring hover_{*this, 1.1, 220};
    bool finderActive_ = false;
    QImage finderIcon_;
};

}  // namespace wharfside
