#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <optional>
#include <vector>

#include "dock/magnification/MagnifiedViews.h"

namespace wharfside {

// A floating layer of the stage: paints one magnified thing at its exact frame, even between device
// pixels, and lets the pointer through. Its painter belongs to the view it stands for (a bar's chrome
// paints through its dock layout), so the layer paints only while that view lives and goes with it.
//
// A layer keeps what it painted and calls its thing's painter again only where it is asked to draw
// anew (a new target, a redraw, a frame of what moves inside a surface); every other paint copies
// the picture. Each frame of a background effect paints the icons above the bar again, and an icon
// drawn anew is a scaled, filtered image for every band of rows.
class MagnificationStage::Layer final : public QWidget {
  public:
    Layer(MagnificationStage* stage, QWidget* source);

    // Where and how the thing is drawn. The thing is painted anew when `tolerance` is negative, or
    // when its frame moved or grew by `tolerance` (points) or more, or anything else of that changed;
    // otherwise it stays as it was drawn (a pose that leaves it where it was, or nearly).
    void setTarget(MagnifiedPainter paint, const QRectF& frame, std::optional<QRectF> clip, double bleed = 0,
                   std::optional<double> cornerRadius = std::nullopt, double opacity = 1, bool banded = true,
                   double tolerance = -1);
    // Paints the thing anew on the next paint.
    void redraw();
    // Paints the thing's own frame again at once, without the room around it (its shadows), which
    // an animation inside it leaves as it was.
    void repaintFrame() { repaintAnew(frame_.toAlignedRect().intersected(rect())); }
    // Only these parts of the frame (fractions of it, y down): what moved in an animation inside it.
    void repaintFrame(const std::vector<QRectF>& parts);
    // The thing's own frame anew, on the next paint.
    void updateFrame();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The rounded corners as the alpha of a picture of the layer's size, and the edges where it is not
    // fully opaque: a frame that moves inside a surface is masked there for far less than clipping it
    // to the rounded shape anew.
    struct Mask {
        QImage picture;
        QRegion edges;
        QRectF frame;
        double radius = 0;
    };

    // The thing drawn in each of `areas` on its own, over clear pixels, its corners rounded.
    void paintAreas(QPainter& painter, const QRegion& areas);
    // A surface drawn for the dock's outline where `shown`, without what moves inside it.
    void paintOutline(const QRegion& shown, double ratio);
    // Whether `painter` draws into the window's own pixels, cleared for this repaint, and nothing the
    // window paints lies under this layer: its picture may then be copied as it is, not blended.
    bool isFirstPaintedInWindow(const QPainter& painter) const;
    // From `widget` of the window `top` on, in the order the window paints: whether this layer comes
    // before anything that paints where it overlaps `here` (in `top`); none when `widget` and what it
    // holds come neither way.
    std::optional<bool> onlyQuietBefore(const QWidget* widget, const QWidget* top, const QRect& here) const;
    // Where the picture is not clear, in the layer.
    QRect paintedBounds() const;
    void repaintAnew(const QRegion& region);
    void paintThing(QPainter& painter, const QRect& area);
    // Clears what lies outside the rounded frame's whole pixels, within `area`.
    void cutCorners(QPainter& painter, const QRect& area);
    QRect onWholePixels(const QRect& geometry) const;
    static void copyWholePixels(QPainter& painter, const QImage& picture, const QRect& area, double ratio);
    const Mask& roundedMask();

    MagnificationStage* stage_;
    QPointer<QWidget> source_;
    MagnifiedPainter paint_;
    QRectF frame_;
    // The frame, the clip and the room around the frame as the stage last asked, in the stage.
    QRectF target_;
    std::optional<QRectF> targetClip_;
    double bleed_ = 0;
    std::optional<QRectF> clip_;
    std::optional<double> cornerRadius_;
    double opacity_ = 1;
    bool banded_ = true;
    QImage picture_;
    // Where the picture no longer shows the thing, in the layer.
    QRegion stale_;
    // A surface's picture for the outline, and where it no longer shows the surface.
    QImage outlinePicture_;
    QRegion outlineStale_;
    bool drawnWhole_ = true;
    QRect painted_;
    Mask mask_;
};

}  // namespace wharfside
