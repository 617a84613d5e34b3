#pragma once

#include <QFont>
#include <QRectF>
#include <QWidget>
#include <concepts>
#include <functional>
#include <optional>
#include <string>

#include "model/DockOptions.h"
#include "platform/Color.h"
#include "platform/Uuid.h"
#include "widgets/core/ClockFontFamily.h"
#include "widgets/core/FontSizePreset.h"

namespace wharfside {

class DockState;

// The fields every configuration of a widget that shows a text beside a symbol has in common.
// `refreshInterval` (seconds) is how often the widget's data is refreshed; the view does not read it.
template <class C>
concept BaseTextIconConfiguration = requires(C c) {
    { c.id } -> std::convertible_to<Uuid>;
    { c.text } -> std::convertible_to<std::string>;
    { c.textColor } -> std::convertible_to<Color>;
    { c.showText } -> std::convertible_to<bool>;
    { c.iconName } -> std::convertible_to<std::string>;
    { c.iconColor } -> std::convertible_to<Color>;
    { c.showIcon } -> std::convertible_to<bool>;
    { c.fontFamily } -> std::convertible_to<ClockFontFamily>;
    { c.fontSizePreset } -> std::convertible_to<FontSizePreset>;
    { c.backgroundColor } -> std::convertible_to<std::optional<Color>>;
    { c.refreshInterval } -> std::convertible_to<double>;
};

// What feeds a text-and-icon widget its current text and symbol. The widget's view observes the
// object that implements it; `onUpdate` runs after each new value.
class TextIconDataSource {
  public:
    virtual ~TextIconDataSource() = default;
    virtual std::string currentText() const = 0;
    // A symbol name.
    virtual std::string currentIcon() const = 0;
    virtual std::optional<std::string> errorMessage() const = 0;
    virtual bool isLoading() const = 0;

    std::function<void()> onUpdate;
};

// The system font of this size (points) with regular weight in the design: the default one, the
// monospaced one, or a rounded one where the desktop has a rounded face.
QFont makeTextIconFont(double size, ClockFontFamily design);

// What the view draws: the display fields of a text-and-icon configuration.
struct TextIconStyle {
    std::string text;
    Color textColor = Color::white();
    bool showText = true;
    std::string iconName;
    Color iconColor = Color::white();
    bool showIcon = true;
    ClockFontFamily fontFamily = ClockFontFamily::system;
    FontSizePreset fontSizePreset = FontSizePreset::medium;
    std::optional<Color> backgroundColor;

    template <BaseTextIconConfiguration C>
    static TextIconStyle of(const C& c) {
        return {c.text,     c.textColor,  c.showText,       c.iconName,       c.iconColor,
                c.showIcon, c.fontFamily, c.fontSizePreset, c.backgroundColor};
    }
};

// Sizes of a text-and-icon widget at the dock's icon size, in points.
struct TextIconLayout {
    static constexpr double kPaddingX = 16;
    static constexpr double kPaddingY = 4;
    static constexpr double kSpacing = 8;
    static constexpr double kCornerRadius = 6;

    double textSize = 0;
    double iconSize = 0;
    // The text as the measuring font sets it, counted even when it is not shown.
    double measuredWidth = 0;
    double measuredHeight = 0;
    // The frame the row is centred in, without its padding.
    double width = 0;
    double height = 0;

    double paddedWidth() const { return width + 2 * kPaddingX; }
    double paddedHeight() const { return height + 2 * kPaddingY; }

    static TextIconLayout of(const TextIconStyle& style, double dockIconSize, DockOrientation orientation);
    // Where the symbol and the text go in a padded box at `box`; none for what is not shown.
    std::optional<QRectF> iconRect(const TextIconStyle& style, const QRectF& box) const;
    std::optional<QRectF> textRect(const TextIconStyle& style, const QRectF& box) const;
};

// One line of text beside a symbol, sized from the dock's icon size: the row, its padding, the
// background and the rounded corners, centred in the view. The dock's icon size and orientation are
// read at every layout and paint, not followed: the view that embeds this one rebuilds it. A left
// click runs `onTap` when there is one; without one it goes to the widget's host.
class BaseTextIconWidgetView : public QWidget {
  public:
    template <BaseTextIconConfiguration C>
    BaseTextIconWidgetView(const C& configuration, DockState& dockState, std::function<void()> onTap = {},
                           QWidget* parent = nullptr)
        : BaseTextIconWidgetView(TextIconStyle::of(configuration), dockState, std::move(onTap), parent) {}
    BaseTextIconWidgetView(TextIconStyle style, DockState& dockState, std::function<void()> onTap,
                           QWidget* parent);

    const TextIconStyle& style() const { return style_; }
    TextIconLayout currentLayout() const;
    // The padded box, centred in the view.
    QRectF box() const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    TextIconStyle style_;
    DockState& dockState_;
    std::function<void()> onTap_;
    bool pressed_ = false;
};

}  // namespace wharfside
