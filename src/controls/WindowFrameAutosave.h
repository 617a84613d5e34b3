#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <string>

namespace wharfside {

namespace platform {
class UserDefaults;
}

// Keeps a top-level window's frame in the defaults under a name: the window takes the frame kept
// there when one is, and every move, resize and close of the visible window writes it again. The
// window system's own record of the frame is stored, which knows its decorations and screens.
class WindowFrameAutosave final : public QObject {
  public:
    // Restores the kept frame at once; the window is not owned.
    WindowFrameAutosave(QWidget& window, platform::UserDefaults& defaults, std::string name);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void save();

    QPointer<QWidget> window_;
    platform::UserDefaults& defaults_;
    std::string name_;
};

}  // namespace wharfside
