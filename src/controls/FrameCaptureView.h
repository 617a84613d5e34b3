#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/Geometry.h"
#include "platform/Uuid.h"

namespace wharfside {

// An invisible widget that reports the rectangle it occupies, with the origin at the bottom-left
// corner of the window and y up: inside a dock's canvas window in the coordinates of the dock window
// (while that still lives), in any other window in that window's own. Views place it behind
// themselves to learn where they sit, for example to anchor a panel beside themselves.
//
// It reports when it enters a window, after each change of its geometry, and once after each update
// that gives it a new `forceRecaptureID`; every report is made, also of an unchanged rectangle.
// Outside any window (no parent) it reports nothing.
class FrameCaptureView final : public QWidget {
    Q_OBJECT
  public:
    using FrameChanged = std::function<void(const Rect&)>;

    explicit FrameCaptureView(FrameChanged frameChanged, QWidget* parent = nullptr);
    void setFrameChanged(FrameChanged frameChanged) { frameChanged_ = std::move(frameChanged); }

    const Uuid& forceRecaptureID() const { return forceRecaptureID_; }
    // A new identifier asks for one more report, made after the current event.
    void setForceRecaptureID(const Uuid& id);

    // Reports the rectangle now.
    void captureFrame();

  protected:
    bool event(QEvent* event) override;

  private:
    FrameChanged frameChanged_;
    Uuid forceRecaptureID_;
    QPointer<QWidget> lastWindow_;
};

}  // namespace wharfside
