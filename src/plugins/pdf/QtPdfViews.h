#pragma once

#include <QObject>

#include "widgets/folders/PdfViews.h"

namespace wharfside {

// The PDF plugin: panes around Qt's PDF viewer.
class QtPdfViews final : public QObject, public PdfViews {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WHARFSIDE_PDF_VIEWS_IID)
    Q_INTERFACES(wharfside::PdfViews)

  public:
    PdfPane* makePane() override;
};

}  // namespace wharfside
