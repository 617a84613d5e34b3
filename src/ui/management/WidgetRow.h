#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "model/AnyDockWidget.h"
#include "ui/management/ElementRowParts.h"

class QMenu;

namespace wharfside {

// What a widget's row can do beyond every row's actions; a missing action hides its control and its
// menu entry.
struct WidgetRowActions : ElementRowActions {
    std::function<void()> onConfigure;
    std::function<void()> onDuplicate;
};

// One widget of a dock in the items tab: drag handle, the type's symbol and name, duplicate,
// configure and remove buttons, and the context menu. Named "dockItems.widgetRow." followed by the
// widget's type identifier. Main thread.
class WidgetRow : public QWidget {
    Q_OBJECT

  public:
    WidgetRow(AnyDockWidget widget, WidgetRowActions actions, QWidget* parent = nullptr);

    const AnyDockWidget& widget() const { return widget_; }
    QString title() const;
    // The line under the title; empty when the widget's type has none. A widget whose stored
    // settings did not read says so, and why, instead.
    QString subtitle() const;

    // "Configure Widget", "Duplicate with Style", the transfer submenus, "Remove from Dock"; sections
    // set apart by separators.
    static void fillContextMenu(QMenu& menu, const WidgetRowActions& actions);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    AnyDockWidget widget_;
    WidgetRowActions actions_;
};

// A widget of a type this version cannot read, kept in the dock as stored: "Unknown widget" and its
// type identifier, and only the remove button (and "Remove from Dock" in its menu). It cannot be
// configured, copied or dragged. Named "dockItems.unknownWidgetRow." followed by the identifier.
class UnknownWidgetRow : public QWidget {
    Q_OBJECT

  public:
    UnknownWidgetRow(const std::string& identifier, std::function<void()> onRemove,
                     QWidget* parent = nullptr);

    static QString title(const std::string& identifier);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    std::function<void()> onRemove_;
};

}  // namespace wharfside
