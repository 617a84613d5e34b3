#include "widgets/folders/DockFolderPreview.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/FileIcons.h"
#include "platform/Plugins.h"
#include "widgets/folders/PdfViews.h"

namespace wharfside {

namespace {

// As much of a text file as a glance needs.
constexpr qint64 kPreviewTextBytes = 256 * 1024;

bool looksLikeText(const QMimeType& type) {
    return type.inherits("text/plain");
}

}  // namespace

DockFolderPreview::DockFolderPreview(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("folderBrowser.preview");
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(640, 480);
    pages_ = new QStackedWidget;
    pictureView_ = new QLabel;
    pictureView_->setAlignment(Qt::AlignCenter);
    pictureView_->setMinimumSize(1, 1);
    textView_ = new QPlainTextEdit;
    textView_->setReadOnly(true);
    iconPage_ = new QWidget;
    auto* iconColumn = new QVBoxLayout(iconPage_);
    iconView_ = new QLabel;
    iconView_->setAlignment(Qt::AlignCenter);
    nameView_ = new QLabel;
    nameView_->setAlignment(Qt::AlignCenter);
    iconColumn->addStretch(1);
    iconColumn->addWidget(iconView_);
    iconColumn->addWidget(nameView_);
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
    delete pdfView_;
}

bool DockFolderPreview::keptAbove() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void DockFolderPreview::setKeptAbove(bool above) {
    if (keptAbove() == above) return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, above);
    if (visible) show();
}

void DockFolderPreview::preview(const std::vector<std::filesystem::path>& files, QWidget* over) {
    if (files.empty()) return;
    files_ = files;
    current_ = 0;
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
    current_ = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(current_) + delta, 0, last));
    showCurrent();
}

QString DockFolderPreview::text() const {
    return textView_->toPlainText();
}

QString DockFolderPreview::caption() const {
    return nameView_->text();
}

void DockFolderPreview::showCurrent() {
    const auto& file = files_[current_];
    pdfError_.clear();
    const QString path = QString::fromStdString(file.string());
    setWindowTitle(QString::fromStdString(file.filename().string()));
    picture_ = {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        picture_ = reader.read();
        if (!picture_.isNull()) {
            shown_ = Shown::picture;
            pages_->setCurrentWidget(pictureView_);
            fitPicture();
            return;
        }
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.inherits("application/pdf") && pdfView(path)) {
        shown_ = Shown::pdf;
        pages_->setCurrentWidget(pdfView_);
        return;
    }
    if (looksLikeText(type)) {
        QFile input(path);
        if (input.open(QIODevice::ReadOnly)) {
            textView_->setPlainText(QString::fromUtf8(input.read(kPreviewTextBytes)));
            shown_ = Shown::text;
            pages_->setCurrentWidget(textView_);
            return;
        }
    }
    shown_ = Shown::icon;
    const QImage icon = platform::FileIcons::shared().highResolutionIcon(file.string());
    iconView_->setPixmap(
        QPixmap::fromImage(icon.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    QString name = QString::fromStdString(file.filename().string());
    if (!pdfError_.isEmpty()) name += QStringLiteral("\n") + tr("No preview: %1").arg(pdfError_);
    nameView_->setText(name);
    pages_->setCurrentWidget(iconPage_);
}

bool DockFolderPreview::pdfView(const QString& path) {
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
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        pdfError_ = tr("the file cannot be read");
        return false;
    }
    return pdfView_->load(input.readAll(), pdfError_);
}

void DockFolderPreview::fitPicture() {
    if (picture_.isNull()) return;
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
        setWindowFlag(Qt::WindowStaysOnTopHint, *std::exchange(originalAbove_, std::nullopt));
        hide();
    }
    if (returnTo_ && returnTo_->isVisible()) returnTo_->activateWindow();
}

}  // namespace wharfside
