#pragma once

#include <QWidget>
#include <any>
#include <functional>
#include <vector>

#include "model/AnyDockWidget.h"
#include "platform/Uuid.h"
#include "widgets/core/WidgetConfigFamilies.h"

class QPushButton;
class QVBoxLayout;

namespace wharfside {

class DockState;

// The dock's plate as it shows over a dark desktop, opaque: what a page draws its previews on.
Color dockPlatePreviewColor(const DockState& state);

// The settings of one widget in a dock: a header with "Configure Widget", Cancel (Escape) and Save
// (Return), and below it the settings page of the widget's family. It keeps one state per family, of
// which only the widget's own is ever filled: from the widget's configuration each time the sheet is
// shown. The page edits that state; what each family hands on while the user works goes to
// `onConfigChange` at once, and Save hands the state to `onSave`. Cancel and Save ask to be
// dismissed; Cancel first hands the configuration the sheet loaded back to `onConfigChange` when
// anything went there since, so that the widget is as it was. Main thread.
class WidgetConfigSheet final : public QWidget {
    Q_OBJECT
  public:
    using Callback = std::function<void(const std::any&)>;

    WidgetConfigSheet(AnyDockWidget widget, Uuid widgetId, Uuid dockId, Callback onConfigChange,
                      Callback onSave, const WidgetConfigFamilies& families = WidgetConfigFamilies::shared(),
                      QWidget* parent = nullptr);

    const AnyDockWidget& widget() const { return widget_; }
    // Fills the state of the widget's family from the widget's configuration, when it is of the
    // family's type, and shows the family's page.
    void loadConfiguration();
    // Hands the filled state on (the action of "Save") and asks to be dismissed.
    void saveConfiguration();
    // The action of "Cancel": takes the live changes back and asks to be dismissed.
    void cancel();
    // Hands the configuration as loaded to `onConfigChange` when a live change went there since the
    // load or the last save, and puts it back into the family's state. Closing the window without
    // saving does the same.
    void revertLiveChanges();

    // The colour of the plate of the dock that holds the widget, which previews are drawn on.
    void setDockPlate(Color plate) { dockPlate_ = plate; }
    Color dockPlate() const { return dockPlate_; }

    // The state of the family at that place of the table; empty when it holds no configuration.
    const std::any& familyState(std::size_t family) const { return *states_.at(family); }
    // The page area's content: the family's page or a text saying why there is none.
    QWidget* content() const { return content_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* saveButton() const { return saveButton_; }

  signals:
    void dismissRequested();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showContent();

    AnyDockWidget widget_;
    Uuid widgetId_;
    Uuid dockId_;
    Callback onConfigChange_;
    Callback onSave_;
    // Each live change passes here on its way to `onConfigChange_`.
    Callback forwardLive_;
    bool liveChanged_ = false;
    // The widget's configuration as the family state was loaded with it.
    std::any loaded_;
    Color dockPlate_ = kStandardDockPlate;
    std::vector<WidgetConfigFamily> families_;
    std::vector<FamilyState> states_;
    QVBoxLayout* pageArea_;
    QWidget* content_ = nullptr;
    QPushButton* cancelButton_;
    QPushButton* saveButton_;
};

}  // namespace wharfside
