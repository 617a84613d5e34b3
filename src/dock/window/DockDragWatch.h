#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

namespace wharfside {

namespace platform {
class Pointer;
}

// Sees that a drag on a dock ends, whichever view the press went to: when the left button is let go
// anywhere in the program (after the view under it had its turn), when Escape is pressed, or when
// the button is found up without a release reaching us (another program took the pointer, or the
// window that had it went away). A drag that never ended would hold every save back. After Escape
// the rest of the press is swallowed, so the views do not take it for a new drag or a click.
// Main thread.
class DockDragWatch final : public QObject {
    Q_OBJECT

  public:
    // `end` finishes whatever drag is still going on; it is called once per armed drag.
    DockDragWatch(const platform::Pointer* pointer, std::function<void()> end);
    ~DockDragWatch() override;

    // Starts watching a drag; `keyboard`, a shown window of the dock, takes the keys until the drag
    // ends so that Escape reaches us. Arming an armed watch changes nothing.
    void arm(QWidget* keyboard);
    bool isArmed() const { return phase_ == Phase::armed; }

    // How often the button is looked at; it must be found up twice in a row, so that a release on
    // its way to us ends the drag as a release does.
    static constexpr int kPollMilliseconds = 100;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Phase { idle, armed, swallowing };
    void finish(Phase next);
    void stop();
    void releaseKeyboard();
    void poll();
    bool buttonHeld() const;

    const platform::Pointer* pointer_;
    std::function<void()> end_;
    Phase phase_ = Phase::idle;
    QTimer timer_;
    int upPolls_ = 0;
    QPointer<QWidget> keyboard_;
};

}  // namespace wharfside
