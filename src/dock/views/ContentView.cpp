/*
 * Keeps the widgets of a dock in step with its items and state, and lays them out as a plain bar,
 * a notch surface or an empty plate. Changes of the model or state lead to a rebuild: it reuses or
 * replaces the element views, picks the layout and then places the slots. One content widget holds
 * the slots and is handed from layout to layout, while an artwork layer lies over everything.
 * Single property writes take a shorter path that updates the drag handle or the notch fold.
 * Signals and event filters bring in the rest: widget sizes, window moves, right clicks and drags
 * that begin on an element.
 */
#include "dock/views/ContentView.h"
#include "dock/views/ContentViewLayers.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockStackLayout.h"
#include "dock/layout/NotchDockLayout.h"
#include "dock/layout/NotchFoldAnimator.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/settings/DockQuickMenu.h"
#include "dock/views/CollapseControls.h"
#include "dock/views/EmptyDockPlate.h"
#include "dock/views/IconView.h"
#include "dock/views/PaintColor.h"
#include "dock/views/WidgetMenu.h"
#include "dock/views/WidgetView.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockState.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {

using DockContentRules::Slot;

// The order matters: the controls' slots go into content_, and rebuild() uses the controls, the
// artwork layer and the fold animator, so all of them are made first. Model, state and context are
// kept by reference and have to outlive the view.
ContentView::ContentView(DockItemsModel& itemsModel, DockState& dockState, DockContext& context,
                         QWidget* parent)
    : QWidget(parent),
      itemsModel_(itemsModel),
      dockState_(dockState),
      context_(context),
      services_(context.services),
      dragDropHandler_(itemsModel, &dockState, context) {
    setAcceptDrops(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    content_ = new QWidget(this);
    collapseButton_ = new CollapseButton(dockState_, [this] { toggleCollapse(); });
    // What goes into content_ is the magnification slot made for the control. Layout code later
    // finds that slot again through participant().
    magnificationParticipant(collapseButton_, "collapse", DockMagnificationRole::fixed)->setParent(content_);
    dragHandle_ = new DragHandle(dockState_);
    magnificationParticipant(dragHandle_, "dragHandle", DockMagnificationRole::fixed)->setParent(content_);
    artwork_ = new ArtworkLayer(*this);
    // The animator calls back here as its values change; applyNotchFold() then reads them and
    // moves the slots.
    notchFold_ = std::make_unique<NotchFoldAnimator>(context_.scheduler(), [this] { applyNotchFold(); });
    connect(&itemsModel_, &DockItemsModel::elementsChanged, this, &ContentView::rebuild);
    connect(&dockState_, &DockState::changed, this, &ContentView::rebuild);
    // Comes besides the changed signal above: this one names the property, so that stateWritten()
    // can react to it alone.
    connect(&dockState_, &DockState::propertyWritten, this,
            [this](DockState::Property property) { stateWritten(static_cast<int>(property)); });
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &ContentView::updateDragHandleCenter);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ContentView::updateDragHandleCenter);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ContentView::updateDragHandleCenter);
    // A right click on the dock itself opens the dock's quick menu: the window's own menu, which
    // also raises a desktop-widget dock, or a menu of its own for views without a window.
    connect(this, &ContentView::quickMenuRequested, this, [this](QPoint globalPosition) {
        if (auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock()))
            window->rightMouseDown({platform::ScreenGeometry::current().pointerToGlobal(globalPosition)});
        else
            DockQuickMenuContent::popUp(dockState_, globalPosition, context_);
    });
    connect(this, &ContentView::widgetMenuRequested, this,
            [this](const AnyDockWidget& widget, QPoint globalPosition) {
                WidgetMenu(widget, itemsModel_, dockState_, context_).popUp(globalPosition);
            });
    rebuild();
    if (auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock())) {
        // The host refers to this view, and the window is handed a share of it, so the destructor
        // detaches it.
        windowHost_ = std::make_shared<WindowHost>(*this, window);
        window->setContentHost(windowHost_);
        // A right click where the canvas lets clicks through to the dock window may still be on a
        // widget: this filter, installed after the window's own, sees the click first.
        dockWindowWidget_ = window->platformWindow().widget();
        if (dockWindowWidget_) dockWindowWidget_->installEventFilter(this);
    }
}

ContentView::~ContentView() {
    // The window may hold its share of the host longer than this view lives; detaching cuts the
    // host's tie to it.
    if (windowHost_) windowHost_->detach();
}

DockCanvasController::ContentFactory ContentView::canvasContent() {
    return [](DockItemsModel& itemsModel, DockState& dockState, CustomWindow& window) -> QWidget* {
        // Made without a parent, so ownership passes to whoever calls the factory.
        return new ContentView(itemsModel, dockState, window.context());
    };
}

// Derived values.

bool ContentView::shouldShowDragHandle() const {
    return DockContentRules::shouldShowDragHandle(dockState_);
}

bool ContentView::shouldShowButtonFirst() const {
    return DockContentRules::shouldShowButtonFirst(dockState_);
}

bool ContentView::shouldShowDragHandleFirst() const {
    return DockContentRules::shouldShowDragHandleFirst(dockState_, dragHandleCenter_);
}

DockContentRules::Alignment ContentView::collapseAlignment() const {
    return DockContentRules::collapseAlignment(dockState_);
}

bool ContentView::needsAutohideTracking() const {
    return DockContentRules::needsAutohideTracking(dockState_);
}

DockContentRules::MainContent ContentView::mainContent() const {
    return DockContentRules::mainContent(dockState_, itemsModel_.elements().size());
}

std::vector<Slot> ContentView::slotOrder() const {
    // A notch dock shows its elements alone: without their slots here, the collapse button and the
    // drag handle get hidden in layoutSlots().
    if (mainContent() == DockContentRules::MainContent::notch) return {Slot::elements};
    return DockContentRules::dockSlots(dockState_, dragHandleCenter_);
}

// Views.

IconView* ContentView::itemView(const Uuid& id) const {
    // Null for an unknown id, for a view that is already gone, and for an element that is a widget
    // rather than an icon.
    auto it = elementViews_.find(id);
    return it == elementViews_.end() ? nullptr : qobject_cast<IconView*>(it->second.view.data());
}

WidgetView* ContentView::widgetView(const Uuid& id) const {
    auto it = elementViews_.find(id);
    return it == elementViews_.end() ? nullptr : qobject_cast<WidgetView*>(it->second.view.data());
}

// The visible widgets in stacking order. contentSize() measures this list and layoutSlots() places
// it, so both always speak of the same widgets. Flexible space adds nothing, and with the empty
// plate the list is empty.
std::vector<QWidget*> ContentView::slotWidgets() const {
    std::vector<QWidget*> widgets;
    if (mainContent() == DockContentRules::MainContent::emptyPlate) return widgets;
    for (Slot slot : slotOrder()) {
        switch (slot) {
            case Slot::dragHandle:
                widgets.push_back(dragHandle_);
                break;
            case Slot::collapseButton:
                widgets.push_back(collapseButton_);
                break;
            case Slot::elements:
                for (const auto& id : elementOrder_)
                    if (auto it = elementViews_.find(id); it != elementViews_.end() && it->second.view)
                        widgets.push_back(it->second.view);
                break;
            case Slot::flexibleSpace:
                break;
        }
    }
    return widgets;
}

MagnificationSlot* ContentView::participant(const QWidget* view) {
    return magnificationSlotOf(view);
}

// Building and laying out.

void ContentView::rebuild() {
    // Views first: the layout step at the end looks them up by id. The notch layout is settled
    // before it too, since spacing and placement depend on whether there is one.
    syncElementViews();
    ensureNotchLayout(mainContent() == DockContentRules::MainContent::notch);
    const bool plate = mainContent() == DockContentRules::MainContent::emptyPlate;
    if (plate && !emptyPlate_) {
        emptyPlate_ = new EmptyDockPlate(
            dockState_, [this] { showAddItemsPanel(); }, this);
        emptyPlate_->show();
    } else if (!plate && emptyPlate_) {
        // Goes through discard() because the plate's own click may have led here, by adding the
        // first item.
        discard(emptyPlate_);
        emptyPlate_ = nullptr;
    }
    updateDragHandleVisibility();
    layoutSlots();
}

void ContentView::setMagnification(DockMagnification* magnification) {
    // Remembered as well as passed on, so that icons made later in syncElementViews() get it too.
    magnification_ = magnification;
    for (auto& [id, element] : elementViews_)
        if (auto* icon = qobject_cast<IconView*>(element.view.data())) icon->setMagnification(magnification);
}

void ContentView::discard(QWidget* view) {
    // Views may be discarded from inside their own handlers (a remove action), so they go later,
    // and with this view at the latest: they still read its dock state.
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
    // Covers the case where this view dies before the deferred deletion runs. The view itself is
    // the connection's context, so if it is deleted first the connection goes with it and nothing
    // is deleted twice.
    connect(this, &QObject::destroyed, view, [view] { delete view; });
}

void ContentView::syncElementViews() {
    // A drag begun on an icon or a widget moves what a drag begun on the dock moves.
    const auto followDrags = [this](auto* view) {
        using View = std::remove_pointer_t<decltype(view)>;
        // The signals carry global positions, while the drag handlers are given this view's
        // coordinates.
        connect(view, &View::dragMoved, this, [this](QPointF start, QPointF location) {
            handleDragChanged(mapFromGlobal(start), mapFromGlobal(location));
        });
        connect(view, &View::dragFinished, this, [this](QPointF start, QPointF location) {
            handleDragEnded(mapFromGlobal(start), mapFromGlobal(location));
        });
    };
    const double iconSize = dockState_.iconSize();
    // Views that stay move from elementViews_ into this map. What is left in elementViews_ after
    // the loop belongs to elements the model no longer has.
    std::map<Uuid, ElementView> kept;
    elementOrder_.clear();
    for (const auto& element : itemsModel_.elements()) {
        const Uuid id = element.id();
        elementOrder_.push_back(id);
        // The identity decides between keeping and replacing a view. The icon size goes into it
        // along with the element.
        const std::string identity = element.item()
                                         ? DockContentRules::itemIdentity(*element.item(), iconSize)
                                         : DockContentRules::widgetIdentity(*element.widget(), iconSize);
        auto existing = elementViews_.find(id);
        if (existing != elementViews_.end() && existing->second.identity == identity &&
            existing->second.view) {
            // An icon with the same identity still takes the current item, so that its data does
            // not lag behind the model.
            if (auto* icon = qobject_cast<IconView*>(existing->second.view.data()))
                icon->setItem(*element.item());
            kept[id] = existing->second;
            elementViews_.erase(existing);
            continue;
        }
        // A replaced element's view leaves before its successor comes: a widget rebuilt with a new
        // configuration keeps its id, and what the old view stops on leaving (a data source shared
        // by id, say) the new one starts again on appearing.
        if (existing != elementViews_.end()) {
            if (existing->second.slot)
                discard(existing->second.slot);
            else if (existing->second.view)
                discard(existing->second.view);
            elementViews_.erase(existing);
        }
        QWidget* view = nullptr;
        DockMagnificationRole role = DockMagnificationRole::icon;
        if (const DockItem* item = element.item()) {
            // The callback holds its own copy of the item: it runs on a later click, when the
            // model's element may have changed or gone.
            auto* icon = new IconView(
                *item, dockState_, [this, item = *item] { removeItem(item); }, context_);
            connect(icon, &IconView::artworkChanged, artwork_, qOverload<>(&QWidget::update));
            followDrags(icon);
            icon->setMagnification(magnification_);
            view = icon;
        } else {
            auto* host = new WidgetView(*element.widget(), dockState_);
            // The entries are built when asked for, from a copy of the widget, so the menu does
            // not depend on the loop's element still existing.
            host->setDockServices(&context_, [this, widget = *element.widget()] {
                return WidgetMenu(widget, itemsModel_, dockState_, context_).entries();
            });
            connect(host, &WidgetView::menuRequested, this,
                    [this, host](QPoint globalPosition) { openWidgetMenu(*host, globalPosition); });
            connect(host, &WidgetView::renderSizeMayHaveChanged, this, &ContentView::widgetSizeChanged);
            followDrags(host);
            view = host;
            // A widget's own parts take part in the magnification under its id.
            setDockMagnificationScope(view, QString::fromStdString(id.toString()));
            role = DockContentRules::widgetRole(*element.widget());
        }
        // The slot is keyed by the element's id, the same text that serves as the scope for a
        // widget's own parts.
        MagnificationSlot* slot = magnificationParticipant(view, QString::fromStdString(id.toString()), role);
        slot->setParent(content_);
        kept[id] = ElementView{identity, view, slot};
    }
    // Elements removed from the model: the slot goes when there is one, otherwise the view itself.
    for (auto& [id, old] : elementViews_) {
        if (old.slot)
            discard(old.slot);
        else if (old.view)
            discard(old.view);
    }
    elementViews_ = std::move(kept);
}

double ContentView::overhang() const {
    // Room for bounces, hover growth, badges and running dots around the bar.
    return std::ceil(dockState_.iconSize() * 0.45) + 8;
}

// The extent along the dock is the sum of the size hints plus the gaps between them; across, the
// largest hint counts. Three icons of 48 with a spacing of 8 make 160 by 48. No widgets make 0 by
// 0.
QSize ContentView::contentSize() const {
    const bool horizontal = dockState_.orientation() == DockOrientation::horizontal;
    // A folding notch dock keeps its content laid out open: its surface clips it.
    const double spacing = dockState_.isCollapsed() && !notchLayout_ ? 0 : dockState_.iconSpacing();
    double along = 0, across = 0;
    const auto widgets = slotWidgets();
    for (QWidget* widget : widgets) {
        const QSize hint = widget->sizeHint();
        along += horizontal ? hint.width() : hint.height();
        across = std::max<double>(across, horizontal ? hint.height() : hint.width());
    }
    if (widgets.size() > 1) along += spacing * static_cast<double>(widgets.size() - 1);
    const QSizeF size = horizontal ? QSizeF(along, across) : QSizeF(across, along);
    return size.toSize();
}

// Asks whichever presentation is active, and falls back to the bare content before a layout
// exists. Sizes are rounded up so that a fraction of a point is not cut off.
QSize ContentView::restingBarSize() const {
    if (emptyPlate_) return emptyPlate_->plateSize();
    if (notchLayout_) {
        const Size surface = notchLayout_->surfaceSize();
        return QSize(int(std::ceil(surface.width)), int(std::ceil(surface.height)));
    }
    if (stackLayout_) {
        const QSizeF reported = stackLayout_->restingBarSize();
        // Until the stack layout has reported a measured size, its calculated bar size stands in.
        if (!reported.isEmpty())
            return QSize(int(std::ceil(reported.width())), int(std::ceil(reported.height())));
        const Size bar = stackLayout_->barSize();
        return QSize(int(std::ceil(bar.width)), int(std::ceil(bar.height)));
    }
    return contentSize();
}

QSize ContentView::sizeHint() const {
    if (emptyPlate_) return emptyPlate_->minimumSize();
    // The window is the notch surface: no room around it.
    if (notchLayout_) return notchLayout_->sizeHint();
    const int margin = static_cast<int>(overhang());
    // Takes the larger of the layout's hint and the resting bar in each direction, then adds the
    // overhang on both sides: a bar of 160 by 48 with an overhang of 30 asks for 220 by 108.
    const QSize inner = stackLayout_ ? stackLayout_->sizeHint().expandedTo(restingBarSize()) : contentSize();
    return inner + QSize(2 * margin, 2 * margin);
}

namespace {

Qt::Alignment qtAlignment(DockContentRules::Alignment alignment) {
    using A = DockContentRules::Alignment;
    switch (alignment) {
        case A::center:
            return Qt::AlignCenter;
        case A::leading:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case A::trailing:
            return Qt::AlignRight | Qt::AlignVCenter;
        case A::top:
            return Qt::AlignTop | Qt::AlignHCenter;
        case A::bottom:
            return Qt::AlignBottom | Qt::AlignHCenter;
    }
    return Qt::AlignCenter;
}

}  // namespace

// The key holds what the layout is constructed with and cannot take from a refresh here:
// orientation, drag handle and alignment. While it stays equal the layout is kept; a change builds
// a new one.
void ContentView::ensureStackLayout() {
    const StackKey key{dockState_.orientation(), shouldShowDragHandle(), collapseAlignment()};
    if (stackLayout_ && stackKey_ == key) return;
    if (stackLayout_) {
        // The content outlives the layout it was handed to.
        content_->setParent(this);
        delete stackLayout_;
    }
    stackKey_ = key;
    stackLayout_ = new DockStackLayout(key.orientation, dockState_, itemsModel_, key.showsDragHandle,
                                       qtAlignment(key.alignment), content_, this);
    // The layout has placed content_ somewhere inside itself, so the filter goes on each widget
    // from there up to this view. A move of any of them shifts the icons under the artwork.
    // Installing it again on the same widget does not double it.
    for (QWidget* w = content_; w && w != this; w = w->parentWidget()) w->installEventFilter(this);
    // Queued because layoutSlots() itself refreshes and resizes the stack layout: a direct call
    // could enter it again halfway through.
    connect(stackLayout_, &DockStackLayout::restingBarSizeChanged, this, &ContentView::layoutSlots,
            Qt::QueuedConnection);
    stackLayout_->show();
}

void ContentView::ensureNotchLayout(bool notch) {
    // Acts just on a change between notch and no notch, so each rebuild can call it.
    if (notch == (notchLayout_ != nullptr)) return;
    if (notch) {
        if (stackLayout_) {
            // The content outlives the layout it was handed to.
            content_->setParent(this);
            delete stackLayout_;
            stackLayout_ = nullptr;
            stackKey_.reset();
        }
        notchLayout_ = new NotchDockLayout(
            dockState_, itemsModel_, context_, content_, [this] { expandFromPill(); },
            [this] { showAddItemsPanel(); }, this);
        // The content now has new ancestors, which need the filter just as the stack layout's did.
        for (QWidget* w = content_; w && w != this; w = w->parentWidget()) w->installEventFilter(this);
        connect(notchLayout_, &NotchDockLayout::outlineChanged, this, [this] {
            publishNotchShape();
            artwork_->update();
        });
        notchLayout_->show();
        return;
    }
    // Taken back first: deleting a widget deletes its children, and the content with all slots
    // would go too.
    content_->setParent(this);
    delete notchLayout_;
    notchLayout_ = nullptr;
    notchSlotOrigins_.clear();
    // Back in a bar, every element is shown in place.
    for (auto& [id, element] : elementViews_)
        if (element.slot) {
            element.slot->setOpacity(1);
            element.slot->setGraphicsEffect(nullptr);
        }
    // Leaves the animator with no elements, in the open state and without an animation.
    notchFold_->update({}, true, false);
    // With notchLayout_ now null this publishes an empty optional, which withdraws the notch's
    // shape from the canvas.
    publishNotchShape();
}

// Outside a notch dock an element counts as fully open.
double ContentView::notchFoldOpenness(const Uuid& id) const {
    return notchLayout_ ? notchFold_->openness(id) : 1;
}

// Gives the animator the elements with their fold order and the target: open unless the dock is
// collapsed. The order depends on the edge alignment, so a change of that calls this as well.
void ContentView::updateNotchFold() {
    if (!notchLayout_) return;
    std::vector<NotchFoldAnimator::Element> elements;
    const std::size_t count = elementOrder_.size();
    for (std::size_t i = 0; i < count; ++i)
        elements.push_back({elementOrder_[i], static_cast<int>(DockContentRules::notchFoldIndex(
                                                  dockState_.edgeAlignment(), count, i))});
    // The callback may be unset; then motion counts as allowed.
    const auto& reduce = context_.environment.reduceMotion;
    notchFold_->update(elements, !dockState_.isCollapsed(), !(reduce && reduce()));
}

// Places each slot between its open position and the slide's far end. With an openness of 0.25 and
// a slide of 32, the slot sits 24 away from its origin at a quarter of its opacity. The position
// uses the openness as it is; for the opacity it is limited to 0 to 1.
void ContentView::applyNotchFold() {
    if (!notchLayout_) return;
    const Point slide =
        DockContentRules::notchSlide(dockState_.pinnedEdge(), notchLayout_->geometry().thickness);
    for (const auto& [id, element] : elementViews_) {
        if (!element.slot) continue;
        const auto origin = notchSlotOrigins_.find(id);
        // Origins are noted by layoutSlots(), so an element that has not been laid out yet is
        // passed over.
        if (origin == notchSlotOrigins_.end()) continue;
        const double openness = notchFold_->openness(id);
        const double closed = 1 - openness;
        element.slot->move(origin->second + QPointF(slide.x * closed, slide.y * closed).toPoint());
        const double opacity = std::clamp(openness, 0.0, 1.0);
        element.slot->setOpacity(opacity);
        // The element's own painting (a widget's face) fades with it; none is kept once it is opaque.
        if (opacity >= 1) {
            element.slot->setGraphicsEffect(nullptr);
        } else {
            // An existing effect is reused from step to step. The slot owns it, and setting a null
            // effect deletes it.
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(element.slot->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(element.slot);
                element.slot->setGraphicsEffect(effect);
            }
            effect->setOpacity(opacity);
        }
    }
    artwork_->update();
}

// Tells the canvas which area the notch covers, as rectangles in the dock window's coordinates.
// Without a notch layout inside a canvas root the shape is an empty optional.
void ContentView::publishNotchShape() {
    std::optional<std::vector<Rect>> shape;
    DockCanvasRoot* root = nullptr;
    for (QWidget* w = parentWidget(); w && !root; w = w->parentWidget())
        root = qobject_cast<DockCanvasRoot*>(w);
    // mapTo() needs its target to be an ancestor, so that is checked before the outline is mapped.
    if (notchLayout_ && root && root->box()->isAncestorOf(notchLayout_)) {
        // In the dock window's points, from its top-left corner, as the canvas lays it over the window.
        const QPainterPath outline =
            notchLayout_->outline().translated(notchLayout_->mapTo(root->box(), QPoint(0, 0)));
        std::vector<Rect> rects;
        // A region made from a polygon breaks down into rectangles that together cover it; that is
        // the form the canvas takes.
        for (const QRect& r : QRegion(outline.toFillPolygon().toPolygon()))
            rects.push_back(Rect(r.x(), r.y(), r.width(), r.height()));
        shape = std::move(rects);
    }
    // Outline signals that leave the rectangles as they were stop here and do not reach the
    // canvas.
    if (shape == publishedShape_) return;
    publishedShape_ = shape;
    if (const auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock()))
        if (auto* canvas = window->canvasController()) canvas->setContentShape(std::move(shape));
}

// Brings everything on screen in line with the current views and state: visibility, slot
// positions, the layout around them, then the artwork on top. It can be called at any time and
// starts from scratch, without relying on earlier positions.
void ContentView::layoutSlots() {
    artwork_->setGeometry(rect());
    const auto widgets = slotWidgets();
    const auto shown = [&widgets](QWidget* w) {
        return std::find(widgets.begin(), widgets.end(), w) != widgets.end();
    };
    // A control missing from the slot list is hidden by its slot, so it neither shows nor takes
    // clicks at an old position.
    for (QWidget* control : {static_cast<QWidget*>(collapseButton_), static_cast<QWidget*>(dragHandle_)})
        if (auto* slot = participant(control)) slot->setVisible(shown(control));
    for (auto& [id, element] : elementViews_)
        if (element.slot) element.slot->setVisible(element.view && shown(element.view));

    if (emptyPlate_) {
        emptyPlate_->setGeometry(rect());
        content_->hide();
        if (stackLayout_) stackLayout_->hide();
    } else {
        // The slots along the stack, each at its view's size.
        const bool horizontal = dockState_.orientation() == DockOrientation::horizontal;
        const double spacing = dockState_.isCollapsed() && !notchLayout_ ? 0 : dockState_.iconSpacing();
        const QSize size = contentSize();
        // Runs along the dock; across it each widget is centred. In a horizontal dock 48 high, a
        // widget 32 high sits at y = 8.
        double cursor = 0;
        for (QWidget* widget : widgets) {
            const QSize hint = widget->sizeHint();
            QWidget* slot = participant(widget) ? static_cast<QWidget*>(participant(widget)) : widget;
            if (horizontal)
                slot->setGeometry(
                    QRectF(cursor, (size.height() - hint.height()) / 2.0, hint.width(), hint.height())
                        .toRect());
            else
                slot->setGeometry(
                    QRectF((size.width() - hint.width()) / 2.0, cursor, hint.width(), hint.height())
                        .toRect());
            cursor += (horizontal ? hint.width() : hint.height()) + spacing;
        }
        content_->setFixedSize(size);
        content_->show();
        if (notchLayout_) {
            // Noted now, while the slots stand at their open positions. After applyNotchFold()
            // they may be shifted, and noting them then would add the slide again with each
            // layout.
            notchSlotOrigins_.clear();
            for (const auto& [id, element] : elementViews_)
                if (element.slot) notchSlotOrigins_[id] = element.slot->pos();
            notchLayout_->setGeometry(rect());
            notchLayout_->refresh();
            notchLayout_->show();
            // The target is set first, then applied at once: the placement above has put the slots
            // at their open positions, and a folded dock would show them there until the next
            // animation step.
            updateNotchFold();
            applyNotchFold();
        } else {
            ensureStackLayout();
            stackLayout_->refresh();
            const QSize hint = stackLayout_->sizeHint();
            // Centred in this view, which leaves the overhang free on all sides when the view has
            // its hinted size.
            stackLayout_->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2,
                                      hint.width(), hint.height());
            stackLayout_->show();
        }
    }
    // A layout made in this pass is a newer child and would lie above the artwork, so the artwork
    // is raised each time.
    artwork_->raise();
    artwork_->update();
    updateGeometry();
    update();
    if (const QSize bar = restingBarSize(); bar != lastBarSize_) {
        // Stored before the signal, so that a receiver who causes another layout finds the size
        // unchanged and the signal does not repeat.
        lastBarSize_ = bar;
        emit restingBarSizeChanged(bar);
    }
}

void ContentView::resizeEvent(QResizeEvent*) {
    layoutSlots();
}

// Gathers several signals into one check on a later turn of the event loop. The flag is cleared
// before the check, so a change during the layout can queue the next one. With this view as
// context, the timer does nothing once the view is gone.
void ContentView::widgetSizeChanged() {
    if (widgetLayoutPending_) return;
    widgetLayoutPending_ = true;
    QTimer::singleShot(0, this, [this] {
        widgetLayoutPending_ = false;
        // A widget counts as resized when its hint differs from the size its slot was given; if
        // all agree, no layout is done.
        const bool resized = std::any_of(elementViews_.begin(), elementViews_.end(), [](const auto& entry) {
            const ElementView& element = entry.second;
            if (!qobject_cast<WidgetView*>(element.view.data())) return false;
            const QWidget* placed =
                element.slot ? static_cast<QWidget*>(element.slot.data()) : element.view.data();
            return element.view->sizeHint() != placed->size();
        });
        if (!resized) return;
        layoutSlots();
        // The bar's measured size brings the window of every other kind of dock along; a notch
        // dock's window is its surface.
        if (!notchLayout_ || dockState_.isCollapsed() || dockState_.isAnimatingCollapse()) return;
        if (const auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock()))
            context_.lifecycle().applyLayout(*window, false);
    });
}

// View state.

void ContentView::setDraggedItem(std::optional<DockItem> item) {
    drag_.draggedItem = std::move(item);
    dragStateChanged();
}

void ContentView::setDragOffset(QPointF offset) {
    drag_.dragOffset = {offset.x(), offset.y()};
    dragStateChanged();
}

void ContentView::setShowRemovalIndicator(bool show) {
    drag_.showRemovalIndicator = show;
    dragStateChanged();
}

void ContentView::setIsMovingDock(bool moving) {
    drag_.isMovingDock = moving;
    dragStateChanged();
}

void ContentView::setPendingRemovalItem(std::optional<DockItem> item) {
    drag_.pendingRemovalItem = std::move(item);
    dragStateChanged();
}

// All setters of the drag state end here. The handle and artwork follow at each call, but the
// pending removal is presented just when its item id changes, so a drag offset that updates
// constantly does not present it again.
void ContentView::dragStateChanged() {
    dragHandle_->setMoving(drag_.isMovingDock);
    artwork_->update();
    const std::optional<Uuid> pending =
        drag_.pendingRemovalItem ? std::optional(drag_.pendingRemovalItem->id) : std::nullopt;
    if (pending == presentedPendingId_) return;
    // Stored before presenting, so that a setter called meanwhile compares with the new id.
    presentedPendingId_ = pending;
    presentPendingRemoval();
}

void ContentView::stateWritten(int value) {
    using Property = DockState::Property;
    switch (static_cast<Property>(value)) {
        case Property::dragHandleSide:
            updateDragHandleCenter();
            break;
        case Property::isDraggingWindow:
            // The centre is not updated during a window drag, so the end of the drag catches up.
            if (!dockState_.isDraggingWindow()) updateDragHandleCenter();
            break;
        case Property::showDragIcon:
        case Property::mode:
            updateDragHandleVisibility();
            break;
        // Collapsing hides the handle and leaves its centre as it was; expanding shows it and
        // measures the centre anew.
        case Property::isCollapsed:
            updateDragHandleVisibility();
            updateDragHandleCenter();
            // A notch dock's elements set off at once, each after its own delay.
            updateNotchFold();
            applyNotchFold();
            break;
        case Property::edgeAlignment:
            updateNotchFold();
            break;
        default:
            break;
    }
}

// Decides whether the handle is painted and takes the mouse. Whether it has a slot in the bar at
// all is the separate rule behind shouldShowDragHandle().
void ContentView::updateDragHandleVisibility() {
    showDragHandle_ =
        dockState_.mode() == DockMode::floating && !dockState_.isCollapsed() && dockState_.showDragIcon();
    dragHandle_->setShown(showDragHandle_);
}

void ContentView::updateDragHandleCenter() {
    const auto side = dockState_.dragHandleSide();
    // The centre is tracked for these two sides alone; with others the window's position is not
    // looked at.
    if (side != DockDragHandleSide::screenEdge && side != DockDragHandleSide::inward) return;
    if (dockState_.isDraggingWindow() || dockState_.isCollapsed()) return;
    const auto window = dockState_.window.lock();
    if (!window) return;
    const auto screen = window->screen();
    if (!screen) return;
    const Point center = relativeCenter(window->frame(), screen->frame);
    // An unchanged centre ends here. This runs on each move of the window, and a full layout every
    // time would be wasted.
    if (center == dragHandleCenter_) return;
    dragHandleCenter_ = center;
    layoutSlots();
}

void ContentView::setHoveringDock(bool hovering) {
    isHoveringDock_ = hovering;
    updateDragHandleVisibility();
}

bool ContentView::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        // The dock window's moves and resizes move the handle's side.
        if (QWidget* top = window(); top != watchedWindow_) {
            if (watchedWindow_) watchedWindow_->removeEventFilter(this);
            watchedWindow_ = top;
            if (top && top != this) top->installEventFilter(this);
        }
        if (event->type() == QEvent::Show) {
            updateDragHandleVisibility();
            updateDragHandleCenter();
        }
    }
    // The event still goes to the base class, which calls the usual handlers such as
    // resizeEvent().
    return QWidget::event(event);
}

// Serves three kinds of watched widgets: the dock window for right clicks, the top-level window
// for moves that shift the handle's side, and the content with its ancestors for the artwork.
bool ContentView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dockWindowWidget_ && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The press is swallowed when a widget menu was requested; otherwise it carries on to the
        // dock window.
        if (press->button() == Qt::RightButton && requestWidgetMenu(press->globalPosition().toPoint()))
            return true;
    }
    const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (watched == watchedWindow_ && moved) updateDragHandleCenter();
    // The dock layout moves the content as its bar animates; the artwork follows.
    if (watched != watchedWindow_ && moved) artwork_->update();
    return QWidget::eventFilter(watched, event);
}

}  // namespace wharfside
