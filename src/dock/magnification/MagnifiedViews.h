#pragma once

#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "dock/magnification/DockMagnification.h"

class QEvent;
class QMimeData;
class QTimer;
class QWindow;

namespace wharfside {

class MagnificationStage;

// How a magnified thing paints itself into a rectangle; the rectangle is where it is drawn now.
using MagnifiedPainter = std::function<void(QPainter&, const QRectF&)>;

// The magnification building blocks as plain geometry, in the content space (top-left, y down).
namespace magnified {
// An artwork at `resting` in a participant shifted by `offset`, scaled by `scale` about the anchor
// and lifted away from it by 10 % of the icon size per unit of extra scale.
ContentRect artworkFrame(const ContentRect& resting, double scale, double offset, UnitPoint anchor,
                         double iconSize, bool horizontal);
// The extra move of a running indicator whose participant is shifted by `shift`: the indicator ends
// on whole device pixels, halves rounded away from zero.
Point runningIndicatorCorrection(Point shift, double backingScale);
// Where a surface resting at `resting` is drawn when the model stretches it to `surface` (relative to
// the resting frame's top-left corner).
ContentRect surfaceDrawFrame(const ContentRect& resting, const ContentRect& surface);
}  // namespace magnified

// The environment of the dock's views: the model, the participant scope and the participant id.
// Values are found on the widget or its nearest ancestor that carries them; absent outside a dock's
// canvas, where the building blocks draw their content unmagnified.
DockMagnification* dockMagnification(const QWidget* widget);
// The stage the widget is drawn by, if any.
MagnificationStage* magnificationStage(const QWidget* widget);
void setDockMagnificationScope(QWidget* widget, const QString& scope);
QString dockMagnificationScope(const QWidget* widget);
// The full id of the participant the widget belongs to; empty outside any participant.
QString dockMagnificationID(const QWidget* widget);
// Marks a view whose own paint event draws nothing (what it shows is drawn by the stage or by its
// children). Under a stage, such a view holding only views that draw nothing (or artworks the stage
// draws) takes no part in the window's repaints: Qt would send each a paint event for every frame.
void setDrawsNothingItself(QWidget* widget, bool nothing = true);

// Whether a mouse event is a move the stage sends its window where the pointer rests, to find the view
// drawn under it again: it tells nothing new of where the pointer is, which may have left since.
bool isPointerRefound(const QEvent& event);

class MagnificationSlot;
class MagnificationArtwork;
class MagnificationSurface;
class MagnificationRunningIndicator;
class DockNotchClip;

// The root of a dock's magnified view tree. Its `content` is the dock's content view, whose
// coordinate space is the "dockRestingBar" space the participants report their resting frames in.
// Magnified things are drawn by floating layers of the stage, so they can overflow their own views
// into the stage's margins: surfaces behind the content, participants and artworks above it. The
// stage paints nothing of its own, so the lowest surface may draw on the window's cleared pixels
// as they are, without blending over them.
class MagnificationStage : public QWidget {
    Q_OBJECT

  public:
    explicit MagnificationStage(QWidget* parent = nullptr);
    ~MagnificationStage() override;

    void setModel(DockMagnification* model);
    DockMagnification* model() const { return model_; }
    // The content view: a descendant of the stage, usually a direct child.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // The pose the views are drawn with now: the published pose, or a step of the spring toward it.
    const DockMagnification::Pose& paintedPose() const { return painted_; }
    bool isAnimating() const { return animation_.has_value(); }
    // Clipped, surfaces are drawn only within their bar's rounded shape, without the shadows around
    // it: for a window shaped to what it paints, where shadows would be drawn dark.
    void setSurfacesClipped(bool clipped);
    bool surfacesClipped() const { return surfacesClipped_; }
    // With reduced motion the pose is applied and removed without animation.
    void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }
    // Seconds of a monotonic clock; tests pass their own.
    void setClock(std::function<double()> now) { now_ = std::move(now); }
    // Moves the spring to the clock's time; the stage's timer calls it every frame while it runs.
    void advanceAnimation();
    // Whether a newer pose waits for the end of the frame to be placed.
    bool isPoseWaiting() const;
    // How long after the last pose placed the stage takes the pose to rest and draws everything it
    // moved exactly (two frames); tests set a longer one, and `settle` ends the wait at once.
    void setPoseRestDelay(int milliseconds);
    bool isSettling() const;
    void settle();

    // Reads the views again (resting frames, participants) and places every floating layer. Runs by
    // itself after layout changes; tests call it to skip waiting for the event loop.
    void syncNow();
    // Where a magnified artwork, surface or running indicator is drawn now, in the stage; none for
    // things drawn in place.
    std::optional<QRectF> drawnFrame(const QWidget* source) const;
    // Paints a magnified thing again, all of it: its layer may be larger than the view it stands for.
    void redraw(const QWidget* source);
    // Paints again only the thing's own frame, leaving the room around it (its shadows) as it was:
    // for a change inside it (a live face's hands) that keeps its outline.
    void redrawInside(const QWidget* source);
    // Paints a surface again at once as one frame of an animation inside it (a background effect):
    // such a frame changes nothing of what the dock's outline is. `parts`: only these parts of it,
    // in fractions of its frame (y down); none: all of it.
    void redrawFrame(const QWidget* source, const std::optional<std::vector<QRectF>>& parts = std::nullopt);
    // While a frame of `redrawFrame` is painted.
    bool isPaintingFrame() const { return paintingFrame_; }
    // Paints a part of a view in a dock at once as one frame of an animation that keeps the dock's
    // outline (a widget's pendulum swinging over the bar): the outline is not worked out again for
    // it. Outside a dock, the part is only marked for painting.
    static void repaintFrame(QWidget* view, const QRect& area);
    // Set by the owner of the stage while it draws the dock for its outline: surfaces then leave out
    // what moves inside them.
    void setRenderingOutline(bool rendering) { renderingOutline_ = rendering; }
    bool isRenderingOutline() const { return renderingOutline_; }
    // Queues one sync for the next turn of the event loop; several requests give one sync.
    void scheduleSync();
    // The stack layouts report the resting bar's size here; several reports combine by the greater of
    // each dimension, and `onBarSize` hears every new combined size.
    void reportRestingBarSize(const QObject* source, QSizeF size);
    std::function<void(QSizeF)> onBarSize;
    // The whole device pixels of the window that the dock draws as it is posed now: its plate with
    // its corners rounded, when the plate shows, and its elements' frames. The dock's windows take
    // the pointer there.
    const QRegion& outline() const { return outline_; }
    // Hears every change of it.
    std::function<void()> onOutline;
    // The device pixel of the window, unrounded, that the content's top-left corner is drawn at: the
    // whole pixels of the bar count from there. None: where the content's place in points falls. The
    // owner of a window laid over another sets it, so that the bar lies on the other's pixels.
    void setContentPixelOrigin(std::optional<QPointF> pixel);
    // Called with each new list of participant frames before it goes to the model.
    std::function<void(const std::vector<DockMagnificationNode>&)> onNodes;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  signals:
    // The views were placed again, with the painted pose as it is now.
    void placed();

  private:
    class Layer;
    struct Placement;
    struct Walk;

    void poseDidChange();
    // Places the model's pose as it is now: one frame of the views.
    void placePose();
    void walk(QWidget* widget, QPointF origin, Walk& walk);
    // Which things the floating layers draw anew when they are placed.
    enum class Redraw {
        all,           // the views changed
        moved,         // those the pose moved at all
        visiblyMoved,  // those it moved or grew by a quarter of a device pixel or more
    };
    // Places the floated participants and every floating layer for the painted pose.
    void place(Redraw redraw = Redraw::all);
    void forwardMouse(QMouseEvent* event);
    // Follows the pointer over the stage's window, so that the view under it is found again when the
    // pose moves the views under a pointer at rest.
    void watchPointerWindow();
    void notePointer(const QEvent* event);
    // The views moved, or the pose drew them anew: the window hears a move of the pointer where it
    // last was, and the view drawn there now is the one hovered (its tooltip, its previews).
    void findPointerAgain();
    // An element drawn magnified takes the pointer over all of its drawn frame, though its view keeps
    // its resting size: a point of the drawn frame reaches the matching point of the view.
    struct PointerTarget {
        QPointer<QWidget> view;
        QRectF drawn;  // in the window, when the pointer came on it
        bool scaled = false;
        // The point of the window, inside the view, that a point of the window over the drawn frame
        // stands for.
        QPointF map(QPointF windowPoint) const;
    };
    // The element drawn at a point of the window while the dock is posed; none elsewhere and at rest.
    std::optional<PointerTarget> pointerTargetAt(QPointF windowPoint) const;
    // Sends the window a copy of a pointer event at the point of the view drawn under it. False when
    // the event goes on unchanged.
    bool retargetPointer(QEvent* event);
    void watch(QWidget* widget);
    // Turns off the repaints of the views under the stage that draw nothing, and back on for the
    // others (and for those no longer under it).
    void holdBackBlankViews();
    bool holdBackBlank(QWidget* widget, std::vector<QPointer<QWidget>>& blank);

    QPointer<DockMagnification> model_;
    QPointer<QWidget> content_;
    DockMagnification::Pose painted_;
    struct Animation {
        DockMagnification::Pose from;
        double start = 0;
    };
    std::optional<Animation> animation_;
    bool reduceMotion_ = false;
    bool surfacesClipped_ = false;
    std::function<double()> now_;
    QTimer* frameTimer_ = nullptr;
    // The pose is placed at most once a frame; what arrives sooner waits on this for the frame's end.
    QTimer* poseFrame_ = nullptr;
    std::optional<double> posePlacedAt_;
    // While the pose moves, what it moves by less than a quarter of a device pixel stays as it was
    // drawn; once it rests, this places everything exactly.
    QTimer* poseRests_ = nullptr;
    bool syncPending_ = false;
    // While the stage moves floated participants itself: their moves ask for no sync.
    bool placing_ = false;
    bool paintingFrame_ = false;
    bool renderingOutline_ = false;
    std::vector<std::unique_ptr<Placement>> placements_;
    std::vector<QPointer<MagnificationSlot>> floatedSlots_;
    // The views whose repaints are turned off, as the last sync found them.
    std::vector<QPointer<QWidget>> heldBack_;
    QRegion outline_;
    std::optional<QPointF> contentPixelOrigin_;
    QPointer<QWindow> pointerWindow_;
    // Where on the screen the pointer was last seen over that window; none once it left.
    std::optional<QPointF> pointer_;
    // The drag held over that window as its last move told it.
    struct Drag {
        QPointF global;
        QPointer<QMimeData> data;  // the drag's own, read only
        Qt::DropActions actions;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };
    std::optional<Drag> drag_;
    bool findingPointer_ = false;
    // The pose the pointer was last found again for.
    DockMagnification::Pose pointerPose_;
    // A press holds the element it began on, and its mapping, until its last button is released.
    std::optional<PointerTarget> pressTarget_;
    bool retargeting_ = false;
    std::map<const QObject*, QSizeF> barSizes_;
    QSizeF combinedBarSize_;
};

// A dock element taking part in magnification (the participant): reports its resting frame and is
// shifted along the dock's main axis. Without a model around it, it is its content, unchanged.
class MagnificationSlot : public QWidget {
    Q_OBJECT

  public:
    MagnificationSlot(QWidget* content, QString id, DockMagnificationRole role, QWidget* parent = nullptr);
    ~MagnificationSlot() override;

    QWidget* content() const { return content_; }
    const QString& id() const { return id_; }
    DockMagnificationRole role() const { return role_; }
    // The id the model knows it by: the scope, "/" and the id, or the id alone without a scope.
    QString fullId() const { return fullId_; }
    bool isFloating() const;
    // How opaque the stage draws the participant's artwork and running indicator, 0...1 (a notch
    // dock fades its elements as it folds); the caller fades the participant's own painting.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    friend class MagnificationStage;
    void floatIn(MagnificationStage* stage, const QRect& geometry);
    void settle();

    QPointer<QWidget> content_;
    QString id_;
    QString fullId_;
    DockMagnificationRole role_;
    QPointF resting_;  // in the content space, as the stage last measured it
    double opacity_ = 1;
};

// Applies the participant to a view: the slot that wraps it.
MagnificationSlot* magnificationParticipant(QWidget* content, const QString& id, DockMagnificationRole role);
// The participant that wraps a view, also while the stage draws the view; none for other views.
MagnificationSlot* magnificationSlotOf(const QWidget* content);

// An element's icon image: scaled and lifted with its participant's pose.
class MagnificationArtwork : public QWidget {
    Q_OBJECT

  public:
    explicit MagnificationArtwork(MagnifiedPainter paint, QWidget* parent = nullptr);
    void setPainter(MagnifiedPainter paint);
    const MagnifiedPainter& painter() const { return paint_; }
    bool isMagnified() const { return magnified_; }
    // Room past its frame that its painting may use (a bounce, a hover growth), at rest; the stage
    // grows it with the artwork.
    void setBleed(double bleed);
    double bleed() const { return bleed_; }
    // A painter that keeps each of its fills on the painting thread itself (each piece in bands of
    // its own rows, over only where it draws) is called once for all of the area the stage draws.
    void setPaintedInOnePass(bool onePass) { paintedInOnePass_ = onePass; }
    bool isPaintedInOnePass() const { return paintedInOnePass_; }
    // Paints the artwork again, also where the stage draws it past this view.
    void redraw();
    // The same for a change inside the artwork only (MagnificationStage::redrawInside).
    void redrawInside();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class MagnificationStage;
    MagnifiedPainter paint_;
    double bleed_ = 0;
    bool paintedInOnePass_ = false;
    bool magnified_ = false;
};

// A bar's background or effect: drawn stretched over the magnified row, at its resting size in the
// layout; takes no pointer events inside a dock.
class MagnificationSurface : public QWidget {
    Q_OBJECT

  public:
    MagnificationSurface(MagnifiedPainter paint, QSizeF size, QWidget* parent = nullptr);
    void setPainter(MagnifiedPainter paint);
    void setSurfaceSize(QSizeF size);
    QSizeF surfaceSize() const { return size_; }
    // Room around the surface that its painting may use (shadows), when drawn by the stage.
    void setBleed(double bleed) { bleed_ = bleed; }
    double bleed() const { return bleed_; }
    // A painter that fills no large antialiased shapes itself (it copies pictures drawn before) is
    // called once for all of the area the stage draws, rather than once for each band of rows.
    void setPaintedInOnePass(bool onePass) { paintedInOnePass_ = onePass; }
    bool isPaintedInOnePass() const { return paintedInOnePass_; }
    bool isMagnified() const { return magnified_; }
    QSize sizeHint() const override;
    // Paints the surface again, also where the stage draws it.
    void redraw();
    // The same at once, as one frame of an animation inside the surface (MagnificationStage::redrawFrame),
    // only the parts (fractions of the surface, y down) where something moved; none: all of it.
    void redrawFrame(const std::optional<std::vector<QRectF>>& parts = std::nullopt);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class MagnificationStage;
    MagnifiedPainter paint_;
    QSizeF size_;
    double bleed_ = 0;
    bool paintedInOnePass_ = false;
    bool magnified_ = false;
};

// An item's running indicator: follows its participant's shift rounded to whole device pixels and
// is neither scaled nor lifted.
class MagnificationRunningIndicator : public QWidget {
    Q_OBJECT

  public:
    explicit MagnificationRunningIndicator(MagnifiedPainter paint, QWidget* parent = nullptr);
    bool isMagnified() const { return magnified_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class MagnificationStage;
    MagnifiedPainter paint_;
    bool magnified_ = false;
};

// Clips its content to its own frame while enabled (the notch layout); does not read the model.
class DockNotchClip : public QWidget {
    Q_OBJECT

  public:
    explicit DockNotchClip(bool enabled, QWidget* parent = nullptr);
    void setClipping(bool enabled);
    bool isClipping() const { return enabled_; }

  private:
    bool enabled_;
};

}  // namespace wharfside
