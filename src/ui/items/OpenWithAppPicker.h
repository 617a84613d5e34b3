#pragma once

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DesktopEntries.h"

class QButtonGroup;
class QVBoxLayout;

namespace wharfside {

namespace platform {
class FileIcons;
}

// The installed applications and the pictures of files, as the folder pickers read them when they
// come on screen; the desktop's own when absent. Both are read on a file reader: desktop entries are
// files, and a picker never waits on one.
struct FolderPickerServices {
    // Called on a file reader.
    std::function<platform::DesktopEntries()> applications;
    platform::FileIcons* icons = nullptr;

    platform::FileIcons& fileIcons() const;
    // Hands the installed applications to `done` on the main thread, unless `context` went first.
    void readInstalled(QObject* context, std::function<void(platform::DesktopEntries)> done) const;
};

// Chooses the application that opens one folder item: "Files (Default)" (none: the desktop's file
// manager) or, after a divider, each installed file manager of `candidateApps`, in table order under
// the table's names. The list is read again each time the picker comes on screen; a chosen
// identifier that is not offered leaves every option unselected until the user picks one.
class OpenWithAppPicker : public QWidget {
    Q_OBJECT

  public:
    struct Candidate {
        std::string_view bundleID;  // the desktop file ID without ".desktop"
        std::string_view name;
    };
    static const std::vector<Candidate>& candidateApps();

    struct AppInfo {
        std::string id;
        std::string name;
        // Its desktop entry, whose picture the option shows once read.
        std::filesystem::path file;
        friend bool operator==(const AppInfo&, const AppInfo&) = default;
    };

    struct Binding {
        std::function<std::optional<std::string>()> get;
        std::function<void(const std::optional<std::string>&)> set;
    };

    OpenWithAppPicker(Binding selectedBundleID, FolderPickerServices services = {},
                      QWidget* parent = nullptr);

    // The installed candidates, in table order.
    static std::vector<AppInfo> availableAppsIn(const platform::DesktopEntries& installed);
    const std::vector<AppInfo>& availableApps() const { return availableApps_; }
    // Whether the installed applications are being read; the options follow when they are in.
    bool isReading() const { return isReading_; }
    // The options' titles in order, "—" for the divider.
    std::vector<std::string> optionTitles() const;
    // Chooses the option as a click would: none is "Files (Default)".
    void choose(const std::optional<std::string>& bundleID);
    // The selected option's identifier: none for "Files (Default)"; nothing selected at all gives
    // an empty outer value.
    std::optional<std::optional<std::string>> selection() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void rebuild();

    Binding binding_;
    FolderPickerServices services_;
    std::vector<AppInfo> availableApps_;
    // The desktop's file manager, for the default option's picture.
    std::optional<std::filesystem::path> fileManager_;
    bool isReading_ = false;
    // A reading that is not the latest is dropped.
    int readings_ = 0;
    QVBoxLayout* options_;
    QButtonGroup* group_;
    std::vector<std::string> titles_;
};

}  // namespace wharfside
