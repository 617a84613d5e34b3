#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/DockMagnificationSettings.h"
#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "platform/Uuid.h"

namespace wharfside {

class DockState;

namespace platform {
class Pointer;
}

// How a participant takes part in the pose.
enum class DockMagnificationRole {
    icon,       // grows under the pointer and shifts
    fixed,      // never grows, shifts with its neighbours
    container,  // takes no part in the pose; a last resort for the element hit test
};

// A rectangle in the dock window's content space: origin top-left, y down.
struct ContentRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width * 0.5; }
    double midY() const { return y + height * 0.5; }
    bool contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    ContentRect united(const ContentRect& other) const;

    friend bool operator==(const ContentRect&, const ContentRect&) = default;
};

// One participant's resting frame, in the content space of the canvas root.
struct DockMagnificationNode {
    std::string id;
    DockMagnificationRole role = DockMagnificationRole::icon;
    ContentRect frame;

    friend bool operator==(const DockMagnificationNode&, const DockMagnificationNode&) = default;
};

// A unit point of a frame, from its top-left corner, y down.
struct UnitPoint {
    double x = 0.5;
    double y = 0.5;

    static constexpr UnitPoint leading() { return {0, 0.5}; }
    static constexpr UnitPoint trailing() { return {1, 0.5}; }
    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    static constexpr UnitPoint center() { return {0.5, 0.5}; }

    friend bool operator==(const UnitPoint&, const UnitPoint&) = default;
};

// Where a dock grows: the anchored side stays put, and with `mainTowardEnd` the row spreads only
// toward the end of the main axis.
struct DockMagnificationGrowth {
    UnitPoint anchor = UnitPoint::bottom();
    bool mainTowardEnd = false;

    friend bool operator==(const DockMagnificationGrowth&, const DockMagnificationGrowth&) = default;
};

// The side a dock pinned to an edge keeps in place while it grows: that edge.
UnitPoint growthAnchor(DockEdge pinnedEdge);

// The settings as every computation uses them; the stored numbers are never rewritten.
double effectiveMagnificationRadius(const DockMagnificationSettings& settings);
double effectiveMagnificationAmplitude(const DockMagnificationSettings& settings);

// Per-id values of a pose. The ids are shared between poses made from the same nodes, so a
// pointer move copies no text; equality is entry-wise.
class PoseValues {
  public:
    using Keys = std::vector<std::string>;  // sorted, unique

    PoseValues() = default;
    PoseValues(std::shared_ptr<const Keys> keys, std::vector<double> values);

    double valueOr(std::string_view id, double fallback) const;
    bool contains(std::string_view id) const { return find(id).has_value(); }
    bool empty() const { return values_.empty(); }
    std::size_t size() const { return values_.size(); }
    const std::string& key(std::size_t index) const { return (*keys_)[index]; }
    double value(std::size_t index) const { return values_[index]; }
    void set(std::string_view id, double value);

    friend bool operator==(const PoseValues& a, const PoseValues& b);

  private:
    std::optional<std::size_t> find(std::string_view id) const;

    std::shared_ptr<const Keys> keys_;
    std::vector<double> values_;
};

// The magnification model of one dock: turns the pointer into a pose (a scale and a main-axis
// shift per participant, and how far the surface extends) and answers where things are drawn.
// Main thread only.
class DockMagnification : public QObject {
    Q_OBJECT

  public:
    struct Pose {
        PoseValues scales;
        PoseValues offsets;
        double leading = 0;   // <= 0, relative to the resting bar's start
        double trailing = 0;  // >= 0, past the resting bar's end

        bool isEngaged() const { return !scales.empty(); }
        friend bool operator==(const Pose&, const Pose&) = default;
    };

    // The dock window as the model reads it; none once the window is gone.
    struct WindowSnapshot {
        Rect frame;  // global, y up
        bool isVisible = true;
        bool isOverlapSuppressed = false;
        double overlapOpacity = 1;
        double backingScaleFactor = 1;
    };
    class Window {
      public:
        virtual ~Window() = default;
        virtual std::optional<WindowSnapshot> snapshot() const = 0;
    };

    // The initial growth follows the dock's placement until the canvas sets its own.
    DockMagnification(DockState& state, std::weak_ptr<const Window> window, const platform::Pointer& pointer,
                      QObject* parent = nullptr);

    const Pose& pose() const { return pose_; }
    const std::vector<DockMagnificationNode>& nodes() const { return nodes_; }
    std::optional<double> cursor() const { return cursor_; }
    double surfaceLeadingExtent() const { return surfaceLeadingExtent_; }
    double surfaceTrailingExtent() const { return surfaceTrailingExtent_; }
    DockState& state() const { return state_; }
    std::optional<WindowSnapshot> window() const;

    DockMagnificationGrowth growth;

    bool isActive() const;
    void trackPointer();
    void reset();
    void setNodes(std::vector<DockMagnificationNode> nodes);

    Pose pose(double pointer) const;
    ContentRect nodeFrame(const DockMagnificationNode& node, const Pose* pose = nullptr) const;
    ContentRect surfaceFrame(Size size, const Pose* pose = nullptr) const;
    bool containsPointer(Point point, Size canvasSize, const Pose* pose = nullptr) const;
    // The node's drawn frame in the dock window's own coordinates, origin bottom-left.
    // `pose`: the one drawn (a stage's step toward the published pose); none: the published one.
    std::optional<ContentRect> magnifiedFrame(std::string_view nodeId, const Pose* pose = nullptr) const;
    Point mainAxisOffset(std::string_view id) const;
    std::optional<Uuid> elementID(Point point) const;

    bool isHorizontal() const;

  signals:
    void poseChanged();

  private:
    // Whether the dock's settings and state let it magnify: isActive() but for the window's overlap.
    bool stateAllows() const;
    struct SurfaceContext {
        DockMagnificationSettings settings;
        bool horizontal = true;
        DockMagnificationGrowth growth;
        Size size;
        double backingScale = 1;
        friend bool operator==(const SurfaceContext&, const SurfaceContext&) = default;
    };

    void publish(Pose pose);
    // The participants in main-axis order and the id each pose entry takes its value from; depends
    // only on the nodes and the orientation, so it is built once per node list.
    struct Layout {
        bool horizontal = true;
        std::vector<std::size_t> order;  // indices into nodes_, non-containers sorted by centre
        std::vector<double> centres, lengths;
        double geometricReach = 0;  // the longest node or gap between neighbouring centres
        std::shared_ptr<const PoseValues::Keys> keys;
        std::vector<std::size_t> keySource;  // for each key, its position in `order` (the last wins)
    };
    const Layout& layout() const;

    DockState& state_;
    std::weak_ptr<const Window> window_;
    const platform::Pointer& pointer_;
    Pose pose_;
    std::vector<DockMagnificationNode> nodes_;
    std::optional<double> cursor_;
    std::optional<SurfaceContext> surfaceContext_;
    double surfaceLeadingExtent_ = 0;
    double surfaceTrailingExtent_ = 0;
    mutable std::optional<Layout> layout_;
    mutable std::vector<double> scratchScales_, scratchOffsets_;
};

}  // namespace wharfside
