#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dock/previews/DockHoverPreviewWindowList.h"
#include "model/SettingsOptions.h"
#include "platform/Color.h"

class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace wharfside {

class AppSettings;

// The settings the preview's views are drawn with, read on the main thread when a view is built.
struct DockHoverPreviewViewSettings {
    bool disableImagePreview = false;
    std::int64_t compactThreshold = 0;
    std::int64_t maxRows = 3;
    std::int64_t maxColumns = 3;
    double previewWidth = 300;
    double previewHeight = 187.5;
    bool showWindowTitle = true;
    WindowTitleVisibility windowTitleVisibility = WindowTitleVisibility::whenHoveringPreview;
    bool showAppName = true;
    AppNameStyle appNameStyle = AppNameStyle::defaultStyle;
    CompactModeTitleFormat compactTitleFormat = CompactModeTitleFormat::appNameAndTitle;
    CompactModeItemSize compactItemSize = CompactModeItemSize::medium;
    bool compactHideTrafficLights = false;
    bool disableDockStyleTrafficLights = false;

    static DockHoverPreviewViewSettings from(const AppSettings& settings);
};

// The grid of cards for n shown windows: c columns of the card width, 10 apart, and r rows of the
// card height (plus the title's line), 10 apart, in a frame no taller than the rows allowed; it
// scrolls only when there are more windows than columns.
struct DockHoverPreviewGridGeometry {
    int columns = 1;
    int rows = 0;
    double rowHeight = 0;
    double gridWidth = 0;
    double gridHeight = 0;
    double frameHeight = 0;
    bool scrolls = false;

    static DockHoverPreviewGridGeometry of(const DockHoverPreviewViewSettings& settings, std::size_t shown);
};

// Windows are listed as compact rows when pictures are off, or from the threshold's number of windows
// (all of them, also those not shown) when the threshold is at least 1.
bool usesCompactLayout(const DockHoverPreviewViewSettings& settings, std::size_t windowCount);
// The windows shown: the first rows-times-columns of them.
std::size_t visibleWindowCount(const DockHoverPreviewViewSettings& settings, std::size_t windowCount);
double compactRowHeight(CompactModeItemSize size);
double compactRowFontSize(double rowHeight);
// A row's text: the application's name and the title joined by " — ", the title, or the name.
std::string compactRowText(CompactModeTitleFormat format, const std::string& appName,
                           const std::string& title);

// What the preview shows and whom it tells about clicks and the pointer.
struct DockHoverPreviewContent {
    std::string appName;
    std::vector<DockHoverPreviewWindow> windows;
    bool showScreenRecordingHint = false;
    bool showAccessibilityHint = false;
    std::function<void(const DockHoverPreviewWindow&, DockHoverPreviewAction)> onWindowAction;
    // The pointer entered (true) or left (false) the content.
    std::function<void(bool)> onHoverChanged;
    // The refresh button's; no button without it.
    std::function<void()> onRefresh;
};

// The state labels of a window: "Last state" for a kept picture, then "Hidden", or else
// "Minimized". Drawn as dark capsules side by side; takes no clicks.
class DockHoverPreviewStateBadge final : public QWidget {
    Q_OBJECT

  public:
    struct Badge {
        std::string text;
        std::optional<std::string> symbol;
        friend bool operator==(const Badge&, const Badge&) = default;
    };
    static std::vector<Badge> badges(const DockHoverPreviewWindow& window);

    explicit DockHoverPreviewStateBadge(const DockHoverPreviewWindow& window, QWidget* parent = nullptr);
    const std::vector<Badge>& shownBadges() const { return badges_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<Badge> badges_;
};

// A window's close, minimise and zoom buttons, for those it has, on a dark capsule. Shown only while
// its card or row is hovered, fading in and out over 0.12 s; takes no clicks while hidden.
class DockHoverPreviewActionButtons final : public QWidget {
    Q_OBJECT

  public:
    struct ButtonConfig {
        DockHoverPreviewAction action;
        std::string symbol;
        Color fillColor;
    };
    static constexpr int fadeMilliseconds = 120;
    static std::vector<ButtonConfig> buttons(const DockHoverPreviewWindow& window);

    DockHoverPreviewActionButtons(const DockHoverPreviewWindow& window, bool drawsCapsule, double scale,
                                  std::function<void(DockHoverPreviewAction)> onAction,
                                  QWidget* parent = nullptr);
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // The strip's opacity now, 0 (hidden) to 1.
    double opacity() const;
    const std::vector<QAbstractButton*>& buttonWidgets() const { return buttons_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<QAbstractButton*> buttons_;
    bool drawsCapsule_;
    bool shown_ = false;
    QGraphicsOpacityEffect* effect_ = nullptr;
    QVariantAnimation* fade_ = nullptr;
};

// One window of the grid: its picture (or a placeholder) with the state badges and the window
// buttons on it, and its title below while hovered or always. A click on the picture activates it.
class DockHoverPreviewWindowCard final : public QWidget {
    Q_OBJECT

  public:
    DockHoverPreviewWindowCard(DockHoverPreviewWindow window, const DockHoverPreviewViewSettings& settings,
                               std::function<void(DockHoverPreviewAction)> onAction,
                               QWidget* parent = nullptr);
    const DockHoverPreviewWindow& window() const { return window_; }
    bool isCardHovered() const { return hovered_; }
    bool isTitleShown() const;
    // The window's title as the card writes it, before it is cut to the card's width.
    QString title() const;
    QRectF imageArea() const;
    DockHoverPreviewActionButtons* buttons() const { return buttons_; }
    DockHoverPreviewStateBadge* badges() const { return badges_; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void setHovered(bool hovered);

    DockHoverPreviewWindow window_;
    double cardWidth_, cardHeight_;
    bool showTitle_, titleAlwaysVisible_;
    std::function<void(DockHoverPreviewAction)> onAction_;
    DockHoverPreviewActionButtons* buttons_ = nullptr;
    DockHoverPreviewStateBadge* badges_ = nullptr;
    bool hovered_ = false;
    bool pressed_ = false;
};

// One window of the compact list: a small picture, its text, and its buttons while hovered. A click
// outside the buttons activates it.
class DockHoverPreviewCompactRow final : public QWidget {
    Q_OBJECT

  public:
    DockHoverPreviewCompactRow(DockHoverPreviewWindow window, std::string appName,
                               const DockHoverPreviewViewSettings& settings,
                               std::function<void(DockHoverPreviewAction)> onAction,
                               QWidget* parent = nullptr);
    const DockHoverPreviewWindow& window() const { return window_; }
    bool isRowHovered() const { return hovered_; }
    double rowHeight() const { return rowHeight_; }
    QString text() const;
    QFont textFont() const;
    DockHoverPreviewActionButtons* buttons() const { return buttons_; }
    DockHoverPreviewStateBadge* badges() const { return badges_; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeChildren();

    DockHoverPreviewWindow window_;
    std::string appName_;
    CompactModeTitleFormat titleFormat_;
    double rowHeight_;
    bool showControls_;
    std::function<void(DockHoverPreviewAction)> onAction_;
    DockHoverPreviewActionButtons* buttons_ = nullptr;
    DockHoverPreviewStateBadge* badges_ = nullptr;
    bool hovered_ = false;
    bool pressed_ = false;
};

// The hover preview's content: the application's name with a refresh button, its windows as a grid
// of cards or a list of compact rows, and the permission hints, on a dark rounded plate. Tells its
// owner about clicks, the refresh button and the pointer entering or leaving it; touches nothing
// else. Main thread.
class DockHoverPreviewContentView final : public QWidget {
    Q_OBJECT

  public:
    static constexpr double padding = 12;
    static constexpr double cornerRadius = 14;

    DockHoverPreviewContentView(DockHoverPreviewContent content, const DockHoverPreviewViewSettings& settings,
                                QWidget* parent = nullptr);
    // The size the content asks for.
    QSize fittingSize() const;

    const DockHoverPreviewContent& content() const { return content_; }
    bool usesCompactLayout() const { return compact_; }
    const std::vector<DockHoverPreviewWindow>& visibleWindows() const { return visible_; }
    const DockHoverPreviewGridGeometry& gridGeometry() const { return grid_; }
    const std::vector<DockHoverPreviewWindowCard*>& cards() const { return cards_; }
    const std::vector<DockHoverPreviewCompactRow*>& rows() const { return rows_; }
    QAbstractButton* refreshButton() const { return refresh_; }
    QWidget* nameLabel() const { return name_; }
    QScrollArea* gridScrollArea() const { return scroll_; }
    // The hint lines shown, in order.
    QStringList hintTexts() const;

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* makeHeader(const DockHoverPreviewViewSettings& settings);
    QWidget* makeGrid(const DockHoverPreviewViewSettings& settings);
    QWidget* makeList(const DockHoverPreviewViewSettings& settings);
    QLabel* makeHint(const QString& text);

    DockHoverPreviewContent content_;
    bool compact_ = false;
    std::vector<DockHoverPreviewWindow> visible_;
    DockHoverPreviewGridGeometry grid_;
    std::vector<DockHoverPreviewWindowCard*> cards_;
    std::vector<DockHoverPreviewCompactRow*> rows_;
    std::vector<QLabel*> hints_;
    QAbstractButton* refresh_ = nullptr;
    QWidget* name_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace wharfside
