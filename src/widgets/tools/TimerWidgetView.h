#pragma once

#include <QPointer>
#include <cstdint>
#include <string>

#include "platform/Geometry.h"
#include "widgets/system/GaugeViews.h"
#include "widgets/tools/TimerConfiguration.h"

namespace wharfside {

class DockState;
class FrameCaptureView;
class TimerWidgetRunState;

// The sizes of a timer in a dock of icon size s: the ring 0.92 s across, the digits 0.28 s times the
// size preset's factor times a length factor (0.72 above six characters, 0.9 for five or six), the
// caption max(0.155 s, 7) at most 0.86 s wide, the play glyph 0.16 s, 0.02 s between the rows and
// 0.05 s on either side.
struct TimerViewMetrics {
    double ringDiameter;
    double digitFontSize;
    double labelFontSize;
    double labelMaxWidth;
    double glyphSize;
    double spacing;
    double sideMargin;
};
TimerViewMetrics timerViewMetrics(double iconSize, FontSizePreset preset, const std::string& countdownText);

// A timer in a dock: the ring of the time left (full and faint while idle, empty and pulsing when
// finished), the digits, the play glyph while idle and the caption. It grows a little under the
// pointer, dips on a click and shows its state in the dock's tooltip. It redraws when its run state
// changes, at most once a second while counting. Main thread.
class TimerWidgetView final : public WidgetGaugeRing {
    Q_OBJECT
  public:
    static constexpr double kHoverScale = 1.08;
    static constexpr double kPressScale = 0.92;
    static constexpr int kPressPopMilliseconds = 90;

    TimerWidgetView(const Uuid& widget, TimerWidgetRunState& state, TimerConfiguration configuration,
                    DockState& dockState, QWidget* parent = nullptr);
    ~TimerWidgetView() override;

    // The view of a widget on screen, for its clicks; none when it shows nowhere.
    static TimerWidgetView* shown(const Uuid& widget);

    // The run state's seconds while running or finished; the view's own duration while idle.
    std::int64_t displaySeconds() const;
    double displayProgress() const;
    QColor displayTint() const;
    TimerViewMetrics metrics() const;
    std::string countdownText() const { return formatCountdown(displaySeconds()); }
    bool showsPlayGlyph() const;
    // The tooltip as it reads now; the one shown is the text of the moment the pointer came.
    std::string tooltipText() const;
    // The scale the view is moving to: the press dip, else the hover growth.
    double targetScale() const;
    bool isHovered() const { return hovered_; }
    bool isPressPopping() const { return pressPop_; }
    double opacity() const;
    const Rect& widgetFrame() const { return widgetFrame_; }
    const TimerConfiguration& configuration() const { return configuration_; }

    void handleHover(bool hovered);
    // A click: hides the tooltip, dips, gives the run state the view's configuration, then stops a
    // running or finished countdown and starts an idle one.
    void handleTap();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void paintCenter(QPainter& painter, const QRectF& square) override;
    double ringDiameter() const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void stateChanged();
    void moveScale();
    double iconSize() const;

    Uuid widget_;
    QPointer<TimerWidgetRunState> state_;
    TimerConfiguration configuration_;
    QPointer<DockState> dockState_;
    FrameCaptureView* frameReporter_;
    Rect widgetFrame_;
    bool hovered_ = false;
    bool pressPop_ = false;
};

}  // namespace wharfside
