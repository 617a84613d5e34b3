#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "platform/Geometry.h"

class QLabel;
class QPushButton;

namespace wharfside {

class DockState;

// The look of the plate an empty dock shows, from the dock's background settings.
namespace EmptyPlateRules {

enum class Surface { liquidGlass, blurred, plain };
struct Shadow {
    double radius;
    Point offset;  // x to the right, y down
    double opacity;
};

double cornerRadius(double iconSize);
Surface surface(const DockState& state);
// The sheen and the border show only on a plate that is not glass and not (nearly) transparent.
bool drawsSheenAndBorder(const DockState& state);
std::array<Shadow, 3> shadows(const DockState& state);

}  // namespace EmptyPlateRules

// "No Items" and a button to add items, on a plate drawn with the dock's background.
class EmptyDockPlate final : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kMargin = 20;
    static constexpr int kSpacing = 8;

    EmptyDockPlate(DockState& state, std::function<void()> addItems, QWidget* parent = nullptr);
    // The plate with its margin, without shadows: the dock's resting bar size.
    QSize plateSize() const;
    QPushButton* addButton() const { return button_; }
    QLabel* message() const { return label_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRectF plateRect() const;
    DockState& state_;
    QLabel* label_;
    QPushButton* button_;
};

}  // namespace wharfside
