#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Date.h"
#include "platform/NotificationCenter.h"
#include "platform/Uuid.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/stripe/StripeConfiguration.h"
#include "widgets/stripe/StripeDataSource.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace wharfside {

class AppSettings;
class TextIconPreview;
class TextIconSettingsSections;
class WidgetSettingsHeader;
class SettingsSymbolView;
namespace platform {
class Clock;
class Scheduler;
}  // namespace platform

using StripeDataSourceProgress = StripeDataSource::FetchProgress;

// What the revenue widget's settings page works with.
struct StripeConfigServices {
    AppSettings& settings;
    platform::NotificationCenter& notifications;
    // The deferred steps: the data source's reload on the next turn, the statistics 2 s after a refresh.
    platform::Scheduler& scheduler;
    const platform::Clock& clock;
    // Where the widgets' cache files are.
    std::filesystem::path cacheFolder;
    std::function<std::unique_ptr<StripeDataSource>(const Uuid&, const StripeConfiguration&)> makeDataSource;
    // Opens the application's settings at the page that keeps the key; none before the program sets it.
    std::function<void()> openIntegrationSettings;
    std::string dashboardHost;
    // Asks the keyring to open the payment key's item on a worker (a locked keyring asks the user)
    // and runs `done` on the main thread afterwards; none: nothing to open.
    std::function<void(std::function<void()> done)> unlockKeyring;

    // The program's: the shared settings, notifications, main loop and clock, the support folder.
    static StripeConfigServices standard();
};

// The revenue widget's settings page: a header with a preview of the configured text, the key's
// state (never the key), the amount and period with their progress, the widget's cache statistics,
// the shared appearance sections and the click action. The page's own data source is made the
// first time it is shown and kept while the page lives.
class StripeConfigView final : public QWidget {
    Q_OBJECT
  public:
    using OnChange = std::function<void(const StripeConfiguration&)>;

    // What the widget's cache file holds; sessions counted, not as its metadata says.
    struct CacheStats {
        std::int64_t totalSessions = 0;
        Date earliest;
        Date latest;
        Date lastUpdated;
    };

    StripeConfigView(ConfigurationBinding<StripeConfiguration> configuration, Uuid widgetId,
                     OnChange onChange, StripeConfigServices services, QWidget* parent = nullptr);
    ~StripeConfigView() override;

    void notifyChange();
    void syncAPIKeyState();
    void handleAppear();
    void handleDisappear();
    void handleCacheDidUpdate(const platform::Notification& notification);
    void handleDateRangeChange();
    void refreshNow();
    void openIntegrationSettings();
    void updateDataSource();
    void reloadDataSource();
    void loadCacheStats();
    void clearCache();
    // The progress box for a progress, else the refreshing box while loading, else none; the period
    // pop-up is disabled and faded while loading.
    void showLoadState(const std::optional<StripeDataSourceProgress>& progress, bool loading);
    void setVolumeType(StripeVolumeType volume);
    void setDateRange(StripeDateRange range);
    void setClickAction(StripeClickAction action);
    Date customStartSelection() const;
    Date customEndSelection() const;
    void setCustomStartDate(Date date);
    void setCustomEndDate(Date date);

    const std::optional<CacheStats>& cacheStats() const { return cacheStats_; }
    bool hasCacheObserver() const { return cacheObserver_.has_value(); }
    StripeDataSource* dataSource() const { return dataSource_.get(); }
    TextIconPreview* livePreview() const { return preview_; }
    // The preview's text: what the widget shows with the page's data source.
    QString previewText() const;
    TextIconSettingsSections* sections() const { return sections_; }
    QLabel* connectionTitle() const { return connectionTitle_; }
    QLabel* connectionDetail() const { return connectionDetail_; }
    SettingsSymbolView* connectionSymbol() const { return connectionSymbol_; }
    QPushButton* connectionButton() const { return connectionButton_; }
    QLabel* keyUpdatedLabel() const { return keyUpdated_; }
    QComboBox* volumePicker() const { return volume_; }
    QComboBox* periodPicker() const { return period_; }
    QPushButton* refreshButton() const { return refresh_; }
    QLabel* helpLabel() const { return help_; }
    QWidget* progressBox() const { return progressBox_; }
    QLabel* progressStatus() const { return progressStatus_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QLabel* gapLabel() const { return gapLabel_; }
    QWidget* refreshingBox() const { return refreshingBox_; }
    QLabel* refreshingLabel() const { return refreshingLabel_; }
    QWidget* customDateRows() const { return customDates_; }
    QDateEdit* startPicker() const { return startPicker_; }
    QDateEdit* endPicker() const { return endPicker_; }
    QLabel* lastFetchLabel() const { return lastFetch_; }
    QToolButton* cacheDisclosure() const { return cacheDisclosure_; }
    QWidget* cacheStatsBox() const { return cacheStatsBox_; }
    QWidget* noCacheBox() const { return noCacheBox_; }
    QLabel* cachedSessionsLabel() const { return cachedSessions_; }
    QLabel* cacheRangeLabel() const { return cacheRange_; }
    QLabel* cacheUpdatedLabel() const { return cacheUpdated_; }
    QPushButton* clearCacheButton() const { return clearCache_; }
    QButtonGroup* clickActionGroup() const { return clickActions_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget* makeConnectionCard(QWidget* parent);
    QWidget* makeDataSection(QWidget* parent);
    QWidget* makeCacheCard(QWidget* parent);
    QWidget* makeClickActionGroup();
    void edit(const std::function<void(StripeConfiguration&)>& change);
    // Shows what the binding, the settings and the data source hold now.
    void refresh();
    void unlockKeyring();
    void refreshProgress();
    void removeCacheObserver();
    void later(double seconds, void (StripeConfigView::*step)());

    ConfigurationBinding<StripeConfiguration> configuration_;
    Uuid widgetId_;
    OnChange onChange_;
    StripeConfigServices s_;
    std::unique_ptr<StripeDataSource> dataSource_;
    std::optional<CacheStats> cacheStats_;
    std::optional<platform::NotificationCenter::Token> cacheObserver_;
    // Deferred steps reach the page through it only while the page lives.
    std::shared_ptr<StripeConfigView*> self_;
    // A request to open the keyring is out.
    bool unlocking_ = false;

    WidgetSettingsHeader* header_ = nullptr;
    TextIconPreview* preview_ = nullptr;
    TextIconSettingsSections* sections_ = nullptr;
    SettingsSymbolView* connectionSymbol_ = nullptr;
    QLabel* connectionTitle_ = nullptr;
    QLabel* connectionDetail_ = nullptr;
    QPushButton* connectionButton_ = nullptr;
    QLabel* keyUpdated_ = nullptr;
    QComboBox* volume_ = nullptr;
    QComboBox* period_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QLabel* help_ = nullptr;
    QWidget* progressBox_ = nullptr;
    QLabel* progressStatus_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* gapLabel_ = nullptr;
    QWidget* refreshingBox_ = nullptr;
    QLabel* refreshingLabel_ = nullptr;
    QWidget* customDates_ = nullptr;
    QDateEdit* startPicker_ = nullptr;
    QDateEdit* endPicker_ = nullptr;
    QLabel* lastFetch_ = nullptr;
    QToolButton* cacheDisclosure_ = nullptr;
    QWidget* cacheContent_ = nullptr;
    QWidget* cacheStatsBox_ = nullptr;
    QWidget* noCacheBox_ = nullptr;
    QLabel* cachedSessions_ = nullptr;
    QLabel* cacheRange_ = nullptr;
    QLabel* cacheUpdated_ = nullptr;
    QPushButton* clearCache_ = nullptr;
    QButtonGroup* clickActions_ = nullptr;
};

}  // namespace wharfside
