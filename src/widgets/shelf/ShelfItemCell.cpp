/*
 * Turns a shelf entry into what its panel cell shows, and paints that cell. shelfStatusBadge and
 * shelfItemIcon derive the badge and picture from the entry, while the delegate's paint sees only
 * the model index, so icon, badge number and name must already be stored there under their roles.
 * The badge and cell painters save and restore the painter, which keeps one cell's pen and font
 * out of the next. The spinner's angle comes from the delegate's single phase, so all its spinners
 * turn together.
 */
#include "widgets/shelf/ShelfItemCell.h"

#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <cmath>
#include <filesystem>

#include "dock/views/SymbolPainter.h"
#include "platform/FileIcons.h"
#include "widgets/shelf/ShelfStorageService.h"

namespace wharfside {

namespace {

const QColor kShelfBlue(0, 122, 255);

// The name in at most two centred lines, the second cut with an ellipsis when the name goes on.
void drawShelfCellName(QPainter& painter, const QString& name, const QRectF& box) {
    const QFontMetricsF metrics(painter.font());
    QTextLayout layout(name, painter.font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A line takes up text only once its width is set, so its start and length are read after
        // this.
        line.setLineWidth(box.width());
        lines.push_back(name.mid(line.textStart(), line.textLength()));
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Text is left over when the name needs a third line. If a 40-character name puts 15 on the
    // first line and 14 on the second, consumed is 29, and the second line is rebuilt from
    // characters 15 to 39 and cut to the box's width.
    if (consumed < name.size() && !lines.isEmpty())
        lines.back() = metrics.elidedText(lines.back() + name.mid(consumed), Qt::ElideRight, box.width());
    double y = box.top();
    for (const QString& text : lines) {
        // A wrapped line can keep the space it broke at; trimming stops that space from pushing
        // the centred text aside.
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, text.trimmed());
        y += metrics.height();
    }
}

}  // namespace

ShelfStatusBadge shelfStatusBadge(const ShelfItem& item) {
    switch (item.cloudSyncStatus) {
        case ShelfCloudSyncStatus::localOnly:
            return ShelfStatusBadge::none;
        case ShelfCloudSyncStatus::syncing:
            return ShelfStatusBadge::spinner;
        case ShelfCloudSyncStatus::synced:
            // A synced status without a remote file ID gets no mark, since there is no cloud copy
            // to point to.
            return item.cloudFileID ? ShelfStatusBadge::synced : ShelfStatusBadge::none;
        case ShelfCloudSyncStatus::disconnected:
            return ShelfStatusBadge::disconnected;
        case ShelfCloudSyncStatus::failed:
            return ShelfStatusBadge::failed;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a status is added.
    return ShelfStatusBadge::none;
}

QImage shelfItemIcon(const ShelfItem& item, const ShelfStorageService& storage, QObject* context,
                     std::function<void(QImage)> arrived) {
    // The stored file lies in the program's own folder; until its transfer ends, the original stands
    // for it.
    const auto stored = storage.fileURL(item);
    // The overload with an error code does not throw; a check that fails counts as a missing file
    // and falls back to the original path.
    std::error_code error;
    const std::string path =
        stored && std::filesystem::exists(*stored, error) ? stored->string() : item.originalPath;
    return platform::FileIcons::shared().iconWithoutWaiting(path, context, std::move(arrived),
                                                            item.fileType == ShelfItemType::folder);
}

void paintShelfStatusBadge(QPainter& painter, ShelfStatusBadge badge, QPointF bottomRight,
                           const QPalette& palette, double phase) {
    if (badge == ShelfStatusBadge::none) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (badge == ShelfStatusBadge::spinner) {
        // A small spinner on a disc of the window's colour in a 16-point frame.
        const QRectF frame(bottomRight.x() - 16, bottomRight.y() - 16, 16, 16);
        painter.setBrush(palette.color(QPalette::Window));
        painter.drawEllipse(frame);
        const QPointF centre = frame.center();
        constexpr int kSpokes = 8;
        // Whole turns drop out: a phase of 0.3 gives floor(2.4) = 2, and 1.3 gives 10 % 8 = 2 as
        // well.
        const int lead = static_cast<int>(std::floor(phase * kSpokes)) % kSpokes;
        for (int i = 0; i < kSpokes; ++i) {
            // Spoke 0 points straight up. As y grows downwards on screen, larger angles run
            // clockwise.
            const double angle = 2 * M_PI * i / kSpokes - M_PI / 2;
            const QPointF direction(std::cos(angle), std::sin(angle));
            QColor spoke = palette.color(QPalette::WindowText);
            // The spokes fade behind the leading one, as the spinner turns clockwise.
            const int age = (lead - i + kSpokes) % kSpokes;
            // With spoke 2 leading, spoke 2 has age 0 and is opaque, spoke 1 has age 1 and about
            // 0.89, and spoke 3, the next to lead, has age 7 and the minimum of 0.25.
            spoke.setAlphaF(static_cast<float>(1.0 - 0.75 * age / (kSpokes - 1)));
            painter.setPen(QPen(spoke, 1.3, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(centre + direction * 2.2, centre + direction * 4.6);
        }
        painter.restore();
        return;
    }
    // A white symbol padded 3 on a coloured disc: 10 points for the cloud, 9 for the warnings.
    const double symbolSide = badge == ShelfStatusBadge::synced ? 10 : 9;
    // Gives a disc 16 wide for the cloud and 15 for the warnings; the inset of 3 below brings back
    // the symbol's own side.
    const double side = symbolSide + 6;
    const QRectF disc(bottomRight.x() - side, bottomRight.y() - side, side, side);
    QColor fill;
    Symbol symbol = Symbol::icloudFill;
    switch (badge) {
        case ShelfStatusBadge::synced:
            fill = palette.color(QPalette::Highlight);
            break;
        case ShelfStatusBadge::disconnected:
            fill = QColor(255, 59, 48);
            symbol = Symbol::icloudSlashFill;
            break;
        // Only a failure gets here, because none and spinner have returned above.
        default:
            fill = QColor(255, 149, 0);
            symbol = Symbol::exclamationTriangleFill;
            break;
    }
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    paintSymbol(painter, symbol, disc.adjusted(3, 3, -3, -3), Qt::white, 1.3);
    painter.restore();
}

QSize ShelfCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // 64 plus 4 on either side makes 72 x 72; paint takes the same padding off again.
    return {kCell + 2 * kPadding, kCell + 2 * kPadding};
}

void ShelfCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF cell = QRectF(option.rect).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // Half the 1.5 pen lies outside the path it strokes, so an inset of 0.75 keeps the whole rim
    // within the cell.
    const QRectF shape = cell.adjusted(0.75, 0.75, -0.75, -0.75);
    if (option.state & QStyle::State_Selected) {
        QColor tint = kShelfBlue, rim = kShelfBlue;
        tint.setAlphaF(0.3f);
        rim.setAlphaF(0.6f);
        painter->setPen(QPen(rim, 1.5));
        painter->setBrush(tint);
        painter->drawRoundedRect(shape, 8, 8);
    }
    // The icon at the lower right of its 44 x 40 box, the badge over its corner.
    const QRectF box(cell.center().x() - 22, cell.top(), 44, kIcon);
    // For an item at x = 0 the cell spans 4 to 68, the box 14 to 58 and the icon 18 to 58.
    const QRectF iconRect(box.right() - kIcon, box.bottom() - kIcon, kIcon, kIcon);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) icon.paint(painter, iconRect.toAlignedRect());
    // An index without a badge value reads as 0, which is ShelfStatusBadge::none.
    const auto badge = static_cast<ShelfStatusBadge>(index.data(kShelfBadgeRole).toInt());
    paintShelfStatusBadge(*painter, badge, box.bottomRight() + QPointF(2, 1), option.palette, phase_);
    QFont caption = option.font;
    // A 13-point font becomes 10.4, while a 7-point one would be 5.6 and is held at 6. A font
    // sized in pixels reports -1 points and also ends at 6.
    caption.setPointSizeF(std::max(6.0, caption.pointSizeF() * 0.8));
    painter->setFont(caption);
    painter->setPen(option.palette.color(QPalette::Text));
    // The name may use the padding too, 72 points in all. Only the left, top and width of this box
    // count: drawShelfCellName takes line heights from the font and does not clip to the bottom.
    drawShelfCellName(*painter, index.data(Qt::DisplayRole).toString(),
                      QRectF(cell.left() - kPadding, box.bottom() + 4, cell.width() + 2 * kPadding,
                             cell.bottom() - box.bottom()));
    painter->restore();
}

}  // namespace wharfside
