#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/shelf/ShelfModel.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace wharfside {

class BrindleServicesCoordinator;
class SegmentedPicker;
class SettingsSymbolView;
class WidgetSettingsHeader;

// The shelf widgets' settings page: the drop action, keeping entries after quitting, the count badge
// and the most entries; a cloud shelf adds whether the account is signed in, following the account
// while the page is open. Every edit is written through the binding and reported once through
// `onChange` when the value changed.
class ShelfConfigView final : public QWidget {
  public:
    using OnChange = std::function<void(const ShelfConfiguration&)>;

    ShelfConfigView(ConfigurationBinding<ShelfConfiguration> configuration, ShelfKind kind, OnChange onChange,
                    BrindleServicesCoordinator* account, std::function<void()> openAccountSettings,
                    QWidget* parent = nullptr);

    SegmentedPicker* actionPicker() const { return actionPicker_; }
    QLabel* actionCaption() const { return actionCaption_; }
    QCheckBox* keepToggle() const { return keepToggle_; }
    QCheckBox* badgeToggle() const { return badgeToggle_; }
    QSpinBox* maxItemsStepper() const { return maxItems_; }
    // The cloud card's title; none on a personal shelf's page.
    QLabel* cloudTitle() const { return cloudTitle_; }
    QLabel* cloudDetail() const { return cloudDetail_; }
    QPushButton* loginButton() const { return login_; }
    // The cloud card's symbol ("icloud.fill" signed in, "icloud" not) and its signed-in mark and note.
    SettingsSymbolView* cloudSymbol() const { return cloudSymbol_; }
    SettingsSymbolView* signedInMark() const { return signedInMark_; }
    QLabel* cloudNote() const { return cloudNote_; }
    WidgetSettingsHeader* header() const { return header_; }

    static QString actionCaption(ShelfAction action);

  private:
    void edit(const std::function<void(ShelfConfiguration&)>& change);
    void refreshCloud();

    ConfigurationBinding<ShelfConfiguration> configuration_;
    OnChange onChange_;
    BrindleServicesCoordinator* account_;
    SegmentedPicker* actionPicker_;
    QLabel* actionCaption_;
    QCheckBox* keepToggle_;
    QCheckBox* badgeToggle_;
    QSpinBox* maxItems_;
    WidgetSettingsHeader* header_;
    SettingsSymbolView* cloudSymbol_ = nullptr;
    QLabel* cloudTitle_ = nullptr;
    QLabel* cloudDetail_ = nullptr;
    SettingsSymbolView* signedInMark_ = nullptr;
    QLabel* cloudNote_ = nullptr;
    QPushButton* login_ = nullptr;
};

// "ShelfConfiguration(id: …, defaultAction: …, …)": a configuration's text for the save line.
std::string describe(const ShelfConfiguration& configuration);

// Opens the settings window at the account page; the program installs it (none: the button does
// nothing).
void setShelfAccountSettingsOpener(std::function<void()> open);
// The page for the sheet, for both shelf identifiers; Save stores whether the shelf syncs by its type.
void registerShelfConfigFamily();

}  // namespace wharfside
