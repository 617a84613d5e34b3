#include "dock/views/PointerPress.h"

#include <cmath>

namespace wharfside {

std::optional<QPointF> PointerPress::dragTo(QPointF at) {
    if (!start_) return std::nullopt;
    const QPointF moved = at - *start_;
    // Beyond the dock's drag threshold the press is a drag, not a click.
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < 1.0) return std::nullopt;
    dragging_ = true;
    return start_;
}

std::optional<PointerPress::Ending> PointerPress::end() {
    if (!start_) return std::nullopt;
    const Ending ending{*start_, dragging_};
    start_.reset();
    dragging_ = false;
    return ending;
}

}  // namespace wharfside
