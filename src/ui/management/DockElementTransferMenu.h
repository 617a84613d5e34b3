#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/Uuid.h"
#include "ui/management/DockInfo.h"
#include "ui/management/ElementRowParts.h"

class QAction;
class QMenu;

namespace wharfside {

// Adds a menu's entries in sections: a separator goes between two sections that have entries, never
// at either end or twice in a row.
class MenuSections {
  public:
    explicit MenuSections(QMenu& menu) : menu_(menu) {}

    // What comes next belongs to a new section.
    void section() { pending_ = true; }
    QAction* add(const QString& title, std::function<void()> action);
    // The menu to add the next entries to, after the separator the new section needs.
    QMenu& menu();

  private:
    QMenu& menu_;
    bool pending_ = false;
};

// The "Copy to Dock" and "Move to Dock" submenus of an element's row: the other docks by name, in
// the given order, and "All Docks" for copying when there are two or more of them.
struct DockElementTransferMenu {
    std::vector<DockInfo> destinationDocks;
    std::function<void(const Uuid&)> onCopyToDock;
    std::function<void()> onCopyToAllDocks;
    std::function<void(const Uuid&)> onMoveToDock;

    static DockElementTransferMenu of(const ElementRowActions& row) {
        return {row.destinationDocks, row.onCopyToDock, row.onCopyToAllDocks, row.onMoveToDock};
    }
    // A row offers the submenus only with every action and somewhere to send the element.
    bool isOffered() const {
        return onCopyToDock && onCopyToAllDocks && onMoveToDock && !destinationDocks.empty();
    }
    // Adds the two submenus as a section of their own; nothing when not offered.
    void addTo(MenuSections& menu) const;
};

}  // namespace wharfside
