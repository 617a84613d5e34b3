#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "dock/magnification/DockMagnification.h"
#include "model/DockState.h"
#include "platform/sim/SimPointer.h"

namespace wharfside::testing {

inline void expectNear(const ContentRect& actual, const ContentRect& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// A dock window as the magnification reads it, changed freely by the test.
class FakeMagnificationWindow final : public DockMagnification::Window {
  public:
    std::optional<DockMagnification::WindowSnapshot> snapshot() const override {
        ++reads;
        return snapshotValue;
    }
    DockMagnification::WindowSnapshot snapshotValue{Rect{100, 100, 200, 64}};
    // How often the window was read.
    mutable int reads = 0;
};

// A horizontal dock with magnification on at its defaults, 64-point icons, a window at (100, 100)
// 200 × 64 and a simulated pointer.
struct MagnificationFixture {
    explicit MagnificationFixture(DockOrientation orientation = DockOrientation::horizontal)
        : state(std::make_unique<DockState>(Uuid::generate(), orientation, Color{}, "Dock")),
          windowOwner(std::make_shared<FakeMagnificationWindow>()),
          window(windowOwner.get()) {
        state->setMagnification({true, 1.5, 96, true});
        state->setIconSize(64);
        model = std::make_unique<DockMagnification>(*state, windowOwner, pointer);
    }

    // A point of the window's content space (top-left, y down) as a global pointer location.
    Point global(Point content) const {
        const Rect frame = window->snapshotValue.frame;
        return {frame.minX() + content.x, frame.maxY() - content.y};
    }

    std::unique_ptr<DockState> state;
    std::shared_ptr<FakeMagnificationWindow> windowOwner;
    FakeMagnificationWindow* window;
    platform::SimPointer pointer;
    std::unique_ptr<DockMagnification> model;
};

}  // namespace wharfside::testing
