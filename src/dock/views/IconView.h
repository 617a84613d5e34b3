#pragma once

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dock/views/BadgeValue.h"
#include "dock/views/IconMetrics.h"
#include "dock/views/MenuEntries.h"
#include "dock/views/PointerPress.h"
#include "model/DockItem.h"
#include "model/FolderOpenerPreference.h"
#include "platform/Applications.h"
#include "platform/DesktopEntries.h"
#include "platform/NotificationCenter.h"

class QVariantAnimation;

namespace wharfside {

namespace platform {
class PathQuestions;
class Scheduler;
}  // namespace platform

class DockMagnification;
class DockState;
class DynamicAppIconView;
class MagnificationArtwork;
class MagnificationRunningIndicator;
struct DockContext;
struct DockServices;
struct PreviewWindowDescriptor;

// Repeats the check on later turns until it holds or the timeout has passed since the start,
// then calls the completion once.
void pollUntil(std::function<bool()> condition, double startedAt, double timeout, double interval,
               std::function<void()> completion, platform::Scheduler& scheduler);

// The view of one dock item: its icon, a folder's name under it, the badge, the running dot and
// the highlight under dragged files; it launches, opens and activates the item, shows its menu and
// takes dropped files. The dock's root view paints its artwork (which reaches beyond the view's box
// when it bounces or grows) through `paintArtwork`. Main thread.
class IconView final : public QWidget {
    Q_OBJECT

  public:
    struct RelocationFacts;
    IconView(DockItem item, DockState& dockState, std::function<void()> removeAction, DockContext& context,
             QWidget* parent = nullptr);
    ~IconView() override;

    const DockItem& item() const { return item_; }
    // The same item with new values (its identity text unchanged): running state, badge, name.
    void setItem(DockItem item);
    // The dock's magnification model, when one lays the dock out: it knows where the icon is drawn,
    // so the view neither grows under the pointer nor reports its frame (notch docks aside).
    void setMagnification(DockMagnification* magnification);
    // Where the icon is drawn, in global screen pixels: the magnified frame, else the reported one.
    QRect anchorFrame() const;

    // Sizes and placement.
    QSize sizeHint() const override;
    double backingScale() const;
    double displayIconSize() const;
    std::string labelText() const { return IconMetrics::labelText(item_); }
    Point badgeOffset() const;
    std::optional<BadgeValue> badge() const;
    Point bounceVector() const;
    double hoverScale() const;
    // None when the item is no running application.
    std::optional<IconMetrics::IndicatorSide> runningIndicatorSide() const;
    // The icon, badge, running dot and drop highlight in this view's coordinates, reaching past its box.
    void paintArtwork(QPainter& painter);
    // The icon and its badge drawn into a frame (the box, or its magnified frame).
    void paintIcon(QPainter& painter, const QRectF& frame);
    // Where the running dot sits, in this view's coordinates; empty when there is none.
    QRectF runningDotFrame() const;

    // View state.
    bool isHovered() const { return hovered_; }
    bool isLaunching() const { return isLaunching_; }
    bool isBouncing() const { return isBouncing_; }
    double bounceOffset() const { return bounceOffset_; }
    bool isDropTargeted() const { return isDropTargeted_; }
    const QRect& iconFrame() const { return iconFrame_; }
    const Uuid& forceRecaptureID() const { return forceRecaptureID_; }
    const QImage& cachedDisplayIcon() const { return cachedDisplayIcon_; }
    int iconRenderCount() const { return renderCount_; }

    // Pointer, frame and display events.
    void handleHoverChange(bool hovering);
    void viewDisappeared();
    void frameCaptured(const QRect& frame);
    void handleFrameRecaptureRequest(const platform::Notification& notification);
    void handleBackingPropertiesChange();
    void setDropTargeted(bool targeted);

    // The live clock or calendar face shown instead of the icon; none for other items.
    DynamicAppIconView* dynamicIcon() const { return dynamicIcon_; }

    // The icon image. The desktop's picture of the path is read on a file reader: until it is in,
    // the last one read for the path, else a generic one, stands in.
    QImage baseIconImage();
    void refreshDisplayIcon();
    void renderDisplayIcon(const QImage& base, double size);

    // Clicks and the menu's actions.
    void openItem();
    std::optional<platform::RunningApplication> runningApplication() const;
    // Launches the item's application, or activates it when it cannot be launched but runs; the
    // disk is asked first whether the item is there and what it starts. `wasRunning`: it ran when
    // clicked, so it does not bounce.
    void launchOrActivateApplication(bool wasRunning = false);
    void openFolderItem();
    // Opens the folder in the browser or with the opener, once the disk said it is a folder.
    void openFolder(const std::string& path, std::function<void(bool)> completion = {});
    // The click goes on with what the disk said; a path that did not answer in time says so.
    void launchKnowing(bool exists, const std::optional<platform::DesktopEntry>& entry, bool wasRunning);
    void openFolderItemKnowing(bool exists, bool folder);
    void openFolderKnowing(const std::string& path, bool isDirectory, std::function<void(bool)> completion);
    void showPathDoesNotAnswer();
    FolderOpenerPreference effectiveFolderOpener() const;
    // Says why: nothing opens folders, or the application that should could not start.
    void showFolderOpenFailedAlert(const std::string& reason);
    void startLaunchFeedback();
    void finishClickFeedback();
    void stopLaunchFeedback();
    void handleMissingItem();
    void showItemNotFoundAlert();
    void locateMissingItem();
    void relocateItem(const std::string& newPath);
    void relocateItemKnowing(const std::string& newPath, const RelocationFacts& facts);
    // `reason`: why the launcher could not start it, where it said.
    void reportLaunchFailure(std::optional<std::string> reason = std::nullopt);
    void showLaunchFailedAlert(const std::optional<std::string>& reason);
    void openApplicationFromMenu();
    void revealInFileManager();
    void revealRunningApplicationInFileManager(const platform::RunningApplication& application);
    void openInNewWindow();
    void hideApplication(const platform::RunningApplication& application);
    // Asks the application to close its windows, and to end when it has none; never forces it.
    void quitApplication(const platform::RunningApplication& application);
    // Ends the application at once, unsaved work and all: only on the user's explicit request.
    void forceQuitApplication(const platform::RunningApplication& application);
    void focusWindowEntry(const PreviewWindowDescriptor& window,
                          const platform::RunningApplication& application);
    std::vector<MenuEntry> contextMenuItems();

    // Custom icons. "Change Icon..." raises the request, which opens a new picker window each time.
    bool showIconPicker() const { return showIconPicker_; }
    void requestIconPicker();
    void iconPickerRequestChanged(bool requested);
    void presentIconPicker();
    // Gives the item the library icon (its tint and name label go), or its own icon again when none
    // is given (tint and label stay as they are); the dock's elements go to the delegate.
    void applyCustomIcon(const std::optional<Uuid>& iconId);
    void revertToOriginalIcon() { applyCustomIcon(std::nullopt); }

    // Files dropped onto the item; always accepted.
    bool handleFileDrop(const std::vector<QUrl>& urls);

    // Network folders.
    void reconnectNetworkFolder(const std::string& url);
    void handleReconnectResult(bool success);
    void showConnectionFailedAlert();
    void showNetworkFolderUnavailableAlert();

    // What a question thread finds at a path an item is located at.
    struct RelocationFacts {
        bool isDirectory = false;
        bool isApplication = false;
    };
    static RelocationFacts lookAtRelocation(const std::string& path);
    // The item after the user located its file or folder at a new path; what the user chose for it
    // (names, tint, custom icon, folder settings) stays. A folder item when the path is a folder and
    // no application, as `facts` found it.
    static DockItem relocatedItem(const DockItem& item, const std::string& newPath, const QImage& icon,
                                  const RelocationFacts& facts);

  signals:
    void hoverBegan(const wharfside::DockItem& item);
    void hoverEnded(const wharfside::Uuid& itemId);
    // A click is being handled: hover previews give way.
    void clickStarted();
    // A drag that started on the icon, in global coordinates; the dock's drag handles it.
    void dragMoved(QPointF globalStart, QPointF globalLocation);
    void dragFinished(QPointF globalStart, QPointF globalLocation);
    void artworkChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void bounceUp(int step);
    void bounceDown(int step);
    void animateBounce(double target, double seconds, bool easeIn);
    void animateScale();
    // The room past its frame the artwork takes: what a bounce and a hover growth need while either
    // moves or holds, a little for its antialiased edges otherwise.
    void updateArtworkRoom();
    void captureFrame();
    DockMagnification* magnificationModel() const;
    bool magnifies() const;
    double boxSize() const;
    void paintRunningDot(QPainter& painter, QPointF center);
    void placeMagnifiedParts();
    // Shows the live face the item calls for, or removes it.
    void updateDynamicIcon();
    // Runs the work on a later turn while this view still exists.
    void later(double seconds, std::function<void(IconView&)> work);
    // Where the item's path is asked about: the dock's, else the disk's.
    platform::PathQuestions& pathQuestions() const;

    DockItem item_;
    DockState& dockState_;
    std::function<void()> removeAction_;
    DockContext& context_;
    DockServices& services_;
    DockOrientation orientation_;
    double iconSize_;
    QPointer<DockMagnification> magnification_;
    MagnificationArtwork* artwork_ = nullptr;
    MagnificationRunningIndicator* indicator_ = nullptr;
    DynamicAppIconView* dynamicIcon_ = nullptr;

    bool hovered_ = false;
    QMetaObject::Connection followDrawnPose_;
    bool isLaunching_ = false;
    // The click asked for a launch, which ends the click's feedback itself.
    bool launchRequested_ = false;
    bool isBouncing_ = false;
    double bounceOffset_ = 0;
    QRect iconFrame_;
    Uuid forceRecaptureID_ = Uuid::generate();
    QImage cachedDisplayIcon_;
    QImage pathIcon_;
    std::string pathIconFor_;
    // The library's picture of an item whose custom icon was not at hand when the item was made,
    // and the icon it was asked for.
    std::optional<QImage> customPicture_;
    std::optional<Uuid> customPictureFor_;
    bool isDropTargeted_ = false;
    bool showIconPicker_ = false;
    int renderCount_ = 0;

    PointerPress press_;
    // The process of the active window when the press began: the application in front that a
    // click on the item acts on, whatever the press itself did to the focus.
    std::optional<int> frontmostPidAtPress_;
    double shownBounce_ = 0;
    double shownScale_ = 1.0;
    QVariantAnimation* bounceAnimation_ = nullptr;
    QVariantAnimation* scaleAnimation_ = nullptr;
    platform::ObserverRegistration recaptureObserver_;
};

}  // namespace wharfside
