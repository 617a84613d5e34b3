#include "ui/items/FolderOpenerAppPicker.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/TextStyle.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/views/ItemChooserDialog.h"
#include "platform/FileIcons.h"

namespace wharfside {

namespace {

bool isFileManagerOpener(const FolderOpenerPreference& preference) {
    return preference.bundleIdentifier == FolderOpenerPreference::kFinderIdentifier;
}

// The picture fitted into the square and clipped to its rounded corners.
QPixmap roundedIcon(const QImage& image, int size) {
    const qreal scale = 2;
    QPixmap pixmap(int(size * scale), int(size * scale));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(pixmap.rect()), 8 * scale, 8 * scale);
    painter.setClipPath(clip);
    const QImage fitted = image.scaled(pixmap.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((pixmap.width() - fitted.width()) / 2, (pixmap.height() - fitted.height()) / 2, fitted);
    painter.end();
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

}  // namespace

FolderOpenerAppPicker::FolderOpenerAppPicker(Binding preference, Chooser chooser,
                                             FolderPickerServices services, QWidget* parent)
    : QWidget(parent),
      binding_(std::move(preference)),
      chooser_(chooser ? std::move(chooser) : installedApplicationChooser()),
      services_(std::move(services)) {
    setObjectName("folderOpenerAppPicker");
    setFixedWidth(260);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    icon_ = new QLabel;
    icon_->setFixedSize(44, 44);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // Cut in the middle at whatever width the row leaves it beside the button.
    name_ = new ElidedLabel({}, nullptr, Qt::ElideMiddle);
    name_->setObjectName("folderOpener.name");
    name_->setFont(textStyleFont(*name_, TextStyle::body, QFont::Medium));
    name_->setMinimumWidth(1);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_ = new QLabel;
    status_->setObjectName("folderOpener.status");
    status_->setFont(textStyleFont(*status_, TextStyle::caption2));
    texts->addWidget(name_);
    texts->addWidget(status_);
    row->addLayout(texts, 1);
    choose_ = new QPushButton;
    choose_->setObjectName("folderOpener.choose");
    choose_->setIcon(QIcon::fromTheme("application-x-executable"));
    choose_->setToolTip("Choose the app used to open folder dock items");
    row->addWidget(choose_, 0, Qt::AlignVCenter);
    connect(choose_, &QPushButton::clicked, this, [this] { chooseApplication(); });
    refresh();
}

bool FolderOpenerAppPicker::isOpenerMissing() const {
    return isOpenerMissing(services_.installed());
}

bool FolderOpenerAppPicker::isOpenerMissing(const platform::DesktopEntries& installed) const {
    const FolderOpenerPreference preference = binding_.get();
    return !isFileManagerOpener(preference) && !preference.resolvedApplicationURL(installed);
}

QImage FolderOpenerAppPicker::openerIcon() const {
    return openerIcon(services_.installed());
}

QImage FolderOpenerAppPicker::openerIcon(const platform::DesktopEntries& installed) const {
    if (const auto file = binding_.get().resolvedApplicationURL(installed))
        return services_.iconFor(file->string());
    const QIcon generic = QIcon::fromTheme("application-x-executable");
    return generic.isNull() ? platform::genericFileIcon(false) : generic.pixmap(88, 88).toImage();
}

void FolderOpenerAppPicker::refresh() {
    const FolderOpenerPreference preference = binding_.get();
    // Read once: the desktop's entries are files.
    const platform::DesktopEntries installed = services_.installed();
    const QString name = QString::fromStdString(preference.resolvedDisplayName(installed));
    name_->setText(name);
    name_->setToolTip(name);
    const bool missing = isOpenerMissing(installed);
    status_->setText(missing ? "App missing" : isFileManagerOpener(preference) ? "Default" : "Folder opener");
    status_->setStyleSheet(missing ? "color: #ff9500;" : QString());
    status_->setForegroundRole(QPalette::PlaceholderText);
    icon_->setPixmap(roundedIcon(openerIcon(installed), 44));
    choose_->setText(isFileManagerOpener(preference) ? "Choose..." : "Change...");
}

void FolderOpenerAppPicker::chooseApplication() {
    const auto chosen = chooser_(this);
    if (!chosen) return;
    const auto preference = FolderOpenerPreference::fromApplication(*chosen);
    if (!preference) return;
    binding_.set(*preference);
    refresh();
}

FolderOpenerAppPicker::Chooser FolderOpenerAppPicker::installedApplicationChooser() {
    return [](QWidget* parent) -> std::optional<std::filesystem::path> {
        ItemChooserDialog dialog(
            "Choose Folder Opening App", installedApplications(), parent,
            {ItemChooserDialog::Kind::oneApplication,
             "Choose the application Wharfside uses to open folder dock items.", "Choose"});
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const auto paths = dialog.chosenPaths();
        if (paths.empty()) return std::nullopt;
        return std::filesystem::path(paths.front());
    };
}

}  // namespace wharfside
