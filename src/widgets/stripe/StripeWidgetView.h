#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "platform/Geometry.h"
#include "widgets/stripe/StripeDataSource.h"
#include "widgets/stripe/StripeWidget.h"

namespace wharfside {

class FrameCaptureView;

// The revenue widget's tile in a vertical dock: only the symbol, in a square of the icon size, that
// grows a little under the pointer and offers the text as a tooltip there. Presses pass to the
// widget's host.
class StripeVerticalTile final : public QWidget {
  public:
    StripeVerticalTile(StripeConfiguration display, DockState& dockState, QWidget* parent = nullptr);

    bool isHovered() const { return hovered_; }
    const StripeConfiguration& display() const { return display_; }
    // The pointer came or went (also what the enter and leave events do).
    void setHovered(bool hovered);
    // The tile's frame in its dock window, as its reporter last said.
    void setIconFrame(const Rect& frame) { iconFrame_ = frame; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    StripeConfiguration display_;
    DockState& dockState_;
    bool hovered_ = false;
    Rect iconFrame_;
};

// The revenue widget in a dock: the text beside the symbol in a horizontal dock, the tile in a
// vertical one, both showing what the widget's data source says and rebuilt when it changes. A new
// text or symbol makes the dock lay out again. A click runs the tap action it was given.
class StripeWidgetView final : public QWidget {
  public:
    StripeWidgetView(StripeWidget widget, DockState& dockState, StripeDataSource& dataSource,
                     std::function<void()> onTap, QWidget* parent = nullptr);
    ~StripeWidgetView() override;

    // The view of a widget on screen, for its clicks; none when it shows nowhere.
    static StripeWidgetView* shown(const Uuid& widget);

    void tap() const;
    bool hasTapAction() const { return static_cast<bool>(onTap_); }
    // The view's configuration with the data source's error (else its text) and symbol.
    StripeConfiguration displayConfiguration() const;
    const StripeConfiguration& configuration() const { return widget_.configuration; }
    QWidget* content() const { return content_; }
    StripeDataSource* dataSource() const { return dataSource_.data(); }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void follow(StripeDataSource& dataSource);
    void rebuild();
    void dataSourceChanged();
    // A replaced data source: the widget's new one, on the next turn of the loop.
    void followReplacement();

    StripeWidget widget_;
    DockState& dockState_;
    QPointer<StripeDataSource> dataSource_;
    std::function<void()> onTap_;
    QWidget* content_ = nullptr;
    FrameCaptureView* frameReporter_ = nullptr;
    Rect widgetFrame_;
    std::string shownText_;
    std::string shownIcon_;
    std::optional<std::string> shownError_;
    DockOrientation shownOrientation_ = DockOrientation::horizontal;
    QMetaObject::Connection stateConnection_;
    QMetaObject::Connection destroyedConnection_;
};

}  // namespace wharfside
