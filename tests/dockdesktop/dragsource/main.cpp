// A window of another application that drags files when pressed: drops onto docks then come in
// over the X drag-and-drop protocol, as they do from a file manager, which proposes a move where
// the user holds Shift; this one always does.
//
//   dock_drag_source FILE X Y WIDTH HEIGHT
//
// FILE is a path, or "@" and a file that holds paths, each ended by a NUL (a name may hold a line
// break). Paths are taken byte for byte and their addresses made here, each byte percent-encoded
// but letters, digits, "-._~" and "/", so that a name that is no UTF-8 reaches the target as it is.
// Prints "shown" once its window is on screen and "result N" (the Qt::DropAction the target chose)
// when the drag ends, and stays to hand the dragged data to a target that asks for it after the
// drop, until it is ended. A drag that has not ended after ten seconds is cancelled, and the
// program ends itself after twenty, so a test waiting for it cannot hang.
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class Source final : public QWidget {
  public:
    explicit Source(QByteArray uriList) : uriList_(std::move(uriList)) {}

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
        data->setData("text/uri-list", uriList_);
        drag->setMimeData(data);
        QTimer::singleShot(10000, drag, [] { QDrag::cancel(); });
        const Qt::DropAction action =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        std::printf("result %d\n", int(action));
        std::fflush(stdout);
    }

  private:
    QByteArray uriList_;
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
    QList<QByteArray> paths{QByteArray(argv[1])};
    if (paths.front().startsWith('@')) {
        QFile list(QString::fromLocal8Bit(paths.front().mid(1)));
        if (!list.open(QIODevice::ReadOnly)) return 2;
        paths = list.readAll().split('\0');
        paths.removeAll(QByteArray());
    }
    QByteArray uriList;
    for (const QByteArray& path : paths) uriList += "file://" + path.toPercentEncoding("/") + "\r\n";
    Source source(uriList);
    source.setWindowFlags(Qt::FramelessWindowHint);
    source.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    source.show();
    return app.exec();
}
