/*
 * Magnified dock widgets are drawn by layers above the widget tree, so the layout stays at rest
 * while the pose scales and shifts what is seen. A queued sync walks the content, hands the slots
 * to the model as nodes, matches a layer to each surface, artwork and indicator, then places and
 * stacks them. Pose changes skip the walk: they update the painted pose, eased by a spring on
 * arrival and departure and otherwise limited to the frame rate, and place again. Placing relies
 * on the resting frames of the last sync, so a layout change must ask for a new one. Three timers
 * drive the spring, the waiting pose and the exact redraw once the pose rests.
 */
#include "dock/magnification/MagnifiedViews.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <unordered_map>
#include <utility>

#include "dock/magnification/MagnificationLayer.h"
#include "dock/magnification/PixelOutline.h"
#include "model/DockState.h"

namespace wharfside {

namespace magnified {

// Grows the resting frame about the anchor, a fraction of its size, and lifts it away from the
// anchored edge by a tenth of the icon size per unit of growth. With rest (100, 0, 50, 50), scale
// 1.5, anchor (0.5, 1), icon size 50 and a horizontal offset of 10, the lift is 2.5 and the result
// (97.5, -27.5, 75, 75): its bottom edge rises from 50 to 47.5.
ContentRect artworkFrame(const ContentRect& resting, double scale, double offset, UnitPoint anchor,
                         double iconSize, bool horizontal) {
    const double d = scale - 1;
    // Clamped so that a scale below 1 shrinks the icon about its anchor without pushing it past
    // the anchored edge. An anchor of 0.5 cancels the lift on that axis, since 1 - 2 * 0.5 is 0.
    const double lift = std::max(d, 0.0) * iconSize * 0.1;
    return {resting.x - d * resting.width * anchor.x + lift * (1 - 2 * anchor.x) + (horizontal ? offset : 0),
            resting.y - d * resting.height * anchor.y + lift * (1 - 2 * anchor.y) + (horizontal ? 0 : offset),
            scale * resting.width, scale * resting.height};
}

// Returns what must be added to a shift for it to cover whole device pixels. A shift of 3.3 at
// scale 2 is 6.6 pixels, rounded to 7, which is 3.5 points, so the correction is 0.2.
Point runningIndicatorCorrection(Point shift, double backingScale) {
    const double k = std::max(backingScale, 1.0);
    // std::round rounds halves away from zero.
    return {std::round(shift.x * k) / k - shift.x, std::round(shift.y * k) / k - shift.y};
}

// The surface's position is relative to the resting frame, but its size replaces the resting size
// altogether.
ContentRect surfaceDrawFrame(const ContentRect& resting, const ContentRect& surface) {
    return {resting.x + surface.x, resting.y + surface.y, surface.width, surface.height};
}

}  // namespace magnified

namespace {

// Dynamic property names, shared by the setters and the readers that climb the parent chain. The
// nearest widget with a valid value decides for everything below it.
constexpr const char* kModelProperty = "wharfside.dockMagnification";
constexpr const char* kScopeProperty = "wharfside.dockMagnificationScope";
constexpr const char* kIdProperty = "wharfside.dockMagnificationID";
constexpr const char* kDrawsNothingProperty = "wharfside.drawsNothingItself";

// The spring of the pose's arrival and departure: response 0.18 s, critically damped.
constexpr double kSpringResponse = 0.18;
// A frame of the screen: the pose follows the pointer at most this often.
constexpr double kFrameSeconds = 1.0 / 60;

// Step response of a critically damped spring: 0 at the start, then rising towards 1 without
// overshoot. After 0.18 s it is at about 0.986, and it comes within 0.001 of the end after roughly
// 0.26 s.
double springProgress(double elapsed) {
    const double omega = 2 * std::numbers::pi / kSpringResponse;
    return 1 - (1 + omega * elapsed) * std::exp(-omega * elapsed);
}

PoseValues blend(const PoseValues& from, const PoseValues& to, double fallback, double x) {
    PoseValues result = to;
    for (std::size_t i = 0; i < to.size(); ++i) {
        const double start = from.valueOr(to.key(i), fallback);
        result.set(to.key(i), start + (to.value(i) - start) * x);
    }
    // Keys found only in the old pose ease back to the fallback instead of dropping out at the
    // first step, which would make their icons jump.
    for (std::size_t i = 0; i < from.size(); ++i)
        if (!to.contains(from.key(i)))
            result.set(from.key(i), from.value(i) + (fallback - from.value(i)) * x);
    return result;
}

// Scales rest at 1 and offsets at 0, hence the different fallbacks.
DockMagnification::Pose blend(const DockMagnification::Pose& from, const DockMagnification::Pose& to,
                              double x) {
    DockMagnification::Pose result;
    result.scales = blend(from.scales, to.scales, 1, x);
    result.offsets = blend(from.offsets, to.offsets, 0, x);
    result.leading = from.leading + (to.leading - from.leading) * x;
    result.trailing = from.trailing + (to.trailing - from.trailing) * x;
    return result;
}

ContentRect contentRect(const QRectF& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QRectF qRect(const ContentRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// The steady clock does not follow changes to the system time, so the differences between two
// readings stay usable as elapsed time.
double poseClockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The search begins at the widget itself, so a stage passed in is its own answer.
MagnificationStage* magnificationStage(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* stage = qobject_cast<MagnificationStage*>(const_cast<QWidget*>(w))) return stage;
    return nullptr;
}

// The nearest stage or property ends the search, whatever it yields: a property that holds some
// other kind of object gives null, and no ancestor further up is asked.
DockMagnification* dockMagnification(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* stage = qobject_cast<const MagnificationStage*>(w)) return stage->model();
        const QVariant value = w->property(kModelProperty);
        if (value.isValid()) return qobject_cast<DockMagnification*>(value.value<QObject*>());
    }
    return nullptr;
}

void setDockMagnificationScope(QWidget* widget, const QString& scope) {
    widget->setProperty(kScopeProperty, scope);
}

// A scope that was set to an empty string still ends the search, which lets a subtree opt out of
// an outer scope.
QString dockMagnificationScope(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kScopeProperty);
        if (value.isValid()) return value.toString();
    }
    return {};
}

// Content floated by the stage no longer has its slot among its parents, so the walk also stores
// the full ID on the content as a property. Both routes give the same ID.
QString dockMagnificationID(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* slot = qobject_cast<const MagnificationSlot*>(w)) return slot->fullId();
        const QVariant value = w->property(kIdProperty);
        if (value.isValid()) return value.toString();
    }
    return {};
}

// A promise by a plain container that it paints nothing of its own. holdBackBlank relies on it to
// switch off the widget's updates, so a wrong promise leaves its drawing out of date.
void setDrawsNothingItself(QWidget* widget, bool nothing) {
    widget->setProperty(kDrawsNothingProperty, nothing);
}

// One thing that a layer draws in place of its source widget. The source and the layer are guarded
// pointers because either may be destroyed between two syncs; place skips such an entry.
struct MagnificationStage::Placement {
    enum class Kind { surface, artwork, indicator };
    Kind kind;
    QPointer<QWidget> source;
    // In the content's coordinates, without any magnification; the clip uses the same coordinates.
    ContentRect resting;
    QString id;
    std::optional<ContentRect> clip;
    double opacity = 1;
    QPointer<Layer> layer;
    QRectF drawn;  // in the stage, as last placed
};

// Collects the result of one traversal, so that the placements in use stay untouched until their
// layers have been handed over.
struct MagnificationStage::Walk {
    struct SlotEntry {
        QPointer<MagnificationSlot> slot;
        ContentRect resting;
    };
    std::vector<DockMagnificationNode> nodes;
    std::vector<std::unique_ptr<Placement>> placements;
    // Slots the stage may float. Those inside a clipping ancestor are left out, though they still
    // count as nodes.
    std::vector<SlotEntry> slotEntries;
};

MagnificationStage::MagnificationStage(QWidget* parent) : QWidget(parent), now_(poseClockSeconds) {
    frameTimer_ = new QTimer(this);
    frameTimer_->setInterval(16);
    connect(frameTimer_, &QTimer::timeout, this, &MagnificationStage::advanceAnimation);
    poseFrame_ = new QTimer(this);
    poseFrame_->setSingleShot(true);
    poseFrame_->setTimerType(Qt::PreciseTimer);
    // A spring started in the meantime places the pose itself, so a late timeout has nothing left
    // to do.
    connect(poseFrame_, &QTimer::timeout, this, [this] {
        if (model_ && !animation_) placePose();
    });
    poseRests_ = new QTimer(this);
    poseRests_->setSingleShot(true);
    // Two frames, 34 ms after rounding up. placePose restarts the timer each time, so it fires
    // only once no pose has been placed for that long.
    poseRests_->setInterval(int(std::ceil(2 * kFrameSeconds * 1000)));
    connect(poseRests_, &QTimer::timeout, this, &MagnificationStage::settle);
}

void MagnificationStage::setPoseRestDelay(int milliseconds) {
    poseRests_->setInterval(milliseconds);
}

bool MagnificationStage::isSettling() const {
    return poseRests_->isActive();
}

// While the pose moves, shifts too small to see may go undrawn; this pass brings the layers to
// their exact places. During a spring it is left out, because the spring's last step does the
// same.
void MagnificationStage::settle() {
    poseRests_->stop();
    if (model_ && !animation_) place(Redraw::moved);
}

MagnificationStage::~MagnificationStage() {
    // Sources among the stage's own descendants are destroyed after this body has run; their
    // destruction must not reach the bar sizes, which are gone by then.
    for (const auto& [source, size] : barSizes_) QObject::disconnect(source, nullptr, this, nullptr);
    // Floated participants go back to their slots, which own them, and paint as before.
    for (const auto& slot : floatedSlots_)
        if (slot) slot->settle();
    // Views inside the stage may outlive it if they are moved elsewhere, so their updates are
    // switched on again.
    for (const auto& view : heldBack_)
        if (view) view->setUpdatesEnabled(true);
}

// Takes over the new model's pose at once, without a spring from the old model's pose. With no
// model the next sync sends the floated participants back to their slots and removes the layers.
void MagnificationStage::setModel(DockMagnification* model) {
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) connect(model_, &DockMagnification::poseChanged, this, &MagnificationStage::poseDidChange);
    painted_ = model_ ? model_->pose() : DockMagnification::Pose{};
    animation_.reset();
    poseFrame_->stop();
    poseRests_->stop();
    scheduleSync();
}

void MagnificationStage::setSurfacesClipped(bool clipped) {
    if (clipped == surfacesClipped_) return;
    surfacesClipped_ = clipped;
    place();
}

// Without a value, place derives the origin from the content's position in the window and the
// backing scale.
void MagnificationStage::setContentPixelOrigin(std::optional<QPointF> pixel) {
    if (pixel == contentPixelOrigin_) return;
    contentPixelOrigin_ = pixel;
    place();
}

void MagnificationStage::setContent(QWidget* content) {
    content_ = content;
    scheduleSync();
}

// Gathers any number of requests into one sync on the next turn of the event loop, so a layout
// pass that moves many widgets costs one walk. If syncNow is called directly first, it clears the
// flag and the queued call does nothing.
void MagnificationStage::scheduleSync() {
    if (syncPending_) return;
    syncPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (syncPending_) syncNow();
        },
        Qt::QueuedConnection);
}

void MagnificationStage::watch(QWidget* widget) {
    // Installing again only moves the filter to the front.
    widget->installEventFilter(this);
}

bool MagnificationStage::eventFilter(QObject* watched, QEvent* event) {
    // Events of the pointer's window go to the pointer handling alone and do not lead to a sync.
    // Returning true stops the original event when retargetPointer has dealt with it.
    if (watched == pointerWindow_) {
        // A copy moved onto the view drawn under the pointer was noted as the event it stands for.
        if (retargeting_) return QWidget::eventFilter(watched, event);
        notePointer(event);
        if (retargetPointer(event)) return true;
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // A participant the stage floats along the dock changes nothing the views report.
            if (!placing_) scheduleSync();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::LayoutRequest:
            scheduleSync();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

bool MagnificationStage::event(QEvent* event) {
    // A floated participant asks its stage, its parent now, to lay it out again: its slot passes
    // the request on to the layout it sits in.
    if (event->type() == QEvent::LayoutRequest)
        for (const auto& slot : floatedSlots_)
            if (slot) slot->updateGeometry();
    return QWidget::event(event);
}

void MagnificationStage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scheduleSync();
}

// The order matters: the walk sets IDs and the magnified flags, the model receives the nodes
// before place asks it for frames, and place floats the slots before they are stacked.
void MagnificationStage::syncNow() {
    syncPending_ = false;
    Walk w;
    if (content_ && (content_ == this || isAncestorOf(content_))) {
        watch(content_);
        walk(content_, QPointF(0, 0), w);
    }
    // Layers of things still present are reused.
    std::unordered_map<QWidget*, QPointer<Layer>> layers;
    for (auto& placement : placements_)
        if (placement->source && placement->layer) layers[placement->source] = placement->layer;
    for (auto& placement : w.placements) {
        // A layer stays with its source widget across syncs. Taking each match out of the map
        // leaves just the layers whose sources are gone, and those are deleted below.
        if (auto found = layers.find(placement->source); found != layers.end()) {
            placement->layer = found->second;
            layers.erase(found);
        } else {
            placement->layer = new Layer(this, placement->source);
        }
    }
    for (auto& [source, layer] : layers) delete layer.data();
    placements_ = std::move(w.placements);

    std::vector<QPointer<MagnificationSlot>> floated;
    for (const auto& entry : w.slotEntries) {
        if (!entry.slot) continue;
        entry.slot->resting_ = QPointF(entry.resting.x, entry.resting.y);
        if (model_) floated.push_back(entry.slot);
    }
    // Slots missing from the new list take their content back. Without a model the list is empty,
    // so that applies to all of them.
    for (const auto& slot : floatedSlots_)
        if (slot && std::find(floated.begin(), floated.end(), slot) == floated.end()) slot->settle();
    floatedSlots_ = std::move(floated);

    if (!model_) w.nodes.clear();
    // The callback comes before the model because the nodes are moved out of the walk on the next
    // line.
    if (onNodes) onNodes(w.nodes);
    if (model_) model_->setNodes(std::move(w.nodes));
    place();

    // Stacking: surfaces behind everything, in their views' order (a bar's plate below the effects
    // drawn over it), floated participants above the content, then the artworks and running
    // indicators above the participants. Each lowered layer goes beneath the ones before it, so
    // the last surface is lowered first.
    for (auto it = placements_.rbegin(); it != placements_.rend(); ++it)
        if ((*it)->kind == Placement::Kind::surface) (*it)->layer->lower();
    for (const auto& slot : floatedSlots_)
        if (slot && slot->isFloating()) slot->content()->raise();
    for (auto kind : {Placement::Kind::artwork, Placement::Kind::indicator})
        for (auto& p : placements_)
            if (p->kind == kind) p->layer->raise();
    holdBackBlankViews();
}

// Switches off updates for views whose whole subtree paints nothing, as their drawing is done by
// layers. Only the difference from the last sync is applied, since switching updates on again
// makes Qt repaint the widget.
void MagnificationStage::holdBackBlankViews() {
    std::vector<QPointer<QWidget>> blank;
    for (QObject* object : children())
        if (auto* child = qobject_cast<QWidget*>(object); child && !dynamic_cast<Layer*>(child))
            holdBackBlank(child, blank);
    for (const auto& view : heldBack_)
        if (view && std::find(blank.begin(), blank.end(), view) == blank.end()) view->setUpdatesEnabled(true);
    for (const auto& view : blank)
        if (std::find(heldBack_.begin(), heldBack_.end(), view) == heldBack_.end())
            view->setUpdatesEnabled(false);
    heldBack_ = std::move(blank);
}

// Returns whether the widget and everything below it paint nothing. The children have to agree
// because Qt disables updates for a whole subtree: one painting child must keep all its ancestors
// enabled.
bool MagnificationStage::holdBackBlank(QWidget* widget, std::vector<QPointer<QWidget>>& blank) {
    // A window paints into its own surface, so it does not keep its parent from being blank.
    if (widget->isWindow()) return true;
    if (widget->isHidden()) {
        // The sync's walk watches what is shown; a view shown later asks for a sync, and until then
        // paints nothing.
        watch(widget);
        return true;
    }
    bool nothing = !widget->autoFillBackground() && !widget->testAttribute(Qt::WA_StyledBackground);
    // Magnified views leave the painting to their layers. A slot counts as blank by its type,
    // while any other widget needs the property that says so.
    if (auto* artwork = qobject_cast<MagnificationArtwork*>(widget))
        nothing = nothing && artwork->magnified_;
    else if (auto* indicator = qobject_cast<MagnificationRunningIndicator*>(widget))
        nothing = nothing && indicator->magnified_;
    else if (auto* surface = qobject_cast<MagnificationSurface*>(widget))
        nothing = nothing && surface->magnified_;
    else if (!qobject_cast<MagnificationSlot*>(widget))
        nothing = nothing && widget->property(kDrawsNothingProperty).toBool();
    for (QObject* object : widget->children())
        if (auto* child = qobject_cast<QWidget*>(object)) nothing = holdBackBlank(child, blank) && nothing;
    if (nothing) blank.emplace_back(widget);
    return nothing;
}

// Goes through the shown widgets depth first, adding up positions from the content's origin. The
// inherited scope, ID, clip and opacity are passed by value, so what one branch changes does not
// reach its siblings.
void MagnificationStage::walk(QWidget* widget, QPointF origin, Walk& w) {
    struct Frame {
        QString scope;
        QString id;
        std::optional<ContentRect> clip;
        double opacity = 1;
    };
    std::function<void(QWidget*, QPointF, Frame)> visit = [&](QWidget* parent, QPointF parentOrigin,
                                                              Frame frame) {
        const QVariant scope = parent->property(kScopeProperty);
        if (scope.isValid()) frame.scope = scope.toString();
        for (QObject* object : parent->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isHidden() || child->isWindow()) continue;
            watch(child);
            const QPointF at = parentOrigin + QPointF(child->pos());
            const ContentRect resting{at.x(), at.y(), double(child->width()), double(child->height())};
            if (auto* slot = qobject_cast<MagnificationSlot*>(child)) {
                const QVariant childScope = slot->property(kScopeProperty);
                const QString scopeHere = childScope.isValid() ? childScope.toString() : frame.scope;
                // An ID is prefixed by its scope: slot "mail" in scope "left" becomes "left/mail".
                // This lets two scopes use the same slot ID without sharing a pose entry.
                slot->fullId_ = scopeHere.isEmpty() ? slot->id_ : scopeHere + "/" + slot->id_;
                w.nodes.push_back({slot->fullId_.toStdString(), slot->role_, resting});
                // Content inside a clip stays in its slot, because floating it up to the stage
                // would take it out of the ancestor that clips it.
                if (!frame.clip) w.slotEntries.push_back({slot, resting});
                if (QWidget* content = slot->content(); content && !content->isHidden()) {
                    content->setProperty(kIdProperty, slot->fullId_);
                    watch(content);
                    // Positions go on from the slot and not from the content's own pos(), which is
                    // in the stage's coordinates once the content floats. Opacities multiply: a
                    // slot at 0.5 within another at 0.5 gives 0.25.
                    visit(content, at,
                          Frame{scopeHere, slot->fullId_, frame.clip, frame.opacity * slot->opacity_});
                }
                continue;
            }
            auto place = [&](Placement::Kind kind, const QString& id) {
                auto p = std::make_unique<Placement>();
                p->kind = kind;
                p->source = child;
                p->resting = resting;
                p->id = id;
                p->clip = frame.clip;
                p->opacity = frame.opacity;
                w.placements.push_back(std::move(p));
            };
            if (auto* artwork = qobject_cast<MagnificationArtwork*>(child)) {
                // An artwork needs both a model and an enclosing slot, whose ID picks its scale
                // and offset. Otherwise it gets no placement, and the update lets it repaint under
                // its new flag.
                artwork->magnified_ = model_ && !frame.id.isEmpty();
                if (artwork->magnified_) place(Placement::Kind::artwork, frame.id);
                artwork->update();
                continue;
            }
            if (auto* indicator = qobject_cast<MagnificationRunningIndicator*>(child)) {
                indicator->magnified_ = model_ && !frame.id.isEmpty();
                // The layer may be drawn away from the resting place, so the widget lets mouse
                // events through there while it is magnified.
                indicator->setAttribute(Qt::WA_TransparentForMouseEvents, indicator->magnified_);
                if (indicator->magnified_) place(Placement::Kind::indicator, frame.id);
                indicator->update();
                continue;
            }
            if (auto* surface = qobject_cast<MagnificationSurface*>(child)) {
                // Unlike artworks, a surface needs no slot: its frame comes from the model's bar
                // and not from an entry under an ID.
                surface->magnified_ = model_ != nullptr;
                surface->setAttribute(Qt::WA_TransparentForMouseEvents, surface->magnified_);
                if (surface->magnified_) place(Placement::Kind::surface, frame.id);
                surface->update();
                continue;
            }
            Frame next = frame;
            if (auto* clip = qobject_cast<DockNotchClip*>(child); clip && clip->isClipping())
                next.clip = frame.clip
                                ? std::optional(contentRect(qRect(*frame.clip).intersected(qRect(resting))))
                                : std::optional(resting);
            visit(child, at, next);
        }
    };
    visit(widget, origin, Frame{});
}

// Applies the painted pose to the last sync's results without walking the widgets again. It first
// moves the floated participants, then gives each layer its frame, and last updates the outline of
// what the dock covers.
void MagnificationStage::place(Redraw redraw) {
    if (!content_) return;
    const QPointF contentOrigin = content_ == this ? QPointF() : QPointF(content_->mapTo(this, QPoint(0, 0)));
    const bool horizontal = model_ ? model_->isHorizontal() : true;
    {
        // Moving participants sends Move and Resize events to the stage's own filter. The flag
        // keeps them from scheduling a sync for each pose, and restoring the earlier value keeps
        // nested calls correct.
        const bool outer = std::exchange(placing_, true);
        bool moved = false;
        for (const auto& slot : floatedSlots_) {
            if (!slot || !slot->content()) continue;
            const double o = painted_.offsets.valueOr(slot->fullId().toStdString(), 0);
            const QPointF resting = slot->resting_;
            // Widgets sit on whole points; the artworks above carry the exact shift.
            const QPointF at = resting + contentOrigin +
                               (horizontal ? QPointF(std::round(o), 0) : QPointF(0, std::round(o)));
            const QRect before = slot->content()->geometry();
            slot->floatIn(this, QRect(at.toPoint(), slot->size()));
            moved = moved || slot->content()->geometry() != before;
        }
        placing_ = outer;
        watchPointerWindow();
        // The drawn frames decide which view a point reaches: they change with every pose.
        if (moved || painted_ != pointerPose_) {
            pointerPose_ = painted_;
            findPointerAgain();
        }
    }
    if (!model_) return;
    const auto window = model_->window();
    const double backingScale = window ? window->backingScaleFactor : 1;
    // The movement a layer may disregard, in points: a quarter of a device pixel while the pose
    // moves, so 0.125 at scale 2, none for an exact placement, and -1, which no distance can fall
    // under, when all is to be redrawn.
    const double tolerance = redraw == Redraw::all            ? -1
                             : redraw == Redraw::visiblyMoved ? 0.25 / std::max(backingScale, 1.0)
                                                              : 0;
    // Where the content lies in the window, and in its device pixels.
    const QPointF inWindow = contentOrigin + QPointF(mapTo(this->window(), QPoint(0, 0)));
    const QPointF pixelOrigin = contentPixelOrigin_.value_or(inWindow * backingScale);
    const auto inPixels = [&](const ContentRect& r) {
        return QRectF((QPointF(r.x, r.y) + inWindow) * backingScale,
                      QSizeF(r.width, r.height) * backingScale);
    };
    // What the dock draws: its plate, when there is one to see, and its elements as they are posed.
    const DockState& dock = model_->state();
    const bool plateShown = dock.isLiquidGlassActive() || dock.backgroundOpacity() > 0.01;
    QRegion outline;
    // Elements count with their full rectangles, hence the radius of 0. Containers are left out,
    // as they would fill the gaps between the elements they hold.
    for (const auto& node : model_->nodes())
        if (node.role != DockMagnificationRole::container)
            outline += roundedRectPixels(inPixels(model_->nodeFrame(node, &painted_)), 0);
    for (const auto& p : placements_) {
        if (!p->source || !p->layer) continue;
        const std::string id = p->id.toStdString();
        ContentRect frame = p->resting;
        MagnifiedPainter paint;
        double bleed = 0;
        std::optional<double> cornerRadius;
        bool banded = true;
        switch (p->kind) {
            case Placement::Kind::surface: {
                auto* surface = static_cast<MagnificationSurface*>(p->source.data());
                const QSizeF size = surface->surfaceSize();
                frame = magnified::surfaceDrawFrame(
                    p->resting, model_->surfaceFrame({size.width(), size.height()}, &painted_));
                paint = surface->paint_;
                bleed = surface->bleed();
                banded = !surface->isPaintedInOnePass();
                if (surfacesClipped_) {
                    // The bar's corners: 0.32 of the icon size.
                    bleed = 0;
                    cornerRadius = 0.32 * model_->state().iconSize();
                    // Unblended, a pixel the bar covers only in part is drawn dark: a bar as long as a
                    // clock of fractional length would end in a dark line. Its sides lie on whole
                    // pixels of the window.
                    const auto whole = [&](double at, double from, double pixel) {
                        // Rounds a position to a whole device pixel and converts it back to
                        // content points. With scale 2 and both origins at 0, 10.3 becomes 20.6
                        // pixels, then 21, and returns as 10.5.
                        return std::round(at * backingScale + pixel) / backingScale - from;
                    };
                    const double left = whole(frame.minX(), inWindow.x(), pixelOrigin.x());
                    const double top = whole(frame.minY(), inWindow.y(), pixelOrigin.y());
                    // The size is the distance between two rounded sides. Rounding the width by
                    // itself could leave the right side between pixels.
                    frame = {left, top, whole(frame.maxX(), inWindow.x(), pixelOrigin.x()) - left,
                             whole(frame.maxY(), inWindow.y(), pixelOrigin.y()) - top};
                }
                // The outline is kept in device pixels, so the radius is scaled too: icon size 50
                // at scale 2 gives 32.
                if (plateShown)
                    outline += roundedRectPixels(inPixels(frame), 0.32 * dock.iconSize() * backingScale);
                break;
            }
            case Placement::Kind::artwork: {
                auto* artwork = static_cast<MagnificationArtwork*>(p->source.data());
                const double scale = painted_.scales.valueOr(id, 1);
                frame =
                    magnified::artworkFrame(p->resting, scale, painted_.offsets.valueOr(id, 0),
                                            model_->growth.anchor, model_->state().iconSize(), horizontal);
                paint = artwork->painter();
                // The margin around the artwork grows with it, so 4 points become 6 at scale 1.5,
                // but it does not shrink below its resting size.
                bleed = artwork->bleed() * std::max(scale, 1.0);
                banded = !artwork->isPaintedInOnePass();
                break;
            }
            case Placement::Kind::indicator: {
                auto* indicator = static_cast<MagnificationRunningIndicator*>(p->source.data());
                const double o = painted_.offsets.valueOr(id, 0);
                // An indicator follows its icon along the dock but keeps its size and its distance
                // from the edge. The correction then puts the shift on whole device pixels.
                const Point shift = horizontal ? Point{o, 0} : Point{0, o};
                const Point correction = magnified::runningIndicatorCorrection(shift, backingScale);
                frame.x += shift.x + correction.x;
                frame.y += shift.y + correction.y;
                paint = indicator->paint_;
                break;
            }
        }
        std::optional<QRectF> clip;
        if (p->clip) clip = qRect(*p->clip).translated(contentOrigin);
        // Frames are turned from the content's coordinates into the stage's, where the layers
        // live. drawnFrame answers with this value until the next placement.
        p->drawn = qRect(frame).translated(contentOrigin);
        p->layer->setTarget(std::move(paint), p->drawn, clip, bleed, cornerRadius, p->opacity, banded,
                            tolerance);
    }
    if (outline != outline_) {
        // Stored before the callback, so a listener that asks for the outline already gets the new
        // one. An unchanged outline is not announced.
        outline_ = outline;
        if (onOutline) onOutline();
    }
    emit placed();
}

// Keeps one size per source and combines them by taking the largest width and the largest height
// separately: 300 x 40 and 200 x 60 give 300 x 60. The callback runs only when that result
// changes.
void MagnificationStage::reportRestingBarSize(const QObject* source, QSizeF size) {
    if (!source) return;
    // Connected just once per source, while it has no entry yet. The handler uses the pointer
    // purely as a key, since the object is already being destroyed.
    if (barSizes_.find(source) == barSizes_.end())
        connect(source, &QObject::destroyed, this, [this, source] { barSizes_.erase(source); });
    barSizes_[source] = size;
    QSizeF combined;
    for (const auto& [from, reported] : barSizes_) combined = combined.expandedTo(reported);
    if (combined == combinedBarSize_) return;
    combinedBarSize_ = combined;
    if (onBarSize) onBarSize(combined);
}

std::optional<QRectF> MagnificationStage::drawnFrame(const QWidget* source) const {
    for (const auto& p : placements_)
        if (p->source == source) return p->drawn;
    return std::nullopt;
}

void MagnificationStage::redraw(const QWidget* source) {
    for (const auto& p : placements_)
        if (p->source == source && p->layer) p->layer->redraw();
}

void MagnificationStage::redrawInside(const QWidget* source) {
    for (const auto& p : placements_)
        if (p->source == source && p->layer) p->layer->updateFrame();
}

// Without parts the whole frame is repainted. The painting flag is put back to its earlier value,
// not to false, so a call from within another repaint does not end the outer one's mark.
void MagnificationStage::redrawFrame(const QWidget* source, const std::optional<std::vector<QRectF>>& parts) {
    const bool nested = std::exchange(paintingFrame_, true);
    for (const auto& p : placements_) {
        if (p->source != source || !p->layer) continue;
        if (parts)
            p->layer->repaintFrame(*parts);
        else
            p->layer->repaintFrame();
    }
    paintingFrame_ = nested;
}

// Repaints a view at once, with the nearest stage above it marked as painting a frame. Without a
// stage, or while the view is hidden, it falls back to an ordinary queued update; a null view is
// ignored.
void MagnificationStage::repaintFrame(QWidget* view, const QRect& area) {
    MagnificationStage* stage = nullptr;
    for (QWidget* w = view ? view->parentWidget() : nullptr; w && !stage; w = w->parentWidget())
        stage = qobject_cast<MagnificationStage*>(w);
    if (!stage || !view->isVisible()) {
        if (view) view->update(area);
        return;
    }
    const bool nested = std::exchange(stage->paintingFrame_, true);
    view->repaint(area);
    stage->paintingFrame_ = nested;
}

// Chooses how a new pose reaches the screen: a spring when the dock becomes engaged or disengaged,
// otherwise a placement now or at the end of the current frame. With reduced motion, arrival and
// departure take the second way as well.
void MagnificationStage::poseDidChange() {
    if (!model_) return;
    const auto& target = model_->pose();
    const bool arrivingOrLeaving = target.isEngaged() != painted_.isEngaged();
    if (arrivingOrLeaving && !reduceMotion_) {
        poseFrame_->stop();
        // Starts from what is painted, not from the model's previous pose, so a pointer that
        // leaves halfway through the arrival turns the motion round without a jump.
        animation_ = Animation{painted_, now_()};
        frameTimer_->start();
        advanceAnimation();
        return;
    }
    // While the spring runs it heads for the newest pose.
    if (animation_) return;
    // The pointer moves far more often than the screen shows a frame (a motion event every few
    // milliseconds): a pose within a frame of the last one waits for that frame's end, and the
    // newest pose by then is the one placed.
    if (poseFrame_->isActive()) return;
    // The first pose has no predecessor and counts as a full frame later, so it is placed at once.
    const double since = posePlacedAt_ ? now_() - *posePlacedAt_ : kFrameSeconds;
    // Motion at about the screen's rate comes a little early as often as late: one in the frame's
    // last quarter is placed now, not after a wake-up of its own a millisecond or two later.
    if (since >= kFrameSeconds * 0.75 || since < 0) {
        placePose();
        return;
    }
    // Waits for the rest of the frame, rounded up: 5 ms after the last placement, 11.67 ms remain
    // and the timer gets 12. At least 1 ms keeps it from firing immediately.
    poseFrame_->start(std::max(1, int(std::ceil((kFrameSeconds - since) * 1000))));
}

bool MagnificationStage::isPoseWaiting() const {
    return poseFrame_->isActive();
}

// Needs a model, which its callers check. It reads the pose afresh, so a wait ends with the newest
// one, and restarts the rest timer that leads to settle.
void MagnificationStage::placePose() {
    painted_ = model_->pose();
    posePlacedAt_ = now_();
    place(Redraw::visiblyMoved);
    poseRests_->start();
}

void MagnificationStage::advanceAnimation() {
    if (!animation_ || !model_) {
        frameTimer_->stop();
        animation_.reset();
        return;
    }
    const double now = now_();
    const double x = springProgress(std::max(now - animation_->start, 0.0));
    // Less than a thousandth of the way remains. The last step takes the model's pose itself and
    // not a blend, which also drops the keys that were only easing out.
    const bool done = 1 - x < 1e-3;
    if (done) {
        animation_.reset();
        frameTimer_->stop();
        painted_ = model_->pose();
    } else {
        // The target is read again at each step, so pose changes during the spring are followed
        // without restarting it.
        painted_ = blend(animation_->from, model_->pose(), x);
    }
    // A step of the spring is a frame of the pose too; its last places everything exactly.
    posePlacedAt_ = now;
    place(done ? Redraw::moved : Redraw::visiblyMoved);
}

// Passes mouse events on to the content, since floated participants are now children of the stage
// and what they ignore arrives here. The guard is needed because Qt offers an event the content
// ignores to its parents, the stage among them, which would forward it again without end.
void MagnificationStage::forwardMouse(QMouseEvent* event) {
    static bool forwarding = false;
    if (forwarding || !content_ || content_ == this) return event->ignore();
    // Only presses on floated participants belong to the content; the margins reach no view.
    const QPoint at = event->position().toPoint();
    bool onParticipant = false;
    for (const auto& slot : floatedSlots_)
        if (slot && slot->content() && slot->content()->geometry().contains(at)) onParticipant = true;
    // Only a press is refused outside the participants. Moves and releases still go through, so a
    // drag that began on a participant can leave it and end properly.
    if (!onParticipant && event->type() == QEvent::MouseButtonPress) return event->ignore();
    const QPointF local = content_->mapFrom(this, event->position().toPoint());
    QMouseEvent forwarded(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
                          event->modifiers());
    forwarding = true;
    QCoreApplication::sendEvent(content_, &forwarded);
    forwarding = false;
    // Hands the content's verdict back, so an event it ignored goes on to the stage's own parents.
    event->setAccepted(forwarded.isAccepted());
}

void MagnificationStage::mousePressEvent(QMouseEvent* event) {
    forwardMouse(event);
}

void MagnificationStage::mouseMoveEvent(QMouseEvent* event) {
    forwardMouse(event);
}

void MagnificationStage::mouseReleaseEvent(QMouseEvent* event) {
    forwardMouse(event);
}

}  // namespace wharfside
