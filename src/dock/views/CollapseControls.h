#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "dock/views/SymbolPainter.h"
#include "model/DockOptions.h"
#include "platform/Color.h"

namespace wharfside {

class DockState;

// The rules of the collapse button and the drag handle at the ends of a dock.
namespace CollapseControls {

// The chevron points the way the dock will move: left for a left-to-right dock while expanded; none
// for no collapse mode.
std::optional<Symbol> chevronSymbol(CollapseMode mode, bool collapsed);
// The text icon's font size as a fraction of the icon size: shorter texts are drawn larger.
double textScale(const std::string& text, CollapseIconTextSize size);
// Changes exactly when the drawn icon changes kind or content.
std::string iconIdentity(const DockState& state);
// One of the eight neon dock colours (each of red, green and blue within 0.01).
bool isNeonColor(const Color& color);
std::string accessibilityLabel(bool collapsed);
std::string helpTag(bool collapsed);

}  // namespace CollapseControls

// Folds the dock to the button alone and unfolds it; drawn in the dock's colour with its chosen
// arrow, symbol or text. A press that moves is the dock's drag, not a click: the dock hears all of it.
class CollapseButton final : public QWidget {
    Q_OBJECT

  public:
    CollapseButton(DockState& state, std::function<void()> toggle, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void refresh();
    DockState& state_;
    std::function<void()> toggle_;
    std::optional<QPointF> pressedAt_;
    bool dragged_ = false;
};

// Shows where the dock can be grabbed; the dock's own drag does the moving. Takes no clicks while
// hidden.
class DragHandle final : public QWidget {
    Q_OBJECT

  public:
    explicit DragHandle(DockState& state, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    void setMoving(bool moving);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    DockState& state_;
    bool shown_ = false;
    bool moving_ = false;
};

}  // namespace wharfside
