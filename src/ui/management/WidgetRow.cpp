/*
 * Builds the list rows for the widgets of a dock: one kind for widgets whose type is known,
 * another for stored entries known only by an identifier. Each row makes an icon and a column of
 * texts and hands them to layOutElementRow() together with its callbacks. The title and subtitle
 * are worked out from the widget's configuration when the row is constructed. Context menus are
 * built afresh at each request from the same callbacks as the buttons, and an absent callback
 * leaves its entry out.
 */
#include "ui/management/WidgetRow.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <any>

#include "platform/VisibleName.h"
#include "ui/management/DockElementTransferMenu.h"
#include "ui/management/ElementRowParts.h"
#include "ui/widgetpicker/WidgetSymbol.h"
#include "widgets/folders/DockFolderPanelLayout.h"
#include "widgets/stacks/FolderStackWidget.h"
#include "widgets/url/URLWidgetConfiguration.h"

namespace wharfside {

WidgetRow::WidgetRow(AnyDockWidget widget, WidgetRowActions actions, QWidget* parent)
    : QWidget(parent), widget_(std::move(widget)), actions_(std::move(actions)) {
    // Read through the member, as the parameter has been moved from by now.
    const WidgetMetadata& metadata = widget_.metadata();
    setObjectName(QString::fromStdString("dockItems.widgetRow." + metadata.identifier));

    auto* icon = new QLabel;
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(widgetSymbolPixmap(metadata.iconName, 24, palette().color(QPalette::Highlight)));
    auto* name = new QLabel(title());
    name->setObjectName("dockItems.widgetName");
    // Names can come from the user, so markup such as <b> is shown as typed instead of being
    // rendered.
    name->setTextFormat(Qt::PlainText);
    name->setMinimumWidth(1);
    // The length of the name no longer counts as a wanted width, so a long name is cut off rather
    // than making the row wider.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(name);
    if (const QString line = subtitle(); !line.isEmpty()) {
        auto* caption = new QLabel(line);
        caption->setObjectName("dockItems.widgetSubtitle");
        caption->setTextFormat(Qt::PlainText);
        caption->setForegroundRole(QPalette::PlaceholderText);
        QFont small = caption->font();
        // The caption is 85 % of the normal size: 10 points become 8.5.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        caption->setFont(small);
        lines->addWidget(caption);
        // The caption is already set up as an ordinary subtitle, and this case overrides it. The
        // line includes a reason of unknown length, so it may wrap and is repeated as the tool
        // tip.
        if (widget_.unreadableConfiguration()) {
            caption->setObjectName("dockItems.widgetUnreadable");
            caption->setWordWrap(true);
            // Drops the placeholder role set above, leaving the colour to the style sheet.
            caption->setForegroundRole(QPalette::NoRole);
            caption->setStyleSheet("color: red;");
            setToolTip(line);
        }
    }
    std::vector<QWidget*> extras;
    if (actions_.onDuplicate) {
        QToolButton* duplicate = makeSymbolButton("doc.on.doc", "Duplicate with Style");
        duplicate->setText("Duplicate");
        duplicate->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The lambda holds its own copy of the callback and leaves out the checked state that the
        // signal carries.
        connect(duplicate, &QToolButton::clicked, this, [action = actions_.onDuplicate] { action(); });
        extras.push_back(duplicate);
    }
    layOutElementRow(*this, icon, lines, extras, actions_.onConfigure, "Configure Widget", actions_.onRemove);
}

QString WidgetRow::title() const {
    // Kept in a local variable because the pointer from any_cast points into it. This form of the
    // cast gives null for another type instead of throwing, so other widgets fall through to the
    // display name of their type.
    const std::any configuration = widget_.configuration();
    if (const auto* stack = std::any_cast<DockFolderConfiguration>(&configuration))
        return QString::fromStdString(visibleName(dockFolderDisplayTitle(stack->name)));
    return QString::fromStdString(widget_.metadata().displayName);
}

QString WidgetRow::subtitle() const {
    // Shown with the type's defaults, it must not pass for the user's own settings.
    if (const auto reason = widget_.unreadableConfiguration())
        return QString::fromStdString("Settings not readable: " + visibleName(*reason) +
                                      ". Kept as stored until you change or remove it.");
    // The first matching type decides. A link with an empty address matches none of the cases and,
    // like all other types, gives an empty string, for which the constructor adds no caption.
    const std::any configuration = widget_.configuration();
    if (const auto* stack = std::any_cast<DockFolderConfiguration>(&configuration))
        return QString::fromStdString(dockFolderRowSubtitle(stack->items.size()));
    if (const auto* link = std::any_cast<URLWidgetConfiguration>(&configuration); link && !link->url.empty())
        return QString::fromStdString(link->displayTitle());
    if (const auto* stack = std::any_cast<FolderStackConfiguration>(&configuration))
        return QString::fromStdString(folderStackRowSubtitle(*stack));
    return {};
}

// Uses only the menu and the actions passed in. Without any callback it can leave the menu empty,
// which contextMenuEvent() checks before opening it.
void WidgetRow::fillContextMenu(QMenu& menu, const WidgetRowActions& a) {
    MenuSections sections(menu);
    if (a.onConfigure) sections.add("Configure Widget", a.onConfigure);
    if (a.onDuplicate) sections.add("Duplicate with Style", a.onDuplicate);
    DockElementTransferMenu{a.destinationDocks, a.onCopyToDock, a.onCopyToAllDocks, a.onMoveToDock}.addTo(
        sections);
    // Sets removal apart from the entries that configure, copy or move.
    sections.section();
    if (a.onRemove) sections.add("Remove from Dock", a.onRemove);
}

void WidgetRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu;
    menu.setObjectName("dockItems.widgetMenu");
    fillContextMenu(menu, actions_);
    // Accepted even if no menu opens, so the request does not travel on to the parent widget.
    // exec() returns only once the menu is closed, which is why the menu can live on the stack.
    event->accept();
    if (!menu.actions().isEmpty()) menu.exec(event->globalPos());
}

// The identifier is used for the object name and the title but is not stored, while the callback
// is kept for the context menu.
UnknownWidgetRow::UnknownWidgetRow(const std::string& identifier, std::function<void()> onRemove,
                                   QWidget* parent)
    : QWidget(parent), onRemove_(std::move(onRemove)) {
    setObjectName(QString::fromStdString("dockItems.unknownWidgetRow." + identifier));
    auto* icon = new QLabel;
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(24, 24));
    auto* name = new QLabel(title(identifier));
    name->setObjectName("dockItems.widgetName");
    name->setTextFormat(Qt::PlainText);
    name->setMinimumWidth(1);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* caption = new QLabel("This version of Wharfside cannot show or change it; it is kept as stored.");
    caption->setObjectName("dockItems.widgetSubtitle");
    caption->setTextFormat(Qt::PlainText);
    caption->setForegroundRole(QPalette::PlaceholderText);
    caption->setMinimumWidth(1);
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    caption->setFont(small);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(name);
    lines->addWidget(caption);
    // No extra buttons and a null configure callback: removal is the only action passed on, since
    // the settings of an unknown type cannot be edited.
    layOutElementRow(*this, icon, lines, {}, nullptr, QString(), onRemove_);
    // It keeps its stored place: the handle's room stays so that the rows line up.
    if (auto* handle = findChild<QLabel*>("dockItems.dragHandle")) {
        // A hidden widget normally gives up its space in the layout, which would shift the rest of
        // the row. sizePolicy() returns a copy, so the changed policy has to be set again.
        QSizePolicy policy = handle->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        handle->setSizePolicy(policy);
        handle->hide();
    }
}

QString UnknownWidgetRow::title(const std::string& identifier) {
    return "Unknown widget (" + QString::fromStdString(visibleName(identifier)) + ")";
}

void UnknownWidgetRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu;
    menu.setObjectName("dockItems.widgetMenu");
    // Removal is the only possible entry, so without a callback the menu stays empty and is not
    // opened.
    if (onRemove_) menu.addAction("Remove from Dock", this, [action = onRemove_] { action(); });
    event->accept();
    if (!menu.actions().isEmpty()) menu.exec(event->globalPos());
}

}  // namespace wharfside
