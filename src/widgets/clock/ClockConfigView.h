#pragma once

#include <QWidget>
#include <functional>

#include "platform/RawEnum.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"
#include "widgets/clock/ClockConfiguration.h"
#include "widgets/core/WidgetConfigFamilies.h"

class QScrollArea;

namespace wharfside {

class ClockOptionsTab;
class ClockPreview;
class SegmentedPicker;

// The clock's settings page: a header with a live preview of the clock, the tabs "Display",
// "Appearance" and "Advanced", and the selected tab's options below. Every edit is written through
// the binding and shows in the preview at once; `onChange` hears of it at once, and 30 ms after the
// last of a burst of edits the configuration goes to `onConfigChange` (the dock's live update) and
// `onChange` again. Hiding the page drops an update still waiting. Main thread.
class ClockConfigView final : public QWidget {
    Q_OBJECT
  public:
    enum class SettingsTab { display, appearance, advanced };
    using Callback = std::function<void(const ClockConfiguration&)>;
    static constexpr double kUpdateDelay = 0.03;

    ClockConfigView(ConfigurationBinding<ClockConfiguration> configuration, Uuid widgetId, Uuid dockId,
                    Callback onConfigChange, Callback onChange,
                    platform::Scheduler& scheduler = platform::Scheduler::main(), QWidget* parent = nullptr);
    ~ClockConfigView() override;

    // Replaces the update still waiting by one that delivers this configuration after the delay.
    void scheduleUpdate(ClockConfiguration configuration);
    // What every option does after an edit: schedules the update, then tells `onChange` at once.
    void applyChange();
    bool hasPendingUpdate() const { return updateTask_.isPending(); }

    SettingsTab selectedTab() const { return selectedTab_; }
    void selectTab(SettingsTab tab);
    SegmentedPicker* tabBar() const { return tabBar_; }
    ClockOptionsTab* tabContent() const { return tabContent_; }
    ClockPreview* preview() const { return preview_; }
    const Uuid& widgetId() const { return widgetId_; }
    const Uuid& dockId() const { return dockId_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // After a write through the binding: the preview and the tab show what it holds now.
    void configurationWritten();

    ConfigurationBinding<ClockConfiguration> configuration_;
    Uuid widgetId_;
    Uuid dockId_;
    Callback onConfigChange_;
    Callback onChange_;
    platform::Scheduler& scheduler_;
    platform::Scheduler::Task updateTask_;
    SettingsTab selectedTab_ = SettingsTab::display;
    ClockPreview* preview_;
    SegmentedPicker* tabBar_;
    QScrollArea* scroll_;
    ClockOptionsTab* tabContent_ = nullptr;
};

template <>
struct EnumTraits<ClockConfigView::SettingsTab> {
    static constexpr std::string_view name = "SettingsTab";
    static constexpr std::pair<ClockConfigView::SettingsTab, std::string_view> cases[] = {
        {ClockConfigView::SettingsTab::display, "Display"},
        {ClockConfigView::SettingsTab::appearance, "Appearance"},
        {ClockConfigView::SettingsTab::advanced, "Advanced"}};
};

// The clock's row of the widget settings window: its page, live through its own callback.
WidgetConfigFamily clockConfigFamily(platform::Scheduler& scheduler = platform::Scheduler::main());

}  // namespace wharfside
