#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "controls/ColorWell.h"
#include "model/CustomIconManager.h"
#include "platform/Color.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/url/URLWidgetConfiguration.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace wharfside {

struct URLWidgetEnvironment;

namespace platform {
class Scheduler;
}

// One quick colour preset of the symbol icon.
struct URLColorPreset {
    const char* name;
    const char* iconColorHex;
    const char* backgroundColorHex;
};
// "Blue" (the new widget's colours), "Green", "Red", "Orange", "Purple", "Light", "Dark".
const std::vector<URLColorPreset>& urlColorPresets();

// What the page reaches beyond itself; tests put their own in.
struct URLConfigServices {
    URLWidgetEnvironment* environment = nullptr;
    // The icon file the user picks; none when cancelled. By default a file dialog for PNG, SVG, JPEG
    // and ICNS titled "Select Icon File".
    std::function<std::optional<std::filesystem::path>()> chooseIconFile;
    // Runs the end of a success message; by default the main loop.
    platform::Scheduler* scheduler = nullptr;
};

// The URL widget's settings page: the address, the title and whether it shows, and the icon: the
// site's favicon with a preview, a symbol with its colours and presets, or a picture downloaded or
// imported into the custom icon library. Every edit goes through the binding at once and is
// reported once through `onChange`; the page saves nothing. Main thread.
class URLConfigView final : public QWidget {
    Q_OBJECT

  public:
    using OnChange = std::function<void(const URLWidgetConfiguration&)>;

    URLConfigView(ConfigurationBinding<URLWidgetConfiguration> configuration, OnChange onChange,
                  URLConfigServices services = {}, QWidget* parent = nullptr);
    ~URLConfigView() override;

    // The preview of the service's icon for the configured host; cleared for another source or no host.
    void loadFaviconPreview();
    void openURL();
    void iconSourceChanged(URLWidgetIconSource source);
    void applyColorPreset(const std::string& iconColorHex, const std::string& backgroundColorHex);
    void downloadCustomIcon();
    void handleIconDownloadResult(const CustomIconOutcome& outcome);
    void selectIconFile();
    void loadCustomIconPreview();
    // The colour wells' bindings: the stored text read as a colour (white and blue when it does not
    // read); a pick is stored as "#RRGGBBAA" and reported.
    ColorBinding iconColorBinding();
    ColorBinding backgroundColorBinding();

    const QImage& faviconPreview() const { return faviconPreview_; }
    bool isLoadingFavicon() const { return loadingFavicon_; }
    URLWidgetIconSource selectedIconSource() const { return selectedSource_; }
    const std::optional<QImage>& customIconPreview() const { return customIconPreview_; }
    const std::optional<QString>& iconImportError() const { return importError_; }
    bool iconImportSuccess() const { return importSuccess_; }
    bool isDownloadingIcon() const { return downloading_; }

    QLineEdit* addressField() const { return address_; }
    QLineEdit* titleField() const { return title_; }
    QCheckBox* showTitleSwitch() const { return showTitle_; }
    QComboBox* sourcePicker() const { return source_; }
    QToolButton* openButton() const { return open_; }
    QToolButton* refreshButton() const { return refresh_; }
    QWidget* warningRow() const { return warning_; }
    QLabel* previewStatus() const { return previewStatus_; }
    QLineEdit* iconURLField() const { return iconURL_; }
    QPushButton* downloadButton() const { return download_; }
    QPushButton* browseButton() const { return browse_; }
    // The status line of the shown library card.
    QString customIconStatus() const;
    QLabel* iconColorLabel() const { return iconHex_; }
    QLabel* backgroundColorLabel() const { return backgroundHex_; }
    QToolButton* symbolButton() const { return symbolButton_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* makeURLSection();
    QWidget* makeTitleSection();
    QWidget* makeIconSection();
    QWidget* makeFaviconCard();
    QWidget* makeSymbolCard();
    QWidget* makeColorsBlock();
    QWidget* makePresetsBlock();
    QWidget* makeDownloadCard();
    QWidget* makeFileCard();
    QWidget* makePreviewRow(bool download);
    void chooseSymbol();
    // The write rule: one field changed, the whole value written, then reported.
    void write(const std::function<void(URLWidgetConfiguration&)>& change);
    void report();
    void showSource(URLWidgetIconSource source);
    void fitCards();
    void scheduleSuccessReset();
    void refresh();

    ConfigurationBinding<URLWidgetConfiguration> configuration_;
    OnChange onChange_;
    URLConfigServices services_;
    bool appeared_ = false;

    QImage faviconPreview_;
    bool loadingFavicon_ = false;
    // The address the latest preview request was made for; other answers are stale.
    QString previewAddress_;
    bool downloading_ = false;
    std::optional<QImage> customIconPreview_;
    std::optional<QString> importError_;
    bool importSuccess_ = false;
    URLWidgetIconSource selectedSource_ = URLWidgetIconSource::favicon;

    QLineEdit* address_ = nullptr;
    QToolButton* open_ = nullptr;
    QWidget* warning_ = nullptr;
    QLineEdit* title_ = nullptr;
    QCheckBox* showTitle_ = nullptr;
    QComboBox* source_ = nullptr;
    QStackedWidget* cards_ = nullptr;
    QWidget* faviconTile_ = nullptr;
    QLabel* previewStatus_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QWidget* symbolPreview_ = nullptr;
    QToolButton* symbolButton_ = nullptr;
    QLabel* iconHex_ = nullptr;
    QLabel* backgroundHex_ = nullptr;
    QLineEdit* iconURL_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* browse_ = nullptr;
    QWidget* downloadTile_ = nullptr;
    QWidget* fileTile_ = nullptr;
    QLabel* downloadStatus_ = nullptr;
    QLabel* fileStatus_ = nullptr;
    std::vector<ColorWell*> wells_;
};

}  // namespace wharfside
