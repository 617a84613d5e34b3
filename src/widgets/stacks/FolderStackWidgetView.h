#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "widgets/core/WidgetHoverSpring.h"
#include "widgets/stacks/FolderStackWidget.h"

namespace wharfside {

struct DockContext;

// The folder stack in a dock: the folder's own icon (one folder), a folder (several) or a custom
// icon, tinted when the stack has a colour; a warning badge while none of its folders is there;
// a grey one while their disk does not answer; its name under it when asked. A click toggles the panel beside
// the dock, or opens the stack's settings when it has no folder to show. No timers: it redraws on hover and
// dock changes only.
class FolderStackWidgetView final : public QWidget {
    Q_OBJECT

  public:
    FolderStackWidgetView(FolderStackWidget widget, DockState& dockState,
                          std::function<DockContext*()> context, QWidget* parent = nullptr);
    ~FolderStackWidgetView() override;

    // The view of the stack on screen; none when it shows nowhere.
    static FolderStackWidgetView* shown(const Uuid& widget);

    void handleTap();

    const FolderStackConfiguration& configuration() const { return widget_.configuration; }
    double iconDisplaySize() const;
    // The badge shows: none of the stack's folders is there, by what was last learnt of them.
    bool showsWarningBadge() const;
    // The stack has no folder known to be there and one of its disks does not answer: a grey badge
    // and a tooltip say so, and a click says it again.
    bool showsNotAnswering() const;
    // The name under the icon: the stack's name, 9 characters and "…" from 11 on.
    std::string nameLabelText() const;
    double nameFontSize() const;
    double badgeFontSize() const;
    bool isHovered() const { return hover_.isHovered(); }
    double currentScale() const { return hover_.scale(); }
    const QImage& renderedIcon() const { return renderedIcon_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void renderIcon();
    void setHovered(bool hovered);

    FolderStackWidget widget_;
    DockState& dockState_;
    std::function<DockContext*()> context_;
    // Close to a spring of stiffness 450 and damping 25: quick, with a small overshoot.
    WidgetHoverSpring hover_{*this, 1.1, 220};
    QImage renderedIcon_;
};

}  // namespace wharfside
