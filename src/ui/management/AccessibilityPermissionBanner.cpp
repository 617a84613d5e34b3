#include "AccessibilityPermissionBanner.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ButtonStyleCompat.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;

QString moreInformationTitle(bool open) {
    return SymbolView::glyph("info.circle") + " " +
           (open ? "Hide information" : "Click for more information");
}

}  // namespace

AccessibilityPermissionBanner::AccessibilityPermissionBanner(std::function<void()> onGrantAccessibility,
                                                             std::function<void(bool)> onClose,
                                                             QWidget* parent)
    : QWidget(parent), onGrantAccessibility_(std::move(onGrantAccessibility)), onClose_(std::move(onClose)) {
    setObjectName("management.accessibilityBanner");
    const QColor accent = SettingsStyle::accent(*this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 8, 18, 8);
    row->setSpacing(12);
    row->addWidget(new SymbolView("accessibility", 18, accent, 24, this, QFont::DemiBold), 0,
                   Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(6);
    auto* headlineRow = new QHBoxLayout();
    headlineRow->setSpacing(8);
    auto* headline = new QLabel("Wharfside works better when the window manager lists app windows.", this);
    QFont headlineFont = headline->font();
    headlineFont.setPixelSize(14);
    headlineFont.setWeight(QFont::DemiBold);
    headline->setFont(headlineFont);
    headlineRow->addWidget(headline, 0, Qt::AlignVCenter);
    moreInformation_ = new QPushButton(moreInformationTitle(false), this);
    moreInformation_->setObjectName("management.accessibilityBanner.moreInformation");
    moreInformation_->setFlat(true);
    moreInformation_->setCursor(Qt::PointingHandCursor);
    moreInformation_->setFont(SettingsStyle::font(*moreInformation_, TextStyle::caption));
    moreInformation_->setStyleSheet(
        QString("QPushButton { border: none; padding: 0; color: %1; }").arg(accent.name(QColor::HexRgb)));
    connect(moreInformation_, &QPushButton::clicked, this, [this] { toggleMoreInformation(); });
    headlineRow->addWidget(moreInformation_, 0, Qt::AlignVCenter);
    headlineRow->addStretch(1);
    texts->addLayout(headlineRow);

    information_ = new QWidget(this);
    information_->setObjectName("management.accessibilityBanner.information");
    auto* informationLayout = new QVBoxLayout(information_);
    informationLayout->setContentsMargins(0, 0, 0, 0);
    informationLayout->setSpacing(3);
    for (const char* text :
         {"Window switching, workspace-aware activation, app detection, and some controls are "
          "more reliable when the window manager "
          "lets Wharfside see app windows.",
          "Your information stays on this computer. Wharfside reads windows only for the "
          "local window details "
          "dock behavior needs, never to collect or upload your data."})
        informationLayout->addWidget(SettingsStyle::label(text, TextStyle::caption, QFont::Normal,
                                                          SettingsStyle::secondary(*this), information_));
    information_->hide();
    texts->addWidget(information_);
    row->addLayout(texts, 1);
    row->addSpacing(16);

    grant_ = new QPushButton("Check Again", this);
    grant_->setObjectName("management.accessibilityBanner.grant");
    ProminentButtonStyleCompat::apply(*grant_);
    connect(grant_, &QPushButton::clicked, this, [this] {
        if (onGrantAccessibility_) onGrantAccessibility_();
    });
    row->addWidget(grant_, 0, Qt::AlignVCenter);
    close_ = new QPushButton(SymbolView::glyph("xmark"), this);
    close_->setObjectName("management.accessibilityBanner.close");
    close_->setAccessibleName("Close the window manager reminder");
    close_->setFlat(true);
    close_->setFixedSize(24, 24);
    QFont closeFont = close_->font();
    closeFont.setPixelSize(11);
    closeFont.setWeight(QFont::Bold);
    close_->setFont(closeFont);
    close_->setStyleSheet(QString("QPushButton { border: none; color: %1; }")
                              .arg(SettingsStyle::secondary(*this).name(QColor::HexArgb)));
    connect(close_, &QPushButton::clicked, this, [this] { showDismissPopover(); });
    row->addWidget(close_, 0, Qt::AlignVCenter);

    popover_ = makePopover();
}

AccessibilityPermissionBanner::~AccessibilityPermissionBanner() {
    // The popover is a window of its own; it goes with the banner.
    delete popover_;
}

QFrame* AccessibilityPermissionBanner::makePopover() {
    auto* popover = new QFrame(nullptr, Qt::Popup);
    popover->setObjectName("management.accessibilityBanner.dismissPopover");
    popover->setFrameShape(QFrame::StyledPanel);
    popover->setFixedWidth(260);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    layout->addWidget(SettingsStyle::label("Hide this reminder?", TextStyle::body, QFont::DemiBold,
                                           SettingsStyle::primary(*popover), popover));
    layout->addWidget(SettingsStyle::label("You can show it again from the About button at the bottom left.",
                                           TextStyle::caption, QFont::Normal,
                                           SettingsStyle::secondary(*popover), popover));
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    popoverClose_ = new QPushButton("Close", popover);
    popoverClose_->setObjectName("management.accessibilityBanner.popoverClose");
    popoverDontShowAgain_ = new QPushButton("Don't show again", popover);
    popoverDontShowAgain_->setObjectName("management.accessibilityBanner.dontShowAgain");
    ProminentButtonStyleCompat::apply(*popoverDontShowAgain_);
    connect(popoverClose_, &QPushButton::clicked, this, [this] { dismiss(false); });
    connect(popoverDontShowAgain_, &QPushButton::clicked, this, [this] { dismiss(true); });
    buttons->addWidget(popoverClose_);
    buttons->addWidget(popoverDontShowAgain_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // A click outside closes the popover and nothing else.
    popover->installEventFilter(this);
    return popover;
}

void AccessibilityPermissionBanner::toggleMoreInformation() {
    showMoreInformation_ = !showMoreInformation_;
    information_->setVisible(showMoreInformation_);
    moreInformation_->setText(moreInformationTitle(showMoreInformation_));
}

void AccessibilityPermissionBanner::showDismissPopover() {
    showDismissOptions_ = true;
    popover_->adjustSize();
    // Below the close button, its right edge under the button's.
    const QPoint anchor = close_->mapToGlobal(QPoint(close_->width(), close_->height()));
    popover_->move(anchor.x() - popover_->width(), anchor.y() + 4);
    popover_->show();
}

void AccessibilityPermissionBanner::dismiss(bool permanently) {
    popover_->hide();
    showDismissOptions_ = false;
    // The host may drop the banner from here; nothing of it is touched afterwards.
    if (onClose_) onClose_(permanently);
}

bool AccessibilityPermissionBanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popover_ && event->type() == QEvent::Hide) showDismissOptions_ = false;
    return QWidget::eventFilter(watched, event);
}

void AccessibilityPermissionBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor accent = SettingsStyle::accent(*this);
    painter.fillRect(rect(), SettingsStyle::withOpacity(accent, 0.09));
    painter.fillRect(QRect(0, height() - 1, width(), 1), SettingsStyle::withOpacity(accent, 0.18));
}

}  // namespace wharfside
