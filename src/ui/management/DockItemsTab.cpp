#include "ui/management/DockItemsTab.h"
#include "ui/controls/StyledButton.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <set>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/DragAndDropHandler.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/views/DockAlerts.h"
#include "dock/window/CustomWindow.h"
#include "platform/FileIcons.h"
#include "platform/Log.h"
#include "ui/management/ManagementViews.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

const platform::Log tabLog{"DockItemsTab"};

}  // namespace

DockItemsTab::DockItemsTab(ManagementContext& context, DockInfo dock, DockItemsModel& model, QWidget* parent)
    : QWidget(parent), c_(context), dock_(std::move(dock)), model_(&model) {
    setObjectName("dockItems.tab");
    setAcceptDrops(true);

    addItemButton_ = new StyledButton("Add Item", ButtonStyle::primary);
    addItemButton_->setObjectName("dockItems.addItemButton");
    connect(addItemButton_, &QPushButton::clicked, this, [this] { presentAddItemPanel(); });
    addWidgetButton_ = new StyledButton("Add Widget", ButtonStyle::secondary);
    addWidgetButton_->setObjectName("dockItems.addWidgetButton");
    // Widgets are added through their picker, which this build does not have yet.
    addWidgetButton_->setEnabled(false);
    addWidgetButton_->setToolTip("Adding widgets is not available yet");
    auto* bar = new QHBoxLayout;
    bar->addWidget(addItemButton_);
    bar->addWidget(addWidgetButton_);
    bar->addStretch();

    loadingState_ = centredLabel("Loading...");
    loadingState_->setObjectName("dockItems.loading");
    errorState_ = centredLabel(QString());
    errorState_->setObjectName("dockItems.error");
    emptyState_ = new QWidget;
    emptyState_->setObjectName("dockItems.empty");
    auto* emptyLayout = new QVBoxLayout(emptyState_);
    emptyLayout->addStretch();
    emptyLayout->addWidget(
        centredLabel("This dock is empty.\nAdd applications, files and folders, or drop them here."));
    emptyLayout->addStretch();
    list_ = new QListWidget;
    list_->setObjectName("dockItems.list");
    list_->setIconSize(QSize(32, 32));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    states_ = new QStackedWidget;
    states_->addWidget(loadingState_);
    states_->addWidget(errorState_);
    states_->addWidget(emptyState_);
    states_->addWidget(list_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->setSpacing(12);
    layout->addLayout(bar);
    layout->addWidget(states_, 1);

    connect(&model, &DockItemsModel::elementsChanged, this, [this] {
        showElements();
        showContent();
    });
    showElements();
    showContent();
}

void DockItemsTab::setLoadState(bool loading, std::optional<std::string> error) {
    isLoading_ = loading;
    loadError_ = std::move(error);
    showContent();
}

QWidget* DockItemsTab::currentState() const {
    return states_->currentWidget();
}

void DockItemsTab::showContent() {
    if (isLoading_) {
        states_->setCurrentWidget(loadingState_);
    } else if (loadError_) {
        errorState_->setText(QString::fromStdString(*loadError_));
        states_->setCurrentWidget(errorState_);
    } else if (!model_ || model_->elements().empty()) {
        states_->setCurrentWidget(emptyState_);
    } else {
        states_->setCurrentWidget(list_);
    }
}

void DockItemsTab::showElements() {
    list_->clear();
    if (!model_) return;
    platform::FileIcons* icons = c_.dock.services.icons;
    for (const auto& element : model_->elements()) {
        auto* row = new QListWidgetItem;
        if (const auto* item = element.item()) {
            row->setText(QString::fromStdString(item->name));
            row->setToolTip(QString::fromStdString(item->path));
            QImage icon = item->icon ? *item->icon : QImage();
            if (icon.isNull() && icons) icon = icons->highResolutionIcon(item->path);
            if (!icon.isNull()) row->setIcon(QIcon(QPixmap::fromImage(icon)));
        } else if (const auto* widget = element.widget()) {
            row->setText(QString::fromStdString(widget->metadata().displayName));
            row->setData(Qt::AccessibleDescriptionRole,
                         QString::fromStdString("dockItems.widgetRow." + widget->metadata().identifier));
        }
        list_->addItem(row);
    }
}

void DockItemsTab::presentAddItemPanel() {
    const auto chosen = c_.alerts.chooseItems("Select applications or folders to add to the dock");
    addURLs(chosen, "picker", true);
}

std::optional<DockItem> DockItemsTab::makeDockItem(const std::string& path) const {
    const auto window = dockWindowWithId(c_.dock, dock_.id);
    if (!window || !model_) return std::nullopt;
    const DragAndDropHandler handler(*model_, &window->dockState(), c_.dock);
    const auto resolved = handler.resolveDroppedURL(path);
    if (!resolved) {
        tabLog.info("File does not exist: " + path);
        return std::nullopt;
    }
    std::error_code error;
    if (!fs::exists(*resolved, error)) {
        tabLog.info("File does not exist: " + *resolved);
        return std::nullopt;
    }
    const bool folder = fs::is_directory(*resolved, error) && !isApplicationBundle(*resolved) &&
                        !isPackageDirectory(*resolved);
    DockItem item = handler.makeDockItem(*resolved, folder);
    if (item.bundleID)
        if (const auto* applications = c_.dock.services.applications)
            item.isRunning = ApplicationResolution::runningApplication(item, *applications).has_value();
    return item;
}

void DockItemsTab::addURLs(const std::vector<std::string>& paths, const std::string& source,
                           bool saveImmediately) {
    if (paths.empty()) return;
    DockAppDelegate* delegate = c_.dock.delegate;
    DockItemsModel* model = delegate ? delegate->itemsModel(dock_.id) : nullptr;
    if (!model) {
        tabLog.info("❌ No items model for dock " + dock_.id.toString());
        return;
    }
    auto elements = model->elements();
    std::set<std::string> present;
    for (const auto& element : elements)
        if (const auto* item = element.item()) present.insert(item->path);
    std::vector<DockElement> added;
    for (const auto& path : paths) {
        auto item = makeDockItem(path);
        if (!item) continue;
        if (present.contains(item->path)) {
            tabLog.info("Item already exists in dock: " + item->path);
            continue;
        }
        present.insert(item->path);
        added.emplace_back(std::move(*item));
    }
    if (added.empty()) return;
    const std::size_t count = added.size();
    for (auto& element : added) elements.push_back(std::move(element));
    tabLog.info("Batch add via " + source + ": +" + std::to_string(count) + " -> " +
                std::to_string(elements.size()) + " elements");
    delegate->updateDockElements(std::move(elements), dock_.id, saveImmediately);
}

void DockItemsTab::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
}

void DockItemsTab::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    if (paths.empty()) return;
    event->acceptProposedAction();
    // The drop's source waits for this answer; the items are added on the next turn.
    c_.scheduler.after(0, [self = QPointer(this), paths] {
        if (self) self->addURLs(paths, "drop", true);
    });
}

}  // namespace wharfside
