/*
 * Edits a list of excluded application names that lives outside the widget, behind a read and
 * write binding. Each action reads the list, changes a copy, writes it back and calls reload,
 * which rebuilds the chips from a new read. Applications come from a chooser passed in by the
 * caller; installedApplicationsChooser supplies one that shows a dialog. Names are compared
 * without regard to case when they are added, so a second spelling of a listed name is dropped.
 */
#include "ExcludedAppsPickerRow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/settings/SettingsStyle.h"

namespace wharfside {

using SettingsStyle::TextStyle;

namespace {

// Compares as Unicode text rather than bytes, so letters outside ASCII are folded too.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

ExcludedAppsPickerRow::ExcludedAppsPickerRow(const QString& title, const QString& subtitle, Binding items,
                                             Chooser chooser, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), chooser_(std::move(chooser)) {
    setObjectName("settings.excludedApps");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);

    auto* heading = new QVBoxLayout();
    heading->setSpacing(4);
    heading->addWidget(
        SettingsStyle::label(title, TextStyle::title3, QFont::DemiBold, SettingsStyle::primary(*this), this));
    heading->addWidget(
        SettingsStyle::label(subtitle, TextStyle::caption, QFont::Normal, SettingsStyle::secondary(*this), this));
    layout->addLayout(heading);

    chips_ = new QWidget(this);
    chipsLayout_ = new QVBoxLayout(chips_);
    chipsLayout_->setContentsMargins(0, 4, 0, 4);
    chipsLayout_->setSpacing(8);
    layout->addWidget(chips_);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    browse_ = new QPushButton("Browse Apps...", this);
    clearAll_ = new QPushButton("Clear All", this);
    QPalette red = clearAll_->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    clearAll_->setPalette(red);
    buttons->addWidget(browse_);
    buttons->addWidget(clearAll_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* empty = SettingsStyle::label("No excluded apps configured", TextStyle::caption, QFont::Normal,
                                       SettingsStyle::secondary(*this), this);
    QFont italic = empty->font();
    italic.setItalic(true);
    empty->setFont(italic);
    empty_ = empty;
    layout->addWidget(empty_);

    connect(browse_, &QPushButton::clicked, this, [this] { browseForApps(); });
    connect(clearAll_, &QPushButton::clicked, this, [this] {
        items_.write({});
        reload();
    });
    // Needs the chip layout, both buttons and the empty label, so it comes last.
    reload();
}

// Picks the name to store and show: the application's own name, else its file name, else its id.
// The ".desktop" ending is cut from the last two, so
// "/usr/share/applications/org.example.Editor.desktop" becomes "org.example.Editor".
std::string ExcludedAppsPickerRow::appName(const platform::InstalledApplication& application) {
    if (!application.name.empty()) return application.name;
    std::string file = application.file.empty() ? application.id : application.file.filename().string();
    constexpr std::string_view suffix = ".desktop";
    // The size test comes first because the subtraction would wrap around for a shorter string. A
    // bare ".desktop" leaves an empty name, which appending skips.
    if (file.size() >= suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
        file.erase(file.size() - suffix.size());
    return file;
}

// Works on its own copy of the list and keeps the existing order, with new names at the end.
std::vector<std::string> ExcludedAppsPickerRow::appending(
    std::vector<std::string> items, const std::vector<platform::InstalledApplication>& chosen) {
    for (const auto& application : chosen) {
        const std::string name = appName(application);
        if (name.empty()) continue;
        // Names added earlier in this loop are checked as well. With "Notes" listed, choosing
        // "notes", "Mail" and "MAIL" adds only "Mail".
        if (std::any_of(items.begin(), items.end(),
                        [&](const std::string& item) { return equalIgnoringCase(item, name); }))
            continue;
        items.push_back(name);
    }
    return items;
}

void ExcludedAppsPickerRow::browseForApps() {
    if (!chooser_) return;
    const auto chosen = chooser_(this);
    // An empty result covers both a cancelled dialog and one accepted with nothing selected.
    if (chosen.empty()) return;
    const auto before = items_.read();
    auto after = appending(before, chosen);
    // Choosing only names already listed leaves the stored list unwritten.
    if (after != before) items_.write(std::move(after));
    reload();
}

void ExcludedAppsPickerRow::removeItem(std::size_t position) {
    auto items = items_.read();
    // The position comes from a chip drawn earlier and the list is read afresh, so it may have
    // become shorter since.
    if (position >= items.size()) return;
    items.erase(items.begin() + std::ptrdiff_t(position));
    items_.write(std::move(items));
    reload();
}

void ExcludedAppsPickerRow::reload() {
    // takeAt hands over the layout item, which must be deleted here, and returns null once the
    // layout is empty. The chip itself goes through deleteLater because this can run inside the
    // click of that chip's own remove button, which must survive until its signal has returned.
    while (auto* item = chipsLayout_->takeAt(0)) {
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const auto items = items_.read();
    for (std::size_t position = 0; position < items.size(); ++position) {
        auto* chip = new RoundedPlate(6, SettingsStyle::withOpacity(SettingsStyle::secondary(*this), 0.10),
                                      Qt::transparent, chips_);
        chip->setObjectName("settings.excludedApps.chip");
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(12, 6, 12, 6);
        auto* name = SettingsStyle::label(QString::fromStdString(items[position]), TextStyle::body, QFont::Normal,
                                          SettingsStyle::primary(*chip), chip);
        name->setObjectName("settings.excludedApps.name");
        row->addWidget(name, 1);
        auto* remove = new QPushButton(chip);
        remove->setObjectName("settings.excludedApps.remove");
        remove->setFlat(true);
        remove->setToolTip("Remove");
        remove->setAccessibleName("Remove");
        const QIcon icon = SettingsStyle::symbolIcon("xmark.circle.fill");
        // Falls back to a cross character when no icon is found, so the button is never blank.
        if (icon.isNull())
            remove->setText(QString::fromUtf8("\u2715"));
        else
            remove->setIcon(icon);
        // The position is captured by value and holds for the list as just read. Each removal ends
        // in reload, which gives the remaining chips new positions.
        connect(remove, &QPushButton::clicked, this, [this, position] { removeItem(position); });
        row->addWidget(remove, 0, Qt::AlignVCenter);
        chipsLayout_->addWidget(chip);
    }
    chips_->setVisible(!items.empty());
    clearAll_->setVisible(!items.empty());
    empty_->setVisible(items.empty());
}

std::vector<QPushButton*> ExcludedAppsPickerRow::removeButtons() const {
    std::vector<QPushButton*> buttons;
    // Walks the layout rather than the children of chips_, because chips waiting for deletion are
    // still children but have left the layout. The result follows the order of the list.
    for (int i = 0; i < chipsLayout_->count(); ++i)
        if (auto* chip = chipsLayout_->itemAt(i)->widget())
            buttons.push_back(chip->findChild<QPushButton*>("settings.excludedApps.remove"));
    return buttons;
}

std::vector<QString> ExcludedAppsPickerRow::chipNames() const {
    std::vector<QString> names;
    for (int i = 0; i < chipsLayout_->count(); ++i)
        if (auto* chip = chipsLayout_->itemAt(i)->widget())
            names.push_back(chip->findChild<QLabel*>("settings.excludedApps.name")->text());
    return names;
}

ExcludedAppsPickerRow::Chooser ExcludedAppsPickerRow::installedApplicationsChooser(
    const platform::Applications& applications) {
    // Holds the applications by reference, so that object must outlive the returned chooser. The
    // installed applications are queried anew at each call.
    return [&applications](QWidget* parent) {
        auto installed = applications.installedApplications();
        std::erase_if(installed, [](const platform::InstalledApplication& a) { return a.noDisplay; });
        // Sorted by the name that will be shown, in the user's locale, and before the list is
        // filled, since rows are later used as indexes into this vector.
        std::sort(installed.begin(), installed.end(), [](const auto& a, const auto& b) {
            return QString::fromStdString(appName(a)).localeAwareCompare(QString::fromStdString(appName(b))) < 0;
        });
        QDialog dialog(parent);
        dialog.setWindowTitle("Choose Applications");
        dialog.resize(420, 480);
        auto* layout = new QVBoxLayout(&dialog);
        auto* list = new QListWidget(&dialog);
        list->setObjectName("settings.excludedApps.chooser");
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const auto& application : installed) {
            // Passing the list as parent appends the item, so row 3 stands for installed[3].
            // Sorting the widget itself would break that match.
            auto* item = new QListWidgetItem(QString::fromStdString(appName(application)), list);
            const QIcon icon = QIcon::fromTheme(QString::fromStdString(application.icon));
            if (!icon.isNull()) item->setIcon(icon);
        }
        layout->addWidget(list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
        layout->addWidget(buttons);
        std::vector<platform::InstalledApplication> chosen;
        if (dialog.exec() != QDialog::Accepted) return chosen;
        // Going by row returns the selection in the displayed order, whatever order the user
        // clicked in.
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->isSelected()) chosen.push_back(installed[std::size_t(row)]);
        return chosen;
    };
}

}  // namespace wharfside
