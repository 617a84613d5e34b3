#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dock/layout/NotchLayout.h"
#include "dock/screens/DockScreenAssignments.h"
#include "model/DockMagnificationSettings.h"
#include "model/DockOptions.h"
#include "model/DockState.h"
#include "platform/NotificationCenter.h"
#include "ui/management/DockInfo.h"
#include "ui/properties/ColorSwatchRow.h"
#include "ui/properties/PresetSliderRow.h"

class QVBoxLayout;

namespace wharfside {

class AppSettings;
class DockAlertPresenter;
class DockManager;
class SettingsRow;
namespace properties {
class SettingsSection;
}
using properties::SettingsSection;
struct DockContext;

// The editor of one dock's settings: a scrolling column of collapsible sections (Layout, Appearance,
// Position, Behavior, Shortcuts, Effects for a dock layout, Actions) over the dock's live model. It
// holds no copy of a setting: every control shows the model's value, and a change goes through the
// per-dock settings service (the magnification controls and the hot-key switch write the model
// themselves, then save and announce), so a control shows its new value once the model publishes it. Rows
// that only exist in some states are added and removed as the model changes; the Allowed Screens list is
// rebuilt also on display and screen-registry changes. Main thread.
class DockPropertiesContent final : public QScrollArea {
    Q_OBJECT
  public:
    struct Collaborators {
        DockContext& dock;
        DockManager& dockManager;
        DockAlertPresenter& alerts;
        platform::NotificationCenter& notifications;
        // The screens the application knows; none: the connected screens stand in.
        KnownScreenRegistry* screenRegistry = nullptr;
        // The system dock's tile size, read afresh each time the presets are built.
        std::function<std::optional<double>()> systemTileSize;
    };
    enum class ActiveAlert { removeDock, forgetScreen };
    enum class BackgroundStyle { liquidGlass, blur, solid };

    DockPropertiesContent(Collaborators collaborators, DockInfo currentDock, DockState& state,
                          QWidget* parent = nullptr);
    ~DockPropertiesContent() override;

    const DockInfo& currentDock() const { return currentDock_; }
    DockState& state() const { return state_; }
    std::vector<SettingsSection*> sections() const;
    SettingsSection* section(const QString& title) const;
    int screenRefreshToken() const { return screenRefreshToken_; }
    std::optional<ActiveAlert> activeAlert() const { return activeAlert_; }

    // The remove-dock confirmation; "Remove" removes the dock through the management window.
    void requestRemoveDock();
    // The forget-screen confirmation for a known screen; "Forget Screen" removes it from every dock
    // and from the registry, and registers it again at once when it is still connected.
    void requestForgetScreen(const KnownScreen& screen);
    // Rebuilds the Allowed Screens list.
    void refreshScreens();

    // The hot-key switch: stores the flag, clears the recorded shortcut when off, has the delegate
    // listen or stop listening and saves.
    void setHotkeyEnabled(bool enabled);
    // "Copy Debug Info": the summary on the clipboard and "Copied!" for a while, or the alert sound.
    void copyDebugInfo();
    bool didCopySettingsSummary() const { return didCopySettingsSummary_; }
    static constexpr double kCopiedFeedbackSeconds = 1.6;

    // What the controls read and write.
    BackgroundStyle backgroundStyle() const;
    void setBackgroundStyle(BackgroundStyle style);
    std::vector<PresetValue> iconSizePresets() const;
    bool isScreenAssigned(const KnownScreen& screen) const;
    void setScreen(const KnownScreen& screen, bool assigned);
    std::vector<KnownScreen> replacementScreens(const ScreenAssignmentDiagnostic& diagnostic,
                                                const std::vector<KnownScreen>& knownScreens) const;
    std::vector<ScreenAssignmentDiagnostic> screenAssignmentDiagnostics() const;
    // The user's name for a screen: kept by the registry and given to every dock's assignments to it.
    void renameScreen(const std::string& fingerprint, const std::string& name);

    // Texts.
    static QString edgeAlignmentTitle(DockEdgeAlignment alignment, bool fullWidth,
                                      std::optional<DockEdge> pinnedEdge);
    static QString dragHandleSideTitle(DockDragHandleSide side, DockOrientation orientation);
    static QString joinedNameList(const std::vector<QString>& names);
    static std::map<DockEdge, QString> notchEdgeMarks(const NotchPlacementOccupancy& occupancy);
    static QString notchAlignmentTitle(DockEdgeAlignment alignment, DockEdge edge,
                                       const NotchPlacementOccupancy& occupancy);
    static QString notchOccupancySummary(DockEdge edge, const NotchPlacementOccupancy& occupancy);
    static QString blurIntensityKey(int material);
    static int blurMaterial(const QString& intensityKey);
    static QString screenMenuTitle(const KnownScreen& screen);
    static QString missingAssignmentsText(int count);
    static QString forgetMessage(const QString& label, const std::vector<std::string>& dockNames);
    // The nine named colours of the background and accent swatches.
    static std::vector<ColorOption> backgroundColorOptions();
    // "Never", then the seconds after which a dock shown by its hot key hides again.
    static std::vector<PresetValue> hotkeyAutoHideOptions();

  private:
    // The screen operations and the registry they use. They outlive the editor until the changes it
    // queued have run: those refer to them.
    struct ScreenTools {
        std::unique_ptr<ConnectedScreenRegistry> connected;
        KnownScreenRegistry* registry = nullptr;
        std::unique_ptr<DockScreenAssignments> assignments;
    };
    using Refresh = std::function<void()>;

    void build();
    void stateChanged();
    // Display or screen-registry changes: the Allowed Screens list is made anew.
    void screensChanged();
    // Everything that decides which rows exist and what they are called.
    QString rowShape() const;
    void rebuildSections();
    SettingsSection* makeSection(const QString& title, const char* symbol);
    QString sectionSignature(const QWidget& section) const;
    // The focused control of the editor: its section, its row's label, its place among the row's
    // widgets, and where the row was in the view.
    struct FocusedControl {
        QString section;
        QString rowLabel;
        int index = -1;
        int viewportY = 0;
    };
    FocusedControl focusedControl() const;
    // Focuses the same control in the rows shown now; its row, if there is one.
    SettingsRow* restoreFocus(const FocusedControl& focus);
    void addRow(QVBoxLayout* section, const QString& label, const std::optional<QString>& help,
                QWidget* control);
    void buildLayoutSection(QVBoxLayout* rows);
    void buildAppearanceSection(QVBoxLayout* rows);
    void buildPositionSection(QVBoxLayout* rows);
    void buildBehaviorSection(QVBoxLayout* rows);
    void buildShortcutsSection(QVBoxLayout* rows);
    void buildEffectsSection(QVBoxLayout* rows);
    void buildActionsSection(QVBoxLayout* rows);
    // A switch row showing a flag of the model; a click hands the new value to `write`.
    void addSwitchRow(QVBoxLayout* rows, const QString& label, const std::optional<QString>& help,
                      std::function<bool()> read, std::function<void(bool)> write);
    void refreshControls();
    // The management list refreshed: the hide/show button follows its snapshot of the dock.
    void docksChanged();
    QWidget* makeAllowedScreensColumn();
    QWidget* makeAddScreenMenu(const std::vector<KnownScreen>& known);
    QString screensShape() const;
    void writeMagnification(const std::function<void(DockMagnificationSettings&)>& change);
    NotchPlacementOccupancy notchOccupancy() const;
    bool bottomNotchAllowed() const;
    void presentAlert(ActiveAlert alert, const QString& forgetLabel = {});

    Collaborators c_;
    DockInfo currentDock_;
    DockState& state_;
    // The dock's model may go before the management list drops the dock.
    QPointer<DockState> alive_;
    std::shared_ptr<ScreenTools> screens_;
    std::map<QString, bool> expanded_;
    std::map<QString, QPointer<SettingsSection>> sections_;
    QVBoxLayout* column_;
    QPointer<QWidget> screensColumn_;
    QVBoxLayout* screensHost_ = nullptr;
    QString shape_;
    QString screensShape_;
    // The section being built adds its refreshers here; they are kept per section.
    std::vector<Refresh> refreshers_;
    std::map<QString, std::vector<Refresh>> sectionRefreshers_;
    std::optional<ActiveAlert> activeAlert_;
    int screenRefreshToken_ = 0;
    bool didCopySettingsSummary_ = false;
    QString pendingForgottenScreenLabel_;
    std::string pendingForgottenScreenFingerprint_;
    std::vector<std::string> pendingForgottenScreenDockNames_;
    std::vector<platform::ObserverRegistration> observers_;
};

}  // namespace wharfside
