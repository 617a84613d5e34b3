/*
 * Draws the file manager's icon in the dock with a dot while it is active, and turns clicks and
 * menu choices into file manager windows. The dock's services come through a callback asked anew
 * at each use, so every user of them handles a null context. The active state is a stored flag,
 * read again when the view is made, shown or its hover changes, and painting uses that flag
 * without asking. A click either asks whether the configured folder is there and opens it, or
 * hands the running application to the dock's window toggle.
 */
#include "widgets/folders/FinderWidgetView.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <filesystem>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/AppWindowToggleService.h"
#include "model/AppSettings.h"
#include "model/DockState.h"
#include "platform/KnownPaths.h"
#include "platform/PathQuestions.h"
#include "platform/Paths.h"
#include "widgets/core/PathNotAnswering.h"
#include "widgets/core/ShownWidgetViews.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/stacks/FileManagerWindows.h"

namespace wharfside {

namespace {

// The desktop file ID without its ending, as running applications and entries may spell it.
std::string finderEntryStem(std::string id) {
    constexpr std::string_view ending = ".desktop";
    // "nautilus.desktop" becomes "nautilus", and an ID without the ending comes back unchanged, so
    // both spellings compare equal.
    if (id.ends_with(ending)) id.resize(id.size() - ending.size());
    return id;
}

// An icon value starting with a slash is a file, any other a name in the icon theme. The image is
// null when the entry names no icon or none can be loaded, and loadFinderIcon then falls back to
// the theme's general file manager icon.
QImage finderEntryIcon(const platform::DesktopEntry& entry, int pixels) {
    const std::string icon = entry.value("Icon");
    if (icon.empty()) return {};
    const QString name = QString::fromStdString(icon);
    const QIcon themed = icon.starts_with('/') ? QIcon(name) : QIcon::fromTheme(name);
    return themed.isNull() ? QImage() : themed.pixmap(pixels, pixels).toImage();
}

constexpr FinderLocationPreset kFinderMenuPresets[] = {
    FinderLocationPreset::home, FinderLocationPreset::documents, FinderLocationPreset::downloads,
    FinderLocationPreset::desktop, FinderLocationPreset::applications};

}  // namespace

FinderWidgetView::FinderWidgetView(FinderWidget widget, DockState& dockState,
                                   std::function<DockContext*()> context,
                                   std::function<std::vector<MenuEntry>()> dockEntries, QWidget* parent)
    : QWidget(parent),
      widget_(std::move(widget)),
      dockState_(dockState),
      context_(std::move(context)),
      dockEntries_(std::move(dockEntries)) {
    setObjectName("finderWidget");
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName("File Manager");
    // Makes the view findable by shown(), which is how a tap on the widget reaches it; the
    // destructor removes it under the same id.
    ShownWidgetViews<FinderWidgetView>::add(widget_.id, this);
    // A new icon size needs a new image, while other properties, such as the dock's place, need
    // just a repaint. The icon is not loaded in the constructor: that waits for showEvent.
    connect(&dockState_, &DockState::propertyWritten, this, [this](DockState::Property property) {
        if (property == DockState::Property::storedIconSize) loadFinderIcon();
        update();
    });
    finderActive_ = isFinderActive();
}

FinderWidgetView::~FinderWidgetView() {
    ShownWidgetViews<FinderWidgetView>::remove(widget_.id, this);
}

FinderWidgetView* FinderWidgetView::shown(const Uuid& widget) {
    return ShownWidgetViews<FinderWidgetView>::find(widget);
}

void FinderWidgetView::loadFinderIcon() {
    // Twice the icon size, so that the image stays sharp on a dense screen and while the hover
    // enlarges it: a size of 48 asks for 96 pixels, and a size of 6 for the least, 16.
    const int pixels = std::max(16, static_cast<int>(std::lround(dockState_.iconSize() * 2)));
    FileManagerWindows* windows = FileManagerWindows::shared();
    const auto entry = windows ? windows->fileManager() : std::nullopt;
    finderIcon_ = entry ? finderEntryIcon(*entry, pixels) : QImage();
    if (finderIcon_.isNull())
        finderIcon_ = QIcon::fromTheme("system-file-manager").pixmap(pixels, pixels).toImage();
    update();
}

void FinderWidgetView::showEvent(QShowEvent*) {
    loadFinderIcon();
    finderActive_ = isFinderActive();
}

// Finds the running application whose desktop ID matches the file manager's entry, endings aside.
// Nothing is returned when the context, the applications service or the entry is absent, or when
// the file manager is not running; applications without a desktop ID are passed over.
std::optional<platform::RunningApplication> FinderWidgetView::runningFinderApplication() const {
    DockContext* context = context_ ? context_() : nullptr;
    FileManagerWindows* windows = FileManagerWindows::shared();
    if (!context || !context->services.applications || !windows) return std::nullopt;
    const auto entry = windows->fileManager();
    if (!entry) return std::nullopt;
    const std::string wanted = finderEntryStem(entry->id);
    for (const auto& running : context->services.applications->runningApplications())
        if (running.desktopId && finderEntryStem(*running.desktopId) == wanted) return running;
    return std::nullopt;
}

bool FinderWidgetView::isFinderActive() const {
    const auto running = runningFinderApplication();
    if (!running) return false;
    // A running application was found through this same context a moment ago, so the context and
    // its applications service are there; the early return above must stay ahead of this use.
    DockContext* context = context_ ? context_() : nullptr;
    const auto frontmost = context->services.applications->frontmostApplicationPid();
    if (!frontmost) return false;
    // The active window may belong to any process of the application, so the frontmost one is
    // looked for among them all.
    const auto processes = applicationProcesses(*running);
    return std::find(processes.begin(), processes.end(), *frontmost) != processes.end();
}

// A fixed dock answers by its pinned edge. Otherwise its x is compared with half the primary
// screen's width: at 1920 wide, 959 is left and 960 is not. Without a position the answer is left,
// and without a screen the half is taken as 960.
bool FinderWidgetView::isDockOnLeftSide() const {
    if (dockState_.mode() == DockMode::fixed) return dockState_.pinnedEdge() == DockEdge::left;
    const auto& position = dockState_.positionOnScreen;
    if (!position) return true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double half = screen ? screen->geometry().width() / 2.0 : 960;
    return position->x < half;
}

QRectF FinderWidgetView::iconSquare() const {
    const double size = dockState_.iconSize();
    return QRectF((width() - size) / 2, (height() - size) / 2, size, size);
}

// No centre means no dot: either the configuration hides it or the stored flag says the file
// manager is not active. In a horizontal dock the centre lies 2 below the icon's bottom edge, so
// the dot of radius 2 just touches the icon.
std::optional<QPointF> FinderWidgetView::runningIndicatorCentre() const {
    if (!widget_.configuration.showRunningIndicator || !finderActive_) return std::nullopt;
    const QRectF square = iconSquare();
    if (dockState_.orientation() == DockOrientation::horizontal)
        return QPointF(square.center().x(), square.bottom() - 2 + 4);
    return QPointF(square.center().x() + (isDockOnLeftSide() ? -4 : 4), square.center().y());
}

void FinderWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square = iconSquare();
    painter.save();
    // Moving the origin to the icon's centre before scaling, and back after it, makes the icon
    // grow evenly on all sides. The restore further down undoes this, so the dot keeps its size
    // and place during the hover.
    painter.translate(square.center());
    painter.scale(hover_.scale(), hover_.scale());
    painter.translate(-square.center());
    if (!finderIcon_.isNull())
        painter.drawImage(square, finderIcon_);
    else
        painter.drawPixmap(square.toRect(),
                           settingsSymbolIcon("folder.fill", this).pixmap(square.size().toSize()));
    painter.restore();
    if (const auto centre = runningIndicatorCentre()) {
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.15F), 0.3));
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.75F));
        painter.drawEllipse(*centre, 2, 2);
    }
}

void FinderWidgetView::setHovered(bool hovered) {
    // A repeated enter or leave stops here, so the running applications are looked through just
    // once per change.
    if (hovered == hover_.isHovered()) return;
    // The dot follows each redraw of the view, as the dock rebuilds it.
    finderActive_ = isFinderActive();
    hover_.setHovered(hovered);
}

void FinderWidgetView::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void FinderWidgetView::leaveEvent(QEvent*) {
    setHovered(false);
}

void FinderWidgetView::handleClick() {
    if (widget_.configuration.behavior == FinderBehaviorPreset::activateFinder) return activateFinder();
    if (!FileManagerWindows::shared()) return;
    const std::string path = widget_.configuration.resolvedPath();
    DockContext* context = context_ ? context_() : nullptr;
    // The dock's own path service is preferred; the shared one serves a view whose dock has none.
    platform::PathQuestions& questions =
        context && context->services.paths ? *context->services.paths : platform::PathQuestions::shared();
    // Whether the location is there is asked away from the main thread: it may be on a hung share.
    platform::askAboutPath<bool>(
        questions, this, platform::joining("there", path),
        [path] { return platform::KnownPaths::look(path) != platform::PathState::missing; },
        [path](bool there) {
            // A folder reported missing is replaced by home, so the click still opens a window.
            if (FileManagerWindows* windows = FileManagerWindows::shared())
                windows->showFolder(there ? std::filesystem::path(path) : platform::Paths::home());
        },
        [this, path] { presentPathNotAnswering(context_ ? context_() : nullptr, path, true); });
}

// True means there was a FileManagerWindows to ask, not that the folder exists or opened.
// activateFinder passes this result on as the outcome of its launch.
bool FinderWidgetView::openConfiguredLocation() {
    FileManagerWindows* windows = FileManagerWindows::shared();
    if (!windows) return false;
    windows->showFolder(widget_.configuration.resolvedPath());
    return true;
}

void FinderWidgetView::openLocation(FinderLocationPreset preset) {
    if (FileManagerWindows* windows = FileManagerWindows::shared())
        windows->showFolder(finderPresetPath(preset, widget_.configuration.customPath));
}

// Treats the widget like an application icon in the dock: the user's left-click setting chooses
// between toggling the windows and plain focusing. When the file manager is not running, the
// toggle service still gets the request, with an empty application and launchOrReopen as the way
// to start it. Without that service the configured folder is opened directly.
void FinderWidgetView::activateFinder() {
    const auto running = runningFinderApplication();
    DockContext* context = context_ ? context_() : nullptr;
    const AppSettings& settings =
        context && context->services.appSettings ? *context->services.appSettings : AppSettings::shared();
    DockItemActivationRequest request;
    request.source = DockItemActivationSource::finderWidget;
    request.behavior = settings.leftClickBehavior() == LeftClickBehavior::toggleMinimize
                           ? DockItemActivationBehavior::toggleMinimize
                           : DockItemActivationBehavior::openOrFocus;
    request.supportsWindowCycling = true;
    request.spacePolicy = DockItemSpacePolicy::allowSwitchToTargetWindowSpace;
    // The request may be kept longer than the view lives, so it holds a QPointer and reports false
    // once the view is gone.
    request.launchOrReopen = [view = QPointer<FinderWidgetView>(this)] {
        return view && view->openConfiguredLocation();
    };
    if (context && context->services.windowToggle)
        context->services.windowToggle->handleDockItemActivation(running, request);
    else
        request.launchOrReopen();
}

// Builds a fresh menu at each call, and the caller owns it. As the menu is no child of the view it
// can outlive it, which is why its actions hold a QPointer and do nothing after the view's end.
QMenu* FinderWidgetView::makeMenu() {
    // A menu inside the translucent dock would be translucent too: it has no parent.
    auto* menu = new QMenu;
    menu->setObjectName("finderWidget.menu");
    QMenu* locations = menu->addMenu("Open Location");
    for (const FinderLocationPreset preset : kFinderMenuPresets)
        locations->addAction(settingsSymbolIcon(finderPresetSymbol(preset), this),
                             QString::fromStdString(std::string(toRaw(preset))),
                             [view = QPointer(this), preset] {
                                 if (view) view->openLocation(preset);
                             });
    menu->addSeparator();
    menu->addAction("New Files Window", [view = QPointer(this)] {
        if (view) view->openConfiguredLocation();
    });
    menu->addAction("Show in Files", [view = QPointer(this)] {
        if (view) view->activateFinder();
    });
    menu->addSeparator();
    // The settings under the widget's own name; the dock's entries follow without theirs.
    menu->addAction("Configure File Manager...", [view = QPointer(this)] {
        if (!view) return;
        DockContext* context = view->context_ ? view->context_() : nullptr;
        if (context && context->delegate)
            context->delegate->openWidgetSettings(view->widget_.id, view->dockState_.id());
    });
    std::vector<MenuEntry> entries = dockEntries_ ? dockEntries_() : std::vector<MenuEntry>{};
    // The widget's own settings entry above replaces this one. Taking it out can leave a divider
    // at the front, so leading dividers go too: "Widget Settings", divider, "Quit" leaves "Quit",
    // and the separator added below stands alone.
    std::erase_if(entries, [](const MenuEntry& entry) { return entry.title == "Widget Settings"; });
    while (!entries.empty() && entries.front().isDivider()) entries.erase(entries.begin());
    if (!entries.empty()) {
        menu->addSeparator();
        fillMenu(*menu, entries);
    }
    return menu;
}

void FinderWidgetView::popUpMenu(QPoint globalPosition) {
    QMenu* menu = makeMenu();
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Marked as the dock's own, so the dock stays in view while it is open.
    markAsDockMenu(*menu, dockState_.id());
    menu->popup(globalPosition);
}

}  // namespace wharfside
