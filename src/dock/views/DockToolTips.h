#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/Geometry.h"
#include "platform/Scheduler.h"

class QWidget;

namespace wharfside {

class CustomWindow;

// The dock window a widget of ours is shown in: the dock of the widget view or dock view it belongs
// to, else the dock whose canvas holds it; none outside a dock.
std::shared_ptr<CustomWindow> dockWindowShowing(const QWidget& widget);

// Where a widget is on the desktop: global, y up.
Rect globalFrameOf(const QWidget& widget);

// Hands the tooltip text of every view inside a dock (a widget's gauge or cell, the collapse button)
// to the dock's own tooltip, the one its items show, in place of the toolkit's: that one needs an
// active window, which a dock never is, and loses line breaks. The text follows the view while it is
// shown; leaving the view, pressing it or hiding it takes the tooltip away. Views outside docks keep
// the toolkit's tooltip. The toolkit waits for a resting pointer only after it moved over a view; a
// view that comes under a still pointer (a dock shown or laid out beneath it) hears only that the
// pointer entered, so that wait is made here too. One per application, watching its events; main
// thread.
class DockToolTips final : public QObject {
    Q_OBJECT

  public:
    explicit DockToolTips(platform::Scheduler& scheduler = platform::Scheduler::main());
    ~DockToolTips() override;
    DockToolTips(const DockToolTips&) = delete;
    DockToolTips& operator=(const DockToolTips&) = delete;

    // The view whose tooltip shows now; none when none does.
    QWidget* shownFor() const { return shownFor_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool show(QWidget& view);
    void hide();
    void entered(QWidget& view, QPointF globalPosition);
    void rested();

    platform::Scheduler& scheduler_;
    // The innermost view of a dock the pointer entered without moving since, and where it was.
    QPointer<QWidget> entered_;
    QPointF enteredAt_;
    platform::Scheduler::Task rest_;
    QPointer<QWidget> shownFor_;
    std::weak_ptr<CustomWindow> shownIn_;
    QMetaObject::Connection gone_;
};

}  // namespace wharfside
