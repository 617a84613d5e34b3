#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "widgets/trash/TrashCanActions.h"
#include "widgets/trash/TrashWidget.h"

class QVariantAnimation;

namespace wharfside {
class TrashBrowserWindowController;
}

namespace wharfside {

struct DockContext;

// The icon size snapped to whole device pixels: 45.3 points at scale 2 is 45.5. A scale that is not
// finite or below 1 counts as 2; a size that is negative, infinite or not a number gives 0.
double alignedTrashIconSize(double iconSize, double scale);

// The count badge over a trash can of the aligned size; none for an empty trash or with the badge
// switched off.
struct TrashBadgeLayout {
    std::string text;     // "7", "99", "99+"
    double fontSize = 0;  // points, bold
    double insetX = 0;    // beside the text
    double insetY = 2;    // above and below it
    double shift = 0;     // leftwards and down from the top-right corner
};
std::optional<TrashBadgeLayout> trashBadgeLayout(const TrashConfiguration& configuration, int itemCount,
                                                 double alignedIconSize);

// The warning badge of a trash whose folder is refused (a link, a file, another user's), whatever the
// badge setting: the can cannot be used and says so.
TrashBadgeLayout trashRefusalBadgeLayout(double alignedIconSize);

// The icon theme's name for the can: "user-trash-full" while the trash holds items (or always, as
// the style says), else "user-trash".
std::string trashIconName(TrashIconStyle style, bool isEmpty);

// The trash can in a dock: the theme's trash icon (or a painted can), drawn once per size, pixel
// ratio and image into a bitmap of the dock's pixel size, with the count's badge. It grows a little
// under the pointer, takes files dropped on it and moves them to its trash; clicks and the menu pass
// to the dock, which asks the widget. Never takes the focus.
class TrashWidgetView final : public QWidget {
  public:
    TrashWidgetView(TrashWidget widget, DockState& dockState, TrashDataSource& dataSource,
                    QWidget* parent = nullptr);
    ~TrashWidgetView() override;

    // The view of a widget on screen, for its clicks; none when it shows nowhere.
    static TrashWidgetView* shown(const Uuid& widget);

    // What the can does, with the dock's alerts and applications.
    TrashCanActions actions() const;
    // The desktop's opener of the can's dock; none outside a dock.
    platform::Applications* applications() const;
    // The own trash's browser window, made at the first opening and kept with the view.
    void openBrowser();
    TrashBrowserWindowController* browser() const { return browser_.get(); }
    // Takes the dropped files as a drop does.
    void dropFiles(const std::vector<std::filesystem::path>& items);

    double alignedIconSize() const;
    bool isHovered() const { return hovered_; }
    bool isDropTargeted() const { return dropTargeted_; }
    // The bitmap drawn, its image's name, and how many times one was drawn.
    const QImage& renderedIcon() const { return rendered_; }
    const std::string& renderedIconName() const { return renderedName_; }
    int renderCount() const { return renderCount_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    double scale() const;
    DockContext* dockContext() const;
    // Draws the bitmap again when its size, pixel ratio or image changed.
    void renderIcon();
    void setHovered(bool hovered);

    TrashWidget widget_;
    DockState& dockState_;
    TrashDataSource& dataSource_;
    QImage rendered_;
    std::string renderedName_;
    double renderedSize_ = -1;
    double renderedScale_ = -1;
    int renderCount_ = 0;
    bool hovered_ = false;
    bool dropTargeted_ = false;
    double hoverScale_ = 1.0;
    QVariantAnimation* hoverAnimation_ = nullptr;
    std::unique_ptr<TrashBrowserWindowController> browser_;
};

}  // namespace wharfside
