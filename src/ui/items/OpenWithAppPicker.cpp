#include "ui/items/OpenWithAppPicker.h"

#include <QButtonGroup>
#include <QFrame>
#include <QIcon>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/FileIcons.h"
#include "platform/FileReaders.h"

namespace wharfside {

namespace {

constexpr const char* kFinderOption = "Files (Default)";

QIcon smallIcon(const QImage& image) {
    return QIcon(QPixmap::fromImage(image.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace

platform::FileIcons& FolderPickerServices::fileIcons() const {
    return icons ? *icons : platform::FileIcons::shared();
}

void FolderPickerServices::readInstalled(QObject* context,
                                         std::function<void(platform::DesktopEntries)> done) const {
    auto read = applications ? applications : [] { return platform::DesktopEntries::fromEnvironment(); };
    platform::readAwayFromMainThread<platform::DesktopEntries>(
        context, platform::DesktopEntries::applicationFolders().front().string(), std::move(read),
        std::move(done));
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

std::vector<OpenWithAppPicker::AppInfo> OpenWithAppPicker::availableAppsIn(
    const platform::DesktopEntries& installed) {
    std::vector<AppInfo> apps;
    for (const auto& candidate : candidateApps())
        if (const auto entry = installed.find(std::string(candidate.bundleID)))
            apps.push_back({std::string(candidate.bundleID), std::string(candidate.name), entry->file});
    return apps;
}

void OpenWithAppPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    isReading_ = true;
    services_.readInstalled(this, [this, reading = ++readings_](const platform::DesktopEntries& installed) {
        if (reading != readings_) return;
        isReading_ = false;
        availableApps_ = availableAppsIn(installed);
        const auto manager = installed.defaultApplicationFor(platform::DesktopEntries::kFolderType);
        fileManager_ = manager ? std::optional(manager->file) : std::nullopt;
        rebuild();
    });
}

void OpenWithAppPicker::rebuild() {
    for (QAbstractButton* button : group_->buttons()) group_->removeButton(button);
    while (QLayoutItem* old = options_->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    titles_.clear();
    // The pictures are read on a file reader; a generic one stands in until then.
    const auto add = [this](const QString& title, const std::optional<std::filesystem::path>& file, int id) {
        auto* option = new QRadioButton(title);
        option->setObjectName("openWith.option." + QString::number(id));
        const auto show = [option](const QImage& icon) { option->setIcon(smallIcon(icon)); };
        show(file ? services_.fileIcons().iconWithoutWaiting(file->string(), option, show)
                  : platform::genericFileIcon(true));
        option->setIconSize({16, 16});
        group_->addButton(option, id);
        options_->addWidget(option);
        titles_.push_back(title.toStdString());
    };
    add(kFinderOption, fileManager_, 0);
    if (!availableApps_.empty()) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        options_->addWidget(divider);
        titles_.push_back("—");
    }
    for (std::size_t i = 0; i < availableApps_.size(); ++i)
        add(QString::fromStdString(availableApps_[i].name), availableApps_[i].file, int(i) + 1);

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
