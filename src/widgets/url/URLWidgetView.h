#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "dock/views/MenuEntries.h"
#include "dock/views/WidgetView.h"
#include "platform/Color.h"
#include "widgets/core/WidgetHoverSpring.h"
#include "widgets/url/URLWidget.h"

class QPainter;
class QTimer;

namespace wharfside {

class DockState;
class FaviconChain;
struct URLWidgetEnvironment;

// Draws the named symbol (one the dock draws, else the icon theme's), "link" for an empty or
// unknown name, fitted into the box in the colour.
void paintURLSymbol(QPainter& painter, const std::string& name, const QRectF& box, const QColor& color);

// A URL widget in a dock: its icon (the site's own, a symbol on a circle, or a library picture,
// with a placeholder while none is there) over an optional title, centred in an icon's square,
// larger under the pointer. Clicks go to the host, whose tap opens the address; the menu opens and
// copies it. Main thread.
class URLWidgetView final : public QWidget, public WidgetContentMenu {
    Q_OBJECT

  public:
    URLWidgetView(URLWidget widget, DockState& dockState, QWidget* parent = nullptr);
    URLWidgetView(URLWidget widget, DockState& dockState, URLWidgetEnvironment& environment,
                  QWidget* parent = nullptr);
    ~URLWidgetView() override;

    // The dock's icon size D, read at each use.
    double dockIconSize() const;
    // D times 0.7 with a title, D without.
    double iconSide() const;
    // max(D times 0.18, 9) points.
    double titleFontSize() const;
    // The display title, or its first 9 characters and "..." from 11 characters on.
    QString shownTitle() const;
    // The colours of the circle and the glyph: the stored texts, else blue and white.
    Color backgroundColor() const;
    Color glyphColor() const;

    // The site icon: starts the chain for the normalised address's host, unless the source is not the
    // favicon, there is no host, or a chain runs.
    void loadFavicon();
    const QImage& faviconImage() const;
    bool isLoadingFavicon() const;
    bool isHovered() const { return hover_.isHovered(); }
    double hoverScale() const { return hover_.scale(); }

    void openURL();
    // Replaces the clipboard's contents with the address as plain text.
    void copyURL(const QUrl& url);
    // The menu: "Open URL", "Copy URL" (only for an address that parses), a divider, the address.
    std::vector<MenuEntry> menuEntries();
    void popUpMenu(QPoint globalPosition) override;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void paintIcon(QPainter& painter, const QRectF& box);
    void paintPlaceholder(QPainter& painter, const QRectF& box);
    void followLoading();

    URLWidget widget_;
    QPointer<DockState> dockState_;
    URLWidgetEnvironment& environment_;
    QPointer<WidgetView> host_;
    FaviconChain* chain_;
    QTimer* spinner_;
    int spinnerStep_ = 0;
    WidgetHoverSpring hover_;
};

}  // namespace wharfside
