/*
 * Lets tests drive an icon reorder controller without a real window. The fixture builds a dock of
 * four applications, hands the controller a window that records what it is asked to do, and feeds
 * it drag points in the same coordinates as the estimated icon frames. Tests then read the order
 * of names, the recorded snaps and the count of item changes.
 */
#pragma once

#include <memory>
#include <vector>

#include "FakeAppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/IconReorderController.h"
#include "model/DockState.h"

namespace wharfside::testing {

// A dock window as the reorder controller sees it: records moves and snaps.
class FakeReorderWindow final : public IconReorderController::Window {
  public:
    Rect frame() const override { return windowFrame; }
    void setFrameOrigin(Point origin) override { windowFrame.origin = origin; }
    void setMovable(bool m) override { movable = m; }
    void snapAfterDrag(double threshold) override { snaps.push_back(threshold); }
    DockMagnification* magnification() const override { return magnificationModel; }
    bool hasContentView() const override { return true; }
    void updateScreenAssignmentAfterDrag(bool snap) override { screenAssignments.push_back(snap); }

    Rect windowFrame{100, 50, 400, 60};
    bool movable = true;
    std::vector<double> snaps;
    std::vector<bool> screenAssignments;
    DockMagnification* magnificationModel = nullptr;
};

inline DockItem app(const std::string& name) {
    return DockItem(name, "/usr/share/applications/" + name + ".desktop", DockItemType::application);
}

// Element frames as the layout estimates them: 48-point icons from x = 8, 4 apart, 6 from the top.
inline std::vector<Rect> rowFrames(const DockItemsModel& items) {
    std::vector<Rect> frames;
    double x = 8;
    for (std::size_t i = 0; i < items.elements().size(); ++i) {
        frames.emplace_back(x, 6, 48, 48);
        // A step is icon plus gap, 48 + 4 = 52, so the element at index 2 starts at 8 + 2 * 52 =
        // 112.
        x += 52;
    }
    return frames;
}

// A floating horizontal dock of four applications with its controller.
struct ReorderFixture {
    ReorderFixture()
        : state(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock"),
          items(std::vector<DockItem>{}) {
        // Size and spacing have to agree with the 48 and 52 written out in rowFrames and slot, or
        // the drag points would miss the icons' centres.
        state.setIconSize(48);
        state.setIconSpacing(4);
        state.setCollapseMode(CollapseMode::none);
        items.setElements({app("a"), app("b"), app("c"), app("d")});
        // Set after the four items, so that filling the dock is not counted as a change.
        items.itemsDidChange = [this] { ++itemChanges; };
        window = std::make_shared<FakeReorderWindow>();
        // The frames are worked out anew from the items at each call, whatever the three flags
        // say. The callback holds this fixture's address, so the fixture has to stay where it was
        // built.
        controller = std::make_unique<IconReorderController>(
            window, state, items, drag, [this](bool, bool, bool) { return rowFrames(items); }, true,
            [] { return false; }, [] { return false; });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& e : items.elements()) result.push_back(e.item() ? e.item()->name : "widget");
        return result;
    }
    // The centre of the element slot at an index.
    static Point slot(int index) { return {8 + 24 + index * 52.0, 30}; }
    void dragThrough(Point from, std::vector<Point> through) {
        // Each translation is measured from the start of the drag, not from the point before: {32,
        // 30} to {84, 30} gives {52, 0}. The drag stays open until end is called.
        for (Point p : through) controller->handleDragChanged({p, from, {p.x - from.x, p.y - from.y}});
    }
    void end(Point from, Point at) {
        controller->handleDragEnded({at, from, {at.x - from.x, at.y - from.y}});
    }

    DockContext context;
    FakeAppDelegate delegate{context};
    DockState state;
    DockItemsModel items;
    IconReorderState drag;
    std::shared_ptr<FakeReorderWindow> window;
    std::unique_ptr<IconReorderController> controller;
    int itemChanges = 0;
};

}  // namespace wharfside::testing
