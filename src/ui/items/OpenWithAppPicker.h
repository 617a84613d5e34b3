#pragma once

#include <QImage>
#include <QWidget>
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
// come on screen; the desktop's own when absent.
struct FolderPickerServices {
    std::function<platform::DesktopEntries()> applications;
    std::function<QImage(const std::string& path)> icon;

    platform::DesktopEntries installed() const;
    QImage iconFor(const std::string& path) const;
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
        QImage icon;
        friend bool operator==(const AppInfo& a, const AppInfo& b) {
            return a.id == b.id && a.name == b.name && a.icon == b.icon;
        }
    };

    struct Binding {
        std::function<std::optional<std::string>()> get;
        std::function<void(const std::optional<std::string>&)> set;
    };

    OpenWithAppPicker(Binding selectedBundleID, FolderPickerServices services = {},
                      QWidget* parent = nullptr);

    // The installed candidates, in table order, with 32-point icons.
    std::vector<AppInfo> loadAvailableApps() const;
    const std::vector<AppInfo>& availableApps() const { return availableApps_; }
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
    QVBoxLayout* options_;
    QButtonGroup* group_;
    std::vector<std::string> titles_;
};

}  // namespace wharfside
