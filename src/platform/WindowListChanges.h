#pragma once

#include <QObject>

namespace wharfside::platform {

// Tells when the window manager's lists of other applications' windows may read differently: a
// window listed or unlisted, the stacking order, the active window, the current desktop or the number
// of desktops, the window manager itself; and on each listed window its state (minimised, on every
// desktop, ...), its desktop or its class. Bursts arrive as they happen; the caller thins them.
// Nothing is sent while nothing changes. Main thread.
class WindowListChanges : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~WindowListChanges() override;

  signals:
    void listChanged();
    // A listed window moved or changed its size: it may show on another screen now.
    void windowMoved();
};

}  // namespace wharfside::platform
