#pragma once

#include <QObject>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <optional>

#include "dock/views/FolderBrowserPresenting.h"
#include "model/FolderBrowserSettings.h"
#include "platform/Geometry.h"
#include "widgets/folders/DockFolderBrowser.h"

class QWidget;

namespace wharfside {

namespace platform {
class WindowActions;
}

struct DockContext;

// What the pinned panel reaches beyond itself.
struct PinnedFolderBrowserServices {
    // The application delegate that takes changed settings into the dock (through its context, as
    // it exists only after the docks do); none: nothing is written back.
    DockContext* dock = nullptr;
    DockFolderBrowserServices browser;
    platform::WindowActions* windows = nullptr;
    // The options view editing a folder's settings through the two functions, made on demand.
    using OptionsFactory = std::function<QWidget*(std::function<FolderBrowserSettings()>,
                                                  std::function<void(const FolderBrowserSettings&)>)>;
    OptionsFactory makeOptions;
    // The usable part of the screen around a point (desktop coordinates); by default the screen
    // under it, else the primary one, else 1024 x 768 at the origin.
    std::function<Rect(Point)> usableArea;
};

// The one panel a browse-mode folder item opens beside its icon: a frameless window kept above the
// others on the workspace in use, with the folder's name, its options and a close button over the
// folder's browser. A second click on the same item of the same dock closes it; an item of another
// dock or another item moves and refills it. It opens without taking the focus from the application in
// front and has the keys once clicked into; Escape, the close button, opening entries and switching to
// "Open in Files" close it. Option changes resize it at once and go
// into the item through the application delegate, which saves them after its usual delay. Main thread.
class PinnedFolderBrowserController final : public QObject, public FolderBrowserPresenting {
    Q_OBJECT

  public:
    explicit PinnedFolderBrowserController(PinnedFolderBrowserServices services, QObject* parent = nullptr);
    ~PinnedFolderBrowserController() override;

    void show(const DockItem& folder, const Uuid& dockId, const FolderBrowserAnchor& anchor) override;
    // Hides the panel and lets its browser go; the panel is kept for the next show.
    void close();
    // The panel's size for the settings, placed again beside the last anchor.
    void resize(const FolderBrowserSettings& settings);
    // A change made in the options: resize, show, store in the item; "Open in Files" closes.
    void settingsDidChange(const FolderBrowserSettings& settings);
    // Opens the options beside their button (a popup that closes on a click outside).
    void showOptions();

    QWidget* panel() const;
    bool isShown() const;
    DockFolderBrowser* browser() const { return browser_; }
    QWidget* optionsPopover() const { return options_; }
    QToolButton* optionsButton() const { return optionsButton_; }
    const FolderBrowserSettings& settings() const { return settings_; }
    // The last anchor and usable area, desktop coordinates.
    const Rect& activeAnchor() const { return activeAnchor_; }
    const Rect& activeUsable() const { return activeUsable_; }

  private:
    QWidget* makeContent();
    void place();

    PinnedFolderBrowserServices services_;
    QPointer<QWidget> panel_;
    QPointer<QWidget> content_;
    QPointer<DockFolderBrowser> browser_;
    QPointer<QWidget> options_;
    QPointer<QToolButton> optionsButton_;
    std::optional<Uuid> activeID_;
    std::optional<Uuid> activeDockID_;
    Rect activeAnchor_;
    Rect activeUsable_;
    bool activeVertical_ = false;
    std::optional<DockItem> item_;
    FolderBrowserSettings settings_;
};

}  // namespace wharfside
