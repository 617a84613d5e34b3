/*
 * Runs the quick preview: one window whose stacked pages show a picture, a PDF, plain text, or an
 * icon with name and note. preview and step set the current index and hand over to showCurrent,
 * which puts up the icon page, numbers a new reading and starts a worker; the result comes back as
 * a queued call to showContent on the main thread. An answer or a deadline that carries an older
 * number than reading_ does nothing. closeEvent gives back what preview borrowed, the stacking
 * level and the keyboard.
 */
#include "widgets/folders/DockFolderPreview.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/DockWindow.h"
#include "platform/FileIcons.h"
#include "platform/FileReaders.h"
#include "platform/Plugins.h"
#include "platform/VisibleName.h"
#include "widgets/folders/DockFolderPreviewContent.h"
#include "widgets/folders/PdfViews.h"

namespace wharfside {

DockFolderPreview::DockFolderPreview(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("folderBrowser.preview");
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(640, 480);
    pages_ = new QStackedWidget;
    pictureView_ = new QLabel;
    pictureView_->setAlignment(Qt::AlignCenter);
    // A label that shows a pixmap otherwise takes the pixmap's size as its minimum, and the window
    // could not be made smaller than the picture last fitted.
    pictureView_->setMinimumSize(1, 1);
    textView_ = new QPlainTextEdit;
    textView_->setReadOnly(true);
    iconPage_ = new QWidget;
    auto* iconColumn = new QVBoxLayout(iconPage_);
    iconView_ = new QLabel;
    iconView_->setAlignment(Qt::AlignCenter);
    nameView_ = new QLabel;
    nameView_->setAlignment(Qt::AlignCenter);
    noteView_ = new QLabel;
    noteView_->setAlignment(Qt::AlignCenter);
    noteView_->setWordWrap(true);
    iconColumn->addStretch(1);
    iconColumn->addWidget(iconView_);
    iconColumn->addWidget(nameView_);
    iconColumn->addWidget(noteView_);
    iconColumn->addStretch(1);
    pages_->addWidget(pictureView_);
    pages_->addWidget(textView_);
    pages_->addWidget(iconPage_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    // The keys stay with the window, not the text or the pages.
    textView_->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
}

DockFolderPreview::~DockFolderPreview() {
    // Deleting a child takes it out of its parent first, so pages_ does not delete the viewer
    // again; before the viewer is made the pointer is null and this does nothing.
    delete pdfView_;
}

bool DockFolderPreview::keptAbove() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void DockFolderPreview::setKeptAbove(bool above) {
    if (keptAbove() == above) return;
    // Changing a window flag hides the window, so one that was visible has to be shown again.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, above);
    if (visible) show();
}

void DockFolderPreview::preview(const std::vector<std::filesystem::path>& files, QWidget* over) {
    if (files.empty()) return;
    files_ = files;
    current_ = 0;
    // The optional is tested for holding a value, not for true: a second preview while the window
    // is open must not store the lent level as the original. With false stored and true lent by
    // the first browser, the second call keeps false.
    if (!originalAbove_) originalAbove_ = keptAbove();
    if (over) {
        returnTo_ = over->window();
        setKeptAbove(over->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    showCurrent();
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void DockFolderPreview::step(int delta) {
    if (files_.empty()) return;
    const auto last = static_cast<std::ptrdiff_t>(files_.size()) - 1;
    // Signed arithmetic lets index 0 and a step of -1 come out as -1 and be clamped to 0, where an
    // unsigned index would wrap round. At either end the same file is read again.
    current_ = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(current_) + delta, 0, last));
    showCurrent();
}

QString DockFolderPreview::text() const {
    return textView_->toPlainText();
}

QString DockFolderPreview::note() const {
    return noteView_->text();
}

void DockFolderPreview::showCurrent() {
    const auto& file = files_[current_];
    setWindowTitle(QString::fromStdString(platform::windowTitle(file.filename().string())));
    picture_ = {};
    showIconPage({});
    shown_ = Shown::loading;
    const std::uint64_t reading = ++reading_;
    const QPointer<DockFolderPreview> window(this);
    platform::fileReaders(file.string()).start([file, reading, window] {
        DockFolderPreviewContent content = DockFolderPreviewContent::read(file);
        // The worker posts to the application object and not to the window, which may be gone by
        // then; the QPointer is tested on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window, reading, content = std::move(content)]() mutable {
                if (window && window->reading_ == reading) window->showContent(std::move(content));
            },
            Qt::QueuedConnection);
    });
    // A file that is slow to read says so meanwhile; its content still shows when it arrives.
    QTimer::singleShot(kReadDeadlineMilliseconds, this, [this, reading] {
        // Content that has arrived leaves reading_ as it was, so the loading state has to be
        // tested too. The number is not raised here, which is what lets a late answer through.
        if (reading_ != reading || shown_ != Shown::loading) return;
        shown_ = Shown::icon;
        showIconPage("The file takes long to read for a preview.");
        emit contentShown();
    });
}

// A PDF is loaded inside the condition itself: when the viewer refuses it, the chain falls through
// to the icon page with pdfError_ in the note.
void DockFolderPreview::showContent(DockFolderPreviewContent content) {
    using Kind = DockFolderPreviewContent::Kind;
    if (content.kind == Kind::picture) {
        picture_ = std::move(content.picture);
        shown_ = Shown::picture;
        pages_->setCurrentWidget(pictureView_);
        fitPicture();
    } else if (content.kind == Kind::pdf && pdfView(content.document)) {
        shown_ = Shown::pdf;
        pages_->setCurrentWidget(pdfView_);
    } else if (content.kind == Kind::text) {
        textView_->setPlainText(content.text);
        shown_ = Shown::text;
        pages_->setCurrentWidget(textView_);
    } else {
        shown_ = Shown::icon;
        // A PDF the viewer could not take says why.
        showIconPage(content.kind == Kind::pdf ? tr("No preview: %1").arg(pdfError_) : content.note);
    }
    emit contentShown();
}

void DockFolderPreview::showIconPage(const QString& note) {
    const auto& file = files_[current_];
    nameView_->setText(QString::fromStdString(visibleName(file.filename().string())));
    noteView_->setText(note);
    noteView_->setVisible(!note.isEmpty());
    pages_->setCurrentWidget(iconPage_);
    const auto show = [view = QPointer<QLabel>(iconView_)](const QImage& icon) {
        if (view)
            view->setPixmap(
                QPixmap::fromImage(icon.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    };
    // The generic icon stands in until requestIcon calls back; the label is held by a QPointer in
    // case it is gone by then.
    show(platform::genericFileIcon(false));
    platform::FileIcons::shared().requestIcon(file.string(), iconView_, show);
}

// Makes the viewer once and keeps it, so a later PDF goes into the same pane. A failed plugin load
// leaves pdfView_ null, and the next PDF tries again.
bool DockFolderPreview::pdfView(const QByteArray& document) {
    pdfError_.clear();
    // The viewer comes with the PDF plugin, loaded for the first PDF.
    if (!pdfView_) {
        std::string error;
        PdfViews* views = platform::loadPlugin<PdfViews>(kPdfPluginName, error);
        if (!views) {
            pdfError_ = QString::fromStdString(error);
            return false;
        }
        pdfView_ = views->makePane();
        pages_->addWidget(pdfView_);
    }
    return pdfView_->load(document, pdfError_);
}

void DockFolderPreview::fitPicture() {
    if (picture_.isNull()) return;
    // Bounded by the picture's own size, it is shrunk but not enlarged: 4000x3000 in a 640x480
    // label becomes 640x480, while 100x50 stays 100x50. Scaling starts from picture_ each time, so
    // repeated resizing loses no detail.
    const QSize room = pictureView_->size().boundedTo(picture_.size());
    pictureView_->setPixmap(QPixmap::fromImage(
        picture_.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void DockFolderPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (shown_ == Shown::picture) fitPicture();
}

void DockFolderPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Space:
            close();
            return;
        case Qt::Key_Left:
            step(-1);
            return;
        case Qt::Key_Right:
            step(1);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void DockFolderPreview::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The level it had before a browser lent it one, and the keys back to that browser.
    if (originalAbove_) {
        // Emptying the optional lets the next preview record the level afresh.
        setWindowFlag(Qt::WindowStaysOnTopHint, *std::exchange(originalAbove_, std::nullopt));
        hide();
    }
    if (returnTo_ && returnTo_->isVisible()) returnTo_->activateWindow();
}

}  // namespace wharfside
