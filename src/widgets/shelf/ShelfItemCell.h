#pragma once

#include <QImage>
#include <QStyledItemDelegate>
#include <functional>

#include "widgets/shelf/ShelfModel.h"

class QPalette;

namespace wharfside {

class ShelfStorageService;

// What a panel cell keeps of its entry, beside its icon and name.
inline constexpr int kShelfItemIdRole = Qt::UserRole + 1;
inline constexpr int kShelfBadgeRole = Qt::UserRole + 2;

// The mark on a cell's icon for its entry's cloud state: a spinner while it syncs, the cloud once
// synced (only with a remote file), a slashed cloud while disconnected, a triangle after a failure.
enum class ShelfStatusBadge { none, spinner, synced, disconnected, failed };
ShelfStatusBadge shelfStatusBadge(const ShelfItem& item);

// The picture the desktop shows for the entry's stored file, else for where it came from, without
// waiting on a disk: the kept picture, else a generic one while a worker reads the file; `arrived`
// gets the real one then (nothing once `context` is gone). Main thread.
QImage shelfItemIcon(const ShelfItem& item, const ShelfStorageService& storage, QObject* context = nullptr,
                     std::function<void(QImage)> arrived = {});

// Draws the badge with its lower right corner at the point; the spinner turned by `phase` (turns).
void paintShelfStatusBadge(QPainter& painter, ShelfStatusBadge badge, QPointF bottomRight,
                           const QPalette& palette, double phase);

// Draws one 64 x 64 cell (padded 4) of the shelf panel: the icon in a 44 x 40 box with its badge at
// the lower right, the name below in at most two lines, and the selection's tint and rim.
class ShelfCellDelegate final : public QStyledItemDelegate {
  public:
    static constexpr int kCell = 64;
    static constexpr int kPadding = 4;
    static constexpr int kIcon = 40;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The spinner's turn, moved on by the grid's timer while an entry syncs.
    void setPhase(double phase) { phase_ = phase; }
    double phase() const { return phase_; }

  private:
    double phase_ = 0;
};

}  // namespace wharfside
