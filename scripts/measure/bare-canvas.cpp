// The least a Qt Widgets program can spend on the magnifying sweep: a stand-in for the program in
// the "magnifying-sweep-RATE" cases of scripts/measure-idle, which measures it beside Plank the same
// way. It shows a bar window titled "Sweep" (484x57 at the bottom middle of the 1920x1080 screen, where
// the case's dock rests) and above it a canvas window titled "Sweep — Dock" (932x138) holding the
// bar's plate and ten icons of 44 points that grow to twice their size within 96 points of the
// pointer. On each move of the pointer it lays the ten icons out again and paints them, scaled from
// one 128-pixel picture with smooth filtering, over the plate. It does nothing else a dock does: no
// items, hover, tooltips, pointer targets or settings.
//
// How much of the dock's drawing it does follows from the name it is started by:
//   wharfside-bare-plain    one widget repaints where the icons were and are, unshaped
//   wharfside-bare-layers   the plate and each icon a child widget of its own, moved on each move
//   wharfside-bare-shaped   as -layers, and the canvas shaped to the plate and icons on each move
//   wharfside-bare-read     as -layers, and the shape read from the painted pixels after each paint
// A name that also holds "-shm" leaves Qt's shared memory with the X server on; otherwise frames go
// over the connection, as in the program.
//
// Built and measured from the top of the tree:
//   mkdir -p /tmp/bare; FLAGS=$(pkg-config --cflags --libs Qt6Widgets)
//   g++ -O2 -std=c++20 -fPIC scripts/measure/bare-canvas.cpp -o /tmp/bare/wharfside-bare-plain $FLAGS
//   ln -s wharfside-bare-plain /tmp/bare/wharfside-bare-read
//   scripts/measure-idle --cases magnifying-sweep-60 --repeat 3 --program /tmp/bare/wharfside-bare-read
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

enum class Drawing { plain, layers, shaped, read };

constexpr QSize kCanvas(932, 138);
constexpr QRect kPlate(224, 138 - 57, 484, 57);
constexpr int kIcons = 10;
constexpr double kIconSize = 44, kReach = 96, kLift = 6;

// Runs of pixels at least a quarter opaque along each row of `area`, rows with the same runs joined.
QRegion paintedPixels(const QImage& image, const QRect& area) {
    QRegion painted;
    std::vector<std::pair<int, int>> runs, open;
    int since = area.top();
    const auto close = [&](int row) {
        for (const auto& [from, to] : open) painted += QRect(from, since, to - from, row - since);
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        runs.clear();
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right();) {
            if (qAlpha(line[x]) < 64) {
                ++x;
                continue;
            }
            const int from = x;
            while (x <= area.right() && qAlpha(line[x]) >= 64) ++x;
            runs.emplace_back(from, x);
        }
        if (runs == open) continue;
        close(y);
        open = runs;
        since = y;
    }
    close(area.bottom() + 1);
    return painted;
}

class Thing final : public QWidget {
  public:
    Thing(QWidget* parent, const QImage& picture, bool scaled)
        : QWidget(parent), picture_(picture), scaled_(scaled) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        show();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (!scaled_) {
            painter.drawImage(QPoint(0, 0), picture_);
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), picture_);
    }

  private:
    const QImage& picture_;
    bool scaled_;
};

class Canvas final : public QWidget {
  public:
    explicit Canvas(Drawing drawing) : drawing_(drawing) {
        setWindowTitle(QStringLiteral("Sweep — Dock"));
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(true);
        icon_ = QImage(128, 128, QImage::Format_ARGB32_Premultiplied);
        icon_.fill(Qt::transparent);
        QPainter icon(&icon_);
        icon.setRenderHint(QPainter::Antialiasing);
        icon.setBrush(QColor(40, 120, 200));
        icon.drawEllipse(8, 8, 112, 112);
        icon.end();
        plate_ = QImage(kPlate.size(), QImage::Format_ARGB32_Premultiplied);
        plate_.fill(Qt::transparent);
        QPainter plate(&plate_);
        plate.setRenderHint(QPainter::Antialiasing);
        plate.setBrush(QColor(30, 30, 30, 200));
        plate.drawRoundedRect(plate_.rect(), 12, 12);
        plate.end();
        if (drawing_ != Drawing::plain) {
            (new Thing(this, plate_, false))->setGeometry(kPlate);
            for (int i = 0; i < kIcons; ++i) things_.push_back(new Thing(this, icon_, true));
        }
        if (drawing_ == Drawing::read) reader_ = new Reader(this);
        layOut(-1000);
    }

  protected:
    void mouseMoveEvent(QMouseEvent* event) override { layOut(event->position().x()); }

    void paintEvent(QPaintEvent* event) override {
        if (drawing_ != Drawing::plain) return;
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.drawImage(kPlate.topLeft(), plate_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const QRectF& frame : frames_) painter.drawImage(frame, icon_);
    }

  private:
    // The topmost view: its paint comes once the others have painted the frame.
    class Reader final : public QWidget {
      public:
        explicit Reader(Canvas* canvas) : QWidget(canvas), canvas_(canvas) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
            setGeometry(canvas->rect());
            raise();
            show();
        }

      protected:
        void paintEvent(QPaintEvent* event) override {
            QPainter painter(this);
            const QPaintDevice* device = painter.paintEngine()->paintDevice();
            painter.end();
            if (device->devType() != QInternal::Image) return;
            const auto& frame = *static_cast<const QImage*>(device);
            QRegion shape = canvas_->shape_ - event->region();
            for (const QRect& area : event->region()) shape += paintedPixels(frame, area & frame.rect());
            if (shape == canvas_->shape_) return;
            canvas_->shape_ = shape;
            canvas_->setMask(shape);
        }

      private:
        Canvas* canvas_;
    };

    void layOut(double pointer) {
        std::vector<double> sizes;
        double total = 0;
        for (int i = 0; i < kIcons; ++i) {
            const double middle = kPlate.left() + kIconSize / 2 + i * kIconSize + kIconSize / 2;
            const double distance = std::abs(pointer - middle);
            const double grown = distance < kReach ? std::cos(distance / kReach * std::numbers::pi / 2) : 0;
            sizes.push_back(kIconSize * (1 + grown));
            total += sizes.back();
        }
        std::vector<QRectF> frames;
        double x = (kCanvas.width() - total) / 2;
        for (const double size : sizes) {
            frames.emplace_back(x, kCanvas.height() - kLift - size, size, size);
            x += size;
        }
        QRegion dirty;
        for (const QRectF& frame : frames_) dirty += frame.toAlignedRect();
        for (const QRectF& frame : frames) dirty += frame.toAlignedRect();
        frames_ = std::move(frames);
        if (drawing_ == Drawing::plain) {
            update(dirty.boundingRect());
            return;
        }
        for (int i = 0; i < kIcons; ++i) things_[i]->setGeometry(frames_[i].toAlignedRect());
        if (drawing_ == Drawing::shaped) {
            QRegion shape(kPlate);
            for (const QRectF& frame : frames_) shape += frame.toAlignedRect();
            setMask(shape);
        }
    }

    Drawing drawing_;
    QImage icon_, plate_;
    std::vector<QRectF> frames_;
    std::vector<Thing*> things_;
    Reader* reader_ = nullptr;
    QRegion shape_;
};

Drawing drawingNamed(const QString& name) {
    if (name.contains(QLatin1String("-layers"))) return Drawing::layers;
    if (name.contains(QLatin1String("-shaped"))) return Drawing::shaped;
    if (name.contains(QLatin1String("-read"))) return Drawing::read;
    return Drawing::plain;
}

}  // namespace

int main(int argc, char** argv) {
    const QString name = QString::fromLocal8Bit(argc > 0 ? argv[0] : "");
    if (!name.contains(QLatin1String("-shm")) && !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication application(argc, argv);
    QWidget bar;
    bar.setWindowTitle(QStringLiteral("Sweep"));
    bar.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    bar.setGeometry(718, 1023, 484, 57);
    bar.show();
    Canvas canvas(drawingNamed(name));
    canvas.setGeometry(QRect(QPoint(494, 942), kCanvas));
    canvas.show();
    return application.exec();
}
