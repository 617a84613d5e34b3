#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "model/DockItem.h"
#include "platform/Color.h"
#include "ui/items/ConfigPreviewDebouncer.h"

namespace wharfside {

// What the folder settings window reports, in this order.
struct FolderConfigValues {
    FolderDisplayNameMode displayNameMode = FolderDisplayNameMode::name;
    std::optional<std::string> customDisplayName;  // only with the custom mode; may be empty
    std::optional<std::string> customVisibleName;  // trimmed; none when nothing is left
    std::optional<Color> tintColor;                // none while tinting is off
    bool alwaysDisplayName = false;
    std::optional<std::string> openWithAppBundleID;  // none: the default opener
    FolderBrowserSettings folderBrowser;

    friend bool operator==(const FolderConfigValues&, const FolderConfigValues&) = default;
};

// A folder item's settings as they were stored when its window opened, the tint as its hex text.
struct FolderOriginalConfig {
    FolderDisplayNameMode displayNameMode;
    std::optional<std::string> customDisplayName;
    std::optional<std::string> customVisibleName;
    std::optional<std::string> iconTintColor;
    bool alwaysDisplayName;
    std::optional<std::string> openWithAppBundleID;
    FolderBrowserSettings folderBrowser;

    static FolderOriginalConfig of(const DockItem& item);
    // Replayed as they were stored, without the save's trimming; a tint that does not read as a
    // colour is none.
    FolderConfigValues replayed() const;
};

// The label under the icon with leading and trailing white space and line breaks removed; none
// when nothing is left.
std::optional<std::string> normalizedVisibleName(const std::string& name);
// The label as the small preview shows it: 11 or more characters (as a person counts them, an
// emoji is one) become the first 9 and "…".
std::string visibleNamePreviewLabel(const std::string& label);
// "#RRGGBBAA", or "nil".
std::string colorLogText(const std::optional<Color>& color);

// The values being edited in one folder settings window. Any change of the eight values becomes
// one live preview `ConfigPreviewDebouncer::kDelay` after the last change of a burst, logged and
// passed to `onConfigChange`, which the sheet installs when first shown (dropped until then).
// Main thread.
class FolderConfigViewModel : public QObject {
    Q_OBJECT

  public:
    FolderConfigViewModel(DockItem folderItem, platform::Scheduler& scheduler, QObject* parent = nullptr);

    const DockItem& folderItem() const { return folderItem_; }
    std::function<void(const FolderConfigValues&)> onConfigChange;

    FolderDisplayNameMode displayMode() const { return displayMode_; }
    const std::string& customName() const { return customName_; }
    const std::string& customVisibleName() const { return customVisibleName_; }
    bool tintEnabled() const { return tintEnabled_; }
    const Color& tintColor() const { return tintColor_; }
    bool alwaysDisplayName() const { return alwaysDisplayName_; }
    const std::optional<std::string>& openWithAppBundleID() const { return openWithAppBundleID_; }
    const FolderBrowserSettings& folderBrowser() const { return folderBrowser_; }

    void setDisplayMode(FolderDisplayNameMode mode);
    void setCustomName(const std::string& name);
    void setCustomVisibleName(const std::string& name);
    void setTintEnabled(bool enabled);
    void setTintColor(const Color& color);
    void setAlwaysDisplayName(bool on);
    void setOpenWithAppBundleID(const std::optional<std::string>& identifier);
    void setFolderBrowser(const FolderBrowserSettings& settings);

    // The values Save and the preview report.
    FolderConfigValues values() const;
    // The text of the Visible Name preview.
    std::string previewLabel() const;
    void dropPendingPreview() { preview_.dropPending(); }

  signals:
    void changed();

  private:
    template <class T>
    void assign(T& field, const T& value);
    void deliverPreview();

    DockItem folderItem_;
    FolderDisplayNameMode displayMode_;
    std::string customName_;
    std::string customVisibleName_;
    bool tintEnabled_;
    Color tintColor_;
    bool alwaysDisplayName_;
    std::optional<std::string> openWithAppBundleID_;
    FolderBrowserSettings folderBrowser_;
    ConfigPreviewDebouncer preview_;
};

}  // namespace wharfside
