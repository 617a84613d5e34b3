#pragma once

#include <functional>
#include <optional>

#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "ui/settings/WindowController.h"

namespace wharfside {

class ScreenResolving;

// A window that keeps out of the strips fixed docks reserve: after every move or resize it is fitted
// into the free part of its screen, and maximising fills exactly that part. Frames are global, y up.
class ReservedSpaceAwareWindowController : public WindowController {
    Q_OBJECT

  public:
    static constexpr double kFrameTolerance = 1.0;

    // Where the free part of each screen comes from. Without screens or an answer, the window is
    // left alone and maximising behaves as usual.
    struct ReservedSpace {
        const ScreenResolving* screens = nullptr;
        // The part of the screen fixed docks leave free; none while nothing is reserved there.
        std::function<std::optional<Rect>(const platform::ScreenInfo&)> availableFrame;
    };

    // Without a reserved space until one is given.
    explicit ReservedSpaceAwareWindowController(std::unique_ptr<QWidget> window, QObject* parent = nullptr);

    void setReservedSpace(ReservedSpace space) { space_ = std::move(space); }

    // F within A, no smaller than `minimum` (at least 1 x 1). Too large a minimum keeps the window at
    // it, lined up with A's right or top edge.
    static Rect fittedFrame(const Rect& frame, const Rect& available, Size minimum);
    // Origins and sizes each within kFrameTolerance.
    static bool framesMatch(const Rect& a, const Rect& b);

    // Puts the window back inside the free part of its screen.
    void constrainWindowToAvailableFrame();
    // The frame maximising gives: the free part of the window's screen, else `proposed`.
    Rect zoomedFrame(const Rect& proposed) const;

    // The window's outer frame, and its minimum outer size, in global coordinates.
    Rect windowFrame() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyFrame(const Rect& frame);

    ReservedSpace space_;
    bool isApplyingReservedFrame_ = false;
    // The frame the constraint set last: the window system reports it back later, which is no move
    // of the user's and starts no second pass.
    std::optional<Rect> appliedFrame_;
};

}  // namespace wharfside
