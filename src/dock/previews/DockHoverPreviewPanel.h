#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "dock/previews/DockHoverPreviewViews.h"
#include "model/DockOptions.h"
#include "platform/Geometry.h"

class QVariantAnimation;

namespace wharfside {

class CustomWindow;

// Where the preview panel of this size goes beside the icon (all global, y up): centred above the
// icon of a horizontal dock in the lower half of its screen's visible frame, below it in the upper
// half; beside the icon of a vertical dock, to its right in the left half, to its left in the right
// half; `buffer` points from the icon, and kept 8 points inside the visible frame. The side follows
// where the dock window lies, not the icon; a dock exactly in the middle counts as lower or left.
Point dockHoverPreviewOrigin(const Rect& iconFrame, Size panel, DockOrientation orientation,
                             const Rect& dockFrame, const Rect& visibleFrame, double buffer);

// The preview panel as its manager drives it.
class DockHoverPreviewPanelling {
  public:
    virtual ~DockHoverPreviewPanelling() = default;
    // Hosts new content; the panel takes the content's size.
    virtual void updateContent(std::unique_ptr<DockHoverPreviewContentView> content) = 0;
    virtual Size size() const = 0;
    // Puts the panel's bottom-left corner there (global, y up), opaque, above other windows, without
    // activating anything; a fade under way is called off.
    virtual void show(Point origin) = 0;
    // Fades the panel out over that many seconds, then orders it out and makes it opaque again for
    // its next showing; at once for 0 or less.
    virtual void hide(double fadeDuration) = 0;
    virtual bool isShown() const = 0;
};

// The borderless window the hover preview shows in, beside a dock icon, on every desktop and above
// normal windows. It never takes the keyboard focus or activates the application, also when clicked:
// clicks act only through the content's own callbacks. Always exactly as large as its content.
class DockHoverPreviewPanel final : public QWidget, public DockHoverPreviewPanelling {
    Q_OBJECT

  public:
    explicit DockHoverPreviewPanel(std::unique_ptr<DockHoverPreviewContentView> content);
    ~DockHoverPreviewPanel() override;

    // The origin for an icon of the dock window: measured against the visible frame of the window's
    // screen, else of the main screen, else of an empty frame at the origin.
    static Point previewOrigin(const CustomWindow& dockWindow, DockOrientation orientation,
                               const Rect& iconFrame, Size panelSize, double buffer);

    void updateContent(std::unique_ptr<DockHoverPreviewContentView> content) override;
    Size size() const override;
    void show(Point origin) override;
    using QWidget::show;
    void hide(double fadeDuration) override;
    using QWidget::hide;
    bool isShown() const override { return isVisible(); }
    bool isFading() const;
    DockHoverPreviewContentView* content() const { return content_; }
    bool canBecomeKeyWindow() const { return false; }
    bool canBecomeMainWindow() const { return false; }

  private:
    void orderOut();

    QPointer<DockHoverPreviewContentView> content_;
    QVariantAnimation* fade_ = nullptr;
};

}  // namespace wharfside
