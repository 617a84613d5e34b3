#pragma once

#include <QString>
#include <QWidget>
#include <string>

namespace wharfside {

// The small tag the dock indicators share: a symbol and a caption in the secondary colour on a faint
// rounded plate.
class IndicatorTag : public QWidget {
    Q_OBJECT
  public:
    QString text() const { return text_; }
    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    explicit IndicatorTag(QWidget* parent);
    void setContent(std::string symbol, QString text);
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont captionFont() const;
    std::string symbol_;
    QString text_;
};

}  // namespace wharfside
