#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "dock/views/MenuEntries.h"
#include "dock/views/PointerPress.h"
#include "model/AnyDockWidget.h"

namespace wharfside {

class DockState;
struct DockContext;

// A widget content with a context menu of its own, shown in place of the dock's widget menu; it
// takes the dock's entries for the widget in (`WidgetView::dockMenuEntries`).
class WidgetContentMenu {
  public:
    virtual ~WidgetContentMenu() = default;
    virtual void popUpMenu(QPoint globalPosition) = 0;
};

// Places one widget in a dock: asks the widget's view maker for its content and tells the widget
// when that content comes on screen and leaves it, once each per appearance. A left click that its
// content leaves alone is the widget's tap; pressed and moved, the widget drags like an icon. A
// content whose size follows its data calls `updateGeometry()`; the view passes that on to the dock.
// Main thread.
class WidgetView final : public QWidget {
    Q_OBJECT

  public:
    // Makes a widget's content for a dock; the content may observe the dock state itself.
    using ViewMaker = std::function<QWidget*(const AnyDockWidget& widget, DockState& state, QWidget* parent)>;

    WidgetView(AnyDockWidget widget, DockState& state, QWidget* parent = nullptr);
    ~WidgetView() override;

    const AnyDockWidget& widget() const { return widget_; }
    DockState& dockState() const { return state_; }
    QWidget* content() const { return content_; }
    QSize sizeHint() const override;

    // By widget identifier; widgets without a maker show an empty area of their render size.
    static void registerViewMaker(const std::string& identifier, ViewMaker maker);

    // What the dock offers a content that opens menus or settings of its own: the dock's context and
    // the entries of the widget's menu in that dock. Neither for a widget outside a dock.
    void setDockServices(DockContext* context, std::function<std::vector<MenuEntry>()> menuEntries);
    DockContext* dockContext() const { return dockContext_; }
    std::vector<MenuEntry> dockMenuEntries() const {
        return dockMenuEntries_ ? dockMenuEntries_() : std::vector<MenuEntry>{};
    }

  signals:
    // A right click on the widget that its content left alone. The view may be drawn by the
    // magnification stage at the time, outside the dock's content, so it reports the click itself.
    void menuRequested(QPoint globalPosition);
    // A left press that moved far enough to drag, and its end; global positions.
    void dragMoved(QPointF start, QPointF location);
    void dragFinished(QPointF start, QPointF location);
    // The content asked for a new geometry (its width follows its data): the dock measures again.
    void renderSizeMayHaveChanged();

  protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void appear();
    void disappear();

    AnyDockWidget widget_;
    DockState& state_;
    QWidget* content_ = nullptr;
    bool onScreen_ = false;
    PointerPress press_;
    DockContext* dockContext_ = nullptr;
    std::function<std::vector<MenuEntry>()> dockMenuEntries_;
};

}  // namespace wharfside
