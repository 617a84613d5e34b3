/*
 * Turns the pointer's place over a dock into scales and main-axis shifts, and tests points against
 * the frames these give. trackPointer() reads the window and the pointer, asks pose(double) for a
 * pose built on the cached layout(), widens it to the extents the hover has already reached and
 * publishes it when it differs. Nodes from setNodes() are the base of it all: a new list drops the
 * layout and the pose before tracking runs again. nodeFrame() applies a pose to one resting frame,
 * and both the hit tests and magnifiedFrame() go through it.
 */
#include "dock/magnification/DockMagnification.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "model/DockState.h"
#include "platform/Pointer.h"

namespace wharfside {

// An empty rectangle still counts with its origin: {0, 0, 0, 0} united with {10, 10, 5, 5} gives
// {0, 0, 15, 15}.
ContentRect ContentRect::united(const ContentRect& other) const {
    const double left = std::min(minX(), other.minX()), top = std::min(minY(), other.minY());
    const double right = std::max(maxX(), other.maxX()), bottom = std::max(maxY(), other.maxY());
    return {left, top, right - left, bottom - top};
}

// Finite and within 1 to 400 for whatever is stored, since pose() divides by a reach built on it:
// 0.2 gives 1, 1000 gives 400, NaN gives 96.
double effectiveMagnificationRadius(const DockMagnificationSettings& settings) {
    const double radius = settings.falloffRadius;
    if (!std::isfinite(radius)) return 96;
    if (radius < 1) return 1;
    return std::min(radius, 400.0);
}

// The growth beyond resting size at full influence: a maxScale of 2.5 gives 1.5, 6 gives 3, and
// anything below 1 gives 0, so no icon shrinks.
double effectiveMagnificationAmplitude(const DockMagnificationSettings& settings) {
    const double scale = settings.maxScale;
    if (!std::isfinite(scale)) return 0.5;
    if (scale < 1) return 0;
    return std::min(scale, 4.0) - 1;
}

namespace {

// A NaN centre would break the ordering the sort in layout() relies on, and as NaN never equals
// itself, setNodes() would take the same list for a new one each time.
bool usableFrame(const ContentRect& r) {
    const bool finite =
        std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
    return finite && r.width != 0 && r.height != 0;
}

// Rounds up to a whole device pixel: 10.2 at scale 2 becomes 10.5. `scale` must not be zero.
double ceilToPixels(double value, double scale) {
    return std::ceil(value * scale) / scale;
}

}  // namespace

// The caller keeps the two in step: `keys` sorted and unique, with one value for each key. Nothing
// here checks it, and find() searches by halving.
PoseValues::PoseValues(std::shared_ptr<const Keys> keys, std::vector<double> values)
    : keys_(std::move(keys)), values_(std::move(values)) {}

std::optional<std::size_t> PoseValues::find(std::string_view id) const {
    if (!keys_) return std::nullopt;
    const auto found =
        std::lower_bound(keys_->begin(), keys_->end(), id,
                         [](const std::string& key, std::string_view wanted) { return key < wanted; });
    // lower_bound gives the first key not less than `id`, which may be a different one.
    if (found == keys_->end() || *found != id) return std::nullopt;
    return static_cast<std::size_t>(found - keys_->begin());
}

double PoseValues::valueOr(std::string_view id, double fallback) const {
    const auto index = find(id);
    return index ? values_[*index] : fallback;
}

void PoseValues::set(std::string_view id, double value) {
    if (const auto index = find(id)) {
        values_[*index] = value;
        return;
    }
    // The key list may be shared with other poses, so a new id goes into a copy; inserting in
    // place would put their values out of step with their keys.
    auto keys = keys_ ? std::make_shared<Keys>(*keys_) : std::make_shared<Keys>();
    const auto at =
        std::lower_bound(keys->begin(), keys->end(), id,
                         [](const std::string& key, std::string_view wanted) { return key < wanted; });
    // Taken before the insertion, which invalidates `at`.
    const auto index = at - keys->begin();
    keys->emplace(at, id);
    values_.insert(values_.begin() + index, value);
    keys_ = std::move(keys);
}

UnitPoint growthAnchor(DockEdge pinnedEdge) {
    switch (pinnedEdge) {
        case DockEdge::left:
            return UnitPoint::leading();
        case DockEdge::right:
            return UnitPoint::trailing();
        case DockEdge::top:
            return UnitPoint::top();
        case DockEdge::bottom:
            return UnitPoint::bottom();
    }
    return UnitPoint::bottom();
}

bool operator==(const PoseValues& a, const PoseValues& b) {
    if (a.values_ != b.values_) return false;
    // Poses from one layout share their keys, so the pointers settle it without comparing text.
    // Two empty ones are equal too, which also keeps a null `keys_` from being dereferenced below.
    if (a.keys_ == b.keys_ || a.values_.empty()) return true;
    return *a.keys_ == *b.keys_;
}

DockMagnification::DockMagnification(DockState& state, std::weak_ptr<const Window> window,
                                     const platform::Pointer& pointer, QObject* parent)
    : QObject(parent), state_(state), window_(std::move(window)), pointer_(pointer) {
    if (state.mode() == DockMode::fixed && state.pinnedEdge()) {
        growth.anchor = growthAnchor(*state.pinnedEdge());
    } else {
        growth.anchor = isHorizontal() ? UnitPoint::bottom() : UnitPoint::center();
    }
}

std::optional<DockMagnification::WindowSnapshot> DockMagnification::window() const {
    // The lock keeps the window alive while its snapshot is taken.
    const auto window = window_.lock();
    if (!window) return std::nullopt;
    return window->snapshot();
}

bool DockMagnification::isHorizontal() const {
    return state_.orientation() == DockOrientation::horizontal;
}

bool DockMagnification::isActive() const {
    if (const auto w = window(); w && w->isOverlapSuppressed) return false;
    return stateAllows();
}

bool DockMagnification::stateAllows() const {
    const auto& settings = state_.magnification();
    if (!settings.enabled) return false;
    // A maxScale that is not finite passes, because effectiveMagnificationAmplitude() replaces it
    // with a growth of 0.5.
    if (std::isfinite(settings.maxScale) && settings.maxScale <= 1) return false;
    if (state_.layoutMode() == DockLayoutMode::notch) return false;
    return !state_.isCollapsed() && !state_.isAnimatingCollapse() && !state_.isAutoHidden() &&
           !state_.isReordering() && !state_.isDraggingWindow();
}

const DockMagnification::Layout& DockMagnification::layout() const {
    const bool horizontal = isHorizontal();
    // Orientation is checked at each call because it can change without setNodes(), the one place
    // that drops the layout.
    if (layout_ && layout_->horizontal == horizontal) return *layout_;
    Layout l;
    l.horizontal = horizontal;
    auto center = [&](const DockMagnificationNode& n) {
        return horizontal ? n.frame.midX() : n.frame.midY();
    };
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].role != DockMagnificationRole::container) l.order.push_back(i);
    // Stable, so nodes with equal centres keep their order in `nodes_`.
    std::stable_sort(l.order.begin(), l.order.end(),
                     [&](std::size_t a, std::size_t b) { return center(nodes_[a]) < center(nodes_[b]); });
    for (std::size_t k = 0; k < l.order.size(); ++k) {
        const auto& node = nodes_[l.order[k]];
        l.centres.push_back(center(node));
        l.lengths.push_back(horizontal ? node.frame.width : node.frame.height);
        l.geometricReach = std::max(l.geometricReach, l.lengths[k]);
        if (k > 0) l.geometricReach = std::max(l.geometricReach, l.centres[k] - l.centres[k - 1]);
    }
    // Each id once, sorted; of nodes sharing an id the later one in main-axis order wins.
    std::vector<std::size_t> byId(l.order.size());
    for (std::size_t k = 0; k < byId.size(); ++k) byId[k] = k;
    std::stable_sort(byId.begin(), byId.end(), [&](std::size_t a, std::size_t b) {
        return nodes_[l.order[a]].id < nodes_[l.order[b]].id;
    });
    auto keys = std::make_shared<PoseValues::Keys>();
    for (std::size_t j = 0; j < byId.size(); ++j) {
        const std::string& id = nodes_[l.order[byId[j]]].id;
        // Equal ids stand together in main-axis order, so all but the last are skipped. Ids b, a,
        // a at positions 0, 1, 2 give the keys a, b and the sources 2, 0.
        if (j + 1 < byId.size() && nodes_[l.order[byId[j + 1]]].id == id) continue;
        keys->push_back(id);
        l.keySource.push_back(byId[j]);
    }
    l.keys = std::move(keys);
    layout_ = std::move(l);
    return *layout_;
}

// Influence falls along a raised cosine: 1 under the pointer, 0.5 at half the reach, 0 from the
// reach on. Three icons 48 long at centres 24, 72 and 120, with the pointer at 72, a reach of 96
// and an amplitude of 1, get scales 1.5, 2 and 1.5. They grow by 24, 48 and 24, 96 in total, and
// shift by -36, 0 and 36, so their edges still touch.
DockMagnification::Pose DockMagnification::pose(double pointer) const {
    const Layout& l = layout();
    if (l.order.empty()) return {};
    const auto& settings = state_.magnification();
    // The reach is never shorter than a node or the gap between two neighbouring centres, so a row
    // of large nodes still falls off smoothly.
    const double reach = std::max(effectiveMagnificationRadius(settings), l.geometricReach);
    const double amplitude = effectiveMagnificationAmplitude(settings);

    const std::size_t count = l.order.size();
    // Buffers kept between calls to spare an allocation at each pointer move; they make this const
    // method unfit for concurrent calls.
    scratchScales_.resize(count);
    scratchOffsets_.resize(count);
    double total = 0;
    for (std::size_t k = 0; k < count; ++k) {
        double influence = 0;
        if (nodes_[l.order[k]].role == DockMagnificationRole::icon) {
            const double distance = std::abs(l.centres[k] - pointer);
            if (distance < reach) influence = (std::cos(distance * std::numbers::pi / reach) + 1) * 0.5;
        }
        scratchScales_[k] = 1 + influence * amplitude;
        total += (scratchScales_[k] - 1) * l.lengths[k];
    }
    // Half the growth goes before the resting start, or none when the row spreads only toward its
    // end.
    const double base = growth.mainTowardEnd ? 0 : total * 0.5;
    double before = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const double extra = (scratchScales_[k] - 1) * l.lengths[k];
        // A node moves by all the growth before it and half its own, since its shift is that of
        // its centre.
        scratchOffsets_[k] = before + extra * 0.5 - base;
        before += extra;
    }
    // Nodes sharing an id each took up room above, but the pose holds one entry for them.
    std::vector<double> scales(l.keys->size()), offsets(l.keys->size());
    for (std::size_t j = 0; j < l.keySource.size(); ++j) {
        scales[j] = scratchScales_[l.keySource[j]];
        offsets[j] = scratchOffsets_[l.keySource[j]];
    }
    Pose result;
    result.scales = PoseValues(l.keys, std::move(scales));
    result.offsets = PoseValues(l.keys, std::move(offsets));
    result.leading = -base;
    result.trailing = total - base;
    return result;
}

ContentRect DockMagnification::nodeFrame(const DockMagnificationNode& node, const Pose* pose) const {
    const Pose& p = pose ? *pose : pose_;
    const double s = p.scales.valueOr(node.id, 1);
    const double o = p.offsets.valueOr(node.id, 0);
    const double d = s - 1;
    const double lift = std::max(d, 0.0) * state_.iconSize() * 0.1;
    const bool horizontal = isHorizontal();
    const auto& f = node.frame;
    const UnitPoint a = growth.anchor;
    // Subtracting the anchor's share of the growth keeps the anchored point still; the lift then
    // moves the frame away from that side, and is zero on an axis anchored at 0.5. With a bottom
    // anchor, an icon size of 48 and scale 2, a frame at y 10 and 48 high gets y 10 - 48 - 4.8 =
    // -42.8 and height 96.
    return {f.x - d * f.width * a.x + lift * (1 - 2 * a.x) + (horizontal ? o : 0),
            f.y - d * f.height * a.y + lift * (1 - 2 * a.y) + (horizontal ? 0 : o), s * f.width,
            s * f.height};
}

// `leading` is zero or less, so the surface starts before the resting bar: a width of 300 with -48
// and 48 gives x -48 and width 396. The other axis keeps its resting size.
ContentRect DockMagnification::surfaceFrame(Size size, const Pose* pose) const {
    const Pose& p = pose ? *pose : pose_;
    if (isHorizontal()) return {p.leading, 0, size.width + p.trailing - p.leading, size.height};
    return {0, p.leading, size.width, size.height + p.trailing - p.leading};
}

bool DockMagnification::containsPointer(Point point, Size canvasSize, const Pose* pose) const {
    if (ContentRect{0, 0, canvasSize.width, canvasSize.height}.contains(point)) return true;
    // The grown surface counts only where a background is drawn; without one, the gaps between
    // grown icons outside the canvas are misses.
    if ((state_.isLiquidGlassActive() || state_.backgroundOpacity() > 0.01) &&
        surfaceFrame(canvasSize, pose).contains(point))
        return true;
    for (const auto& node : nodes_)
        if (node.role != DockMagnificationRole::container && nodeFrame(node, pose).contains(point))
            return true;
    return false;
}

void DockMagnification::trackPointer() {
    // A dock that does not magnify now changes nothing here whatever its window says: the window is
    // not read at every move of the pointer (nor twice, as asking isActive() would read it again).
    if (!stateAllows()) return;
    const auto w = window();
    if (w && (w->isOverlapSuppressed || w->overlapOpacity < 1)) return;
    if (!w || !w->isVisible) return;
    if (pointer_.pressedButtons() != 0) {
        reset();
        return;
    }
    const Point global = pointer_.location();
    // From global y up to content y down: with the window's top at 80, a pointer at 70 is at 10.
    const Point q{global.x - w->frame.minX(), w->frame.maxY() - global.y};
    const Size size{w->frame.width(), w->frame.height()};
    // At least 1, so ceilToPixels() never divides by zero.
    const double backingScale = std::max(w->backingScaleFactor, 1.0);

    const SurfaceContext context{state_.magnification(), isHorizontal(), growth, size, backingScale};
    // Extents reached under other settings, growth, size or scale no longer apply, so the hover
    // starts afresh.
    if (surfaceContext_ && *surfaceContext_ != context) reset();

    const bool inside = ContentRect{0, 0, size.width, size.height}.contains(q);
    // A hover begins only inside the resting canvas. Once begun, it also holds over whatever the
    // published pose draws outside it.
    if (!inside && (!cursor_ || !containsPointer(q, size))) {
        reset();
        return;
    }
    const double m = isHorizontal() ? q.x : q.y;
    Pose next = pose(m);

    // Extents only grow during a hover, so the surface's ends don't tremble as the pointer moves:
    // after 31, a pose needing 28 keeps 31. reset() takes them back to 0.
    double lead = std::max(surfaceLeadingExtent_, ceilToPixels(std::max(0.0, -next.leading), backingScale));
    double trail = std::max(surfaceTrailingExtent_, ceilToPixels(std::max(0.0, next.trailing), backingScale));
    // A row spreading both ways gets equal ends, which keeps the surface centred on the resting
    // bar.
    if (!growth.mainTowardEnd) lead = trail = std::max(lead, trail);
    next.leading = -lead;
    next.trailing = trail;
    // The new pose would no longer reach the pointer, so the old one stays; taking it would end
    // the hover at the next move.
    if (!inside && !containsPointer(q, size, &next)) return;

    cursor_ = m;
    surfaceContext_ = context;
    surfaceLeadingExtent_ = lead;
    surfaceTrailingExtent_ = trail;
    // Published last, so slots of poseChanged() read a cursor and extents that match the pose.
    if (next != pose_) publish(std::move(next));
}

void DockMagnification::reset() {
    cursor_.reset();
    surfaceLeadingExtent_ = 0;
    surfaceTrailingExtent_ = 0;
    surfaceContext_.reset();
    // A dock already at rest emits nothing, so repeated calls cost no repaint.
    if (pose_ != Pose{}) publish(Pose{});
}

void DockMagnification::setNodes(std::vector<DockMagnificationNode> nodes) {
    std::erase_if(nodes, [](const DockMagnificationNode& n) { return !usableFrame(n.frame); });
    // Compared after the unusable frames are gone, as `nodes_` holds none; an unchanged list keeps
    // the hover and its extents.
    if (nodes == nodes_) return;
    nodes_ = std::move(nodes);
    // Dropped before trackPointer() asks for a pose, because the old indices may lie beyond the
    // new list.
    layout_.reset();
    reset();
    trackPointer();
}

std::optional<ContentRect> DockMagnification::magnifiedFrame(std::string_view nodeId,
                                                             const Pose* pose) const {
    const auto w = window();
    if (!w) return std::nullopt;
    const auto found =
        std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n.id == nodeId; });
    if (found == nodes_.end()) return std::nullopt;
    const ContentRect r = nodeFrame(*found, pose);
    // Flips y to the window's bottom-left origin: in a window 80 high, a frame ending at y 53.2
    // starts at 26.8.
    return ContentRect{r.minX(), w->frame.height() - r.maxY(), r.width, r.height};
}

Point DockMagnification::mainAxisOffset(std::string_view id) const {
    const double o = pose_.offsets.valueOr(id, 0);
    return isHorizontal() ? Point{o, 0} : Point{0, o};
}

std::optional<Uuid> DockMagnification::elementID(Point point) const {
    auto match = [&](const DockMagnificationNode& node) -> std::optional<Uuid> {
        if (!nodeFrame(node).contains(point)) return std::nullopt;
        const std::string_view id = node.id;
        // The part before the first '/' names the element, or the whole id when there is none.
        return Uuid::parse(id.substr(0, id.find('/')));
    };
    // Containers come second, so one never hides a node drawn over it. Within each pass the later
    // node wins, and one whose id yields no Uuid lets the search go on.
    for (bool containers : {false, true}) {
        for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
            if ((it->role == DockMagnificationRole::container) != containers) continue;
            if (auto id = match(*it)) return id;
        }
    }
    return std::nullopt;
}

void DockMagnification::publish(Pose pose) {
    pose_ = std::move(pose);
    emit poseChanged();
}

}  // namespace wharfside
