#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "platform/Uuid.h"
#include "widgets/folders/DockFolderPanelView.h"

class QWidget;

namespace wharfside {

namespace platform {
class WindowActions;
}

class CustomWindow;
struct DockContext;

// What the app stack panel reaches beyond itself.
struct DockFolderPanelServices {
    // The application delegate that stores the stack and opens its settings (through the context,
    // as it exists only after the docks do); none: nothing is stored.
    DockContext* dock = nullptr;
    DockFolderBrowserServices browser;
    platform::WindowActions* windows = nullptr;
    // The usable part of the screen holding a point (desktop coordinates, y up); none without screens.
    std::function<std::optional<Rect>(Point)> usableAreaAt;
    // The add button's file chooser; by default a file dialog.
    decltype(DockFolderPanelViewServices::chooseFiles) chooseFiles;
};

// The one panel the app stacks open beside their dock icons: a frameless window kept above the
// others, sized from the stack's grid, pointing its nub at the icon. Showing another stack moves and
// refills it. Escape, its close button and opened entries close it; the dock's rebuild of a stack's
// icon after the stack's own save leaves it open (the ignore mark). Main thread.
class DockFolderPanelController final : public QObject {
    Q_OBJECT

  public:
    explicit DockFolderPanelController(DockFolderPanelServices services, QObject* parent = nullptr);
    ~DockFolderPanelController() override;

    // The program's controller (installed by the program); none in a program without docks.
    static DockFolderPanelController* shared();
    static void setShared(DockFolderPanelController* controller);

    // Opens the panel for the stack beside the dock window (or, without one, by the anchor point,
    // desktop coordinates); always shows, never toggles.
    void show(const DockFolderConfiguration& configuration, const Uuid& widgetId,
              const std::shared_ptr<CustomWindow>& anchorWindow, DockOrientation orientation,
              const Uuid& dockId, Point anchor);
    // The open panel takes the keyboard focus, for a click that opened it: the dock never takes it.
    void takeKeyboard();
    // An open panel of this stack shows the configuration in place.
    void refresh(const Uuid& widgetId, const DockFolderConfiguration& configuration);
    // The next `close` for this stack leaves its open panel open.
    void ignoreNextDisappearCleanup(const Uuid& widgetId);
    // Drops the mark of this stack, if it holds one.
    void clearDisappearMark(const Uuid& widgetId);
    // The stack's dock view went: unless marked (the mark is used up), closes its panel on the next
    // turn of the main loop when no icon of the stack is on screen then.
    void close(const Uuid& widgetId);
    // Closes the panel when it shows this stack, or whatever it shows with none.
    void dismiss(std::optional<Uuid> widgetId);
    // Whether the open panel belongs to this dock window.
    bool isAnchored(const CustomWindow& window) const;

    // The write-back: on a later turn of the main loop, marks an open panel of the stack to stay,
    // stores the configuration the change makes of the stack as the dock holds it then, and shows
    // the stored stack in the open panel. A stack no longer in its dock stores nothing and loses its mark.
    void updateConfiguration(std::function<DockFolderConfiguration(const DockFolderConfiguration&)> change,
                             const Uuid& widgetId, const Uuid& dockId);
    void updateConfiguration(const DockFolderConfiguration& configuration, const Uuid& widgetId,
                             const Uuid& dockId);

    bool isVisible() const { return visible_; }
    const std::optional<Uuid>& activeWidgetId() const { return activeWidgetId_; }
    const std::optional<Uuid>& activeDockId() const { return activeDockId_; }
    const std::optional<Uuid>& ignoringWidgetId() const { return ignoring_; }
    QWidget* panel() const;
    DockFolderPanelView* view() const { return view_; }
    Size activeContentSize() const { return activeContentSize_; }

  private:
    void makePanel();
    void storeNow(const std::function<DockFolderConfiguration(const DockFolderConfiguration&)>& change,
                  const Uuid& widgetId, const Uuid& dockId);

    DockFolderPanelServices services_;
    QPointer<QWidget> panel_;
    QPointer<DockFolderPanelView> view_;
    bool visible_ = false;
    std::optional<Uuid> activeWidgetId_;
    std::optional<Uuid> activeDockId_;
    std::optional<Uuid> ignoring_;
    Size activeContentSize_{420, 390};
    Point activeAnchor_;
    std::weak_ptr<CustomWindow> activeWindow_;
    DockOrientation activeOrientation_ = DockOrientation::horizontal;
};

}  // namespace wharfside
