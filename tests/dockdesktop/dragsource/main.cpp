// A window of another application that drags one file when pressed: drops onto docks then come in
// over the X drag-and-drop protocol, as they do from a file manager.
//
//   dock_drag_source FILE X Y WIDTH HEIGHT
//
// Prints "shown" once its window is on screen and "result N" (the Qt::DropAction the target chose)
// when the drag ends, and stays to hand the dragged data to a target that asks for it after the
// drop, until it is ended. A drag that has not ended after ten seconds is cancelled, and the
// program ends itself after twenty, so a test waiting for it cannot hang.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class Source final : public QWidget {
  public:
    explicit Source(QString file) : file_(std::move(file)) {}

  protected:
    void showEvent(QShowEvent*) override {
        std::printf("shown\n");
        std::fflush(stdout);
    }
    void mousePressEvent(QMouseEvent*) override {
        if (dragging_) return;
        dragging_ = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file_)});
        drag->setMimeData(data);
        QTimer::singleShot(10000, drag, [] { QDrag::cancel(); });
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        std::printf("result %d\n", int(action));
        std::fflush(stdout);
    }

  private:
    QString file_;
    bool dragging_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s FILE X Y WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    QTimer::singleShot(20000, [] { std::_Exit(3); });
    Source source(QString::fromLocal8Bit(argv[1]));
    source.setWindowFlags(Qt::FramelessWindowHint);
    source.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    source.show();
    return app.exec();
}
