#include "plugins/pdf/QtPdfViews.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

namespace wharfside {

namespace {

class QtPdfPane final : public PdfPane {
  public:
    QtPdfPane() : view_(new QPdfView(this)), document_(new QPdfDocument(this)), bytes_(new QBuffer(this)) {
        view_->setDocument(document_);
        view_->setPageMode(QPdfView::PageMode::MultiPage);
        view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        // The keys stay with the preview window.
        view_->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
    }
    ~QtPdfPane() override {
        // The view goes before the document: it must not hear of the document's closing.
        delete view_;
    }

    bool load(const QByteArray& document, QString& error) override {
        // The document reads the bytes as it renders: they stay with the pane until the next one.
        document_->close();
        bytes_->close();
        bytes_->setData(document);
        bytes_->open(QIODevice::ReadOnly);
        document_->load(bytes_);
        if (document_->status() != QPdfDocument::Status::Error) return true;
        error = document_->error() == QPdfDocument::Error::IncorrectPassword
                    ? QStringLiteral("the document is protected")
                    : QStringLiteral("the document cannot be read");
        return false;
    }

  private:
    QPdfView* view_;
    QPdfDocument* document_;
    QBuffer* bytes_;
};

}  // namespace

PdfPane* QtPdfViews::makePane() {
    return new QtPdfPane;
}

}  // namespace wharfside
