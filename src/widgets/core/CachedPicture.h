#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>
#include <utility>

namespace wharfside {

// A picture a view draws once for its look and copies afterwards. Qt's painter hands the rows of an
// antialiased shape of some size to its painting threads and waits for them, at every repaint (and the
// dock repaints all of its views to find its outline); copying a picture takes no thread. `Look` is
// anything comparable that tells the pictures apart. Main thread.
template <class Look>
class CachedPicture {
  public:
    // Copies the picture of the look to `at`, drawing it first with `paint` (on a clear picture of
    // the size, in its points) when the look, the size or the pixel ratio changed.
    template <class Paint>
    void draw(QPainter& target, QPointF at, QSize size, qreal ratio, const Look& look, Paint&& paint) {
        if (image_.isNull() || look_ != look || size_ != size || ratio_ != ratio) {
            image_ = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(ratio);
            image_.fill(Qt::transparent);
            QPainter painter(&image_);
            std::forward<Paint>(paint)(painter);
            look_ = look;
            size_ = size;
            ratio_ = ratio;
        }
        target.drawImage(at, image_);
    }

  private:
    QImage image_;
    Look look_{};
    QSize size_;
    qreal ratio_ = 0;
};

}  // namespace wharfside
