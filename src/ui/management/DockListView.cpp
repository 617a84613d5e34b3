/*
 * Shows the docks in a sidebar list, with a detail pane for the selected one beside it. The dock
 * manager owns the data: its docksChanged signal leads to showDocks, which rebuilds the rows and
 * ends in showDetail, where the pane is kept, updated or replaced. Selection changes pass through
 * select, which stores the id in selectedDockID_. While code alters the list, showingDocks_ is
 * true, so that the list's own signals are not taken for user input. Delayed callbacks hold a
 * weak_ptr to self_ and do nothing once it has expired.
 */
#include "ui/management/DockListView.h"
#include "controls/ColorIndicatorView.h"
#include "controls/StyledButton.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <set>

#include "dock/context/DockContext.h"
#include "dock/views/DockAlerts.h"
#include "model/AppSettings.h"
#include "model/DockNotifications.h"
#include "platform/AccessibilityManager.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "ui/management/AccessibilityPermissionBanner.h"
#include "ui/management/DockDetailView.h"
#include "ui/management/DockManager.h"
#include "ui/management/ElementRowParts.h"
#include "ui/management/EmptyPanes.h"
#include "ui/management/ManagementViews.h"
#include "ui/management/SupportDiagnosticsSheet.h"
#include "ui/management/SupportMail.h"

namespace wharfside {

namespace {

// Holds the dock's id as text on each list item. showDocks writes it; select and the current-item
// handler read it back, so rows are matched to docks by id and not by position.
constexpr int kDockIdRole = Qt::UserRole + 1;

// An icon missing from the desktop's theme comes back null, and the button then shows the fallback
// text instead. The button has no parent until makeRow adds it to the row's layout.
QToolButton* rowButton(const QString& themeIcon, const QString& fallback, const QString& tip) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(QIcon::fromTheme(themeIcon));
    if (button->icon().isNull()) button->setText(fallback);
    button->setToolTip(tip);
    return button;
}

}  // namespace

DockListView::DockListView(ManagementContext& context, QWidget* parent) : QWidget(parent), c_(context) {
    list_ = new QListWidget;
    list_->setObjectName("management.dockList");
    list_->setIconSize(QSize(16, 16));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    welcome_ = makeWelcomePane();

    addDockButton_ = new StyledButton("Add Dock", ButtonStyle::primary);
    addDockButton_->setObjectName("management.addDockButton");
    addDockButton_->setAccessibleName("Add new dock");
    addDockButton_->setAccessibleDescription("Creates a new custom dock that you can configure");
    connect(addDockButton_, &QPushButton::clicked, this, [this] { addDock(); });
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(16, 12, 16, 0);
    addRow->addWidget(addDockButton_);
    addRow->addStretch();

    auto* bottomBar = new QHBoxLayout;
    bottomBar->setContentsMargins(16, 8, 16, 16);
    bottomBar->setSpacing(12);
    // The button is made only when the callback is set, which lets the click handler call it
    // without a check. Settings below works the same way.
    if (c_.showAbout) {
        auto* about = new QPushButton(QIcon::fromTheme("help-about"), "About");
        connect(about, &QPushButton::clicked, this, [this] { c_.showAbout(); });
        bottomBar->addWidget(about);
    }
    if (!c_.supportAddress.empty()) {
        auto* support = new QPushButton(QIcon::fromTheme("help-contents"), "Support");
        support->setObjectName("management.supportButton");
        connect(support, &QPushButton::clicked, this, [this] { openSupportSheet(); });
        bottomBar->addWidget(support);
    }
    if (c_.showSettings) {
        auto* settings = new QPushButton(QIcon::fromTheme("preferences-system"), "Settings");
        connect(settings, &QPushButton::clicked, this, [this] { c_.showSettings(); });
        bottomBar->addWidget(settings);
    }
    bottomBar->addStretch();

    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(360);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->setSpacing(0);
    sidebarLayout->addWidget(list_, 1);
    // The list and the welcome pane take the same place in the column; showDocks makes exactly one
    // of them visible.
    sidebarLayout->addWidget(welcome_, 1);
    sidebarLayout->addLayout(addRow);
    sidebarLayout->addWidget(separator());
    sidebarLayout->addLayout(bottomBar);

    noSelection_ = makeNoSelectionPane();
    auto* detail = new QWidget;
    detailColumn_ = new QVBoxLayout(detail);
    detailColumn_->setContentsMargins(0, 0, 0, 0);
    detailColumn_->addWidget(noSelection_);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // An empty layout with no margins takes no height, so the slot is unnoticeable until
    // showAccessibilityBanner puts a banner into it.
    bannerSlot_ = new QVBoxLayout();
    bannerSlot_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(bannerSlot_);
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar);
    layout->addWidget(divider);
    layout->addWidget(detail, 1);
    outer->addLayout(layout, 1);
    setMinimumSize(1000, 700);

    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        // Clearing and refilling the list also changes the current item. Without this check a
        // rebuild could overwrite the stored selection.
        if (showingDocks_) return;
        // A null item means the list lost its current row, which leaves the stored selection as it
        // is.
        if (current) select(Uuid::parse(current->data(kDockIdRole).toString().toStdString()));
    });
    // The list moves the row itself; the docks follow through the mirror, which then redraws the list.
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                // Both numbers count rows as they stood before the move. Dragging the first of
                // four rows below the third gives start 0 and row 3, although the row ends up at
                // index 2.
                if (showingDocks_) return;
                // The move is put off because showDocks clears the list, and its items must not be
                // deleted while the list is still handling the drop that emitted this signal.
                c_.scheduler.after(0, [self = std::weak_ptr(self_), start, row] {
                    if (auto alive = self.lock()) {
                        (*alive)->c_.dockManager.moveDock({start}, row);
                        (*alive)->showDocks();
                    }
                });
            });
    connect(&c_.dockManager, &DockManager::docksChanged, this, [this] { showDocks(); });
    selectionObserver_ = platform::ObserverRegistration(
        c_.notifications,
        c_.notifications.addObserver(DockNotifications::managementDockSelectionRequested,
                                     [self = std::weak_ptr(self_)](const platform::Notification& note) {
                                         if (auto alive = self.lock()) (*alive)->handleSelectionRequest(note);
                                     }));
    if (c_.settings)
        connect(c_.settings, &AppSettings::didChange, this, [this](AppSettings::Setting setting) {
            // Suppressing the banner or lifting that takes effect at once, wherever the setting is
            // changed; other settings do not touch the banner.
            if (setting == AppSettings::Setting::accessibilityPermissionBannerSuppressed)
                showAccessibilityBanner();
        });
    c_.dockManager.updateDocksList();
    // Fills the list directly, so the first display does not depend on updateDocksList emitting
    // docksChanged.
    showDocks();
    refreshAccessibilityPermission();
}

DockListView::~DockListView() {
    accessibilityPoll_.cancel();
}

// Every condition must hold. Without settings or an accessibility service there is no banner, even
// though the permission then counts as not granted. The session flag lives in this object, while
// the suppression is kept in the settings.
bool DockListView::shouldShowAccessibilityBanner() const {
    return c_.settings && c_.accessibility && !hasAccessibilityPermission_ &&
           !hideAccessibilityBannerForSession_ && !c_.settings->accessibilityPermissionBannerSuppressed();
}

void DockListView::refreshAccessibilityPermission() {
    hasAccessibilityPermission_ = c_.accessibility && c_.accessibility->isTrusted();
    showAccessibilityBanner();
}

void DockListView::requestAccessibilityPermission() {
    if (!c_.accessibility) return;
    // Its answer is not used: the read a moment later sees what the user chose.
    (void)c_.accessibility->requestPermission();
    // The delay gives the user time to answer before the permission is read again. If the answer
    // takes longer, the regular poll picks it up while the view is shown.
    c_.scheduler.after(kAccessibilityRecheckDelay, [self = std::weak_ptr(self_)] {
        if (auto alive = self.lock()) (*alive)->refreshAccessibilityPermission();
    });
}

// Both kinds of dismissal set the session flag, so the banner also goes when there are no settings
// to save to. Saving the setting may already remove it through didChange; the last call then finds
// banner_ null and changes nothing.
void DockListView::dismissAccessibilityBanner(bool permanently) {
    if (permanently && c_.settings) c_.settings->setAccessibilityPermissionBannerSuppressed(true);
    hideAccessibilityBannerForSession_ = true;
    showAccessibilityBanner();
}

// Brings the banner in line with the current conditions and can be called at any time: if it is
// already shown or already gone as required, nothing happens. The poll relies on this, since it
// calls here on every round.
void DockListView::showAccessibilityBanner() {
    const bool shown = shouldShowAccessibilityBanner();
    if (shown && !banner_) {
        banner_ = new AccessibilityPermissionBanner(
            [this] { requestAccessibilityPermission(); },
            [this](bool permanently) { dismissAccessibilityBanner(permanently); });
        bannerSlot_->addWidget(banner_);
    } else if (!shown && banner_) {
        // Called from the banner's own buttons too, so it goes once they are done.
        banner_->hide();
        banner_->deleteLater();
        // Cleared at once, although the widget is deleted later, so that a call in between does
        // not treat the outgoing banner as the one on display.
        banner_ = nullptr;
    }
}

// Each scheduled call runs once, so the callback refreshes and then arms the next one. Cancelling
// first keeps at most one poll pending however often this is called.
void DockListView::scheduleAccessibilityPoll() {
    accessibilityPoll_.cancel();
    accessibilityPoll_ = c_.scheduler.schedule(kAccessibilityPollInterval, [self = std::weak_ptr(self_)] {
        if (auto alive = self.lock()) {
            (*alive)->refreshAccessibilityPermission();
            (*alive)->scheduleAccessibilityPoll();
        }
    });
}

void DockListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!c_.accessibility) return;
    // Polling stops while the view is hidden, so the permission may have changed since. It is read
    // straight away and not only after the first interval.
    refreshAccessibilityPermission();
    // A poll that is already pending keeps its time; starting it anew on each show would push the
    // next read back.
    if (!accessibilityPoll_.isPending()) scheduleAccessibilityPoll();
}

void DockListView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A closed window asks nothing of the desktop.
    accessibilityPoll_.cancel();
}

// Yields the selected dock's id or an empty set. The id is looked up among the current docks
// because selectedDockID_ can still name a dock that has since been removed.
std::set<Uuid> DockListView::initialSupportSelection() const {
    if (!selectedDockID_) return {};
    for (const auto& dock : c_.dockManager.docks())
        if (dock.id == *selectedDockID_) return {dock.id};
    return {};
}

void DockListView::openSupportSheet() {
    selectedSupportDockIDs_ = initialSupportSelection();
    if (supportSheet_) supportSheet_->deleteLater();
    // Reads supportSheet_ when it is called, not when it is created, since the sheet does not
    // exist yet at this point. The two handlers below keep their own copies of this lambda, as
    // they run after the function has returned.
    const auto close = [this] {
        if (supportSheet_) supportSheet_->done(QDialog::Accepted);
    };
    supportSheet_ = new SupportDiagnosticsSheet(
        c_.dockManager.docks(), selectedSupportDockIDs_,
        [this, close] {
            composeSupportEmail({});
            close();
        },
        [this, close] {
            composeSupportEmail({selectedSupportDockIDs_.begin(), selectedSupportDockIDs_.end()});
            close();
        },
        window());
    supportSheet_->setAttribute(Qt::WA_DeleteOnClose);
    // The list follows the docks while the sheet is open.
    connect(&c_.dockManager, &DockManager::docksChanged, supportSheet_,
            [this] { supportSheet_->setDocks(c_.dockManager.docks()); });
    // Opens the sheet modal to its window and returns immediately; the handlers do their work
    // later.
    supportSheet_->open();
}

// An empty list of ids is valid and gives a mail without summaries. Docks for which no summary is
// returned are left out: three ids of which one has none produce two summaries.
void DockListView::composeSupportEmail(const std::vector<Uuid>& dockIDs) {
    std::vector<std::string> summaries;
    for (const auto& dock : dockIDs) {
        std::optional<std::string> summary;
        if (c_.troubleshootingSummary)
            summary = c_.troubleshootingSummary(dock);
        else
            platform::Log("DockSettingsService")
                .error("Troubleshooting summary lookup failed: dock not found");
        if (summary) summaries.push_back(*summary);
    }
    openSupportMail(c_.supportAddress, SupportMail::kSubject, SupportMail::body(summaries));
}

void DockListView::openSupportMail(const std::string& to, const std::string& subject,
                                   const std::optional<std::string>& body) {
    const std::string url = SupportMail::url(to, subject, body);
    if (!QUrl(QString::fromStdString(url), QUrl::StrictMode).isValid()) return;
    // A missing callback counts the same as one that reports failure: both lead to the alert
    // below, so the user still gets the address.
    if (c_.openMailURL && c_.openMailURL(url)) return;
    // Often no mail application is set up on this desktop: the user learns where to write instead.
    c_.alerts.runModal({"No Mail Application",
                        "Wharfside could not open a new message in a mail application. Please write to " +
                            to + " and describe what you need help with.",
                        {"OK"},
                        DockAlert::Style::warning});
}

DockDetailView* DockListView::detailView() const {
    return detail_;
}

// Returns nothing when the hot key is switched off, when there is no shortcut service or when no
// shortcut is registered. makeRow then leaves out the badge line altogether.
std::optional<std::string> DockListView::hotkeyDescription(const DockInfo& dock) const {
    platform::KeyboardShortcuts* shortcuts = c_.dock.services.keyboardShortcuts;
    if (!dock.hotkeyEnabled || !shortcuts) return std::nullopt;
    // The name the dock's hot key is registered under.
    const auto shortcut = shortcuts->shortcut("dock_" + dock.id.toString());
    if (!shortcut) return std::nullopt;
    return platform::displayText(*shortcut);
}

QWidget* DockListView::makeRow(const DockInfo& dock) {
    auto* row = new QWidget;
    row->setObjectName(QString::fromStdString("management.dockRow." + dock.id.toString()));
    // Only the cue: the list itself moves a dragged row.
    auto* handle = makeDragHandle();
    handle->setObjectName("management.dockRow.dragHandle");
    handle->setToolTip("Drag to reorder dock");
    auto* swatch = new ColorIndicatorView(dock.color, 16);
    auto* name = new QLabel(shownName(dock.name));
    QFont font = name->font();
    font.setWeight(QFont::Medium);
    name->setFont(font);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(name);
    if (const auto hotkey = hotkeyDescription(dock)) {
        auto* badge = new QHBoxLayout;
        badge->setSpacing(3);
        const QColor secondary = palette().color(QPalette::PlaceholderText);
        auto* keyboard = new QLabel;
        keyboard->setPixmap(QIcon::fromTheme("input-keyboard").pixmap(12, 12));
        auto* keys = new QLabel(QString::fromStdString(*hotkey));
        keys->setObjectName("management.dockRow.hotkey");
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Two points smaller than the dock's name but never below 7: a name at 10 points gives 8,
        // one at 8 gives 7. A font sized in pixels reports -1 and also ends at 7.
        mono.setPointSizeF(std::max(7.0, font.pointSizeF() - 2));
        keys->setFont(mono);
        QPalette muted = keys->palette();
        muted.setColor(QPalette::WindowText, secondary);
        keys->setPalette(muted);
        badge->addWidget(keyboard);
        badge->addWidget(keys);
        badge->addStretch();
        titles->addLayout(badge);
    }
    auto* duplicateButton = rowButton("edit-copy", "Copy", "Duplicate Dock");
    auto* deleteButton = rowButton("edit-delete", "Delete", "Delete Dock");
    // The icon shows the present state, while the fallback text and the tip name what a click
    // does: a visible dock has the visible icon and the tip "Hide Dock".
    auto* visibilityButton = dock.isVisible ? rowButton("view-visible", "Hide", "Hide Dock")
                                            : rowButton("view-hidden", "Show", "Show Dock");
    // The handlers capture the DockInfo by value, because a reference into the manager's list
    // could dangle once the docks change. The copy stays current enough, as docksChanged rebuilds
    // the rows.
    connect(duplicateButton, &QToolButton::clicked, this, [this, dock] { duplicate(dock); });
    connect(visibilityButton, &QToolButton::clicked, this, [this, dock] { toggleVisibility(dock); });
    connect(deleteButton, &QToolButton::clicked, this, [this, dock] {
        const int choice = c_.alerts.runModal(DockAlert::destructive("Delete Dock",
                                                                     "Are you sure you want to delete \"" +
                                                                         platform::windowTitle(dock.name) +
                                                                         "\"? This action cannot be undone.",
                                                                     {"Delete"}));
        // Only choice 0, the Delete button, removes the dock; any other result leaves it alone.
        if (choice == 0) remove(dock);
    });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(12);
    layout->addWidget(handle);
    layout->addWidget(swatch);
    layout->addLayout(titles, 1);
    layout->addWidget(duplicateButton);
    layout->addWidget(deleteButton);
    layout->addWidget(visibilityButton);
    return row;
}

// Rebuilds every row from the manager's docks. selectedDockID_ is not changed here, so the
// selection survives by id even if its dock has moved to another row.
void DockListView::showDocks() {
    const auto& docks = c_.dockManager.docks();
    showingDocks_ = true;
    list_->clear();
    for (const auto& dock : docks) {
        auto* item = new QListWidgetItem;
        item->setData(kDockIdRole, QString::fromStdString(dock.id.toString()));
        auto* row = makeRow(dock);
        // The list does not measure a widget placed on an item, so the row's height has to be
        // handed over as the item's size hint.
        item->setSizeHint(row->sizeHint());
        list_->addItem(item);
        // The item must already belong to the list before a widget can be set on it. The list then
        // owns the row widget, and the next clear removes it.
        list_->setItemWidget(item, row);
        if (selectedDockID_ == dock.id) list_->setCurrentItem(item);
    }
    showingDocks_ = false;
    list_->setVisible(!docks.empty());
    welcome_->setVisible(docks.empty());
    showDetail();
}

// Clears the current row before searching, so nullopt or an id without a row leaves nothing
// highlighted. The id is stored all the same: once its dock appears, the next showDocks highlights
// it.
void DockListView::select(std::optional<Uuid> dock) {
    selectedDockID_ = dock;
    showingDocks_ = true;
    list_->setCurrentItem(nullptr);
    for (int row = 0; row < list_->count(); ++row)
        if (dock && list_->item(row)->data(kDockIdRole).toString().toStdString() == dock->toString())
            list_->setCurrentRow(row);
    showingDocks_ = false;
    showDetail();
}

// Decides between keeping and rebuilding the pane by dock id and request token. If dock A is
// renamed at token 0, the pair is unchanged and the pane only receives the new data, so it is not
// replaced under the user. A selection request for A raises the token to 1, and a new pane opens
// at the requested tab.
void DockListView::showDetail() {
    const auto& docks = c_.dockManager.docks();
    const auto found = std::find_if(docks.begin(), docks.end(),
                                    [&](const DockInfo& dock) { return dock.id == selectedDockID_; });
    // Reached with no selection and also when the selected dock no longer exists. Resetting the
    // identity keeps a later selection from being compared with the closed pane.
    if (found == docks.end()) {
        dismissDetail();
        detailIdentity_.reset();
        noSelection_->show();
        return;
    }
    const auto identity = std::make_pair(found->id, selectionRequestToken_);
    if (detail_ && detailIdentity_ == identity) {
        detail_->setDock(*found);
        return;
    }
    dismissDetail();
    // Without a pending request the pane starts on the items tab. A requested destination stays
    // stored until the pane calls the callback passed below, which clears it for later panes.
    const auto tab = requestedDetailDestination_.value_or(DockManagementDestination::items);
    detail_ = new DockDetailView(c_, *found, tab, [self = std::weak_ptr(self_)] {
        if (auto alive = self.lock()) (*alive)->requestedDetailDestination_.reset();
    });
    detailIdentity_ = identity;
    noSelection_->hide();
    detailColumn_->addWidget(detail_);
}

void DockListView::dismissDetail() {
    if (!detail_) return;
    // Hidden at once so that the old pane and its successor are not both seen in the column.
    // Deletion waits for the event loop, because the change may have started in a handler of the
    // pane itself.
    detail_->hide();
    detail_->deleteLater();
    detail_ = nullptr;
}

void DockListView::handleSelectionRequest(const platform::Notification& notification) {
    const auto request = DockManagementSelectionRequest::fromNotification(notification);
    if (!request) return;
    // The destination and the token must be set before select, which reaches showDetail, where
    // both are read. Raising the token forces a new pane even when the requested dock is already
    // open.
    requestedDetailDestination_ = request->destination;
    ++selectionRequestToken_;
    select(request->dockId);
}

void DockListView::addDock() {
    // Remembers the ids from before the creation to tell a new dock from an old one. With A and B
    // before and A, B, C afterwards, C is selected; if the list still ends in B, the selection
    // stays as it was.
    std::set<Uuid> before;
    for (const auto& dock : c_.dockManager.docks()) before.insert(dock.id);
    c_.dockManager.createDock();
    // Only a dock that was made is selected: at the layout's bound none is.
    c_.scheduler.after(kSelectNewDockDelay, [self = std::weak_ptr(self_), before = std::move(before)] {
        auto alive = self.lock();
        if (!alive) return;
        const auto& docks = (*alive)->c_.dockManager.docks();
        if (!docks.empty() && !before.contains(docks.back().id)) (*alive)->select(docks.back().id);
    });
}

void DockListView::duplicate(const DockInfo& dock) {
    c_.dockManager.duplicateDock(dock);
}

void DockListView::toggleVisibility(const DockInfo& dock) {
    c_.dockManager.toggleVisibility(dock);
}

void DockListView::remove(const DockInfo& dock) {
    // Deselecting first closes the detail pane while its dock still exists and leaves no removed
    // id in selectedDockID_. Removing a dock that is not selected keeps the current selection.
    if (selectedDockID_ == dock.id) select(std::nullopt);
    c_.dockManager.removeDock(dock);
}

}  // namespace wharfside
