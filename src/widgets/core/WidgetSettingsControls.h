#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "controls/ColorWell.h"
#include "platform/Color.h"
#include "widgets/core/FontSizePreset.h"

class QLabel;
class QPainter;
class QVBoxLayout;
class QVariantAnimation;

namespace wharfside {

// The controls the widgets' settings pages share. They show what their page hands them and report a
// choice only through the page's binding or callback; a page shows a new selection by telling the
// control (`setSelected`). Titles and names are shown as given.

// The selection ring of an option card in the box (20 by 20): a ring, accent and with a 12-point dot
// when selected, faint otherwise.
void paintOptionRadioIndicator(QPainter& painter, const QRectF& box, bool isSelected,
                               const QPalette& palette);

// The named symbol as an icon; a symbol the dock does not draw comes from the desktop's icon theme.
QIcon settingsSymbolIcon(std::string_view name, const QWidget* paletteSource = nullptr);

// A named symbol in its own colour, in a square box (a theme icon where the dock has no symbol).
class SettingsSymbolView final : public QWidget {
    Q_OBJECT
  public:
    SettingsSymbolView(std::string name, QColor color, int size, QWidget* parent = nullptr);
    const std::string& name() const { return name_; }
    QColor color() const { return color_; }
    void setSymbol(std::string name, QColor color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string name_;
    QColor color_;
};

// A page's header band: the symbol in its colour, the title over the subtitle, on the window colour;
// with a preview, "Live Preview" over it, centred in the room left.
class WidgetSettingsHeader final : public QWidget {
    Q_OBJECT
  public:
    WidgetSettingsHeader(const QString& icon, Color iconColor, const QString& title, const QString& subtitle,
                         QWidget* parent = nullptr);
    WidgetSettingsHeader(const QString& icon, Color iconColor, const QString& title, const QString& subtitle,
                         QWidget* preview, QWidget* parent);
    SettingsSymbolView* symbol() const { return symbol_; }
    void setSymbolColor(Color color);

  private:
    SettingsSymbolView* symbol_;
};

// Lays out a page's body on `page`: the header, when there is one, over a divider, then a scrolling
// column inset by 20 with `spacing` between its groups. Returns the column to fill; its widget is the
// parent for what goes in it.
QVBoxLayout* widgetSettingsPageColumn(QWidget& page, QWidget* header, int spacing);

// A card of a page: the content inset by 16 on a rounded plate of the control background.
class WidgetSettingsCard final : public QWidget {
    Q_OBJECT
  public:
    explicit WidgetSettingsCard(QWidget* content, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A titled group of a page: the title in the headline style over the content, 12 apart unless told.
class WidgetSettingsSection final : public QWidget {
    Q_OBJECT
  public:
    WidgetSettingsSection(const QString& title, QWidget* content, QWidget* parent = nullptr);
    WidgetSettingsSection(const QString& title, QWidget* content, int spacing, QWidget* parent);
    QWidget* content() const { return content_; }

  private:
    QWidget* content_;
};

// The title at the leading edge and a colour well bound to the page's colour at the trailing edge.
class WidgetColorRow final : public QWidget {
    Q_OBJECT
  public:
    WidgetColorRow(const QString& title, ColorBinding color, bool supportsOpacity, QWidget* parent = nullptr);
    ColorWell* well() const { return well_; }

  private:
    ColorWell* well_;
};

// A full-width choice: its title on a gray plate, or in the accent colour on an accent plate with an
// accent outline while selected. A click calls the action once.
class WidgetSelectableChip final : public QAbstractButton {
    Q_OBJECT
  public:
    WidgetSelectableChip(const QString& title, bool isSelected, std::function<void()> action,
                         QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool selected_;
};

// An option card: the selection ring, an optional symbol (accent while selected), a name over a
// description, and a value badge at the trailing edge. Selected, it takes an accent fill and outline; an
// unselected card under the pointer takes a faint fill, which fades in and out. A click calls `onSelect`,
// also on the selected card.
class OptionCard : public QAbstractButton {
    Q_OBJECT
  public:
    struct Texts {
        QString name;
        QString description;
        QString badge;
        // A named symbol between the ring and the name; none when empty.
        QString symbol = {};
    };
    OptionCard(Texts texts, bool isSelected, std::function<void()> onSelect, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    void setBadge(const QString& badge);
    QString badge() const;
    QString name() const;
    SettingsSymbolView* symbol() const { return symbol_; }
    bool isHovered() const { return hovered_; }
    // The fill behind the card now: accent at 0.15 selected, the hover fill's share otherwise.
    QColor fillColor() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The page decides the selection; a click never toggles it.
    void nextCheckState() override {}

  private:
    void setHovered(bool hovered);
    void applySelection();

    bool selected_;
    bool hovered_ = false;
    double hoverAmount_ = 0;
    QVariantAnimation* hoverAnimation_;
    QLabel* name_;
    QLabel* badge_;
    SettingsSymbolView* symbol_ = nullptr;
};

// The card of a text size preset: "Small", "Medium" or "Large" with its description and percentage.
// Read aloud as the name and the description; selected, it says so.
class FontSizePresetCard final : public OptionCard {
    Q_OBJECT
  public:
    FontSizePresetCard(FontSizePreset preset, bool isSelected, std::function<void()> onSelect,
                       QWidget* parent = nullptr);
    FontSizePreset preset() const { return preset_; }

    static QString description(FontSizePreset preset);
    // "60%", "100%", "140%".
    static QString percentLabel(FontSizePreset preset);

  private:
    FontSizePreset preset_;
};

}  // namespace wharfside
