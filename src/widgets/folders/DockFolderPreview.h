#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

class QBuffer;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace wharfside {

struct DockFolderPreviewContent;

// The one quick preview window of the program: a picture, a plain text (read only, its beginning), a
// PDF, or else the file's icon and name; Left and Right step through the files, Escape closes it. A
// browser that shows it lends it its window's stacking (kept above with the pinned panel); the level
// it had before comes back when it closes. Files are read on a worker, never here: the window shows
// the name at once and the content when it arrives, or says why there is none (a pipe, socket or
// device, which is never opened, or a file that takes past the deadline). Main thread.
class DockFolderPreview : public QWidget {
    Q_OBJECT

  public:
    enum class Shown { none, loading, picture, text, pdf, icon };
    static constexpr int kReadDeadlineMilliseconds = 2000;

    explicit DockFolderPreview(QWidget* parent = nullptr);
    ~DockFolderPreview() override;

    // Shows the files, starting with the first, above `over`'s window when that is kept above.
    void preview(const std::vector<std::filesystem::path>& files, QWidget* over);
    void step(int delta);

    const std::vector<std::filesystem::path>& files() const { return files_; }
    std::size_t current() const { return current_; }
    Shown shown() const { return shown_; }
    // Whether it is kept above the other windows now.
    bool keptAbove() const;
    // The picture shown, for a picture.
    QImage picture() const { return picture_; }
    QString text() const;
    // What the icon page says under the name: why there is no preview, or nothing.
    QString note() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  signals:
    // The current file's content, or the note that stands for it, is shown.
    void contentShown();

  private:
    void showCurrent();
    void showContent(DockFolderPreviewContent content);
    void showIconPage(const QString& note);
    void fitPicture();
    // Loads a PDF's bytes into the viewer; false when they are none.
    bool pdfView(const QByteArray& document);
    void setKeptAbove(bool above);

    std::vector<std::filesystem::path> files_;
    std::size_t current_ = 0;
    Shown shown_ = Shown::none;
    std::optional<bool> originalAbove_;
    QPointer<QWidget> returnTo_;
    QImage picture_;
    QStackedWidget* pages_;
    QLabel* pictureView_;
    QPlainTextEdit* textView_;
    QWidget* pdfView_ = nullptr;
    QPointer<QBuffer> pdfBytes_;
    QWidget* iconPage_;
    QLabel* iconView_;
    QLabel* nameView_;
    QLabel* noteView_;
    // Which reading the window waits for: a later one wins, an earlier one's answer is dropped.
    std::uint64_t reading_ = 0;
};

}  // namespace wharfside
