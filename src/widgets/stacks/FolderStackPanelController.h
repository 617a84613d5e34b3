#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "platform/PointerEvents.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"
#include "widgets/stacks/FolderStackConfiguration.h"
#include "widgets/stacks/FolderStackPanelView.h"

class QWidget;

namespace wharfside {

namespace platform {
class Applications;
class Pointer;
class WindowActions;
}  // namespace platform

class CustomWindow;
class FileManagerWindows;
struct DockContext;

// What the folder stack panel reaches beyond itself; a missing member is a missing service.
struct FolderStackPanelServices {
    // The application delegate that opens the stack's settings.
    DockContext* dock = nullptr;
    // Where the pointer is and is pressed over other programs' windows, while the panel shows.
    platform::Pointer* pointer = nullptr;
    // The delayed close; the main loop when none.
    platform::Scheduler* scheduler = nullptr;
    // The installed applications a stack may name to open its folders with.
    platform::Applications* applications = nullptr;
    FileManagerWindows* fileManager = nullptr;
    platform::WindowActions* windows = nullptr;
};

// The one floating panel that lists a folder stack's folders beside its dock icon: never takes the
// focus, kept above other windows, moved and refilled for whichever stack shows. A click outside it
// (in any program) closes it at once; the pointer leaving it, the dock and the corridor between
// them closes it 0.8 s later unless it comes back. Main thread.
class FolderStackPanelController final : public QObject {
    Q_OBJECT

  public:
    static constexpr double kArrowHeight = 10;
    static constexpr double kHoverCloseDelay = 0.8;

    explicit FolderStackPanelController(FolderStackPanelServices services, QObject* parent = nullptr);
    ~FolderStackPanelController() override;

    // The program's controller (installed by the program); none in a program without docks.
    static FolderStackPanelController* shared();
    static void setShared(FolderStackPanelController* controller);

    // The panel window's size: the card and, across the dock's axis, the nub.
    static Size panelSize(FolderStackDisplayMode mode, DockOrientation orientation);

    // Shows the stack beside the dock window (or by the anchor, desktop coordinates, without one),
    // replacing whatever the panel showed.
    void show(const FolderStackConfiguration& configuration, const Uuid& widgetId,
              const std::shared_ptr<CustomWindow>& window, DockOrientation orientation, const Uuid& dockId,
              Point anchor);
    // Closes the panel when it shows this stack, or whatever it shows with none.
    void dismiss(std::optional<Uuid> widgetId);
    // The stack's dock icon went: a turn later, unless an icon of the stack shows again (the dock
    // moves icons between parents while it magnifies), its panel closes.
    void iconDisappeared(const Uuid& widgetId);
    // Whether the open panel stands beside this dock window.
    bool isAnchored(const CustomWindow& window) const;
    // The panel grown by 20, the dock window grown by 10, and the room between them.
    bool shouldKeepOpen(Point point) const;
    // A left press or a move of the pointer, at a desktop point.
    void handlePointer(Point location, bool leftPress);

    // Opens the folder with the stack's application when that is an installed one, else in the file
    // manager, and closes the panel.
    void openEntry(const FolderStackConfiguration& configuration, const FolderStackEntry& entry,
                   const Uuid& widgetId);

    bool isVisible() const { return visible_; }
    const std::optional<Uuid>& activeWidgetId() const { return activeWidgetId_; }
    bool hasPendingClose() const { return pendingClose_.isPending(); }
    QWidget* panel() const;
    FolderStackPanelView* view() const { return view_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void makePanel();
    void installMonitors();
    void removeMonitors();
    void scheduleClose();
    Point pointerLocation(Point fallback) const;

    FolderStackPanelServices services_;
    QPointer<QWidget> panel_;
    QPointer<FolderStackPanelView> view_;
    bool visible_ = false;
    std::optional<Uuid> activeWidgetId_;
    std::weak_ptr<CustomWindow> activeDockWindow_;
    // The desktop's movements (or, where they are not reported, the poll) and presses.
    platform::PointerEvents::Subscription pointerPoll_;
    platform::PointerEvents::Subscription pointerPresses_;
    bool filtering_ = false;
    std::uint32_t lastButtons_ = 0;
    std::optional<Point> lastLocation_;
    platform::Scheduler::Task pendingClose_;
};

}  // namespace wharfside
