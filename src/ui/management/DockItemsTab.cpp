/*
 * Shows a dock's elements as a list of row widgets and turns what the user does with them into
 * changed element lists. showElements rebuilds the rows from the model, and showContent separately
 * picks the one pane on view: loading, error, empty or list. Reordering, removing and icon changes
 * go the other way: each copies the model's current elements, changes the copy and hands it to the
 * delegate, and the rows are redrawn once the model reports a change. Widgets that cannot be read
 * live outside the model, so list rows and model offsets can differ, and modelOffset translates
 * between them.
 */
#include "ui/management/DockItemsTab.h"
#include "controls/StyledButton.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <filesystem>
#include <set>

#include <QShowEvent>
#include "controls/WindowFront.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/DragAndDropHandler.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/views/DockAlerts.h"
#include "dock/window/CustomWindow.h"
#include "model/CustomIconManager.h"
#include "model/DockLayoutBounds.h"
#include "model/DockNotifications.h"
#include "model/WidgetRegistry.h"
#include "platform/FileIcons.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/VisibleName.h"
#include "ui/items/CustomIconPickerSheet.h"
#include "ui/items/FolderConfigWindowController.h"
#include "ui/items/ItemConfigWindowController.h"
#include "ui/management/CustomIconTipBanner.h"
#include "ui/management/DockElementTransfer.h"
#include "ui/management/DockItemRowView.h"
#include "ui/management/DockManager.h"
#include "ui/management/ManagementViews.h"
#include "ui/management/WidgetRow.h"
#include "ui/widgetpicker/WidgetPickerSheet.h"
#include "widgets/livedock/LiveDockModel.h"
#include "widgets/system/BluetoothDeviceMonitor.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

const platform::Log tabLog{"DockItemsTab"};

// The list rows are widgets of their own; the list paints only the selection under them and keeps
// each element's name as its item's text for assistive tools.
class RowBackgroundDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        // Fills the option from the index, text included, so the clearing below has to come after
        // it. Without that clearing the element's name would be painted underneath the row widget.
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        const QWidget* view = option.widget;
        (view ? view->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &background, painter, view);
    }
};

// A pane of the tab: an optional symbol, a title, a line of text and a button, centred.
QWidget* statePane(const char* name, QWidget* symbol, const QString& title, QLabel* text,
                   QPushButton* button) {
    // The pane has no parent yet and gets one when it is added to the stack. The symbol, text and
    // button may each be null and are then left out; those given become children of the pane
    // through its layouts.
    auto* pane = new QWidget;
    pane->setObjectName(name);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(16);
    // This stretch and the one at the end share the spare height equally, which keeps the content
    // in the vertical middle.
    layout->addStretch();
    if (symbol) layout->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* titleLabel = centredLabel(title);
    QFont font = titleLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::Medium);
    titleLabel->setFont(font);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    lines->addWidget(titleLabel);
    if (text) {
        text->setForegroundRole(QPalette::PlaceholderText);
        lines->addWidget(text);
    }
    layout->addLayout(lines);
    if (button) {
        layout->addSpacing(8);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    return pane;
}

QLabel* symbolLabel(QStyle::StandardPixmap standard, double opacity) {
    auto* label = new QLabel;
    QPixmap pixmap = QApplication::style()->standardIcon(standard).pixmap(48, 48);
    // A pixmap has no opacity of its own, so a faint symbol is drawn anew onto a transparent one
    // of the same size. At 1, as for the warning symbol, the style's pixmap is used unchanged.
    if (opacity < 1) {
        QPixmap faded(pixmap.size());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(opacity);
        painter.drawPixmap(0, 0, pixmap);
        painter.end();
        pixmap = faded;
    }
    label->setPixmap(pixmap);
    return label;
}

std::string offsetsText(const std::vector<int>& offsets) {
    // The set sorts the offsets and drops duplicates for the log: 3, 1, 3 reads "[1, 3]", and no
    // offsets read "[]". A text longer than its opening bracket already holds a number, which is
    // when a comma is due.
    const std::set<int> sorted(offsets.begin(), offsets.end());
    std::string text = "[";
    for (const int offset : sorted) text += (text.size() > 1 ? ", " : "") + std::to_string(offset);
    return text + "]";
}

}  // namespace

// The element list; a row dragged within it is handed to the tab as a move of offsets, and the
// list shows the new order when the dock's model has it.
class DockItemsTab::ElementList final : public QListWidget {
  public:
    // Receives the dragged list rows and the gap they were dropped in, from 0 to the row count,
    // both counted before anything moves. These are rows of the list, not offsets of the model.
    std::function<void(std::vector<int>, int)> onMove;

  protected:
    void dropEvent(QDropEvent* event) override {
        // Only a drag that began in this list is a reorder; the base class deals with the rest.
        if (event->source() != this) return QListWidget::dropEvent(event);
        std::vector<int> rows;
        for (const QListWidgetItem* item : selectedItems()) rows.push_back(row(item));
        // A drop below the last row hits no index and so means the end of the list. With four rows
        // that gives 4, while a drop on the lower half of row 1 gives 2 and on its upper half 1.
        int destination = count();
        const QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid()) {
            const bool below =
                dropIndicatorPosition() == BelowItem ||
                (dropIndicatorPosition() == OnItem && event->position().y() > visualRect(at).center().y());
            destination = at.row() + (below ? 1 : 0);
        }
        // The list changes nothing itself: a move action would have it remove the dragged rows.
        event->setDropAction(Qt::IgnoreAction);
        // Accepting after the action was set to ignore marks the drop as handled here, while the
        // drag still ends without a move.
        event->accept();
        if (!rows.empty() && onMove) onMove(std::move(rows), destination);
    }
};

DockItemsTab::DockItemsTab(ManagementContext& context, DockInfo dock, DockItemsModel& model, QWidget* parent)
    : QWidget(parent), c_(context), dock_(std::move(dock)), model_(&model) {
    setObjectName("dockItems.tab");
    setAcceptDrops(true);

    addItemButton_ = new StyledButton("Add Item", ButtonStyle::primary);
    addItemButton_->setObjectName("dockItems.addItemButton");
    connect(addItemButton_, &QPushButton::clicked, this, [this] { presentAddItemPanel(); });
    addWidgetButton_ = new StyledButton("Add Widget", ButtonStyle::secondary);
    addWidgetButton_->setObjectName("dockItems.addWidgetButton");
    connect(addWidgetButton_, &QPushButton::clicked, this, [this] { presentWidgetPicker(); });
    auto* bar = new QHBoxLayout;
    bar->addWidget(addItemButton_);
    bar->addWidget(addWidgetButton_);
    bar->addStretch();

    auto* progress = new QProgressBar;
    // An empty range makes the bar a busy indicator with no percentage, as the length of the load
    // is not known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    auto* loadingText = centredLabel("Loading dock items...");
    loadingText->setForegroundRole(QPalette::PlaceholderText);
    loadingState_ = new QWidget;
    loadingState_->setObjectName("dockItems.loading");
    auto* loadingLayout = new QVBoxLayout(loadingState_);
    loadingLayout->setContentsMargins(40, 40, 40, 40);
    loadingLayout->setSpacing(12);
    loadingLayout->addStretch();
    loadingLayout->addWidget(progress, 0, Qt::AlignHCenter);
    loadingLayout->addWidget(loadingText);
    loadingLayout->addStretch();

    errorMessage_ = centredLabel(QString());
    errorMessage_->setObjectName("dockItems.errorMessage");
    // The error text comes from outside the tab, so it is shown as it stands and never read as
    // markup.
    errorMessage_->setTextFormat(Qt::PlainText);
    auto* retry = new StyledButton("Retry", ButtonStyle::primary);
    retry->setObjectName("dockItems.retryButton");
    connect(retry, &QPushButton::clicked, this, [this] { retryLoading(); });
    errorState_ = statePane("dockItems.error", symbolLabel(QStyle::SP_MessageBoxWarning, 1),
                            "Failed to load dock items", errorMessage_, retry);

    auto* browse = new StyledButton("Browse for Apps", ButtonStyle::primary);
    browse->setObjectName("dockItems.browseButton");
    browse->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    connect(browse, &QPushButton::clicked, this, [this] { presentAddItemPanel(); });
    emptyState_ =
        statePane("dockItems.empty", symbolLabel(QStyle::SP_FileDialogListView, 0.3), "No items in this dock",
                  centredLabel("Drag apps or folders here to add them"), browse);

    list_ = new ElementList;
    list_->setObjectName("dockItems.list");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setItemDelegate(new RowBackgroundDelegate(list_));
    list_->onMove = [this](std::vector<int> rows, int destination) {
        // The list's rows hold the model's elements and, in their stored places, widgets this version
        // cannot read, which never move: the move is told in the model's offsets.
        std::vector<int> offsets;
        // Rows with offset -1 are skipped, so a drag that holds nothing but such rows ends at the
        // empty check below.
        for (const int row : rows)
            if (const int offset = modelOffset(row); offset >= 0) offsets.push_back(offset);
        // The gap in the model is the number of model elements above the drop. With rows A,
        // unreadable, B, C and A dropped after B, the list reports row 0 and destination 3; rows 0
        // to 2 hold two model elements, so the move becomes offsets [0] and gap 2.
        int gap = 0;
        for (int row = 0; row < destination && row < list_->count(); ++row)
            if (modelOffset(row) >= 0) ++gap;
        if (offsets.empty()) return;
        // Dropped rows are reordered on the next turn, once the drag has let go of the list.
        c_.scheduler.after(0, [self = QPointer(this), offsets = std::move(offsets), gap] {
            if (self) self->moveElements(offsets, gap);
        });
    };
    states_ = new QStackedWidget;
    states_->addWidget(loadingState_);
    states_->addWidget(errorState_);
    states_->addWidget(emptyState_);
    // The list section: the custom-icon tip above the list.
    listSection_ = new QWidget;
    listSection_->setObjectName("dockItems.listSection");
    auto* sectionLayout = new QVBoxLayout(listSection_);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(0);
    auto* tip = new CustomIconTipBanner(platform::UserDefaults::standard());
    auto* tipRow = new QVBoxLayout;
    tipRow->setContentsMargins(20, 8, 20, 4);
    tipRow->addWidget(tip);
    sectionLayout->addLayout(tipRow);
    sectionLayout->addWidget(list_, 1);
    states_->addWidget(listSection_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->setSpacing(12);
    layout->addLayout(bar);
    layout->addWidget(states_, 1);

    // The connection is kept because followModel must cut it when the dock gets another model.
    // Rows come first and the pane second, so that the list is already filled when it comes into
    // view.
    modelConnection_ = connect(&model, &DockItemsModel::elementsChanged, this, [this] {
        showElements();
        showContent();
    });
    // The rows offer the other docks by name, so they follow the mirror's list of them; a change of
    // this dock's own counts is the model's, which the rows follow already.
    connect(&c_.dockManager, &DockManager::docksChanged, this, [this] {
        // A rebuild replaces every row, so it happens only when an id or a name among the other
        // docks, or their order, differs from what the rows were made with. showElements records
        // the new names itself.
        if (destinationNames() != offeredDestinations_) showElements();
    });
    // Rows are made at once, but isLoading_ starts as true, so the loading pane stays in front
    // until setLoadState(false, ...) is called.
    showElements();
    showContent();
}

void DockItemsTab::followModel(DockItemsModel& model) {
    // The same model needs no work, and going on would rebuild every row for nothing.
    if (model_ == &model) return;
    // Without this the former model, if it still exists, would go on triggering redraws of a list
    // it no longer feeds.
    disconnect(modelConnection_);
    model_ = &model;
    modelConnection_ = connect(&model, &DockItemsModel::elementsChanged, this, [this] {
        showElements();
        showContent();
    });
    showElements();
    showContent();
}

void DockItemsTab::setLoadState(bool loading, std::optional<std::string> error) {
    isLoading_ = loading;
    // Each call replaces the earlier error, so passing none clears it. An error given together
    // with loading stays hidden until a later call ends the loading.
    loadError_ = std::move(error);
    showContent();
}

QWidget* DockItemsTab::currentState() const {
    QWidget* shown = states_->currentWidget();
    // The list sits inside a section with the tip banner, so the list itself is reported for that
    // pane; the other panes are returned as they are.
    return shown == listSection_ ? list_ : shown;
}

QListWidget* DockItemsTab::elementList() const {
    return list_;
}

QWidget* DockItemsTab::rowView(int row) const {
    // A row outside the list yields no item, and the caller gets null.
    QListWidgetItem* item = list_->item(row);
    return item ? list_->itemWidget(item) : nullptr;
}

void DockItemsTab::retryLoading() {
    // The loading state is set first, so that a result arriving while the notification or the
    // signal is being handled is not covered by it again.
    setLoadState(true, std::nullopt);
    c_.notifications.post(DockNotifications::dockItemsChanged);
    emit retryRequested();
}

void DockItemsTab::showContent() {
    // The order is the priority: loading hides an error, and an error hides the elements. The
    // empty pane needs both an empty or vanished model and no unreadable widgets; a dock holding
    // only one of those still shows the list.
    if (isLoading_) {
        states_->setCurrentWidget(loadingState_);
    } else if (loadError_) {
        errorMessage_->setText(QString::fromStdString(*loadError_));
        states_->setCurrentWidget(errorState_);
    } else if ((!model_ || model_->elements().empty()) && unreadWidgets().empty()) {
        states_->setCurrentWidget(emptyState_);
    } else {
        states_->setCurrentWidget(listSection_);
    }
}

std::vector<DockAppDelegate::UnreadWidget> DockItemsTab::unreadWidgets() const {
    const DockAppDelegate* delegate = c_.dock.delegate;
    // With no delegate set there is nobody to ask, which counts as no such widgets.
    return delegate ? delegate->unreadWidgets(dock_.id) : std::vector<DockAppDelegate::UnreadWidget>{};
}

int DockItemsTab::modelOffset(int row) const {
    const QListWidgetItem* item = list_->item(row);
    // A missing row gives -1 too, so callers treat it like a row that has no place in the model.
    return item ? item->data(kModelOffsetRole).toInt() : -1;
}

std::vector<std::pair<Uuid, std::string>> DockItemsTab::destinationNames() const {
    std::vector<std::pair<Uuid, std::string>> names;
    for (const auto& dock : destinationDocks()) names.emplace_back(dock.id, dock.name);
    return names;
}

void DockItemsTab::showElements() {
    // Recorded whenever rows are made, because docksChanged compares against this to tell whether
    // the rows' transfer menus are out of date.
    offeredDestinations_ = destinationNames();
    // Deletes the items along with their row widgets. Row actions therefore must not count on
    // their row still being there once they have caused a redraw.
    list_->clear();
    const auto addRow = [this](const QString& text, QWidget* view, int offset) {
        // Constructing the item with the list appends it, so the order of the addRow calls is the
        // order on screen. The item has to be in the list before a widget can be set on it.
        auto* row = new QListWidgetItem(list_);
        // Rows are dropped between, never onto; a widget this version cannot read stays where it is.
        row->setFlags(row->flags() & ~Qt::ItemIsDropEnabled);
        // A negative offset marks a row without a model element. It cannot be dragged, though
        // other rows can be dropped before or after it.
        if (offset < 0) row->setFlags(row->flags() & ~Qt::ItemIsDragEnabled);
        row->setData(kModelOffsetRole, offset);
        row->setText(text);
        // The list sizes a row by its item, not by the widget laid over it, so the widget's hint
        // has to be copied.
        row->setSizeHint(view->sizeHint());
        list_->setItemWidget(row, view);
    };
    const auto addUnread = [this, &addRow](const DockAppDelegate::UnreadWidget& widget) {
        const QPointer<DockItemsTab> self(this);
        addRow(UnknownWidgetRow::title(widget.widgetIdentifier),
               new UnknownWidgetRow(widget.widgetIdentifier,
                                    [self, id = widget.id] {
                                        if (self) self->removeUnreadWidget(id);
                                    }),
               -1);
    };
    // Each widget this version cannot read after the element it was stored after, at the front when
    // none, at the end when that element is gone.
    const auto unread = unreadWidgets();
    const auto placedAfter = [&](const std::optional<Uuid>& anchor) {
        for (const auto& widget : unread)
            if (widget.after == anchor) addUnread(widget);
    };
    placedAfter(std::nullopt);
    std::set<Uuid> present;
    if (model_) {
        // Counts model elements only; unreadable rows added in between do not advance it. With
        // elements A and B and an unreadable widget after A, the rows carry the offsets 0, -1 and
        // 1.
        int offset = 0;
        for (const auto& element : model_->elements()) {
            const QString text = element.item()
                                     ? QString::fromStdString(visibleName(element.item()->name))
                                     : QString::fromStdString(element.widget()->metadata().displayName);
            addRow(text, makeRow(element), offset++);
            // Remembers which anchors the model really holds, so the last loop can pick out the
            // widgets whose anchor is gone and none is shown twice.
            present.insert(element.id());
            placedAfter(element.id());
        }
    }
    for (const auto& widget : unread)
        if (widget.after && !present.contains(*widget.after)) addUnread(widget);
}

void DockItemsTab::removeUnreadWidget(const Uuid& widget) {
    DockAppDelegate* delegate = c_.dock.delegate;
    // The delegate reports whether it removed anything; if not, the rows stay as they are. The
    // redraw is done here because these widgets are not among the model's elements, whose signal
    // otherwise drives it.
    if (!delegate || !delegate->removeUnreadWidget(dock_.id, widget)) return;
    tabLog.info("Element removed: " + widget.toString());
    showElements();
    showContent();
}

QWidget* DockItemsTab::makeRow(const DockElement& element) {
    // The actions hold a guarded pointer to the tab and their own copy of the element, since a
    // menu may still hold an action after the row, or the tab, is gone. A late call then does
    // nothing.
    const QPointer<DockItemsTab> self(this);
    const auto copyTo = [self, element](const Uuid& dock) {
        if (self) self->copyToDock(element, dock);
    };
    const auto copyToAll = [self, element] {
        if (self) self->copyToAllDocks(element);
    };
    const auto moveTo = [self, element](const Uuid& dock) {
        if (self) self->moveToDock(element, dock);
    };
    const auto remove = [self, element] {
        if (self) self->removeElement(element);
    };
    ElementRowActions common;
    common.onRemove = remove;
    common.destinationDocks = destinationDocks();
    common.onCopyToDock = copyTo;
    common.onCopyToAllDocks = copyToAll;
    common.onMoveToDock = moveTo;
    if (const auto* item = element.item()) {
        DockItemRowActions actions;
        // Fills just the part shared with widget rows; the item's own actions follow. Moving is
        // fine because this branch returns before the widget part would use `common`.
        static_cast<ElementRowActions&>(actions) = std::move(common);
        actions.onChangeIcon = [self, item = *item] {
            if (self) self->changeIcon(item, nullptr);
        };
        actions.onRevertIcon = [self, item = *item] {
            if (self) self->revertToOriginalIcon(item);
        };
        actions.onConfigure = [self, item = *item] {
            if (self) self->configureItem(item);
        };
        actions.onOpen = [self, item = *item] {
            if (self) self->openApplication(item);
        };
        actions.onQuit = [self, item = *item] {
            if (self) self->quitApplication(item);
        };
        actions.onShowInFinder = [self, item = *item] {
            if (self) self->showInFinder(item);
        };
        // Made without a picture when the item has none. The row must exist before the picture is
        // asked for: it is the context handed to the reader, it shows what comes back at once, and
        // the callback later replaces that.
        auto* row = new DockItemRowView(*item, std::move(actions), item->icon.value_or(QImage()));
        // The desktop's picture of the path is read on a file reader: a row never waits on a file.
        if (!item->icon || item->icon->isNull())
            if (platform::FileIcons* icons = c_.dock.services.icons)
                row->showIcon(icons->iconWithoutWaiting(
                    item->path, row, [row](const QImage& icon) { row->showIcon(icon); },
                    item->type == DockItemType::folder));
        return row;
    }
    WidgetRowActions actions;
    static_cast<ElementRowActions&>(actions) = std::move(common);
    const AnyDockWidget& widget = *element.widget();
    actions.onConfigure = [self, widget] {
        if (self) self->openWidgetConfigWindow(widget);
    };
    // Only the URL widget gets this action; for other widgets it stays unset.
    if (widget.metadata().identifier == kURLWidgetIdentifier)
        actions.onDuplicate = [self, widget] {
            if (self) self->duplicateURLWidget(widget);
        };
    return new WidgetRow(*element.widget(), std::move(actions));
}

std::vector<DockInfo> DockItemsTab::destinationDocks() const {
    std::vector<DockInfo> docks;
    for (const auto& dock : c_.dockManager.docks())
        if (dock.id != dock_.id) docks.push_back(dock);
    return docks;
}

namespace {

// The dock's model as the delegate holds it now; none, logged, when there is no delegate or model.
DockItemsModel* currentModel(DockAppDelegate* delegate, const Uuid& dock) {
    DockItemsModel* model = delegate ? delegate->itemsModel(dock) : nullptr;
    if (!model) tabLog.info("❌ No items model for dock " + dock.toString());
    return model;
}

}  // namespace

void DockItemsTab::moveElements(const std::vector<int>& offsets, int destination) {
    tabLog.info("Moving elements from " + offsetsText(offsets) + " to " + std::to_string(destination));
    DockAppDelegate* delegate = c_.dock.delegate;
    const DockItemsModel* model = currentModel(delegate, dock_.id);
    if (!model) return;
    // The gap counts places before the move: with A, B, C, offsets [0] and destination 2 put A
    // between B and C. A move that is not valid yields nothing and leaves the dock untouched.
    auto moved = moveIfValid(model->elements(), offsets, destination);
    if (!moved) return;
    std::string order;
    for (const auto& element : *moved) order += (order.empty() ? "" : ", ") + element.id().toString();
    tabLog.info("New order: [" + order + "]");
    // Taken now because the next line moves the list away, and the log still needs its length.
    const std::size_t count = moved->size();
    delegate->updateDockElements(std::move(*moved), dock_.id, true);
    tabLog.info("✅ Elements reordered: " + std::to_string(count) + " total");
}

void DockItemsTab::removeElement(const DockElement& element) {
    DockAppDelegate* delegate = c_.dock.delegate;
    const DockItemsModel* model = currentModel(delegate, dock_.id);
    if (!model) return;
    // A copy, as the model is only read here; the change reaches the dock through the delegate.
    // Matching by id rather than by position keeps this right when the order has changed since the
    // row was made.
    auto elements = model->elements();
    std::erase_if(elements, [&](const DockElement& e) { return e.id() == element.id(); });
    delegate->updateDockElements(std::move(elements), dock_.id, true);
    tabLog.info("Element removed: " + element.id().toString());
}

// Custom icons.

void DockItemsTab::changeIcon(const DockItem& item, QWidget* opener) {
    // Set before the picker is asked for, because iconPickerSheet clears it again when there is no
    // icon library to choose from.
    showIconPickerForItem_ = item;
    iconPickerSheet(item, opener);
}

QWidget* DockItemsTab::iconPickerSheet(const DockItem& item, QWidget* opener) {
    CustomIconManager* library = c_.dock.services.customIcons;
    if (!library) {
        showIconPickerForItem_.reset();
        return nullptr;
    }
    // One picker at a time: an open one is closed before the next is shown.
    if (iconPicker_) iconPicker_->close();
    const QPointer<DockItemsTab> self(this);
    // The item as it was when the picker opened names the change; the dock's current copy is what
    // changes.
    IconPickerRequest request{item.name,
                              item.name,
                              item.icon,
                              item.customIconId,
                              dock_.id,
                              [self, item](std::optional<Uuid> iconId) {
                                  if (self) self->applyCustomIcon(iconId, item);
                              }};
    // The opener may be any widget, so its top-level window is taken. It is held as a guarded
    // pointer because that window can close while the picker is open.
    const QPointer<QWidget> owner = opener ? opener->window() : window();
    iconPicker_ = CustomIconPickerSheet::presentAsDialog(std::move(request), *library, owner.data());
    // The header shows what the item shows: a picture of its path, unless it has one of its own.
    if (!item.icon || item.icon->isNull())
        if (platform::FileIcons* icons = c_.dock.services.icons)
            if (auto* sheet = iconPicker_->findChild<CustomIconPickerSheet*>()) {
                // Guards the callback, so a picture that arrives after the sheet was closed is
                // dropped.
                const QPointer<CustomIconPickerSheet> shown(sheet);
                sheet->showCurrentIcon(icons->iconWithoutWaiting(
                    item.path, sheet,
                    [shown](const QImage& icon) {
                        if (shown) shown->showCurrentIcon(icon);
                    },
                    item.type == DockItemType::folder));
            }
    // Tied to the picker's destruction, so it runs however the picker ends, with or without a
    // choice. With the tab as context, nothing runs once the tab itself is gone.
    connect(iconPicker_, &QObject::destroyed, this, [this, owner] {
        showIconPickerForItem_.reset();
        // Back to the window that asked for the picker, in front of the others.
        if (owner) showInFront(*owner);
    });
    return iconPicker_;
}

void DockItemsTab::revertToOriginalIcon(const DockItem& item) {
    // No icon id means the item's own picture; the tint and the always-shown name keep their
    // values.
    applyCustomIcon(std::nullopt, item);
    tabLog.info("✅ Reverted " + item.name + " to original icon");
}

void DockItemsTab::applyCustomIcon(const std::optional<Uuid>& iconId, const DockItem& item) {
    DockAppDelegate* delegate = c_.dock.delegate;
    const DockItemsModel* model = currentModel(delegate, dock_.id);
    if (!model) return;
    auto elements = model->elements();
    // The search is for the item's id in the list as it is now, passing over widgets before any
    // item is read. An item removed while the picker was open is not found, and nothing changes.
    const auto found = std::find_if(elements.begin(), elements.end(), [&](const DockElement& element) {
        return element.isItem() && element.item()->id == item.id;
    });
    if (found == elements.end()) return;
    // Starts from the dock's present copy, so that edits made since the picker opened, such as a
    // new name, are kept. Only the icon fields below are overwritten.
    DockItem replacement = *found->item();
    std::optional<QImage> icon;
    if (iconId && c_.dock.services.customIcons) icon = c_.dock.services.customIcons->loadIcon(*iconId);
    // A library icon that does not load shows the path's own, and the choice is still recorded: an
    // item without a picture shows the desktop's, read away from the main thread.
    replacement.icon = std::move(icon);
    // Written even when it is empty: that is what makes the item revert and takes the revert entry
    // out of its menu.
    replacement.customIconId = iconId;
    if (iconId) {
        replacement.iconTintColor.reset();
        replacement.alwaysDisplayName = false;
    }
    *found = DockElement(std::move(replacement));
    // Passes false as the last argument, where reordering and removing pass true to save at once.
    delegate->updateDockElements(std::move(elements), dock_.id, false);
    tabLog.info("✅ Custom icon applied to " + item.name);
}

}  // namespace wharfside
