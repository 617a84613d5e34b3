/*
 * Turns a list of menu entries into a live QMenu and shows it. fillMenu adds the actions and, when
 * an entry is destructive or carries a colour, leaves the titles concerned on the menu as dynamic
 * properties and gives the menu a shared proxy style, which looks each item up by its text while
 * drawing. Writer and reader of those properties must therefore escape a title alike. execMenu
 * marks its menu with the dock, fills it and blocks until it closes; dockOfMenu finds that mark
 * again by walking up the parents.
 */
#include "dock/views/MenuEntries.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QVariant>
#include <utility>

#include "dock/views/SymbolPainter.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

constexpr const char* kDestructiveTitles = "destructiveTitles";
constexpr const char* kTitleColors = "titleColors";

// Keeps no state of its own: what it needs is read from the widget's properties at each drawing,
// so one instance serves every marked menu.
class DestructiveEntryStyle final : public QProxyStyle {
  public:
    static DestructiveEntryStyle& instance() {
        // Made once the application's own style exists; lives until the process ends.
        static auto* style = new DestructiveEntryStyle;
        return *style;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem && widget) {
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            // A title's own colour wins over the red. The text is the only key, so entries with
            // equal text in one menu share one look.
            const QVariant own = item ? widget->property(kTitleColors).toMap().value(item->text) : QVariant();
            if (item &&
                (own.isValid() || widget->property(kDestructiveTitles).toStringList().contains(item->text))) {
                // The option comes in as const, so a copy is recoloured. Base styles differ in the
                // palette role they draw a menu title with, so all three are set, in every colour
                // group.
                QStyleOptionMenuItem coloured(*item);
                const QColor color = own.isValid() ? QColor(own.toString()) : QColor(0xd7, 0x00, 0x15);
                coloured.palette.setColor(QPalette::Text, color);
                coloured.palette.setColor(QPalette::ButtonText, color);
                coloured.palette.setColor(QPalette::WindowText, color);
                QProxyStyle::drawControl(element, &coloured, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

}  // namespace

std::vector<std::string> menuTitles(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> titles;
    titles.reserve(entries.size());
    for (const auto& entry : entries) titles.push_back(entry.title);
    return titles;
}

QIcon menuSymbolIcon(const std::string& name) {
    if (const auto symbol = symbolNamed(name)) {
        // 32 pixels at a ratio of 2 make 16 by 16 points, so the 14 point square drawn at (1, 1)
        // keeps a margin of one point on each side.
        QPixmap pixmap(32, 32);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintSymbol(painter, *symbol, QRectF(1, 1, 14, 14), QColor(Qt::black));
        return QIcon(pixmap);
    }
    static const std::vector<std::pair<std::string, const char*>> themeNames = {
        {"eye", "view-visible"},
        {"eye.slash", "view-hidden"},
        {"lock.fill", "object-locked"},
        {"lock.open", "object-unlocked"},
        {"doc.on.doc", "edit-copy"},
        {"doc.on.clipboard", "edit-paste"},
        {"slider.horizontal.3", "preferences-system"},
        {"pin", "window-pin"},
        {"gearshape", "preferences-system"},
        {"globe", "applications-internet"},
        {"play.fill", "media-playback-start"},
        {"stop.fill", "media-playback-stop"},
        {"minus.circle", "list-remove"},
        {"arrow.counterclockwise", "edit-undo"},
        {"macwindow", "window-new"},
    };
    // The theme may lack the name as well; the icon is then null, and fillMenu leaves the entry
    // without one.
    for (const auto& [symbol, theme] : themeNames)
        if (symbol == name) return QIcon::fromTheme(theme);
    return {};
}

namespace {

// Titles are shown as written, on one line: an "&" is no shortcut mark ("Date & Time"), and a name
// from outside (a window's title, a file's) shows its line breaks and direction marks as escapes.
QString menuText(const std::string& title) {
    return QString::fromStdString(visibleName(title)).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

void fillMenu(QMenu& menu, const std::vector<MenuEntry>& entries) {
    for (const auto& entry : entries) {
        if (entry.isDivider()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(menuText(entry.title));
        action->setEnabled(entry.enabled);
        if (entry.symbol.starts_with('#')) {
            // A colour, not a symbol: the style draws the title in it.
        } else if (entry.symbol == "checkmark") {
            action->setCheckable(true);
            action->setChecked(true);
        } else if (!entry.symbol.empty()) {
            if (const QIcon icon = menuSymbolIcon(entry.symbol); !icon.isNull()) action->setIcon(icon);
        }
        // The callback is copied into the connection, so the entries need not outlive this call.
        // An empty one is skipped, as calling it would throw.
        QObject::connect(action, &QAction::triggered, &menu, [run = entry.action] {
            if (run) run();
        });
    }
    QStringList destructive;
    QVariantMap colors;
    // Titles are stored escaped, as the action holds them: "Date & Time" is kept as "Date &&
    // Time", which is what the style finds in the item's text.
    for (const auto& entry : entries) {
        if (entry.destructive) destructive << menuText(entry.title);
        if (entry.symbol.starts_with('#'))
            colors.insert(menuText(entry.title), QString::fromStdString(entry.symbol));
    }
    // A menu without marked entries keeps the application's style.
    if (destructive.isEmpty() && colors.isEmpty()) return;
    menu.setProperty(kTitleColors, colors);
    // Menus draw every entry in the style's text colour; this style draws the marked ones in red.
    menu.setProperty(kDestructiveTitles, destructive);
    // setStyle takes no ownership, so a menu's end leaves the shared style alive for the others.
    menu.setStyle(&DestructiveEntryStyle::instance());
}

void execMenu(const std::vector<MenuEntry>& entries, QPoint globalPosition, const Uuid& dock) {
    // A menu of its own: one inside a translucent dock window would be translucent too, which
    // draws black without a compositing manager.
    QMenu menu;
    // The mark has to be on before exec, which returns only once the menu has closed.
    markAsDockMenu(menu, dock);
    fillMenu(menu, entries);
    menu.exec(globalPosition);
}

namespace {

constexpr const char* kMenuDockProperty = "wharfside.menuDock";

}  // namespace

void markAsDockMenu(QMenu& menu, const Uuid& dock) {
    menu.setProperty(kMenuDockProperty, QString::fromStdString(dock.toString()));
}

std::optional<Uuid> dockOfMenu(const QMenu& menu) {
    // Starts at the menu itself and stops at the nearest mark, so a submenu is matched through the
    // menu it is a child of.
    for (const QObject* at = &menu; at; at = at->parent()) {
        const QVariant mark = at->property(kMenuDockProperty);
        if (mark.isValid()) return Uuid::parse(mark.toString().toStdString());
    }
    return std::nullopt;
}

}  // namespace wharfside
