#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <QtPlugin>

namespace wharfside {

// The pages of one PDF document at a time, each fitted to the width, one under the other; made by
// the PDF plugin, which the program loads (with the PDF library behind it) with the first PDF
// previewed. Main thread.
class PdfPane : public QWidget {
  public:
    using QWidget::QWidget;
    // Shows the document of these bytes (read by the caller, off the main thread where it can block);
    // false, with the reason, when it is none the library can read.
    virtual bool load(const QByteArray& document, QString& error) = 0;
};

// What the PDF plugin offers.
class PdfViews {
  public:
    virtual ~PdfViews() = default;
    virtual PdfPane* makePane() = 0;
};

// The module that offers it: "lib" + this + ".so" in the program's plugin folder.
inline constexpr const char* kPdfPluginName = "wharfside-pdf";

}  // namespace wharfside

#define WHARFSIDE_PDF_VIEWS_IID "com.wharfside.PdfViews/1"
Q_DECLARE_INTERFACE(wharfside::PdfViews, WHARFSIDE_PDF_VIEWS_IID)
