#pragma once

#include <QLabel>

namespace wharfside {

// One line, cut with an ellipsis where its space is short, at the width it is given; its text
// stays whole (tool tips and readers see all of it).
class ElidedLabel final : public QLabel {
  public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr,
                         Qt::TextElideMode mode = Qt::ElideRight);

    QSize minimumSizeHint() const override;
    // The text as it is drawn at the label's present width.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Qt::TextElideMode mode_;
};

}  // namespace wharfside
