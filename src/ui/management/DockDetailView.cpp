/*
 * Looks one dock up through the delegate by id each time it needs its model, because a rebuild can
 * put a new model behind the same id. loadDockData fills the cached elements or an error,
 * finishLoading ends the loading state after a delay, and showTabContent picks the properties
 * pane, the items tab or an error label. Two notification observers refresh the cached copies, and
 * a rebuild also hands the items tab its new model. The header is drawn from the dock_ snapshot
 * instead, which setDock replaces. Observer and timer callbacks reach the view through a weak
 * pointer to self_, so they do nothing once it is gone.
 */
#include "ui/management/DockDetailView.h"

#include "controls/ColorIndicatorView.h"
#include "controls/CountedText.h"
#include "controls/IconSizeBadgeView.h"
#include "controls/OrientationIndicatorView.h"
#include "platform/VisibleName.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/window/CustomWindow.h"
#include "model/DockNotifications.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "ui/management/DockItemsTab.h"
#include "ui/management/DockManager.h"
#include "ui/management/ManagementViews.h"
#include "ui/management/MoorpostHeaderButtonLabel.h"
#include "ui/properties/DockPropertiesTab.h"

namespace wharfside {

namespace {

const platform::Log detailLog{"DockDetailView"}, loadErrorLog{"LOAD-ERROR"};

// Seconds between the end of a load and the moment isLoading_ turns false.
constexpr double kLoadingSettleSeconds = 0.2;

}  // namespace

// The order matters: buildHeader installs the layout that the rest is added to, and loadDockData
// runs before showTabContent so that an items tab created there already gets the outcome of the
// load. Both observers are in place before the first tab is shown.
DockDetailView::DockDetailView(ManagementContext& context, DockInfo dock,
                               DockManagementDestination initialTab,
                               std::function<void()> onConsumeInitialSelection, QWidget* parent)
    : QWidget(parent), c_(context), dock_(std::move(dock)), selectedTab_(initialTab) {
    setObjectName("management.dockDetail");
    buildHeader();

    itemsTabButton_ = new QPushButton("Dock Items");
    itemsTabButton_->setObjectName("management.dockItemsTabButton");
    propertiesTabButton_ = new QPushButton("Properties");
    propertiesTabButton_->setObjectName("management.propertiesTabButton");
    for (auto* button : {itemsTabButton_, propertiesTabButton_}) {
        // Checkable so that the button of the chosen tab stays pressed; showTabContent sets both
        // states.
        button->setCheckable(true);
        button->setFlat(true);
    }
    connect(itemsTabButton_, &QPushButton::clicked, this,
            [this] { selectTab(DockManagementDestination::items); });
    connect(propertiesTabButton_, &QPushButton::clicked, this,
            [this] { selectTab(DockManagementDestination::properties); });
    auto* tabBar = new QHBoxLayout;
    tabBar->setContentsMargins(20, 12, 20, 12);
    tabBar->addWidget(itemsTabButton_);
    tabBar->addWidget(propertiesTabButton_);
    tabBar->addStretch();

    content_ = new QStackedWidget;
    // Built at once and found by the dock's id, unlike the items tab, which showTabContent creates
    // when it first has a model to show.
    propertiesPane_ = new DockPropertiesTab(dock_.id, c_, {.screenRegistry = c_.knownScreens});
    propertiesPane_->setObjectName("management.propertiesPane");
    contentError_ = new QLabel("Error: Unable to load dock data");
    contentError_->setAlignment(Qt::AlignCenter);
    contentError_->setStyleSheet("color: red");
    content_->addWidget(propertiesPane_);
    content_->addWidget(contentError_);

    // The cast relies on buildHeader having installed a QVBoxLayout on this widget. Adding the
    // widgets to that layout also makes them children of this view, which then deletes them.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(separator());
    layout->addLayout(tabBar);
    layout->addWidget(separator());
    // The stretch of 1 gives the spare height to the tab content, so the header and tab bar keep
    // their natural height.
    layout->addWidget(content_, 1);

    // The request for a starting tab is reported as consumed just for the properties tab; a start
    // on the items tab leaves the callback uncalled.
    if (selectedTab_ == DockManagementDestination::properties && onConsumeInitialSelection)
        onConsumeInitialSelection();
    loadDockData();
    // The callback captures a weak pointer to self_ instead of this. self_ is the last member
    // declared and so the first destroyed, which means lock() already fails while the other
    // members are being torn down.
    itemsObserver_ = platform::ObserverRegistration(
        c_.notifications,
        c_.notifications.addObserver(DockNotifications::dockItemsChanged,
                                     [self = std::weak_ptr(self_)](const platform::Notification& note) {
                                         if (auto alive = self.lock()) (*alive)->handleDockItemsChanged(note);
                                     }));
    // A restore or an import rebuilds every dock: this dock, kept by id, has new items and a new model.
    configurationObserver_ = platform::ObserverRegistration(
        c_.notifications,
        c_.notifications.addObserver(DockNotifications::dockConfigurationChanged,
                                     [self = std::weak_ptr(self_)](const platform::Notification&) {
                                         if (auto alive = self.lock()) (*alive)->followRebuild();
                                     }));
    showTabContent();
}

DockDetailView::~DockDetailView() = default;

DockItemsTab* DockDetailView::itemsTab() const {
    return itemsTab_;
}

// Creates the header's widgets and the view's main layout, then calls showHeader to fill them.
// showHeader writes to the swatch, labels and tags without null checks, so it has to come last.
void DockDetailView::buildHeader() {
    swatch_ = new ColorIndicatorView(dock_.color, 48);
    name_ = new QLabel;
    name_->setObjectName("management.dockName");
    QFont title = name_->font();
    title.setPointSizeF(title.pointSizeF() * 1.5);
    title.setWeight(QFont::DemiBold);
    name_->setFont(title);
    auto* rename = new QPushButton(QIcon::fromTheme("document-edit"), QString());
    rename->setObjectName("management.renameButton");
    // An icon theme without "document-edit" gives a null icon, and the button would then be blank;
    // the text takes its place.
    if (rename->icon().isNull()) rename->setText("Rename");
    rename->setFlat(true);
    rename->setToolTip("Rename dock");
    connect(rename, &QPushButton::clicked, this, [this] { showRenameAlert(); });
    subtitle_ = new QLabel;
    subtitle_->setObjectName("management.dockSubtitle");
    status_ = new QLabel;
    status_->setObjectName("management.dockStatus");
    orientationTag_ = new OrientationIndicatorView(dock_.orientation);
    orientationTag_->setObjectName("management.dockOrientation");
    sizeTag_ = new IconSizeBadgeView(dock_.iconSize);
    sizeTag_->setObjectName("management.dockIconSize");
    auto* tags = new QHBoxLayout;
    tags->setSpacing(8);
    tags->addWidget(orientationTag_);
    tags->addWidget(sizeTag_);
    tags->addStretch();

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(name_);
    titleRow->addWidget(rename);
    titleRow->addStretch();
    // shareDock is optional in the context, and without it the header has no share button.
    if (c_.shareDock) {
        auto* share = new QPushButton;
        share->setObjectName("management.shareButton");
        // The button has no text of its own, so assistive tools need this name.
        share->setAccessibleName("Share Dock");
        share->setToolTip("Share this dock with the Moorpost community");
        share->setFlat(true);
        share->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
        auto* label = new MoorpostHeaderButtonLabel(share);
        auto* face = new QHBoxLayout(share);
        face->setContentsMargins(0, 0, 0, 0);
        face->addWidget(label);
        // A QPushButton computes its size hint from its own text and icon, not from a layout
        // placed inside it. Without the fixed size the label could be squeezed or padded.
        share->setFixedSize(label->sizeHint());
        // A copy: the sheet is modal, and the pane may change while it is open.
        connect(share, &QPushButton::clicked, this, [this] {
            const DockInfo dock = dock_;
            c_.shareDock(dock);
        });
        titleRow->addWidget(share, 0, Qt::AlignTop);
    }
    auto* text = new QVBoxLayout;
    text->setSpacing(8);
    text->addLayout(titleRow);
    text->addWidget(subtitle_);
    text->addWidget(status_);
    text->addLayout(tags);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(swatch_, 0, Qt::AlignTop);
    header->addLayout(text, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    showHeader();
}

void DockDetailView::showHeader() {
    swatch_->setColor(dock_.color);
    name_->setText(shownName(dock_.name));
    subtitle_->setText(subtitle());
    status_->setText(
        QString::fromStdString(visibleName(dock_.screenName) + "   ·   " + dock_.position + "   ·   ") +
        (dock_.isVisible ? "Visible" : "Hidden"));
    orientationTag_->setOrientation(dock_.orientation);
    sizeTag_->setIconSize(dock_.iconSize);
}

// Replaces the snapshot and redraws the header. Tabs that already exist are not rebuilt, and the
// cached elements are left to the notification handlers.
void DockDetailView::setDock(DockInfo dock) {
    dock_ = std::move(dock);
    showHeader();
}

// With 3 items and 2 widgets the count is 3 + 2 = 5 and the noun changes to elements; with no
// items and 1 widget the count is 1, still as an element.
QString DockDetailView::subtitle() const {
    // Widgets count as the dock's elements: "3 items" for items alone, "5 elements" with widgets.
    if (dock_.widgetCount == 0) return countedText(dock_.itemCount, "item", "items");
    return countedText(dock_.itemCount + dock_.widgetCount, "element", "elements");
}

void DockDetailView::selectTab(DockManagementDestination tab) {
    selectedTab_ = tab;
    showTabContent();
}

void DockDetailView::showTabContent() {
    // A click on a checkable button toggles it, so clicking the tab that is already chosen would
    // leave its button unchecked. Setting both states here restores it; setChecked does not emit
    // clicked, so selectTab is not entered again.
    itemsTabButton_->setChecked(selectedTab_ == DockManagementDestination::items);
    propertiesTabButton_->setChecked(selectedTab_ == DockManagementDestination::properties);
    // The properties pane is shown before the model is looked up, so it stays reachable when the
    // dock has no model.
    if (selectedTab_ == DockManagementDestination::properties) {
        content_->setCurrentWidget(propertiesPane_);
        return;
    }
    DockItemsModel* model = c_.dock.delegate ? c_.dock.delegate->itemsModel(dock_.id) : nullptr;
    if (!model) {
        content_->setCurrentWidget(contentError_);
        return;
    }
    // Created on first use and kept, so switching to the properties and back preserves the tab's
    // state. itemsTab_ is a QPointer and reads as null if the widget is ever deleted.
    if (!itemsTab_) {
        itemsTab_ = new DockItemsTab(c_, dock_, *model);
        content_->addWidget(itemsTab_);
        // "Retry" runs this pane's load again, which ends loading or stores its error anew.
        connect(itemsTab_, &DockItemsTab::retryRequested, this, [this] {
            isLoading_ = true;
            loadError_.reset();
            loadDockData();
        });
    }
    // Passed on at each showing, because the load may have ended or failed while the tab did not
    // exist.
    itemsTab_->setLoadState(isLoading_, loadError_);
    content_->setCurrentWidget(itemsTab_);
}

// Checks the delegate, then the dock's window, then its model, and stores an error for the first
// one that is missing. Each path ends in finishLoading, otherwise the tab would stay in its
// loading state.
void DockDetailView::loadDockData() {
    DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) {
        detailLog.info("❌ Cannot get AppDelegate");
        loadError_ = "Unable to access application delegate";
        finishLoading();
        return;
    }
    if (!dockWindowWithId(c_.dock, dock_.id)) {
        detailLog.info("❌ Cannot find dock window with ID: " + dock_.id.toString());
        loadError_ = "Dock window not found";
        finishLoading();
        return;
    }
    // Items and elements are copied out, so the cache does not depend on the model's lifetime.
    // Success also clears the error of an earlier attempt.
    if (const DockItemsModel* model = delegate->itemsModel(dock_.id)) {
        dockItems_ = model->items();
        dockElements_ = model->elements();
        loadError_.reset();
    } else {
        loadErrorLog.info("⚠️ No model found for dock ID: " + dock_.id.toString());
        // The window exists but has no model, so elements cached earlier no longer stand for
        // anything and are dropped.
        dockItems_.clear();
        dockElements_.clear();
        loadError_ = "Dock items not synchronized";
    }
    finishLoading();
}

void DockDetailView::finishLoading() {
    // The loading state shows at least this long, so a quick load does not flicker.
    c_.scheduler.after(kLoadingSettleSeconds, [self = std::weak_ptr(self_)] {
        auto alive = self.lock();
        if (!alive) return;
        (*alive)->isLoading_ = false;
        // loadError_ is read when the timer fires, not when it is set, so the tab gets the latest
        // outcome. A tab that does not exist yet picks up the same state in showTabContent.
        if ((*alive)->itemsTab_) (*alive)->itemsTab_->setLoadState(false, (*alive)->loadError_);
    });
}

// Accepts a notification in two forms: sent by this dock's window as its object, or carrying the
// dock's id as a string under "dockId". Others are ignored. It refreshes the cached copies, and
// with them loadedElementCount, but does not touch the tab.
void DockDetailView::handleDockItemsChanged(const platform::Notification& notification) {
    bool mine = false;
    // The sender is compared by address with the windows the delegate still lists and is never
    // dereferenced, so it may be of another type.
    if (c_.dock.delegate)
        for (const auto& window : c_.dock.delegate->allDockWindows())
            if (static_cast<const void*>(window.get()) == notification.object &&
                window->dockState().id() == dock_.id)
                mine = true;
    if (!mine) {
        const auto& info = notification.userInfo();
        // The type checks come first because userInfo may be something other than an object, and
        // get<std::string>() throws on a value that is not a string.
        if (info.is_object() && info.contains("dockId") && info.at("dockId").is_string())
            mine = Uuid::parse(info.at("dockId").get<std::string>()) == dock_.id;
    }
    if (!mine || !c_.dock.delegate) return;
    if (const DockItemsModel* model = c_.dock.delegate->itemsModel(dock_.id)) {
        dockItems_ = model->items();
        dockElements_ = model->elements();
    }
}

void DockDetailView::followRebuild() {
    DockItemsModel* model = c_.dock.delegate ? c_.dock.delegate->itemsModel(dock_.id) : nullptr;
    if (!model) return;
    dockItems_ = model->items();
    dockElements_ = model->elements();
    // The tab was constructed on the earlier model and must be moved to the new one. If no tab
    // exists yet, showTabContent looks up the current model when it creates one.
    if (itemsTab_) itemsTab_->followModel(*model);
}

void DockDetailView::showRenameAlert() {
    bool accepted = false;
    const QString entered = QInputDialog::getText(this, "Rename Dock", "Enter a new name:", QLineEdit::Normal,
                                                  QString::fromStdString(dock_.name), &accepted);
    // Cancelling leaves accepted false, which keeps it apart from confirming an empty text.
    if (accepted) applyRename(entered);
}

// "  Work  " becomes "Work", while a text of blanks trims to nothing and returns. The label is not
// written here: it shows the new name once setDock delivers a snapshot that has it.
void DockDetailView::applyRename(const QString& entered) {
    const QString name = entered.trimmed();
    if (name.isEmpty()) return;
    c_.dockManager.renameDock(dock_.id, name.toStdString());
}

}  // namespace wharfside
