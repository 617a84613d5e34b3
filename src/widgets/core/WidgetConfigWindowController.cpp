/*
 * Hosts the configuration sheet in a top-level window and links its reports to the creator's
 * callbacks. The window deletes itself on closing, so it and the sheet are held by QPointer and
 * may go before the controller; the sheet's callbacks hold a weak handle on self_, so the
 * controller may go first too. Closing the window passes CloseWatch, which takes back live changes
 * that weren't saved.
 */
#include "widgets/core/WidgetConfigWindowController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "controls/WindowFrameAutosave.h"
#include "controls/WindowFront.h"
#include "platform/Log.h"
#include "widgets/core/WidgetConfigSheet.h"

namespace wharfside {

namespace {

const platform::Log controllerLog{"WidgetConfigWindowController"};

// Runs its work when the window it watches is about to close.
class CloseWatch final : public QObject {
  public:
    CloseWatch(QWidget& window, std::function<void()> work) : QObject(&window), work_(std::move(work)) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Runs before the window handles the event, while the sheet still exists; returning false
        // lets the close go on.
        if (watched == parent() && event->type() == QEvent::Close && work_) work_();
        return false;
    }

  private:
    std::function<void()> work_;
};

}  // namespace

WidgetConfigWindowController::WidgetConfigWindowController(AnyDockWidget widget, Uuid widgetId, Uuid dockId,
                                                           Callback onConfigChange, Callback onSave,
                                                           platform::UserDefaults& defaults)
    : widget_(std::move(widget)),
      widgetId_(widgetId),
      dockId_(dockId),
      onConfigChange_(std::move(onConfigChange)),
      onSave_(std::move(onSave)),
      self_(std::make_shared<WidgetConfigWindowController*>(this)) {
    const std::string& name = widget_.metadata().displayName;
    window_ = new QWidget(nullptr, Qt::Window);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setObjectName("widgetConfig.window");
    window_->setWindowTitle(QString::fromStdString("Configure " + name));
    window_->resize(1000, 800);
    window_->setMinimumSize(900, 700);

    // The sheet reaches the controller only while it exists.
    const std::weak_ptr<WidgetConfigWindowController*> weak = self_;
    sheet_ = new WidgetConfigSheet(
        widget_, widgetId_, dockId_,
        [weak](const std::any& configuration) {
            if (const auto self = weak.lock()) (*self)->configurationChanged(configuration);
        },
        [weak](const std::any& configuration) {
            if (const auto self = weak.lock()) (*self)->saved(configuration);
        });
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet_);
    // Cancel, and a save that found nothing to save, close the window as well.
    QObject::connect(sheet_, &WidgetConfigSheet::dismissRequested, window_, &QWidget::close);
    // Closed without saving, by its own close control or for another widget's window: as Cancel.
    new CloseWatch(*window_, [sheet = sheet_] {
        // After Save or Cancel the sheet has no live change left to take back, so this then does
        // nothing.
        if (sheet) sheet->revertLiveChanges();
    });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // On an available area of 1920 by 1040 at the origin, a window of 1000 by 800 lands at
        // (460, 120).
        QRect frame(QPoint(0, 0), window_->size());
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    new WindowFrameAutosave(*window_, defaults, kFrameAutosaveName);
    controllerLog.info("Window initialized for widget: " + name);
}

// self_ is still alive while this body runs, so live changes that the close takes back still reach
// onConfigChange_.
WidgetConfigWindowController::~WidgetConfigWindowController() {
    close();
}

// Converting the QPointer needs the full sheet class, which the header only declares.
WidgetConfigSheet* WidgetConfigWindowController::sheet() const {
    return sheet_.data();
}

void WidgetConfigWindowController::showWindow() {
    controllerLog.info("Showing window");
    if (window_) showInFront(*window_);
}

void WidgetConfigWindowController::close() {
    if (window_) window_->close();
}

void WidgetConfigWindowController::configurationChanged(const std::any& configuration) {
    // Called through a copy, so that the callable outlives a controller destroyed by its own
    // callback.
    if (const Callback onChange = onConfigChange_) onChange(configuration);
}

void WidgetConfigWindowController::saved(const std::any& configuration) {
    // The callback may replace this controller; only a controller that still exists closes.
    const std::weak_ptr<WidgetConfigWindowController*> weak = self_;
    if (const Callback onSave = onSave_) onSave(configuration);
    // The sheet asks for dismissal after this returns, so the window may be told to close twice;
    // the second time there is nothing to revert.
    if (const auto self = weak.lock()) (*self)->close();
}

}  // namespace wharfside
