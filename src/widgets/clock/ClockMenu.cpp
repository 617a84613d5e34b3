#include "widgets/clock/ClockMenu.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

namespace wharfside {

namespace {

constexpr const char* kSettingsEntryProperty = "clockOpenSettings";

bool isReloadTitle(const QString& text) {
    QString title = text.trimmed().toLower();
    title.remove(QLatin1Char('&'));
    return title == QLatin1String("reload") || title == QLatin1String("reload page") ||
           title == QLatin1String("reload this page");
}

}  // namespace

void removeReloadItems(QMenu& menu, const std::vector<QAction*>& reloads) {
    for (QAction* action : menu.actions()) {
        const bool reload = std::find(reloads.begin(), reloads.end(), action) != reloads.end();
        if (reload || (!action->isSeparator() && isReloadTitle(action->text()))) menu.removeAction(action);
    }
}

void arrangeClockMenu(QMenu& menu, const std::vector<QAction*>& reloads,
                      const std::function<void()>& openSettings) {
    for (QAction* action : menu.actions())
        if (action->property(kSettingsEntryProperty).toBool()) {
            menu.removeAction(action);
            action->deleteLater();
        }
    while (!menu.actions().isEmpty() && menu.actions().first()->isSeparator())
        menu.removeAction(menu.actions().first());
    removeReloadItems(menu, reloads);
    if (!openSettings) return;
    auto* settings = new QAction(QString::fromUtf8(kOpenClockSettingsTitle), &menu);
    settings->setProperty(kSettingsEntryProperty, true);
    QObject::connect(settings, &QAction::triggered, &menu, [openSettings] { openSettings(); });
    QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().first();
    menu.insertAction(first, settings);
    if (menu.actions().size() >= 2) menu.insertSeparator(menu.actions().at(1));
}

}  // namespace wharfside
