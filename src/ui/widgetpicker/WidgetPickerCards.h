#pragma once

#include <QColor>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>
#include <string>

#include "model/WidgetMetadata.h"
#include "ui/settings/SettingsStyle.h"

class QPainter;
class QLabel;

namespace wharfside {

// The views the widget picker builds its grid and its detail page from. They only show what they are
// given; the picker decides where they go and what they say.

// The capsule that marks the featured and the beta widget types; nothing, taking no space, for the
// others.
class WidgetCategoryBadge : public QWidget {
    Q_OBJECT
  public:
    struct BadgeStyle {
        QString title;
        std::string icon;
        QColor background;
        // On a dark card; on a light one `lightCardForeground` where given (a tint light enough to
        // read on dark is too faint on light).
        QColor foreground;
        std::optional<QColor> lightCardForeground;
        std::optional<QColor> iconForeground;
        QColor border;
        double borderWidth = 0;
    };
    // By the exact identifier.
    static std::optional<BadgeStyle> badgeStyle(const std::string& identifier);

    explicit WidgetCategoryBadge(const WidgetMetadata& metadata, QWidget* parent = nullptr);
    // The colour its title (and a symbol without a colour of its own) is written in, for the card
    // the palette gives.
    QColor textColor() const;
    const std::optional<BadgeStyle>& style() const { return style_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont badgeFont() const;
    std::optional<BadgeStyle> style_;
};

// The rounded square with the type's symbol on a faint gradient of the accent colour.
class WidgetIconTile : public QWidget {
    Q_OBJECT
  public:
    WidgetIconTile(std::string symbol, int side, double radius, double startOpacity, double endOpacity,
                   int symbolSize, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string symbol_;
    double radius_;
    double startOpacity_;
    double endOpacity_;
    int symbolSize_;
};

// The card of one widget type in the grid: its tile and badge, name, at most three lines of its
// description and a "Select" footer at the bottom. The pointer over it raises its border and shadow,
// eased over 0.16 s.
class WidgetPickerCard : public QWidget {
    Q_OBJECT
  public:
    explicit WidgetPickerCard(const WidgetMetadata& metadata, QWidget* parent = nullptr);

    const WidgetMetadata& metadata() const { return metadata_; }
    bool isHovered() const { return isHovered_; }
    void setHovered(bool hovered);
    // 0 at rest, 1 hovered; eases between the two.
    double hoverProgress() const { return progress_; }
    bool isFeatured() const;
    // The border as drawn now.
    QColor borderColor() const;
    double borderWidth() const;
    QColor shadowColor() const;
    QLabel* descriptionLabel() const { return description_; }
    // The hover shadow around the card's frame, painted by what holds the card.
    void paintShadow(QPainter& painter, const QRectF& card) const;

    static constexpr int kMinimumHeight = 210;
    static constexpr int kHoverMilliseconds = 160;
    static constexpr int kDescriptionLines = 3;

  signals:
    // The shadow, which falls outside the card, is painted anew by what holds the card.
    void hoverProgressChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void showDescription();

    WidgetMetadata metadata_;
    bool isHovered_ = false;
    double progress_ = 0;
    QVariantAnimation animation_;
    QLabel* description_;
};

// The head of the detail page: a large tile, the badge, the name and the whole description.
class WidgetSelectionHero : public QWidget {
    Q_OBJECT
  public:
    explicit WidgetSelectionHero(const WidgetMetadata& metadata, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A titled block of text across the detail page's width, never cut off.
class WidgetDetailSection : public QWidget {
    Q_OBJECT
  public:
    WidgetDetailSection(const QString& title, const QString& text, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString title_;
    QString text_;
};

// An orange note of what a widget type still needs before it works fully.
class WidgetRequirementCard : public QWidget {
    Q_OBJECT
  public:
    WidgetRequirementCard(const std::string& icon, const QString& title, const QString& message,
                          QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Shared colours of these views.
namespace WidgetPickerStyle {
QColor gold();
// A filled rounded rectangle over the widget's whole area, optionally outlined.
void paintPanel(QWidget& widget, double radius, const QColor& fill, const QColor& border = Qt::transparent,
                double borderWidth = 0);
}  // namespace WidgetPickerStyle

}  // namespace wharfside
