#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/Color.h"
#include "platform/Geometry.h"

namespace wharfside {

// What a tooltip shows: its text, and optionally a symbol in a colour before it.
struct TooltipView {
    std::string text;
    std::optional<std::string> iconSystemName;
    Color iconColor{1, 1, 1, 1};
    friend bool operator==(const TooltipView&, const TooltipView&) = default;
};

// Where a tooltip's parts go: the text (13-point bold) inset 8 left and right and 4 above and below
// on its capsule, the symbol, when there is one, 6 points before it. Never wraps or truncates; a text
// of several lines keeps its line breaks and is as wide as its widest line.
struct TooltipLayout {
    static constexpr double fontSize = 13;
    static constexpr double symbolSpacing = 6;
    static constexpr double horizontalInset = 8;
    static constexpr double verticalInset = 4;
    static constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter;

    static TooltipLayout of(const TooltipView& view);
    static QFont textFont();
    // The panel's shape: its rectangle with the ends of a one-line capsule.
    QPainterPath outline() const;

    QSizeF size;
    std::optional<QRectF> symbol;
    QRectF text;
    double cornerRadius = 0;
};

// The tooltip window as its presenter drives it.
class TooltipPanelling {
  public:
    virtual ~TooltipPanelling() = default;
    // Replaces the content; the panel takes the content's size.
    virtual void update(const TooltipView& content) = 0;
    virtual Size size() const = 0;
    // Puts the panel's bottom-left corner there (global, y up) and shows it above everything,
    // without activating anything.
    virtual void show(Point origin) = 0;
    virtual void orderOut() = 0;
};

// The small window a dock icon's tooltip shows in. It never takes the focus or activates the
// application, lets every pointer event through to what lies below (its input region is empty), and
// is always exactly as large as its content. Where it goes is its presenter's choice.
class TooltipPanel final : public QWidget, public TooltipPanelling {
    Q_OBJECT

  public:
    explicit TooltipPanel(const TooltipView& content);
    void update(const TooltipView& content) override;
    using QWidget::update;
    Size size() const override;
    void show(Point origin) override;
    using QWidget::show;
    void orderOut() override;
    const TooltipView& content() const { return content_; }
    bool canBecomeKeyWindow() const { return false; }
    bool canBecomeMainWindow() const { return false; }

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyInputRegion();

    TooltipView content_;
    TooltipLayout layout_;
};

}  // namespace wharfside
