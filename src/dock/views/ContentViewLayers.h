#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "dock/views/ContentView.h"
#include "dock/window/CustomWindow.h"

class QPaintEvent;

namespace wharfside {

// The dock window's handle on the root view it shows: the settings service rebuilds, re-measures and
// redraws the dock's content through it after a change of layout or appearance.
class ContentView::WindowHost final : public DockContentHosting {
  public:
    WindowHost(ContentView& view, std::weak_ptr<CustomWindow> window);
    // The window no longer shows the view once it goes.
    void detach();
    bool rebuildRootView(DockItemsModel& itemsModel) override;
    void invalidateIntrinsicContentSize() override;
    void setNeedsDisplay() override;
    void endDrag() override;

  private:
    QPointer<ContentView> view_;
    std::weak_ptr<CustomWindow> window_;
};

// Paints the items' artwork above every child, so bounces, hover growth, badges and running dots can
// reach past their views' boxes; also the dragged copy and the removal indicator. Takes no input.
class ContentView::ArtworkLayer final : public QWidget {
  public:
    explicit ArtworkLayer(ContentView& owner);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ContentView& owner_;
};

}  // namespace wharfside
