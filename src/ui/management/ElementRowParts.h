#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/Uuid.h"
#include "ui/management/DockInfo.h"

class QLabel;
class QLayout;
class QToolButton;

namespace wharfside {

// The parts the item and widget rows of the items tab share.

// What every element's row can do, each given by the items tab: remove the element, copy it to one
// or all of the other docks, move it to one. A missing action hides its control and menu entry.
struct ElementRowActions {
    std::function<void()> onRemove;
    std::vector<DockInfo> destinationDocks;
    std::function<void(const Uuid&)> onCopyToDock;
    std::function<void()> onCopyToAllDocks;
    std::function<void(const Uuid&)> onMoveToDock;
};

// The "Drag to reorder" cue at a row's start; the list's own drag does the reordering, so the handle
// lets presses through to it.
QLabel* makeDragHandle();
// The red remove button at a row's end.
QToolButton* makeRemoveButton();
// A plain button showing a symbol by name, with a tooltip.
QToolButton* makeSymbolButton(const QString& symbol, const QString& tooltip);

class RowMainArea;

// Lays a row out: the drag handle; the main area with the picture and the lines of text, which
// configures on a click; the extra buttons, the configure button (with its tooltip, only with an
// action) and the remove button. Gives the main area.
RowMainArea* layOutElementRow(QWidget& row, QWidget* picture, QLayout* lines,
                              const std::vector<QWidget*>& extraButtons,
                              const std::function<void()>& onConfigure, const QString& configureTooltip,
                              const std::function<void()>& onRemove);

// A row's main area: a click on it (not a drag, not on the excluded child) runs the action. Presses
// go on to the list, which selects the row and starts drags from it.
class RowMainArea : public QWidget {
    Q_OBJECT
  public:
    explicit RowMainArea(std::function<void()> onClick, QWidget* parent = nullptr);
    // A child that takes its own clicks.
    void exclude(QWidget* child) { excluded_ = child; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::function<void()> onClick_;
    QWidget* excluded_ = nullptr;
    QPoint pressedAt_;
    bool pressed_ = false;
};

}  // namespace wharfside
