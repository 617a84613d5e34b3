/*
 * Shows a panel that tells whether the window manager lists app windows and explains what is lost
 * when it does not. The answer comes from the accessibility manager and is kept in
 * hasAccessibility_; refreshAccessibilityState asks again when the panel is shown and some time
 * after its button is pressed. When the answer changes, rebuild throws the whole content away and
 * fillContent makes it anew for the current state, in compact or full form. paintEvent draws the
 * background from the same flag.
 */
#include "ui/widgetpicker/LiveDockAccessibilityNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/AccessibilityManager.h"
#include "platform/Scheduler.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/widgetpicker/WidgetPickerCards.h"
#include "ui/widgetpicker/WidgetSymbol.h"

namespace wharfside {

using SettingsStyle::TextStyle;

LiveDockAccessibilityNotice::LiveDockAccessibilityNotice(bool isCompact, bool showOpenSettingsButton,
                                                         bool showAuthorizedState,
                                                         platform::AccessibilityManager* accessibility,
                                                         platform::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      isCompact_(isCompact),
      showOpenSettingsButton_(showOpenSettingsButton),
      showAuthorizedState_(showAuthorizedState),
      accessibility_(accessibility),
      scheduler_(scheduler) {
    setObjectName("widgetPicker.liveDockAccessibilityNotice");
    auto* layout = new QVBoxLayout(this);
    const int padding = isCompact_ ? 10 : 12;
    layout->setContentsMargins(padding, padding, padding, padding);
    rebuild();
}

void LiveDockAccessibilityNotice::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshAccessibilityState();
}

void LiveDockAccessibilityNotice::refreshAccessibilityState() {
    const bool trusted = accessibility_ && accessibility_->isTrusted();
    // The test on content_ makes sure something has been built even if the answer is unchanged. A
    // null accessibility manager counts as no access.
    if (trusted == hasAccessibility_ && content_) return;
    hasAccessibility_ = trusted;
    rebuild();
}

void LiveDockAccessibilityNotice::requestAccessibilityPermission() {
    if (accessibility_) accessibility_->requestPermission();
    // The refresh comes later, from the scheduler, so the button whose click led here is not
    // deleted by rebuild while its signal is still being handled. QPointer turns null if the panel
    // is destroyed before the delay is over.
    scheduler_.after(kRecheckDelay, [self = QPointer(this)] {
        if (self) self->refreshAccessibilityState();
    });
}

void LiveDockAccessibilityNotice::rebuild() {
    // Deleting the widget also takes it out of the layout and deletes its children, so no old
    // labels remain beside the new ones.
    delete content_;
    content_ = new QWidget;
    layout()->addWidget(content_);
    fillContent();
    // Shown once filled, so its children show with it.
    content_->show();
    update();
}

void LiveDockAccessibilityNotice::fillContent() {
    // A panel that shows nothing takes no space; its size policy ignores it when hidden.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(false);
    setSizePolicy(policy);
    if (!isShown()) {
        // The layout's margins alone would still claim height, 20 pixels in compact form and 24
        // otherwise, so they go to zero along with the maximum height. content_ stays in place,
        // empty.
        setMaximumHeight(0);
        layout()->setContentsMargins(0, 0, 0, 0);
        return;
    }
    // Undoes the collapse above, since a later rebuild may find that the panel has something to
    // show again.
    setMaximumHeight(QWIDGETSIZE_MAX);
    const int padding = isCompact_ ? 10 : 12;
    layout()->setContentsMargins(padding, padding, padding, padding);

    const bool has = hasAccessibility_;
    const QColor state = has ? SettingsStyle::green() : SettingsStyle::orange();
    const QColor secondary = SettingsStyle::secondary(*this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(isCompact_ ? 6 : 10);

    const TextStyle headerStyle = isCompact_ ? TextStyle::caption : TextStyle::subheadline;
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    const int symbolSide =
        SettingsStyle::font(*this, isCompact_ ? TextStyle::caption : TextStyle::body).pixelSize() + 2;
    // This widget and those below are made without a parent. They become children of content_ once
    // their layout is attached to column, which is what lets rebuild free them with one delete.
    header->addWidget(new WidgetSymbolView(has ? "checkmark.shield.fill" : "exclamationmark.shield.fill",
                                           symbolSide, state));
    auto* title = SettingsStyle::label(has ? "Window List Available" : "Window List Needed", headerStyle,
                                       QFont::DemiBold, state, nullptr);
    title->setObjectName("widgetPicker.accessibilityTitle");
    header->addWidget(title, 1);
    column->addLayout(header);

    const auto text = [&](const QString& words, TextStyle style, QFont::Weight weight = QFont::Normal,
                          QColor color = QColor()) {
        // An invalid colour, the default, stands for the secondary one.
        return SettingsStyle::label(words, style, weight, color.isValid() ? color : secondary, nullptr);
    };
    if (has) {
        // In compact form with access, the header is the whole content.
        if (!isCompact_)
            column->addWidget(
                text("The window manager lists app windows: running apps show as they start and quit.",
                     TextStyle::caption));
        return;
    }
    if (isCompact_) {
        column->addWidget(
            text("Running apps are not marked: the window manager lists no windows.", TextStyle::caption2));
        return;
    }
    auto* explanation = new QVBoxLayout;
    explanation->setSpacing(8);
    explanation->addWidget(
        text("Why is this needed?", TextStyle::caption, QFont::Medium, SettingsStyle::primary(*this)));
    auto* why = text(
        "The Live Dock widget marks the apps that run from the window manager's list of app windows "
        "(<b>_NET_CLIENT_LIST</b>), which this window manager does not publish.",
        TextStyle::caption);
    why->setTextFormat(Qt::RichText);
    explanation->addWidget(why);
    auto* without =
        text("What happens without it?", TextStyle::caption, QFont::Medium, SettingsStyle::primary(*this));
    without->setContentsMargins(0, 4, 0, 0);
    explanation->addWidget(without);
    explanation->addWidget(
        text("Full Dock still shows the apps your dock keeps, unmarked; Running Apps shows none.",
             TextStyle::caption));
    auto* privacy = new QHBoxLayout;
    privacy->setContentsMargins(0, 4, 0, 0);
    privacy->setSpacing(4);
    privacy->addWidget(new WidgetSymbolView(
        "lock.shield", SettingsStyle::font(*this, TextStyle::caption2).pixelSize() + 2, secondary));
    privacy->addWidget(text("Wharfside only reads the list of windows. Nothing else.", TextStyle::caption2),
                       1);
    explanation->addLayout(privacy);
    // Only the full form without access gets this far, so the compact form has no button, whatever
    // showOpenSettingsButton_ says.
    if (showOpenSettingsButton_) {
        auto* button = new QPushButton("Check Again");
        button->setObjectName("widgetPicker.grantAccessibilityButton");
        // Inside a dialog a push button is auto-default unless told otherwise, and Return could
        // then press it.
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(QIcon(widgetSymbolPixmap("hand.tap", 12, Qt::white)));
        button->setFont(SettingsStyle::font(*this, TextStyle::caption));
        const QColor accent = SettingsStyle::accent(*this);
        button->setStyleSheet(
            QString("QPushButton { color: white; background: rgba(%1, %2, %3, %4); border: none;"
                    " border-radius: 6px; padding: 6px 12px; }")
                .arg(accent.red())
                .arg(accent.green())
                .arg(accent.blue())
                .arg(accent.alpha()));
        connect(button, &QPushButton::clicked, this, [this] { requestAccessibilityPermission(); });
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 4, 0, 0);
        row->addWidget(button);
        row->addStretch(1);
        explanation->addLayout(row);
    }
    column->addLayout(explanation);
}

void LiveDockAccessibilityNotice::paintEvent(QPaintEvent*) {
    if (!isShown()) return;
    // The same two colours fillContent uses for the header, made faint, so background and title
    // change together; the update call in rebuild brings the repaint.
    const QColor state = hasAccessibility_ ? SettingsStyle::green() : SettingsStyle::orange();
    WidgetPickerStyle::paintPanel(*this, 8, SettingsStyle::withOpacity(state, 0.08),
                                  SettingsStyle::withOpacity(state, 0.2), 1);
}

}  // namespace wharfside
