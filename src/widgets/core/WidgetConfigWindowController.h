#pragma once

#include <QPointer>
#include <QWidget>
#include <any>
#include <functional>
#include <memory>

#include "model/AnyDockWidget.h"
#include "platform/Uuid.h"

namespace wharfside {

class WidgetConfigSheet;

namespace platform {
class UserDefaults;
}

// The window of one widget's settings, "Configure " and the widget type's name, 1000 by 800 and at
// least 900 by 700, centred or at the frame the last one had (kept in the defaults under
// "WidgetConfigWindow"). Its whole content is the widget's configuration sheet, which passes each
// live change to `onConfigChange`, and a save to `onSave`, after which the window closes. Cancel
// closes it too; closing without saving takes the live changes back, as Cancel does. Main thread.
class WidgetConfigWindowController {
  public:
    using Callback = std::function<void(const std::any&)>;
    static constexpr const char* kFrameAutosaveName = "WidgetConfigWindow";

    WidgetConfigWindowController(AnyDockWidget widget, Uuid widgetId, Uuid dockId, Callback onConfigChange,
                                 Callback onSave, platform::UserDefaults& defaults);
    ~WidgetConfigWindowController();
    WidgetConfigWindowController(const WidgetConfigWindowController&) = delete;
    WidgetConfigWindowController& operator=(const WidgetConfigWindowController&) = delete;

    const AnyDockWidget& widget() const { return widget_; }
    const Uuid& widgetId() const { return widgetId_; }
    const Uuid& dockId() const { return dockId_; }
    // The window; none once it was closed.
    QWidget* window() const { return window_.data(); }
    // The sheet; none once the window was closed.
    WidgetConfigSheet* sheet() const;

    void showWindow();
    void close();

    // What the sheet reports: a setting changed; the user saved (the window then closes).
    void configurationChanged(const std::any& configuration);
    void saved(const std::any& configuration);

  private:
    AnyDockWidget widget_;
    Uuid widgetId_;
    Uuid dockId_;
    Callback onConfigChange_;
    Callback onSave_;
    QPointer<QWidget> window_;
    QPointer<WidgetConfigSheet> sheet_;
    // Lets the sheet's callbacks outlive the controller without reaching it.
    std::shared_ptr<WidgetConfigWindowController*> self_;
};

}  // namespace wharfside
