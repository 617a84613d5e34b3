#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "widgets/core/ClockFontFamily.h"
#include "widgets/core/FontSizePreset.h"
#include "widgets/core/WidgetConfigFamilies.h"

class QCheckBox;
class QComboBox;

namespace wharfside {

class ColorWell;
class FontSizePresetCard;

// The appearance fields every text-and-icon configuration has, as the shared sections edit them.
struct TextIconFields {
    bool showText = true;
    Color textColor = Color::white();
    bool showIcon = true;
    Color iconColor = Color::white();
    std::optional<Color> backgroundColor;
    ClockFontFamily fontFamily = ClockFontFamily::system;
    FontSizePreset fontSizePreset = FontSizePreset::medium;
    double refreshInterval = 0;
};

template <class C>
TextIconFields textIconFields(const C& c) {
    return {c.showText,        c.textColor,  c.showIcon,       c.iconColor,
            c.backgroundColor, c.fontFamily, c.fontSizePreset, c.refreshInterval};
}

template <class C>
void assignTextIconFields(C& c, const TextIconFields& f) {
    c.showText = f.showText;
    c.textColor = f.textColor;
    c.showIcon = f.showIcon;
    c.iconColor = f.iconColor;
    c.backgroundColor = f.backgroundColor;
    c.fontFamily = f.fontFamily;
    c.fontSizePreset = f.fontSizePreset;
    c.refreshInterval = f.refreshInterval;
}

// What "Background Color" switched on gives: dark grey, one third white.
inline constexpr Color kDefaultSectionBackground{1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0, 1.0};

// One choice of "Refresh Every".
struct RefreshIntervalOption {
    const char* title;
    double seconds;
};

inline constexpr RefreshIntervalOption kIPRefreshIntervals[] = {
    {"1 minute", 60}, {"2 minutes", 120}, {"3 minutes", 180}, {"5 minutes", 300}, {"10 minutes", 600}};
inline constexpr RefreshIntervalOption kStripeRefreshIntervals[] = {
    {"5 minutes", 300}, {"10 minutes", 600}, {"30 minutes", 1800}, {"1 hour", 3600}};

// The preview of a text-and-icon widget in its settings header: the symbol at 24 points, the text at
// 14 points times the preset's factor, on the background colour (clear without one), rounded by 6.
class TextIconPreview final : public QWidget {
    Q_OBJECT
  public:
    struct Look {
        TextIconFields fields;
        std::string iconName;
        QString text;
    };
    explicit TextIconPreview(QWidget* parent = nullptr);
    void setLook(Look look);
    // The dock plate the widget is drawn on, under its own background when it has one.
    void setPlate(Color plate);
    Color plate() const { return plate_; }
    const Look& look() const { return look_; }
    // The text's size for a preset: 8.4, 14 or 19.6 points.
    static double textPointSize(FontSizePreset preset);
    static constexpr double kIconPointSize = 24;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont textFont() const;
    Look look_;
    Color plate_ = kStandardDockPlate;
};

// The "Display", "Font" and "Additional" sections of a text-and-icon settings page, each framed as a
// card. They keep nothing: each edit writes one field through the binding and then calls
// `notifyChange`; the toggles, the family and the interval only when their value changed.
class TextIconSettingsSections final : public QObject {
    Q_OBJECT
  public:
    struct Binding {
        std::function<TextIconFields()> get;
        std::function<void(const TextIconFields&)> set;
        std::function<void()> notifyChange;
    };

    // `clickActionGroup` ends "Additional" after a divider when given.
    TextIconSettingsSections(Binding binding, std::span<const RefreshIntervalOption> intervals,
                             QWidget* clickActionGroup, QWidget* parent);

    QWidget* displaySection() const { return display_; }
    QWidget* fontSection() const { return font_; }
    QWidget* additionalSection() const { return additional_; }
    // Shows what the binding holds now.
    void refresh();

    QCheckBox* showTextToggle() const { return showText_; }
    QCheckBox* showIconToggle() const { return showIcon_; }
    QCheckBox* backgroundToggle() const { return background_; }
    ColorWell* textColorWell() const { return textWell_; }
    ColorWell* iconColorWell() const { return iconWell_; }
    ColorWell* backgroundColorWell() const { return backgroundWell_; }
    QComboBox* familyPicker() const { return family_; }
    QComboBox* refreshPicker() const { return interval_; }
    FontSizePresetCard* sizeCard(FontSizePreset preset) const;

  private:
    void edit(const std::function<void(TextIconFields&)>& change, bool notify);

    Binding binding_;
    std::vector<RefreshIntervalOption> intervals_;
    QWidget* display_;
    QWidget* font_;
    QWidget* additional_;
    QCheckBox* showText_;
    QCheckBox* showIcon_;
    QCheckBox* background_;
    ColorWell* textWell_;
    ColorWell* iconWell_;
    ColorWell* backgroundWell_;
    QComboBox* family_;
    QComboBox* interval_;
    std::vector<FontSizePresetCard*> cards_;
};

// The sections' binding over a page's configuration binding.
template <class C>
TextIconSettingsSections::Binding textIconSectionsBinding(ConfigurationBinding<C> configuration,
                                                          std::function<void()> notifyChange) {
    return {[get = configuration.get] { return textIconFields(get()); },
            [configuration](const TextIconFields& fields) {
                C value = configuration.get();
                assignTextIconFields(value, fields);
                configuration.set(value);
            },
            std::move(notifyChange)};
}

// A horizontal line with 4 points above and below.
QWidget* makeSettingsDivider(QWidget* parent);

}  // namespace wharfside
