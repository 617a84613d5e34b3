#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/Applications.h"

class QPushButton;
class QVBoxLayout;

namespace wharfside {

// The editable list of application names that get no hover preview: one removable chip per name in
// the order they were added, "Browse Apps..." to add installed applications and "Clear All". Each
// change hands the whole list to `write` at once.
class ExcludedAppsPickerRow : public QWidget {
    Q_OBJECT

  public:
    // The applications the user picked, in the order of the chooser; none when cancelled.
    using Chooser = std::function<std::vector<platform::InstalledApplication>(QWidget* parent)>;

    struct Binding {
        std::function<std::vector<std::string>()> read;
        std::function<void(std::vector<std::string>)> write;
    };

    ExcludedAppsPickerRow(const QString& title, const QString& subtitle, Binding items, Chooser chooser,
                          QWidget* parent = nullptr);

    // The name stored for an application: its entry's Name, else its file name without ".desktop".
    static std::string appName(const platform::InstalledApplication& application);
    // The names of the chosen applications appended in order, skipping empty names and names already
    // present without regard to case.
    static std::vector<std::string> appending(std::vector<std::string> items,
                                              const std::vector<platform::InstalledApplication>& chosen);

    void browseForApps();
    void removeItem(std::size_t position);
    // Shows the list as it is stored now.
    void reload();

    QPushButton* browseButton() const { return browse_; }
    QPushButton* clearAllButton() const { return clearAll_; }
    // The chips' remove buttons, in list order.
    std::vector<QPushButton*> removeButtons() const;
    std::vector<QString> chipNames() const;
    QWidget* emptyNotice() const { return empty_; }

    // A modal list of the installed applications (those kept out of menus left out), several may be
    // chosen; ordered by name.
    static Chooser installedApplicationsChooser(const platform::Applications& applications);

  private:
    Binding items_;
    Chooser chooser_;
    QWidget* chips_;
    QVBoxLayout* chipsLayout_;
    QPushButton* browse_;
    QPushButton* clearAll_;
    QWidget* empty_;
};

}  // namespace wharfside
