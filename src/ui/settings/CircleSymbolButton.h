#pragma once

#include <QAbstractButton>
#include <QColor>

namespace wharfside {

// A small round button: a white mark on a filled circle, as the icon library's cells and search bar
// show them.
class CircleSymbolButton : public QAbstractButton {
    Q_OBJECT

  public:
    enum class Mark { cross, pencil };

    CircleSymbolButton(Mark mark, QColor fill, int side, QWidget* parent = nullptr);

    QSize sizeHint() const override { return size(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Mark mark_;
    QColor fill_;
};

}  // namespace wharfside
