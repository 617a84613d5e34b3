#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

#include "dock/views/Legibility.h"
#include "model/DockOptions.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/TimeEvents.h"
#include "widgets/clock/ClockConfiguration.h"
#include "widgets/clock/ClockFace.h"
#include "widgets/clock/ClockFormatter.h"
#include "widgets/clock/ClockTheme.h"

namespace wharfside {

// The clock itself, painted: its theme's plate rounded with its corner radius, the time and, as its
// configuration shows them, the date line and the zone, laid out for the dock's orientation and icon
// size. While it is on screen it looks at the time when the shown text changes (each second with
// seconds, each minute without) and repaints only then; hidden, it does nothing. It follows the
// system's time events: a new zone, a clock set or a new day shows at once. A click runs `onTap` on a
// later turn of the event loop. Main thread.
class ClockView final : public QWidget {
    Q_OBJECT

  public:
    ClockView(ClockConfiguration configuration, double iconSize, DockOrientation orientation,
              std::function<void()> onTap, QWidget* parent = nullptr,
              platform::Clock& clock = platform::Clock::system(),
              platform::Scheduler& scheduler = platform::Scheduler::main(),
              platform::TimeEvents* time = systemTimeEvents());
    ~ClockView() override;

    // The desktop's time events, which clocks made from now on follow; none: they follow nothing.
    static void setSystemTimeEvents(platform::TimeEvents* time);
    static platform::TimeEvents* systemTimeEvents();

    // A new configuration: formatters and theme anew.
    void updateConfiguration(const ClockConfiguration& configuration);
    void updateOrientation(DockOrientation orientation);
    void updateIconSize(double iconSize);
    // With an action the pointer shows a hand over the clock.
    void setOnTap(std::function<void()> onTap);
    // What the clock is drawn on (a dock's plate): its lines read there, over the theme's own plate.
    void setPlate(std::optional<PlateGrounds> plate);
    // Reads the time as the named zone's, not the machine's, is the system's; for tests.
    void setSystemZone(std::optional<std::string> zone);

    const ClockConfiguration& configuration() const { return configuration_; }
    DockOrientation orientation() const { return orientation_; }
    double iconSize() const { return iconSize_; }
    const ClockTexts& shownTexts() const { return texts_; }
    const ClockFace& face() const { return face_; }
    // Glows blurred so far: one per line whose text changed, never one per tick of an unchanged face.
    int glowBuilds() const { return glows_.builds(); }
    const ClockTheme& theme() const { return theme_; }
    // What the face measures with everything it shows, at least the view's own size.
    QSizeF measuredSize() const;
    // Waiting for the next change of the shown text.
    bool isTicking() const { return tick_.isPending(); }
    double textOpacity() const { return textOpacity_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::optional<PlateGrounds> plate_;
    void rebuildFormatter();
    // The theme and the texts of the formatter as it is now.
    void restyle();
    // Reads the time; a change of the shown text lays the face out and repaints it.
    void refresh();
    void relayout();
    void layoutFace();
    void tick();
    void scheduleTick();
    void fadeTextTo(double opacity);
    // The clock was set or a day began: the time is read again and the next change looked for anew.
    void timeMoved();

    ClockConfiguration configuration_;
    double iconSize_;
    DockOrientation orientation_;
    std::function<void()> onTap_;
    platform::Clock& clock_;
    platform::Scheduler& scheduler_;
    QPointer<platform::TimeEvents> time_;
    std::optional<std::string> systemZone_;
    ClockFormatter formatter_;
    ClockTheme theme_;
    bool glass_ = false;
    ClockTexts texts_;
    ClockFace face_;
    ClockGlowCache glows_;
    platform::Scheduler::Task tick_;
    // The text dims a little under the pointer, over the configuration's transition time.
    double textOpacity_ = 1;
    QVariantAnimation fade_;
    bool pressed_ = false;
};

}  // namespace wharfside
