/*
 * Shows the clock page in a web view and opens its context menus. The constructor has the page
 * built and hands it to the page host, through which later dock changes also go as scripts. A
 * right click that reaches the view and a menu requested by the dock start from different menus,
 * but both end in `showMenu`, which arranges the entries, adds the dock's and shows the result.
 */
#include "widgets/clock/ClockWebView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "widgets/clock/ClockMenu.h"
#include "widgets/clock/ClockPage.h"
#include "widgets/clock/ClockPageHost.h"

namespace wharfside {

ClockWebView::ClockWebView(ClockConfiguration configuration, double iconSize, DockOrientation orientation,
                           std::function<void()> onTap, std::function<void()> onOpenSettings, QWidget* parent)
    : QWebEngineView(parent),
      configuration_(std::move(configuration)),
      page_(new QWebEnginePage(&clockWebEngineProfile(), this)),
      host_(new ClockPageHost(*page_, std::move(onTap), this)),
      openSettingsHandler_(std::move(onOpenSettings)) {
    // Only the page's own background shows.
    page_->setBackgroundColor(Qt::transparent);
    setPage(page_);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    host_->load(ClockPage::buildPage(configuration_, orientation, iconSize));
}

// The page and its host are children of this view, deleted only by the base destructor after this
// body, so the tear-down still finds both alive.
ClockWebView::~ClockWebView() {
    host_->tearDown();
    openSettingsHandler_ = nullptr;
}

void ClockWebView::updateDock(double iconSize, DockOrientation orientation) {
    host_->runOrQueueScript(ClockPage::buildUpdateScript(configuration_, orientation, iconSize));
}

void ClockWebView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (QMenu* menu = createStandardContextMenu()) showMenu(menu, event->globalPos());
}

void ClockWebView::popUpMenu(QPoint globalPosition) {
    // Made without a parent, the menu is owned by nobody until `showMenu` sets it to delete itself
    // on closing.
    auto* menu = new QMenu;
    for (const auto action : {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload})
        menu->addAction(page_->action(action));
    showMenu(menu, globalPosition);
}

void ClockWebView::showMenu(QMenu* menu, QPoint globalPosition) {
    // A menu inside the translucent dock would be translucent too: it has no parent.
    menu->setParent(nullptr, Qt::Popup);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    arrangeClockMenu(
        *menu, {page_->action(QWebEnginePage::Reload), page_->action(QWebEnginePage::ReloadAndBypassCache)},
        openSettingsHandler_);
    if (dockMenuEntries_) {
        const auto entries = dockMenuEntries_();
        if (!entries.empty()) {
            // A separator goes in only between two groups: none at the top of an empty menu, and
            // no second one after a separator already there.
            if (!menu->actions().isEmpty() && !menu->actions().last()->isSeparator()) menu->addSeparator();
            fillMenu(*menu, entries);
        }
    }
    // Marked as the dock's own, so the dock stays in view while it is open.
    markAsDockMenu(*menu, menuDock_);
    menu->popup(globalPosition);
}

}  // namespace wharfside
