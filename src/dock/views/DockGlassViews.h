#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "model/DockOptions.h"

class QTimer;

namespace wharfside {

namespace platform {
class PowerEvents;
}

// The translucent materials behind a dock, by the raw numbers the dock settings store.
namespace VisualEffectMaterial {
inline constexpr int titlebar = 3;
inline constexpr int selection = 4;
inline constexpr int menu = 5;
inline constexpr int popover = 6;
inline constexpr int sidebar = 7;
inline constexpr int sheet = 11;
inline constexpr int hudWindow = 13;
inline constexpr int contentBackground = 18;
}  // namespace VisualEffectMaterial

enum class VisualEffectBlending { behindWindow = 0, withinWindow = 1 };
enum class VisualEffectState { active = 1, inactive = 2 };

// A translucent material. The desktop beneath cannot be sampled from here, so the material is a
// tint of its own colour over whatever the window shows behind it; rounded and clipped when a corner
// radius is set.
class VisualEffectView : public QWidget {
    Q_OBJECT

  public:
    explicit VisualEffectView(QWidget* parent = nullptr);

    // Sets everything but the state, as a view update does; without a radius the rounding and the
    // clipping go.
    void configure(int material, VisualEffectBlending blending, bool emphasized,
                   std::optional<double> cornerRadius);

    int material() const { return material_; }
    VisualEffectBlending blending() const { return blending_; }
    bool isEmphasized() const { return emphasized_; }
    double cornerRadius() const { return cornerRadius_; }
    bool clipsToBounds() const { return clips_; }
    VisualEffectState state() const { return state_; }
    void setState(VisualEffectState state);
    void setCornerRadius(double radius, bool clips);
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    // The colour of a material: its tint before the view's opacity.
    static QColor tint(int material, bool emphasized);
    static void paintMaterial(QPainter& painter, const QRectF& rect, int material, bool emphasized,
                              double cornerRadius, double alpha);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int material_ = VisualEffectMaterial::popover;
    VisualEffectBlending blending_ = VisualEffectBlending::behindWindow;
    bool emphasized_ = false;
    double cornerRadius_ = 0;
    bool clips_ = false;
    VisualEffectState state_ = VisualEffectState::active;
    double alpha_ = 1;
};

enum class GlassEffectStyle { regular, clear };

// The glass of a liquid-glass plate: a light, bright pane with a rim. It knows the private variant
// number that selects the frosted look.
class GlassEffectView : public QWidget {
    Q_OBJECT

  public:
    explicit GlassEffectView(QWidget* parent = nullptr);
    GlassEffectStyle style() const { return style_; }
    void setStyle(GlassEffectStyle style);
    std::optional<int> variant() const { return variant_; }
    void setVariant(int variant);
    static bool respondsToSetVariant() { return true; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    static void paintGlass(QPainter& painter, const QRectF& rect, GlassEffectStyle style,
                           double cornerRadius);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    GlassEffectStyle style_ = GlassEffectStyle::regular;
    std::optional<int> variant_;
    double cornerRadius_ = 0;
};

// The plate behind a liquid-glass dock: a faint blur, the glass and a tint above it, refreshed when
// its window moves, resizes or changes screen, when the screens change and when the computer wakes.
class DockLiquidGlassPlateView : public QWidget {
    Q_OBJECT

  public:
    // The variant number of the frosted glass.
    static constexpr int kFrostedVariant = 11;
    static constexpr int kRefreshDelayMs = 48;

    // Refreshed after a wake of the desktop's power events, when there are any (the dock context's).
    explicit DockLiquidGlassPlateView(platform::PowerEvents* power = nullptr, QWidget* parent = nullptr);
    ~DockLiquidGlassPlateView() override;

    void configure(DockLiquidGlassStyle style, double cornerRadius);

    VisualEffectView* keepAliveBlur() const { return keepAliveBlur_; }
    GlassEffectView* glassView() const { return glassView_; }
    QWidget* fillView() const { return fillView_; }
    // The tint of the fill; none when it has no background.
    std::optional<QColor> fillColor() const { return fillColor_; }
    std::optional<DockLiquidGlassStyle> configuredStyle() const { return configuredStyle_; }
    int refreshCount() const { return refreshCount_; }
    bool isObserving() const { return !observers_.empty(); }

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void installObservers();
    void removeObservers();
    void scheduleRefresh();
    void refresh();

    VisualEffectView* keepAliveBlur_;
    GlassEffectView* glassView_;
    QWidget* fillView_;
    std::vector<QMetaObject::Connection> observers_;
    QPointer<QWidget> observedWindow_;
    QTimer* refreshTimer_;
    QPointer<platform::PowerEvents> power_;
    std::optional<DockLiquidGlassStyle> configuredStyle_;
    std::optional<QColor> fillColor_;
    int refreshCount_ = 0;
};

// The liquid-glass surface of a dock: the plate.
QWidget* makeDockLiquidGlassSurface(DockLiquidGlassStyle style, double cornerRadius,
                                    platform::PowerEvents* power);
void updateDockLiquidGlassSurface(QWidget* surface, DockLiquidGlassStyle style, double cornerRadius);

}  // namespace wharfside
