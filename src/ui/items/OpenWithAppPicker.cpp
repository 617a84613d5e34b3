#include "ui/items/OpenWithAppPicker.h"

#include <QButtonGroup>
#include <QFrame>
#include <QIcon>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/FileIcons.h"

namespace wharfside {

namespace {

constexpr const char* kFinderOption = "Files (Default)";

// The pictures of the default opener: the desktop's file manager's, else a folder's.
QImage fileManagerIcon(const FolderPickerServices& services) {
    if (const auto manager =
            services.installed().defaultApplicationFor(platform::DesktopEntries::kFolderType))
        return services.iconFor(manager->file.string());
    return platform::genericFileIcon(true);
}

QIcon smallIcon(const QImage& image) {
    return QIcon(QPixmap::fromImage(image.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace

platform::DesktopEntries FolderPickerServices::installed() const {
    return applications ? applications() : platform::DesktopEntries::fromEnvironment();
}

QImage FolderPickerServices::iconFor(const std::string& path) const {
    return icon ? icon(path) : platform::FileIcons::shared().highResolutionIcon(path);
}

const std::vector<OpenWithAppPicker::Candidate>& OpenWithAppPicker::candidateApps() {
    // File managers of this desktop's common environments, by their desktop file IDs.
    static const std::vector<Candidate> table = {
        {"org.gnome.Nautilus", "Files"},
        {"org.kde.dolphin", "Dolphin"},
        {"thunar", "Thunar"},
        {"nemo", "Nemo"},
        {"caja", "Caja"},
        {"pcmanfm", "PCManFM"},
        {"pcmanfm-qt", "PCManFM-Qt"},
        {"doublecmd", "Double Commander"},
        {"org.kde.krusader", "Krusader"},
    };
    return table;
}

OpenWithAppPicker::OpenWithAppPicker(Binding selectedBundleID, FolderPickerServices services, QWidget* parent)
    : QWidget(parent), binding_(std::move(selectedBundleID)), services_(std::move(services)) {
    setObjectName("openWithAppPicker");
    options_ = new QVBoxLayout(this);
    options_->setContentsMargins(0, 0, 0, 0);
    options_->setSpacing(8);
    group_ = new QButtonGroup(this);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        binding_.set(id == 0 ? std::nullopt : std::optional(availableApps_[std::size_t(id - 1)].id));
    });
    rebuild();
}

std::vector<OpenWithAppPicker::AppInfo> OpenWithAppPicker::loadAvailableApps() const {
    const platform::DesktopEntries installed = services_.installed();
    std::vector<AppInfo> apps;
    for (const auto& candidate : candidateApps()) {
        const auto entry = installed.find(std::string(candidate.bundleID));
        if (!entry) continue;
        QImage icon = services_.iconFor(entry->file.string());
        if (!icon.isNull()) icon = icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        apps.push_back({std::string(candidate.bundleID), std::string(candidate.name), std::move(icon)});
    }
    return apps;
}

void OpenWithAppPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    availableApps_ = loadAvailableApps();
    rebuild();
}

void OpenWithAppPicker::rebuild() {
    for (QAbstractButton* button : group_->buttons()) group_->removeButton(button);
    while (QLayoutItem* old = options_->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    titles_.clear();
    const auto add = [this](const QString& title, const QImage& icon, int id) {
        auto* option = new QRadioButton(title);
        option->setObjectName("openWith.option." + QString::number(id));
        option->setIcon(smallIcon(icon));
        option->setIconSize({16, 16});
        group_->addButton(option, id);
        options_->addWidget(option);
        titles_.push_back(title.toStdString());
    };
    add(kFinderOption, fileManagerIcon(services_), 0);
    if (!availableApps_.empty()) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        options_->addWidget(divider);
        titles_.push_back("—");
    }
    for (std::size_t i = 0; i < availableApps_.size(); ++i)
        add(QString::fromStdString(availableApps_[i].name), availableApps_[i].icon, int(i) + 1);

    const auto selected = binding_.get();
    if (!selected) {
        group_->button(0)->setChecked(true);
        return;
    }
    for (std::size_t i = 0; i < availableApps_.size(); ++i)
        if (availableApps_[i].id == *selected) group_->button(int(i) + 1)->setChecked(true);
}

std::vector<std::string> OpenWithAppPicker::optionTitles() const {
    return titles_;
}

void OpenWithAppPicker::choose(const std::optional<std::string>& bundleID) {
    int id = bundleID ? -1 : 0;
    for (std::size_t i = 0; bundleID && i < availableApps_.size(); ++i)
        if (availableApps_[i].id == *bundleID) id = int(i) + 1;
    if (QAbstractButton* button = group_->button(id)) button->click();
}

std::optional<std::optional<std::string>> OpenWithAppPicker::selection() const {
    const int id = group_->checkedId();
    if (id < 0) return std::nullopt;
    return id == 0 ? std::optional<std::string>() : std::optional(availableApps_[std::size_t(id - 1)].id);
}

}  // namespace wharfside
