#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "platform/Color.h"

class QLabel;

namespace wharfside {

// What a tooltip shows: its text, and optionally a symbol in a colour before it.
struct TooltipView {
    std::string text;
    std::optional<std::string> iconSystemName;
    Color iconColor{1, 1, 1, 1};
    friend bool operator==(const TooltipView&, const TooltipView&) = default;
};

// The small window a dock icon's tooltip shows in. It never takes the focus or activates the
// application, lets every pointer event through to what lies below (its input region is empty), and
// is always exactly as large as its content. Where it goes is its presenter's choice.
class TooltipPanel final : public QWidget {
    Q_OBJECT

  public:
    explicit TooltipPanel(const TooltipView& content);
    // Replaces the content and resizes the panel to it.
    void update(const TooltipView& content);
    using QWidget::update;
    const TooltipView& content() const { return content_; }
    bool canBecomeKeyWindow() const { return false; }
    bool canBecomeMainWindow() const { return false; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void applyInputRegion();

    TooltipView content_;
    QLabel* label_ = nullptr;
};

}  // namespace wharfside
