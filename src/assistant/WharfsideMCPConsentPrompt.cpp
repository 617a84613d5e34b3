#include "assistant/WharfsideMCPConsentPrompt.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "dock/views/TextCharacters.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

constexpr int kMargin = 16;
// Beyond this the arguments scroll inside the prompt.
constexpr int kMaxInformativeHeight = 320;

std::string withoutPrefix(std::string tool) {
    static const std::string prefix = "wharfside_";
    for (auto at = tool.find(prefix); at != std::string::npos; at = tool.find(prefix, at))
        tool.erase(at, prefix.size());
    return tool;
}

}  // namespace

std::string WharfsideMCPConsentPrompt::informativeText(const bridge::MCPConsentRequest& request) {
    std::string arguments;
    try {
        arguments = request.arguments.text();
    } catch (const std::exception&) {
        arguments.clear();
    }
    // A bare cut would let an assistant push what matters out of view; say how much is not shown. The
    // strings are the assistant's: a turning mark in a path shows as its escape, so it reads as it is.
    const std::size_t characters = TextCharacters::count(arguments);
    if (characters > kMaxArgumentCharacters)
        arguments = visibleJsonText(TextCharacters::prefix(arguments, kMaxArgumentCharacters)) + "\u2026 (" +
                    std::to_string(characters - kMaxArgumentCharacters) + " more characters)";
    else
        arguments = visibleJsonText(arguments);
    return "An AI assistant requested " + withoutPrefix(request.tool) + ".\n\n" + arguments +
           "\n\nAllow for This Session approves every request from this assistant until it disconnects.";
}

bridge::MCPConsentDecision WharfsideMCPConsentPrompt::decision(int response) {
    switch (response) {
        case kAllowOnce:
            return bridge::MCPConsentDecision::allowOnce;
        case kAllowForSession:
            return bridge::MCPConsentDecision::allowForSession;
        default:
            return bridge::MCPConsentDecision::deny;
    }
}

WharfsideMCPConsentPrompt::WharfsideMCPConsentPrompt(const bridge::MCPConsentRequest& request,
                                                     QWidget* parent)
    // Above everything until answered: under a window manager without a task list a prompt that went
    // behind other windows, or out of sight, could not be found again.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName("assistant.consentPrompt");
    setWindowTitle(kTitle);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(10);

    auto* heading = new QHBoxLayout();
    auto* message = new QLabel(kMessage, this);
    message->setObjectName("assistant.consentPrompt.message");
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    heading->addWidget(message, 1);
    pending_ = new QLabel(this);
    pending_->setObjectName("assistant.consentPrompt.pending");
    pending_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pending_->setForegroundRole(QPalette::PlaceholderText);
    pending_->hide();
    heading->addWidget(pending_);
    layout->addLayout(heading);

    // JSON has no spaces to break at, so the text wraps anywhere; it never takes the focus from the
    // buttons, so Return stays with the default button.
    informative_ = new QPlainTextEdit(this);
    informative_->setObjectName("assistant.consentPrompt.informative");
    informative_->setReadOnly(true);
    informative_->setFocusPolicy(Qt::NoFocus);
    informative_->setFrameShape(QFrame::NoFrame);
    informative_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    informative_->viewport()->setAutoFillBackground(false);
    informative_->setStyleSheet("QPlainTextEdit { background: transparent; }");
    informative_->setPlainText(QString::fromStdString(informativeText(request)));
    const int textWidth = kContentWidth - 2 * kMargin;
    const QRect needed = informative_->fontMetrics().boundingRect(
        QRect(0, 0, textWidth - 8, 100000), Qt::TextWrapAnywhere, informative_->toPlainText());
    informative_->setFixedSize(textWidth, std::min(needed.height() + 12, kMaxInformativeHeight));
    layout->addWidget(informative_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    const auto addButton = [&](const char* title, int response, const char* name) {
        auto* button = new QPushButton(title, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, response] { done(response); });
        return button;
    };
    cancel_ = addButton("Cancel", kCancel, "assistant.consentPrompt.cancel");
    allowOnce_ = addButton("Allow Once", kAllowOnce, "assistant.consentPrompt.allowOnce");
    allowForSession_ =
        addButton("Allow for This Session", kAllowForSession, "assistant.consentPrompt.allowForSession");
    cancel_->setDefault(true);
    buttons->addWidget(allowForSession_);
    buttons->addWidget(allowOnce_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    layout->activate();
    setFixedSize(kContentWidth, std::max(kContentHeight, layout->sizeHint().height()));
    setTabOrder(cancel_, allowOnce_);
    setTabOrder(allowOnce_, allowForSession_);
}

QString WharfsideMCPConsentPrompt::informativeTextShown() const {
    return informative_->toPlainText();
}

void WharfsideMCPConsentPrompt::setPendingCount(std::size_t count) {
    pending_->setText(QString("1 of %1").arg(count));
    pending_->setVisible(count > 1);
}

QString WharfsideMCPConsentPrompt::pendingCountShown() const {
    return pending_->isHidden() ? QString() : pending_->text();
}

QPushButton* WharfsideMCPConsentPrompt::button(int response) const {
    switch (response) {
        case kCancel:
            return cancel_;
        case kAllowOnce:
            return allowOnce_;
        case kAllowForSession:
            return allowForSession_;
        default:
            return nullptr;
    }
}

void WharfsideMCPConsentPrompt::present() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    activateWindow();
    cancel_->setFocus();
}

void WharfsideMCPConsentPrompt::reject() {
    // Escape answers as the button named "Cancel" does.
    done(kCancel);
}

void WharfsideMCPConsentPrompt::closeEvent(QCloseEvent* event) {
    // There is no close control; a close asked by other means is refused, the prompt ends only
    // through its buttons or when the request was settled elsewhere.
    event->ignore();
}

}  // namespace wharfside
