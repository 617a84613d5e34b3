#include "dock/views/WidgetView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <cmath>

#include "dock/views/DockPlateInk.h"
#include "model/DockState.h"

namespace wharfside {

namespace {

std::map<std::string, WidgetView::ViewMaker>& makers() {
    static std::map<std::string, WidgetView::ViewMaker> registry;
    return registry;
}

// The views on screen of each widget. A widget is on screen while any of its views is: a view
// rebuilt for a new configuration comes before the old one goes, and a dock shown on every screen
// shows it more than once.
std::map<Uuid, int>& viewsOnScreen() {
    static auto* const views = new std::map<Uuid, int>;
    return *views;
}

}  // namespace

void WidgetView::registerViewMaker(const std::string& identifier, ViewMaker maker) {
    makers()[identifier] = std::move(maker);
}

WidgetView::WidgetView(AnyDockWidget widget, DockState& state, QWidget* parent)
    : QWidget(parent), widget_(std::move(widget)), state_(state) {
    // The content draws on the dock's plate: its text colours are the plate's, whatever the
    // application's palette is.
    applyDockPlateInk(*this, state_);
    connect(&state_, &DockState::propertyWritten, this, [this](DockState::Property property) {
        using P = DockState::Property;
        switch (property) {
            case P::backgroundColor:
            case P::backgroundOpacity:
            case P::blurEnabled:
            case P::blurMaterial:
            case P::liquidGlassEnabled:
            case P::liquidGlassStyle:
            case P::borderEnabled:
            case P::layoutMode:
                applyDockPlateInk(*this, state_);
                break;
            default:
                break;
        }
    });
    if (auto maker = makers().find(widget_.metadata().identifier); maker != makers().end())
        content_ = maker->second(widget_, state_, this);
    if (!content_) content_ = new QWidget(this);
}

void WidgetView::setDockServices(DockContext* context, std::function<std::vector<MenuEntry>()> menuEntries) {
    dockContext_ = context;
    dockMenuEntries_ = std::move(menuEntries);
}

WidgetView::~WidgetView() {
    disappear();
    // The content goes while this view is whole: its parts reach the dock through it (a hover that
    // ends, a dock context asked for as they go). Hidden first, it hears the pointer leave with
    // everything around it still there, and nothing more as it is deleted.
    content_->hide();
    delete content_;
}

QSize WidgetView::sizeHint() const {
    const double across = state_.iconSize();
    const double along = widget_.renderSize(across, state_.orientation());
    const int a = static_cast<int>(std::lround(std::isfinite(along) ? along : across));
    const int b = static_cast<int>(std::lround(across));
    return state_.orientation() == DockOrientation::horizontal ? QSize(a, b) : QSize(b, a);
}

bool WidgetView::event(QEvent* event) {
    // What the content's updateGeometry() posts to its parent, which has no layout of its own.
    if (event->type() == QEvent::LayoutRequest) emit renderSizeMayHaveChanged();
    return QWidget::event(event);
}

void WidgetView::resizeEvent(QResizeEvent*) {
    content_->setGeometry(rect());
}

void WidgetView::contextMenuEvent(QContextMenuEvent* event) {
    emit menuRequested(event->globalPos());
    event->accept();
}

void WidgetView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    press_.begin(event->globalPosition());
}

void WidgetView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    if (const auto start = press_.dragTo(event->globalPosition()))
        emit dragMoved(*start, event->globalPosition());
}

void WidgetView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    const auto ending = press_.end();
    if (!ending) return;
    if (ending->dragged)
        emit dragFinished(ending->start, event->globalPosition());
    else if (rect().contains(event->position().toPoint()))
        widget_.handleAction(WidgetAction::tap());
}

void WidgetView::showEvent(QShowEvent*) {
    appear();
}

void WidgetView::hideEvent(QHideEvent*) {
    // A view moved to another parent (the magnification stage floats views in and out of the bar)
    // hides and shows again at once: only one still hidden once the event loop turns has gone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible()) disappear();
        },
        Qt::QueuedConnection);
}

// Each appearance hands the widget's configuration on; the widget hears of its disappearance when
// its last view goes.
void WidgetView::appear() {
    if (onScreen_) return;
    onScreen_ = true;
    ++viewsOnScreen()[widget_.id()];
    widget_.onAppear();
}

void WidgetView::disappear() {
    if (!onScreen_) return;
    onScreen_ = false;
    const auto views = viewsOnScreen().find(widget_.id());
    if (views != viewsOnScreen().end() && --views->second > 0) return;
    if (views != viewsOnScreen().end()) viewsOnScreen().erase(views);
    widget_.onDisappear();
}

}  // namespace wharfside
