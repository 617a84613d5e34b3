/*
 * Draws one entry's row on an app stack's settings page and the small preview of the stack's dock
 * icon. Both ask an entry for its icon without waiting, draw what they get at once, and repaint if
 * a picture arrives later through the callback. The row hands its clicks to the two callbacks
 * given at construction and changes no configuration itself. The preview is filled by setContent,
 * which settles the look and the cells that paintEvent then draws.
 */
#include "widgets/stacks/DockFolderConfigItemRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/ControlPalette.h"
#include "controls/ElidedLabel.h"
#include "controls/TextStyle.h"
#include "dock/views/PaintColor.h"
#include "platform/VisibleName.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/stacks/StackSettings.h"

namespace wharfside {

namespace {

constexpr int kDockFolderRowIconSide = 28;

// The image fitted into the box, its aspect ratio kept, centred.
QRectF dockFolderFittedRect(const QImage& image, const QRectF& box) {
    // An image without pixels gets the whole box, which avoids a division by zero below; drawing a
    // null image paints nothing.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return box;
    // The smaller factor wins so that both sides fit: a 64 by 32 image in a 28 by 28 box scales by
    // min(0.4375, 0.875), becomes 28 by 14 and starts 7 below the top of the box.
    const double scale = std::min(box.width() / image.width(), box.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

QToolButton* dockFolderRowButton(const char* symbol, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(settingsSymbolIcon(symbol, button));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(help);
    button->setAccessibleName(help);
    // Reached with Tab only, so a click on the button does not take the keyboard focus from the
    // field that has it.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The entry's icon, painted at the opacity its path calls for at each paint.
class DockFolderRowIcon final : public QWidget {
  public:
    // Reads row.item() at once and keeps a reference to the row, so the row must have set its
    // item_ before it creates this child.
    DockFolderRowIcon(const DockFolderConfigItemRow& row, QWidget* parent) : QWidget(parent), row_(row) {
        image_ = row.item().iconWithoutWaiting(this, [this](const QImage& image) {
            image_ = image;
            update();
        });
        setFixedSize(kDockFolderRowIconSide, kDockFolderRowIconSide);
        // A press on the icon falls through to the row beneath, where the list's event filter can
        // start a drag from it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(row_.iconOpacity());
        painter.drawImage(dockFolderFittedRect(image_, QRectF(rect())), image_);
    }

  private:
    const DockFolderConfigItemRow& row_;
    QImage image_;
};

}  // namespace

DockFolderConfigItemRow::DockFolderConfigItemRow(DockFolderItem item, std::function<void()> onRemove,
                                                 std::function<void()> onReveal, QWidget* parent)
    : QWidget(parent), item_(std::move(item)) {
    setObjectName("dockFolderConfig.itemRow");
    const ControlPalette colours{palette()};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    // The icon reads this row's item in its own constructor; item_ is ready because the
    // initializer list has run.
    row->addWidget(new DockFolderRowIcon(*this, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new ElidedLabel(QString::fromStdString(visibleName(item_.name)), this);
    name_->setFont(textStyleFont(*this, TextStyle::subheadline));
    // Elided in the middle, so the start of the path and the file name at its end both stay
    // readable.
    path_ = new ElidedLabel(QString::fromStdString(item_.path), this, Qt::ElideMiddle);
    path_->setFont(textStyleFont(*this, TextStyle::caption));
    QPalette pathPalette = path_->palette();
    pathPalette.setColor(QPalette::WindowText, colours.secondary());
    path_->setPalette(pathPalette);
    texts->addWidget(name_);
    texts->addWidget(path_);
    row->addLayout(texts, 1);
    reveal_ = dockFolderRowButton("magnifyingglass", "Show in Files", this);
    remove_ = dockFolderRowButton("xmark", "Remove", this);
    // An empty callback is allowed and leaves a button that does nothing.
    connect(reveal_, &QToolButton::clicked, this, [onReveal = std::move(onReveal)] {
        if (onReveal) onReveal();
    });
    connect(remove_, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
    });
    row->addWidget(reveal_);
    row->addWidget(remove_);
}

// Only the state `missing` fades the icon; every other state, whatever it says about the path,
// gives full opacity.
double DockFolderConfigItemRow::iconOpacity() const {
    return item_.knownState() == platform::PathState::missing ? kMissingOpacity : 1.0;
}

void DockFolderConfigItemRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ControlPalette::with(ControlPalette{palette()}.secondary(), 0.06 / 0.6));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

// Before the first setContent the preview is in the grid look with no cells, so it paints the
// plus.
DockFolderConfigIconPreview::DockFolderConfigIconPreview(QWidget* parent) : QWidget(parent) {
    setObjectName("dockFolderConfig.preview");
    setFixedSize(kSide, kSide);
}

void DockFolderConfigIconPreview::setContent(const DockFolderConfiguration& configuration,
                                             const Color& selectedColor, const QImage& displayIcon) {
    grid_ = configuration.iconStyle == DockFolderIconStyle::iconView && !configuration.customIconId;
    color_ = selectedColor;
    displayIcon_ = displayIcon;
    cells_.clear();
    if (grid_) {
        // Entries past the ninth are left out: a stack of 12 fills 9 cells.
        const std::size_t shown = std::min(configuration.items.size(), kGridCells);
        const int content = ++content_;
        for (std::size_t i = 0; i < shown; ++i)
            cells_.push_back(
                configuration.items[i].iconWithoutWaiting(this, [this, content, i](const QImage& image) {
                    // The number drops pictures asked for by an earlier grid. The index test
                    // covers a change to the plain look, which empties the cells without raising
                    // the number, and a callback that runs before its cell is added.
                    if (content != content_ || i >= cells_.size()) return;
                    cells_[i] = image;
                    update();
                }));
    }
    update();
}

void DockFolderConfigIconPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Inset by half a pixel, from 0.5 to 51.5, so that the outline one pixel wide lies within the
    // widget and on whole pixels.
    const QRectF tile(0.5, 0.5, kSide - 1, kSide - 1);
    if (!grid_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(paintColor(color_, 0.14));
        painter.drawRoundedRect(tile, 12, 12);
        // The box of 34 runs from 9 to 43 on both axes, the middle of the 52-point tile.
        const QRectF box(QPointF(kSide / 2.0 - 17, kSide / 2.0 - 17), QSizeF(34, 34));
        painter.drawImage(dockFolderFittedRect(displayIcon_, box), displayIcon_);
        return;
    }
    painter.setBrush(paintColor(color_, 0.34));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.24F), 1));
    painter.drawRoundedRect(tile, 12, 12);
    // Cells are counted, not pictures: an entry whose icon is still null keeps its cell, drawn
    // blank, and does not bring up the plus.
    if (cells_.empty()) {
        // The plus, semibold at 18 points.
        QPen pen(QColor::fromRgbF(1, 1, 1, 0.9F), 2.2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QPointF centre(kSide / 2.0, kSide / 2.0);
        painter.drawLine(centre - QPointF(7, 0), centre + QPointF(7, 0));
        painter.drawLine(centre - QPointF(0, 7), centre + QPointF(0, 7));
        return;
    }
    // Three columns of 9 with 3 between columns and rows, centred.
    constexpr double cell = 9;
    constexpr double gap = 3;
    // Rounded up: 4 cells give (4 + 2) / 3 = 2 rows.
    const std::size_t rows = (cells_.size() + 2) / 3;
    const double gridWidth = 3 * cell + 2 * gap;
    // At least one row exists here, since the empty case has returned; with none, the unsigned
    // rows - 1 would wrap. Two rows are 2 * 9 + 3 = 21 high, so the grid starts at y = 15.5.
    const double gridHeight = double(rows) * cell + double(rows - 1) * gap;
    const QPointF origin((kSide - gridWidth) / 2, (kSide - gridHeight) / 2);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // Cells fill row by row, and a short last row stays at the left: cell 3 is column 0 of row
        // 1, 12 below cell 0.
        const QRectF box(origin + QPointF(double(i % 3) * (cell + gap), double(i / 3) * (cell + gap)),
                         QSizeF(cell, cell));
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(box, 2, 2);
        painter.setClipPath(clip);
        painter.drawImage(dockFolderFittedRect(cells_[i], box), cells_[i]);
        painter.restore();
    }
}

}  // namespace wharfside
