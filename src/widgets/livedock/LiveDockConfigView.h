#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/livedock/LiveDockModel.h"
#include "widgets/livedock/LiveDockPageParts.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QSlider;
class QVBoxLayout;

namespace wharfside {

class AppSettings;
class OptionCard;

// The settings page of one Live Dock widget: its mode, the running dots (Full Dock only), the icon
// spacing and its hidden entries, plus the application-wide switch that hides the desktop's own
// dock and the notice about the window access Full Dock's order needs. Every widget edit is written
// through the binding and then reported with the configuration the binding holds; the dock switch
// writes the application setting only. Main thread.
class LiveDockConfigView final : public QWidget {
    Q_OBJECT

  public:
    using OnChange = std::function<void(const LiveDockConfiguration&)>;
    // Makes the window-access notice shown at the end of the page; none shows no notice.
    using NoticeMaker = std::function<QWidget*(QWidget* parent)>;
    // Asks for a hidden entry's picture (a null image when it has none), which `arrived` gets on the
    // main thread unless `context` went first.
    using IconLoader = std::function<void(const LiveDockHiddenItem& entry, QObject* context,
                                          std::function<void(QImage)> arrived)>;

    // `mirroredDock` names the dock Full Dock mirrors ("GNOME's favorite apps"); empty says nothing.
    LiveDockConfigView(ConfigurationBinding<LiveDockConfiguration> configuration, OnChange onChange,
                       AppSettings& appSettings, std::vector<LiveDockMode> modeOrder, NoticeMaker notice = {},
                       IconLoader loadIcon = {}, const QString& mirroredDock = {}, QWidget* parent = nullptr);

    // The page's ways into the configuration, as its controls use them.
    void selectMode(LiveDockMode mode);
    void setShowRunningIndicators(bool on);
    void setIconSpacing(double spacing);
    void showEntry(const std::string& stableID);
    void showAllEntries();

    OptionCard* modeRow(LiveDockMode mode) const;
    QWidget* runningIndicatorsSection() const { return indicatorsSection_; }
    QCheckBox* runningIndicatorsToggle() const { return indicatorsToggle_; }
    QCheckBox* nativeDockToggle() const { return nativeDockToggle_; }
    QLabel* nativeDockStatus() const { return nativeDockStatus_; }
    QLabel* spacingValue() const { return spacing_.value(); }
    QSlider* spacingSlider() const { return spacing_.slider(); }
    // The "Show" button of each hidden entry, in stored order; its object name is the stable id.
    std::vector<QAbstractButton*> showButtons() const;
    QAbstractButton* showAllButton() const { return hidden_.showAllButton(); }
    // The box shown while nothing is hidden; none while entries are.
    QLabel* emptyHiddenText() const { return hidden_.emptyText(); }
    // The picture shown for each hidden entry's row, in order: the loaded icon or the type's symbol.
    std::vector<QLabel*> hiddenEntryIcons() const { return hidden_.icons(); }
    QWidget* accessibilityNotice() const { return notice_; }
    // The line naming the dock Full Dock mirrors; none without a name.
    QLabel* mirroredDockText() const { return mirroredDock_; }

    // The symbol and label a hidden entry of the type shows: "app.dashed" and "Application", ...
    static const char* typeSymbol(LiveDockItemType type);
    static QString typeLabel(LiveDockItemType type);

  private:
    void report(const LiveDockConfiguration& configuration);
    void refresh();
    void refreshNativeDock();

    ConfigurationBinding<LiveDockConfiguration> configuration_;
    OnChange onChange_;
    AppSettings& appSettings_;
    IconLoader loadIcon_;
    std::vector<std::pair<LiveDockMode, OptionCard*>> modeRows_;
    QWidget* indicatorsSection_ = nullptr;
    QCheckBox* indicatorsToggle_ = nullptr;
    QCheckBox* nativeDockToggle_ = nullptr;
    QLabel* nativeDockSymbol_ = nullptr;
    QLabel* nativeDockStatus_ = nullptr;
    LiveSpacingControls spacing_;
    LiveHiddenEntries hidden_;
    QWidget* notice_ = nullptr;
    QLabel* mirroredDock_ = nullptr;
};

// A hidden entry's picture on this desktop: an application's or a file's icon for its path, a link's
// bookmark picture, none for a spacer.
void requestLiveDockHiddenEntryIcon(const LiveDockHiddenItem& entry, QObject* context,
                                    std::function<void(QImage)> arrived);

}  // namespace wharfside
