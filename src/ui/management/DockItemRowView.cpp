/*
 * Builds one list row for a dock item from a thumbnail, a name and an optional running line, and
 * turns the actions it was handed into controls and menu entries. The row keeps its own copies of
 * the item and the actions, and both the widgets and the context menu are made from them. Only the
 * picture can change afterwards, through showIcon; a new name or running state needs a new row.
 */
#include "ui/management/DockItemRowView.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include "platform/VisibleName.h"
#include "ui/management/DockElementTransferMenu.h"
#include "ui/management/DockItemIconThumbnail.h"
#include "ui/management/ElementRowParts.h"

namespace wharfside {

namespace {

// A green dot and "Running", in the secondary colour.
QWidget* runningLine() {
    auto* line = new QWidget;
    line->setObjectName("dockItems.runningLine");
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* dot = new QLabel;
    // The 3-pixel corner radius is half of this side, which makes the square a circle; change both
    // together.
    dot->setFixedSize(6, 6);
    dot->setStyleSheet("background: #34c759; border-radius: 3px;");
    auto* text = new QLabel("Running");
    QFont caption = text->font();
    // Scaled from the label's own font, so it follows the user's size: 10 points become 8.5.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    text->setFont(caption);
    text->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(dot);
    layout->addWidget(text);
    layout->addStretch();
    return line;
}

}  // namespace

DockItemRowView::DockItemRowView(DockItem item, DockItemRowActions actions, QImage icon, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), actions_(std::move(actions)) {
    setObjectName("dockItems.itemRow");

    // Reads item_, not the parameter, which the initializer list has already moved from.
    auto* thumbnail = thumbnail_ = new DockItemIconThumbnail(item_, std::move(icon), actions_.onChangeIcon);
    auto* name = new QLabel(QString::fromStdString(visibleName(item_.name)));
    name->setObjectName("dockItems.itemName");
    // A name containing markup characters is shown letter for letter instead of being read as rich
    // text.
    name->setTextFormat(Qt::PlainText);
    // One line: a long name is cut, not wrapped.
    name->setMinimumWidth(1);
    // Ignored drops the label's size hint, so a long name cannot widen the row.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(name);
    if (item_.isRunning) lines->addWidget(runningLine());

    layOutElementRow(*this, thumbnail, lines, {}, actions_.onConfigure, configureTooltip(item_),
                     actions_.onRemove)
        ->exclude(thumbnail);
}

QString DockItemRowView::configureTooltip(const DockItem& item) {
    return item.type == DockItemType::folder ? "Configure Folder" : "Configure Item";
}

void DockItemRowView::showIcon(const QImage& icon) {
    thumbnail_->setIcon(icon);
}

void DockItemRowView::fillContextMenu(QMenu& menu, const DockItem& item, const DockItemRowActions& a) {
    MenuSections sections(menu);
    if (a.onRemove) sections.add("Remove from Dock", a.onRemove);
    sections.section();
    if (item.type == DockItemType::application) {
        if (a.onOpen) sections.add("Open", a.onOpen);
        // Needs the running flag as well as the action; the flag is the one the row was made with.
        if (item.isRunning && a.onQuit) sections.add("Quit", a.onQuit);
    }
    sections.section();
    if (a.onChangeIcon) sections.add("Change Icon...", a.onChangeIcon);
    // Offered only while the item carries a library icon, since otherwise there is nothing to
    // revert.
    if (item.customIconId && a.onRevertIcon) sections.add("Revert to Original Icon", a.onRevertIcon);
    sections.section();
    if (a.onShowInFinder) sections.add("Show in Files", a.onShowInFinder);
    DockElementTransferMenu{a.destinationDocks, a.onCopyToDock, a.onCopyToAllDocks, a.onMoveToDock}.addTo(
        sections);
}

void DockItemRowView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu;
    menu.setObjectName("dockItems.itemMenu");
    fillContextMenu(menu, item_, actions_);
    // Accepted before the check for an empty menu, so that a row without entries does not pass the
    // request on to its parent widget.
    event->accept();
    if (menu.actions().isEmpty()) return;
    // The action may change the dock, and the list then replaces this row; the menu's own actions
    // hold copies of what they need.
    menu.exec(event->globalPos());
}

}  // namespace wharfside
