#pragma once

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "widgets/ip/IPWidget.h"

namespace wharfside {

class FrameCaptureView;
class CustomWindow;

// "192.168.1.20" as "192.168." over "1.20": a text of four dot-separated pieces (empty ones
// dropped) broken after its second; any other text unchanged.
std::string brokenAddressLines(const std::string& text);

// A row's value as a vertical tile shows it in `width`: an address in two lines, a status too wide for
// one broken between its words, the lines shrunk together to fit (down to half their size) and cut
// with an ellipsis only beyond that.
struct IPFittedValue {
    QStringList lines;
    QFont font;
};
IPFittedValue fittedIPValue(const std::string& text, QFont font, double width);

// The IP widget's tile in a vertical dock: the symbol over one captioned address per row, as high as
// its rows need. It grows a little under the pointer and shows the widget's text as a tooltip there.
// Clicks pass to the widget's host.
class IPVerticalWidgetView final : public QWidget {
  public:
    IPVerticalWidgetView(std::vector<IPAddressRow> rows, IPConfiguration configuration, DockState& dockState,
                         QWidget* parent = nullptr);

    const std::vector<IPAddressRow>& rows() const { return rows_; }
    bool isHovered() const { return hovered_; }
    double tileHeight() const;
    // The caption of a row: "Public", or "Local " and the row's id.
    static std::string caption(const IPAddressRow& row);

    // The pointer came or went (also what the enter and leave events do).
    void setHovered(bool hovered);
    // The tile's frame in its dock window, as its reporter last said.
    void setIconFrame(const Rect& frame) { iconFrame_ = frame; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    std::vector<IPAddressRow> rows_;
    IPConfiguration configuration_;
    DockState& dockState_;
    bool hovered_ = false;
    Rect iconFrame_;
};

// The IP widget in a dock: the text beside the symbol in a horizontal dock, the tile in a vertical
// one, both fed from the widget's data source and rebuilt when its text, symbol or rows change.
// A click copies the addresses (after the lookup it starts, outside local mode) and confirms with
// "Copied" beside the widget.
class IPWidgetView final : public QWidget {
  public:
    IPWidgetView(IPWidget widget, DockState& dockState, IPDataSource& dataSource, QWidget* parent = nullptr);
    ~IPWidgetView() override;

    // The view of a widget on screen, for its clicks; none when it shows nowhere.
    static IPWidgetView* shown(const Uuid& widget);

    void handleTap();
    void copyAddresses();
    // The configuration with the data source's text and symbol.
    IPConfiguration displayConfiguration() const;
    QWidget* content() const { return content_; }
    const Rect& widgetFrame() const { return widgetFrame_; }
    bool isWaitingForRefresh() const { return waitingForRefresh_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rebuild();
    void dataSourceChanged();
    void loadingChanged(bool loading);
    std::shared_ptr<CustomWindow> dockWindow() const;

    IPWidget widget_;
    DockState& dockState_;
    IPDataSource& dataSource_;
    QWidget* content_ = nullptr;
    FrameCaptureView* frameReporter_ = nullptr;
    bool waitingForRefresh_ = false;
    Rect widgetFrame_;
    std::string shownText_;
    std::string shownIcon_;
    std::vector<IPAddressRow> shownRows_;
};

}  // namespace wharfside
