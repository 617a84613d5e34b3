#pragma once

#include <QObject>
#include <QWidget>
#include <memory>

namespace wharfside {

// Owns one ordinary top-level window of the application. Closing the window hides it; the
// controller and the window stay for the next showing.
class WindowController : public QObject {
    Q_OBJECT

  public:
    explicit WindowController(std::unique_ptr<QWidget> window, QObject* parent = nullptr);
    ~WindowController() override;

    QWidget* window() const { return window_.get(); }
    // Shows the window, back from minimised, brings it to the front and gives it the keyboard.
    void showWindow();

  signals:
    void windowClosed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<QWidget> window_;
};

// A window of the given size, centred on the primary screen, with the title and an empty body.
std::unique_ptr<QWidget> makeTitledWindow(const QString& title, QSize size);

}  // namespace wharfside
