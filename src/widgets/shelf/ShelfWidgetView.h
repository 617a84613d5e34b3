#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dock/views/MenuEntries.h"
#include "dock/views/WidgetView.h"
#include "platform/Color.h"
#include "widgets/core/WidgetHoverSpring.h"
#include "widgets/shelf/ShelfModel.h"

namespace wharfside {

class DockState;
class ShelfDataSource;

// A shelf widget in a dock: the shelf's symbol in the widget's colour with its number of entries,
// a drop target for files (taken as copies: the shelf moves them itself when its action is Move),
// a click toggles the shelf panel and a drag over it opens the panel. Main thread.
class ShelfWidgetView final : public QWidget, public WidgetContentMenu {
  public:
    ShelfWidgetView(Uuid widgetId, ShelfKind kind, ShelfConfiguration configuration, DockState& dockState,
                    ShelfDataSource& source, QWidget* parent = nullptr);
    ~ShelfWidgetView() override;

    // "tray" / "tray.full", "icloud" / "icloud.fill".
    static std::string iconName(ShelfKind kind, bool hasItems);
    // The badge's text: the count, 99 at most; none without entries or when the badge is off.
    static std::optional<std::string> badgeText(const ShelfConfiguration& configuration, std::size_t count);
    // The configuration's colour, white when it does not read.
    static Color iconColor(const ShelfConfiguration& configuration);
    // The view shown for a widget in a dock, if any.
    static ShelfWidgetView* viewOf(const Uuid& widgetId);

    QSize sizeHint() const override;
    ShelfDataSource& dataSource() const { return source_; }
    bool isDropTargeted() const { return isDropTargeted_; }
    bool isHovered() const { return isHovered_; }
    // The scale the icon springs to: 1.15 under a drag, 1.1 under the pointer, else 1.
    double targetScale() const;
    const WidgetHoverSpring& spring() const { return spring_; }

    // A drop's addresses, the plain ones as the drop offered them: logs each and adds the files.
    void handleDrop(const std::vector<std::string>& urls);
    void finishDrop(const std::vector<std::filesystem::path>& fileURLs, std::size_t providerCount);
    void dropTargetChanged(bool targeted);
    void showPanel();
    void togglePanel();
    void confirmClear();
    // The shelf's own entries, then the dock's for the widget.
    std::vector<MenuEntry> menuEntries() const;
    void popUpMenu(QPoint globalPosition) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    double iconSize() const;
    void settleScale();

    Uuid widgetId_;
    ShelfKind kind_;
    ShelfConfiguration configuration_;
    QPointer<DockState> dockState_;
    ShelfDataSource& source_;
    bool isHovered_ = false;
    bool isDropTargeted_ = false;
    WidgetHoverSpring spring_{*this, 1.1};
};

}  // namespace wharfside
