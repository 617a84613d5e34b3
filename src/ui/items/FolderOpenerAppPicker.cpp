/*
 * Shows which application opens folders and lets the user pick another. Each refresh draws at once
 * from what is already known, then reads the desktop entries away from the main thread and
 * corrects name, status and icon when the answer arrives. Readings are numbered, so an answer
 * overtaken by a newer refresh is ignored. A choice is written through the binding and then read
 * back from it by the same refresh.
 */
#include "ui/items/FolderOpenerAppPicker.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/views/ItemChooserDialog.h"
#include "platform/DesktopEntries.h"
#include "platform/FileIcons.h"
#include "platform/FileReaders.h"

namespace wharfside {

namespace {

// Decided by the identifier alone, not by the display name. It touches no widget, so the reading
// thread can call it too.
bool isFileManagerOpener(const FolderOpenerPreference& preference) {
    return preference.bundleIdentifier == FolderOpenerPreference::kFinderIdentifier;
}

// The picture fitted into the square and clipped to its rounded corners.
QPixmap roundedIcon(const QImage& image, int size) {
    // Drawn at two pixels per point to stay sharp on dense screens: size 44 gives an 88 by 88
    // pixmap with corners of radius 16.
    const qreal scale = 2;
    QPixmap pixmap(int(size * scale), int(size * scale));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(pixmap.rect()), 8 * scale, 8 * scale);
    painter.setClipPath(clip);
    // Scaled to fit with its proportions kept, then centred. A 64 by 32 picture becomes 88 by 44
    // and is drawn 22 pixels down, with transparent bands above and below.
    const QImage fitted = image.scaled(pixmap.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((pixmap.width() - fitted.width()) / 2, (pixmap.height() - fitted.height()) / 2, fitted);
    painter.end();
    // Set after painting, because the coordinates above are in pixels. With the ratio set first,
    // the painter would work in points and draw everything at twice the size.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

}  // namespace

// An empty `chooser` falls back to the list of installed applications. The closing `refresh`
// writes to the icon, both labels and the button, so it has to come after all of them are built.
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
    // Together with the Ignored policy, this keeps a long name from widening the row. The name
    // gets what is left of 260 after the 44 icon, two gaps of 10 and the button: beside a button
    // 90 wide, 106.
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

namespace {

// What the opener is on the desktop now, read on a file reader: desktop entries are files.
struct OpenerReading {
    std::string name;
    bool missing = false;
    std::optional<std::filesystem::path> file;
};

QImage genericApplicationIcon() {
    const QIcon generic = QIcon::fromTheme("application-x-executable");
    // The theme may lack this icon, and then the platform's generic file picture stands in. 88 is
    // the 44-point icon at two pixels per point.
    return generic.isNull() ? platform::genericFileIcon(false) : generic.pixmap(88, 88).toImage();
}

}  // namespace

QImage FolderOpenerAppPicker::openerIcon() const {
    return openerIcon_;
}

void FolderOpenerAppPicker::refresh() {
    const FolderOpenerPreference preference = binding_.get();
    const bool fileManager = isFileManagerOpener(preference);
    // Until the desktop's entries are read: the stored name, and the last state read for this
    // preference (none yet: an opener that is there).
    if (shownPreference_ != preference) {
        // Reached on the first call and when the preference differs from the one shown. A refresh
        // of the same preference skips this, so a known missing state and a loaded icon stay up
        // during the new read instead of flashing back to the generic ones.
        shownPreference_ = preference;
        missing_ = false;
        openerIcon_ = genericApplicationIcon();
        name_->setText(QString::fromStdString(fileManager ? FolderOpenerPreference::kFileManagerName
                                                          : preference.displayName));
    }
    showState(fileManager);
    choose_->setText(fileManager ? "Choose..." : "Change...");

    // Set before the read starts. It goes back to false when the latest reading arrives, not when
    // an overtaken one does.
    isReading_ = true;
    auto read = services_.applications ? services_.applications
                                       : std::function<platform::DesktopEntries()>(
                                             [] { return platform::DesktopEntries::fromEnvironment(); });
    platform::readAwayFromMainThread<OpenerReading>(
        this, platform::DesktopEntries::applicationFolders().front().string(),
        [read = std::move(read), preference] {
            // Runs on the reading thread. It works on its own copies of `read` and `preference`
            // and touches neither the picker nor its widgets.
            const platform::DesktopEntries installed = read();
            OpenerReading reading;
            reading.name = preference.resolvedDisplayName(installed);
            reading.file = preference.resolvedApplicationURL(installed);
            // The file manager is never reported missing, even when no entry file is found for it;
            // it then shows the generic icon.
            reading.missing = !isFileManagerOpener(preference) && !reading.file;
            return reading;
        },
        [this, preference, reading = ++readings_](const OpenerReading& read) {
            // The number was taken when this callback was built. If two refreshes follow each
            // other, they hold 1 and 2; the answer to 1 finds `readings_` at 2 and is dropped,
            // whichever arrives first.
            if (reading != readings_) return;
            isReading_ = false;
            missing_ = read.missing;
            name_->setText(QString::fromStdString(read.name));
            // Comes after the new `missing_` and name are set, since the status, its colour and
            // the tooltip are derived from them.
            showState(isFileManagerOpener(preference));
            if (!read.file) {
                openerIcon_ = genericApplicationIcon();
                icon_->setPixmap(roundedIcon(openerIcon_, 44));
                return;
            }
            const auto show = [this](const QImage& icon) {
                openerIcon_ = icon;
                icon_->setPixmap(roundedIcon(icon, 44));
            };
            // The same function draws the picture returned right away and is passed on as the
            // callback, so a picture delivered later replaces both the label's pixmap and
            // `openerIcon_`.
            show(services_.fileIcons().iconWithoutWaiting(read.file->string(), icon_, show));
        });
}

void FolderOpenerAppPicker::showState(bool fileManager) {
    // Copied from the label, so callers set the name before they call this.
    name_->setToolTip(name_->text());
    status_->setText(missing_ ? "App missing" : fileManager ? "Default" : "Folder opener");
    // Quiet, or orange for a missing app, either as it reads on the window and on the card.
    const ControlPalette colours{palette()};
    // Starts from the label's own palette and replaces just the text colour, leaving its other
    // roles as they were.
    QPalette shown = status_->palette();
    shown.setColor(QPalette::WindowText,
                   missing_ ? colours.legibleOnGrounds(QColor(0xff, 0x95, 0x00))
                            : colours.legibleOnGrounds(palette().color(QPalette::PlaceholderText)));
    status_->setPalette(shown);
    icon_->setPixmap(roundedIcon(openerIcon_, 44));
}

void FolderOpenerAppPicker::chooseApplication() {
    const auto chosen = chooser_(this);
    // A cancelled chooser and a file that yields no preference both leave before the binding is
    // written, so the old opener stays.
    if (!chosen) return;
    const auto preference = FolderOpenerPreference::fromApplication(*chosen);
    if (!preference) return;
    binding_.set(*preference);
    // The new preference differs from `shownPreference_` unless the same one was chosen again, so
    // the stored name appears at once and the entries are read anew.
    refresh();
}

FolderOpenerAppPicker::Chooser FolderOpenerAppPicker::installedApplicationChooser() {
    // Captures nothing, so the returned function does not depend on any picker. `exec` blocks
    // until the dialog is closed; an accepted dialog without a path counts as cancelled.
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
