#include "integrations/ParleyConsentWindowController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "integrations/ParleyConsentView.h"
#include "platform/WindowActions.h"

namespace wharfside {

namespace {

// The panel: a utility window kept above the others, closable, of the content's fixed size. Its
// close button and Escape go to the controller while it is attached; it never closes on its own.
class ParleyConsentPanel final : public QWidget {
  public:
    explicit ParleyConsentPanel(ParleyConsentWindowController& controller)
        : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
          controller_(&controller) {
        setObjectName("parley.consent.window");
        setWindowTitle(ParleyConsentWindowController::kTitle);
        setFixedSize(ParleyConsentView::kWidth, ParleyConsentView::kHeight);
        // The panel takes the keys; only Escape means anything to it.
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    void setContent(ParleyConsentView* view) {
        if (content_) {
            layout()->removeWidget(content_);
            content_->hide();
            content_->deleteLater();
        }
        content_ = view;
        layout()->addWidget(view);
    }
    ParleyConsentView* content() const { return content_; }
    void detach() { controller_ = nullptr; }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (controller_) controller_->windowShouldClose();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            if (content_) content_->denyButton()->click();
            return;
        }
        QWidget::keyPressEvent(event);
    }

  private:
    QPointer<ParleyConsentWindowController> controller_;
    QPointer<ParleyConsentView> content_;
};

ParleyConsentPanel* panelOf(const QPointer<QWidget>& window) {
    return static_cast<ParleyConsentPanel*>(window.data());
}

}  // namespace

ParleyConsentWindowController::ParleyConsentWindowController(platform::WindowActions* windows,
                                                             QObject* parent)
    : QObject(parent), windows_(windows) {}

ParleyConsentWindowController::~ParleyConsentWindowController() {
    // No event of the panel is being handled now, and the event loop may have ended already.
    if (window_) panelOf(window_)->detach();
    delete window_.data();
}

ParleyConsentView* ParleyConsentWindowController::content() const {
    return window_ ? panelOf(window_)->content() : nullptr;
}

void ParleyConsentWindowController::show(WharfsideParleyProviderService& service) {
    service_ = &service;
    const bool made = !window_;
    if (made) window_ = new ParleyConsentPanel(*this);
    auto* panel = panelOf(window_);
    panel->setContent(new ParleyConsentView(service, panel));
    if (made) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            panel->move(screen->availableGeometry().center() -
                        QPoint(panel->width() / 2, panel->height() / 2));
    } else if (windows_ && panel->isVisible()) {
        // A new window opens where the user is; one already shown is brought there, first, as
        // activating it on another workspace would take the user away.
        windows_->moveToCurrentDesktop(static_cast<platform::WindowHandle>(panel->winId()));
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
    panel->setFocus(Qt::ActiveWindowFocusReason);
}

void ParleyConsentWindowController::close() {
    if (!window_) return;
    auto* panel = panelOf(window_);
    panel->detach();
    panel->hide();
    window_ = nullptr;
    // The panel may be what is closing: it goes once its event is handled.
    panel->deleteLater();
}

void ParleyConsentWindowController::windowShouldClose() {
    if (service_) service_->resolveApproval(false);
    close();
}

}  // namespace wharfside
