#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "controls/ElidedLabel.h"
#include "model/FolderOpenerPreference.h"
#include "ui/items/OpenWithAppPicker.h"

class QLabel;
class QPushButton;

namespace wharfside {

// The application that opens folders by default, shown with its icon, name and status ("Default"
// for the desktop's file manager, "Folder opener" for another, "App missing" in orange when it is
// no longer installed), and "Choose..." or "Change..." to pick another installed application.
// A choice that is no application entry changes nothing. It keeps no state of its own.
class FolderOpenerAppPicker : public QWidget {
    Q_OBJECT

  public:
    struct Binding {
        std::function<FolderOpenerPreference()> get;
        std::function<void(const FolderOpenerPreference&)> set;
    };
    // The desktop entry file of the chosen application; none when the chooser was cancelled.
    using Chooser = std::function<std::optional<std::filesystem::path>(QWidget* parent)>;

    FolderOpenerAppPicker(Binding preference, Chooser chooser = {}, FolderPickerServices services = {},
                          QWidget* parent = nullptr);

    // As last read: the desktop's entries are read on a file reader each time the preference is
    // shown, and the picker follows when they are in.
    bool isOpenerMissing() const { return missing_; }
    QImage openerIcon() const;
    bool isReading() const { return isReading_; }
    void chooseApplication();
    // Shows the bound preference again.
    void refresh();

    ElidedLabel* nameLabel() const { return name_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* chooseButton() const { return choose_; }

    // The installed applications in a list, one to choose: "Choose Folder Opening App".
    static Chooser installedApplicationChooser();

  private:
    void showState(bool fileManager);

    Binding binding_;
    Chooser chooser_;
    FolderPickerServices services_;
    QLabel* icon_;
    ElidedLabel* name_;
    QLabel* status_;
    QPushButton* choose_;
    std::optional<FolderOpenerPreference> shownPreference_;
    bool missing_ = false;
    QImage openerIcon_;
    bool isReading_ = false;
    // A reading that is not the latest is dropped.
    int readings_ = 0;
};

}  // namespace wharfside
