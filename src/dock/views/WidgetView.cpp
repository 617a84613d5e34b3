#include "dock/views/WidgetView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <cmath>

#include "model/DockState.h"

namespace wharfside {

namespace {

std::map<std::string, WidgetView::ViewMaker>& makers() {
    static std::map<std::string, WidgetView::ViewMaker> registry;
    return registry;
}

}  // namespace

void WidgetView::registerViewMaker(const std::string& identifier, ViewMaker maker) {
    makers()[identifier] = std::move(maker);
}

WidgetView::WidgetView(AnyDockWidget widget, DockState& state, QWidget* parent)
    : QWidget(parent), widget_(std::move(widget)), state_(state) {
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
    disappear();
}

void WidgetView::appear() {
    if (onScreen_) return;
    onScreen_ = true;
    widget_.onAppear();
}

void WidgetView::disappear() {
    if (!onScreen_) return;
    onScreen_ = false;
    widget_.onDisappear();
}

}  // namespace wharfside
