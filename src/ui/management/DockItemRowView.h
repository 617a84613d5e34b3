#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "model/DockItem.h"
#include "ui/management/ElementRowParts.h"

class QMenu;

namespace wharfside {

// What an item's row can do beyond every row's actions; a missing action hides its control and its
// menu entry.
struct DockItemRowActions : ElementRowActions {
    std::function<void()> onOpen;
    std::function<void()> onQuit;
    std::function<void()> onShowInFinder;
    std::function<void()> onConfigure;
    std::function<void()> onChangeIcon;
    std::function<void()> onRevertIcon;
};

// One application or folder of a dock in the items tab: drag handle, icon, name and "Running" line,
// configure and remove buttons, and the context menu. It decides only which controls exist; each
// runs an action of the tab. Main thread.
class DockItemRowView : public QWidget {
    Q_OBJECT

  public:
    DockItemRowView(DockItem item, DockItemRowActions actions, QImage icon, QWidget* parent = nullptr);

    const DockItem& item() const { return item_; }
    // The picture of the item, when it comes after the row was made.
    void showIcon(const QImage& icon);
    class DockItemIconThumbnail* thumbnail() const {
        return thumbnail_;
    }

    // The row's context menu, in this order: "Remove from Dock"; "Open" and, while it runs, "Quit"
    // for an application; the icon entries; "Show in Files"; the transfer submenus. Sections are
    // set apart by separators.
    static void fillContextMenu(QMenu& menu, const DockItem& item, const DockItemRowActions& actions);
    static QString configureTooltip(const DockItem& item);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    DockItem item_;
    DockItemRowActions actions_;
    class DockItemIconThumbnail* thumbnail_;
};

}  // namespace wharfside
