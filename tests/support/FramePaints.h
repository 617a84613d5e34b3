#pragma once

#include <QEvent>
#include <QObject>

#include "dock/magnification/MagnifiedViews.h"

namespace wharfside::testing {

// Counts the paints of the widgets it watches, and how many of them came as frames inside the
// stage's dock (which leave the dock's outline as it is).
class FramePaints final : public QObject {
  public:
    explicit FramePaints(const MagnificationStage& stage) : stage_(stage) {}
    int paints = 0;
    int asFrames = 0;
    void reset() { paints = asFrames = 0; }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        ++paints;
        if (stage_.isPaintingFrame()) ++asFrames;
        return false;
    }

  private:
    const MagnificationStage& stage_;
};

}  // namespace wharfside::testing
