#include "ui/management/DockElementTransferMenu.h"

#include <QMenu>

#include "ui/management/ManagementViews.h"

namespace wharfside {

namespace {

// A menu reads "&" as the mark of a shortcut letter; a dock's name shows it as it is.
QString entryTitle(const std::string& name) {
    return shownName(name).replace('&', "&&");
}

}  // namespace

QAction* MenuSections::add(const QString& title, std::function<void()> action) {
    QAction* entry = menu().addAction(title);
    QObject::connect(entry, &QAction::triggered, entry, [action = std::move(action)] { action(); });
    return entry;
}

QMenu& MenuSections::menu() {
    if (pending_ && !menu_.actions().isEmpty()) menu_.addSeparator();
    pending_ = false;
    return menu_;
}

void DockElementTransferMenu::addTo(MenuSections& sections) const {
    if (!isOffered()) return;
    sections.section();
    QMenu& menu = sections.menu();
    // Titles are the docks' names; two docks of one name are told apart by their ids.
    QMenu* copy = menu.addMenu("Copy to Dock");
    for (const auto& dock : destinationDocks)
        QObject::connect(copy->addAction(entryTitle(dock.name)), &QAction::triggered, copy,
                         [action = onCopyToDock, id = dock.id] { action(id); });
    if (destinationDocks.size() >= 2) {
        copy->addSeparator();
        QObject::connect(copy->addAction("All Docks"), &QAction::triggered, copy,
                         [action = onCopyToAllDocks] { action(); });
    }
    QMenu* move = menu.addMenu("Move to Dock");
    for (const auto& dock : destinationDocks)
        QObject::connect(move->addAction(entryTitle(dock.name)), &QAction::triggered, move,
                         [action = onMoveToDock, id = dock.id] { action(id); });
}

}  // namespace wharfside
