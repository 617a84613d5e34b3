#pragma once

#include <QObject>

class QApplication;
class QDialog;
class QWidget;

namespace wharfside {

// A dialog holds only the window it was opened over, never the whole program: while one is up the
// docks and the program's other windows go on taking the pointer and the keys (a dock's menu on a
// right click, magnifying, clicks). Installed once on the application before any window shows, and
// kept for its life: a window about to show as modal to the whole application (a message box or a
// dialog run by the toolkit's own calls) is made modal to the window it belongs above instead. Main
// thread.
class WindowModalRule final : public QObject {
  public:
    // Idempotent.
    static void install(QApplication& application);
    static bool isInstalled();

    // The window a dialog opened from `over` belongs above: the window `over` is in, else the window
    // of the program the user works in (a dock never is one, it takes no focus); none when there is
    // neither.
    static QWidget* ownerOf(QWidget* over);

    // Makes `dialog` modal to the window it belongs above and to nothing else.
    static void hold(QDialog& dialog);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
};

}  // namespace wharfside
