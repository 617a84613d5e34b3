#include "dock/views/TooltipPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWindow>

namespace wharfside {

TooltipPanel::TooltipPanel(const TooltipView& content)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setContentsMargins(10, 5, 10, 5);
    label_->setStyleSheet("QLabel { background: rgba(30, 30, 30, 220); border-radius: 6px; }");
    layout->addWidget(label_);
    update(content);
}

void TooltipPanel::update(const TooltipView& content) {
    content_ = content;
    const QColor color = QColor::fromRgbF(
        static_cast<float>(content.iconColor.red), static_cast<float>(content.iconColor.green),
        static_cast<float>(content.iconColor.blue), static_cast<float>(content.iconColor.alpha));
    QString text = QString::fromStdString(content.text).toHtmlEscaped();
    if (content.iconSystemName)
        text = "<span style=\"color:" + color.name() + "\">" +
               QString::fromStdString(*content.iconSystemName).toHtmlEscaped() + "</span> " + text;
    label_->setTextFormat(Qt::RichText);
    label_->setText("<span style=\"color:white\">" + text + "</span>");
    // Exactly as large as the content, growing and shrinking with it.
    label_->adjustSize();
    setFixedSize(label_->sizeHint());
    applyInputRegion();
}

void TooltipPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyInputRegion();
}

void TooltipPanel::applyInputRegion() {
    // No input region at all: clicks reach the window below, also where transparency for input
    // is not honoured by the window system.
    if (windowHandle()) windowHandle()->setFlag(Qt::WindowTransparentForInput, true);
}

}  // namespace wharfside
