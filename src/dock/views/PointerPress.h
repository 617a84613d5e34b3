#pragma once

#include <QPointF>
#include <optional>

namespace wharfside {

// A left-button press on a dock element, in global positions: a click when it is released before
// the pointer moved a point away, a drag from then on.
class PointerPress {
  public:
    void begin(QPointF at) {
        start_ = at;
        dragging_ = false;
    }
    // Where the press began, once the pointer has moved far enough to drag; none before that and
    // without a press.
    std::optional<QPointF> dragTo(QPointF at);

    struct Ending {
        QPointF start;
        bool dragged = false;
    };
    // The press that the release ends; none without one.
    std::optional<Ending> end();

  private:
    std::optional<QPointF> start_;
    bool dragging_ = false;
};

}  // namespace wharfside
