/*
 * Shows a pinned folder's contents in one floating panel beside its dock icon, with a popover for
 * the view options. The panel is made at the first show and then reused, hidden in between, while
 * its content is built anew for each opening and dropped at close. Opening first records the
 * anchor, usable area, item and settings, from which the content and the placement are then made.
 * A changed option goes to the open panel first and then into the dock's elements. Callbacks hold
 * a QPointer to the controller, as they may run after its end.
 */
#include "widgets/folders/PinnedFolderBrowserController.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/TooltipManager.h"
#include "platform/ScreenGeometry.h"
#include "platform/VisibleName.h"
#include "platform/WindowActions.h"
#include "widgets/folders/FolderBrowserLayout.h"

namespace wharfside {

namespace {

// The popover has this fixed size, which its placement on the screen also relies on; options
// taller than this scroll.
constexpr int kOptionsWidth = 340;
constexpr int kOptionsHeight = 460;

// The panel: frameless, above the others, taking the keys; Escape asks the controller to close it.
class PinnedFolderPanel final : public QFrame {
  public:
    // The panel is a window of its own without a parent, so the controller deletes it.
    explicit PinnedFolderPanel(std::function<void()> onClose)
        : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          onClose_(std::move(onClose)) {
        setObjectName("pinnedFolderPanel");
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
    }

  protected:
    // Escape arrives here when the focused child leaves it unhandled, as Qt then offers the key to
    // the parent. Other keys go on to QFrame.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            if (onClose_) onClose_();
            return;
        }
        QFrame::keyPressEvent(event);
    }

  private:
    std::function<void()> onClose_;
};

// The point is in desktop coordinates with y up, while Qt's screens count downwards, so it is
// converted for the lookup and the area is converted back. A point on no screen uses the primary
// one, and without any screen a fixed 1024 by 768 area is used.
Rect screenUsableArea(Point point) {
    const auto geometry = platform::ScreenGeometry::current();
    const QPoint topDown = geometry.pixelAt(point);
    QScreen* screen = QGuiApplication::screenAt(topDown);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return Rect(0, 0, 1024, 768);
    return geometry.toGlobal(screen->availableGeometry());
}

QToolButton* headerButton(const char* icon, const char* fallback, const QString& help, const QString& name) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(QIcon::fromTheme(icon, QIcon::fromTheme(fallback)));
    // With neither icon in the theme, the first letter of the help text keeps the button from
    // being blank.
    if (button->icon().isNull()) button->setText(help.left(1));
    button->setToolTip(help);
    button->setAccessibleName(name);
    // A click on the header must not take the keys away from the browser.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

PinnedFolderBrowserController::PinnedFolderBrowserController(PinnedFolderBrowserServices services,
                                                             QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // A caller may supply its own area; the rest of the code then calls usableArea without
    // checking it.
    if (!services_.usableArea) services_.usableArea = screenUsableArea;
}

PinnedFolderBrowserController::~PinnedFolderBrowserController() {
    // A widget cannot be deleted once the application is gone.
    if (QCoreApplication::instance()) delete panel_.data();
}

QWidget* PinnedFolderBrowserController::panel() const {
    return panel_.data();
}

bool PinnedFolderBrowserController::isShown() const {
    return panel_ && panel_->isVisible();
}

void PinnedFolderBrowserController::show(const DockItem& folder, const Uuid& dockId,
                                         const FolderBrowserAnchor& anchor) {
    // A second request for the same folder from the same dock closes the panel. Another folder, or
    // the same one from another dock, takes over the open panel instead.
    if (isShown() && activeID_ == folder.id && activeDockID_ == dockId) {
        close();
        return;
    }
    const auto geometry = platform::ScreenGeometry::current();
    // Without an icon frame the pointer stands in as an anchor of no size, so its middle is the
    // pointer itself.
    activeAnchor_ = anchor.iconFrame.isNull() ? Rect(geometry.pointerToGlobal(QCursor::pos()), Size{})
                                              : geometry.toGlobal(anchor.iconFrame);
    activeUsable_ = services_.usableArea(Point{activeAnchor_.midX(), activeAnchor_.midY()});
    activeVertical_ = anchor.orientation == DockOrientation::vertical;
    item_ = folder;
    settings_ = folder.folderBrowser;

    // Read before the panel is shown further down, where the answer would be true in every case.
    const bool wasShown = isShown();
    if (!panel_)
        panel_ = new PinnedFolderPanel([guard = QPointer(this)] {
            if (guard) guard->close();
        });
    markDockPanel(*panel_);
    panel_->setWindowTitle(QString::fromStdString(visibleName(folder.name)));
    if (content_) {
        // Deletion waits for the event loop, as this call may come from an event of the old
        // content. Hidden, it takes no room in the layout until then.
        content_->hide();
        content_->deleteLater();
    }
    // makeContent reads item_ and settings_, and place reads the anchor, area and orientation, so
    // all of them must be set by now.
    content_ = makeContent();
    panel_->layout()->addWidget(content_);
    place();
    activeID_ = folder.id;
    activeDockID_ = dockId;
    // A panel already shown on another workspace comes to the one in use rather than taking the
    // user away.
    if (wasShown && services_.windows)
        services_.windows->moveToCurrentDesktop(static_cast<platform::WindowHandle>(panel_->winId()));
    // Opened by a click, it takes the keys at once (Ctrl+V pastes, arrows move): the dock, which
    // never takes the focus, asks the window manager to focus the panel, as of that click.
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    if (browser_) browser_->setFocus(Qt::OtherFocusReason);
}

// Builds the header and the browser for item_, which must be set, and leaves optionsButton_ and
// browser_ pointing into the result. The widget returned has no parent until show adds it to the
// panel's layout.
QWidget* PinnedFolderBrowserController::makeContent() {
    auto* content = new QWidget;
    content->setObjectName("pinnedFolderPanel.content");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    auto* symbol = new QLabel;
    symbol->setPixmap(QIcon::fromTheme("folder").pixmap(16, 16));
    auto* title = new QLabel(QString::fromStdString(visibleName(item_->name)));
    title->setObjectName("pinnedFolderPanel.title");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(symbol);
    header->addWidget(title);
    header->addStretch(1);
    optionsButton_ =
        headerButton("configure", "preferences-system", "Folder view options", "Folder view options");
    optionsButton_->setObjectName("pinnedFolderPanel.options");
    auto* closeButton =
        headerButton("window-close", "process-stop", "Close (Escape)", "Close folder browser");
    closeButton->setObjectName("pinnedFolderPanel.close");
    header->addWidget(optionsButton_);
    header->addWidget(closeButton);
    column->addLayout(header);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    browser_ = new DockFolderBrowser(services_.browser);
    DockFolderConfiguration configuration;
    configuration.id = item_->id;
    configuration.name = item_->name;
    configuration.colorHex = "#4F8EF7";
    // Opening something from the browser dismisses the panel, which means close runs inside a call
    // made by the browser itself.
    browser_->onOpen = [guard = QPointer(this)] {
        if (guard) guard->close();
    };
    browser_->update(configuration, std::filesystem::path(item_->path), settings_);
    column->addWidget(browser_, 1);

    connect(optionsButton_, &QToolButton::clicked, this, &PinnedFolderBrowserController::showOptions);
    connect(closeButton, &QToolButton::clicked, this, &PinnedFolderBrowserController::close);
    return content;
}

// Recomputes size and origin from the anchor recorded at show, so a change of settings resizes the
// panel beside the same icon. The frame is worked out with y up and turned into Qt's coordinates
// at the end.
void PinnedFolderBrowserController::place() {
    if (!panel_) return;
    const Size size = pinnedFolderPanelSize(settings_, activeUsable_);
    const Point origin = pinnedFolderPanelOrigin(activeAnchor_, activeUsable_, size, activeVertical_);
    const QRect frame = platform::ScreenGeometry::current().toQRect(Rect(origin, size));
    // The panel keeps its size whatever its content would like.
    panel_->setFixedSize(frame.size());
    panel_->setGeometry(frame);
}

void PinnedFolderBrowserController::close() {
    if (!panel_) return;
    // The popover goes first, since it hangs from a button in the content about to be dropped.
    if (options_) options_->close();
    panel_->hide();
    // The close may come from inside the browser: it goes once that event is handled.
    if (content_) content_->deleteLater();
    // Cleared at once rather than at the deletion, so that settingsDidChange and the next show
    // leave the old content alone. The item and the panel are kept.
    content_ = nullptr;
    browser_ = nullptr;
}

void PinnedFolderBrowserController::resize(const FolderBrowserSettings& settings) {
    if (!panel_) return;
    // Stored before place, which takes the panel's size from settings_.
    settings_ = settings;
    place();
}

// Applies the change to the panel and browser at once, then writes it to the folder's element in
// its dock. The writing is skipped when there is no dock, delegate or model, or when the folder
// has left the dock; the open panel still follows the new settings.
void PinnedFolderBrowserController::settingsDidChange(const FolderBrowserSettings& settings) {
    if (!item_) return;
    resize(settings);
    if (browser_) browser_->update(browser_->configuration(), browser_->rootFolder(), settings);
    DockAppDelegate* delegate = services_.dock ? services_.dock->delegate : nullptr;
    if (!delegate || !activeDockID_) return;
    DockItemsModel* model = delegate->itemsModel(*activeDockID_);
    if (!model || model->elements().empty()) return;
    // The list is changed as a copy and handed over whole through the delegate, so the model's own
    // elements are not touched here.
    std::vector<DockElement> elements = model->elements();
    const auto found = std::find_if(elements.begin(), elements.end(),
                                    [&](const DockElement& element) { return element.id() == item_->id; });
    if (found == elements.end() || !found->item()) return;
    found->item()->folderBrowser = settings;
    item_->folderBrowser = settings;
    delegate->updateDockElements(std::move(elements), *activeDockID_, false);
    // Folders in this mode do not use the panel, so choosing it closes the panel along with the
    // options it was chosen in.
    if (settings.openMode == FolderBrowserSettings::OpenMode::finder) close();
}

void PinnedFolderBrowserController::showOptions() {
    if (!panel_ || !optionsButton_ || !services_.makeOptions) return;
    // A click while the options are open closes them.
    if (options_ && options_->isVisible()) {
        options_->close();
        return;
    }
    // A popover just closed may still await its deferred deletion; it is removed now so that one
    // exists at a time.
    delete options_.data();
    auto* popover = new QFrame(panel_, Qt::Popup);
    popover->setObjectName("pinnedFolderPanel.optionsPopover");
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    popover->setFixedSize(kOptionsWidth, kOptionsHeight);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(12, 12, 12, 12);
    innerLayout->setSpacing(16);
    innerLayout->addWidget(services_.makeOptions(
        [guard = QPointer(this)] { return guard ? guard->settings_ : FolderBrowserSettings{}; },
        [guard = QPointer(this)](const FolderBrowserSettings& settings) {
            // Reports that change nothing stop here and do not write the dock's elements again.
            if (guard && settings != guard->settings_) guard->settingsDidChange(settings);
        }));
    innerLayout->addStretch(1);
    scroll->setWidget(inner);
    layout->addWidget(scroll);
    options_ = popover;
    // Below the button, kept on the panel's screen.
    QPoint at = optionsButton_->mapToGlobal(
        QPoint(optionsButton_->width() / 2 - kOptionsWidth / 2, optionsButton_->height()));
    if (const QScreen* screen = panel_->screen()) {
        const QRect area = screen->availableGeometry();
        // std::clamp needs its upper bound no lower than its lower one, which the inner max
        // ensures on a screen smaller than the popover. With x from 0 to 1919 the popover starts
        // at 1579 at the latest.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - kOptionsWidth)));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - kOptionsHeight)));
    }
    popover->move(at);
    popover->show();
}

}  // namespace wharfside
