#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/DockOptions.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

class QTimer;

namespace wharfside {

class DockState;
class DockItemsModel;
class MagnificationSurface;
class DockBackgroundEffect;
class AuroraEffectView;
class SnowEmitterView;
class FireworksEmitterView;
class EffectRandom;

namespace platform {
class Scheduler;
}

// What the bar's size depends on.
struct DockBarInputs {
    double iconSize = 45;
    double iconSpacing = 2;
    DockOrientation orientation = DockOrientation::horizontal;
    DockMode mode = DockMode::floating;
    CollapseMode collapseMode = CollapseMode::none;
    bool isCollapsed = false;
    bool showsDragHandle = false;
    std::vector<double>
        elementLengths;  // along the dock: the icon size for items, the render size for widgets
    // The main-axis length the screen leaves a full-width dock, padding taken off; none when the dock
    // is not full width or has no screen.
    std::optional<double> fullLength;

    static DockBarInputs from(const DockState& state, const DockItemsModel& items, bool showsDragHandle);
};

// The bar's size (width, height) for its orientation, and whether it runs the full length.
Size dockBarSize(const DockBarInputs& inputs);
// The full main-axis length from the frame available on the screen and the dock's padding: never
// below 1.
double dockBarFullLength(const Rect& available, const DockState& state);
// Where the content sits in the bar.
Qt::Alignment dockBarContentAlignment(const DockState& state, bool hasFullLength,
                                      Qt::Alignment collapseAlignment);

// The drawn chrome of a bar, decided from the dock's appearance.
struct DockBarChrome {
    enum class Plate { liquidGlass, blur, solid };
    Plate plate = Plate::solid;
    DockLiquidGlassStyle glassStyle = DockLiquidGlassStyle::clear;
    int blurMaterial = 0;
    Color background;
    double backgroundOpacity = 1;
    // From top to bottom; empty: no gloss.
    std::vector<QColor> gloss;
    // Colour and line width; none: no border.
    std::optional<std::pair<QColor, double>> border;
    // The colour strip along the bar's start; none without one.
    std::optional<QColor> strip;
    bool vertical = false;
    double cornerRadius = 0;
    // Opacity of the three black shadows (radius 2, 6, 16; offsets 1, 3, 8).
    std::array<double, 3> shadows{};

    static DockBarChrome from(const DockState& state);
    void paint(QPainter& painter, const QRectF& bar) const;
    friend bool operator==(const DockBarChrome&, const DockBarChrome&) = default;
};

// A spring from 0 to 1 for the collapse: mass 1, stiffness 335, damping 29, initial velocity 0.2.
class CollapseSpring {
  public:
    // The progress after `seconds`; settles at 1.
    static double progress(double seconds);
    static constexpr double kSettleSeconds = 0.6;
};

// The view that draws a dock in the dock layout: its bar with chrome, shadows and effects, the
// caller's content placed inside it, and the collapse animation; it reports the resting bar size.
class DockStackLayout : public QWidget {
    Q_OBJECT

  public:
    DockStackLayout(DockOrientation orientation, DockState& state, DockItemsModel& items,
                    bool shouldShowDragHandle, Qt::Alignment collapseAlignment, QWidget* dockContent,
                    QWidget* parent = nullptr);
    ~DockStackLayout() override;

    // The frame a full-width dock may take on its screen; the default reads the visible frame of the
    // dock window's screen.
    std::function<std::optional<Rect>()> availableFrame;

    DockOrientation orientation() const { return orientation_; }
    // The size the bar heads for (the animated size may still be on its way).
    Size barSize() const { return target_; }
    QSizeF displayedBarSize() const { return displayed_; }
    Qt::Alignment contentAlignment() const { return alignment_; }
    const DockBarChrome& chrome() const { return chrome_; }
    QWidget* dockContent() const { return content_; }
    // The bar's own surface: its chrome, and over it the effects that are on.
    MagnificationSurface* barSurface() const { return barSurface_; }
    // The effects that are on, in the order they are drawn in the bar.
    std::vector<DockBackgroundEffect*> shownEffects() const;
    // How many times the chrome was drawn anew; every other paint of the bar reuses that picture.
    int chromeRenders() const { return chromeRenders_; }
    // The background effects behind the items, in their order: aurora, snow, fireworks.
    AuroraEffectView& auroraEffect() const { return *aurora_; }
    SnowEmitterView& snowEffect() const { return *snow_; }
    FireworksEmitterView& fireworksEffect() const { return *fireworks_; }
    // Makes the effects anew with these sources (tests); the dock's inputs are applied to them.
    void setEffectSources(std::shared_ptr<EffectRandom> random, platform::Scheduler& scheduler);
    // The frame timer that moves the effects runs: an effect is running and the dock is seen: shown,
    // neither hidden nor faded out nor collapsed, its window exposed (not covered) and on a screen.
    bool isEffectTimerRunning() const;
    // Seconds between the timer's frames: the shortest any running effect asks for; 0 with none.
    double effectFrameInterval() const;
    // Moves the running effects on to the clock's time and draws them; the frame timer calls it.
    void advanceEffects();
    QSizeF restingBarSize() const { return reported_; }

    void setClock(std::function<double()> now) { now_ = std::move(now); }
    void advanceAnimation();
    // Reads the dock again; runs by itself on every change of the dock or its elements.
    void refresh();

    QSize sizeHint() const override;

  signals:
    // The resting bar's size: the greater of the padded content and the bar, per dimension.
    void restingBarSizeChanged(QSizeF size);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::array<DockBackgroundEffect*, 3> effects() const;
    void applyEffectInputs();
    void layoutEffects();
    bool effectsOnScreen() const;
    void updateEffectTimer();
    // The effects' frame interval, or no frames when none runs.
    void followEffectPace();
    // Follows the window the bar is drawn in and the dock window, for what hides or uncovers them.
    void watchWindows();
    bool isRenderingOutline() const;
    void paintBar(QPainter& painter, const QRectF& bar);
    void paintEffects(QPainter& painter, const QRectF& bar) const;
    void applyDisplayedSize();
    void placeContent();
    void reportBarSize();

    DockOrientation orientation_;
    DockState& state_;
    DockItemsModel& items_;
    bool shouldShowDragHandle_;
    Qt::Alignment collapseAlignment_;
    QPointer<QWidget> content_;
    QWidget* paddedContent_;
    MagnificationSurface* barSurface_;
    // The chrome as last drawn, in device pixels with room for its shadows; drawn again only for a
    // new look, size or pixel phase.
    struct BarPicture {
        QImage image;
        QSizeF bar;
        QPointF phase;
        double ratio = 0;
    };
    BarPicture chromePicture_;
    int chromeRenders_ = 0;
    QPointer<QWidget> watchedWindow_;
    QPointer<QWindow> watchedHandle_;
    QMetaObject::Connection dockWindowConnection_;
    QPointer<QObject> watchedDockWindow_;
    std::unique_ptr<AuroraEffectView> aurora_;
    std::unique_ptr<SnowEmitterView> snow_;
    std::unique_ptr<FireworksEmitterView> fireworks_;
    QTimer* effectTimer_;
    std::optional<double> lastEffectTick_;
    DockBarChrome chrome_;
    Size target_;
    QSizeF displayed_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    bool lastCollapsed_ = false;
    struct Animation {
        QSizeF from;
        double start = 0;
    };
    std::optional<Animation> animation_;
    std::function<double()> now_;
    QTimer* frameTimer_;
    QSizeF reported_;
};

class HorizontalDockLayout : public DockStackLayout {
    Q_OBJECT
  public:
    HorizontalDockLayout(DockState& state, DockItemsModel& items, bool shouldShowDragHandle,
                         Qt::Alignment collapseAlignment, QWidget* dockContent, QWidget* parent = nullptr)
        : DockStackLayout(DockOrientation::horizontal, state, items, shouldShowDragHandle, collapseAlignment,
                          dockContent, parent) {}
};

class VerticalDockLayout : public DockStackLayout {
    Q_OBJECT
  public:
    VerticalDockLayout(DockState& state, DockItemsModel& items, bool shouldShowDragHandle,
                       Qt::Alignment collapseAlignment, QWidget* dockContent, QWidget* parent = nullptr)
        : DockStackLayout(DockOrientation::vertical, state, items, shouldShowDragHandle, collapseAlignment,
                          dockContent, parent) {}
};

}  // namespace wharfside
